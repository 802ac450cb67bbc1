#include "model/RegistreTables.h"
#include "model/preferences/SupColon.h"

#include "model/tables/SupDiscipline.h"
#include "model/tables/SupLieu.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/SupPreferences.h"

#include "HarnaisTable.h"
#include "../dataclient/Support.h"

#include "dataclient/NetXi.h"
#include "datastore/Verification.h"
#include "runtime/Comparai.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>

namespace {

class RegistreTablesTest : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        ParametresBase().SetEnApplication(false);
    }
    void TearDown() override
    {
        InitialiserGrille();
        ParametresParDefaut();
        ParametresBase().SetEnApplication(true);
        nbtest::Environnement::TearDown();
    }
    TServicesFactices services;
};

} // namespace

TEST_F(RegistreTablesTest, ABuiltUnitReplacesItsStandInByItsRowAlone)
{
    const auto& r = RegistreTables();
    ASSERT_EQ(r.size(), static_cast<std::size_t>(NombreTablesModele));
    ASSERT_NE(r[SlotLieu].Unite, nullptr);
    EXPECT_EQ(&r[SlotLieu].Unite(), &TableLieu());
    // The row of a unit tells what the raw row told: name, sizes, layouts.
    EXPECT_STREQ(r[SlotLieu].Nom, ".LIE");
    EXPECT_EQ(r[SlotLieu].TailleLocale, 40);
    EXPECT_EQ(r[SlotLieu].NombreIndex, 3);
    ASSERT_EQ(r[SlotLieu].Dispositions.size(), 1u);
    EXPECT_EQ(r[SlotLieu].Dispositions[0].Taille, 36);

    auto base = std::make_unique<TSupNetBase>();
    for (int32_t s = 0; s < NombreTablesModele; ++s) {
        const TEnregistrementTable& e = r[static_cast<std::size_t>(s)];
        SCOPED_TRACE(e.Nom);
        EXPECT_EQ(e.Slot, s);
        TTableModele* u = base->Unite(s);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->Nom(), e.Nom);
        if (e.Unite) {
            EXPECT_EQ(u, &e.Unite());
            EXPECT_EQ(u->Definition().Slot, s);
            EXPECT_EQ(u->Definition().TailleLocale, e.TailleLocale);
            continue;
        }
        // A stand-in: the identifier, then the bytes of the largest layout.
        int32_t plusGrand = 0;
        for (const auto& d : e.Dispositions)
            plusGrand = std::max(plusGrand, d.Taille);
        EXPECT_EQ(u->Definition().TailleLocale, 4 + plusGrand);
        ASSERT_EQ(u->Definition().Dispositions.size(), e.Dispositions.size());
        for (const auto& d : u->Definition().Dispositions) {
            ASSERT_EQ(d.Champs.size(), 1u);
            EXPECT_EQ(d.Champs[0].Genre, TGenreChamp::Octets);
            EXPECT_EQ(d.Champs[0].Longueur, d.Taille);
        }
    }
    base.reset();
    EXPECT_EQ(TableDuSlot(SlotLieu), nullptr) << "the base leaves no table behind";
}

// A resource record: name at 81, creation number at 176, kind at 180; a
// room of one room, a teacher of the first status (identifier 72) and no
// civility.
std::vector<uint8_t> Ressource(uint8_t genre, const std::string& nom, int32_t creation)
{
    std::vector<uint8_t> r(560, 0);
    const auto n = ChaineCourte(nom, 30);
    std::copy(n.begin(), n.end(), r.begin() + 81);
    PoserI32(r.data() + 176, creation);
    r[180] = genre;
    if (genre == 5)
        r[184] = 1;
    else
        r[224] = 72;
    return r;
}

