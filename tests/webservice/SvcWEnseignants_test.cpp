/*
 * Calls the teacher operations of the web service by name on a small local base and compares the
 * answers and refusal texts with the expected ones. A first fixture gives three teachers and a
 * subject; a second one derives from it and adds an apprenticeship family and a placed course, so
 * that hours can be computed. Changes are first made in exclusive mode and read back through the
 * service or straight from the current record. Some tests then turn services->Exclusif off to
 * count the requests sent or to have one refused. The last group of concerns is the occupation
 * figures, which may still be waiting to be computed when a request arrives.
 */
#include "webservice/SvcWEnseignants.h"

#include "AppelsSvcW.h"
#include "../model/BaseModeleEssai.h"

#include "localisation/Traduction.h"
#include "model/tables/SupCivilite.h"
#include "model/placement/SupControleCFA.h"
#include "model/placement/SupCumulFamille.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupFamille.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupSousFamille.h"
#include "model/placement/SupTauxOccupation.h"
#include "model/tables/SupTypologieCours.h"
#include "model/tables/SupLieu.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRessource.h"
#include "webservice/ClesElementsSvcW.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"
#include "webservice/TraitementSvcW.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<uint32_t>;
using Textes = std::vector<std::string>;

// The teachers port over a whole local base (exclusive mode, the supervisor
// connected): the placeholders, three teachers and a subject.
class SvcWEnseignants : public BaseModeleEssai, public AppelsSvcW<SvcWEnseignants> {
protected:
    // The user of code DUP is created here for the tests on owners and on users who are not
    // administrators. ASSERT_NO_FATAL_FAILURE is needed because a fatal failure inside a called
    // function would otherwise leave only that function.
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        ASSERT_NO_FATAL_FAILURE(UtilisateurDupont());
        ASSERT_NO_FATAL_FAILURE(ProfilPrincipal());
        services = std::make_unique<TServicesFactices>(true);
        CreerRessourcesParDefaut();
        // The creation order, which is also the order of profs, follows neither the names nor the
        // first names, and two teachers share a first name. The sorting tests rely on both facts.
        for (const auto& [nom, prenom, code] :
             {std::tuple{"Martin", "Zoe", "MAR"}, {"Bernard", "Anne", "BER"}, {"Albert", "Zoe", "ALB"}})
            profs.push_back(Cle("CreerEnseignant", {std::string(nom), std::string(prenom), std::string(code)}));
        ASSERT_TRUE(CreerMatiere("MATHS", "Maths", false));
        matiere = TableMatiere().NumeroCourant();
    }
    void TearDown() override
    {
        services.reset();
        BaseModeleEssai::TearDown();
    }

    // Takes one key and hides the Chaine that takes a list of arguments. Operations with a further
    // argument, such as a separator, therefore go through Appeler and std::get in this file.
    static std::string Chaine(const std::string& nom, uint32_t cle)
    {
        return std::get<std::string>(Appeler(nom, {cle}));
    }
    // Builds the text from the port's own prefix and a cause. Refusals whose key has another
    // prefix, such as those shared with the subjects port, are written out with Texte instead.
    static std::string Ens(const std::string& cause, std::initializer_list<FormatArg> args = {})
    {
        return Texte("SupSvcWEnseignants" + cause, args);
    }

    std::unique_ptr<TServicesFactices> services;
    V profs;
    uint32_t matiere = 0;
};

TEST_F(SvcWEnseignants, KeysCountsAndListsLeaveOutPlaceholdersAndOtherKinds)
{
    const uint32_t vide = RessourceVideDuGenre(GenreProfesseur);
    // A room's placeholder is wrong twice over, as a placeholder and by its kind. The answer below
    // keeps the order of the array: placeholder, room, unknown key.
    const uint32_t salle = RessourceVideDuGenre(GenreSalle);
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreEnseignants", {})), 3u);
    EXPECT_EQ(std::get<V>(Appeler("TousLesEnseignants", {})), profs);
    EXPECT_EQ(std::get<V>(Appeler("ClesEnseignantsInvalidesTableauDEnseignants", {V{vide, profs[0], salle, 999}})),
              (V{vide, salle, 999}));
    EXPECT_FALSE(std::get<bool>(Appeler("CleEnseignantEstValide", {vide})));
}

