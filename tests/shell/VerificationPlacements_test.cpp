/*
 * Checks the placement pass that runs after loading, and the two conflict tests, on courses held
 * in memory. A small table stands in for the course table, and the context supplies the option,
 * the day's number of places, the value for no place, a signal to count and the test of a free
 * saved place. The pass changes the courses through the table's current row, so the tests read the
 * results straight from its vector.
 */
#include "shell/VerificationPlacements.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Table : ITableCoursPlacement {
    std::vector<TCoursPlacement> cours;
    std::size_t i = 0;
    int ecritures = 0;
    // The position goes back to 0 only when there is a course; an empty table answers false at
    // once, so Courant is not reached with nothing to refer to.
    bool Premier() override { return !cours.empty() && ((i = 0), true); }
    bool Suivant() override { return ++i < cours.size(); }
    TCoursPlacement& Courant() override { return cours[i]; }
    void Ecrire() override { ++ecritures; }
};

// Builds a week set with one bit per week, week k being bit k % 8 of byte k / 8: week 3 sets 0x08
// in byte 0, and week 11 the same bit in byte 1.
TSemaines semaines(std::initializer_list<int> ks)
{
    TSemaines s{};
    for (int k : ks)
        s[static_cast<std::size_t>(k / 8)] |= static_cast<std::uint8_t>(1 << (k % 8));
    return s;
}

// Must lie above the places used here, since it marks a course without a place; it is also the
// default saved place.
constexpr std::int32_t SansPlace = 100;

TCoursPlacement cours(std::uint8_t genre, std::uint8_t etat, std::int32_t place, std::int32_t duree,
                      std::int32_t placeSauvee = SansPlace)
{
    TCoursPlacement c;
    c.Genre = genre;
    c.Etat = etat;
    c.Place = place;
    c.Duree = duree;
    c.PlaceSauvee = placeSauvee;
    // Current and saved weeks differ on purpose, so a test can tell whether the saved ones were
    // copied over.
    c.Semaines = semaines({1, 2});
    c.SemainesSauvees = semaines({3});
    return c;
}

} // namespace

TEST(VerificationPlacements, DureesManquantesEtOptionAbsente)
{
    Table t;
    t.cours = {cours(1, 2, 10, 0), cours(0, 2, 10, 2), cours(1, 5, 12, 3)};
    int signaux = 0;
    // The free-place test can be null here because the option is off and no saved place gets
    // checked.
    TContextePlacements ctx{false, 20, SansPlace, [&] { ++signaux; }, nullptr};
    VerifierPlacementsApresChargement(t, ctx);
    // A missing duration: the day's places, state 0, flag 1.
    EXPECT_EQ(t.cours[0].Duree, 20);
    EXPECT_EQ(t.cours[0].Etat, 0);
    EXPECT_EQ(t.cours[0].Drapeau, 1);
    // Without the option placed courses keep place and state.
    EXPECT_EQ(t.cours[1].Place, 10);
    EXPECT_EQ(t.cours[1].Etat, 2);
    EXPECT_EQ(t.cours[2].Place, 12);
    EXPECT_EQ(signaux, 1);
}

TEST(VerificationPlacements, AvecLOptionDeReverification)
{
    Table t;
    t.cours = {
        cours(0, 2, 10, 2),               // ordinary course: loses its place, keeps state 2
        cours(1, 1, 10, 2, 14),           // child with a free saved place: gets it back
        cours(1, 5, 10, 2, 16),           // child whose saved place is taken: state 0
        cours(1, 2, 10, 2),               // child without a saved place: state 0
        cours(1, 1, 10, 0),               // missing duration under the option: state 0, no flag
        cours(1, 4, 10, 2, 14),           // state 4 is not checked
    };
    int signaux = 0;
    // Only a saved place of 14 counts as free, which separates the second course (14, restored)
    // from the third (16, taken).
    TContextePlacements ctx{true, 20, SansPlace, [&] { ++signaux; },
                            [](const TCoursPlacement& c) { return c.PlaceSauvee == 14; }};
    VerifierPlacementsApresChargement(t, ctx);
    EXPECT_EQ(t.cours[0].Place, SansPlace);
    EXPECT_EQ(t.cours[0].Etat, 2);
    // The saved weeks come back even though this course loses its place.
    EXPECT_EQ(t.cours[0].Semaines, semaines({3}));
    EXPECT_EQ(t.cours[1].Place, 14);
    EXPECT_EQ(t.cours[1].Etat, 1);
    EXPECT_EQ(t.cours[2].Etat, 0);
    // A child that cannot be placed keeps its old place number; state 0 alone tells that it is no
    // longer placed.
    EXPECT_EQ(t.cours[2].Place, 10);
    EXPECT_EQ(t.cours[3].Etat, 0);
    EXPECT_EQ(t.cours[4].Duree, 20);
    EXPECT_EQ(t.cours[4].Etat, 0);
    EXPECT_EQ(t.cours[4].Drapeau, 0);
    EXPECT_EQ(t.cours[5].Etat, 4);
    EXPECT_EQ(t.cours[5].Place, 10);
    // Five signals for six courses: the one in state 4 is passed over.
    EXPECT_EQ(signaux, 5);
}

// Places are half-open ranges: 14 for 2 covers 14 and 15 and meets the other course's 12 to 14,
// while 15 for 2 starts just after it. The weeks must meet as well; here they share week 4.
TEST(VerificationPlacements, ConflitsDUneRessource)
{
    const TSemaines W = semaines({3, 4});
    const TSemaines toutes = semaines({1, 2, 3, 4, 5});
    TCoursPlacement autre = cours(1, 1, 12, 3);
    autre.Semaines = semaines({4});
    struct Cas {
        std::int32_t P, D;
        TSemaines relation;
        std::int32_t placeAutre;
        bool conflit;
    };
    for (const Cas& c : {Cas{10, 2, toutes, 12, false},            // [10,12) touches [12,15) only at its end
                         Cas{10, 3, toutes, 12, true},             // overlaps
                         Cas{14, 2, toutes, 12, true},
                         Cas{15, 2, toutes, 12, false},
                         Cas{10, 3, semaines({1}), 12, false},     // relation weeks do not meet W
                         Cas{10, 3, toutes, SansPlace, false}}) {  // the other course has no place
        autre.Place = c.placeAutre;
        EXPECT_EQ(ConflitAvecCours(c.P, c.D, W, toutes, c.relation, autre, SansPlace), c.conflit)
            << c.P << "+" << c.D << " place " << c.placeAutre;
    }
    // Three uses in week 4 at place 11, one elsewhere. Places 10 and 11 thus conflict with a limit
    // of 2 but not of 3, since the count has to exceed the limit.
    const auto occupation = [](int semaine, std::int32_t place) { return semaine == 4 && place == 11 ? 3 : 1; };
    EXPECT_TRUE(ConflitOccupation(10, 2, W, 2, SansPlace, occupation));
    EXPECT_FALSE(ConflitOccupation(10, 2, W, 3, SansPlace, occupation));
    EXPECT_FALSE(ConflitOccupation(12, 2, W, 2, SansPlace, occupation));
    // With a limit of 0 any real place would conflict, so the false comes from having no place.
    EXPECT_FALSE(ConflitOccupation(SansPlace, 2, W, 0, SansPlace, occupation));
}