// A student record of the current layout: number, name at 85, first name
// at 137, birth date at 360, country identifier at 372, carried flag at
// 513, coded value at 514, owner at 527.
std::vector<uint8_t> Eleve(int32_t numero, const std::string& nom, int32_t pays)
{
    std::vector<uint8_t> r(536, 0);
    PoserI32(r.data(), numero);
    const auto n = ChaineCourte(nom, 25);
    std::copy(n.begin(), n.end(), r.begin() + 85);
    const auto p = ChaineCourte("Marie", 25);
    std::copy(p.begin(), p.end(), r.begin() + 137);
    PoserR64(r.data() + 360, 38000.0);
    PoserI32(r.data() + 372, pays);
    r[513] = 1;
    for (int i = 0; i < 13; ++i)
        r[static_cast<std::size_t>(514 + i)] = static_cast<uint8_t>('A' + i);
    const auto o = ChaineCourte("SPR", 3);
    std::copy(o.begin(), o.end(), r.begin() + 527);
    return r;
}

TEST_F(RegistreTablesTest, TheWholeBaseStreamComesBackByteExact)
{
    // Every table holds records: the stand-ins patterned bytes of their
    // current layout, the units records of their own; the first place refers
    // to the second country (identifier 132).
    // Two records of each built unit, in their canonical form.
    const std::map<int32_t, std::vector<uint8_t>> enregistrementsUnites = {
        {0, ChaineCourte("M.", 5) + ChaineCourte("Mme", 5)},
        {4, ChaineCourte("Concours", 60) + ChaineCourte("Dossier", 60)},
        {5, ChaineCourte("CH", 3) + ChaineCourte("Suisse", 30) + ChaineCourte("Suisse", 30) + ChaineCourte("FR", 3) +
                ChaineCourte("France", 30) + ChaineCourte("Fran\xE7" "aise", 30)},
        {SlotLieu, ChaineCourte("Annecy", 30) + Octets({0}) + Entier32(132) + ChaineCourte("Brest", 30) +
                       Octets({0}) + Entier32(0)},
        {1, Entier32(36000) + Entier32(18000)},
        {3, Reel64(45000) + Reel64(45003) + Reel64(45100) + Reel64(45100)},
        {10, ChaineCourte("Cours", 13) + Octets({0, 0}) + Entier32(-16777201) + Entier32(2) + Octets({1, 0, 0, 0}) +
                 ChaineCourte("TP", 13) + Octets({0, 0}) + Entier32(0x123456) + Entier32(3) + Octets({2, 0, 0, 0})},
        {15, ChaineCourte("PEG", 30) + Octets({0}) + Entier32(143500) + Entier32(84000) + Entier32(0) + Entier32(18450) +
                 Octets({1, 0, 0, 0}) + Entier32(3500) + Entier32(0) + Entier32(0) +
                 Octets({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0}) + ChaineCourte("PLP", 30) + Octets({0}) +
                 Entier32(100000) + Entier32(60000) + Entier32(1000) + Entier32(2000) + Octets({0, 0, 0, 0}) +
                 Entier32(2800) + Entier32(2000) + Entier32(5000) + Octets({0x02, 0, 0, 0, 0, 0, 0x10, 0})},
        {25, ChaineCourte("G1", 8) + ChaineCourte("G2", 8)},
        {16, Entier32(3) + ChaineCourte("Nord", 30) + Octets({0}) + Entier32(-16777201) + Entier32(5) +
                 ChaineCourte("Sud", 30) + Octets({0}) + Entier32(0x00AA00)},
        {17, Entier32(1) + Entier32(3) + Entier32(5) + Entier32(20) + Entier32(4) + Entier32(5) + Entier32(3) +
                 Entier32(-2)},
        {11, ChaineCourte("MATHS", 16) + ChaineCourte("", 80) + ChaineCourte("Math\xE9matiques", 30) +
                 ChaineCourte("", 65) + Octets({0}) + Entier32(-16777201) + Entier32(400) + Entier32(0) + Entier32(0) +
                 Entier32(0) + Octets({1, 0}) + ChaineCourte("ABC", 3) + Octets({0, 0}) + Entier32(1) +
                 ChaineCourte("PC", 16) + ChaineCourte("SUBJ-PC", 80) + ChaineCourte("Physique-chimie", 30) +
                 ChaineCourte("Physique et chimie", 65) + Octets({0}) + Entier32(0x00336699) + Entier32(300) +
                 Entier32(4) + Entier32(8) + Entier32(0) + Octets({0, 1}) + ChaineCourte("", 3) + Octets({0, 0}) +
                 Entier32(2)},
        {12, Entier32(228) + Entier32(228) + Entier32(228) + Entier32(456)},
        {13, ChaineCourte("CAP Cuisine", 30) + ChaineCourte("CAPCUI", 20) + ChaineCourte("Bac Pro", 30) +
                 ChaineCourte("BP", 20)},
        {14, ChaineCourte("Hygiene", 30) + ChaineCourte("HYG", 20) + ChaineCourte("Gestion", 30) +
                 ChaineCourte("GES", 20)},
        {40, Entier32(52) + Entier32(104) + Entier32(104) + Entier32(104)},
        {8, Octets({0}) + ChaineCourte("Options", 13) + Octets({4}) + ChaineCourte("Labos", 13)},
        {9, Entier32(15) + ChaineCourte("Langues", 13) + Octets({0, 0}) + Entier32(30) + ChaineCourte("Chimie", 13) +
                Octets({0, 0})},
        // Two subjects (the records of slot 11, identifiers 228 and 456) in
        // the heading "Langues" of the subject family "Options".
        {20, Entier32(228) + Entier32(15) + Entier32(20) + Entier32(456) + Entier32(15) + Entier32(20)},
        {18, Ressource(5, "Salle 101", 1) + Ressource(0, "DURAND", 2)},
        // Two students (the second of the second country), partitions and
        // part links of the two resources (identifiers 560 and 1120), the
        // first student in the first resource; partition relations are
        // never written back.
        {7, Eleve(1, "MARTIN", 0) + Eleve(2, "PETIT", 132)},
        {19, ChaineCourte("", 30) + Octets({0}) + Entier32(1) + Entier32(560) + Entier32(0xFFFF) +
                 ChaineCourte("Langues", 30) + Octets({0}) + Entier32(2) + Entier32(560) + Entier32(0x808000)},
        {22, Entier32(560) + Entier32(1120) + Octets({1, 0, 0, 0}) + Entier32(1120) + Entier32(560) +
                 Octets({1, 0, 0, 0})},
        {23, {}},
        {36, Octets({2, 0, 0, 0}) + Entier32(560) + Entier32(536) + Octets({3, 0, 0, 0}) + Entier32(1120) +
                 Entier32(1072)},
        {26, Entier32(0) + Entier32(3) + ChaineCourte("Salle B", 255) + Entier32(0) + Entier32(9) +
                 ChaineCourte("Apporter la blouse", 255)},
        // A course naming the first subject, both weightings, "TP", the
        // first grouping and memo 9; one with none of them.
        {27, Octets({1, 2, 0x18, 4, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 1, 6, 2, 45, 0, 3, 0, 3, 0,
                     0, 0}) +
                 Entier32(228) + Entier32(4) + Entier32(8) + Entier32(56) + Entier32(0) + Entier32(9) + Entier32(-5) +
                 Octets({0, 0, 0, 0, 0, 0, 0, 0, 0}) + Entier32(77) + Octets({0, 1}) + ChaineCourte("ABC", 3) +
                 Entier32(9) + Entier32(40) + ChaineCourte("XYZ", 3) + Reel64(46300.5) + Entier32(0x1234) +
                 Entier32(0) + Octets({2, 3}) + std::vector<uint8_t>(25, 0) + Entier32(228) + Entier32(4) +
                 Entier32(4) + Entier32(28) + std::vector<uint8_t>(59, 0)},
        {2, ChaineCourte("", 30) + std::vector<uint8_t>(100, 0x41) + ChaineCourte("Semestres", 30) +
                std::vector<uint8_t>(100, 0x3C)},
        // The second course a child of the first; an availability of the
        // first; a user and a group that may change the second course and
        // the room.
        {29, Entier32(102) + Entier32(204)},
        {31, Entier32(102) + Octets({1, 0, 0, 0}) + Entier32(10) + Entier32(19) +
                 Octets({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0})},
        {33, Octets({5, 0, 0, 0}) + Entier32(560) + Octets({0}) + ChaineCourte("Profs", 32) + Octets({0, 0})},
        {34, Entier32(204) + Octets({1}) + ChaineCourte("ABC", 32) + Octets({0, 0})},
        // The quota of the teacher (the second resource), week k holding k.
        {35, [] {
             std::vector<uint8_t> r = Entier32(1120);
             for (int32_t k = 1; k <= 52; ++k)
                 r = r + Entier32(k);
             return r;
         }()},
        // The teacher teaches both subjects.
        {39, Octets({0, 0, 0, 0}) + Entier32(1120) + Entier32(228) + Octets({0, 0, 0, 0}) + Entier32(1120) +
                 Entier32(456)},
        // The first names the second resource; the second names none.
        {30, Entier32(1120) + Octets({1, 0, 0, 0}) + Entier32(4) + Entier32(9) + Octets({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0}) +
                 Entier32(0) + Octets({0, 0, 0, 0}) + Entier32(20) + Entier32(39) + Octets({0x20, 0, 0, 0, 0, 0, 0, 0})},
        // 3 h of the first subject, type "Cours", for the first curriculum;
        // 1 h 30 of the second subject without type for the second module.
        {32, Entier32(300) + Entier32(228) + Octets({0, 0, 0, 0}) + Entier32(52) + Entier32(28) + Entier32(150) +
                 Entier32(456) + Octets({2, 0, 0, 0}) + Entier32(104) + Entier32(0)},
        // The first ticked in period 2 of the second calendar; the second
        // without calendar.
        {41, Entier32(560) + Entier32(20) + Entier32(262) + Entier32(2) + Octets({1, 0, 0, 0}) + Entier32(1120) +
                 Entier32(40) + Entier32(0) + Entier32(0) + Octets({0, 0, 0, 0})},
        // Relations, labels and course relations of the two resources (560 the
        // room, 1120 the teacher) and the two courses (102, 204).
        {21, Entier32(560) + Entier32(560) + Octets({0, 0, 0, 0}) + Entier32(1120) + Entier32(1120) + Octets({1, 0, 0, 0})},
        {24, Entier32(1120) + ChaineCourte("Professeur principal", 73) + Octets({0, 0}) + Entier32(560) +
                 ChaineCourte("", 73) + Octets({0, 0})},
        {28, Entier32(1120) + Entier32(102) + Octets({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0}) + Entier32(560) +
                 Entier32(204) + Octets({0x02, 0, 0, 0, 0, 0, 0x10, 0})},
        {37, Entier32(560) + ChaineCourte("Salle des sciences", 73) + Octets({0, 0}) + Entier32(1120) +
                 ChaineCourte("B", 73) + Octets({0, 0})},
        {38, Entier32(1) + Entier32(0) + ChaineCourte("Divers", 30) + Octets({0}) + Entier32(0) + ChaineCourte("", 255) +
                 ChaineCourte("", 255) + Octets({0, 1, 0, 0}) + Entier32(2) + Entier32(1) +
                 ChaineCourte("NomEtablissement", 30) + Octets({0}) + Entier32(0) + ChaineCourte("Lyc\xE9" "e", 255) +
                 ChaineCourte("Coll\xE8" "ge", 255) + Octets({3, 1, 1, 0})},
    };
    auto base = std::make_unique<TSupNetBase>();
    base->ChangerVersion(VersionProgrammeModele());
    std::vector<uint8_t> flux = ChaineCourte("ESSAI.SMP", 255);
    // The preferences block as it reads back (reading it fills in the
    // publication root that the defaults leave empty).
    // The last site and travel numbers are above those of the records read,
    // which leave them as they are.
    DerniersIdentifiants[15] = 6;
    DerniersIdentifiants[16] = 4;
    DerniersIdentifiants[11] = 5; // above the subject numbers read, which would raise it
    // The last memo number the block carries is the highest memo read (a
    // memo read raises it).
    DerniersIdentifiants[24] = 9;
    DerniersIdentifiants[7] = 2;
    DerniersIdentifiants[18] = 2;
    LirePreferences(EcrirePreferences());
    // Reading the resources raises the highest creation number they carry.
    DerniersIdentifiants[17] = 2;
    DerniersIdentifiants[38] = 2; // the highest publication node read
    const auto controle = EcrirePreferences();
    flux = flux + Entier32(static_cast<int32_t>(controle.size())) + controle;
    for (int32_t s = 0; s < NombreTablesModele; ++s) {
        const int32_t taille = base->Unite(s)->TailleReseau();
        std::vector<uint8_t> image(static_cast<std::size_t>(taille), 0xFF);
        if (const auto it = enregistrementsUnites.find(s); it != enregistrementsUnites.end()) {
            image = image + it->second;
        } else {
            ASSERT_EQ(RegistreTables()[static_cast<std::size_t>(s)].Unite, nullptr)
                << "give the records of the unit of slot " << s;
            for (int k = 1; k <= 2; ++k)
                for (int32_t i = 0; i < taille; ++i)
                    image.push_back(static_cast<uint8_t>(s * 7 + k * 31 + i));
        }
        flux = flux + Entier32(static_cast<int32_t>(image.size())) + image;
    }
    std::string erreur;
    ASSERT_TRUE(base->OuvrirBase(flux, erreur)) << erreur;
    ASSERT_TRUE(SelectionnerLieu(36));
    EXPECT_EQ(LieuCourant().Pays, 2u) << "the reference names the country's record";
    EXPECT_EQ(base->Unite(27)->Nombre(), 2u);
    const auto ecrit = base->EcrireFlux();
    ASSERT_EQ(ecrit.size(), flux.size());
    EXPECT_TRUE(ecrit == flux) << "first difference at byte "
                               << (std::mismatch(ecrit.begin(), ecrit.end(), flux.begin()).first - ecrit.begin());
}

