// Courses and memos in the loopback data server: their seed lines, and the
// memo requests applied to the store.
#include "tools/loopback/CourseRequests.h"
#include "tools/loopback/MemoRequests.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Store.h"

#include "messaging/Octets.h"

#include <gtest/gtest.h>

using Bytes = loopback::Bytes;

namespace {

// PoserI32 writes through the raw pointer and does not grow the vector, so the four bytes have to
// exist before the call.
Bytes le32CourseSeed(std::int32_t v)
{
    Bytes b(4);
    PoserI32(b.data(), v);
    return b;
}

// Gives a length byte, the characters, then zeros up to capacite + 1 bytes. With "ABC" and 3 that
// is 3, 'A', 'B', 'C'. The text must not be longer than capacite: the resize would cut the
// characters but leave the length byte as it was.
Bytes texteCourseSeed(const std::string& s, std::size_t capacite)
{
    Bytes b{static_cast<std::uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    b.resize(capacite + 1, 0);
    return b;
}

// Overwrites bytes in place and never enlarges r, so r must already reach o + b.size().
void poser(Bytes& r, std::size_t o, const Bytes& b)
{
    std::copy(b.begin(), b.end(), r.begin() + static_cast<long>(o));
}

// A parse failure is reported here with its message, but the helper still returns, so a caller
// that indexes the records has to assert their count first.
loopback::Seed graineCourseSeed(const std::string& lignes)
{
    loopback::Seed s;
    std::string erreur;
    EXPECT_TRUE(loopback::parseSeed(lignes, s, erreur)) << erreur;
    return s;
}

} // namespace

TEST(LoopbackSeed, CoursesAndMemos)
{
    // The base line's grid: 20 places a day, 5 days (100 places a week).
    const loopback::Seed s = graineCourseSeed(
        "base places=20 hours=10 days=5\n"
        "memo number=3 text=\"Apporter les blouses\"\n"
        "course type=56 place=14 duration=4 weeks=1-3 potential=1-10 subject=228 weighting=8 grouping=9 memo=3 "
        "owner=ABC protected=1 site=2\n"
        "course kind=0\n");
    // Four lines give three records because the base line sets the grid and adds none. The
    // assertion stops the test before the indexing below could run past the end.
    ASSERT_EQ(s.records.size(), 3u);
    // 264 bytes are four left at zero, the number at 4, and a text field of 1 + 255 bytes at 8.
    Bytes memo(264, 0);
    poser(memo, 4, le32CourseSeed(3));
    poser(memo, 8, texteCourseSeed("Apporter les blouses", 255));
    EXPECT_EQ(s.records[0].slot, 26);
    EXPECT_EQ(s.records[0].record, memo);

    // The whole record is compared, so an offset not filled in below must be zero in the parsed
    // course too.
    Bytes cours(102, 0);
    // Week k is bit k % 8 of byte k / 8. The weeks start at offset 2, where 1-3 gives 0x0E, and
    // the potential weeks at offset 9, where 1-10 gives 0xFE, 0x07.
    poser(cours, 0, Bytes{2, 1, 0x0E, 0, 0, 0, 0, 0, 0, 0xFE, 0x07, 0, 0, 0, 0, 0});
    poser(cours, 19, Bytes{14, 0, 4, 0, 10, 0}); // place, duration, the potential weeks' count
    poser(cours, 27, le32CourseSeed(228));
    poser(cours, 31, le32CourseSeed(8));
    poser(cours, 35, le32CourseSeed(4));
    poser(cours, 39, le32CourseSeed(56));
    poser(cours, 47, le32CourseSeed(9));
    // The flag at 69 is followed by the owner's four bytes, 70 to 73, which is why the memo comes
    // at 74. It is stored there as the memo's number, 3, and not as its record id.
    poser(cours, 69, Bytes{1});
    poser(cours, 70, texteCourseSeed("ABC", 3));
    poser(cours, 74, le32CourseSeed(3));
    poser(cours, 98, le32CourseSeed(2));
    EXPECT_EQ(s.records[1].slot, 27);
    EXPECT_EQ(s.records[1].record, cours);

    // Defaults: unplaced in state 3, all weeks, the first weighting and type.
    const Bytes& r = s.records[2].record;
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 3);
    // 100 is the grid's 20 x 5, one past the last place of the week, and stands for no place.
    EXPECT_EQ(LireU16(r.data() + 19), 100u);
    EXPECT_EQ(LireU16(r.data() + 23), 52u);
    // The seed holds no weighting or coursetype line, yet both references are filled with the ids
    // that the first record of each table gets.
    EXPECT_EQ(LireI32(r.data() + 31), 4);
    EXPECT_EQ(LireI32(r.data() + 39), 28);

