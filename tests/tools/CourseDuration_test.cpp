// A course's duration change on the loopback data server (0x80190211): the
// course as a whole, kept within its day, its resources free at its new
// places; a parent with its children.
#include "tools/loopback/CourseRequests.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/SeedGenerator.h"
#include "tools/loopback/Store.h"

#include "messaging/Octets.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using loopback::Bytes;

constexpr int kCrs = 27;

// Duration, keep-end byte, check byte 0, weeks first..last.
Bytes demande(std::int32_t duree, bool garderFin, int premiere = 1, int derniere = 52)
{
    Bytes b(16, 0);
    PoserI32(b.data(), duree);
    b[4] = garderFin ? 1 : 0;
    // Week k is bit k % 8 of byte 6 + k / 8, so bit 0 of byte 6 stays clear. Weeks 1 to 10 give FE
    // in byte 6 and 07 in byte 7. The last week must stay below 80 to remain inside the block.
    for (int k = premiere; k <= derniere; ++k)
        b[6 + k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
    return b;
}

// Each course as (identifier, place, duration).
using Etat = std::tuple<std::int32_t, int, int>;
// The place and the duration are 16-bit fields at bytes 19 and 21 of the record. The result is a
// copy, which later changes to the store don't touch.
std::vector<Etat> cours(const loopback::Store& st)
{
    std::vector<Etat> v;
    for (const auto& [id, c] : st.records(kCrs))
        v.emplace_back(id, LireU16(c.data() + 19), LireU16(c.data() + 21));
    return v;
}

} // namespace

