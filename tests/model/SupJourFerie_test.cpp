/*
 * Checks the holiday table: look-ups by date, by weekday and week set, counts of working holidays,
 * and trimming to the dates of a year. Holidays are inserted through the current record buffer by
 * Recu, and dates are laid out as offsets from a Monday that opens week 1, so Lundi + 15 is the
 * Tuesday of week 3. The same look-ups are asked of the table and of the holidays held by
 * TJoursFeriesFiges, and the answers must agree. Trimming is checked as a request to the server,
 * as a local change, and with no table at all.
 */
#include "model/tables/SupJourFerie.h"

#include "HarnaisTable.h"

#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class JourFerieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TableJourFerie().Declarer(Version(6, 0, 7), 3);
        CreerTableJourFerie();
        // The working days belong to the shared base parameters, so the former value is kept for
        // TearDown.
        jours_ = ParametresBase().JoursOuvresParametres.Jours;
        // Bit n stands for day n, Monday being day 1: 0x3E sets bits 1 to 5.
        ParametresBase().JoursOuvresParametres.Jours = 0x3E; // Monday to Friday
    }
    void TearDown() override
    {
        ParametresBase().JoursOuvresParametres.Jours = jours_;
        LibererTableJourFerie();
    }
    // Inserts one holiday as a received record. The buffer is cleared first so that nothing
    // remains of the record read or written before. The result is false when the table refuses the
    // record, as it does for a start date already present.
    static bool Recu(int32_t id, double debut, double fin)
    {
        TypeJourFerie& j = JourFerieCourant();
        j = TypeJourFerie{};
        j.Identifiant = id;
        j.Debut = debut;
        j.Fin = fin;
        return XiInserer(TableJourFerie().Handle());
    }
    // The holidays in start order.
    static std::vector<std::pair<double, double>> Feries()
    {
        std::vector<std::pair<double, double>> r;
        // Walking by index 2 gives the holidays by start date.
        for (bool ok = XiPremier(TableJourFerie().Handle(), 2); ok; ok = XiSuivant(TableJourFerie().Handle(), 2))
            r.emplace_back(JourFerieCourant().Debut, JourFerieCourant().Fin);
        return r;
    }

    uint8_t jours_ = 0;
    // Monday 7 September 2026: week 1 of the year.
    static constexpr double Lundi = 46272;
};

} // namespace

TEST_F(JourFerieTest, NetworkLayoutsByVersion)
{
    // Makes a check that receives the decoded record as a raw pointer and compares both of its
    // dates with the expected ones.
    auto dates = [](double debut, double fin) {
        return [debut, fin](const void* p) {
            EXPECT_EQ(static_cast<const TypeJourFerie*>(p)->Debut, debut);
            EXPECT_EQ(static_cast<const TypeJourFerie*>(p)->Fin, fin);
        };
    };
    // Up to 2.0.13 the record is 8 bytes with a single date, which must be read as both start and
    // end. From 2.0.14 it is 16 bytes with the two dates.
    VerifierDispositions(TableJourFerie(), {{Version(2, 0, 13), 8, Reel64(46300), dates(46300, 46300)},
                                            {Version(2, 0, 14), 16, Reel64(46300) + Reel64(46304), dates(46300, 46304)}});
}

TEST_F(JourFerieTest, AHolidayIncludesBothEnds)
{
    // The other tests count weeks and weekdays from this date, so it has to be a Monday.
    ASSERT_EQ(TJourQZ::JourDeLaDate(Lundi), 1);
    EXPECT_FALSE(EstJourFerie(100)) << "an empty table";
    ASSERT_TRUE(Recu(16, 100, 104));
    ASSERT_TRUE(Recu(32, 110, 110));
    EXPECT_FALSE(Recu(48, 100, 101)) << "two holidays cannot start on the same day";
    // Record 2 is made current so that a look-up that moved the table without coming back would
    // show below.
    ASSERT_TRUE(TableJourFerie().AllerA(2));
    // The holidays are 100 to 104 and the single day 110. The last day counts as a whole date
    // only: 110 is a holiday, while 110.5 already lies past the end.
    const struct {
        double date;
        bool ferie;
    } cas[] = {{99, false}, {100, true}, {102, true}, {104, true}, {105, false},
               {109, false}, {110, true}, {110.5, false}, {111, false}};
    for (const auto& c : cas) {
        EXPECT_EQ(EstJourFerie(c.date), c.ferie) << c.date;
        EXPECT_EQ(TableJourFerie().NumeroCourant(), 2u) << "the position is kept";
    }
}

