// The diagnostics of a placement: how reasons are sorted into the summary
// sets, which scopes a diagnostic reaches, the per-resource diagnostics and
// the filters of reading.
#include "model/placement/SupDiagnostic.h"

#include "RelationsTest.h"

#include <gtest/gtest.h>

namespace {

using D = TypeDomaineHebdomadaire;

// A one-week domain is an interval whose two ends coincide, so the tests can compare whole domains
// instead of probing week by week.
D Semaine(int32_t s)
{
    return D::Intervalle(s, s);
}

using DiagnosticsRessources = RelationsTest;

} // namespace

TEST(Diagnostic, EachReasonFeedsItsSummarySet)
{
    const struct {
        int32_t raison;
        int32_t ensemble; // -1: none
    } cas[] = {{7, 0}, {11, 0}, {12, 0}, {13, 0}, {16, 0}, {17, 0}, {15, 1}, {9, -1}, {10, -1},
               {1, 2}, {8, 2},  {14, 2}, {18, 2}, {23, 2}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.raison);
        TDiagnostic d(4);
        d.AjouterSemaines(2, Semaine(3), k.raison);
        // All three sets are read for each reason, not just the expected one, so weeks leaking
        // into a second set fail too. With an expected set of -1 no e matches, and all three must
        // be empty.
        for (int32_t e = 0; e <= 2; ++e)
            EXPECT_EQ(d.SemainesEnsemble(2, e), e == k.ensemble ? Semaine(3) : D{}) << "set " << e;
        // Bit n of the mask stands for reason n, so reason 7 gives 128. A reason that feeds no
        // summary set, such as 9, still has its bit here.
        EXPECT_EQ(d.Raisons(2, D::Tout()), 1u << k.raison);
        EXPECT_EQ(d.Raisons(2, Semaine(4)), 0u) << "another week";
        EXPECT_EQ(d.Raisons(1, D::Tout()), 0u) << "another place";
    }
}

TEST(Diagnostic, NothingIsRecordedForReasonZeroOrOutsideThePlaces)
{
    TDiagnostic d(4);
    d.AjouterSemaines(1, Semaine(3), 0);
    // 24 is one past 23, the highest reason recorded in the test above, and places 4 and -1 lie
    // just outside the range 0 to 3.
    d.AjouterSemaines(1, Semaine(3), 24);
    d.AjouterSemaines(4, Semaine(3), 5);
    d.AjouterSemaines(-1, Semaine(3), 5);
    for (int32_t place = 0; place < 4; ++place) {
        EXPECT_EQ(d.Raisons(place, D::Tout()), 0u);
        EXPECT_TRUE(d.SemainesEnsemble2(place).EstVide());
    }
    EXPECT_EQ(d.Raisons(4, D::Tout()), 0u);
    // Adding is a union; emptying clears every set.
    d.AjouterSemaines(1, Semaine(3), 5);
    d.AjouterSemaines(1, Semaine(8), 6);
    EXPECT_EQ(d.SemainesEnsemble2(1), Semaine(3) + Semaine(8));
    // The set merges the weeks of both reasons, but the mask is cut to the weeks asked for: week 8
    // shows bit 6 alone, not bit 5 from week 3.
    EXPECT_EQ(d.Raisons(1, Semaine(8)), 1u << 6);
    d.Vider();
    EXPECT_TRUE(d.SemainesEnsemble2(1).EstVide());
    EXPECT_EQ(d.Raisons(1, D::Tout()), 0u);
}

TEST_F(DiagnosticsRessources, ScopesOfADiagnostic)
{
    TDiagnostics d(NbPlaces);
    d.Reinitialiser(true);
    // Empty weeks change nothing; reason 0 records nothing.
    d.AjouterDiagnostic(3, {}, 0, Durand, true, 5);
    // The last argument false makes this a pure lookup: it returns null when no diagnostic exists,
    // so the check itself creates nothing.
    EXPECT_EQ(d.DiagnosticRessource(Durand, 0, false), nullptr) << "not made for empty weeks";
    d.AjouterDiagnostic(3, Semaine(2), 0, Durand, true, 0);
    EXPECT_EQ(d.Raisons(3, D::Tout()), 0u);

    // Reason 15 at place 3 in week 3, not due to a resource.
    d.AjouterDiagnostic(3, Semaine(3), 0, 0, false, 15);
    EXPECT_EQ(d.SemainesEnsemble1(3, 0), Semaine(3));
    EXPECT_EQ(d.Raisons(3, Semaine(3)), 1u << 15);
    EXPECT_EQ(d.HorsRessources().Raisons(3, Semaine(3)), 1u << 15);
    EXPECT_EQ(d.Ressources().Raisons(3, Semaine(3)), 0u);

    // Due to a teacher: resources, non-room and all scopes, and his own.
    d.AjouterDiagnostic(4, Semaine(5), 0, Durand, true, 4);
    EXPECT_EQ(d.Ressources().Raisons(4, Semaine(5)), 1u << 4);
    EXPECT_EQ(d.RessourcesHorsSalles().Raisons(4, Semaine(5)), 1u << 4);
    EXPECT_EQ(d.HorsRessources().Raisons(4, Semaine(5)), 0u);
    EXPECT_EQ(d.Tous().Raisons(4, Semaine(5)), 1u << 4);
    ASSERT_NE(d.DiagnosticRessource(Durand, 0, false), nullptr);
    EXPECT_EQ(d.DiagnosticRessource(Durand, 0, false)->SemainesEnsemble2(4), Semaine(5));
    EXPECT_EQ(d.SemainesEnsemble2(4, 0), Semaine(5));

    // Due to a room: not in the non-room scope.
    d.AjouterDiagnostic(6, Semaine(7), 0, S101, true, 4);
    EXPECT_EQ(d.Ressources().Raisons(6, Semaine(7)), 1u << 4);
    EXPECT_EQ(d.RessourcesHorsSalles().Raisons(6, Semaine(7)), 0u);

    // The resource defaults to the current one.
    ASSERT_TRUE(TableRessource().AllerA(Premiere));
    // Resource 0 combined with the flag true stands for the current record of the resource table,
    // so AllerA has to come first. The lookup with 0 below resolves the same way and must reach
    // the same object.
    d.AjouterDiagnostic(8, Semaine(9), 0, 0, true, 2);
    ASSERT_NE(d.DiagnosticRessource(Premiere, 0, false), nullptr);
    EXPECT_EQ(d.DiagnosticRessource(0, 0, false), d.DiagnosticRessource(Premiere, 0, false));

    d.Reinitialiser(false);
    EXPECT_EQ(d.Raisons(4, D::Tout()), 0u);
    EXPECT_EQ(d.DiagnosticRessource(Durand, 0, false), nullptr);
}

