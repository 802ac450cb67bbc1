// The occupancy table: its counters (capacity and score), the weeks it
// forbids and reports to the diagnostics, the resource evaluator's scores
// added to it, and the choice of the best place and weeks.
#include "model/placement/SupValPlaces.h"

#include "model/placement/SupDiagnostic.h"
#include "model/placement/SupEvalRess.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"
#include "runtime/MethodesMathematique.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;
constexpr int32_t MoinsInfini = TMethodesMathematique::MoinsInfini;

D SemainesValPlaces(std::initializer_list<int32_t> semaines)
{
    D d;
    for (int32_t s : semaines)
        d.Inclure(s);
    return d;
}

// Both ends are included: De(1, 4) holds four weeks.
D De(int32_t premiere, int32_t derniere)
{
    return D::Intervalle(premiere, derniere);
}

// A sorted set built from values, emptied with the fixture.
struct Ensemble {
    TypeEnsembleTrie e{};
    // An empty brace list also comes through here, as there is no default constructor, so the set
    // is initialised even without values.
    Ensemble(std::initializer_list<uint32_t> valeurs)
    {
        EnsembleInitialiser(e);
        for (uint32_t v : valeurs)
            EnsembleAjouter(v, e);
    }
    ~Ensemble() { EnsembleVider(e); }
};

// The grid settings the choice reads, put back after each test.
class Choix : public ::testing::Test {
protected:
    // With 10 places per day, a table of 20 places covers two days: place 11 has rank 1 in the
    // second day and place 14 has rank 4. PlaceDemiJournee is saved although it is not set here,
    // because the tie-break test changes it.
    void SetUp() override
    {
        parJour_ = PlacesParJour;
        regroupement_ = RegroupementAutourDP;
        demiJournee_ = PlaceDemiJournee;
        PlacesParJour = 10;
        RegroupementAutourDP = false;
        DiagnosticsActifs = false;
    }
    void TearDown() override
    {
        PlacesParJour = parJour_;
        RegroupementAutourDP = regroupement_;
        PlaceDemiJournee = demiJournee_;
        DiagnosticsActifs = false;
    }

private:
    uint32_t parJour_ = 0;
    bool regroupement_ = false;
    int32_t demiJournee_ = 0;
};

// An evaluator giving a fixed score, counting its calls.
class EvalFixe : public TEvalRess {
public:
    explicit EvalFixe(int16_t score) : score_(score) {}
    void Preparer(uint8_t) override {}
    void AjouterIndisponibilite(const D&, int32_t, int32_t) override {}
    void AjouterOccupation(const D&, int32_t, int32_t) override {}
    // The call is recorded before the answer, so appels gives the pairs examined and their order,
    // including the one answered with minus infinity. That single pair, place 2 in week 5,
    // exercises the path where an evaluation forbids a week.
    int16_t Evaluer(int32_t place, int32_t semaine, const TypePoidsPlacement&, int32_t) override
    {
        appels.push_back({place, semaine});
        return place == 2 && semaine == 5 ? TMethodesMathematique::MoinsInfini16 : score_;
    }
    std::vector<std::pair<int32_t, int32_t>> appels;

private:
    int16_t score_;
};

} // namespace

TEST(ValPlaces, InitialisationByWidth)
{
    TValPlaces etroite(3, 1), large(3, 2);
    EXPECT_EQ(etroite.Largeur(), 1);
    EXPECT_EQ(large.Largeur(), 2);
    // Place 1 of the wide table gets a forbidden week, a score and chosen weeks first, so that the
    // two initialisations below have something to keep or to clear.
    large.Interdire(1, SemainesValPlaces({4}), 0, false, 0, 0);
    ChoisirPlace(large, D::Tout(), 52, {}, 1, {}); // writes Score and Suffisante
    large.Place2(1)->SemainesChoisies = SemainesValPlaces({9});

    // A non-zero value: every counter takes it, nothing stays forbidden,
    // and the width-2 choice fields keep their contents.
    etroite.Interdire(2, SemainesValPlaces({7}), 0, false, 0, 0);
    etroite.Initialiser(3);
    large.Initialiser(5);
    for (int32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(etroite.Compteur(p, 1), 3);
        EXPECT_EQ(etroite.Compteur(p, 52), 3);
        EXPECT_EQ(large.Compteur(p, 30), 5);
        EXPECT_TRUE(etroite.Interdites(p).EstVide());
        EXPECT_TRUE(large.Interdites(p).EstVide());
    }
    EXPECT_EQ(large.SemainesChoisies(1), SemainesValPlaces({9}));

    // Zero clears every field.
    large.Initialiser(0);
    EXPECT_EQ(large.Compteur(1, 30), 0);
    EXPECT_TRUE(large.SemainesChoisies(1).EstVide());
    EXPECT_FALSE(large.Suffisante(1));
}

