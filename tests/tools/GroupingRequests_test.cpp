// A component joining a grouping on the loopback data server: the refusals
// of the structure, then the relation, the grouping's count and the
// grouping's courses the component joins.
#include "tools/loopback/GroupingRequests.h"
#include "tools/loopback/RelationRequests.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Store.h"

#include "messaging/Octets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the 16-byte join request: the component's identifier at 0, the grouping's at 4,
// little-endian, and bytes 8 to 15 left at zero. The refusal list further down sends 15 bytes to
// show that the size is checked.
Bytes demandeGrouping(std::int32_t composante, std::int32_t regroupement)
{
    Bytes b(16, 0);
    PoserI32(b.data(), composante);
    PoserI32(b.data() + 4, regroupement);
    return b;
}

// Reads the table number of each order pushed, in push order, so that a comparison checks the
// sequence as well as the contents. An order starts with its kind byte, hence the number at offset
// 1; an order must hold at least 5 bytes to be read here.
std::vector<int> tablesGrouping(const loopback::RequestResult& r)
{
    std::vector<int> t;
    for (const Bytes& o : r.orders)
        t.push_back(LireI32(o.data() + 1));
    return t;
}

} // namespace

TEST(LoopbackGroupings, AComponentJoinsAGroupingAndItsCourses)
{
    // Resources 560 G1, 1120 G2 (groupings), 1680 TLE (diploma of 25),
    // 2240 TD A of TLE, 2800 DUR (teacher), 3360 TL2 (diploma of 10); G1 in
    // the simple course 102 (weeks 1 to 26), the parent course 204 and the
    // protected course 306.
    loopback::Seed s;
    std::string erreur;
    ASSERT_TRUE(loopback::parseSeed("resource kind=grouping code=G1 name=G1\n"
                                    "resource kind=grouping code=G2 name=G2\n"
                                    "resource kind=diploma code=TLE name=Terminale count=25\n"
                                    "partition diploma=1680 name=Langues\n"
                                    "resource kind=td code=A name=\"TD A\" partition=1\n"
                                    "resource kind=teacher code=DUR name=DURAND\n"
                                    "resource kind=diploma code=TL2 name=\"Terminale 2\" count=10\n"
                                    "resourcerelation a=TLE bid=2240\n"
                                    "course weeks=1-26\n"
                                    "course kind=0 weeks=1-52\n"
                                    "course protected=1 weeks=1-52\n"
                                    "courserelation resource=G1 course=102\n"
                                    "courserelation resource=G1 course=204\n"
                                    "courserelation resource=G1 course=306\n",
                                    s, erreur))
        << erreur;
    loopback::Store st(s);
    const loopback::SeedGrid grille{};
    // The store is captured by reference, so a successful call changes what the next call meets.
    // connu starts false, which means that the callee has to set it even for a request it refuses.
    auto appliquer = [&](const Bytes& d) {
        bool connu = false;
        const auto r = loopback::applyGroupingRequest(st, {1, 0x80230400u, 0, d}, grille, connu);
        EXPECT_TRUE(connu);
        return r;
    };

    // The diploma: the relation after G1's count, then the simple course.
    auto r = appliquer(demandeGrouping(1680, 560));
    ASSERT_EQ(r.result, 1);
    // The comparison fixes the order of the pushes: G1's own record in table 18 first, then the
    // resource relation, then one course relation.
    EXPECT_EQ(tablesGrouping(r), (std::vector<int>{18, loopback::kResourceRelations, loopback::kCourseRelations}));
    // The count sits at offset 144 of the 560-byte record. G1 held no component before, so the 25
    // students of TLE are the whole sum.
    EXPECT_EQ(LireI32(st.find(18, 560)->data() + 144), 25) << "G1's computed count";
    std::vector<int> cours;
    // A course relation holds the resource at 0 and the course at 4. Filtering on 1680 leaves out
    // G1's own three relations from the seed.
    for (const auto& [id, rel] : st.records(loopback::kCourseRelations))
        if (LireI32(rel.data()) == 1680)
            cours.push_back(LireI32(rel.data() + 4));
    EXPECT_EQ(cours, std::vector<int>{102}) << "neither the parent course nor the protected one";

    struct Cas {
        const char* quoi;
        Bytes donnees;
    };
    // These run on the store as the first join left it: TLE is already in G1, which is what makes
    // the first two cases refusals. Identifiers are multiples of the 560-byte record, so 2240 is
    // the fourth resource line.
    const Cas refus[] = {
        {"the diploma again", demandeGrouping(1680, 560)},
        {"its TD, held by a member", demandeGrouping(2240, 560)},
        {"a teacher", demandeGrouping(2800, 560)},
        {"a grouping into a grouping", demandeGrouping(1120, 560)},
        {"into a diploma", demandeGrouping(3360, 1680)},
        {"into itself", demandeGrouping(560, 560)},
        {"a grouping that is not there", demandeGrouping(3360, 9999)},
        {"a wrong size", Bytes(15, 0)},
    };
    for (const Cas& c : refus) {
        SCOPED_TRACE(c.quoi);
        // Counted anew before each refusal, so that a relation wrongly added by one case is
        // reported under that case and not under the following ones.
        const std::size_t relations = st.records(loopback::kResourceRelations).size();
        r = appliquer(c.donnees);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.orders.empty());
        EXPECT_EQ(st.records(loopback::kResourceRelations).size(), relations);
    }

    // A grouping without courses: the relation and its count.
    r = appliquer(demandeGrouping(3360, 1120));
    EXPECT_EQ(r.result, 1);
    // G2 is in no course, so no order for the course relations follows, while its record in table
    // 18 still goes first.
    EXPECT_EQ(tablesGrouping(r), (std::vector<int>{18, loopback::kResourceRelations}));
    // Starts true here, the reverse of appliquer, so that the check below passes only if the
    // callee writes false for a code it does not serve.
    bool connu = true;
    loopback::applyGroupingRequest(st, {1, 0x80230401u, 0, demandeGrouping(3360, 560)}, grille, connu);
    EXPECT_FALSE(connu) << "another code of the family";
}

