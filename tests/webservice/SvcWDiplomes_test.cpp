/*
 * Calls the diploma operations of the web service by name on a small local base and compares each
 * answer, or each refusal text, with the expected one. Appeler returns the raw value; Cle, Cles
 * and Chaine give it as a key, a key list or a text, and Refus gives the refusal text, or
 * "(accepte)" when the call goes through. The fixture starts in exclusive mode, where a change can
 * be read back at once. Tests about the exchange with the data server turn services->Exclusif off,
 * then read the requests collected in Requetes or queue a refusal in Reponses.
 */
#include "webservice/SvcWDiplomes.h"

#include "AppelsSvcW.h"
#include "../model/BaseModeleEssai.h"

#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupCursus.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupLibelleClasse.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<uint32_t>;

// The literal is cut in two because a hexadecimal escape takes in every hexadecimal digit that
// follows it: in one piece, the "fa" of "faut" would be read as part of the E9 escape.
constexpr const char* Defaut = "SupConstD\xE9" "faut2";

// The diplomas port over a whole local base (exclusive mode, the
// supervisor connected): the placeholders, two diplomas, a grouping and a
// curriculum.
class SvcWDiplomes : public BaseModeleEssai, public AppelsSvcW<SvcWDiplomes> {
protected:
    // The diplomas are created through the service, the grouping and the curriculum through the
    // model. NumeroCourant is read straight after each creation, while the new record is still
    // current; a move in the table between the two lines would give another key.
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        ASSERT_NO_FATAL_FAILURE(ProfilPrincipal());
        // The switch is global, so its value is kept here and put back by TearDown; otherwise the
        // tests run later in the same process would inherit it.
        gestionParEleves = GestionParEleves;
        GestionParEleves = true;
        services = std::make_unique<TServicesFactices>(true);
        CreerRessourcesParDefaut();
        d1 = Cle("CreerDiplome", {std::string("Terminale S1"), std::string("TS1")});
        d2 = Cle("CreerDiplomeAvecIdentifiant",
                 {std::string("Terminale S2"), std::string("TS2"), std::string("ID-TS2")});
        EXPECT_TRUE(CreerRessource(GenreRegroupement, "G", "Groupe", "", 0, 0, 0));
        groupe = TableRessource().NumeroCourant();
        ASSERT_TRUE(CreerCursus("Licence", "L"));
        cursus = TableCursus().NumeroCourant();
    }
    // Undoes SetUp in reverse: the services go first, while the base they work on still exists.
    void TearDown() override
    {
        services.reset();
        GestionParEleves = gestionParEleves;
        BaseModeleEssai::TearDown();
    }

    static std::string Composite(const std::string& prefixe, const std::string& un, const std::string& entites,
                                 const std::string& cause, std::initializer_list<uint32_t> elements)
    {
        return CompositePort(prefixe, un, entites, cause, elements);
    }
    // Refusal expected for invalid diploma keys. They are given in the order they have in the
    // call: {d1, 9999, groupe} is refused with {9999, groupe}.
    static std::string DiplomesInvalides(std::initializer_list<uint32_t> e)
    {
        return Composite("SupSvcWDiplomes", "UnDiplome", "Diplomes", "Invalide", e);
    }

    std::unique_ptr<TServicesFactices> services;
    bool gestionParEleves = false;
    uint32_t d1 = 0, d2 = 0, groupe = 0, cursus = 0;
};

TEST_F(SvcWDiplomes, KeysAreLiveDiplomesOtherThanThePlaceholder)
{
    // The placeholder is a record of the diploma kind, so its kind alone does not rule it out. The
    // assertion matters because a result of 0 would just repeat the key 0 already in the loop
    // below.
    const uint32_t vide = RessourceVideDuGenre(GenreDiplome);
    ASSERT_NE(vide, 0u);
    // This key was valid until the deletion, unlike 9999, which was never given. The count of 2
    // further down also shows that the deleted diploma is no longer counted.
    const uint32_t supprime = Cle("CreerDiplome", {std::string("Seconde"), std::string("")});
    Appeler("SupprimerDiplome", {supprime});
    for (uint32_t cle : {0u, vide, groupe, supprime, 9999u})
        EXPECT_FALSE(std::get<bool>(Appeler("CleDiplomeEstValide", {cle}))) << cle;
    EXPECT_TRUE(std::get<bool>(Appeler("CleDiplomeEstValide", {d1})));
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreDiplomes", {})), 2u);
    EXPECT_EQ(Cles("TousLesDiplomes", {}), (V{d1, d2}));
    // Valid keys drop out of the answer, the repeated d1 included, and the invalid ones keep their
    // order.
    EXPECT_EQ(Cles("ClesDiplomesInvalidesTableauDeDiplomes", {V{d1, vide, groupe, d1}}), (V{vide, groupe}));
    EXPECT_EQ(Refus("NomsTableauDeDiplomes", {V{d1, vide, groupe}}), DiplomesInvalides({vide, groupe}));
}

