// The course operations: the exact requests of the client road, what the
// answers make current, the refusals that send nothing, the queries
// (statistics, memo texts) and the extraction marks.
#include "RelationsTest.h"

#include "model/placement/SupDomaineCours.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupMemoCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupTypologieCours.h"

#include <gtest/gtest.h>

namespace {

// The two halves share no week and make up the year, and weeks 5 to 8 lie inside the first.
// Distinct sets let a block with swapped week fields show up.
const TypeDomaineHebdomadaire Annee = TypeDomaineHebdomadaire::Intervalle(1, 52);
const TypeDomaineHebdomadaire Semestre1 = TypeDomaineHebdomadaire::Intervalle(1, 26);
const TypeDomaineHebdomadaire Semestre2 = TypeDomaineHebdomadaire::Intervalle(27, 52);
const TypeDomaineHebdomadaire Octobre = TypeDomaineHebdomadaire::Intervalle(5, 8);

// The seven bytes of a week set as they stand in a block.
std::vector<uint8_t> SemainesOperationsCours(const TypeDomaineHebdomadaire& d)
{
    return std::vector<uint8_t>(d.octets, d.octets + 7);
}

std::vector<uint8_t> Zeros(std::size_t n)
{
    return std::vector<uint8_t>(n, 0);
}

// Gives the tests a subject, two courses and the helpers to make parents and children, on top of
// the records of RelationsTest.
class OperationsCoursTest : public RelationsTest {
protected:
    void SetUp() override
    {
        RelationsTest::SetUp();
        // This subject has record number 1 and identifier 300: tests pass the literal 1 to the
        // operations and expect 300 in the blocks.
        physique_ = Inserer(SlotMatiere, 300, [](uint8_t*) {});
        maths_ = Cours(102, Semestre1);
        anglais_ = Cours(204, Annee, true);
        // Inserting the second course moved the current record, so the first is selected again.
        // Operations without a course argument then act on it, and their requests carry 102.
        TableCours().AllerA(maths_);
    }
    // A course of that kind and state; its record number.
    static uint32_t CoursDe(int32_t id, uint8_t genre, uint8_t etat)
    {
        // The new course is current after Cours, so its kind and state are set in the current
        // buffer and stored by XiModifier. The check is EXPECT_TRUE because ASSERT_TRUE cannot be
        // used in a function that returns a value.
        const uint32_t n = Cours(id, Semestre1);
        CoursCourant().GenreCours = genre;
        CoursCourant().EtatPlacement = etat;
        EXPECT_TRUE(XiModifier(TableCours().Handle()));
        return n;
    }
    static void Filiation(uint32_t parent, uint32_t fils)
    {
        TypeRelationParenteCours& p = RelationParenteCourant();
        // Clears what the buffer kept from an earlier record before the fields are set.
        p = TypeRelationParenteCours{};
        // The identifier comes from the child's record number, for instance 32 for child 4, so it
        // is unique as long as a child is linked once.
        p.Identifiant = static_cast<int32_t>(fils) * 8;
        p.Parent = parent;
        p.Fils = fils;
        ASSERT_TRUE(XiInserer(TableRelationParente().Handle()));
    }
    // Reads the stored record into a copy, so a value changed in the current buffer but not
    // written by XiModifier does not show.
    static TypeCours LeCours(uint32_t n)
    {
        TypeCours c{};
        XiLire(TableCours().Handle(), n, &c);
        return c;
    }
    uint32_t physique_ = 0, maths_ = 0, anglais_ = 0;
};

} // namespace

