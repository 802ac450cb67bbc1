/*
 * Checks the table of course types: reading records in successive network layouts, creating types,
 * the built-in set, and which names are refused. The fixture replaces two global settings, the
 * places per hour and the key translator, and teardown frees the table before putting both back.
 * Recue inserts a record directly under a chosen Identifiant, whereas CreerTypologieCours goes
 * through a request that TServicesFactices records. The tests then move the table to a record and
 * read its fields through TypologieCoursCourant, so the current position matters at each step.
 */
#include "model/tables/SupTypologieCours.h"

#include "HarnaisTable.h"

#include "localisation/Traduction.h"
#include "model/settings/SupJoursOuvres.h"

#include <gtest/gtest.h>

namespace {

class TypologieCoursTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        placesParHeure_ = PlacesParHeure;
        // Four is the duration expected later wherever a layout carries none, and for the built-in
        // types.
        PlacesParHeure = 4;
        traducteur_ = DefinirTraducteurCle(Textes);
        TableTypologieCours().Declarer(Version(6, 0, 7), 10);
        CreerTableTypologieCours();
    }
    void TearDown() override
    {
        LibererTableTypologieCours();
        DefinirTraducteurCle(traducteur_);
        PlacesParHeure = placesParHeure_;
    }
    static std::string Textes(std::string_view cle)
    {
        // One key has a text and any other gives an empty string. "Magistral" is therefore the
        // display name that RefusedNamesSendNothing collides with.
        return cle == "SupAffTypologieCoursParDefaut" ? "Magistral" : std::string();
    }
    // The current record is reset before it is filled, so nothing from the record last read leaks
    // into the new one. A failed ASSERT_TRUE leaves this helper but not the test that called it.
    static void Recue(int32_t id, const char* nom, uint8_t genre)
    {
        TypeTypologieCours& t = TypologieCoursCourant();
        t = TypeTypologieCours{};
        t.Identifiant = id;
        t.Nom.Affecter(nom);
        t.Genre = genre;
        ASSERT_TRUE(XiInserer(TableTypologieCours().Handle()));
    }
    static const TypeTypologieCours& Type(const void* p) { return *static_cast<const TypeTypologieCours*>(p); }

    uint32_t placesParHeure_ = 0;
    TypeTraducteurCle traducteur_{};
};

} // namespace

TEST_F(TypologieCoursTest, NetworkLayoutsByVersion)
{
    const auto couleur = Entier32(0x00336699);
    // The sizes add up from the fields: a 13-character name takes 14 bytes, two more bytes and the
    // colour make 20, and the duration and the kind with its three trailing bytes make 28.
    // Versions 4.0.98 and 4.0.99 sit on either side of the change that adds duration and kind;
    // before it, Duree comes from the grid and Genre is 1.
    VerifierDispositions(
        TableTypologieCours(),
        {
            {Version(2, 0, 11), 14, ChaineCourte("TD", 13),
             [](const void* p) {
                 EXPECT_EQ(Type(p).Nom.Texte(), "TD");
                 EXPECT_EQ(Type(p).Couleur, static_cast<int32_t>(0xFF00000F));
                 EXPECT_EQ(Type(p).Duree, 4) << "the grid's places per hour";
                 EXPECT_EQ(Type(p).Genre, 1);
             }},
            {Version(2, 0, 11), 14, ChaineCourte("", 13),
             [](const void* p) {
                 EXPECT_EQ(Type(p).Nom.Texte(), "Cours") << "an empty name of an old base";
                 EXPECT_EQ(Type(p).Genre, 1);
             }},
            {Version(4, 0, 98), 20, ChaineCourte("Atelier", 13) + Octets({0xAB, 0xCD}) + couleur,
             [](const void* p) {
                 EXPECT_EQ(Type(p).Nom.Texte(), "Atelier");
                 EXPECT_EQ(Type(p).Couleur, 0x00336699);
                 EXPECT_EQ(Type(p).Duree, 4);
                 EXPECT_EQ(Type(p).Genre, 1);
             }},
            {Version(4, 0, 99), 28,
             ChaineCourte("Option", 13) + Octets({0, 0}) + couleur + Entier32(6) + Octets({3, 0, 0, 0}),
             [](const void* p) {
                 EXPECT_EQ(Type(p).Nom.Texte(), "Option");
                 EXPECT_EQ(Type(p).Couleur, 0x00336699);
                 EXPECT_EQ(Type(p).Duree, 6);
                 EXPECT_EQ(Type(p).Genre, 3);
             }},
        });
}