TEST_F(RegistreTablesTest, LocalTablesComeAndGoWithTheBasesTablesButAreNeverDeclared)
{
    ASSERT_EQ(TablesLocales().size(), 2u);
    EXPECT_EQ(&TablesLocales()[0](), &TableDiscipline());
    EXPECT_EQ(&TablesLocales()[1](), &TableColonne());
    auto base = std::make_unique<TSupNetBase>();
    base->ChangerVersion(Version(6, 0, 7));
    EXPECT_EQ(base->NombreTables(), NombreTablesModele);
    for (int32_t n = 0; n < base->NombreTables(); ++n)
        EXPECT_NE(base->TableParNumero(n)->Nom(), DefinitionDiscipline().Nom);
    EXPECT_FALSE(TableDiscipline().Existe());
    base->CreerTables();
    ASSERT_TRUE(TableDiscipline().Existe());
    EXPECT_EQ(XiTailleEnregistrement(TableDiscipline().Handle()), 52);
    EXPECT_GT(TableColonne().Nombre(), 0u) << "the list columns are rebuilt";
    base->LibererTables();
    EXPECT_FALSE(TableDiscipline().Existe());
    EXPECT_FALSE(TableColonne().Existe());
}

// ---- The hooks of a definition reach its network table ----------------------------

