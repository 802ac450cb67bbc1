// The resource evaluator: the free runs of a day, what another course and
// an unavailability change in them, the score of a place and its cache.
// The grids are one day of 10 places, split at rank 5 unless said.
#include "model/placement/SupEvalRess.h"

#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

D Semaines(std::initializer_list<int32_t> semaines)
{
    D d;
    for (int32_t s : semaines)
        d.Inclure(s);
    return d;
}

TypePoidsPlacement Poids(int32_t p2 = 30, int32_t p3 = -10, int32_t p4 = -10, int32_t p6 = 0)
{
    TypePoidsPlacement p;
    p.Poids[1] = p2;
    p.Poids[2] = p3;
    p.Poids[3] = p4;
    p.Poids[5] = p6;
    return p;
}

struct Occupation {
    int32_t place, duree;
};

} // namespace

TEST(EvalRess, SegmentsOfTheDay)
{
    const struct {
        std::vector<int32_t> limites;
        std::vector<int32_t> segments;
        int32_t plusLong;
    } cas[] = {
        {{5}, {0, 5, 10}, 5},
        {{4, 6}, {0, 4, 6, 10}, 4},
        {{5, 5, 3}, {0, 5, 10}, 5},
        {{0}, {0, 10}, 10},
        {{}, {0, 10}, 10},
    };
    for (const auto& k : cas) {
        TEvalOldRess e(10, 10, k.limites);
        EXPECT_EQ(e.Segments(), k.segments);
        EXPECT_EQ(e.PlusLongSegment(), k.plusLong);
    }
}

TEST(EvalRess, FreeRunsOfAnEmptyGridRepeatEveryDay)
{
    TEvalOldRess e(20, 10, {5});
    e.Preparer(0);
    for (int32_t p : {7, 17}) {
        const TEvalOldRess::Etat s = e.EtatPlace(p, 30);
        EXPECT_EQ(s.Y, 2) << p;
        EXPECT_EQ(s.Z, 2) << p;
        EXPECT_FALSE(s.A || s.B);
    }
    EXPECT_EQ(e.EtatPlace(14, 1).Z, 0) << "the last place of a segment";
    EXPECT_EQ(e.EtatPlace(15, 1).Y, 0) << "the first place of a segment";
}

TEST(EvalRess, ScoreOfAPlace)
{
    const struct {
        const char* cas;
        std::vector<Occupation> occupations; // in week 1
        int32_t place, duree;
        int32_t p6;
        int16_t score;
    } cas[] = {
        // (2² + 2² - 5² - 100) x 30 / 100 = -35.1, truncated toward zero.
        {"one place in the middle of a free half-day", {}, 7, 1, 0, -35},
        // A only, X = 1: (2² - 4²) x 30 / 100 + (-10) x 1.
        {"one free place after another course", {{0, 1}}, 2, 1, 0, -13},
        // B only, X = 1: (2² - 4²) x 30 / 100 + (1 - 1 + 1) x (-10).
        {"one free place before another course", {{4, 1}}, 2, 1, 0, -13},
        {"between two courses: +10 a place", {{1, 1}, {4, 1}}, 2, 2, 0, 20},
        // Past its free run: F and H from the course's last place (rank 5).
        {"across the half-day limit", {}, 3, 3, 0, -37},
        // (3² + 0 - 5² - 100) x 30 / 100 = -34.8, then the bonus.
        {"two places at an odd rank: the bonus", {}, 3, 2, 5, -29},
        {"two places at an even rank: none", {}, 2, 2, 5, -36},
        {"one place at an odd rank: none", {}, 3, 1, 5, -34},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        ViderCacheEval();
        TEvalOldRess e(10, 10, {5});
        e.Preparer(0);
        for (const Occupation& o : k.occupations)
            e.AjouterOccupation(Semaines({1}), o.place, o.duree);
        EXPECT_EQ(e.Evaluer(k.place, 1, Poids(30, -10, -10, k.p6), k.duree), k.score);
        if (!k.occupations.empty()) {
            EXPECT_NE(e.Evaluer(k.place, 2, Poids(30, -10, -10, k.p6), k.duree), k.score) << "week 2 is free";
        }
    }
}

TEST(EvalRess, ScoresAreBounded)
{
    ViderCacheEval();
    TEvalOldRess e(10, 10, {});
    e.Preparer(0);
    EXPECT_EQ(e.Evaluer(0, 1, Poids(30000), 1), -32766);
    EXPECT_EQ(e.Evaluer(0, 1, Poids(-30000), 1), 32766);
}

TEST(EvalRess, AnotherCourseSetsTheRunsAroundIt)
{
    TEvalOldRess e(10, 10, {5});
    e.Preparer(0);
    e.AjouterOccupation(Semaines({1}), 2, 2);
    const struct {
        int32_t place;
        bool A, B;
        int32_t X, Y, Z;
    } cas[] = {
        {0, false, true, 1, 0, 1}, {1, false, true, 0, 1, 0}, {2, true, true, 0, 0, 0},
        {3, true, true, 0, 0, 0},  {4, true, false, 0, 0, 0}, {5, true, false, 1, 0, 4},
        {9, true, false, 5, 4, 0},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.place);
        const TEvalOldRess::Etat s = e.EtatPlace(k.place, 1);
        EXPECT_EQ(s.A, k.A);
        EXPECT_EQ(s.B, k.B);
        EXPECT_EQ(s.X, k.X);
        EXPECT_EQ(s.Y, k.Y);
        EXPECT_EQ(s.Z, k.Z);
        EXPECT_FALSE(e.EtatPlace(k.place, 2).A || e.EtatPlace(k.place, 2).B) << "another week";
    }
}