TEST_F(OperationsCoursTest, EachOperationSendsItsExactBlockAndTheAnsweredCourseBecomesCurrent)
{
    const uint32_t type = Inserer(SlotTypologieCours, 50, [](uint8_t*) {});
    // One operation with the request expected from it: its code, its parameter and the full block.
    struct Cas {
        const char* nom;
        std::function<bool()> operation;
        uint32_t code;
        int32_t parametre;
        std::vector<uint8_t> bloc;
    };
    // Creation has parameter 0, since no course exists yet; the others carry 102, the current
    // course. Related records go in as numbers and leave as identifiers, 1 becoming 300, and 0,
    // for none, leaves as 0.
    const std::vector<Cas> cas = {
        {"creation", [] { return CreerCours(1, 2, 3, Semestre1, Octobre, true); }, 0x80190100u, 0,
         Entier32(300) + Entier32(2) + Entier32(3) + SemainesOperationsCours(Semestre1) +
             SemainesOperationsCours(Octobre) + Octets({1, 0})},
        {"course type", [&] { return ModifierTypologieCours(type, Octobre); }, 0x80190205u, 102,
         Entier32(50) + SemainesOperationsCours(Octobre) + Octets({0})},
        {"no course type", [] { return ModifierTypologieCours(0, Annee); }, 0x80190205u, 102,
         Entier32(0) + SemainesOperationsCours(Annee) + Octets({0})},
        {"subject", [] { return ModifierMatiereCours(1, Semestre2); }, 0x8019020Du, 102,
         Entier32(300) + SemainesOperationsCours(Semestre2) + Octets({0})},
        {"no site", [] { return ModifierSiteCours(0, Semestre1); }, 0x8019021Du, 102,
         Entier32(0) + SemainesOperationsCours(Semestre1) + Octets({0})},
        {"placement", [] { return PlacerCours(13, 2, Octobre, 0, 0, 7, 34, 1, Semestre1); }, 0x80190213u, 102,
         Entier32(13) + Octets({2}) + SemainesOperationsCours(Octobre) + Octets({0, 0, 7, 34, 1}) +
             SemainesOperationsCours(Semestre1)},
        {"forced placement", [] { return PlacerCours(0, 1, Annee, 0, 1, 0, 0, 0, Annee); }, 0x80190213u, 102,
         Entier32(0) + Octets({1}) + SemainesOperationsCours(Annee) + Octets({1, 1, 0, 0, 0}) +
             SemainesOperationsCours(Annee)},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        // The case before left the answered course current, so the starting course is selected
        // again.
        ASSERT_TRUE(TableCours().AllerA(maths_));
        TServicesFactices s;
        // The answer names the other course, 204, not the one the request is about. Finding it
        // current afterwards proves that the operation followed the answer.
        s.Reponses.push_back({true, Entier32(204), {}});
        ASSERT_TRUE(k.operation());
        ASSERT_EQ(s.Requetes.size(), 1u);
        VerifierRequete(s, k.code, k.parametre, k.bloc);
        // The operation's code was on the processing stack while the request left, and the stack
        // is empty again after it.
        EXPECT_EQ(s.Requetes[0].TraitementCourant, k.code);
        // Four bytes are enough for the answer: a single identifier.
        EXPECT_EQ(s.Requetes[0].TailleReponse, 4u);
        EXPECT_TRUE(s.Pile.empty());
        EXPECT_EQ(TableCours().NumeroCourant(), anglais_);
    }
    // A refused request leaves the course that was current.
    ASSERT_TRUE(TableCours().AllerA(maths_));
    TServicesFactices s;
    // The first field of a queued answer tells whether the server accepts; false makes the
    // operation fail and the answer is not followed.
    s.Reponses.push_back({false, {}, {}});
    EXPECT_FALSE(ModifierSiteCours(0, Annee));
    EXPECT_EQ(TableCours().NumeroCourant(), maths_);
}

TEST_F(OperationsCoursTest, APlacedCourseKeepsItsStateAgainstAWeakerOne)
{
    // state of the course, state asked, state sent
    const std::vector<std::array<uint8_t, 3>> cas = {{1, 2, 1}, {1, 5, 1}, {1, 1, 1}, {1, 3, 3}, {5, 2, 5},
                                                     {5, 1, 1}, {3, 2, 2}, {2, 5, 5}};
    // State 1 holds against 2 and 5, and state 5 holds against 2; in the other rows the state
    // asked is sent. So a course in state 1 asked for 5 sends 1, one in state 5 asked for 1 sends
    // 1, and one in state 3 asked for 2 sends 2.
    for (const auto& [avant, demande, envoye] : cas) {
        SCOPED_TRACE(std::to_string(avant) + " -> " + std::to_string(demande));
        ASSERT_TRUE(TableCours().AllerA(maths_));
        CoursCourant().EtatPlacement = avant;
        // Stored as well as set, so the starting state is in the table when the placement compares
        // it with the one asked.
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
        TServicesFactices s;
        s.Reponses.push_back({true, Entier32(102), {}});
        ASSERT_TRUE(PlacerCours(4, demande, Annee, 0, 0, 0, 0, 0, Annee));
        ASSERT_EQ(s.Requetes.size(), 1u);
        // The state is the byte at offset 4, just after the four-byte place.
        EXPECT_EQ(s.Requetes[0].Donnees[4], envoye);
    }
}