    // Most of these are just outside a limit: ABCD is one letter over the owner's three, place 101
    // is past the 100 that means unplaced, and a duration must be at least 1.
    const char* mauvaises[] = {
        "memo number=0 text=x",
        "memo number=1 text=",
        "course owner=ABCD",
        "course place=101",
        "course kind=3",
        "course weeks=0-60",
        "course duration=0",
    };
    for (const char* ligne : mauvaises) {
        // A new Seed for each line keeps records of one attempt out of the next.
        loopback::Seed m;
        std::string erreur;
        EXPECT_FALSE(loopback::parseSeed(std::string("# sample\n") + ligne + "\n", m, erreur)) << ligne;
    }
}

TEST(LoopbackMemos, RequestsChangeTheStoreAndPushTheirOrders)
{
    // The course names memo 7 although no memo record has that number, so the highest number in
    // use is 7 while the highest one held is 3.
    loopback::Store store(graineCourseSeed("memo number=3 text=Labo\ncourse memo=7\n"));
    // The store is captured by reference, so the requests add up and their order matters. connu
    // starts false, which makes the check prove that the handler set it.
    const auto demande = [&](std::uint32_t code, std::uint32_t valeur, const Bytes& donnees) {
        loopback::Request r;
        r.code = code;
        r.value = valeur;
        r.data = donnees;
        bool connu = false;
        auto res = loopback::applyMemoRequest(store, r, connu);
        EXPECT_TRUE(connu);
        return res;
    };
    // A creation takes the number after those the base holds, the courses' included.
    auto res = demande(0x80270001u, 0, texteCourseSeed("Salle B", 255));
    // The answer to a creation is empty, so the test finds the new memo by its expected id. Ids
    // here are multiples of the 264-byte record size: the seeded memo is 264 and the new one 528.
    ASSERT_EQ(res.result, 1);
    EXPECT_TRUE(res.answer.empty());
    ASSERT_EQ(store.records(26).size(), 2u);
    const Bytes* m = store.find(26, 528);
    ASSERT_NE(m, nullptr);
    // The highest of 3 and 7, plus one.
    EXPECT_EQ(LireU32(m->data() + 4), 8u);
    EXPECT_EQ(LireChaineCourte(m->data() + 8, 255), "Salle B");
    ASSERT_EQ(res.orders.size(), 1u);

    // A change names the memo by its record id, 528, whereas the deletions below name it by its
    // number, 8.
    res = demande(0x80270002u, 528, texteCourseSeed("Salle C", 255));
    ASSERT_EQ(res.result, 1);
    EXPECT_EQ(LireChaineCourte(store.find(26, 528)->data() + 8, 255), "Salle C");
    EXPECT_EQ(res.orders.size(), 1u);

    struct Refus {
        const char* Quoi;
        std::uint32_t Code, Valeur;
        Bytes Donnees;
    };
    // Each request has one reason to be refused: 255 bytes is one short of the text field, 792
    // would be the id of a third memo, and the deletion with data names memo 8, which does exist.
    const Refus refus[] = {
        {"creation of a wrong size", 0x80270001u, 0, Bytes(255, 0)},
        {"change of a memo not there", 0x80270002u, 792, texteCourseSeed("x", 255)},
        {"change of a wrong size", 0x80270002u, 528, Bytes(4, 0)},
        {"deletion of a number not held", 0x80270003u, 9, {}},
        {"deletion with data", 0x80270003u, 8, Bytes{1}},
    };
    for (const Refus& k : refus) {
        SCOPED_TRACE(k.Quoi);
        res = demande(k.Code, k.Valeur, k.Donnees);
        EXPECT_EQ(res.result, 0);
        EXPECT_TRUE(res.orders.empty());
    }
    EXPECT_EQ(store.records(26).size(), 2u);

    res = demande(0x80270003u, 8, {});
    ASSERT_EQ(res.result, 1);
    EXPECT_EQ(store.find(26, 528), nullptr);
    EXPECT_EQ(res.orders.size(), 1u);

    // connu starts true here, so the handler must clear it for a code that is not a memo request.
    loopback::Request autre;
    autre.code = 0x80190201u;
    bool connu = true;
    EXPECT_EQ(loopback::applyMemoRequest(store, autre, connu).result, 0);
    EXPECT_FALSE(connu);
}

