/*
 * Builds whole-base streams byte by byte, opens them in the model's network base and compares the
 * resulting tables, settings and rewritten bytes with known values. A stream is a 256-byte name
 * block, then a control item and 42 table items, each preceded by its 4-byte size. BaseTest owns a
 * bare base; RouteTest reaches one through an application object and feeds it pushed orders and
 * request answers. The grid, base parameters and current records are shared by the whole process,
 * so both fixtures reset grid and parameters before the common environment is taken down.
 */
#include "model/SupNetBase.h"

#include "model/placement/SupDiagnostic.h"
#include "model/tables/SupLieu.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"
#include "model/SupPreferences.h"

#include "HarnaisTable.h"
#include "../dataclient/Support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class BaseTest : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        ParametresBase().SetEnApplication(false);
        base = std::make_unique<TSupNetBase>();
    }
    void TearDown() override
    {
        // The base is released before the grid and the parameters go back to their defaults. Those
        // two are global and would otherwise carry the values of the last stream into the next
        // test.
        base.reset();
        InitialiserGrille();
        ParametresParDefaut();
        ParametresBase().SetEnApplication(true);
        nbtest::Environnement::TearDown();
    }
    std::unique_ptr<TSupNetBase> base;

    // A whole-base stream: name, the control item (this program's block),
    // then the 42 items; `items` gives the non-empty ones by slot.
    static std::vector<uint8_t> Flux(const std::string& nom, const std::vector<std::pair<int, std::vector<uint8_t>>>& items)
    {
        // One length byte plus 255 bytes of text, so the control item's size always starts at
        // offset 256, whatever the length of the name.
        std::vector<uint8_t> f = ChaineCourte(nom, 255);
        const auto controle = EcrirePreferences();
        f = f + Entier32(static_cast<int32_t>(controle.size())) + controle;
        for (int s = 0; s < 42; ++s) {
            std::vector<uint8_t> image;
            // A slot that `items` does not name keeps an empty image and is written as a size of
            // 0. If a slot is given twice, the last pair wins.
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
    // An identifier is the record's byte offset in the image. A place takes 31 + 1 + 4 = 36 bytes
    // and 36 bytes of 0xFF make a free record, so Paris lies at 36 and Nantes at 108, with free
    // records at 0 and 72.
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
        if (c.classe) {
            EXPECT_STREQ(d.Classe, c.classe);
        }
    }
    base->ChangerVersion(Version(3, 0, 0));
    EXPECT_EQ(base->Unite(19)->TailleReseau(), 28);
    EXPECT_EQ(base->NombreTables(), 42);
    for (int s = 0; s < 42; ++s) {
        EXPECT_EQ(NumerosTables[s], s);
        EXPECT_EQ(base->TableParNumero(s)->Nom(), r[s].Nom);
    }
}