namespace {

struct Essai {
    int32_t Identifiant;
    TypeChaineCourte<7> Nom;
};

struct Journal {
    std::vector<std::string> Evenements;
    int Verificateurs = 0;
    int Defauts = 0;
};
Journal journal;

class RegleEssai : public TVerificationArticle {
public:
    RegleEssai() { ++journal.Verificateurs; }
};

TDefinitionTable DefinitionEssai()
{
    TDefinitionTable d;
    d.Nom = ".ESS";
    d.Slot = 41;
    d.TailleLocale = sizeof(Essai);
    d.Index = {{{{0, 4, ComparerEntiers32}}, false}};
    d.IndexIdentifiant = 1;
    d.Dispositions = {{false, {}, 8, nullptr, nullptr, {ChampTexte(0, 7, offsetof(Essai, Nom))}}};
    d.ChampNom = offsetof(Essai, Nom);
    d.CapaciteNom = 7;
    d.ApresLecture = [](const uint8_t*, void* l) {
        journal.Evenements.push_back("lu " + std::string(static_cast<Essai*>(l)->Nom.Texte()));
    };
    d.AvantModification = [](const uint8_t*, void* l, uint8_t genre) {
        journal.Evenements.push_back("avant " + std::to_string(genre) + " " +
                                     std::string(static_cast<Essai*>(l)->Nom.Texte()));
    };
    d.ApresModification = [](const uint8_t*, void* l, uint8_t genre) {
        journal.Evenements.push_back("apres " + std::to_string(genre) + " " +
                                     std::string(static_cast<Essai*>(l)->Nom.Texte()));
    };
    d.Verificateurs = {[]() -> TVerificationArticle* { return new RegleEssai; },
                       []() -> TVerificationArticle* { return new RegleEssai; }};
    d.CreationsParDefaut = [] { ++journal.Defauts; };
    return d;
}

} // namespace

