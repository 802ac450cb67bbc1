// Verifiers, article rules with their corrections, and the verification and
// collectables services.
#include "datastore/Collectables.h"
#include "datastore/Verification.h"
#include "runtime/Erreur.h"
#include "runtime/RamasseMiettes.h"
#include "tests/support/Modules.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class Verification : public qztest::Modules<qztest::Couche::Datastore> {
protected:
    void TearDown() override
    {
        // The collector runs before the base class tears down, while the fixture is still in
        // place.
        TSingletonRamasseMiettes::GetService()->Executer();
        Modules::TearDown();
    }
};

// A child that fails (or not) and counts its passes.
class TFils : public TCustomVerifiable {
public:
    // The tests hand these children to AjouterVerifiable and do not delete them afterwards.
    explicit TFils(bool echoue, bool arret = false) : echoue_(echoue), arret_(arret) {}
    TErreurPossedee Verifier(TOptionsVerification* o) override
    {
        // Counted before anything else, so a pass that succeeds or asks for a stop is counted too.
        ++passes;
        if (arret_)
            o->Arret = true;
        return echoue_ ? TErreurPossedee(new TErreur("fils")) : nullptr;
    }
    int passes = 0;

private:
    bool echoue_, arret_;
};

// A null pointer, including one from a failed dynamic_cast, becomes a readable text, so the
// comparison fails with a message instead of crashing.
std::string message(TResultat* r)
{
    return r ? r->GetTexte() : "(nil)";
}

TEST_F(Verification, OptionTexts)
{
    EXPECT_EQ(TChaineVerification::NomGenre(2), "Inconnu");
    EXPECT_EQ(TChaineVerification::TexteOptions(TypeOptionsVerification::Toutes()),
              "[OV_AvecCorrection..OV_AvecMessage]");
    EXPECT_EQ(TChaineVerification::TexteOptions({OV_ArretSurErreur, OV_AvecTrace}),
              "[OV_ArretSurErreur..OV_AvecTrace]");
    // Ranges follow the order of the options: these two are not neighbours, so a comma separates
    // them, while the two neighbours above are joined by "..".
    EXPECT_EQ(TChaineVerification::TexteOptions({OV_AvecCorrection, OV_AvecTrace}),
              "[OV_AvecCorrection,OV_AvecTrace]");
    EXPECT_EQ(TChaineVerification::TexteOptions({}), "[]");
}

