// Parent and child courses and course protections on the real road: one
// data client's changes reach a second data client through the loopback
// data server.
#include "ModeleLoopback.h"

#include "model/tables/SupCours.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationParenteCours.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Three courses after those of the test's seed: a parent and two children
// (the first protected, with an access record for "ABC").
struct GraineCours {
    static loopback::Seed graine()
    {
        loopback::Seed s = qzmodele::graineDuTestAvec("course kind=0 weeks=1-20\n"
                                                      "course kind=1 weeks=1-10 protected=1 owner=XYZ\n"
                                                      "course kind=1 weeks=11-20\n");
        // The first child is the last course but one: the server numbers
        // the records of a table in seed order.
        int32_t cours = 0;
        for (const auto& r : s.records)
            cours += r.slot == SlotCours ? 1 : 0;
        std::vector<uint8_t> acces(40, 0);
        PoserI32(acces.data(), (cours - 1) * TailleReseauCours);
        acces[4] = GenreProtectionUtilisateur;
        EcrireChaineCourte("ABC", acces.data() + 5, 32);
        s.records.push_back({SlotProtectionCours, acces});
        return s;
    }
};
using CoursAnnexesLoopback = qzmodele::ModeleLoopbackSur<GraineCours>;

// The last `n` courses of the table in record order.
std::vector<uint32_t> derniersCours(uint32_t n)
{
    std::vector<uint32_t> r;
    const uint32_t total = TableCours().Nombre();
    for (uint32_t k = total - n + 1; k <= total; ++k)
        r.push_back(k);
    return r;
}

} // namespace

TEST_F(CoursAnnexesLoopback, AParentRelationAndAProtectionDeletionReachASecondClient)
{
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    const auto cours = derniersCours(3);
    const uint32_t parent = cours[0], fils1 = cours[1], fils2 = cours[2];
    ASSERT_TRUE(TableCours().AllerA(parent));
    ASSERT_EQ(CoursCourant().GenreCours, 0);

    ASSERT_TRUE(CreerRelationParenteCours(parent, fils1));
    const int32_t relation = TableRelationParente().IdentifiantCourant();
    ASSERT_GT(relation, 0);
    ASSERT_TRUE(CreerRelationParenteCours(parent, fils2));
    EXPECT_FALSE(CreerRelationParenteCours(parent, fils2)) << "the server refuses a second parent";
    EXPECT_FALSE(CreerRelationParenteCours(fils1, fils2)) << "the server refuses a parent that is a child";
    const auto la = autre.attendreIdentifiant(".RPC", relation);
    ASSERT_TRUE(la) << autre.journal();
    ASSERT_TRUE(autre.attendreTable(".RPC", [](const auto& r) { return r.size() == 2; })) << autre.journal();

    ASSERT_TRUE(TableCours().AllerA(fils1));
    EXPECT_EQ(CoursParentDuCoursCourant(), parent);

    // The access record of "ABC" names the child, not its parent: the child
    // is judged on its parent's records and stays protected.
    ASSERT_EQ(TableProtectionCours().Nombre(), 1u);
    ASSERT_TRUE(TableProtectionCours().AllerA(1));
    const int32_t idAcces = TableProtectionCours().IdentifiantCourant();
    EXPECT_EQ(ProtectionCoursCourant().Cours, fils1);
    ASSERT_TRUE(TableCours().AllerA(fils1));
    EXPECT_TRUE(CoursCourantProtege());

    EXPECT_TRUE(SupprimerProtectionsCours(fils1));
    ASSERT_TRUE(qztest::attendreQue([] { return TableProtectionCours().Nombre() == 0; }));
    EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".PRC", idAcces)) << autre.journal();

    EXPECT_TRUE(SupprimerRelationsParenteDuCours(parent));
    EXPECT_EQ(TableRelationParente().Nombre(), 0u);
    ASSERT_TRUE(autre.attendreTable(".RPC", [](const auto& r) { return r.empty(); })) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();
}