TEST_F(DiagnosticsRessources, ARelationKeyAppliesOnlyWithoutThePerResourceFlag)
{
    TDiagnostics d(NbPlaces);
    d.Reinitialiser(true);
    d.AjouterDiagnostic(1, Semaine(1), 11, Durand, true, 3);
    d.AjouterDiagnostic(1, Semaine(2), 12, Durand, true, 3);
    // With the flag true the lookup ignores the relation: keys 11 and 12 lead to one object, which
    // therefore gathers weeks 1 and 2.
    TDiagnostic* un = d.DiagnosticRessource(Durand, 11, false);
    ASSERT_NE(un, nullptr);
    EXPECT_EQ(un, d.DiagnosticRessource(Durand, 12, false)) << "one diagnostic for both relations";
    EXPECT_EQ(un->SemainesEnsemble2(1), Semaine(1) + Semaine(2));

    // With the flag false the relation is part of the key, so the same two additions give two
    // objects, and the one for 12 holds week 2 only.
    d.Reinitialiser(false);
    d.AjouterDiagnostic(1, Semaine(1), 11, Durand, true, 3);
    d.AjouterDiagnostic(1, Semaine(2), 12, Durand, true, 3);
    ASSERT_NE(d.DiagnosticRessource(Durand, 11, false), nullptr);
    ASSERT_NE(d.DiagnosticRessource(Durand, 12, false), nullptr);
    EXPECT_NE(d.DiagnosticRessource(Durand, 11, false), d.DiagnosticRessource(Durand, 12, false));
    EXPECT_EQ(d.DiagnosticRessource(Durand, 12, false)->SemainesEnsemble2(1), Semaine(2));
    // The lookup without creation has to come before the one with true, which makes the diagnostic
    // for relation 13.
    EXPECT_EQ(d.DiagnosticRessource(Durand, 13, false), nullptr);
    EXPECT_NE(d.DiagnosticRessource(Durand, 13, true), nullptr) << "made on demand";
}

TEST(DiagnosticsLecture, FiltersOfReading)
{
    TDiagnostics d(2);
    d.FiltreA = D::Intervalle(1, 5);
    d.FiltreB = D::Intervalle(4, 10);
    d.AjouterDiagnostic(0, D::Intervalle(3, 6), 0, 0, false, 15);
    // The recorded weeks are 3 to 6. Filter 1 removes those of FiltreA (1 to 5) and leaves 6,
    // filter 2 keeps only those of FiltreA, filter 3 keeps only those of FiltreB (4 to 10), and 0
    // and 4 change nothing.
    const struct {
        int32_t filtre;
        D attendu;
    } cas[] = {{0, D::Intervalle(3, 6)}, {1, Semaine(6)}, {2, D::Intervalle(3, 5)}, {3, D::Intervalle(4, 6)},
               {4, D::Intervalle(3, 6)}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.filtre);
        EXPECT_EQ(d.SemainesEnsemble1(0, k.filtre), k.attendu);
    }
}

TEST(DiagnosticsLecture, ASideComputationPutsTheGlobalSetBack)
{
    ASSERT_EQ(Diagnostics(), nullptr);
    CreerDiagnostics(10);
    TDiagnostics* global = Diagnostics();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->NombrePlaces(), 10);
    TDiagnostics temporaire(10);
    EXPECT_EQ(RemplacerDiagnostics(&temporaire), global);
    EXPECT_EQ(Diagnostics(), &temporaire);
    // RemplacerDiagnostics returns the set it displaces, which is how a caller can restore it. The
    // created set goes back before LibererDiagnostics because temporaire is a local object that
    // must not stay installed.
    EXPECT_EQ(RemplacerDiagnostics(global), &temporaire);
    LibererDiagnostics();
    EXPECT_EQ(Diagnostics(), nullptr);
}