TEST_F(RegistreTablesTest, HooksOfTheDefinitionRunInTheNetworkTable)
{
    journal = {};
    TTableModele unite(DefinitionControlee<Essai>(DefinitionEssai()));
    TNetBase base;
    const int32_t numero = unite.DeclarerDans(base, Version(6, 0, 7));
    EXPECT_EQ(unite.NumeroTable(), numero);
    EXPECT_EQ(journal.Verificateurs, 2) << "one rule per verifier, owned by the table";
    unite.CreerTable();
    auto* table = dynamic_cast<TNetXi*>(base.TableParNumero(numero));
    ASSERT_NE(table, nullptr);

    // A pushed creation, then a modification of it.
    TypeEnregistrementModif m;
    m.Genre = 0;
    m.NumeroTable = numero;
    m.Identifiant = 8;
    const auto nom = ChaineCourte("Alpha", 7);
    std::copy(nom.begin(), nom.end(), m.Donnees);
    TErreurPossedee e = table->TraiterModification(m);
    ASSERT_TRUE(e.Reussite()) << nbtest::Arbre(e.Erreur());
    ASSERT_TRUE(unite.Selectionner(8));
    EXPECT_EQ(unite.NomCourant(), "Alpha");
    m.Genre = 1;
    const auto autre = ChaineCourte("Beta", 7);
    std::copy(autre.begin(), autre.end(), m.Donnees);
    e = table->TraiterModification(m);
    ASSERT_TRUE(e.Reussite()) << nbtest::Arbre(e.Erreur());
    EXPECT_EQ(unite.NomDe(1), "Beta");
    table->TraiterArticleLu(table->Tampon(), XiTravail(unite.Handle()));
    EXPECT_EQ(journal.Evenements,
              (std::vector<std::string>{"avant 0 ", "apres 0 Alpha", "avant 1 Alpha", "apres 1 Beta", "lu Beta"}));

    // The default creations after a file load, unless the base holds state 5.
    EXPECT_EQ(table->FaireApresChargementFichier().Erreur(), nullptr);
    EXPECT_EQ(journal.Defauts, 1);
    base.AjouterEtat(5);
    EXPECT_EQ(table->FaireApresChargementFichier().Erreur(), nullptr);
    EXPECT_EQ(journal.Defauts, 1);
}