TEST_F(BaseTest, WholeBaseStreamLoadsOnce)
{
    // Two publication nodes (slot 38) around a free record.
    auto noeud = [](int32_t numero, const char* nom) {
        // The fields add up to one 560-byte record: 4 + 4 + 31 + 1 + 4 + 256 + 256 + 4.
        return Entier32(numero) + Entier32(0) + ChaineCourte(nom, 30) + Octets({0}) + Entier32(0) +
               ChaineCourte("", 255) + ChaineCourte("", 255) + Octets({0, 1, 0, 0});
    };
    std::vector<uint8_t> publication(560, 0xFF);
    publication = publication + noeud(3, "Divers") + std::vector<uint8_t>(560, 0xFF) + noeud(5, "PageAccueil");
    const auto flux = Flux("DEMO.smp", {{6, ImageLieux()}, {38, publication}});
    TSupNetBase& b = *base;
    // The creation counter is compared with its value before the opening, so the test does not
    // depend on where it starts.
    const int avant = b.NombreCreationsTables();
    std::string erreur;
    ASSERT_TRUE(b.OuvrirBase(flux, erreur)) << erreur;
    EXPECT_TRUE(b.BaseLue);
    EXPECT_EQ(b.NomCourt(), "DEMO.smp");
    EXPECT_EQ(b.NombreCreationsTables(), avant + 1) << "the tables are created once";
    EXPECT_EQ(b.Version().Parties[2], 7u);
    EXPECT_EQ(TableLieu().Nombre(), 2u);
    ASSERT_TRUE(SelectionnerLieu(108));
    EXPECT_EQ(NomLieuCourant(), "Nantes");
    EXPECT_EQ(b.Unite(38)->Nombre(), 2u);
    EXPECT_EQ(b.Unite(0)->Nombre(), 0u);
    // Once the base is in, each table's default creations are asked once.
    for (uint32_t code : {CM_CREER_CIVILITES_PAR_DEFAUT, CM_CREER_PONDERATIONS_PAR_DEFAUT, CM_CREER_MODALITE_PAR_DEFAUT,
                          CM_CREER_PAYS_PAR_DEFAUT, CM_CREER_LIEUX_PAR_DEFAUT, CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT,
                          CM_CREER_REGROUPEMENTS_COURS_PAR_DEFAUT})
        EXPECT_EQ(std::count_if(services.Requetes.begin(), services.Requetes.end(),
                                [code](const TRequeteCapturee& r) { return r.Code == code; }),
                  1)
            << std::hex << code;
    EXPECT_EQ(std::count_if(services.Requetes.begin(), services.Requetes.end(),
                            [](const TRequeteCapturee& r) { return r.Code == CM_CREER_STATUT_PROFESSEUR; }),
              6)
        << "the six default statuses";
    services.Requetes.clear();
    ASSERT_TRUE(SelectionnerLieu(36));
    // The pushed state includes the current record: Paris is selected, then Nantes, and the pop
    // brings Paris back.
    b.EmpilerTables();
    ASSERT_TRUE(SelectionnerLieu(108));
    b.DepilerTables();
    EXPECT_EQ(NomLieuCourant(), "Paris");

    // Written back: renumbered.
    const auto ecrit = b.EcrireFlux();
    EXPECT_EQ(LireChaineCourte(ecrit.data(), 255), "DEMO.smp");
    std::size_t pos = 256;
    // The control block has no fixed length, so the walk over the items needs its stored size to
    // find the first table item.
    const int32_t tailleControle = LireI32(&ecrit[pos]);
    pos += 4 + static_cast<std::size_t>(tailleControle);
    for (int s = 0; s < 42; ++s) {
        const int32_t t = LireI32(&ecrit[pos]);
        const std::vector<uint8_t> image(ecrit.begin() + static_cast<long>(pos) + 4,
                                         ecrit.begin() + static_cast<long>(pos) + 4 + t);
        // Free records between used ones are dropped on writing, while the leading one stays. Node
        // 5 moves from offset 1680 to 1120, and the places shrink from four records (144 bytes) to
        // three (108).
        if (s == 38) {
            EXPECT_EQ(image, std::vector<uint8_t>(560, 0xFF) + noeud(3, "Divers") + noeud(5, "PageAccueil"));
        }
        if (s == 6) {
            EXPECT_EQ(t, 36 * 3);
        }
        pos += 4 + static_cast<std::size_t>(t);
    }
    EXPECT_EQ(pos, ecrit.size());

    // Reading the control item again while the base is read creates nothing.
    MemoryStream m;
    // This stream carries no place at all, yet the two places must still be there after it is
    // read: once the base is read, its table items no longer count.
    const auto controleSeul = Flux("DEMO.smp", {});
    m.Write(controleSeul.data(), static_cast<int64_t>(controleSeul.size()));
    m.SetPosition(0);
    const TErreurPossedee e = b.ChargerFluxServeur(m);
    ASSERT_EQ(e.Erreur(), nullptr) << nbtest::Arbre(e.Erreur());
    EXPECT_EQ(b.NombreCreationsTables(), avant + 1);
    EXPECT_EQ(TableLieu().Nombre(), 2u);
}

TEST_F(BaseTest, ALoadedBaseHasThePlacementDiagnosticsOfItsGrid)
{
    // The diagnostics exist only between opening and closing. A stream whose 42 items are empty is
    // enough to create them, since their size comes from the grid and not from the tables.
    EXPECT_EQ(Diagnostics(), nullptr);
    std::string erreur;
    ASSERT_TRUE(base->OuvrirBase(Flux("DEMO.smp", {}), erreur)) << erreur;
    ASSERT_NE(Diagnostics(), nullptr);
    EXPECT_EQ(Diagnostics()->NombrePlaces(), static_cast<int32_t>(NbPlaces));
    base->FermerBase();
    EXPECT_EQ(Diagnostics(), nullptr) << "freed with the tables";
}

TEST_F(BaseTest, EmptyItemLeavesTheTableUnread)
{
    // Slot 19 gets one free record, so the stream is not wholly empty, while the places' item has
    // size 0. The place table must then exist with no record in it.
    const auto flux = Flux("DEMO", {{19, std::vector<uint8_t>(44, 0xFF)}});
    std::string erreur;
    ASSERT_TRUE(base->OuvrirBase(flux, erreur)) << erreur;
    EXPECT_EQ(TableLieu().Nombre(), 0u);
    EXPECT_TRUE(TableLieu().Existe());
}

