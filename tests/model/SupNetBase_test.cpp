#include "model/SupNetBase.h"

#include "model/SupLieu.h"
#include "model/SupJoursOuvres.h"
#include "model/SupParametre.h"
#include "model/SupPreferences.h"

#include "HarnaisTable.h"

#include <gtest/gtest.h>

namespace {

class BaseTest : public ::testing::Test {
protected:
    void SetUp() override { ParametresBase().SetEnApplication(false); }
    void TearDown() override
    {
        BaseModele().FermerBase();
        BaseModele().ChangerVersion(TypeVersion{});
        InitialiserGrille();
        ParametresParDefaut();
        ParametresBase().SetEnApplication(true);
    }

    // A whole-base stream: name, the control item (this program's block),
    // then the 42 items; `items` gives the non-empty ones by slot.
    static std::vector<uint8_t> Flux(const std::string& nom, const std::vector<std::pair<int, std::vector<uint8_t>>>& items)
    {
        std::vector<uint8_t> f = ChaineCourte(nom, 255);
        const auto controle = EcrirePreferences();
        f = f + Entier32(static_cast<int32_t>(controle.size())) + controle;
        for (int s = 0; s < 42; ++s) {
            std::vector<uint8_t> image;
            for (const auto& [slot, octets] : items)
                if (slot == s)
                    image = octets;
            f = f + Entier32(static_cast<int32_t>(image.size())) + image;
        }
        return f;
    }
    TServicesFactices services;
};

std::vector<uint8_t> ImageLieux()
{
    return std::vector<uint8_t>(36, 0xFF) + ChaineCourte("Paris", 30) + Octets({0}) + Entier32(0) +
           std::vector<uint8_t>(36, 0xFF) + ChaineCourte("Nantes", 30) + Octets({0}) + Entier32(0);
}

} // namespace

TEST_F(BaseTest, RegistrationOrderAndLayoutsByVersion)
{
    const auto& r = RegistreTables();
    ASSERT_EQ(r.size(), 42u);
    for (int s = 0; s < 42; ++s)
        EXPECT_EQ(r[s].Slot, s);
    EXPECT_STREQ(r[14].Nom, ".MDL");
    EXPECT_STREQ(r[15].Nom, ".STP");
    struct Cas {
        TypeVersion version;
        int slot;
        int32_t taille;
        const char* classe;
    } cas[] = {
        {Version(2, 9, 99), 19, 24, nullptr},       {Version(3, 0, 0), 19, 28, nullptr},
        {Version(4, 0, 8), 19, 44, nullptr},        {Version(4, 0, 7, 999), 19, 28, nullptr},
        {Version(4, 0, 99), 27, 102, "TNetCours"}, {Version(4, 0, 98), 27, 103, "TNetCours4099"},
        {Version(2, 0, 47), 27, 64, "TNetCours2048"}, {Version(4, 0, 0), 7, 184, nullptr},
        {Version(6, 0, 7), 7, 536, nullptr},       {Version(2, 0, 0), 32, 112, "TNetRelationApportMatiere2064"},
    };
    for (const auto& c : cas) {
        const auto& d = DispositionPourVersion(r[c.slot].Dispositions, c.version);
        EXPECT_EQ(d.Taille, c.taille) << r[c.slot].Nom << " " << c.version.Parties[0] << "." << c.version.Parties[1]
                                      << "." << c.version.Parties[2];
        if (c.classe)
            EXPECT_STREQ(d.Classe, c.classe);
    }
    BaseModele().ChangerVersion(Version(3, 0, 0));
    EXPECT_EQ(BaseModele().Table(19)->TailleReseau(), 28);
    EXPECT_EQ(NumerosTables[19], 19);
}