TEST_F(SvcWDiplomes, DiplomasOfACodeCompareItsFirstSixteenCharactersExactly)
{
    // The stored code has exactly 16 characters. The search text has 18, and its last two, Q and
    // R, are ignored, so it still finds this diploma.
    const uint32_t long16 = Cle("CreerDiplome", {std::string("BTS"), std::string("ABCDEFGHIJKLMNOP")});
    EXPECT_EQ(Cles("TousLesDiplomesDeCode", {std::string("ABCDEFGHIJKLMNOPQR")}), V{long16});
    EXPECT_EQ(Cles("TousLesDiplomesDeCode", {std::string("TS1")}), V{d1});
    // Case counts, and a code nobody bears gives an empty list rather than a refusal.
    EXPECT_EQ(Cles("TousLesDiplomesDeCode", {std::string("ts1")}), V{});
    EXPECT_EQ(Cles("TousLesDiplomesDeCode", {std::string("XYZ")}), V{});
}

TEST_F(SvcWDiplomes, ValuesAreCheckedBeforeAnyChange)
{
    const std::string d = "SupSvcWDiplomes";
    // The cases run in this order on the same diploma, so an accepted value stays for the checks
    // after the loop. Lengths are tried one past the limit, such as 31 characters for a name of at
    // most 30. The two thresholds are passed by one hour: the places of a day, or NbPlaces,
    // divided by the places of an hour, plus one. Outer spaces are refused in a name, a code or an
    // identifier but kept in a long label.
    struct Cas {
        const char* Operation;
        ValeurSoap Valeur;
        std::string Attendu; // "(accepte)": accepted
    } cas[] = {
        {"ModifierNomDiplome", std::string(""), Texte(d + "NomVide")},
        {"ModifierNomDiplome", std::string("TS1 "), Texte(d + "NomAvecEspaces")},
        {"ModifierNomDiplome", std::string(31, 'x'), Texte(d + "NomTropLong_D", {30})},
        {"ModifierCodeDiplome", std::string(" A"), Texte(d + "CodeAvecEspaces")},
        {"ModifierCodeDiplome", std::string(17, 'C'), Texte(d + "ACodeTropLong_D", {16})},
        {"ModifierCodeDiplome", std::string(""), "(accepte)"},
        {"ModifierIdentifiantDiplome", std::string("\tX"), Texte(d + "IdentifiantAvecEspaces")},
        {"ModifierIdentifiantDiplome", std::string(81, 'i'), Texte(d + "AIdentifiantTropLong_D", {80})},
        {"ModifierLibelleLongDiplome", std::string(74, 'l'), Texte(d + "LibelleLongTropLong_D", {73})},
        {"ModifierLibelleLongDiplome", std::string(" Terminale "), "(accepte)"},
        {"ModifierEffectifSaisiDiplome", 1000u, Texte(d + "EffectifTropGrand")},
        {"ModifierEffectifSaisiDiplome", 999u, "(accepte)"},
        {"ModifierCursusDiplome", 0u, Composite("SupSvcWModulesCursus", "UnCursus", "Cursus", "Invalide", {0})},
        {"ModifierMHJDiplome", std::string(" 2"), Texte("SupSvcWMatieresMHAvecEspaces")},
        {"ModifierMHJDiplome", IntToStr(PlacesParJour / PlacesParHeure + 1), Texte("SupSvcWMatieresSeuilJourDepasse")},
        {"ModifierMHHDiplome", IntToStr(NbPlaces / PlacesParHeure + 1), Texte("SupSvcWMatieresSeuilJourDepasse")},
        {"ModifierMHJDiplome", std::string("1:2:3"), Texte("SupSvcWMatieresMHChampMalForme")},
        {"ModifierMHJDiplome", std::string("2"), "(accepte)"},
        {"ModifierProprietaireDiplome", std::string("Personne"), Texte("SupSvcWMatieresProprietaireNonTrouve_S", {"Personne"})},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Refus(c.Operation, {d1, c.Valeur}), c.Attendu) << c.Operation;
    // Each name tried was refused, so the name from SetUp is still there, while the empty code was
    // accepted and replaced "TS1".
    EXPECT_EQ(Chaine("NomDiplome", {d1}), "Terminale S1");
    EXPECT_EQ(Chaine("CodeDiplome", {d1}), "");
    EXPECT_EQ(Chaine("LibelleLongDiplome", {d1}), " Terminale ");
    EXPECT_EQ(std::get<uint32_t>(Appeler("EffectifSaisiDiplome", {d1})), 999u);
    // The text "2" was taken as two whole hours; the second argument is the separator put between
    // hours and minutes.
    EXPECT_EQ(Chaine("MHJDiplome", {d1, std::string(":")}), "2:00");
    // A wrong type of key is refused by its own check.
    EXPECT_EQ(Refus("ModifierCursusDiplome", {groupe, cursus}), DiplomesInvalides({groupe}));
}