TEST_F(SvcWEnseignants, CreationChecksItsTextsAndALocalTeacherGetsNoPassword)
{
    // Each case breaks one rule and leaves the other texts acceptable. An empty first name and an
    // empty code are allowed, an empty name is not. The two length cases are one character over
    // their limits of 30 and 16.
    const struct {
        Textes args;
        std::string attendu;
    } cas[] = {
        {{"", "", ""}, Ens("NomVide")},
        {{" Nom", "", ""}, Ens("NomAvecEspaces")},
        {{std::string(31, 'n'), "", ""}, Ens("NomTropLong_D", {30})},
        {{"Nom", "Eve ", ""}, Ens("PrenomAvecEspaces")},
        {{"Nom", "", std::string(17, 'C')}, Ens("ACodeTropLong_D", {16})},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Refus("CreerEnseignant", {c.args[0], c.args[1], c.args[2]}), c.attendu) << c.args[0];
    const uint32_t k = Cle("CreerEnseignant", {std::string("Durand"), std::string(""), std::string("")});
    // Read without any move in the table: it counts on the creation leaving the new teacher as the
    // current record.
    EXPECT_EQ(RessourceCourant().MotDePasse.Texte(), "");
    EXPECT_EQ(Cle("AccederEnseignantParNomPrenomEtCode", {std::string("Durand"), std::string(""), std::string("")}),
              k);
    // All three texts take part in the search: the name exists, but a different first name is
    // enough for a refusal, which quotes the three texts as given.
    EXPECT_EQ(Refus("AccederEnseignantParNomPrenomEtCode", {std::string("Durand"), std::string("X"), std::string("")}),
              Ens("Introuvable_SSS", {"Durand", "X", ""}));
}

TEST_F(SvcWEnseignants, CivilityIsFoundOrCreatedAndTheEmptyTextClearsIt)
{
    EXPECT_EQ(Refus("ModifierCiviliteEnseignant", {profs[0], std::string("Mme ")}), Ens("CiviliteAvecEspaces"));
    // Six characters against a limit of five. The refusal comes before any search, so a title too
    // long is not created.
    EXPECT_EQ(Refus("ModifierCiviliteEnseignant", {profs[0], std::string("Madame")}),
              Ens("CiviliteTropLongue_D", {5}));
    Inserer(SlotCivilite, 7, [](uint8_t* r) { reinterpret_cast<TypeCivilite*>(r)->Titre.Affecter("Dr"); });
    // Counted after "Dr" is inserted, so any later difference comes from the service calls alone.
    const uint32_t avant = TableCivilite().Nombre();
    Appeler("ModifierCiviliteEnseignant", {profs[0], std::string("Dr")});
    Appeler("ModifierCiviliteEnseignant", {profs[1], std::string("Dr")});
    EXPECT_EQ(TableCivilite().Nombre(), avant) << "a title borne already is taken";
    EXPECT_EQ(std::get<Textes>(Appeler("CivilitesTableauDEnseignants", {V{profs[0], profs[1], profs[2]}})),
              (Textes{"Dr", "Dr", ""}));
    // Clearing cuts the teacher's link to the civility; the "Dr" record stays for the second
    // teacher, and the count does not move.
    Appeler("ModifierCiviliteEnseignant", {profs[0], std::string("")});
    EXPECT_EQ(Chaine("CiviliteEnseignant", profs[0]), "");
    EXPECT_EQ(TableCivilite().Nombre(), avant) << "no civility of empty title is created";
    Appeler("ModifierCiviliteEnseignant", {profs[2], std::string("Pr")});
    EXPECT_EQ(TableCivilite().Nombre(), avant + 1) << "an unknown title is created";
}

