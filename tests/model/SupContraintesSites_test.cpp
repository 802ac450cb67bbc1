// The site rules over small hand-made bases: two sites A and B, room S101
// on A and S102 on B, a grid of Monday to Friday. The course examined
// takes place in S102 (site B) with teacher DURAND; the teacher's other
// courses take place in S101 (site A) unless said.
#include "ContraintesPlacement.h"

#include "model/SupPreferences.h"
#include "model/tables/SupSite.h"
#include "model/placement/SupSites.h"
#include "model/tables/SupTrajetSite.h"

#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

// Adds sites, travels and site options to the common placement base. Each test places courses of
// the teacher on one site with Autre, makes an unplaced course on the other with Examine, runs
// Calculer and reads the forbidden starts. The site options and the working days outlive a test,
// so they are saved in SetUp and put back in TearDown.
class ContraintesSites : public ContraintesPlacement {
protected:
    void SetUp() override
    {
        ContraintesPlacement::SetUp();
        options_ = OptionsSites;
        jours_ = ParametresBase().JoursOuvresParametres.Jours;
        // One bit per weekday, with Monday at bit 1: 2 + 4 + 8 + 16 + 32 = 62.
        ParametresBase().JoursOuvresParametres.Jours = 62; // Monday to Friday
        a = Site(1, "A");
        b = Site(2, "B");
        // A room is tied to its site by ValeurC, which holds the record number returned by Site.
        // The sites must therefore be inserted before the rooms are changed.
        ModifierRessource(S101, [&](TypeRessource& r) { r.ValeurC = static_cast<int32_t>(a); });
        ModifierRessource(S102, [&](TypeRessource& r) { r.ValeurC = static_cast<int32_t>(b); });
        InstanceSites().OptionsParDefaut();
        // The modes used here are 0 for no site management, 1 for sites without pauses and 2 for
        // sites with pauses. Tests that need another mode change it themselves.
        static_cast<void>(InstanceSites().ModifierModeSites(1, true));
    }
    void TearDown() override
    {
        OptionsSites = options_;
        ParametresBase().JoursOuvresParametres.Jours = jours_;
        ContraintesPlacement::TearDown();
    }
    // Returns the number of the record just inserted, on which the table is still placed. Rooms
    // and travels refer to a site by this number.
    static uint32_t Site(int32_t id, const char* nom)
    {
        InitialiserSite();
        TypeSite& s = SiteCourant();
        s.Identifiant = id;
        s.Numero = static_cast<uint32_t>(id);
        s.Nom.Affecter(nom);
        EXPECT_TRUE(XiInserer(TableSite().Handle()));
        return TableSite().NumeroCourant();
    }
    static void SansTrajets()
    {
        // Deletes the first record until none is left, which avoids walking through a table that
        // shrinks. If a deletion fails, ASSERT_TRUE leaves the function, so the loop cannot run
        // for ever.
        while (XiPremier(TableTrajet().Handle(), 0))
            ASSERT_TRUE(XiSupprimer(TableTrajet().Handle()));
    }
    // A travel from site `de` to site `vers` (minutes, or a forbidden span).
    static void Trajet(uint32_t de, uint32_t vers, int32_t valeur)
    {
        // A travel holds for one direction. A positive value is in minutes and a negative one
        // forbids the travel over a span of days. The identifier is the number of records plus
        // one, which stays unique as long as the table is only added to or emptied whole.
        InitialiserTrajet();
        const auto n = static_cast<int32_t>(TableTrajet().Nombre() + 1);
        TrajetCourant() = {n, static_cast<uint32_t>(n), de, vers, valeur};
        ASSERT_TRUE(XiInserer(TableTrajet().Handle()));
    }
    void TrajetsAllerRetour(int32_t valeur)
    {
        Trajet(a, b, valeur);
        Trajet(b, a, valeur);
    }
    // Another course of the teacher, in `salle`.
    uint32_t Autre(int32_t place, int32_t duree, const D& semaines = D::Intervalle(1, 52), uint32_t salle = S101)
    {
        // The counter goes up before use, so courses made by Autre and Examine are numbered from
        // 1001 without a clash. The room defaults to the site opposite the one of Examine.
        const uint32_t o = UnCours(++id_, duree, semaines, place);
        Relation(Durand, o);
        Relation(salle, o);
        return o;
    }
    // The course examined: one place (or `duree`) in S102 with the teacher.
    uint32_t Examine(int32_t duree = 1)
    {
        const uint32_t c = UnCours(++id_, duree, Annee());
        Relation(Durand, c);
        Relation(S102, c);
        return c;
    }
    // The places of a day, from its first, forbidden in week `semaine`.
    std::vector<int32_t> InterditsDuJour(int32_t jour, int32_t semaine) const
    {
        // The answer is in ranks of the day, while Interdite wants a place of the week: with 10
        // places a day, rank 3 of Tuesday is place 13.
        std::vector<int32_t> v;
        for (int32_t r = 0; r < static_cast<int32_t>(PlacesParJour); ++r)
            if (Interdite(jour * static_cast<int32_t>(PlacesParJour) + r, semaine))
                v.push_back(r);
        return v;
    }

