// Partitions, part links, students and their enrolments on the real road: a
// change made through this process's data client reaches a second data
// client (the probe) holding the same network record.
#include "ModeleLoopback.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupEleve.h"
#include "model/tables/SupLiensPartie.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRelationRessourceEleve.h"
#include "model/tables/SupRessource.h"
#include "runtime/EnsembleTrie.h"

#include "../support/SondeDonnees.h"
#include "../support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A diploma (560) divided by S1 (44: TD-A, 1120) and S2 (88: TD-B, 1680), a
// student (536) enrolled in the diploma and TD-A.
struct GraineEleves {
    // Identifiers follow the order of the lines: the three resources take 560, 1120 and 1680, so a
    // resource added before TD-A would shift the 1120 that the second enrolment and the tests
    // name.
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("resource kind=diploma code=BTS name=BTS count=24\n"
                                          "partition diploma=560 name=S1\n"
                                          "partition diploma=560 name=S2\n"
                                          "resource kind=td code=TDA name=TD-A partition=1\n"
                                          "resource kind=td code=TDB name=TD-B partition=2\n"
                                          "student name=DUPONT firstname=Lea birth=12/03/2008\n"
                                          "enrolment student=536 resource=560\n"
                                          "enrolment student=536 resource=1120\n");
    }
};
using ElevesLoopback = qzmodele::ModeleLoopbackSur<GraineEleves>;

using qzmodele::reseauCourant;

using qzmodele::Numero;

// Enrols one student through the call that takes a set. Success needs a true return and also an
// emptied set: Nombre is 1 before the call, so a student still in the set afterwards counts as a
// failure.
bool Inscrire(uint32_t eleve, uint32_t ressource)
{
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    EnsembleAjouter(eleve, e);
    const bool ok = CreerRelationsRessourceEleveTableau(e, ressource) && e.Nombre == 0;
    // The result is taken before this line, since emptying the set first would make the Nombre
    // test hold whatever the call did.
    EnsembleVider(e);
    return ok;
}

} // namespace

TEST_F(ElevesLoopback, TheSeedLoadsItsPartitionsGroupsAndEnrolments)
{
    // Numero turns the identifier shared with the server into this client's record number, which
    // the model's calls and the comparisons below use; 0 means not found.
    const uint32_t diplome = Numero(TableRessource(), 560), tdA = Numero(TableRessource(), 1120);
    ASSERT_NE(diplome, 0u);
    EXPECT_EQ(TablePartition().Nombre(), 2u);
    EXPECT_EQ(RessourceDeRattachement(tdA), diplome) << "TD-A stands for the diploma through S1";
    const uint32_t eleve = Numero(TableEleve(), 536);
    ASSERT_NE(eleve, 0u);
    EXPECT_TRUE(EleveRelieARessource(eleve, diplome));
    // AllerA makes the diploma current before its headcount is read, and -1 cannot match if it is
    // missing. The expected 1 is Lea counted once, though she has two enrolments, and not the
    // count=24 of the seed.
    EXPECT_EQ(TableRessource().AllerA(diplome) ? RessourceCourant().EffectifCalcule : -1, 1);
}