TEST_F(OperationsCoursTest, DeletionsSendTheCourseOrTheSetAndCountWhatIsLeft)
{
    // One course: no count comes back; 0 when the server accepts, 1 when it
    // refuses.
    {
        TServicesFactices s;
        // No answer is queued: the fake services then accept the request, and the result is 0.
        EXPECT_EQ(SupprimerCoursCourant(Octobre, false, 34, false), 0);
        VerifierRequete(s, 0x80190300u, 102, Octets({0, 34}) + SemainesOperationsCours(Octobre) + Zeros(7));
        EXPECT_FALSE(s.Requetes[0].AvecReponse);
        s.Reponses.push_back({false, {}, {}});
        // This form takes a record number, so it has to move to another course and come back to
        // the one that was current.
        EXPECT_EQ(SupprimerCours(anglais_, Annee, true, 0), 1);
        VerifierRequete(s, 0x80190300u, 204, Octets({1, 0}) + SemainesOperationsCours(Annee) + Zeros(7));
        EXPECT_EQ(TableCours().NumeroCourant(), maths_) << "position restored";
    }
    // A set: its identifier buffer after the block; the answer is the count.
    {
        TServicesFactices s;
        TypeEnsembleTrie e{};
        EnsembleInitialiser(e);
        EnsembleAjouter(maths_, e);
        EnsembleAjouter(anglais_, e);
        s.Reponses.push_back({true, Entier32(1), {}});
        // Starts at -1 so that a count left unwritten cannot pass for an answer.
        int32_t nombre = -1;
        EXPECT_TRUE(SupprimerEnsembleCours(e, nombre, Semestre2, false, 2));
        EXPECT_EQ(nombre, 1);
        // The block takes 16 bytes: the two options, seven bytes of weeks, three zero bytes and an
        // integer left at 0. The count 2 and the two identifiers follow.
        VerifierRequete(s, 0x80190301u, 0,
                        Octets({0, 2}) + SemainesOperationsCours(Semestre2) + Zeros(3) + Entier32(0) + Entier32(2) +
                            Entier32(102) + Entier32(204));
        // An empty set sends nothing.
        EnsembleVider(e);
        EnsembleInitialiser(e);
        // The count is still 1 from the call above, so the 0 read afterwards was written by this
        // call, even without a request.
        EXPECT_TRUE(SupprimerEnsembleCours(e, nombre, Annee, true, 0));
        EXPECT_EQ(nombre, 0);
        EXPECT_EQ(s.Requetes.size(), 1u);
        EnsembleVider(e);
    }
    // Without the right to delete courses: nothing is sent, the course is
    // left.
    {
        TServicesFactices s;
        // With no connected user code the rights are gone, and the deletion is stopped on the
        // client's side.
        BaseUtilisateurs().CodeUtilisateurConnecte.clear();
        EXPECT_EQ(SupprimerCoursCourant(Annee, true, 0, true), 1);
        EXPECT_TRUE(s.Requetes.empty());
        // A set: every course of it refused, nothing sent.
        TypeEnsembleTrie e{};
        EnsembleInitialiser(e);
        EnsembleAjouter(maths_, e);
        EnsembleAjouter(anglais_, e);
        int32_t nombre = -1;
        // The call returns true although nothing was deleted. For a set, the refusal is told by
        // the count of courses left, here both.
        EXPECT_TRUE(SupprimerEnsembleCours(e, nombre, Annee, true, 0));
        EXPECT_EQ(nombre, 2);
        EXPECT_TRUE(s.Requetes.empty());
        // No processing code was pushed either: the rights are checked before the operation opens
        // its processing.
        EXPECT_TRUE(s.CodesEmpiles.empty());
        EnsembleVider(e);
    }
}

TEST_F(OperationsCoursTest, TheSiteOfASetIsReplacedByTheCoursesTheServerChanged)
{
    TServicesFactices s;
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    EnsembleAjouter(maths_, e);
    EnsembleAjouter(anglais_, e);
    // The answer is a number of courses changed followed by a set, that is a count and its
    // identifiers: here one course, 204.
    s.Reponses.push_back({true, Entier32(1) + Entier32(1) + Entier32(204), {}});
    int32_t nombre = 0;
    ASSERT_TRUE(ModifierSiteEnsembleCours(e, nombre, 0, Annee));
    VerifierRequete(s, 0x8019021Eu, 0,
                    Entier32(0) + SemainesOperationsCours(Annee) + Octets({0}) + Entier32(2) + Entier32(102) +
                        Entier32(204));
    EXPECT_EQ(nombre, 1);
    // The set given is also the result: course 102 has gone from it because the server did not
    // list it as changed.
    ASSERT_EQ(e.Nombre, 1);
    EXPECT_EQ(e[1], anglais_);
    // A refused request leaves the set whole.
    EnsembleAjouter(maths_, e);
    s.Reponses.push_back({false, {}, {}});
    EXPECT_FALSE(ModifierSiteEnsembleCours(e, nombre, 0, Annee));
    EXPECT_EQ(e.Nombre, 2);
    EnsembleVider(e);
}