// The empty name is read as "Cours", which equals the stored "cours" because the name index
// ignores case. LireImage then returns false, yet the record read before the clash stays in the
// table.
TEST_F(TypologieCoursTest, AnEmptyNameOfAnOldBaseIsRefusedWhenCoursExists)
{
    TableTypologieCours().Declarer(Version(2, 0, 0), 10);
    const auto image = Octets({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) +
                       ChaineCourte("cours", 13) + ChaineCourte("", 13);
    std::string erreur;
    EXPECT_FALSE(TableTypologieCours().LireImage(image, erreur));
    EXPECT_EQ(TableTypologieCours().Nombre(), 1u) << "the unique name index refuses the second";
}

TEST_F(TypologieCoursTest, CommonUnitChecks)
{
    TCasUnite c;
    c.Creer = [] { return CreerTypologieCours("Travaux diriges longs", 2); };
    c.CodeCreation = CM_CREER_TYPOLOGIE_COURS;
    // The name is cut to 13 characters, "Travaux dirig". It starts at offset 8 and the kind at
    // offset 28, since 8 + 14 + 6 = 28, which gives 32 bytes with the last four.
    c.Requete = std::vector<uint8_t>(8, 0) + ChaineCourte("Travaux dirig", 13) + std::vector<uint8_t>(6, 0) +
                Octets({2, 0, 0, 0});
    ASSERT_EQ(c.Requete.size(), 32u);
    c.Identifiant = 56;
    c.Recevoir = [](int32_t id) { Recue(id, "Travaux dirig", 2); };
    c.Defauts = [] { CreerTypologiesCoursParDefaut(); };
    c.CodeDefauts = CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT;
    VerifierUnite(TableTypologieCours(), c);
}

TEST_F(TypologieCoursTest, BuiltInTypesAndTheDurationOfAucun)
{
    TServicesFactices s(true);
    CreerTypologiesCoursParDefaut();
    ASSERT_EQ(TableTypologieCours().Nombre(), 5u);
    const struct {
        const char* nom;
        uint8_t genre;
    } attendus[] = {{"Aucun", 0}, {"Cours", 1}, {"TD", 2}, {"TP", 2}, {"Option", 3}};
    for (uint32_t n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        std::string nom = "?";
        NomTypologieCours(n, nom);
        EXPECT_EQ(nom, attendus[n - 1].nom);
        EXPECT_EQ(GenreTypologieCours(n), attendus[n - 1].genre);
        ASSERT_TRUE(TableTypologieCours().AllerA(n));
        EXPECT_TRUE(EstTypologieCoursPredefinie());
        EXPECT_EQ(TypologieCoursCourant().Duree, 4) << "built-in types keep the grid default";
        EXPECT_EQ(TypologieCoursCourant().Couleur, static_cast<int32_t>(0xFF00000F));
    }
    // For a number without a record the kind falls back to 1, while the name function leaves the
    // caller's string as it was.
    EXPECT_EQ(GenreTypologieCours(9), 1) << "not a live record";
    std::string nom = "inchang\xE9";
    NomTypologieCours(9, nom);
    EXPECT_EQ(nom, "inchang\xE9");

    // "Aucun" lasts 3 places: a type that is not built in takes that duration.
    ASSERT_TRUE(TableTypologieCours().AllerA(1));
    // The value 3 differs from the 4 places per hour, so the duration of "Atelier" below shows
    // which of the two it came from.
    TypologieCoursCourant().Duree = 3;
    ASSERT_TRUE(XiModifier(TableTypologieCours().Handle()));
    ASSERT_TRUE(TableTypologieCours().AllerA(4));
    EXPECT_EQ(TypologieCoursAucun(), 1u);
    EXPECT_EQ(TableTypologieCours().NumeroCourant(), 4u) << "the position is kept";
    ASSERT_TRUE(CreerTypologieCours("Atelier", 1));
    EXPECT_EQ(TypologieCoursCourant().Duree, 3);
    EXPECT_FALSE(EstTypologieCoursPredefinie());

    // Without "Aucun" the duration is 0; "TP" created again keeps the grid default.
    ASSERT_TRUE(ChercherTypologieAucun());
    // The search has moved the table to "Aucun", so the deletion applies to that record. "TP",
    // record 4, goes next, because the unique name index would refuse its second creation.
    ASSERT_TRUE(XiSupprimer(TableTypologieCours().Handle()));
    ASSERT_TRUE(TableTypologieCours().AllerA(4));
    ASSERT_TRUE(XiSupprimer(TableTypologieCours().Handle()));
    EXPECT_EQ(TypologieCoursAucun(), 0u);
    EXPECT_EQ(DureeTypologieCoursAucun(), 0);
    ASSERT_TRUE(CreerTypologieCours("Stage", 1));
    EXPECT_EQ(TypologieCoursCourant().Duree, 0);
    ASSERT_TRUE(CreerTypologieCours("TP", 2));
    EXPECT_EQ(TypologieCoursCourant().Duree, 4);
    ASSERT_TRUE(ChercherTypologieNommeeCours());
    EXPECT_EQ(TypologieCoursCourant().Genre, 1);
}

TEST_F(TypologieCoursTest, RefusedNamesSendNothing)
{
    TServicesFactices s;
    struct Cas {
        int dejaLa; // types already in the table
        const char* nom;
        bool envoye;
    } cas[] = {
        {0, "", false},
        {0, "Magistral", true}, // the display text of "Cours", free while the table holds one type or none
        {1, "MAGISTRAL", true},
        {2, "Magistral", false},
        {2, "magistral", false},
        {2, "Magistrale", true},
    };
    // The display text is refused only from two existing types on, and without regard to case.
    // With "Cours" and "TD" present, "magistral" is refused but "Magistrale" goes out.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom + std::string(" with ") + std::to_string(c.dejaLa));
        // Each case starts from an empty table, so dejaLa is the exact number of types present.
        CreerTableTypologieCours();
        for (int i = 0; i < c.dejaLa; ++i)
            Recue(28 * (i + 1), i ? "TD" : "Cours", 1);
        s.Requetes.clear();
        s.CodesEmpiles.clear();
        const bool r = CreerTypologieCours(c.nom, 1);
        EXPECT_EQ(s.Requetes.size(), c.envoye ? 1u : 0u);
        EXPECT_EQ(s.CodesEmpiles.size(), c.envoye ? 1u : 0u) << "nothing pushed when refused";
        // Only a refusal has its return value checked; an accepted name is judged by the one
        // request and the one code it produces.
        if (!c.envoye) {
            EXPECT_FALSE(r);
        }
    }
}