TEST_F(ElevesLoopback, AStudentEnrolledWithGroupsAndAPartitionReachAnotherClient)
{
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    // Every right (the seed's users have no rights on TD and students).
    BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;
    const uint32_t diplome = Numero(TableRessource(), 560), tdA = Numero(TableRessource(), 1120);

    // A partition and a TD under it.
    ASSERT_TRUE(CreerPartition("S3", diplome));
    // Both are read while S3 is still the current record: the identifier is what the probe can
    // look up, the record number is what CreerRessource takes below.
    const int32_t partition = TablePartition().IdentifiantCourant();
    const uint32_t numeroPartition = TablePartition().NumeroCourant();
    auto la = autre.attendreIdentifiant(".PRT", partition);
    ASSERT_TRUE(la) << autre.journal();
    EXPECT_EQ(la->nom, "S3");
    EXPECT_EQ(la->reseau, reseauCourant(TablePartition()));
    ASSERT_TRUE(CreerRessource(GenreTD, "TDC", "TD-C", "", numeroPartition, 0, 0));
    const uint32_t tdC = TableRessource().NumeroCourant();
    // Holds only while TD-C and S3 are both still the current records of their tables.
    EXPECT_EQ(RessourceCourant().NumeroPartition, PartitionCourant().Numero);
    EXPECT_EQ(RessourceDeRattachement(tdC), diplome);
    la = autre.attendreIdentifiant(".RES", RessourceCourant().Identifiant);
    ASSERT_TRUE(la) << autre.journal();
    EXPECT_EQ(la->reseau, reseauCourant(TableRessource()));

    // A student enrolled in the diploma, TD-A and TD-C, TD-A and TD-C linked.
    ASSERT_TRUE(CreerEleve("MARTIN", "Paul", 39000.0));
    const uint32_t eleve = TableEleve().NumeroCourant();
    la = autre.attendreIdentifiant(".ELE", TableEleve().IdentifiantCourant());
    ASSERT_TRUE(la) << autre.journal();
    EXPECT_EQ(la->reseau, reseauCourant(TableEleve()));
    // Only the letter case differs from the student just created, the date being the same. The
    // record number was read beforehand, so the steps below don't depend on what this call leaves
    // current.
    EXPECT_FALSE(CreerEleve("martin", "PAUL", 39000.0)) << "the server refuses the same student";
    for (uint32_t r : {diplome, tdA, tdC})
        ASSERT_TRUE(Inscrire(eleve, r)) << r;
    ASSERT_TRUE(CreerLienPartie(tdA, tdC, 1));
    uint8_t obligatoire = 0;
    // Read with the two groups swapped compared with the creation, so the link must be found from
    // either end. The flag starts at 0, so the 1 has to come from the read.
    EXPECT_TRUE(LireLienPartie(tdC, tdA, obligatoire));
    EXPECT_EQ(obligatoire, 1);
    // Lea from the seed plus the new student.
    EXPECT_EQ(TableRessource().AllerA(diplome) ? RessourceCourant().EffectifCalcule : -1, 2);
    std::vector<int32_t> relations;
    // Returning false carries the walk on to the next relation. The identifiers are gathered first
    // because they are needed again after the deletion, when the records can no longer be read.
    ParcourirRessourcesDeEleve(eleve, [&] {
        relations.push_back(TableRelationRessourceEleve().IdentifiantCourant());
        return false;
    });
    ASSERT_EQ(relations.size(), 3u);
    for (int32_t id : relations) {
        // reseauCourant reads the table's current record, so each relation is selected before the
        // two clients are compared.
        ASSERT_TRUE(TableRelationRessourceEleve().Selectionner(id));
        la = autre.attendreIdentifiant(".RRE", id);
        ASSERT_TRUE(la) << autre.journal();
        EXPECT_EQ(la->reseau, reseauCourant(TableRelationRessourceEleve()));
    }
    // The seed has no part link, so the two rows expected come from the single link created above.
    EXPECT_TRUE(autre.attendreTable(".LPP", [](const std::vector<qztest::EnregistrementSonde>& l) {
        return l.size() == 2;
    })) << autre.journal();

    // Out of the diploma: its TD go with it, there as here.
    ASSERT_TRUE(SelectionnerRelationRessourceEleve(GenreDiplome, diplome, eleve));
    ASSERT_TRUE(TableRessource().AllerA(diplome));
    EXPECT_TRUE(SupprimerRelationRessourceEleve(0, 0));
    for (int32_t id : relations)
        EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".RRE", id)) << autre.journal();
    // The callback would stop at a first relation and answer true, so a false result means there
    // was none to visit.
    EXPECT_FALSE(ParcourirRessourcesDeEleve(eleve, [] { return true; })) << "no relation left";
    // Back from 2 to 1: Lea's enrolment must survive the other student's removal.
    EXPECT_EQ(TableRessource().AllerA(diplome) ? RessourceCourant().EffectifCalcule : -1, 1);

    // The partition deleted: its TD goes with it.
    ASSERT_TRUE(TablePartition().Selectionner(partition));
    EXPECT_TRUE(SupprimerPartitionCourante());
    EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".PRT", partition)) << autre.journal();
    EXPECT_FALSE(RessourceExiste(tdC));
    EXPECT_TRUE(autre.refus().empty()) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();
}

namespace {
struct GraineDemoElevesLoopback {
    static loopback::Seed graine() { return qzmodele::graineDemo(); }
};
using ElevesLoopbackDemo = qzmodele::ModeleLoopbackSur<GraineDemoElevesLoopback>;
} // namespace

// The sample's students: 24 in Seconde A (5040), each in a half-group and a
// language of its two partitions, 6 in Seconde B.
TEST_F(ElevesLoopbackDemo, TheSampleEnrolsItsStudentsInDiplomasAndGroups)
{
    EXPECT_EQ(TableEleve().Nombre(), 30u);
    EXPECT_EQ(TablePartition().Nombre(), 2u);
    const uint32_t secondeA = Numero(TableRessource(), 5040), secondeB = Numero(TableRessource(), 5600);
    EXPECT_EQ(NombreElevesDeRessource(GenreDiplome, secondeA), 24u);
    EXPECT_EQ(NombreElevesDeRessource(GenreDiplome, secondeB), 6u);
    // Adds the headcounts of the four groups, 24 students times 2 partitions = 48. A group that
    // isn't found adds 0 and so lowers the total.
    int32_t groupes = 0;
    for (int32_t id : {10080, 10640, 11200, 11760}) {
        const uint32_t g = Numero(TableRessource(), id);
        EXPECT_EQ(RessourceDeRattachement(g), secondeA) << id;
        groupes += TableRessource().AllerA(g) ? RessourceCourant().EffectifCalcule : 0;
    }
    EXPECT_EQ(groupes, 48) << "each student of Seconde A in two groups";
    // Stays at 24 and not 24 + 48 = 72: a student enrolled in the diploma and in two of its groups
    // counts once.
    EXPECT_EQ(TableRessource().AllerA(secondeA) ? RessourceCourant().EffectifCalcule : -1, 24);
}