TEST_F(SvcWEnseignants, TownIsFoundAndTheEmptyTextRemovesIt)
{
    Inserer(SlotLieu, 3, [](uint8_t* r) { reinterpret_cast<TypeLieu*>(r)->Nom.Affecter("Lyon"); });
    Appeler("ModifierVilleEnseignant", {profs[0], std::string("Lyon")});
    EXPECT_EQ(Chaine("VilleEnseignant", profs[0]), "Lyon");
    Appeler("ModifierVilleEnseignant", {profs[0], std::string("")});
    EXPECT_EQ(Chaine("VilleEnseignant", profs[0]), "");
    // One record before and after: the town given was found rather than created, and removing it
    // from the teacher neither deletes it nor adds a nameless one.
    EXPECT_EQ(TableLieu().Nombre(), 1u);
    EXPECT_EQ(Refus("ModifierVilleEnseignant", {profs[0], std::string(31, 'v')}), Ens("VilleTropLongue_D", {30}));
}

TEST_F(SvcWEnseignants, PasswordAndOwnerNeedAnAdministratorAndANonAdministratorSendsNothing)
{
    DonnerIdentifiantsLocaux();
    services->Exclusif = false;
    // Refused on its length while the supervisor is connected, so the administrator rule plays no
    // part. No request leaves, which is why the count after the next call is 1.
    EXPECT_EQ(Refus("ModifierMotDePasseEnseignant", {profs[0], std::string(31, 'x')}),
              Ens("AMDPTropLong_D", {30}));
    Appeler("ModifierMotDePasseEnseignant", {profs[0], std::string("secret")});
    ASSERT_EQ(services->Requetes.size(), 1u);
    // Emptied so that the final check covers just the two calls made by the user who is not an
    // administrator.
    services->Requetes.clear();
    // Changes the connected user in place, with no new connection. Both operations are then
    // refused before anything is sent, as the empty request list shows.
    BaseUtilisateurs().CodeUtilisateurConnecte = "DUP";
    EXPECT_EQ(Refus("ModifierMotDePasseEnseignant", {profs[0], std::string("autre")}),
              Ens("EchecModificationMdPNonAdmin", {profs[0]}) + Serveur());
    EXPECT_EQ(Refus("ModifierProprietaireEnseignant", {profs[0], std::string("Dupont")}),
              Ens("EchecModificationProprietaireNonAdmin") + Serveur());
    EXPECT_TRUE(services->Requetes.empty());
}

TEST_F(SvcWEnseignants, OwnerIsGivenByUserNameAndStoredAsTheUsersCode)
{
    Appeler("ModifierProprietaireEnseignant", {profs[0], std::string("Dupont")});
    // The operation takes the user's name but reads back the code, so an answer cannot be passed
    // back as an argument unless name and code are the same.
    EXPECT_EQ(Chaine("ProprietaireEnseignant", profs[0]), "DUP");
    EXPECT_EQ(Refus("ModifierProprietaireEnseignant", {profs[0], std::string("Durand")}),
              Texte("SupSvcWMatieresProprietaireNonTrouve_S", {"Durand"}));
}

TEST_F(SvcWEnseignants, ContributionIsReadAsHoursAndMinutesAndStoredInHundredths)
{
    // Asks the service again at each call, so it shows the state at that moment. An empty
    // separator gives the "h" form, and ":" gives "1:30".
    const auto apport = [&] { return std::get<std::string>(Appeler("ApportAnnuelEnseignant", {profs[0], std::string("")})); };
    Appeler("ModifierApportAnnuelEnseignant", {profs[0], std::string("1h30")});
    ASSERT_TRUE(XiAllerA(TableRessource().Handle(), profs[0]));
    // 1h30 is 90 minutes, and 90 x 100 / 60 = 150 hundredths of an hour. The record is made
    // current first because the field is read directly.
    EXPECT_EQ(RessourceCourant().ValeurC, 150);
    EXPECT_EQ(apport(), "1h30");
    EXPECT_EQ(std::get<std::string>(Appeler("ApportAnnuelEnseignant", {profs[0], std::string(":")})), "1:30");
    Appeler("ModifierApportAnnuelEnseignant", {profs[0], std::string("")});
    // An empty text is accepted and reads back as a dash, not as zero hours.
    EXPECT_EQ(apport(), "-");
    EXPECT_EQ(Refus("ModifierApportAnnuelEnseignant", {profs[0], std::string(" 2")}),
              Texte("SupSvcEnseigantsApportAvecEspaces"));
    // 75 cannot be a number of minutes, so the field is refused as malformed instead of being
    // carried over to 2h15.
    EXPECT_EQ(Refus("ModifierApportAnnuelEnseignant", {profs[0], std::string("1h75")}),
              Texte("SupSvcWMatieresMHChampMalForme"));
    // The sign is kept, and the result is rounded to the nearest: one minute is 1.67 hundredths
    // and gives 2, where plain integer division would give 1.
    EXPECT_EQ(TSvcWEnseignants::MinutesEnCentiemes(-90), -150);
    EXPECT_EQ(TSvcWEnseignants::MinutesEnCentiemes(1), 2);
}