TEST_F(BaseTest, WholeBaseStreamLoadsOnce)
{
    std::vector<uint8_t> partitions(44, 0xFF);
    partitions = partitions + std::vector<uint8_t>(44, 0x11) + std::vector<uint8_t>(44, 0xFF) +
                 std::vector<uint8_t>(44, 0x22);
    const auto flux = Flux("DEMO.smp", {{6, ImageLieux()}, {19, partitions}});
    TBaseModele& b = BaseModele();
    const int avant = b.NombreCreationsTables();
    std::string erreur;
    ASSERT_TRUE(b.OuvrirBase(flux, erreur)) << erreur;
    EXPECT_TRUE(b.BaseLue);
    EXPECT_EQ(b.NomFichier(), "DEMO.smp");
    EXPECT_EQ(b.NombreCreationsTables(), avant + 1) << "the tables are created once";
    EXPECT_EQ(b.Version().Parties[2], 7u);
    EXPECT_EQ(TableLieu().Nombre(), 2u);
    ASSERT_TRUE(SelectionnerLieu(108));
    EXPECT_EQ(NomLieuCourant(), "Nantes");
    EXPECT_EQ(b.Table(19)->Nombre(), 2u) << "stand-in keeps the records";
    EXPECT_EQ(b.Table(0)->Nombre(), 0u);
    EXPECT_TRUE(services.Requetes.empty()) << "no default creation during a server load";

    // Written back: the items after the name, renumbered, the stand-in's bytes kept.
    const auto ecrit = b.EcrireBase();
    std::size_t pos = 0;
    const int32_t tailleControle = LireEntier32(&ecrit[pos]);
    pos += 4 + static_cast<std::size_t>(tailleControle);
    for (int s = 0; s < 42; ++s) {
        const int32_t t = LireEntier32(&ecrit[pos]);
        const std::vector<uint8_t> image(ecrit.begin() + static_cast<long>(pos) + 4,
                                         ecrit.begin() + static_cast<long>(pos) + 4 + t);
        if (s == 19)
            EXPECT_EQ(image, std::vector<uint8_t>(44, 0xFF) + std::vector<uint8_t>(44, 0x11) +
                                 std::vector<uint8_t>(44, 0x22));
        if (s == 6)
            EXPECT_EQ(t, 36 * 3);
        pos += 4 + static_cast<std::size_t>(t);
    }
    EXPECT_EQ(pos, ecrit.size());

    // Reading the control item again while the base is read creates nothing.
    ASSERT_TRUE(b.LireBase(Flux("DEMO.smp", {}), erreur)) << erreur;
    EXPECT_EQ(b.NombreCreationsTables(), avant + 1);
    EXPECT_EQ(TableLieu().Nombre(), 2u);
}

TEST_F(BaseTest, EmptyItemLeavesTheTableUnread)
{
    const auto flux = Flux("DEMO", {{19, std::vector<uint8_t>(44, 0xFF)}});
    std::string erreur;
    ASSERT_TRUE(BaseModele().OuvrirBase(flux, erreur)) << erreur;
    EXPECT_EQ(TableLieu().Nombre(), 0u);
    EXPECT_TRUE(TableLieu().Existe());
}

TEST_F(BaseTest, StreamsThatCannotBeRead)
{
    const auto bon = Flux("DEMO.SMP", {{6, ImageLieux()}});
    auto tronque = bon;
    tronque.resize(bon.size() - 10);
    auto tailleNegative = bon;
    EcrireEntier32(&tailleNegative[256], -5);
    auto formatInconnu = Flux("DEMO.SMP", {{6, Octets({0x0B, 0x0D, 1, 0})}});
    auto imageBancale = Flux("DEMO.SMP", {{6, std::vector<uint8_t>(37, 0xFF)}});
    struct Cas {
        const char* nom;
        std::vector<uint8_t> flux;
    } cas[] = {
        {"truncated", tronque},
        {"negative size", tailleNegative},
        {"table in another format", formatInconnu},
        {"image not a whole number of records", imageBancale},
        {"control file of another extension", Flux("DEMO.TXT", {})},
        {"no name block", Octets({4, 'D', 'E', 'M', 'O'})},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        std::string erreur;
        EXPECT_FALSE(BaseModele().OuvrirBase(c.flux, erreur));
        EXPECT_FALSE(erreur.empty());
        EXPECT_FALSE(BaseModele().BaseLue);
    }
}