TEST_F(SvcWDiplomes, AStoredValueSendsNothingAndAChangeSendsItsRequest)
{
    // Called before each switch out of exclusive mode in these tests, while the records made
    // locally are all there.
    DonnerIdentifiantsLocaux();
    services->Exclusif = false;
    // These four calls repeat what the diplomas already hold: the name and the identifier given at
    // creation, a headcount of 0 and automatic links.
    Appeler("ModifierNomDiplome", {d1, std::string("Terminale S1")});
    Appeler("ModifierEffectifSaisiDiplome", {d1, 0u});
    Appeler("RendreGestionDesLiensAutomatiqueDiplome", {d1, true});
    Appeler("ModifierIdentifiantDiplome", {d2, std::string("ID-TS2")});
    EXPECT_TRUE(services->Requetes.empty());
    // A change of case alone is a change. This call, the headcount and the links account for the
    // three codes expected below, in that order.
    Appeler("ModifierNomDiplome", {d1, std::string("TERMINALE S1")});
    Appeler("ModifierEffectifSaisiDiplome", {d1, 30u});
    Appeler("RendreGestionDesLiensAutomatiqueDiplome", {d1, false});
    // The owner of a new diploma is the connected user.
    Appeler("ModifierProprietaireDiplome", {d1, std::string("Superviseur")});
    V codes;
    for (const auto& r : services->Requetes)
        codes.push_back(r.Code);
    EXPECT_EQ(codes, (V{0x80110201, 0x8011021a, 0x80110401}));
}

TEST_F(SvcWDiplomes, LinkManagementNeedsManagementByStudents)
{
    EXPECT_TRUE(std::get<bool>(Appeler("GestionAutomatiqueDesLiensDiplome", {d1})));
    Appeler("RendreGestionDesLiensAutomatiqueDiplome", {d1, false});
    EXPECT_EQ(std::get<std::vector<bool>>(Appeler("GestionAutomatiqueDesLiensTableauDeDiplomes", {V{d1, d2}})),
              (std::vector<bool>{false, true}));
    // The manual answer is the exact opposite of the automatic one for each key, both read from
    // the same state.
    EXPECT_EQ(std::get<std::vector<bool>>(Appeler("GestionManuelleDesLiensTableauDeDiplomes", {V{d1, d2}})),
              (std::vector<bool>{true, false}));
    // With management by students off, making d2 manual is refused by the model, hence the server
    // part at the end of the text. Asking for automatic links is accepted, since d2 still has them
    // and nothing has to change.
    GestionParEleves = false;
    EXPECT_EQ(Refus("RendreGestionDesLiensAutomatiqueDiplome", {d2, false}),
              Texte("SupSvcWDiplomesEchecModificationLiens_D", {d2}) + Serveur());
    EXPECT_EQ(Refus("RendreGestionDesLiensAutomatiqueDiplome", {d2, true}), "(accepte)");
}

TEST_F(SvcWDiplomes, CreationSearchAndTheDefaultCalendar)
{
    EXPECT_EQ(Cle("AccederDiplomeParNomEtCode", {std::string("Terminale S1"), std::string("TS1")}), d1);
    // Both texts exist in the base but on two different diplomas; the name and the code must match
    // on the same one.
    EXPECT_EQ(Refus("AccederDiplomeParNomEtCode", {std::string("Terminale S1"), std::string("TS2")}),
              Texte("SupSvcWDiplomesIntrouvable_SS", {"Terminale S1", "TS2"}));
    EXPECT_EQ(Cle("AccederDiplomeParIdentifiant", {std::string("ID-TS2")}), d2);
    // The empty identifier is not found either, although d1 was created without one: it does not
    // stand for "no identifier".
    for (const char* identifiant : {"ID-TS9", ""})
        EXPECT_EQ(Refus("AccederDiplomeParIdentifiant", {std::string(identifiant)}),
                  Texte("SupSvcWDiplomesIdentifiantIntrouvable_S", {identifiant}));
    EXPECT_EQ(Refus("CreerDiplome", {std::string(""), std::string("X")}), Texte("SupSvcWDiplomesNomVide"));
    // A new diploma is a resource of kind 2 with its calendar and unnamed partition.
    EXPECT_TRUE(XiAllerA(TableRessource().Handle(), d1));
    EXPECT_EQ(RessourceCourant().Genre, GenreDiplome);
    EXPECT_EQ(Chaine("CalendrierDiplome", {d1}), TraduireCleTexte(Defaut));
    // Keeps the comparison above from passing on two empty texts, which would happen if the key
    // had no translation.
    EXPECT_FALSE(TraduireCleTexte(Defaut).empty());
}