TEST_F(OperationsCoursTest, AResourceJoinsTheCourseUnlessItMayNot)
{
    TServicesFactices s;
    // The fixture's resources have as identifier their record number times 560, which is what the
    // block carries. The last argument is the byte at offset 16: 4 + 7 + 5 bytes come before it.
    ASSERT_TRUE(AjouterRessourceAuCoursCourant(Durand, Octobre, true));
    VerifierRequete(s, 0x80190501u, 102,
                    Entier32(Durand * 560) + SemainesOperationsCours(Octobre) + Zeros(5) + Octets({1}) + Zeros(3));
    ASSERT_TRUE(AjouterRessourceAuCoursCourant(S101, Annee, false));
    VerifierRequete(s, 0x80190501u, 102, Entier32(S101 * 560) + SemainesOperationsCours(Annee) + Zeros(9));
    // No resource, no live resource: nothing sent.
    EXPECT_FALSE(AjouterRessourceAuCoursCourant(0, Annee, false));
    EXPECT_FALSE(AjouterRessourceAuCoursCourant(99, Annee, false));
    EXPECT_EQ(s.Requetes.size(), 2u);
}

TEST_F(OperationsCoursTest, ADurationLongerThanADayIsRefusedInBothModesBeforeAnythingIsSent)
{
    for (bool exclusif : {false, true}) {
        SCOPED_TRACE(exclusif);
        // The argument chooses exclusive mode, in which operations change the tables here instead
        // of asking the server. The limit has to be checked ahead of that choice.
        TServicesFactices s(exclusif);
        // A copy taken before the call, to show that the stored duration has not moved.
        const TypeCours avant = LeCours(maths_);
        // One place more than a day holds is the smallest duration that is too long.
        EXPECT_FALSE(ModifierDureeCours(static_cast<int32_t>(PlacesParJour) + 1, false, false, Annee));
        EXPECT_TRUE(s.Requetes.empty());
        EXPECT_TRUE(s.Pile.empty());
        EXPECT_EQ(LeCours(maths_).Duree, avant.Duree);
    }
}

TEST_F(OperationsCoursTest, CreationChecksAndTheLocalCreation)
{
    {
        TServicesFactices s;
        EXPECT_FALSE(CreerCours(1, 0, 1, Annee, Annee, false)) << "no duration";
        EXPECT_FALSE(CreerCours(7, 2, 1, Annee, Annee, false)) << "no such subject";
        BaseUtilisateurs().CodeUtilisateurConnecte.clear();
        EXPECT_FALSE(CreerCours(1, 2, 1, Annee, Annee, false)) << "no right";
        // The right is given back because the creations that follow in this test need it.
        BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;
        EXPECT_TRUE(s.Requetes.empty());
    }
    // The answered course is marked extracted.
    {
        TServicesFactices s;
        TableCours().AllerA(anglais_);
        // The mark is cleared and stored first, so the 1 found later can come only from the
        // creation.
        CoursCourant().Extrait = 0;
        XiModifier(TableCours().Handle());
        // The answer names an existing course, which plays the part of the new one: the client
        // marks whichever course the server answers.
        s.Reponses.push_back({true, Entier32(204), {}});
        ASSERT_TRUE(CreerCours(1, 2, 1, Annee, Annee, false));
        EXPECT_EQ(LeCours(anglais_).Extrait, 1);
    }
    // Exclusive mode: a mobile course has no weeks and the count given; a
    // fixed one its weeks and the count of its potential weeks.
    TServicesFactices s(true);
    // A mobile course keeps the count given, 2. Its potential weeks are known but its own are
    // empty, so the weeks 5 to 8 passed as well are not kept.
    ASSERT_TRUE(CreerCours(1, 3, 2, Semestre1, Octobre, true));
    TypeCours c = CoursCourant();
    EXPECT_TRUE(c.Domaine.EstVide());
    EXPECT_EQ(c.NombreSemaines, 2);
    EXPECT_EQ(c.DomainePotentiel, Semestre1);
    EXPECT_EQ(c.Duree, 3);
    EXPECT_EQ(c.Matiere, 1u);
    EXPECT_EQ(c.Mobile, 1);
    ASSERT_TRUE(CreerCours(1, 3, 2, Semestre1, Octobre, false));
    c = CoursCourant();
    EXPECT_EQ(c.Domaine, Octobre);
    // The 26 potential weeks are counted, neither the 2 given nor the four weeks the course takes.
    EXPECT_EQ(c.NombreSemaines, 26);
    EXPECT_EQ(c.EtatPlacement, 3);
    EXPECT_TRUE(s.Requetes.empty());
    // Each of the two local creations marks one record as changed, in place of a request.
    EXPECT_EQ(s.Marques.size(), 2u);
}