TEST_F(JourFerieTest, WeeksAndDaysWithAHoliday)
{
    // Tuesday of week 3 and the Monday to Wednesday of week 5.
    ASSERT_TRUE(Recu(16, Lundi + 15, Lundi + 15));
    ASSERT_TRUE(Recu(32, Lundi + 28, Lundi + 30));
    const auto semaines = TypeDomaineHebdomadaire::Intervalle(1, 4);
    const double reference = Lundi + 3; // any day of week 1
    // The result starts as all weeks, so weeks left over from before the call would show: the
    // function must replace the set, not add to it.
    TypeDomaineHebdomadaire r = TypeDomaineHebdomadaire::Tout();
    SemainesAvecJourFerie(2, semaines, r, reference);
    EXPECT_EQ(r, TypeDomaineHebdomadaire::Intervalle(3, 3));
    SemainesAvecJourFerie(2, TypeDomaineHebdomadaire::Tout(), r, reference);
    EXPECT_EQ(r, TypeDomaineHebdomadaire::Intervalle(3, 3) + TypeDomaineHebdomadaire::Intervalle(5, 5));
    SemainesAvecJourFerie(4, TypeDomaineHebdomadaire::Tout(), r, reference);
    EXPECT_TRUE(r.EstVide());

    // Day 2 is Tuesday, a holiday in week 3 and again in week 5, hence 2. Limited to weeks 1 to 4,
    // only week 3 remains, hence 1.
    EXPECT_EQ(NombreJoursFeries(2, TypeDomaineHebdomadaire::Tout(), 1 << 2, reference), 2);
    EXPECT_EQ(NombreJoursFeries(2, semaines, 0xFF, reference), 1);
    EXPECT_EQ(NombreJoursFeries(2, TypeDomaineHebdomadaire::Tout(), 0xFF & ~(1 << 2), reference), 0)
        << "a day that is not in the day set";
}

// The look-ups of a computation over the whole base read the holidays once:
// they must answer exactly as the table does, overlapping holidays (only
// the one that starts last before a date counts) and both ends included.
TEST_F(JourFerieTest, HolidaysTakenOnceAnswerAsTheTable)
{
    ASSERT_TRUE(Recu(16, Lundi + 1, Lundi + 1));
    ASSERT_TRUE(Recu(32, Lundi + 14, Lundi + 30));
    ASSERT_TRUE(Recu(48, Lundi + 17, Lundi + 18)); // inside the one before: ends what counts of it
    ASSERT_TRUE(Recu(64, Lundi + 50, Lundi + 52));
    ASSERT_TRUE(Recu(80, Lundi + 360, Lundi + 370)); // beyond week 52
    // One full set of answers; the defaulted comparison makes two sets equal only when all three
    // vectors match.
    struct Reponses {
        std::vector<bool> jours;
        std::vector<TypeDomaineHebdomadaire> semaines;
        std::vector<int32_t> nombres;
        bool operator==(const Reponses&) const = default;
    };
    const TypeDomaineHebdomadaire ensembles[] = {TypeDomaineHebdomadaire::Tout(), TypeDomaineHebdomadaire::Intervalle(2, 8),
                                                 TypeDomaineHebdomadaire{}};
    // Asks the same questions each time it is called, whatever the source of the holidays. The
    // dates run from before week 1 to after the last holiday, so both edges are covered.
    auto repondre = [&] {
        Reponses r;
        for (double d = Lundi - 3; d <= Lundi + 375; d += 1)
            r.jours.push_back(EstJourFerie(d));
        // References at the start of the week, inside it and one week earlier: the last shifts the
        // week numbers by one.
        for (const double reference : {Lundi, Lundi + 3, Lundi - 7})
            for (int jour = 0; jour <= 7; ++jour)
                for (const auto& e : ensembles) {
                    TypeDomaineHebdomadaire w = TypeDomaineHebdomadaire::Tout();
                    SemainesAvecJourFerie(jour, e, w, reference);
                    r.semaines.push_back(w);
                    r.nombres.push_back(NombreJoursFeries(jour, e, 0x3E, reference));
                }
        return r;
    };
    const Reponses table = repondre();
    // The holiday from +14 to +30 counts for 14, 15 and 16 only, since the one starting at +17
    // takes over and ends at +18; days 19 to 30 are then no holidays. The other terms are +1, +17
    // to +18, +50 to +52 and +360 to +370.
    ASSERT_EQ(std::count(table.jours.begin(), table.jours.end(), true), 1 + 3 + 2 + 3 + 11);
    {
        // From here to the end of the block the look-ups use the holidays this object took.
        const TJoursFeriesFiges figes;
        EXPECT_TRUE(repondre() == table);
        {
            const TJoursFeriesFiges encore; // nested: the same holidays
            EXPECT_TRUE(repondre() == table);
        }
        EXPECT_TRUE(repondre() == table) << "the inner object's end leaves the outer one's holidays";
    }
    // Once the last object is gone, the table is read again.
    ASSERT_TRUE(Recu(96, Lundi + 100, Lundi + 100));
    EXPECT_TRUE(EstJourFerie(Lundi + 100));
    // A new object takes the holidays afresh, so the one just inserted must be among them.
    const TJoursFeriesFiges figes;
    EXPECT_TRUE(EstJourFerie(Lundi + 100));
    EXPECT_FALSE(EstJourFerie(Lundi + 101));
}