TEST_F(SvcWDiplomes, AnEmptyLongLabelIsGivenThroughTheModel)
{
    Appeler("ModifierLibelleLongDiplome", {d1, std::string("Terminale scientifique")});
    EXPECT_EQ(std::get<std::vector<std::string>>(Appeler("LibellesLongsTableauDeDiplomes", {V{d1, d2}})),
              (std::vector<std::string>{"Terminale scientifique", ""}));
    DonnerIdentifiantsLocaux();
    services->Exclusif = false;
    // Emptying a label that is set counts as a change, so exactly one request leaves.
    Appeler("ModifierLibelleLongDiplome", {d1, std::string("")});
    ASSERT_EQ(services->Requetes.size(), 1u);
    EXPECT_EQ(services->Requetes[0].Code, 0x80170100u);
}

TEST_F(SvcWDiplomes, OneInvalidKeyInADeletionDeletesNothing)
{
    // The whole array is checked before the first deletion: d1 comes first and is valid, yet it
    // survives. The refusal names both bad keys, not just the first.
    EXPECT_EQ(Refus("SupprimerTableauDeDiplomes", {V{d1, 9999, groupe}}), DiplomesInvalides({9999, groupe}));
    EXPECT_TRUE(std::get<bool>(Appeler("CleDiplomeEstValide", {d1})));
    // A key given twice is accepted, although its record is gone by the second time.
    Appeler("SupprimerTableauDeDiplomes", {V{d2, d1, d2}});
    EXPECT_EQ(Cles("TousLesDiplomes", {}), V{});
    EXPECT_EQ(Refus("SupprimerDiplome", {d1}), DiplomesInvalides({d1}));
}

TEST_F(SvcWDiplomes, DiplomasJoinAndLeaveGroupingsOnceAndARefusalIsReported)
{
    // The second call finds the link already there and adds no other, so each list below holds one
    // key.
    for (int i = 0; i < 2; ++i)
        Appeler("AjouterDiplomeAuRegroupement", {d1, groupe});
    EXPECT_EQ(Cles("RegroupementsDiplome", {d1}), V{groupe});
    EXPECT_EQ(Cles("DiplomesRegroupement", {groupe}), V{d1});
    // d1 is a live resource but not a grouping, so the refusal comes in the words of the groupings
    // port.
    EXPECT_EQ(Refus("DiplomesRegroupement", {d1}),
              Composite("SupSvcWRegroupements", "UnRegroupement", "Regroupements", "Invalide", {d1}));

    DonnerIdentifiantsLocaux();

    services->Exclusif = false;
    // Queues a negative reply for the next request. Each refused call needs its own, hence the
    // second one before the addition of d2.
    services->Reponses.push_back({false, {}, {}});
    EXPECT_EQ(Refus("EnleverDiplomeDuRegroupement", {d1, groupe}),
              Texte("SupSvcWDiplomesEchecRetraitDiplomeDuRegroupement_DD", {d1, groupe}) + Serveur());
    services->Reponses.push_back({false, {}, {}});
    EXPECT_EQ(Refus("AjouterDiplomeAuRegroupement", {d2, groupe}),
              Texte("SupSvcWDiplomesEchecAjoutDiplomeAuRegroupement_DD", {d2, groupe}) + Serveur());
    services->Exclusif = true;
    services->Requetes.clear();
    // Back in exclusive mode the first removal takes the link away; the second has nothing left to
    // remove and is not an error.
    for (int i = 0; i < 2; ++i)
        Appeler("EnleverDiplomeDuRegroupement", {d1, groupe});
    EXPECT_EQ(Cles("RegroupementsDiplome", {d1}), V{});
}

TEST_F(SvcWDiplomes, SortsFollowTheIndexes)
{
    // With "zz" on d1 the order by identifier, where "ID-TS2" comes first, is the reverse of the
    // order by key, so the two sorts cannot be confused.
    Appeler("ModifierIdentifiantDiplome", {d1, std::string("zz")});
    // Sorting keeps duplicates: three keys go in and three come out.
    EXPECT_EQ(Cles("TrierTableauDeDiplomesParCle", {V{d2, d1, d2}}), (V{d1, d2, d2}));
    EXPECT_EQ(Cles("TrierTableauDeDiplomesParNomEtCode", {V{d2, d1}}), (V{d1, d2}));
    EXPECT_EQ(Cles("TrierTableauDeDiplomesParIdentifiant", {V{d1, d2}}), (V{d2, d1}));
    EXPECT_EQ(Refus("TrierTableauDeDiplomesParCle", {V{d1, groupe}}), DiplomesInvalides({groupe}));
}

} // namespace