TEST_F(OperationsCoursTest, APeriodChangeTravelsWithItsListsAndTheAnswerReplacesThem)
{
    TServicesFactices s;
    TModificationDomaine m;
    // The fields get values that differ from their neighbours, so that a field written at the
    // wrong offset changes the block.
    m.SemainesPotentiellesAjoutees = TypeDomaineHebdomadaire::Intervalle(30, 31);
    m.SemainesPotentiellesRetirees = TypeDomaineHebdomadaire::Intervalle(1, 2);
    m.SemainesAjoutees = TypeDomaineHebdomadaire::Intervalle(40, 40);
    m.SemainesRetirees = Octobre;
    m.SansDomaineInitial = 1;
    m.NouveauNombreSemaines = 9;
    m.EtatsProteges = 34;
    m.OptionPlacement = 2;
    m.PlaceCours = 17;
    EnsembleAjouter(maths_, m.Cours);
    EnsembleAjouter(anglais_, m.Cours);
    // Four week sets fill offsets 0 to 27. The flag is at 28, the week count at 32, the protected
    // states at 37, the option at 38 and the place at 40; eight zero bytes end the record at 52.
    const std::vector<uint8_t> enregistrement = SemainesOperationsCours(m.SemainesPotentiellesAjoutees) +
                                                SemainesOperationsCours(m.SemainesPotentiellesRetirees) +
                                                SemainesOperationsCours(m.SemainesAjoutees) +
                                                SemainesOperationsCours(Octobre) + Octets({1, 0, 0, 0}) + Entier32(9) +
                                                Octets({0, 34, 2, 0}) + Entier32(17) + Zeros(8);
    ASSERT_EQ(enregistrement.size(), 52u);
    // The answer: the record as the server leaves it, the courses changed,
    // the course refused.
    s.Reponses.push_back({true, enregistrement + Entier32(8) + Entier32(1) + Entier32(102) + Entier32(8) + Entier32(1) +
                                    Entier32(204) + Zeros(8),
                          {}});
    EXPECT_TRUE(AppliquerModificationDomaine(m));
    // Two lists follow the record, courses then refused courses, each led by its length in bytes:
    // 12 is a count and two identifiers, 4 is a count of 0.
    VerifierRequete(s, 0x801C0200u, 0,
                    enregistrement + Entier32(12) + Entier32(2) + Entier32(102) + Entier32(204) + Entier32(4) +
                        Entier32(0));
    EXPECT_EQ(s.Requetes[0].TraitementCourant, 0x801C0200u);
    // The server's lists replace the ones sent: 102 stays among the courses and 204 moves to the
    // refused. The eight zero bytes that end the answer are not read as more entries.
    ASSERT_EQ(m.Cours.Nombre, 1);
    EXPECT_EQ(m.Cours[1], maths_);
    ASSERT_EQ(m.Refuses.Nombre, 1);
    EXPECT_EQ(m.Refuses[1], anglais_);
    EXPECT_EQ(m.SemainesRetirees, Octobre);
}

TEST_F(OperationsCoursTest, APeriodChangeWithNothingToDoSendsNothingAndWithoutTheRightIsRefused)
{
    TServicesFactices s;
    TModificationDomaine rien;
    EnsembleAjouter(maths_, rien.Cours);
    // -1 asks for no change of the week count. It has to be set, since the field starts at 0 and
    // would otherwise be taken as a value.
    rien.NouveauNombreSemaines = -1;
    EXPECT_TRUE(AppliquerModificationDomaine(rien));
    EXPECT_TRUE(s.Requetes.empty());
    EXPECT_TRUE(s.CodesEmpiles.empty());

    TModificationDomaine m;
    m.NouveauNombreSemaines = 4;
    EnsembleAjouter(maths_, m.Cours);
    BaseUtilisateurs().CodeUtilisateurConnecte.clear();
    EXPECT_FALSE(AppliquerModificationDomaine(m));
    // The same empty change succeeded above. It fails now because the right is checked before the
    // test for nothing to do.
    EXPECT_FALSE(AppliquerModificationDomaine(rien));
    EXPECT_TRUE(s.Requetes.empty());
}