TEST_F(Verification, PassOverChildren)
{
    // One pass over a parent with two failing children. passesSecondFils tells whether the parent
    // went on after the first error.
    struct Cas {
        const char* nom;
        TypeOptionsVerification options;
        bool arretDonne;
        int erreursAttendues; // -1: no result
        int passesSecondFils;
    };
    const Cas cas[] = {
        {"disjoint options", {OV_AvecTrace}, false, -1, 0},
        {"stop flag already set", TypeOptionsVerification::Toutes(), true, -1, 0},
        {"both children", {OV_AvecCorrection}, false, 2, 1},
        {"stop at first error", {OV_ArretSurErreur}, false, 1, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TCustomVerifiable v;
        // Children are visited only if the caller's options share at least one with these.
        // {OV_AvecTrace} shares none, so that row gives no result.
        v.SetOptions(OV_Globale, {OV_AvecCorrection, OV_ArretSurErreur});
        auto* f1 = new TFils(true);
        auto* f2 = new TFils(true);
        v.AjouterVerifiable(f1);
        v.AjouterVerifiable(f2);
        TOptionsVerification o(OV_Globale, c.options, false);
        o.Arret = c.arretDonne;
        auto e = v.Verifier(&o);
        if (c.erreursAttendues < 0) {
            EXPECT_EQ(e.Erreur(), nullptr);
            EXPECT_EQ(f1->passes, 0);
            continue;
        }
        ASSERT_NE(e.Erreur(), nullptr);
        EXPECT_EQ(e.Erreur()->LeMessage(), "TCustomVerifiable.Verifier");
        // The parent's error nests one error for each child that failed: 2 when both run, 1 when
        // OV_ArretSurErreur ends the pass after the first.
        EXPECT_EQ(e.Erreur()->NombreFils(), c.erreursAttendues);
        EXPECT_EQ(f2->passes, c.passesSecondFils);
        EXPECT_FALSE(v.GetVerificationActive()); // switched off after errors
        // These children fail on every call, so a null result means that they were not asked
        // again.
        EXPECT_EQ(v.Verifier(&o).Erreur(), nullptr);
    }
}

TEST_F(Verification, ChildStopFlagReachesCaller)
{
    TCustomVerifiable v;
    auto* f1 = new TFils(false, true);
    auto* f2 = new TFils(false);
    v.AjouterVerifiable(f1);
    v.AjouterVerifiable(f2);
    TOptionsVerification o(OV_Globale, TypeOptionsVerification::Toutes(), false);
    // The first child sets Arret without returning an error. The caller must find the flag in its
    // own options, and the second child must be skipped although nothing failed.
    EXPECT_EQ(v.Verifier(&o).Erreur(), nullptr);
    EXPECT_TRUE(o.Arret);
    EXPECT_EQ(f2->passes, 0);
}

// A rule failing `echecs` times; its correction works (or never does).
class TRegle : public TVerificationArticle {
public:
    TRegle(int echecs, bool corrige) : echecs_(echecs), corrige_(corrige) {}
    TErreurPossedee VerifierArticle(TOptionsVerificationArticle&) override
    {
        ++evaluations;
        // The count is raised first, so messages are numbered from 1. With echecs_ at 2,
        // evaluations 1 and 2 fail and the third succeeds.
        return evaluations <= echecs_ ? TErreurPossedee(new TErreur("regle " + std::to_string(evaluations))) : nullptr;
    }
    // Plays the part of the correction: a non-null result ends up nested under the error that the
    // rule reports.
    TResultat* InitialiserOptions(TOptionsVerificationArticle&) override
    {
        return corrige_ ? new TErreur("correction") : nullptr;
    }
    int evaluations = 0;

private:
    int echecs_;
    bool corrige_;
};

TEST_F(Verification, ArticleRuleReportsFirstErrorWithCorrections)
{
    // Evaluation 1 fails and is corrected, evaluation 2 fails and is corrected, evaluation 3
    // succeeds. The report keeps "regle 1" and both corrections, but not "regle 2".
    TRegle r(2, true);
    TOptionsVerificationArticle o(OV_Globale, {OV_AvecCorrection}, false);
    auto e = r.Verifier(&o);
    ASSERT_NE(e.Erreur(), nullptr);
    ASSERT_EQ(e.Erreur()->NombreFils(), 3);
    EXPECT_EQ(message(dynamic_cast<TResultat*>(e.Erreur()->FilsNumero(0))), "regle 1");
    EXPECT_EQ(message(dynamic_cast<TResultat*>(e.Erreur()->FilsNumero(1))), "correction");
    EXPECT_EQ(message(dynamic_cast<TResultat*>(e.Erreur()->FilsNumero(2))), "correction");
    EXPECT_EQ(r.evaluations, 3);
    // Unlike the parent with failing children above, a rule whose last evaluation succeeds stays
    // active.
    EXPECT_TRUE(r.GetVerificationActive());
}

TEST_F(Verification, ArticleRuleWithoutCorrectionRunsOnce)
{
    TRegle r(5, true);
    // Without OV_AvecCorrection the first failure is final, even though this rule could correct
    // itself.
    TOptionsVerificationArticle o(OV_Globale, {OV_AvecTrace}, false);
    auto e = r.Verifier(&o);
    ASSERT_NE(e.Erreur(), nullptr);
    EXPECT_EQ(r.evaluations, 1);
}

TEST_F(Verification, NonConvergingCorrectionStopsAfterBoundedPasses)
{
    TRegle r(1000000, false); // always fails, correction keeps repeating
    TOptionsVerificationArticle o(OV_Globale, {OV_AvecCorrection}, false);
    auto e = r.Verifier(&o);
    ASSERT_NE(e.Erreur(), nullptr);
    // The first evaluation comes on top of the bounded number of repeats. The failure count given
    // to the rule must stay above this bound for the limit to be what ends the loop.
    EXPECT_EQ(r.evaluations, PassesMaximalesCorrection + 1);
    // The last nested result tells that the correction was given up. \xE9 is the Latin-1 e acute,
    // and the literal is split after it because a following "e" would be read as another
    // hexadecimal digit.
    EXPECT_NE(message(dynamic_cast<TResultat*>(e.Erreur()->FilsNumero(e.Erreur()->NombreFils() - 1))).find("abandonn\xE9" "e"),
              std::string::npos);
}

TEST_F(Verification, ArticleRuleNeedsArticleOptions)
{
    // This rule never fails, so the exception can come only from the type of the options.
    TRegle r(0, false);
    TOptionsVerification o(OV_Globale, TypeOptionsVerification::Toutes(), false);
    EXPECT_THROW(static_cast<void>(r.Verifier(&o)), EInvalidCast);
}

TEST_F(Verification, ServiceVerifiesEveryRegisteredAndRefusesOthers)
{
    TCustomVerifiable a, b;
    a.AjouterVerifiable(new TFils(true));
    b.AjouterVerifiable(new TFils(true));
    TObject pasVerifiable;
    EXPECT_FALSE(TSingletonVerifiables::Ajouter(&pasVerifiable));
    ASSERT_TRUE(TSingletonVerifiables::Ajouter(&a));
    ASSERT_TRUE(TSingletonVerifiables::Ajouter(&b));
    TOptionsVerification o(OV_Globale, TypeOptionsVerification::Toutes(), false);
    // While the service is inactive it reports nothing, although both registered objects have a
    // failing child.
    EXPECT_EQ(TSingletonVerifiables::Verifier(&o).Erreur(), nullptr); // inactive
    TSingletonVerifiables::SetActif(true);
    auto e = TSingletonVerifiables::Verifier(&o);
    ASSERT_NE(e.Erreur(), nullptr);
    EXPECT_EQ(e.Erreur()->LeMessage(), "TServiceVerifiables.Verifier");
    // One nested error per failing registered object. Both are reported even though Toutes() also
    // includes OV_ArretSurErreur.
    EXPECT_EQ(e.Erreur()->NombreFils(), 2);
    TSingletonVerifiables::SetActif(false);
    // a and b are locals, so they must leave the service before they go out of scope.
    TSingletonVerifiables::Retirer(&a);
    TSingletonVerifiables::Retirer(&b);
}

// A collectable that records its calls and may fail.
class TCollecte : public TObject, public ICollectable {
public:
    explicit TCollecte(TypeOptionsCollecte options, bool echoue = false) : options_(options), echoue_(echoue) {}
    TypeOptionsCollecte GetOptions() override { return options_; }
    void SetOptions(TypeOptionsCollecte o) override { options_ = o; }
    bool GetCollecteActive() override { return true; }
    void SetCollecteActive(bool) override {}
    void AjouterOptions(TypeOptionsCollecte) override {}
    void RetirerOptions(TypeOptionsCollecte) override {}
    // r is written only on failure; otherwise the caller's value is left as it was.
    void Collecter(TypeOptionsCollecte options, TResultat*& r) override
    {
        recues = options;
        ++appels;
        if (echoue_)
            r = new TErreur("collecte");
    }
    int appels = 0;
    TypeOptionsCollecte recues;

private:
    TypeOptionsCollecte options_;
    bool echoue_;
};

TEST_F(Verification, CollectablesServiceCallsWithItsOptionsAndNestsErrors)
{
    // Shares no option with those given to the service below, so it must not be called. a and b
    // share OC_Globale.
    TCollecte disjoint(TypeOptionsCollecte{OC_AvecMessage});
    TCollecte a({OC_Globale}, true), b({OC_Globale}, true);
    TObject pasCollectable;
    EXPECT_FALSE(TSingletonCollectables::Ajouter(&pasCollectable));
    // The options belong to the shared service, so they are saved here and put back before the
    // checks.
    const TypeOptionsCollecte avant = TSingletonCollectables::Options();
    TSingletonCollectables::SetOptions({OC_Globale, OC_AvecTrace});
    for (TObject* o : std::initializer_list<TObject*>{&disjoint, &a, &b})
        ASSERT_TRUE(TSingletonCollectables::Ajouter(o));
    std::unique_ptr<TResultat> r(TSingletonCollectables::Collecter());
    // Withdrawn before the checks because a failing ASSERT_NE returns at once and would leave the
    // service holding pointers to dead locals.
    for (TObject* o : std::initializer_list<TObject*>{&disjoint, &a, &b})
        TSingletonCollectables::Retirer(o);
    TSingletonCollectables::SetOptions(avant);
    EXPECT_EQ(disjoint.appels, 0);
    // The collectable receives the service's full set, not just the OC_Globale they have in
    // common.
    EXPECT_EQ(a.recues, (TypeOptionsCollecte{OC_Globale, OC_AvecTrace}));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetTexte(), "TServiceCollectables.Collecter");
    EXPECT_EQ(r->NombreFils(), 2);
}

} // namespace