// The clash checks: a course of the component against the grouping's
// placed courses in the weeks it holds with the component, and the
// grouping's placed courses against the unavailabilities of the component
// (a TD's: its diploma's).
TEST(LoopbackGroupings, AComponentWhoseCoursesClashWithTheGroupingIsRefused)
{
    // G1 (560) holds course 102 at places 22-23 in weeks 1 to 26; TLE
    // (1120) is a diploma, TD A (1680) one of its groups.
    const std::string debut = "resource kind=grouping code=G1 name=G1\n"
                              "resource kind=diploma code=TLE name=Terminale\n"
                              "partition diploma=1120 name=L\n"
                              "resource kind=td code=A name=\"TD A\" partition=1\n"
                              "course place=22 duration=2 weeks=1-26\n"
                              "courserelation resource=G1 course=102\n";
    // A grid of one day of four places; G1's course at `place`, TLE's
    // unplaced course of two places.
    auto petiteGrille = [](int place) {
        // Four places a day and courses of two. With place 1 the grouping's course covers 1 and 2,
        // leaving 0 and 3, which are not adjacent, so TLE's course fits nowhere. With place 0 it
        // covers 0 and 1, and TLE's course can still start at 2.
        return "base places=4 hours=2 days=1\n"
               "resource kind=grouping code=G1 name=G1\n"
               "resource kind=diploma code=TLE name=Terminale\n"
               "course place=" +
               std::to_string(place) +
               " duration=2\n"
               "course duration=2\n"
               "courserelation resource=G1 course=102\n"
               "courserelation resource=TLE course=204\n";
    };
    // Place 22 with duration 2 covers 22 and 23. A course at 23 therefore shares place 23, and an
    // unavailability from 23 to 30 does too, while one that starts at 24 only touches the end. A
    // clash needs a shared week as well: weeks 27 to 52 miss G1's 1 to 26, and week 5 falls inside
    // them.
    struct Cas {
        const char* Quoi;
        std::string Graine;
        std::int32_t Composante;
        int Resultat;
    } cas[] = {
        {"no course", debut, 1120, 1},
        {"its course at those places in other weeks",
         debut + "course place=23 duration=2 weeks=27-52\ncourserelation resource=TLE course=204\n", 1120, 1},
        {"its course on the grouping's",
         debut + "course place=23 duration=2 weeks=1-52\ncourserelation resource=TLE course=204\n", 1120, 0},
        {"its course there in weeks it does not hold",
         debut + "course place=23 duration=2 weeks=1-52\ncourserelation resource=TLE course=204 weeks=30-52\n", 1120,
         1},
        {"the grouping's own course", debut + "courserelation resource=TLE course=102\n", 1120, 1},
        {"an unavailability under the grouping's course",
         debut + "unavailability resource=1120 type=1 first=23 last=30 weeks=5\n", 1120, 0},
        {"its diploma's unavailability, for a TD",
         debut + "unavailability resource=1120 type=1 first=23 last=30 weeks=5\n", 1680, 0},
        {"an unavailability of the second kind",
         debut + "unavailability resource=1120 type=0 first=23 last=30 weeks=5\n", 1120, 1},
        {"an unavailability in other weeks",
         debut + "unavailability resource=1120 type=1 first=23 last=30 weeks=30-52\n", 1120, 1},
        {"an unavailability beside the course",
         debut + "unavailability resource=1120 type=1 first=24 last=30\n", 1120, 1},
        {"an unplaced course that can start nowhere", petiteGrille(1), 1120, 0},
        {"an unplaced course that can start after", petiteGrille(0), 1120, 1},
    };
    // Each case parses its own seed into its own store, so the cases are independent and may be
    // reordered.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Quoi);
        loopback::Seed s;
        std::string erreur;
        ASSERT_TRUE(loopback::parseSeed(c.Graine, s, erreur)) << erreur;
        loopback::Store st(s);
        bool connu = false;
        // The grid comes from the seed just parsed, so the base line of petiteGrille takes effect.
        // Whether an unplaced course can start somewhere depends on it.
        const auto r =
            loopback::applyGroupingRequest(st, {1, 0x80230400u, 0, demandeGrouping(c.Composante, 560)}, s.grid, connu);
        EXPECT_EQ(r.result, c.Resultat);
        // Looks for the pair itself, grouping at 0 and component at 4, and not for a change in the
        // number of records, since a seed may bring relations of its own.
        bool relation = false;
        for (const auto& [id, rel] : st.records(loopback::kResourceRelations))
            relation = relation || (LireI32(rel.data()) == 560 && LireI32(rel.data() + 4) == c.Composante);
        // The result byte and the store must agree: a refusal that left the relation behind, or a
        // success that did not write it, fails here.
        EXPECT_EQ(relation, c.Resultat == 1);
        if (c.Resultat == 0) {
            EXPECT_TRUE(r.orders.empty());
        }
    }
}
