// A resource deleted on the real road takes with it, on the server and in
// every client, the records that name it.
#include "ModeleLoopback.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupRessource.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Resources (560 x rank): DUR 560, G1 1120, TLE 1680, PRE 2240, S101 2800,
// TDA 3360 (a TD of TLE's partition 44). Around TLE and TDA: resource
// relations, a course relation, a class label, a contribution per period,
// enrolments and a part link; PRE, DUR and S101 have the same kinds of
// records, which stay.
struct GraineSuppression {
    // An identifier is the record's size times its rank in its table, so the order of the lines
    // fixes the numbers used below: the third resource line is TLE, 3 x 560 = 1680. A resource
    // added above it would shift every literal 1680, 2240 and 3360. Some lines name a record by
    // code, others by identifier, and the td line gives its partition by rank, 1, where the table
    // holds 44.
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("subject code=MATHS label=Maths\n"
                                          "curriculum label=CAP code=CAP\n"
                                          "resource kind=teacher code=DUR name=DURAND\n"
                                          "resource kind=grouping code=G1 name=\"Groupe 1\"\n"
                                          "resource kind=diploma code=TLE name=Terminale\n"
                                          "resource kind=diploma code=PRE name=Premiere\n"
                                          "resource kind=room code=S101 name=\"Salle 101\"\n"
                                          "partition diploma=1680 name=Langues\n"
                                          "resource kind=td code=TDA name=TD-A partition=1\n"
                                          "resourcerelation a=TLE b=TLE\n"  // 12
                                          "resourcerelation a=PRE b=PRE\n"  // 24
                                          "resourcerelation a=G1 b=TLE\n"   // 36
                                          "resourcerelation a=G1 b=PRE\n"   // 48
                                          "resourcerelation a=TLE b=TDA\n"  // 60
                                          "course weeks=1-52\n"
                                          "courserelation resource=TLE course=102\n" // 16
                                          "courserelation resource=DUR course=102\n" // 32
                                          "classlabel resource=TLE label=\"Terminale generale\"\n" // 80
                                          "classlabel resource=PRE label=Premiere\n"               // 160
                                          "roomlabel resource=S101 label=Sciences\n"               // 80
                                          "contribution subject=228 element=52 duration=300\n"
                                          "periodcontribution resource=1680 contribution=20\n" // 20
                                          "periodcontribution resource=2240 contribution=20\n" // 40
                                          "student name=DUPONT firstname=Lea birth=12/03/2008\n"
                                          "enrolment student=536 resource=1680\n" // 12
                                          "enrolment student=536 resource=2240\n" // 24
                                          "enrolment student=536 resource=3360\n" // 36
                                          "partlink a=3360 b=2240 obligatory=1\n");
    }
};
using SuppressionRessourceLoopback = qzmodele::ModeleLoopbackSur<GraineSuppression>;

using Ids = std::set<int32_t>;

// The identifiers of a table of this client's model.
Ids identifiants(TTableModele& t)
{
    Ids ids;
    // The callback returns false to go on to the next record, so the walk covers the whole table.
    t.Parcourir(1, 0, nullptr, [&] {
        ids.insert(t.IdentifiantCourant());
        return false;
    });
    return ids;
}

// The same set from the records the second client lists, so that both clients are held to one
// expected value.
Ids identifiants(const std::vector<qztest::EnregistrementSonde>& t)
{
    Ids ids;
    for (const auto& e : t)
        ids.insert(e.identifiant);
    return ids;
}

} // namespace

TEST_F(SuppressionRessourceLoopback, ADeletedDiplomaTakesTheRecordsThatNameItToEveryClient)
{
    BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;
    // Started before the deletion, the second client loads the full base and can only lose records
    // through the orders pushed to it. Started later, it would load a base already reduced and
    // prove nothing.
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();

    // The slot finds the table in this client, the name finds it in the other. In .RLR, 12, 36 and
    // 60 name TLE and go, while 24 and 48 name only G1 and PRE and stay. In .RRE, 36 goes because
    // it names TDA. The single part link makes two .LPP records, and both go with TDA although PRE
    // stays. The room label in .LSL must not move.
    const struct {
        const char* table;
        int32_t slot;
        Ids avant, apres;
    } cas[] = {
        {".RLR", 21, {12, 24, 36, 48, 60}, {24, 48}},
        {".LPP", 22, {12, 24}, {}},
        {".LCL", 24, {80, 160}, {160}},
        {".RLC", 28, {16, 32}, {32}},
        {".RRE", 36, {12, 24, 36}, {24}},
        {".LSL", 37, {80}, {80}},
        {".RAP", 41, {20, 40}, {40}},
        {".PRT", 19, {44}, {}},
    };
    // Without this check, a record that was never loaded would pass for a deleted one.
    for (const auto& c : cas)
        ASSERT_EQ(identifiants(*base->Unite(c.slot)), c.avant) << c.table << ": the seed as loaded";

    // The deletion takes no argument and acts on the current record, so TLE has to be selected
    // just before it.
    ASSERT_TRUE(TableRessource().SelectionnerSurIndex(1680));
    static_cast<void>(SupprimerRessource());
    // Only 1680 was asked for; 3360 follows because TDA belongs to a partition of TLE.
    for (int32_t id : {1680, 3360}) {
        EXPECT_TRUE(qztest::attendreQue([&] { return !TableRessource().SelectionnerSurIndex(id); })) << id;
        EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".RES", id)) << autre.journal();
    }
    // G1 was related to TLE, yet it loses only that relation.
    for (int32_t id : {560, 1120, 2240, 2800})
        EXPECT_TRUE(TableRessource().SelectionnerSurIndex(id)) << id << " stays";
    // Whole sets are compared, so a record deleted in excess fails as surely as one left behind.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.table);
        TTableModele& t = *base->Unite(c.slot);
        EXPECT_TRUE(qztest::attendreQue([&] { return identifiants(t) == c.apres; }))
            << "this client holds " << ::testing::PrintToString(identifiants(t));
        EXPECT_TRUE(autre.attendreTable(c.table, [&](const auto& r) { return identifiants(r) == c.apres; }))
            << autre.journal();
    }
    EXPECT_TRUE(autre.refus().empty()) << autre.journal();

    // Read again from the server, the base holds the same.
    recharger();
    // The waits above end at the first match; this reading shows what the server itself kept. A
    // relation 12 removed only from the clients' copies would reappear here.
    for (const auto& c : cas)
        EXPECT_EQ(identifiants(*base->Unite(c.slot)), c.apres) << c.table << " read again";
}