// A width 1 counter is a remaining capacity: the week is exhausted once the quantity uses up what
// is left, and the counter stops at 0. Capacity 5 with quantity 2 goes 5, 3, 1 and runs out at the
// third call, as 1 does not cover 2.
TEST(ValPlaces, CapacityRunsOutAtTheKthConsumption)
{
    const struct {
        int32_t largeur;
        uint8_t capacite;
        int32_t quantite;
        int consommations; // the one that exhausts the week
    } cas[] = {
        {1, 1, 1, 1}, {1, 3, 1, 3}, {1, 5, 2, 3}, {1, 2, 7, 1},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(testing::Message() << "capacity " << int(k.capacite) << " quantity " << k.quantite);
        TValPlaces t(2, k.largeur);
        t.Initialiser(k.capacite);
        for (int i = 1; i <= k.consommations; ++i) {
            // The result holds only the weeks exhausted by this very call, so it stays empty until
            // the last consumption.
            const D epuisees = t.Consommer(1, SemainesValPlaces({3, 4}), k.quantite);
            EXPECT_EQ(epuisees, i == k.consommations ? SemainesValPlaces({3, 4}) : D{}) << "consumption " << i;
        }
        EXPECT_EQ(t.Interdites(1), SemainesValPlaces({3, 4}));
        EXPECT_EQ(t.Compteur(1, 3), 0);
        EXPECT_TRUE(t.Interdites(0).EstVide()) << "another place";
        // A forbidden week is not consumed again.
        EXPECT_TRUE(t.Consommer(1, SemainesValPlaces({3}), 1).EstVide());
    }
    // Width 2: the week whose counter reaches minus infinity is exhausted.
    TValPlaces t(1, 2);
    // A width 2 counter may go below zero and is exhausted only at -32767. From -32765 the first
    // call gives -32766, which is still open, and the second reaches the bound. Week 7 drops from
    // 0 to -1 and is not reported.
    t.DefinirCompteur(0, 6, -32765);
    EXPECT_TRUE(t.Consommer(0, SemainesValPlaces({6}), 1).EstVide());
    EXPECT_EQ(t.Consommer(0, SemainesValPlaces({6, 7}), 1), SemainesValPlaces({6}));
}

TEST(ValPlaces, AddingAValueForbidsTheWeeksReachingMinusInfinity)
{
    TValPlaces t(4, 2);
    t.Interdire(2, SemainesValPlaces({1}), 0, false, 0, 0);
    t.AjouterValeur(2, SemainesValPlaces({1, 2, 3}), 40, 0, false, 0, 0);
    EXPECT_EQ(t.Compteur(2, 1), 0) << "a forbidden week takes nothing";
    EXPECT_EQ(t.Compteur(2, 2), 40);
    // The value is the low 16 bits: 0x1FFFF is -1.
    t.AjouterValeur(2, SemainesValPlaces({2}), 0x1FFFF, 0, false, 0, 0);
    EXPECT_EQ(t.Compteur(2, 2), 39);
    // A 16-bit minus infinity forbids its week.
    t.AjouterValeur(2, SemainesValPlaces({3}), -32767, 0, false, 0, 0);
    EXPECT_EQ(t.Interdites(2), SemainesValPlaces({1, 3}));
    EXPECT_EQ(t.Compteur(2, 3), -32767);
    // Bounded: a large negative sum is not a prohibition by itself...
    t.AjouterValeur(2, SemainesValPlaces({2}), -30000, 0, false, 0, 0);
    EXPECT_EQ(t.Interdites(2), SemainesValPlaces({1, 3}));
    // ... until it runs into the bound.
    t.AjouterValeur(2, SemainesValPlaces({2}), -30000, 0, false, 0, 0);
    EXPECT_EQ(t.Interdites(2), SemainesValPlaces({1, 2, 3}));

    // Width 1 wraps bytes and forbids nothing.
    TValPlaces etroite(1, 1);
    // A width 1 counter is an unsigned byte: 250 + 10 = 260, which wraps to 4.
    etroite.Initialiser(250);
    etroite.AjouterValeur(0, SemainesValPlaces({5}), 10, 0, false, 0, 0);
    EXPECT_EQ(etroite.Compteur(0, 5), 4);
    EXPECT_TRUE(etroite.Interdites(0).EstVide());
}