TEST_F(OperationsCoursTest, APresenceChangeCarriesTheResourceAndItsCount)
{
    TServicesFactices s;
    TModificationPresence p;
    p.SemainesPresenceAjoutees = Octobre;
    p.SemainesPresenceRetirees = Semestre2;
    p.CreerRelationsManquantes = 1;
    p.LimiterAuxSemainesLibres = 1;
    EnsembleAjouter(anglais_, p.Cours);
    // 24 bytes: two week sets, the two options in a group of six bytes, then the number of courses
    // changed, which leaves as 0.
    const std::vector<uint8_t> envoye = SemainesOperationsCours(Octobre) + SemainesOperationsCours(Semestre2) +
                                        Octets({1, 1, 0, 0, 0, 0}) + Entier32(0);
    s.Reponses.push_back({true,
                          SemainesOperationsCours(Octobre) + SemainesOperationsCours(Semestre2) +
                              Octets({1, 1, 0, 0, 0, 0}) + Entier32(1) + Entier32(8) + Entier32(1) + Entier32(204) +
                              Entier32(4) + Entier32(0),
                          {}});
    // Moving to record 0 leaves no current resource. The call then fails without sending, so the
    // answer queued above is still there for the next one.
    TableRessource().AllerA(0);
    EXPECT_FALSE(ModifierPresenceRessource(p)) << "no current resource";
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    EXPECT_TRUE(ModifierPresenceRessource(p));
    VerifierRequete(s, 0x801C0202u, Durand * 560, envoye + Entier32(8) + Entier32(1) + Entier32(204) + Entier32(4) + Entier32(0));
    EXPECT_EQ(p.NombreCoursModifies, 1);
    // The answer buffer has the size asked: what follows the lists is left.
    ASSERT_EQ(s.Requetes.back().TailleReponse, 24u + 2 * (8 + 4));
    // An answer that is not of the form, or a refusal, changes nothing.
    s.Reponses.push_back({true, Entier32(3), {}});
    // Four bytes are too short for the record. The request was accepted, so the call returns true,
    // but nothing is taken from the answer.
    EXPECT_TRUE(ModifierPresenceRessource(p));
    s.Reponses.push_back({false, {}, {}});
    EXPECT_FALSE(ModifierPresenceRessource(p));
    // Still 1 from the first call: the integer 3 in the malformed answer was not taken as a count.
    EXPECT_EQ(p.NombreCoursModifies, 1);
    EXPECT_EQ(p.Cours.Nombre, 1);
}

TEST_F(OperationsCoursTest, StatisticsCountChildAndSimpleCoursesByTheirMarks)
{
    // visible, retained, extracted, kind, state
    struct Cas {
        uint8_t v, r, e, genre, etat;
    };
    // The marks count in sequence: a course counts as retained only if visible, and as extracted
    // only if also retained. The visible are rows one to three, the retained rows one and two, the
    // extracted row one; row four adds to the total alone.
    const std::vector<Cas> cas = {
        {1, 1, 1, 2, 3}, // all four
        {1, 1, 0, 1, 1}, // visible, retained
        {1, 0, 1, 2, 5}, // visible
        {0, 1, 1, 2, 0}, // counted only in all
        {1, 1, 1, 0, 1}, // a parent: never counted
        {1, 1, 1, 2, 6}, // no such state
    };
    // Starts from an empty course table, so the courses made in SetUp do not enter the totals.
    CreerTableCours();
    int32_t id = 0;
    for (const Cas& k : cas) {
        // The identifier grows by 102 at each turn, giving 102, 204, 306 and so on, with no
        // duplicate.
        const uint32_t n = Cours(id += 102, Annee);
        (void)n;
        TypeCours& c = CoursCourant();
        c.Visible = k.v;
        c.Retenu = k.r;
        c.Extrait = k.e;
        c.GenreCours = k.genre;
        c.EtatPlacement = k.etat;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
    }
    // Starting at -1, a total that is not written cannot be mistaken for a count of 0.
    int32_t visibles = -1, retenus = -1, extraits = -1, tous = -1;
    StatistiquesCours(visibles, retenus, extraits, tous);
    EXPECT_EQ(visibles, 3);
    EXPECT_EQ(retenus, 2);
    EXPECT_EQ(extraits, 1);
    EXPECT_EQ(tous, 4);
}