TEST_F(JourFerieTest, WorkingHolidayDaysOfAWeekSet)
{
    // Wednesday of week 1 to Tuesday of week 2 (5 working days), the whole
    // week 3 twice over (the second from Tuesday), a Saturday of week 4.
    ASSERT_TRUE(Recu(16, Lundi + 2, Lundi + 8));
    ASSERT_TRUE(Recu(32, Lundi + 14, Lundi + 18));
    ASSERT_TRUE(Recu(48, Lundi + 15, Lundi + 20));
    ASSERT_TRUE(Recu(64, Lundi + 26, Lundi + 26));
    // The first holiday gives Wednesday to Friday of week 1 and Monday and Tuesday of week 2, 3 +
    // 2 = 5. The next two give 5 and 4 in week 3: overlapping days are added twice, until the cap
    // for the week set applies. In the second case the holiday starting exactly on the last date
    // still counts in full, though it runs on to +18.
    const struct {
        int premiere, derniere; // the week set
        double fin;             // last date
        int32_t attendu;
    } cas[] = {
        {1, 4, Lundi + 363, 5 + 5 + 4},
        {1, 4, Lundi + 14, 5 + 5},  // the holidays that start after the last date are left out
        {1, 1, Lundi + 363, 3},
        {2, 2, Lundi + 363, 0},     // the first holiday starts before week 2: not counted
        {3, 3, Lundi + 363, 5},     // 5 + 4, capped to one week of 5 working days
        {3, 3, Lundi + 13, 0},
        {4, 4, Lundi + 363, 0},     // a Saturday
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.premiere) + "-" + std::to_string(c.derniere) + " to " + std::to_string(c.fin));
        EXPECT_EQ(NombreJoursFeriesOuvres(TypeDomaineHebdomadaire::Intervalle(c.premiere, c.derniere), c.fin, Lundi),
                  c.attendu);
    }
    // An empty week set gives 0 even though the table has holidays.
    EXPECT_EQ(NombreJoursFeriesOuvres(TypeDomaineHebdomadaire{}, Lundi + 363, Lundi), 0);
}

TEST_F(JourFerieTest, TrimmingToTheYear)
{
    const double f = Lundi, l = Lundi + 364;
    {
        SCOPED_TRACE("client mode");
        TServicesFactices s;
        ASSERT_TRUE(Recu(16, f - 10, f - 5));
        EXPECT_TRUE(SupprimerJoursFeriesHorsDates(f, l));
        VerifierRequete(s, CM_SUPPRIMER_JOURS_FERIES_HORS_DATES, 0, Reel64(f) + Reel64(l));
        EXPECT_FALSE(s.Requetes.back().AvecReponse);
        // The holiday lies wholly before the year and yet remains: outside exclusive mode the call
        // only sends the two dates.
        EXPECT_EQ(TableJourFerie().Nombre(), 1u) << "the server's orders change the table";
        s.Reponses.push_back({false, {}, {}});
        EXPECT_FALSE(SupprimerJoursFeriesHorsDates(f, l));
        EXPECT_TRUE(s.Pile.empty());
    }
    {
        SCOPED_TRACE("exclusive mode");
        // Creating the table again drops the holiday left by the client block; it starts on f -
        // 10, and the first insertion below would be refused as a duplicate.
        CreerTableJourFerie();
        TServicesFactices s(true);
        ASSERT_TRUE(Recu(16, f - 10, f - 5));  // before the year: deleted
        ASSERT_TRUE(Recu(32, f - 2, l + 3));   // over both ends: cut to both
        ASSERT_TRUE(Recu(48, f + 30, f + 34)); // inside
        ASSERT_TRUE(Recu(64, l - 1, l + 2));   // over the end
        ASSERT_TRUE(Recu(80, l + 1, l + 2));   // after the year: deleted
        EXPECT_TRUE(SupprimerJoursFeriesHorsDates(f, l));
        EXPECT_TRUE(s.Requetes.empty());
        // Three holidays survive, each within f and l: the long one is cut at both ends, and the
        // last loses the days after l.
        EXPECT_EQ(Feries(), (std::vector<std::pair<double, double>>{{f, l}, {f + 30, f + 34}, {l - 1, l}}));
        std::vector<uint8_t> genres;
        for (const auto& m : s.Marques)
            genres.push_back(m.first);
        // The marks follow the order of the holidays: 2 for the deletion before the year, 1 for
        // changes, 2 for the deletion after it.
        EXPECT_EQ(genres, (std::vector<uint8_t>{2, 1, 1, 1, 2}));
        EXPECT_EQ(s.Session, 5);
        // The code is pushed once for the whole operation, not once for each holiday.
        EXPECT_EQ(s.CodesEmpiles, std::vector<uint32_t>{CM_SUPPRIMER_JOURS_FERIES_HORS_DATES});
    }
    {
        SCOPED_TRACE("no table");
        // TearDown will free the table again, so freeing must accept a table that is already gone.
        // Trimming then succeeds without doing anything.
        LibererTableJourFerie();
        TServicesFactices s;
        EXPECT_TRUE(SupprimerJoursFeriesHorsDates(f, l));
        EXPECT_TRUE(s.Requetes.empty());
        EXPECT_TRUE(s.CodesEmpiles.empty());
    }
}
