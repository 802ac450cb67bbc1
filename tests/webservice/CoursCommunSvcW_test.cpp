/*
 * Exercises the functions that the course operations of the web service share: week lists to week
 * domains and back, the check of a course key, the weeks of a resource in a course, and the
 * courses of a resource between two dates. Tests change weeks through
 * ModifierDomaineRessourceDansLeCoursSvcW, then read the result back through the query functions.
 * The fixture gives them one course and two teachers not yet attached to it. Refusals are compared
 * as message texts.
 */
#include "webservice/CoursCommunSvcW.h"

#include "../model/BaseModeleEssai.h"

#include "localisation/Traduction.h"
#include "webservice/Soap.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupTypologieCours.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<uint32_t>;

// Does no range check, so a test can build weeks such as 0 or 53 for the conversion to refuse.
std::vector<SemaineSvcW> S(std::initializer_list<uint32_t> w)
{
    std::vector<SemaineSvcW> r;
    for (uint32_t x : w)
        r.push_back({x});
    return r;
}
// Keeps order and repeats, so comparing its result also checks that weeks come out sorted and
// single.
V Nombres(const std::vector<SemaineSvcW>& s)
{
    V r;
    for (const SemaineSvcW& x : s)
        r.push_back(x.Valeur);
    return r;
}
// Turns the outcome of f into a text: the message of an ERemotableException, or "(accepte)" when f
// returns. Another type of exception is not caught here and fails the test.
template <class F>
std::string Refus(F&& f)
{
    try {
        f();
    } catch (const ERemotableException& e) {
        return e.message();
    }
    return "(accepte)";
}

// A subject, a course in weeks 1 to 10 (not mobile) and two teachers, in
// exclusive mode.
class CoursCommunSvcW : public BaseModeleEssai {
protected:
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        ASSERT_TRUE(CreerTypologieCours("Aucun", 0));
        ASSERT_TRUE(CreerMatiere("Maths", "MA", false));
        // NumeroCourant gives the number of the current record, so it is read straight after the
        // creation.
        const uint32_t matiere = TableMatiere().NumeroCourant();
        const auto semaines = TypeDomaineHebdomadaire::Intervalle(1, 10);
        ASSERT_TRUE(CreerCours(matiere, 2, 10, semaines, semaines, false));
        cours = TableCours().NumeroCourant();
        for (const char* nom : {"Durand", "Martin"}) {
            ASSERT_TRUE(CreerRessource(GenreProfesseur, nom, nom, "", 0, 0, 0));
            profs.push_back(TableRessource().NumeroCourant());
        }
    }
    // Built with the fixture object, hence before SetUp creates the records, and destroyed after
    // TearDown.
    TServicesFactices services{true};
    uint32_t cours = 0;
    V profs;
};

TEST_F(CoursCommunSvcW, WeeksInMergeRepeatsAndRefuseWeeksOutsideTheYear)
{
    EXPECT_EQ(Nombres(DomaineEnSemainesSvcW(SemainesEnDomaineSvcW(S({5, 3, 3})))), (V{3, 5}));
    EXPECT_TRUE(SemainesEnDomaineSvcW({}).EstVide());
    const std::string horsLimites = Format(TraduireCleTexte("SupSvcWCoursSemaineHorsLimites_D"), {52});
    // Week 1 is valid, so a single bad week is enough to refuse the whole list.
    for (uint32_t w : {0u, 53u, 65535u})
        EXPECT_EQ(Refus([&] { SemainesEnDomaineSvcW(S({1, w})); }), horsLimites) << w;
}

TEST_F(CoursCommunSvcW, CourseKeysAreLiveRecordsOfTheCourseTable)
{
    EXPECT_TRUE(CleCoursValide(cours));
    EXPECT_FALSE(CleCoursValide(cours + 1));
    EXPECT_FALSE(CleCoursValide(0));
    EXPECT_EQ(Refus([&] { VerifierCleCours(cours); }), "(accepte)");
    // The expected message is composed from the entity's own invalid-key texts with 77 added, so
    // no wording is fixed here.
    TypeChaineComposee c = EntiteCoursSvcW().CompositeInvalides();
    AjouterAChaineComposee("77", c);
    EXPECT_EQ(Refus([] { VerifierCleCours(77); }), ChaineComposeeEnTexte(c));
}