TEST(ValPlaces, ForbiddenWeeksGoToTheDiagnosticsWhenTheyAreOn)
{
    // The diagnostics must exist before Diagnostics() is used below, and they cover the same four
    // places as the table.
    CreerDiagnostics(4);
    TValPlaces t(4, 2);
    t.Domaine = De(1, 10);
    // Off: nothing recorded.
    DiagnosticsActifs = false;
    // With diagnostics off the table still forbids the week; only the report is left out.
    t.Interdire(1, SemainesValPlaces({3}), 15, false, 0, 0);
    EXPECT_EQ(Diagnostics()->Raisons(1, D::Tout()), 0u);
    EXPECT_EQ(t.SemainesInterdites(1), SemainesValPlaces({3}));
    // On: reason 15 lands in summary set 1; a prohibition by minus infinity
    // reports the weeks it forbids with its reason.
    DiagnosticsActifs = true;
    t.Interdire(2, SemainesValPlaces({3}), 15, false, 0, 0);
    // Adding 100 forbids nothing and so reports nothing, although it carries reason 8. Only week
    // 5, brought to minus infinity by the next call, appears in the diagnostics, and week 4 does
    // not. Raisons returns one bit per reason, hence 1u << 8.
    t.AjouterValeur(3, SemainesValPlaces({4, 5}), 100, 8, false, 0, 0);
    t.AjouterValeur(3, SemainesValPlaces({5}), -32767, 8, false, 0, 0);
    DiagnosticsActifs = false;
    EXPECT_EQ(Diagnostics()->SemainesEnsemble1(2, 0), SemainesValPlaces({3}));
    EXPECT_EQ(Diagnostics()->Raisons(2, SemainesValPlaces({3})), 1u << 15);
    EXPECT_EQ(Diagnostics()->SemainesEnsemble2(3, 0), SemainesValPlaces({5}));
    EXPECT_EQ(Diagnostics()->Raisons(3, D::Tout()), 1u << 8);
    // Outside the examined weeks nothing reads as forbidden.
    t.Interdire(0, SemainesValPlaces({30}), 0, false, 0, 0);
    EXPECT_TRUE(t.SemainesInterdites(0).EstVide());
    LibererDiagnostics();
}

TEST(ValPlaces, MergingAndCopyingRecords)
{
    TValPlaces capacite(3, 1), scores(3, 2);
    capacite.Interdire(1, SemainesValPlaces({2}), 0, false, 0, 0);
    scores.Interdire(1, SemainesValPlaces({9}), 0, false, 0, 0);
    // A width 1 table can be merged into a width 2 one. The forbidden weeks are united, {9} with
    // {2}, and places without any stay open.
    scores.FusionnerInterdictions(capacite);
    EXPECT_EQ(scores.Interdites(1), SemainesValPlaces({2, 9}));
    EXPECT_TRUE(scores.Interdites(0).EstVide());

    // A non-zero value also lifts the earlier prohibition of week 2 at place 1. Consuming all 4
    // then forbids week 8 at place 0 alone, so finding it at the other places proves the copy.
    capacite.Initialiser(4);
    capacite.Consommer(0, SemainesValPlaces({8}), 4);
    capacite.DupliquerPremierePlace();
    for (int32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(capacite.Interdites(p), SemainesValPlaces({8}));
        EXPECT_EQ(capacite.Compteur(p, 9), 4);
    }
}

TEST(ValPlaces, EvaluationScoresEveryStartingPlace)
{
    TValPlaces t(6, 2);
    t.Interdire(1, D::Tout(), 0, false, 0, 0);
    t.Interdire(3, SemainesValPlaces({5}), 0, false, 0, 0);
    EvalFixe eval(7);
    t.AjouterEvaluation(eval, SemainesValPlaces({5, 6}), TypePoidsPlacement{}, 2);
    // Places 0..4 for a course of 2 places; place 1 forbidden in every week
    // is passed over, week 5 at place 3 is already forbidden.
    const std::vector<std::pair<int32_t, int32_t>> attendus = {{0, 5}, {0, 6}, {2, 5}, {2, 6},
                                                               {3, 6}, {4, 5}, {4, 6}};
    EXPECT_EQ(eval.appels, attendus);
    EXPECT_EQ(t.Compteur(0, 5), 7);
    // A course of 2 places starting at place 5 would run past the table, so that place is not
    // evaluated and its counter stays 0.
    EXPECT_EQ(t.Compteur(5, 5), 0);
    // Minus infinity from the evaluator forbids the week.
    EXPECT_EQ(t.Interdites(2), SemainesValPlaces({5}));
}