TEST(EvalRess, AnUnavailabilityShortensTheGapsAfterIt)
{
    // Week 1: a course at rank 0; week 2: courses at ranks 0 and 8. An
    // unavailability over ranks 2 to 4 lowers by 3 the X of the places after
    // it in week 1; in week 2 they have a course after them and keep theirs.
    TEvalOldRess e(10, 10, {});
    e.Preparer(0);
    e.AjouterOccupation(Semaines({1, 2}), 0, 1);
    e.AjouterOccupation(Semaines({2}), 8, 1);
    e.AjouterIndisponibilite(Semaines({1, 2}), 2, 4);
    const int32_t semaine1[] = {1, 2, 3, 4, 5};
    for (int32_t p = 5; p <= 9; ++p)
        EXPECT_EQ(e.EtatPlace(p, 1).X, semaine1[p - 5]) << p;
    EXPECT_EQ(e.EtatPlace(5, 2).X, 4);
    EXPECT_EQ(e.EtatPlace(1, 1).X, 0) << "before it: unchanged";
    EXPECT_EQ(e.EtatPlace(5, 1).Y, 0);
    EXPECT_EQ(e.EtatPlace(1, 1).Z, 0);

    // Not below 0.
    TEvalOldRess f(10, 10, {});
    f.Preparer(0);
    f.AjouterOccupation(Semaines({1}), 0, 1);
    f.AjouterIndisponibilite(Semaines({1}), 1, 4);
    EXPECT_EQ(f.EtatPlace(5, 1).X, 0);
    EXPECT_EQ(f.EtatPlace(6, 1).X, 1);

    // Cut to its first place's day.
    TEvalOldRess g(20, 10, {});
    g.Preparer(0);
    g.AjouterIndisponibilite(Semaines({1}), 8, 12);
    EXPECT_EQ(g.EtatPlace(7, 1).Z, 0);
    EXPECT_EQ(g.EtatPlace(9, 1).Y, 0);
    EXPECT_EQ(g.EtatPlace(11, 1).Y, 1);
    EXPECT_EQ(g.EtatPlace(12, 1).Z, 7);
}

TEST(EvalRess, TheCacheAnswersIdenticalEvaluationsOnly)
{
    ViderCacheEval();
    TEvalOldRess e(10, 10, {5});
    e.Preparer(0);
    for (int32_t w = 1; w <= 52; ++w)
        EXPECT_EQ(e.Evaluer(7, w, Poids(), 1), -35);
    EXPECT_EQ(StatistiquesCacheEval().Calculees, 1);
    EXPECT_EQ(StatistiquesCacheEval().Trouvees, 51);

    // Other weights, or another kind of resource with its own factor, are
    // computed again.
    EXPECT_EQ(e.Evaluer(7, 1, Poids(60), 1), -70);
    e.AjouterOccupation(Semaines({1}), 0, 1);
    EXPECT_EQ(e.Evaluer(2, 1, Poids(30, -10, -20), 1), -13);
    TEvalOldRess diplome(10, 10, {5});
    diplome.Preparer(2);
    diplome.AjouterOccupation(Semaines({1}), 0, 1);
    EXPECT_EQ(diplome.Evaluer(2, 1, Poids(30, -10, -20), 1), -23);

    // A longer course reads its last place, which the key covers: rank 3
    // for 3 places, the same at rank 3 in weeks 1 and 2, but rank 7 is
    // unavailable in week 2, which shortens the run of rank 5.
    TEvalOldRess f(10, 10, {5});
    f.Preparer(0);
    f.AjouterIndisponibilite(Semaines({2}), 7, 7);
    const int16_t libre = f.Evaluer(3, 1, Poids(), 3);
    EXPECT_EQ(libre, -37);
    EXPECT_EQ(f.Evaluer(3, 2, Poids(), 3), -35);
}

TEST(EvalRess, CreatedForTheGridAndTheLunchBreak)
{
    const uint32_t parJour = PlacesParJour, places = NbPlaces;
    const bool pause = ActivationDemiPension;
    const uint32_t debut = DebutDemiPension, fin = FinDemiPension;
    const int32_t demiJournee = PlaceDemiJournee;
    PlacesParJour = 10;
    NbPlaces = 30;
    PlaceDemiJournee = 5;
    ActivationDemiPension = false;
    auto e = CreerEvalRess();
    auto* vieux = dynamic_cast<TEvalOldRess*>(e.get());
    ASSERT_NE(vieux, nullptr);
    EXPECT_EQ(vieux->Segments(), (std::vector<int32_t>{0, 5, 10}));
    ActivationDemiPension = true;
    DebutDemiPension = 4;
    FinDemiPension = 6;
    e = CreerEvalRess();
    EXPECT_EQ(dynamic_cast<TEvalOldRess&>(*e).Segments(), (std::vector<int32_t>{0, 4, 6, 10}));
    PlacesParJour = parJour;
    NbPlaces = places;
    ActivationDemiPension = pause;
    DebutDemiPension = debut;
    FinDemiPension = fin;
    PlaceDemiJournee = demiJournee;
}