TEST_F(SvcWEnseignants, SubjectsTaughtAreAddedOnceAndRemovingOneNotTaughtIsRefused)
{
    // Tried before the subject is added: removing a link that does not exist is refused here,
    // unlike removing a diploma from a grouping it has left.
    EXPECT_EQ(Refus("EnleverMatiereEnseignant", {profs[0], matiere}),
              Ens("EchecSuppressionMAtiere_DD", {profs[0], matiere}) + Serveur());
    Appeler("AjouterMatiereEnseignant", {profs[0], matiere});
    EXPECT_EQ(std::get<V>(Appeler("MatieresEnseignant", {profs[0]})), (V{matiere}));
    // The link belongs to one teacher; the others are not touched.
    EXPECT_EQ(std::get<V>(Appeler("MatieresEnseignant", {profs[1]})), V{});
    Appeler("EnleverMatiereEnseignant", {profs[0], matiere});
    EXPECT_EQ(std::get<V>(Appeler("MatieresEnseignant", {profs[0]})), V{});
}

// The data server refusing the relation's deletion: the call is refused as
// a change the model refused, and the subject is still taught.
TEST_F(SvcWEnseignants, RemovingASubjectTheServerRefusesIsRefused)
{
    Appeler("AjouterMatiereEnseignant", {profs[0], matiere});
    DonnerIdentifiantsLocaux();
    services->Exclusif = false;
    // The negative reply is used up by the deletion request. The link must go only once the server
    // agrees, which the last check of this test confirms by reading the subjects again.
    services->Reponses.push_back(TReponseProgrammee(false));
    EXPECT_EQ(Refus("EnleverMatiereEnseignant", {profs[0], matiere}),
              Ens("EchecSuppressionMAtiere_DD", {profs[0], matiere}) + Serveur());
    ASSERT_EQ(services->Requetes.size(), 1u);
    EXPECT_EQ(services->Requetes[0].Code, CM_SUPPRIMER_RELATIONRESSOURCEMATIERE);
    EXPECT_EQ(std::get<V>(Appeler("MatieresEnseignant", {profs[0]})), (V{matiere}));
}

TEST_F(SvcWEnseignants, SortsFollowNameThenFirstNameOrFirstNameThenName)
{
    // The first teacher is there twice to show that a sort keeps duplicates, side by side. By
    // first name, the two who share one are separated by their names, so the third teacher comes
    // before the first.
    const V tous{profs[0], profs[1], profs[2], profs[0]};
    // Martin Zoe, Bernard Anne, Albert Zoe.
    EXPECT_EQ(std::get<V>(Appeler("TrierTableauDEnseignantsParPrenomEtNom", {tous})),
              (V{profs[1], profs[2], profs[0], profs[0]}));
    EXPECT_EQ(std::get<V>(Appeler("TrierTableauDEnseignantsParNomPrenomEtCode", {tous})),
              (V{profs[2], profs[1], profs[0], profs[0]}));
}