    uint32_t a = 0, b = 0;
    int32_t id_ = 1000;

private:
    std::vector<uint8_t> options_;
    uint8_t jours_ = 0;
};

using Rangs = std::vector<int32_t>;

} // namespace

TEST_F(ContraintesSites, PausesAndTravelTimesBetweenTwoSites)
{
    // At 2 places per hour, 60 minutes take 2 places. Around another course at rank 5 this forbids
    // 5 - 2 = 3 to 5 + 2 = 7, and at the ends of the day the range is cut at 0 or 9. With a pause
    // at rank 4 the change of site waits for it, so after a course at ranks 0 and 1 the first open
    // start is 4.
    const struct {
        const char* cas;
        bool pause;       // a pause at rank 4
        int32_t minutes;  // the travel both ways (2 places per hour)
        int32_t place, duree; // of the other course, on Monday
        uint32_t salle;
        Rangs interdits;  // of Monday, week 1
        uint8_t raison;
    } cas[] = {
        {"no pause settings", false, 0, 0, 2, S101, {0, 1}, RaisonOccupee},
        {"a pause at rank 4", true, 0, 0, 2, S101, {0, 1, 2, 3}, RaisonPauseSite},
        {"travel of 2 places", false, 60, 5, 1, S101, {3, 4, 5, 6, 7}, RaisonTrajetSite},
        {"travel of 1 place", false, 30, 5, 1, S101, {4, 5, 6}, RaisonTrajetSite},
        {"at the first place", false, 60, 0, 1, S101, {0, 1, 2}, RaisonTrajetSite},
        {"at the last place", false, 60, 9, 1, S101, {7, 8, 9}, RaisonTrajetSite},
        {"on the same site", false, 60, 5, 1, S102, {5}, RaisonOccupee},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        SansTrajets();
        TrajetsAllerRetour(k.minutes);
        static_cast<void>(InstanceSites().ModifierModeSites(k.pause ? 2 : 1, true));
        static_cast<void>(InstanceSites().ModifierActivationPause(1, k.pause, true));
        static_cast<void>(InstanceSites().ModifierPositionPause(1, 4, true));
        // The other course runs in weeks 1 to 10, which leaves week 11 as the control.
        const uint32_t o = Autre(k.place, k.duree, D::Intervalle(1, 10), k.salle);
        const uint32_t c = Examine();
        Calculer(c, Annee(), true);
        EXPECT_EQ(InterditsDuJour(0, 1), k.interdits);
        EXPECT_TRUE(InterditsDuJour(0, 11).empty()) << "a week without the other course";
        EXPECT_TRUE(InterditsDuJour(1, 1).empty()) << "another day";
        // Takes a forbidden rank away from the start of the other course where there is one, so
        // that the reason read is that of the site rule and not of the occupation. In "at the
        // first place" the front is the course itself at 0, so rank 2 is taken.
        const int32_t rang = k.interdits.front() == k.place ? k.interdits.back() : k.interdits.front();
        EXPECT_EQ(Raisons(rang, 1), 1u << k.raison) << rang;
        // Takes the other course away, otherwise it would still forbid its places in the next
        // case.
        Retirer(o);
    }
}