TEST_F(OperationsCoursTest, MemoTextsByMode)
{
    ASSERT_TRUE(TableMemos().Existe());
    TypeMemo& m = MemosCourant();
    m = TypeMemo{};
    m.NumeroMemo = 1;
    // Three kinds of line end in one text. Each counts as a single break, so there are four lines
    // and no empty one between them.
    m.TexteMemo.Affecter("Salle\r\nsciences\n\rlabo\nfin");
    ASSERT_TRUE(XiInserer(TableMemos().Handle()));
    ASSERT_TRUE(TableCours().AllerA(maths_));
    // The course refers to its memo by record number, not by the memo's own number field.
    CoursCourant().Memo = static_cast<int32_t>(TableMemos().NumeroCourant());
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    // Set to the opposite of what is expected, so the call must write it.
    bool tronque = true;
    // Mode 1 gives the whole text with the separator in place of each line end.
    EXPECT_EQ(TexteMemoCours(1, tronque, 0, " / "), "Salle / sciences / labo / fin");
    EXPECT_FALSE(tronque);
    // Mode 2 gives the first line, and the flag tells that more lines follow it.
    EXPECT_EQ(TexteMemoCours(2, tronque, 0, ""), "Salle");
    EXPECT_TRUE(tronque);
    // Mode 3 gives one line, counted from 0; an index before the first or after the last gives an
    // empty text.
    for (const auto& [ligne, attendu] :
         std::vector<std::pair<int32_t, std::string>>{{0, "Salle"}, {1, "sciences"}, {2, "labo"}, {3, "fin"},
                                                      {4, ""}, {-1, ""}})
        EXPECT_EQ(TexteMemoCours(3, tronque, ligne, ""), attendu) << ligne;
    EXPECT_EQ(TexteMemoCoursSurUneLigne(), "Salle sciences labo fin");
    // A memo of one line is not cut; a course without memo has no text.
    m.TexteMemo.Affecter("court");
    ASSERT_TRUE(XiModifier(TableMemos().Handle()));
    EXPECT_EQ(TexteMemoCours(2, tronque, 0, ""), "court");
    EXPECT_FALSE(tronque);
    ASSERT_TRUE(TableCours().AllerA(anglais_));
    EXPECT_EQ(TexteMemoCours(1, tronque, 0, " "), "");
}

TEST_F(OperationsCoursTest, TheMemoOfACourseInExclusiveMode)
{
    {
        TServicesFactices s;
        // Outside exclusive mode the operation fails at once, even though a course is current and
        // the text is valid.
        EXPECT_FALSE(ModifierMemoCours("texte")) << "no request ties a memo to a course";
        EXPECT_TRUE(s.Requetes.empty());
    }
    TServicesFactices s(true);
    // The count before any change: the checks below compare with it to tell a memo created from
    // one rewritten or deleted.
    const std::size_t memos = TableMemos().Nombre();
    EXPECT_TRUE(ModifierMemoCours(""));
    EXPECT_EQ(TableMemos().Nombre(), memos) << "an empty text on a course without memo creates nothing";
    ASSERT_TRUE(ModifierMemoCours("Apporter les copies"));
    ASSERT_GT(LeCours(maths_).Memo, 0);
    bool tronque = false;
    EXPECT_EQ(TexteMemoCours(0, tronque, 0, ""), "Apporter les copies");
    // The course already has a memo, so its text is replaced in place and the number of memos does
    // not grow again.
    ASSERT_TRUE(ModifierMemoCours("Rendre les copies"));
    EXPECT_EQ(TableMemos().Nombre(), memos + 1);
    EXPECT_EQ(TexteMemoCours(0, tronque, 0, ""), "Rendre les copies");
    // An empty text on a course with a memo deletes that memo and sets the link back to 0.
    ASSERT_TRUE(ModifierMemoCours(""));
    EXPECT_EQ(LeCours(maths_).Memo, 0);
    EXPECT_EQ(TableMemos().Nombre(), memos);
}

TEST_F(OperationsCoursTest, ExtractingAChildExtractsItsParentAndItsSiblings)
{
    // Kind 0 is a parent and kind 1 a child; both children hang from the same parent.
    const uint32_t parent = CoursDe(510, 0, 1);
    const uint32_t a = CoursDe(612, 1, 1), b = CoursDe(714, 1, 3);
    Filiation(parent, a);
    Filiation(parent, b);
    // All marks are cleared and stored first. The fourth course is outside the family and shows
    // that the extraction goes no further.
    for (uint32_t n : {parent, a, b, maths_}) {
        TableCours().AllerA(n);
        CoursCourant().Extrait = 0;
        XiModifier(TableCours().Handle());
    }
    TServicesFactices s;
    ASSERT_TRUE(TableCours().AllerA(b));
    // Started from one child, the mark goes up to the parent and down to the sibling, after which
    // the child is current again.
    ExtraireCours(true, false);
    EXPECT_EQ(TableCours().NumeroCourant(), b);
    for (uint32_t n : {parent, a, b})
        EXPECT_EQ(LeCours(n).Extrait, 1) << n;
    EXPECT_EQ(LeCours(maths_).Extrait, 0);
    // Three records were marked, but the change of session is signalled once for the whole
    // operation.
    EXPECT_EQ(s.Session, 1);
    EXPECT_TRUE(s.Requetes.empty());
    // Same mark without force: nothing; with force: signalled again.
    ExtraireCours(true, false);
    EXPECT_EQ(s.Session, 1);
    // The marks are already set; force makes the operation signal again where the call before it
    // stopped.
    ExtraireCours(true, true);
    EXPECT_EQ(s.Session, 2);
    // Clearing from the parent clears every child.
    ASSERT_TRUE(TableCours().AllerA(parent));
    ExtraireCours(false, false);
    for (uint32_t n : {parent, a, b})
        EXPECT_EQ(LeCours(n).Extrait, 0) << n;
}