TEST_F(CoursCommunSvcW, AResourcesWeeksInACourseAreAddedChangedAndRemoved)
{
    const uint32_t p = profs[0];
    // Absent and no weeks: nothing happens.
    ModifierDomaineRessourceDansLeCoursSvcW(p, cours, {});
    EXPECT_TRUE(DomaineRessourceDansLeCoursSvcW(p, cours).empty());
    EXPECT_TRUE(CoursDeRessourceSvcW(p).empty());

    ModifierDomaineRessourceDansLeCoursSvcW(p, cours, TypeDomaineHebdomadaire::Intervalle(2, 3));
    EXPECT_EQ(Nombres(DomaineRessourceDansLeCoursSvcW(p, cours)), (V{2, 3}));
    EXPECT_EQ(CoursDeRessourceSvcW(p), (V{cours}));
    EXPECT_EQ(RessourcesDuCoursSvcW(cours, {GenreProfesseur}), (V{p}));
    EXPECT_TRUE(DomaineRessourceDansLeCoursSvcW(p, cours, 2).empty());

    // The new weeks replace the old ones: 2 and 3 are gone, not merged with 4 to 6.
    ModifierDomaineRessourceDansLeCoursSvcW(p, cours, SemainesEnDomaineSvcW(S({4, 5, 6})));
    EXPECT_EQ(Nombres(DomaineRessourceDansLeCoursSvcW(p, cours)), (V{4, 5, 6}));

    ModifierDomaineRessourceDansLeCoursSvcW(p, cours, {});
    EXPECT_TRUE(DomaineRessourceDansLeCoursSvcW(p, cours).empty());
    EXPECT_TRUE(RessourcesDuCoursSvcW(cours, {GenreProfesseur}).empty());
}

TEST_F(CoursCommunSvcW, ARefusedChangeOfWeeksIsReportedNotAnsweredAsSuccess)
{
    // Weeks the course does not have: the model adds nothing.
    const std::string echec = Refus([&] {
        ModifierDomaineRessourceDansLeCoursSvcW(profs[1], cours, TypeDomaineHebdomadaire::Intervalle(40, 41));
    });
    // rfind from position 0 compared with 0 means "starts with"; the general server error text may
    // come anywhere after.
    EXPECT_EQ(echec.rfind(Format(TraduireCleTexte("SupSvcWCoursEchecModificationDomaine_D"), {cours}), 0), 0u)
        << echec;
    EXPECT_NE(echec.find(TraduireCleTexte("SupSvcWImplementationsErreurServeur")), std::string::npos);
    EXPECT_TRUE(DomaineRessourceDansLeCoursSvcW(profs[1], cours).empty());
}

TEST_F(CoursCommunSvcW, TheDateFilterKeepsUnplacedCoursesAndPlacedOnesOnTheirDay)
{
    const uint32_t p = profs[0];
    ModifierDomaineRessourceDansLeCoursSvcW(p, cours, TypeDomaineHebdomadaire::Intervalle(1, 10));
    const TDateTime debut = ParametresBase().PremiereDate;
    // Unplaced: kept whatever the dates, as long as they lie in the year.
    EXPECT_EQ(CoursDeRessourceEntre2DatesSvcW(p, debut + 60, debut + 61), (V{cours}));
    // A date before the first week: nothing.
    EXPECT_TRUE(CoursDeRessourceEntre2DatesSvcW(p, debut - 7, debut + 3).empty());

    // Placed on the first working day, weeks 1 to 10.
    ASSERT_TRUE(CleCoursValide(cours));
    // The test relies on the key check above to make this course the current record. The fields
    // are changed in place and XiModifier stores them, so nothing may move the table in between.
    TypeCours& c = CoursCourant();
    c.EtatPlacement = 1;
    c.Place = 0;
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    const int jour = ParametresBase().JoursOuvresParametres.JourDeLaPlace(0);
    const TDateTime jourSemaine3 = TJourQZ::DateDuJourEnSemaine(jour, 3, debut);
    EXPECT_EQ(CoursDeRessourceEntre2DatesSvcW(p, jourSemaine3, jourSemaine3), (V{cours}));
    // The course comes back seven days later, so days 1 to 5 after it hold no session.
    EXPECT_TRUE(CoursDeRessourceEntre2DatesSvcW(p, jourSemaine3 + 1, jourSemaine3 + 5).empty());
    // Week 12 is outside the course's weeks.
    const TDateTime jourSemaine12 = TJourQZ::DateDuJourEnSemaine(jour, 12, debut);
    EXPECT_TRUE(CoursDeRessourceEntre2DatesSvcW(p, jourSemaine12, jourSemaine12).empty());
}

} // namespace