TEST(LoopbackCourses, ACreationMakesAnUnplacedCourseOfALiveSubject)
{
    // The second weighting gets id 8 and the second course type id 56. A new course is expected to
    // take these rather than the first ones, 4 and 28. The seed is kept because its grid goes with
    // each request.
    loopback::Seed s = graineCourseSeed("base places=20 hours=10 days=5\n"
                                        "weighting value=18000\nweighting value=36000\n"
                                        "coursetype name=Cours\ncoursetype name=Aucun kind=0\n"
                                        "subject code=MATHS label=Maths name=Maths\n");
    loopback::Store store(s);
    const auto creer = [&](const Bytes& donnees) {
        loopback::Request r;
        r.code = 0x80190100u;
        r.data = donnees;
        bool connu = false;
        auto res = loopback::applyCourseRequest(store, r, s.grid, connu);
        EXPECT_TRUE(connu);
        return res;
    };
    // Subject, duration, number of weeks, potential weeks 1-10, weeks 1-4,
    // mobile.
    const auto bloc = [](std::int32_t matiere, std::int32_t duree, std::uint8_t mobile) {
        // The two week sets take seven bytes each, at 12 and 19, which puts the mobile flag at 26.
        Bytes b(28, 0);
        PoserI32(b.data(), matiere);
        PoserI32(b.data() + 4, duree);
        // Six differs from both the ten potential weeks and the four weeks, so the checks can tell
        // which of the three counts the course received.
        PoserI32(b.data() + 8, 6);
        PoserU16(b.data() + 12, 0x07FE); // weeks 1..10
        b[19] = 0x1E;                    // weeks 1..4
        b[26] = mobile;
        return b;
    };
    // A fixed course keeps weeks 1..4 and counts its 10 potential weeks. A mobile one has its
    // weeks cleared and takes the 6 from the request.
    struct Cas {
        std::uint8_t Mobile;
        std::uint8_t Semaines0; // first byte of the weeks
        std::uint16_t Nombre;
    };
    for (const Cas c : {Cas{0, 0x1E, 10}, Cas{1, 0, 6}}) {
        SCOPED_TRACE(c.Mobile ? "mobile" : "fixed");
        auto res = creer(bloc(228, 3, c.Mobile));
        ASSERT_EQ(res.result, 1);
        ASSERT_EQ(res.answer.size(), 4u);
        // Here the answer carries the id of the new course.
        const Bytes* r = store.find(27, LireI32(res.answer.data()));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ((*r)[0], 2);
        EXPECT_EQ((*r)[1], 3);
        EXPECT_EQ((*r)[2], c.Semaines0);
        EXPECT_EQ(LireU16(r->data() + 9), 0x07FE);
        EXPECT_EQ((*r)[16], c.Mobile);
        EXPECT_EQ(LireU16(r->data() + 19), 100); // unplaced: places per week
        EXPECT_EQ(LireU16(r->data() + 21), 3);
        EXPECT_EQ(LireU16(r->data() + 23), c.Nombre);
        EXPECT_EQ(LireI32(r->data() + 27), 228);
        EXPECT_EQ(LireI32(r->data() + 31), 8);  // the weighting of 36000
        EXPECT_EQ(LireI32(r->data() + 39), 56); // "Aucun"
        EXPECT_EQ(res.orders.size(), 1u);
    }

    struct Refus {
        const char* Quoi;
        Bytes Donnees;
    };
    // 456 would be the second subject's id, a duration of 21 is one over the 20 places of a day,
    // and 27 bytes is one short of the block.
    const Refus refus[] = {
        {"a subject not there", bloc(456, 2, 0)},
        {"a duration of 0", bloc(228, 0, 0)},
        {"longer than a day", bloc(228, 21, 0)},
        {"a wrong size", Bytes(27, 0)},
    };
    for (const Refus& k : refus) {
        SCOPED_TRACE(k.Quoi);
        const auto res = creer(k.Donnees);
        EXPECT_EQ(res.result, 0);
        EXPECT_TRUE(res.orders.empty());
    }
    // The two courses of the accepted cases, and none from the refusals.
    EXPECT_EQ(store.records(27).size(), 2u);
}