TEST_F(SvcWEnseignants, DeletionRefusesInvalidKeysBeforeDeletingAnything)
{
    // The expected refusal starts from the composite text the port itself uses for invalid keys,
    // with 999 added as its one element.
    TypeChaineComposee c = EnseignantsSvcW().CompositeInvalides();
    AjouterAChaineComposee("999", c);
    EXPECT_EQ(Refus("SupprimerTableauDEnseignants", {V{profs[0], 999}}), ChaineComposeeEnTexte(c));
    // The first key of the refused array was valid, so a deletion made key by key would have
    // removed it before reaching 999.
    EXPECT_TRUE(CleEnseignantValideSvcW(profs[0]));
    Appeler("SupprimerTableauDEnseignants", {V{profs[1], profs[0]}});
    EXPECT_EQ(std::get<V>(Appeler("TousLesEnseignants", {})), (V{profs[2]}));
}

TEST_F(SvcWEnseignants, WeightingGroupsTheHoursByThousands)
{
    ASSERT_TRUE(XiAllerA(TableRessource().Handle(), profs[0]));
    // In minutes: 1234 x 60 + 5 = 74045, shown as "1 234h05" with a space after the thousands and
    // the minutes on two digits. Writing the field directly avoids building courses for so many
    // hours.
    RessourceCourant().OccupationsProfesseur[0] = 1234 * 60 + 5;
    RessourceCourant().OccupationAnnuelle = 0;
    ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    EXPECT_EQ(Chaine("PonderationEnseignant", profs[0]), "1 234h05");
    EXPECT_EQ(std::get<std::string>(Appeler("OccupationAnnuelleEnseignant", {profs[0], std::string("")})), "0h00");
}

} // namespace