TEST_F(BaseTest, StreamsThatCannotBeRead)
{
    const auto bon = Flux("DEMO.SMP", {{6, ImageLieux()}});
    // Cut inside the places' image (the first non-empty table item).
    const auto controle = EcrirePreferences();
    auto tronque = bon;
    // Counts the name block, the control item, the six zero sizes of slots 0 to 5 and the size of
    // slot 6, then leaves 50 of the 144 bytes that this size announces.
    tronque.resize(256 + 4 + controle.size() + 6 * 4 + 4 + 50);
    auto tailleNegative = bon;
    // Offset 256 is the control item's size, the first size that the reader meets.
    PoserI32(&tailleNegative[256], -5);
    struct Cas {
        const char* nom;
        std::vector<uint8_t> flux;
    } cas[] = {
        {"truncated", tronque},
        {"negative size", tailleNegative},
        {"control file of another extension", Flux("DEMO.TXT", {})},
        {"no name block", Octets({4, 'D', 'E', 'M', 'O'})},
    };
    // The same base object takes the four bad streams in turn, so a refusal must also leave it
    // able to refuse the next one with BaseLue still false and an error text given.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        std::string erreur;
        EXPECT_FALSE(base->OuvrirBase(c.flux, erreur));
        EXPECT_FALSE(erreur.empty());
        EXPECT_FALSE(base->BaseLue);
    }
}

// ---- The data client's road: requests and pushed orders ---------------------

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/EcrGlobale.h"
#include "dataclient/SupTraitement.h"

namespace {

class ApplicationModele : public TApplicationNetlib {
protected:
    // The application creates its bases through this hook. Without the override, the dynamic_cast
    // in RouteTest::SetUp would not find a TSupNetBase.
    std::unique_ptr<TNetBase> CreerBase() override { return CreerSupNetBase(); }
};

std::vector<uint8_t> Ordre(uint8_t genre, int32_t table, int32_t id, const std::vector<uint8_t>& donnees)
{
    // A 9-byte head (kind, table number, identifier) comes before the record's bytes. The tests
    // use kind 0 to create, 1 to modify and 2 to delete; a deletion carries no data.
    return Octets({genre}) + Entier32(table) + Entier32(id) + donnees;
}

bool Appliquer(const std::vector<uint8_t>& o)
{
    return AppliquerOrdreModif(o.data(), static_cast<uint32_t>(o.size())).Resultat == TypeResultatOrdre::Applique;
}

class RouteTest : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        ParametresBase().SetEnApplication(false);
        app = std::make_unique<ApplicationModele>();
        IndiceBaseCourante() = 0;
        // The application must exist before its base can be asked for by index. The pointer is
        // borrowed and must not be used once `app` is reset.
        base = dynamic_cast<TSupNetBase*>(BaseReseauParIndex(0));
        ASSERT_NE(base, nullptr);
        std::vector<uint8_t> f = ChaineCourte("DEMO.SMP", 255);
        const auto controle = EcrirePreferences();
        f = f + Entier32(static_cast<int32_t>(controle.size())) + controle;
        // The 42 empty items leave the tables without records, so a test sees only what its own
        // orders create.
        for (int s = 0; s < 42; ++s)
            f = f + Entier32(0);
        std::string erreur;
        ASSERT_TRUE(base->OuvrirBase(f, erreur)) << erreur;
        DefinirBaseChargee(true);
    }
    void TearDown() override
    {
        DefinirBaseChargee(false);
        // The handler installed by a test captures locals of the test body by reference. They are
        // gone by now, so it is removed before the application is destroyed.
        DefinirClientRequetes({});
        app.reset();
        InitialiserGrille();
        ParametresParDefaut();
        ParametresBase().SetEnApplication(true);
        nbtest::Environnement::TearDown();
    }
    std::unique_ptr<ApplicationModele> app;
    TSupNetBase* base = nullptr;
};

} // namespace

TEST_F(RouteTest, PushedOrdersReachThePlaces)
{
    const int32_t table = NumerosTables[SlotLieu];
    // Identifier 72 is 2 x 36, the third record position. An order may create it although the
    // table is empty and the positions before it are unused.
    ASSERT_TRUE(Appliquer(Ordre(0, table, 72, ChaineCourte("Lyon", 30) + Octets({0}) + Entier32(0))));
    ASSERT_TRUE(SelectionnerLieu(72));
    EXPECT_EQ(NomLieuCourant(), "Lyon");
    ASSERT_TRUE(Appliquer(Ordre(1, table, 72, ChaineCourte("Lugdunum", 30) + Octets({0}) + Entier32(0))));
    ASSERT_TRUE(SelectionnerLieu(72));
    EXPECT_EQ(NomLieuCourant(), "Lugdunum");
    ASSERT_TRUE(Appliquer(Ordre(2, table, 72, {})));
    EXPECT_FALSE(SelectionnerLieu(72));
    EXPECT_EQ(TableLieu().Nombre(), 0u);
}