// Preferred weeks are taken first, then the highest counters. Among equal counters a hole between
// two chosen weeks comes first, then a week next to a chosen one, then the earliest. With 3 and 5
// preferred and four weeks wanted, 4 fills the hole and 2 follows as the earliest neighbour. With
// 51 preferred, 52 beats 50 because the end of the year closes it like a hole.
TEST_F(Choix, ChoisirSemainesSplitsTheLastGroupOfEqualCounters)
{
    const struct {
        const char* cas;
        D libres, preferees;
        int32_t n;
        // Weeks not listed keep a counter of 0. With 5 in weeks 8 and 9 and three weeks wanted,
        // week 7 completes the choice as a neighbour, for a score of 10.
        std::vector<std::pair<int32_t, int32_t>> compteurs; // week, counter
        D choisies;
        // The score is the sum of the chosen weeks' counters and is wider than 16 bits: two weeks
        // at -32767 give -65534.
        int32_t nombrePreferees, score;
    } cas[] = {
        {"nothing chosen: the earliest weeks", De(1, 10), {}, 4, {}, De(1, 4), 0, 0},
        {"next to the chosen week, in week order",
         SemainesValPlaces({3, 4, 5, 6, 7}),
         SemainesValPlaces({5}),
         3,
         {},
         SemainesValPlaces({4, 5, 6}),
         1,
         0},
        {"a hole first", De(1, 10), SemainesValPlaces({3, 5}), 4, {}, SemainesValPlaces({2, 3, 4, 5}), 2, 0},
        {"week 1's left neighbour counts as chosen",
         De(1, 6),
         SemainesValPlaces({2}),
         2,
         {},
         SemainesValPlaces({1, 2}),
         1,
         0},
        {"week 52's right neighbour counts as chosen",
         De(45, 52),
         SemainesValPlaces({51}),
         2,
         {},
         SemainesValPlaces({51, 52}),
         1,
         0},
        {"highest counters first", De(1, 10), {}, 3, {{8, 5}, {9, 5}}, SemainesValPlaces({7, 8, 9}), 0, 10},
        {"more preferred weeks than asked",
         De(1, 10),
         SemainesValPlaces({2, 4, 6, 8}),
         2,
         {{6, 3}, {8, 3}},
         SemainesValPlaces({6, 8}),
         2,
         6},
        {"weeks at minus infinity still count",
         De(1, 3),
         {},
         2,
         {{1, -32767}, {2, -32767}, {3, -32767}},
         SemainesValPlaces({1, 2}),
         0,
         -65534},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        TValPlaces t(1, 2);
        for (auto [w, v] : k.compteurs)
            t.DefinirCompteur(0, w, v);
        // Both start at -1, a value no case expects, so a result left unwritten would show.
        int32_t nombrePreferees = -1, score = -1;
        D choisies;
        ChoisirSemaines(t, 0, k.libres, k.libres * k.preferees, k.n, nombrePreferees, score, choisies);
        EXPECT_EQ(TMethodesDomaine::EnTexte(choisies), TMethodesDomaine::EnTexte(k.choisies));
        // The choice is returned to the caller and also kept in the record of the place.
        EXPECT_EQ(t.SemainesChoisies(0), choisies);
        EXPECT_EQ(nombrePreferees, k.nombrePreferees);
        EXPECT_EQ(score, k.score);
    }
}