namespace {

// The apprenticeship family "CFA" with its heading T1 classing the subject;
// the first teacher teaches it one hour a week in weeks 1 to 10, placed.
class SvcWEnseignantsCFA : public SvcWEnseignants {
protected:
    // The order follows the links: the family before its heading, the heading before its relation
    // to the subject, and the course before the teacher's weeks in it. The occupation is computed
    // last, once the course is placed and the teacher is in it.
    void SetUp() override
    {
        SvcWEnseignants::SetUp();
        // Set before the control is initialised, which is run again after the switch is put back
        // to 0 in TearDown.
        ParametresBase().ActivationCFA = 1;
        InitialiserSupControleCFA();
        ASSERT_TRUE(CreerFamille(GenreFamilleMatiere, LibelleFamilleCFA));
        const uint32_t cfa = TableFamille().NumeroCourant();
        ASSERT_TRUE(CreerSousFamille("T1", cfa));
        ASSERT_TRUE(CreerRelationFamille(TableSousFamille().NumeroCourant(), matiere));
        ASSERT_TRUE(CreerTypologieCours("Aucun", 0));
        const auto semaines = TypeDomaineHebdomadaire::Intervalle(1, 10);
        ASSERT_TRUE(CreerCours(matiere, 2, 10, semaines, semaines, false));
        cours = TableCours().NumeroCourant();
        // Placed Monday first thing (no placement engine here).
        CoursCourant().EtatPlacement = 1;
        CoursCourant().Place = 0;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
        // Goes through the service rather than the model, so the fixture itself depends on this
        // operation. Ten weeks of one hour give the 10h00 the tests expect.
        Appeler("ModifierDomaineEnseignantDansLeCours", {profs[0], cours, V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
        CalculerTauxOccupation();
    }
    void TearDown() override
    {
        // The switch is cleared before the base is torn down, since ParametresBase still has to be
        // usable here.
        ParametresBase().ActivationCFA = 0;
        InitialiserSupControleCFA();
        SvcWEnseignants::TearDown();
    }
    uint32_t cours = 0;
};

} // namespace

// Each teacher of an array gets his own totals, computed in turn; without
// the apprenticeship management the texts are empty, never the totals left
// by the teacher computed before.
TEST_F(SvcWEnseignantsCFA, ApprenticeshipTotalsAreEachTeachersOwn)
{
    // Makes sure the first teacher is the one teacher of the course; the empty totals expected for
    // the second depend on it.
    ASSERT_EQ(std::get<V>(Appeler("EnseignantsCours", {cours})), V{profs[0]});
    const std::string t1 = Chaine("T1Enseignant", profs[0]);
    EXPECT_EQ(t1, "10h00");
    // The teacher without hours stands between two occurrences of the one who has some. A total
    // left over would show in the second place, and a total not computed again would be missing
    // from the third.
    EXPECT_EQ(std::get<Textes>(Appeler("T1TableauDEnseignants", {V{profs[0], profs[1], profs[0]}})),
              (Textes{t1, "", t1}));
    EXPECT_EQ(Chaine("T3Enseignant", profs[0]), "") << "nothing under T3";
    EXPECT_EQ(std::get<Textes>(Appeler("T2ConvTableauDEnseignants", {V{profs[1]}})), Textes{""});
    EXPECT_EQ(std::get<Textes>(Appeler("T2RealTableauDEnseignants", {V{profs[1]}})), Textes{""})
        << "no quota, nothing due";
    // A single invalid key gives the singular text, whose $1 is replaced by the key; no total is
    // returned for the valid teacher before it.
    EXPECT_EQ(Refus("T1TableauDEnseignants", {V{profs[0], 999}}),
              StringReplaceAll(Ens("UnEnseignantInvalide"), "$1", "999"));

    // The answer is not used. The call leaves the first teacher's totals as the last ones
    // computed, so that they would show up below if the operations did not clear them.
    Chaine("T1Enseignant", profs[0]);
    ParametresBase().ActivationCFA = 0;
    for (const char* op : {"T1Enseignant", "T2ConvEnseignant", "T2RealEnseignant", "T3Enseignant"})
        EXPECT_EQ(Chaine(op, profs[1]), "") << op;
    EXPECT_EQ(std::get<Textes>(Appeler("T1TableauDEnseignants", {V{profs[0], profs[1]}})), (Textes{"", ""}));
}

// Right after the reading the figures are not computed yet: the first
// operation that shows them answers what it answered when they were.
TEST_F(SvcWEnseignantsCFA, TheFirstAnswerAfterTheReadingIsTheComputedOne)
{
    const std::vector<std::string> operations = {"OccupationAnnuelleEnseignant", "PonderationEnseignant",
                                                  "T1Enseignant", "T2ConvEnseignant"};
    // The annual occupation takes a separator as second argument, the other operations just the
    // key; this hides the difference from the loops.
    auto repondre = [&](const std::string& op) {
        if (op == "OccupationAnnuelleEnseignant")
            return std::get<std::string>(Appeler(op, {profs[0], std::string("")}));
        return Chaine(op, profs[0]);
    };
    // Reference answers, taken while the figures computed by the fixture are in place. The two
    // assertions make sure they are real hours, so that the comparison does not pass on empty
    // texts.
    std::vector<std::string> calculees;
    for (const std::string& op : operations)
        calculees.push_back(repondre(op));
    ASSERT_EQ(calculees[0], "10h00");
    ASSERT_EQ(calculees[2], "10h00");
    // The figures are wiped again for each operation, because the one before has already caused
    // the computation and would hide a missing one.
    for (std::size_t i = 0; i < operations.size(); ++i) {
        // The base as read: no figure, no cumulation.
        for (uint32_t n = 1; n <= TableRessource().Nombre(); ++n) {
            // Records are numbered from 1. AllerA makes the record current, the reference gives
            // its fields, and XiModifier writes them back.
            ASSERT_TRUE(TableRessource().AllerA(n));
            TypeRessource& r = RessourceCourant();
            r.OccupationAnnuelle = r.OccupationSeconde = 0;
            r.OccupationsProfesseur[0] = r.OccupationsProfesseur[1] = 0;
            ASSERT_TRUE(XiModifier(TableRessource().Handle()));
        }
        CreerTableCumuls();
        // Leaves the computation waiting instead of running it; the operation called next has to
        // run it, and the last check makes sure nothing is waiting any more.
        PreparerTauxOccupation();
        EXPECT_EQ(repondre(operations[i]), calculees[i]) << operations[i];
        EXPECT_FALSE(TauxOccupationEnAttente()) << operations[i];
    }
}

// Any request, a change as well as a reading, finds the figures computed
// as right after the reading: the computation still waiting runs before
// the operation, whatever the operation is.
TEST_F(SvcWEnseignantsCFA, ARequestRunsTheWaitingComputationFirst)
{
    // Reads the record into a local copy without any service call, since a call would run the
    // waiting computation and spoil the measure.
    auto occupation = [&] {
        TypeRessource r{};
        XiLire(TableRessource().Handle(), profs[0], &r);
        return r.OccupationAnnuelle;
    };
    const int32_t calculee = occupation();
    // Ten weeks of one hour, in minutes: 10 x 60 = 600.
    ASSERT_EQ(calculee, 600);
    ASSERT_TRUE(TableRessource().AllerA(profs[0]));
    // With the stored figure at 0, only a new computation can bring 600 back.
    RessourceCourant().OccupationAnnuelle = 0;
    ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    PreparerTauxOccupation();
    TTraitementSvcW soap(TableOperationsSvcW());
    TRequeteHttp requete;
    requete.Methode = "POST";
    // The body cannot be parsed, so no operation is ever reached. The figures are computed all the
    // same, which places the computation ahead of the reading of the request.
    requete.Corps = "<pas du SOAP";
    std::string reponse;
    soap.TraiterSoap(requete, reponse);
    EXPECT_FALSE(TauxOccupationEnAttente());
    EXPECT_EQ(occupation(), calculee);
}

// In exclusive mode a civility or town created here gets the next free
// identifier, so that the teacher can refer to it.
TEST_F(SvcWEnseignants, LocalCivilityAndTownGetAnIdentifierTheTeacherCanReferTo)
{
    // Identifier 7 is the highest in use, so the titles created next are expected to get 8 and
    // then 9.
    Inserer(SlotCivilite, 7, [](uint8_t* r) { reinterpret_cast<TypeCivilite*>(r)->Titre.Affecter("Dr"); });
    Appeler("ModifierCiviliteEnseignant", {profs[2], std::string("Pr")});
    EXPECT_EQ(Chaine("CiviliteEnseignant", profs[2]), "Pr");
    // Relies on the civility just created still being the current record of its table; a move in
    // between would give the identifier of another one.
    EXPECT_EQ(TableCivilite().IdentifiantCourant(), 8);
    Appeler("ModifierCiviliteEnseignant", {profs[1], std::string("Me")});
    // Read for all three together: creating the second title must not change what the earlier
    // teacher refers to, as two records with the same identifier would.
    EXPECT_EQ(std::get<Textes>(Appeler("CivilitesTableauDEnseignants", {V{profs[0], profs[1], profs[2]}})),
              (Textes{"", "Me", "Pr"}));
    EXPECT_EQ(TableCivilite().IdentifiantCourant(), 9);

    Appeler("ModifierVilleEnseignant", {profs[0], std::string("Nantes")});
    Appeler("ModifierVilleEnseignant", {profs[1], std::string("Brest")});
    EXPECT_EQ(std::get<Textes>(Appeler("VillesTableauDEnseignants", {V{profs[0], profs[1]}})),
              (Textes{"Nantes", "Brest"}));
    ASSERT_TRUE(XiAllerA(TableRessource().Handle(), profs[0]));
    // The teacher's Ville field leads to the town's record, from which the identifier is taken.
    // Its exact value is left open; it just has to be above 0, and the next town has the one after
    // it.
    const int32_t nantes = TableLieu().IdentifiantDe(RessourceCourant().Ville);
    ASSERT_TRUE(XiAllerA(TableRessource().Handle(), profs[1]));
    const int32_t brest = TableLieu().IdentifiantDe(RessourceCourant().Ville);
    EXPECT_GT(nantes, 0);
    EXPECT_EQ(brest, nantes + 1);
}

// A local civility created without identifier (the defaults of a base made
// here) gets one when a teacher takes it.
TEST_F(SvcWEnseignants, ALocalDefaultCivilityGetsAnIdentifierWhenTaken)
{
    CreerCivilitesParDefaut();
    // The count serves twice: as the number of the last default civility and, at the end, as proof
    // that no record was added.
    const uint32_t avant = TableCivilite().Nombre();
    ASSERT_GT(avant, 1u);
    const std::string titre = LibelleCivilite(avant);
    ASSERT_FALSE(titre.empty());
    // 0 means that the record has no identifier yet, which is the state this test starts from.
    ASSERT_EQ(TableCivilite().IdentifiantDe(avant), 0);
    Appeler("ModifierCiviliteEnseignant", {profs[0], titre});
    EXPECT_EQ(Chaine("CiviliteEnseignant", profs[0]), titre);
    // The identifier goes to the existing record of that title, the same number as before, rather
    // than to a copy of it.
    EXPECT_EQ(TableCivilite().IdentifiantDe(avant), 6) << "above the numbers read as record numbers";
    EXPECT_EQ(TableCivilite().Nombre(), avant);
}

// An empty week array takes the teacher out of the course; the same array
// for a teacher not in it changes nothing and sends nothing.
TEST_F(SvcWEnseignantsCFA, AnEmptyWeekArrayTakesTheTeacherOutOfTheCourse)
{
    EXPECT_EQ(std::get<V>(Appeler("DomaineEnseignantDansLeCours", {profs[0], cours})),
              (V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    Appeler("ModifierDomaineEnseignantDansLeCours", {profs[0], cours, V{}});
    // The removal must show from three sides: the teachers of the course, the weeks of the teacher
    // in it and the courses of the teacher.
    EXPECT_EQ(std::get<V>(Appeler("EnseignantsCours", {cours})), V{});
    EXPECT_EQ(std::get<V>(Appeler("DomaineEnseignantDansLeCours", {profs[0], cours})), V{});
    EXPECT_EQ(std::get<V>(Appeler("CoursEnseignant", {profs[0]})), V{});

    DonnerIdentifiantsLocaux();

    services->Exclusif = false;
    Appeler("ModifierDomaineEnseignantDansLeCours", {profs[1], cours, V{}});
    EXPECT_TRUE(services->Requetes.empty());
    // Week 53 is over the limit of 52 and is refused before anything is sent, even for a teacher
    // who is not in the course.
    EXPECT_EQ(Refus("ModifierDomaineEnseignantDansLeCours", {profs[1], cours, V{53}}),
              Texte("SupSvcWCoursSemaineHorsLimites_D", {52}));
    EXPECT_TRUE(services->Requetes.empty());
    // A refusal of the data server is reported.
    services->Reponses.push_back({false, {}, {}});
    EXPECT_EQ(Refus("ModifierDomaineEnseignantDansLeCours", {profs[1], cours, V{1}}),
              Texte("SupSvcWCoursEchecModificationDomaine_D", {cours}) + Serveur());
    // Just the last call got as far as sending: the two before it left the list empty, so this one
    // request is the refused one.
    EXPECT_EQ(services->Requetes.size(), 1u);
}

TEST_F(SvcWEnseignants, ARefusedIdentifierLeavesTheNewTeacherAndNamesItInTheSingular)
{
    const uint32_t k = Cle("CreerEnseignantAvecIdentifiant",
                           {std::string("Petit"), std::string("Leo"), std::string("PET"), std::string("ID-1")});
    EXPECT_EQ(Cle("AccederEnseignantParIdentifiant", {std::string("ID-1")}), k);
    // The identifier already belongs to the teacher created above. The creation is done in two
    // steps, the teacher and then the identifier, and only the second fails.
    const std::string refus = Refus("CreerEnseignantAvecIdentifiant", {std::string("Grand"), std::string("Lou"),
                                                                        std::string("GRA"), std::string("ID-1")});
    EXPECT_EQ(refus, Texte("SupSvcWEnseignantCreationIdentifiantImpossible_SSSS", {"ID-1", "Grand", "Lou", "GRA"}) +
                         Serveur());
    EXPECT_NE(refus.find("Grand"), std::string::npos) << "the key has a text: " << refus;
    // The lookup throws when it finds nobody, so its success proves that the refusal did not undo
    // the creation. A caller who tries again would have to expect this teacher to exist.
    EXPECT_NO_THROW(Cle("AccederEnseignantParNomPrenomEtCode",
                        {std::string("Grand"), std::string("Lou"), std::string("GRA")}))
        << "the teacher created stays";
}