TEST_F(OperationsCoursTest, TheParentTakesTheDominantStateOfItsChildren)
{
    // Taken in turn, the pairs give an order: 4 yields to 1, 1 to 5, 5 to 2 and 2 to 3, while 0
    // stays 0 even against 3.
    EXPECT_EQ(EtatPlacementDominant(4, 1), 1);
    EXPECT_EQ(EtatPlacementDominant(1, 5), 5);
    EXPECT_EQ(EtatPlacementDominant(5, 2), 2);
    EXPECT_EQ(EtatPlacementDominant(2, 3), 3);
    EXPECT_EQ(EtatPlacementDominant(0, 3), 0);
    // The parent starts in state 3, which would win over both children. The result 5, from
    // children in 1 and 5, shows that its own old state is left out.
    const uint32_t parent = CoursDe(510, 0, 3);
    Filiation(parent, CoursDe(612, 1, 1));
    Filiation(parent, CoursDe(714, 1, 5));
    TServicesFactices s(true);
    ASSERT_TRUE(TableCours().AllerA(parent));
    RecalculerEtatCoursParent();
    EXPECT_EQ(LeCours(parent).EtatPlacement, 5);
    // One record is marked as changed, the parent; the children are only read.
    EXPECT_EQ(s.Marques.size(), 1u);
}

TEST_F(OperationsCoursTest, ExtractingAResourceMarksWhatItHoldsWhenItsKindSaysSo)
{
    // Inserts a relation from a to b with the kinds of both and gives its record number. A
    // resource related to itself makes its marker relation, whose extraction mark stands for the
    // resource.
    auto relation = [](int32_t id, uint32_t a, uint32_t b) {
        InitialiserRelationRessource();
        TypeRelationRessource& r = RelationRessourceCourant();
        r.Identifiant = id;
        r.A = a;
        r.GenreA = LaRessource(a).Genre;
        r.B = b;
        r.GenreB = LaRessource(b).Genre;
        EXPECT_TRUE(XiInserer(TableRelationRessource().Handle()));
        return TableRelationRessource().NumeroCourant();
    };
    // Reads the mark from the stored relation, into a copy.
    auto marque = [](uint32_t n) {
        TypeRelationRessource r{};
        XiLire(TableRelationRessource().Handle(), n, &r);
        return r.Extrait;
    };
    const uint32_t terminale = relation(12, Terminale, Terminale), td = relation(24, Terminale, TD1),
                   salles = relation(36, Salles, Salles), s101 = relation(48, S101, S101),
                   groupe = relation(60, Salles, S101);
    // The options are global. The guard below puts them back when the test ends, also when an
    // ASSERT leaves it early, so later tests do not inherit the changes.
    const auto options = OptionsParGenre;
    struct Remise {
        std::array<uint8_t, 6> o;
        ~Remise() { OptionsParGenre = o; }
    } remise{options};
    TServicesFactices s;
    // The diploma's kind byte clear: the diploma alone; set: its TD too.
    OptionsParGenre[GenreDiplome] = 0;
    ASSERT_TRUE(TableRessource().AllerA(Terminale));
    ExtraireRessource(true);
    EXPECT_EQ(TableRessource().NumeroCourant(), static_cast<uint32_t>(Terminale));
    EXPECT_EQ(marque(terminale), 1);
    EXPECT_EQ(marque(td), 0);
    OptionsParGenre[GenreDiplome] = 1;
    ExtraireRessource(true);
    EXPECT_EQ(marque(td), 1);
    // Clearing clears what it holds whatever the byte.
    OptionsParGenre[GenreDiplome] = 0;
    ExtraireRessource(false);
    EXPECT_EQ(marque(terminale), 0);
    EXPECT_EQ(marque(td), 0);
    // A room group marks its rooms through their own marker relations.
    OptionsParGenre[GenreSalle] = 0;
    ASSERT_TRUE(TableRessource().AllerA(Salles));
    ExtraireRessource(true);
    EXPECT_EQ(marque(salles), 1);
    EXPECT_EQ(marque(s101), 1);
    EXPECT_EQ(marque(groupe), 0);
    ExtraireRessource(false);
    EXPECT_EQ(marque(s101), 0);
    EXPECT_TRUE(s.Requetes.empty());
    // Five calls of ExtraireRessource, two on the room group and three on the diploma, with one
    // signal for each.
    EXPECT_EQ(s.Session, 5);
}