TEST(LoopbackCourseDuration, TheCourseTakesItsDurationWhereItsDayAndItsResourcesAllow)
{
    // Day 2 holds places 20 to 39. 102 (DUR, weeks 1-26) at 22-23, 204 (DUR)
    // at 26-27, 306 unplaced, 408 protected, 510 a parent of 612 and 714 at
    // 44-45, 816 at 38-39.
    loopback::Seed s;
    std::string erreur;
    ASSERT_TRUE(loopback::parseSeed("resource kind=teacher code=DUR name=DURAND\n"
                                    "course place=22 duration=2 weeks=1-26\n"
                                    "course place=26 duration=2 weeks=1-52\n"
                                    "course weeks=1-52\n"
                                    "course place=22 duration=2 weeks=1-52 protected=1\n"
                                    "course kind=0 weeks=1-52\n"
                                    "course kind=1 place=44 duration=2 weeks=1-26\n"
                                    "course kind=1 place=44 duration=2 weeks=27-52\n"
                                    "course place=38 duration=2 weeks=1-52\n"
                                    "courserelation resource=DUR course=102 weeks=1-26\n"
                                    "courserelation resource=DUR course=204\n"
                                    "record table=.RPC data=fe01000064020000\n"
                                    "record table=.RPC data=fe010000ca020000\n",
                                    s, erreur))
        << erreur;
    // The parent links: 510 -> 612 and 510 -> 714.
    const std::vector<Etat> avant = cours(loopback::Store(s));
    // The eight courses are numbered in steps of 102, from 102 to 816, as the cases expect.
    ASSERT_EQ(avant.size(), 8u);
    struct Cas {
        const char* Quoi;
        std::int32_t Cours;
        Bytes Donnees;
        std::vector<Etat> Changes; // empty: refused
    } cas[] = {
        {"longer, keeping its start", 102, demande(3, false), {{102, 22, 3}}},
        {"longer, keeping its end", 102, demande(4, true), {{102, 20, 4}}},
        {"shorter, keeping its end", 102, demande(1, true), {{102, 23, 1}}},
        {"onto its teacher's other course", 102, demande(5, false), {}},
        {"starting the day before", 102, demande(5, true), {}},
        {"past the end of its day", 816, demande(3, false), {}},
        {"an unplaced course", 306, demande(6, false), {{306, 100, 6}}},
        {"a protected course", 408, demande(3, false), {}},
        {"some of its weeks only", 102, demande(3, false, 1, 10), {}},
        {"a parent with its children", 510, demande(3, false), {{510, 100, 3}, {612, 44, 3}, {714, 44, 3}}},
        {"a parent over some of its weeks", 510, demande(3, false, 1, 26), {}},
        {"a child alone", 612, demande(3, true, 1, 26), {{612, 43, 3}}},
        {"no duration", 102, demande(0, false), {}},
        {"more than a day", 102, demande(21, false), {}},
        {"no such course", 9999, demande(3, false), {}},
        {"a short block", 102, Bytes(15, 0), {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Quoi);
        // A new store for each case, so every case starts from the seed's state and their order
        // doesn't matter.
        loopback::Store st(s);
        bool connu = false;
        const loopback::RequestResult r =
            loopback::applyCourseRequest(st, {1, 0x80190211u, static_cast<std::uint32_t>(c.Cours), c.Donnees}, s.grid,
                                         connu);
        EXPECT_TRUE(connu);
        std::vector<Etat> attendus = avant;
        // The expected state is the initial one with only the listed courses replaced. Comparing
        // it whole also shows that no other course moved, and that a refusal changed nothing.
        for (Etat& a : attendus)
            for (const Etat& x : c.Changes)
                if (std::get<0>(a) == std::get<0>(x))
                    a = x;
        EXPECT_EQ(cours(st), attendus);
        if (c.Changes.empty()) {
            EXPECT_EQ(r.result, 0);
            EXPECT_TRUE(r.orders.empty());
            continue;
        }
        // The answer names the course; each course changed is pushed.
        EXPECT_EQ(r.result, 1);
        ASSERT_EQ(r.answer.size(), 4u);
        EXPECT_EQ(LireI32(r.answer.data()), c.Cours);
        // Checked before the loop, which indexes both lists together. A parent's order comes
        // before those of its children: 510, 612, 714.
        ASSERT_EQ(r.orders.size(), c.Changes.size());
        for (std::size_t i = 0; i < r.orders.size(); ++i) {
            // An order starts with its kind byte, so the table is read at 1 and the identifier at
            // 5.
            EXPECT_EQ(LireI32(r.orders[i].data() + 1), kCrs);
            EXPECT_EQ(LireI32(r.orders[i].data() + 5), std::get<0>(c.Changes[i]));
        }
    }
}

// A generated base is a timetable a data server keeps: no placed course
// meets another course of one of its resources, so halving any placed
// course's duration is accepted (it only frees places).
TEST(LoopbackCourseDuration, EveryPlacedCourseOfAGeneratedSchoolCanBeHalved)
{
    loopback::SeedGeneratorOptions options;
    options.profile = loopback::BaseProfile::School;
    loopback::Seed s;
    std::string erreur;
    ASSERT_TRUE(loopback::parseSeed(loopback::generateSeed(options).text, s, erreur)) << erreur;
    loopback::Store st(s);
    const int placesParSemaine = s.grid.placesPerDay * s.grid.days;
    std::size_t essais = 0;
    std::vector<std::int32_t> refuses;
    // The loop runs over a copy taken before the first request, while the halved durations
    // accumulate in the same store. Each course is still asked for once, with its initial
    // duration.
    for (const auto& [id, place, duree] : cours(st)) {
        // Skips courses without a place, whose place lies beyond the week's last one, and those of
        // duration 1, whose half would be 0, a duration the server refuses.
        if (place >= placesParSemaine || duree < 2)
            continue;
        ++essais;
        bool connu = false;
        // The division rounds down, so 3 becomes 1. The start is kept, and the new places are
        // therefore a part of the old ones.
        const loopback::RequestResult r = loopback::applyCourseRequest(
            st, {1, 0x80190211u, static_cast<std::uint32_t>(id), demande(duree / 2, false)}, s.grid, connu);
        if (r.result == 0)
            refuses.push_back(id);
    }
    // Without this minimum the test would also pass on a base with no placed course to try.
    EXPECT_GT(essais, 500u);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(refuses.empty()) << refuses.size() << " refused, the first " << refuses.front();
}