TEST_F(Choix, ChoisirPlaceTieBreaks)
{
    // Each case: the free weeks of places (every other place forbidden in
    // every week), their score per week, the preferred places; N weeks of
    // weeks 1..10 are wanted.
    struct Place {
        int32_t place;
        D libres;
        int32_t valeur = 0;
    };
    // The criteria apply in order, each case being equal on the earlier ones. Free weeks count
    // only up to n: in the last case the five weeks of place 4 are worth no more than the four of
    // place 6, and the scores decide, 3 x 2 = 6 against 3 x 1 = 3. In the first case the second
    // score stays at minus infinity because place 4 cannot offer three weeks, whatever its
    // counters.
    const struct {
        const char* cas;
        std::vector<Place> places;
        int32_t n;
        std::vector<uint32_t> preferees;
        int32_t meilleure, meilleurScore, secondScore;
        bool regroupement = false;
    } cas[] = {
        {"more free weeks, up to N", {{4, De(1, 2), 9}, {6, De(1, 3)}}, 3, {}, 6, 0, MoinsInfini},
        {"then the higher score", {{4, De(1, 3), 1}, {6, De(1, 3), 2}}, 3, {}, 6, 6, 3},
        {"then a preferred place", {{4, De(1, 3)}, {6, De(1, 3)}}, 3, {6}, 6, 0, 0},
        {"then the start of the day", {{4, De(1, 3)}, {11, De(1, 3)}}, 3, {}, 11, 0, 0},
        {"at full equality the earlier place", {{4, De(1, 3)}, {14, De(1, 3)}}, 3, {}, 4, 0, 0},
        {"nearer the half-day place (rank 4 ends a 2-place course at 6, rank 1 at 3)",
         {{1, De(1, 3)}, {4, De(1, 3)}},
         3,
         {},
         4,
         0,
         0,
         true},
        {"more than N: the higher score of the chosen weeks",
         {{4, De(1, 5), 1}, {6, De(1, 4), 2}},
         3,
         {},
         6,
         6,
         3},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        // Grouping reverses the preference for the start of the day: with the half-day place at 5,
        // the course ending at 6 is one place away and the one ending at 3 is two away, so place 4
        // beats place 1.
        RegroupementAutourDP = k.regroupement;
        PlaceDemiJournee = 5;
        TValPlaces t(20, 2);
        for (int32_t p = 0; p < 20; ++p)
            t.Interdire(p, D::Tout(), 0, false, 0, 0);
        for (const Place& p : k.places) {
            // Interdire can only add forbidden weeks. As every week is already forbidden here, the
            // free ones are obtained by overwriting the field.
            t.Place2(p.place)->Interdites = D::Tout() - p.libres;
            for (int32_t w = 1; w <= 52; ++w)
                t.DefinirCompteur(p.place, w, p.valeur);
        }
        Ensemble preferees{};
        for (uint32_t v : k.preferees)
            EnsembleAjouter(v, preferees.e);
        const TypeChoixPlace r = ChoisirPlace(t, De(1, 10), k.n, preferees.e, 2, {});
        EXPECT_EQ(r.MeilleurePlace, k.meilleure);
        EXPECT_EQ(r.MeilleurScore, k.meilleurScore);
        EXPECT_EQ(r.SecondScore, k.secondScore);
    }
}

TEST_F(Choix, ChoisirPlacePrefersMorePreferredWeeksOverScore)
{
    // Place 2 scores 3 x 100 = 300 without a preferred week, whereas place 9 scores 0 with both.
    // The number of preferred weeks is compared before the score, so place 9 wins and the second
    // score ends up above the best one.
    TValPlaces t(20, 2);
    for (int32_t p = 0; p < 20; ++p)
        t.Interdire(p, D::Tout() - De(1, 5), 0, false, 0, 0);
    for (int32_t w = 1; w <= 5; ++w)
        t.DefinirCompteur(2, w, 100);
    t.Place2(9)->Interdites = D::Tout() - SemainesValPlaces({1, 2, 8, 9, 10});
    const TypeChoixPlace r = ChoisirPlace(t, De(1, 10), 3, {}, 1, SemainesValPlaces({8, 9}));
    EXPECT_EQ(r.MeilleurePlace, 9);
    EXPECT_EQ(r.MeilleuresSemaines, SemainesValPlaces({8, 9, 10})) << "both preferred weeks, then next to them";
    EXPECT_EQ(r.MeilleurScore, 0);
    EXPECT_EQ(r.SecondScore, 300) << "the best score of fewer preferred weeks";
    // A place that loses still keeps its own chosen weeks and score in the table.
    EXPECT_EQ(t.SemainesChoisies(2), De(1, 3));
    EXPECT_EQ(t.Score(2), 300);
}