TEST_F(ContraintesSites, AForbiddenTravelOfOneDayForbidsTheRestOfTheOtherCoursesDay)
{
    // The travel is forbidden both ways, so the starts before the other course fall as well as
    // those after it. A span of one day does not reach Tuesday or Thursday.
    TrajetsAllerRetour(-1);
    Autre(24, 1, D::Intervalle(1, 10)); // Wednesday rank 4
    const uint32_t c = Examine();
    Calculer(c, Annee(), true);
    EXPECT_EQ(InterditsDuJour(2, 5), (Rangs{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Ranks 0 and 9 of Wednesday are read because the other course holds neither, which leaves the
    // travel as the single reason.
    EXPECT_EQ(Raisons(20, 5), 1u << RaisonTrajetPlusieursJours);
    EXPECT_EQ(Raisons(29, 5), 1u << RaisonTrajetPlusieursJours);
    for (int32_t jour : {0, 1, 3, 4})
        EXPECT_TRUE(InterditsDuJour(jour, 5).empty()) << jour;
    EXPECT_TRUE(InterditsDuJour(2, 11).empty());
}

TEST_F(ContraintesSites, AForbiddenTravelOverWeeksBeforeTheOtherCourse)
{
    const struct {
        int32_t valeur;
        bool semainePrecedente;
    } cas[] = {{TrajetInterdit1Semaine, false}, {TrajetInterdit2Semaines, true}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.valeur);
        SansTrajets();
        // With this direction alone, only starts that come before the other course are concerned.
        // The one-week span reaches back to Monday of week 10; the two-week span also takes week
        // 9, except rank 4 of its Wednesday, and leaves week 8 open.
        Trajet(b, a, k.valeur); // the course examined first, then the other
        const uint32_t o = Autre(24, 1, D::Intervalle(10, 10)); // Wednesday rank 4 of week 10
        const uint32_t c = Examine();
        Calculer(c, Annee(), true);
        const Rangs tout{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        EXPECT_EQ(InterditsDuJour(0, 10), tout);
        EXPECT_EQ(InterditsDuJour(1, 10), tout);
        EXPECT_EQ(InterditsDuJour(2, 10), (Rangs{0, 1, 2, 3, 4})) << "after the other course stays open";
        EXPECT_TRUE(InterditsDuJour(3, 10).empty());
        EXPECT_TRUE(InterditsDuJour(4, 10).empty());
        for (int32_t jour : {0, 1, 3, 4})
            EXPECT_EQ(InterditsDuJour(jour, 9), k.semainePrecedente ? tout : Rangs{}) << jour;
        EXPECT_EQ(InterditsDuJour(2, 9), k.semainePrecedente ? (Rangs{0, 1, 2, 3, 5, 6, 7, 8, 9}) : Rangs{})
            << "on its weekday only the starts outside the kept-open range";
        EXPECT_TRUE(InterditsDuJour(0, 8).empty());
        EXPECT_TRUE(InterditsDuJour(0, 11).empty());
        EXPECT_EQ(Raisons(0, 10), 1u << RaisonTrajetPlusieursJours);
        Retirer(o);
    }
}

TEST_F(ContraintesSites, AtMostOneSiteChangeADay)
{
    PlacesParJour = 8;
    // The values derived from the number of places per day must be computed again once it changes,
    // and before any course is placed on the new grid.
    CalculerGrilleDerivee();
    // The teacher is on site A at ranks 0, 1 and 5. A start on B at 2, 3 or 4 means going to B and
    // back, two changes, so a maximum of 1 refuses it and a maximum of 2 allows it. A start at 6
    // or 7 comes last and costs one change, open in both cases. Ranks 0, 1 and 5 stay occupied
    // whatever the maximum.
    const struct {
        int32_t maximum;
        Rangs interdits;
    } cas[] = {{1, {0, 1, 2, 3, 4, 5}}, {2, {0, 1, 5}}};
    Autre(0, 1);
    Autre(1, 1);
    Autre(5, 1);
    const uint32_t c = Examine();
    for (const auto& k : cas) {
        SCOPED_TRACE(k.maximum);
        static_cast<void>(InstanceSites().ModifierMaxChangementsProfs(k.maximum, true));
        Calculer(c, Annee(), true);
        EXPECT_EQ(InterditsDuJour(0, 1), k.interdits);
        EXPECT_TRUE(InterditsDuJour(1, 1).empty());
        // Rank 3 is forbidden under the maximum of 1 alone, so there is no reason to read in the
        // other case.
        if (k.maximum == 1) {
            EXPECT_EQ(Raisons(3, 1), 1u << RaisonChangementsSite);
        }
    }
}

TEST_F(ContraintesSites, ACourseWhoseRoomsLieOnTwoSitesInTheSameWeeks)
{
    // S101 holds weeks 1 to 20 and S102 weeks 11 to 30, so the course would be on both sites in
    // weeks 11 to 20. No other course is involved, which is why the place makes no difference: 0,
    // 17 and 49 give the same weeks.
    const uint32_t c = UnCours(1100, 1, Annee());
    const uint32_t rDurand = Relation(Durand, c);
    Relation(Terminale, c);
    const uint32_t r101 = Relation(S101, c, D::Intervalle(1, 20));
    Relation(S102, c, D::Intervalle(11, 30));
    Calculer(c, Annee(), true);
    for (int32_t p : {0, 17, 49}) {
        EXPECT_EQ(Interdites(p), D::Intervalle(11, 20)) << p;
        EXPECT_EQ(Raisons(p, 15), 1u << RaisonSallesSurPlusieursSites);
    }
    // Diagnostics are looked up by resource and by its relation to the course, hence the relation
    // numbers kept above. The teacher carries the site reason as well, although the conflict lies
    // between the rooms.
    const TDiagnostic* salle = Diagnostics()->DiagnosticRessource(S101, r101, false);
    const TDiagnostic* prof = Diagnostics()->DiagnosticRessource(Durand, rDurand, false);
    ASSERT_NE(salle, nullptr);
    ASSERT_NE(prof, nullptr);
    EXPECT_EQ(prof->Raisons(3, D::Intervalle(11, 11)), 1u << RaisonSallesSurPlusieursSites);

    // Without sites managed the course may go anywhere.
    static_cast<void>(InstanceSites().ModifierModeSites(0, true));
    Calculer(c);
    EXPECT_TRUE(Interdites(0).EstVide());
}

TEST_F(ContraintesSites, AForbiddenTravelOfSeveralDaysAfterTheOtherCourse)
{
    // The other course first, then the course examined; week 10 only.
    const struct {
        int32_t jours;
        int32_t place;
        std::vector<std::pair<int32_t, int32_t>> joursEntiers; // (week, day) forbidden whole
    } cas[] = {
        {3, 24, {{10, 3}, {10, 4}}},          // Wednesday: Thursday and Friday
        {6, 34, {{10, 4}, {11, 0}, {11, 1}}}, // Thursday: Friday, then Monday and Tuesday of the next week
        {4, 44, {{11, 0}}},                   // Friday: the weekend, then Monday
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.jours);
        SansTrajets();
        Trajet(a, b, -k.jours);
        const uint32_t o = Autre(k.place, 1, D::Intervalle(10, 10));
        const uint32_t c = Examine();
        Calculer(c, Annee(), true);
        const int32_t jourAutre = k.place / 10;
        for (int32_t semaine : {9, 10, 11, 12})
            for (int32_t jour = 0; jour < 5; ++jour) {
                // Stays empty for the days outside the span, so weeks 9 and 12 are checked to be
                // wholly open.
                Rangs attendus;
                const bool entier = std::find(k.joursEntiers.begin(), k.joursEntiers.end(),
                                              std::pair{semaine, jour}) != k.joursEntiers.end();
                if (entier)
                    attendus = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
                else if (semaine == 10 && jour == jourAutre)
                    attendus = {4, 5, 6, 7, 8, 9}; // the other course and the rest of its day
                EXPECT_EQ(InterditsDuJour(jour, semaine), attendus) << "week " << semaine << " day " << jour;
            }
        Retirer(o);
    }
}