TEST_F(RouteTest, CreationThroughTheDataClientSelectsTheAnswer)
{
    // The server applies the creation to every client before it answers.
    std::vector<uint8_t> requete;
    DefinirClientRequetes([&](uint32_t code, uint32_t valeur, uint32_t taille, const void* donnees, bool, void* reponse,
                              uint32_t tailleReponse) {
        EXPECT_EQ(code, CM_CREER_LIEU);
        EXPECT_EQ(valeur, 0u);
        EXPECT_EQ(TraitementCourant(), CM_CREER_LIEU);
        requete.assign(static_cast<const uint8_t*>(donnees), static_cast<const uint8_t*>(donnees) + taille);
        // The request holds only the 31-byte name; a zero byte and a zero integer complete the
        // 36-byte record. The order has to be applied inside the handler, because CreerLieu
        // selects the answered identifier as soon as the request returns.
        Appliquer(Ordre(0, NumerosTables[SlotLieu], 36, requete + Octets({0}) + Entier32(0)));
        EXPECT_EQ(tailleReponse, 4u);
        PoserI32(reponse, 36);
        return true;
    });
    // The 40-letter name is cut to 30 before it is sent, so the request and the stored place both
    // hold 30.
    ASSERT_TRUE(CreerLieu(std::string(40, 'z')));
    EXPECT_EQ(requete, ChaineCourte(std::string(30, 'z'), 30));
    EXPECT_EQ(TableLieu().IdentifiantCourant(), 36);
    EXPECT_EQ(NomLieuCourant(), std::string(30, 'z'));
    EXPECT_EQ(TraitementCourant(), 0u) << "the code is popped";
}

TEST_F(BaseTest, PlacesDefaultsAfterAFileLoadUnlessState5)
{
    // No stream is opened here: the version is set first, then the tables are created by hand for
    // that version.
    base->ChangerVersion(Version(6, 0, 7));
    base->CreerTables();
    TCustomNetTable* lieux = base->TableParNumero(NumerosTables[SlotLieu]);
    ASSERT_NE(lieux, nullptr);
    EXPECT_EQ(lieux->FaireApresChargementFichier().Erreur(), nullptr);
    ASSERT_EQ(services.Requetes.size(), 1u);
    EXPECT_EQ(services.Requetes[0].Code, CM_CREER_LIEUX_PAR_DEFAUT);
    base->AjouterEtat(5);
    EXPECT_EQ(lieux->FaireApresChargementFichier().Erreur(), nullptr);
    // The count stays at 1, the request of the first call: in state 5 the second call asks for
    // nothing.
    EXPECT_EQ(services.Requetes.size(), 1u);
}

// ---- Cross-check with the loopback data server's own writer -----------------

#include "FluxLoopback.h"

TEST_F(BaseTest, LoopbackServersStreamLoads)
{
    const TFluxLoopback f = FluxLoopbackEssai({"Salle des f\xEAtes", "Gymnase", std::string(30, 'L')});
    std::string erreur;
    ASSERT_TRUE(base->OuvrirBase(f.Flux, erreur)) << erreur;
    EXPECT_EQ(NomLieu(1), "Salle des f\xEAtes");
    EXPECT_EQ(TableLieu().Nombre(), 3u);
    // The three places follow one leading record, so the third has record number 3 and identifier
    // 3 times the network size.
    ASSERT_TRUE(SelectionnerLieu(3 * TailleReseauLieu));
    EXPECT_EQ(NomLieuCourant(), std::string(30, 'L'));
    EXPECT_EQ(PlacesParJour, f.PlacesParJour);
    EXPECT_EQ(HeuresParJour, f.HeuresParJour);
    EXPECT_EQ(ParametresBase().JoursOuvres(), f.JoursOuvres);
    EXPECT_EQ(NomEtablissement, f.Etablissement);
    // This program's writer gives a block of the same layout back (values the
    // reader repairs, such as an empty lunch break, may differ).
    // The empty publication root reads as the default root.
    EXPECT_EQ(EcrirePreferences().size() - ParametresBase().FichierHTML.size(), f.Preferences.size());
}