TEST_F(Choix, ChoisirPlaceWithoutEnoughWeeksOrWithNone)
{
    // No place offers 4 weeks: the best partial place, both scores at minus
    // infinity, no place counted as sufficient.
    TValPlaces t(20, 2);
    for (int32_t p = 0; p < 20; ++p)
        t.Interdire(p, D::Tout() - SemainesValPlaces({1}), 0, false, 0, 0);
    // Place 13 has three free weeks against one elsewhere, so it is the best partial answer to a
    // request for four. It is still not marked as sufficient.
    t.Place2(13)->Interdites = D::Tout() - De(1, 3);
    TypeChoixPlace r = ChoisirPlace(t, De(1, 10), 4, {}, 1, {});
    EXPECT_EQ(r.MeilleurePlace, 13);
    EXPECT_EQ(r.MeilleuresSemaines, De(1, 3));
    EXPECT_EQ(r.MeilleurScore, MoinsInfini);
    EXPECT_EQ(r.SecondScore, MoinsInfini);
    EXPECT_EQ(r.NombreSuffisantes, 0);
    EXPECT_FALSE(t.Suffisante(13));

    // Nothing free at all and N > 0: no place.
    TValPlaces pleine(20, 2);
    for (int32_t p = 0; p < 20; ++p)
        pleine.Interdire(p, D::Tout(), 0, false, 0, 0);
    r = ChoisirPlace(pleine, De(1, 10), 1, {}, 1, {});
    // The number of places, one past the last index, stands for no place; a caller has to test for
    // it before using the result as an index.
    EXPECT_EQ(r.MeilleurePlace, 20);
    EXPECT_TRUE(r.MeilleuresSemaines.EstVide());

    // N = 0: a place without a free week is still scored and every place
    // has enough weeks.
    r = ChoisirPlace(pleine, De(1, 10), 0, {}, 1, {});
    EXPECT_EQ(r.MeilleurePlace, 0);
    EXPECT_EQ(r.MeilleurScore, 0);
    EXPECT_EQ(r.SecondScore, 0);
    EXPECT_EQ(r.NombreSuffisantes, 20);
    // The choice also fills this shared count per day, and its entries add up to
    // NombreSuffisantes: 10 + 10 = 20.
    EXPECT_EQ(PlacesSuffisantesParJour[0], 10);
    EXPECT_EQ(PlacesSuffisantesParJour[1], 10);
    EXPECT_TRUE(pleine.Suffisante(19));
}

TEST_F(Choix, ChoisirPlaceSkipsTheScoreOfPoorerPlacesUnlessDiagnosing)
{
    TValPlaces t(10, 2);
    for (int32_t p = 0; p < 10; ++p)
        t.Interdire(p, D::Tout() - De(1, 3), 0, false, 0, 0);
    // Place 5 comes after places that already offer three weeks, so its single week is known to be
    // too few when it is reached. Placed first, it would have had nothing poorer or better to be
    // compared with.
    t.Place2(5)->Interdites = D::Tout() - SemainesValPlaces({1});
    for (int32_t p = 0; p < 10; ++p)
        t.DefinirCompteur(p, 1, 4);
    ChoisirPlace(t, De(1, 10), 3, {}, 1, {});
    EXPECT_EQ(t.Score(4), 4);
    EXPECT_EQ(t.Score(5), 0) << "fewer free weeks than the best so far";
    // With diagnostics on, the score of a poorer place is worked out too: its one free week has
    // counter 4.
    DiagnosticsActifs = true;
    ChoisirPlace(t, De(1, 10), 3, {}, 1, {});
    EXPECT_EQ(t.Score(5), 4);
}

TEST(ValPlaces, TheSharedTableFollowsTheGridAndCanBeReplaced)
{
    TValPlaces& partagee = ValPlaces();
    EXPECT_EQ(partagee.NombrePlaces(), static_cast<int32_t>(NbPlaces));
    EXPECT_EQ(partagee.Largeur(), 2);
    TValPlaces temporaire(static_cast<int32_t>(NbPlaces), 2);
    // The replacement returns the table in use until then, and the caller must put it back before
    // the local table goes out of scope, or ValPlaces() would refer to a destroyed object.
    TValPlaces* precedente = RemplacerValPlaces(&temporaire);
    EXPECT_EQ(precedente, &partagee);
    EXPECT_EQ(&ValPlaces(), &temporaire);
    RemplacerValPlaces(precedente);
    EXPECT_EQ(&ValPlaces(), &partagee);
    // Released last, once the shared table is back in place; the reference partagee must not be
    // used after this.
    LibererValPlaces();
}
