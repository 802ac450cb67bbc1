/*
 * Checks sets of weeks 1 to 52 stored as bits, and the code around them: text forms, runs,
 * widening, the mapping from dates to weeks, and arrays of sets and of weekly values. Small sets
 * are mostly built with semaines(), and results are mostly read back through EnTexte. Outside the
 * ISO form, a week number is relative to a start date given by the caller. Several output
 * arguments hold another value before the call, so an operation that left them untouched would
 * fail.
 */
#include "runtime/Calendrier.h"
#include "runtime/Domaine.h"
#include "runtime/TableauDomaine.h"
#include "runtime/ValeurHebdomadaire.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Passes the numbers on without a range check, which lets the widening test build a set with 0 and
// 55.
TypeDomaineHebdomadaire semaines(std::initializer_list<int> ws)
{
    TypeDomaineHebdomadaire d;
    for (int w : ws)
        d.Inclure(w);
    return d;
}

} // namespace

TEST(Domaine, BitLayout)
{
    const TypeDomaineHebdomadaire tout = TypeDomaineHebdomadaire::Tout();
    // Week w is bit w % 8 of byte w / 8, so 52 is bit 4 of byte 6, or 0x10. Bit 0 of the first
    // byte belongs to no week, hence 0xFE, and the last byte holds weeks 48 to 52, hence 0x1F.
    const uint8_t attendu[7] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F};
    EXPECT_TRUE(std::equal(std::begin(attendu), std::end(attendu), std::begin(tout.octets)));
    const TypeDomaineHebdomadaire d = semaines({1, 8, 52});
    EXPECT_EQ(d.octets[0], 0x02);
    EXPECT_EQ(d.octets[1], 0x01);
    EXPECT_EQ(d.octets[6], 0x10);
}

TEST(Domaine, TextForms)
{
    EXPECT_EQ(TMethodesDomaine::EnTexte(semaines({1, 2, 3, 5, 7, 8})), "[1..3,5,7..8]");
    EXPECT_EQ(TMethodesDomaine::EnTexte(TypeDomaineHebdomadaire{}), "[]");
    EXPECT_EQ(TMethodesDomaine::EnTexte(TypeDomaineHebdomadaire::Tout()), "[1..52]");
    EXPECT_EQ(TMethodesDomaine::EnTexte(semaines({52})), "[52]");
    // The second argument is the last week shown, so 12 is left out.
    EXPECT_EQ(TMethodesDomaine::EnTexte(semaines({10, 11, 12}), 11), "[10..11]");
    std::string binaire;
    TMethodesDomaine::EnChaineBinaire(semaines({1, 3, 52}), binaire);
    // One character per week, starting with week 1: three, then 48 zeros for weeks 4 to 51, then
    // week 52.
    EXPECT_EQ(binaire, "101" + std::string(48, '0') + "1");
}

TEST(Domaine, EmptySet)
{
    const TypeDomaineHebdomadaire vide;
    EXPECT_EQ(TMethodesDomaine::PremiereSemaine(vide), 0);
    EXPECT_EQ(TMethodesDomaine::DerniereSemaine(vide), 0);
    EXPECT_EQ(TMethodesDomaine::NombreSemaines(vide), 0);
    int32_t s = 9, e = 9;
    bool entier = true;
    TMethodesDomaine::PremierIntervalle(vide, s, e, entier);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
    EXPECT_FALSE(entier);
    TypeDomaineHebdomadaire r = semaines({4});
    // r holds week 4 beforehand: an empty source has to clear it as well as return false.
    EXPECT_FALSE(TMethodesDomaine::Etendre(1, 1, vide, r));
    EXPECT_TRUE(r.EstVide());
}

TEST(Domaine, RunsAndWidening)
{
    int32_t s = 0, e = 0;
    bool entier = false;
    TMethodesDomaine::PremierIntervalle(semaines({3, 4, 5, 9}), s, e, entier);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 5);
    // The flag tells whether the first run is the whole set; here week 9 is left over.
    EXPECT_FALSE(entier);
    TMethodesDomaine::PremierIntervalle(semaines({3, 4}), s, e, entier);
    EXPECT_TRUE(entier);

    TypeDomaineHebdomadaire r;
    // Widens by one week on each side and clips at the ends: week 1 gains no week 0, and 10
    // becomes 9 to 11.
    EXPECT_TRUE(TMethodesDomaine::Etendre(1, 1, semaines({1, 2, 10}), r));
    EXPECT_EQ(TMethodesDomaine::EnTexte(r), "[1..3,9..11]");
    EXPECT_FALSE(TMethodesDomaine::Etendre(1, 1, TypeDomaineHebdomadaire::Tout(), r));
    EXPECT_TRUE(r == TypeDomaineHebdomadaire::Tout());
    // The first count extends backwards and the second forwards; whatever falls outside weeks 1 to
    // 52 is cut off.
    TMethodesDomaine::Etendre(5, 0, semaines({3}), r);
    EXPECT_EQ(TMethodesDomaine::EnTexte(r), "[1..3]");
    TMethodesDomaine::Etendre(0, 100, semaines({50}), r);
    EXPECT_EQ(TMethodesDomaine::EnTexte(r), "[50..52]");
    // Bits outside weeks 1..52 do not make the widening loop.
    TypeDomaineHebdomadaire bizarre = semaines({0, 55});
    // The result is true because r differs from the source: both stray bits are gone, leaving it
    // empty. The full set above gave false since it came out unchanged.
    EXPECT_TRUE(TMethodesDomaine::Etendre(1, 1, bizarre, r));
    EXPECT_TRUE(r.EstVide());
}

TEST(Domaine, FirstWeeksAndComparison)
{
    TypeDomaineHebdomadaire r;
    TMethodesDomaine::PremieresSemaines(semaines({2, 4, 6}), 0, r);
    EXPECT_TRUE(r.EstVide());
    TMethodesDomaine::PremieresSemaines(semaines({2, 4, 6}), 2, r);
    EXPECT_EQ(TMethodesDomaine::EnTexte(r), "[2,4]");
    TMethodesDomaine::PremieresSemaines(semaines({2, 4, 6}), 100, r);
    EXPECT_EQ(TMethodesDomaine::EnTexte(r), "[2,4,6]");

    const auto a = semaines({52});
    const auto b = TypeDomaineHebdomadaire::Intervalle(1, 51);
    // The set with the last week alone ranks below the one with the 51 weeks before it, so the
    // highest week does not decide.
    EXPECT_EQ(TMethodesDomaine::Comparer(a, b), -1);
    EXPECT_EQ(TMethodesDomaine::Comparer(b, a), 1);
    EXPECT_EQ(TMethodesDomaine::Comparer(b, b), 0);
}

TEST(Domaine, WeekNumbers)
{
    // The start carries a time of day, later than that of the dates tested, to show that whole
    // days count: day 0 is in week 1 although its hour is earlier.
    const TDateTime debut = EncodeDate(2026, 9, 1) + 0.75;
    const struct {
        double decalage;
        // The division by 7 rounds down, also below zero: day -1 gives week 0 and day -8 gives -1.
        // Rounding towards zero would put day -1 in week 1.
        int32_t semaine;
    } cas[] = {{0, 1}, {6, 1}, {7, 2}, {-1, 0}, {-7, 0}, {-8, -1}, {6.5, 1}, {364, 53}};
    for (const auto& c : cas)
        EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(false, std::floor(debut) + c.decalage + 0.1, debut),
                  c.semaine)
            << c.decalage;

    // ISO 8601: weeks start on Monday, week 1 holds the first Thursday.
    const struct {
        // 29 December 2025 is the Monday of the week holding Thursday 1 January 2026, so it is
        // already in week 1; 3 January 2021 is a Sunday and still belongs to week 53.
        int a, m, j;
        int32_t semaine;
    } iso[] = {{2026, 1, 1, 1},  {2025, 12, 29, 1}, {2021, 1, 3, 53}, {2021, 1, 4, 1},
               {2020, 12, 31, 53}, {2024, 12, 30, 1}, {2026, 12, 12, 50}};
    for (const auto& c : iso)
        EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(true, EncodeDate(c.a, c.m, c.j) + 0.5, 0), c.semaine)
            << c.a << "-" << c.m << "-" << c.j;
}

TEST(Domaine, SetsOfDates)
{
    const TDateTime debut = EncodeDate(2026, 8, 31);
    TypeDomaineHebdomadaire r;
    // The first flag asks for the weeks before the date and the second for the date's own week.
    // Day 3 is in week 1, which has none before it; day 15 is in week 3, giving 1 to 3 with both
    // flags.
    TMethodesDomaine::DomaineDeLaDate(true, false, debut + 3, debut, r);
    EXPECT_TRUE(r.EstVide());
    TMethodesDomaine::DomaineDeLaDate(true, true, debut + 15, debut, r);
    EXPECT_EQ(TMethodesDomaine::EnTexte(r), "[1..3]");
    TMethodesDomaine::DomaineDeLaDate(false, true, debut + 15, debut, r);
    EXPECT_EQ(TMethodesDomaine::EnTexte(r), "[3]");
    TMethodesDomaine::DomaineDeLaDate(true, false, debut + 400, debut, r);
    EXPECT_TRUE(r == TypeDomaineHebdomadaire::Tout());
    TMethodesDomaine::DomaineDeLaDate(false, false, debut + 400, debut, r);
    EXPECT_TRUE(r.EstVide());
    TMethodesDomaine::DomaineDeLaDate(true, true, debut - 1, debut, r);
    EXPECT_TRUE(r.EstVide());

    // The dates may come in either order: day 30 is in week 5 and day 8 in week 2.
    TMethodesDomaine::DomaineEntreDates(r, debut + 30, debut + 8, debut);
    EXPECT_EQ(TMethodesDomaine::EnTexte(r), "[2..5]");
    // A date before the start empties the result; the interval is not clipped to week 1.
    TMethodesDomaine::DomaineEntreDates(r, debut - 30, debut + 8, debut);
    EXPECT_TRUE(r.EstVide());

    // Months: week 1 starts in August (index 1), week 6 in October (index 3).
    EXPECT_EQ(TMethodesDomaine::Mois(semaines({1, 6}), debut), (1u << 1) | (1u << 3));
}

TEST(Domaine, ArrayOfSetsAndWeeklyValues)
{
    TTableauDomaine t(3);
    TypeDomaineHebdomadaire d = semaines({4});
    // A new array holds empty sets, and reading one must overwrite the week already in d.
    t.GetDomaine(2, d);
    EXPECT_TRUE(d.EstVide());
    t.Remplir(semaines({1, 2}));
    t.SetDomaine(1, semaines({9}));
    t.GetDomaine(0, d);
    EXPECT_EQ(TMethodesDomaine::EnTexte(d), "[1..2]");
    t.GetDomaine(1, d);
    EXPECT_EQ(TMethodesDomaine::EnTexte(d), "[9]");
    EXPECT_THROW(t.GetDomaine(3, d), ERangeError);
    EXPECT_THROW(t.SetDomaine(-1, d), ERangeError);

    TFixedArrayOfValeurHebdomadaire v;
    EXPECT_EQ(v.GetNombreElements(), 52);
    v.AffecterSurDomaine(3, TypeDomaineHebdomadaire::Tout());
    TFixedArrayOfValeurHebdomadaire w;
    w.SetValeur(52, 10);
    w.SetValeur(1, -4);
    // The addition goes week by week: 3 + 10 gives 13 in week 52, and 3 - 4 gives -1 in week 1.
    v.AjouterSurDomaine(w, TypeDomaineHebdomadaire::Tout());
    EXPECT_EQ(v.GetValeur(52), 13);
    EXPECT_EQ(v.GetValeur(1), -1);
    EXPECT_EQ(v.SommeSurDomaine(TypeDomaineHebdomadaire::Tout()), 3 * 52 + 10 - 4);
    TypeDomaineHebdomadaire positives;
    v.DomaineValeursPositives(semaines({1, 2, 52}), positives);
    // Week 1 now holds -1 and is dropped; weeks outside the given set are not looked at.
    EXPECT_EQ(TMethodesDomaine::EnTexte(positives), "[2,52]");
    // Weeks run from 1 to 52 here, unlike the array of sets above, whose indices start at 0.
    EXPECT_THROW(v.GetValeur(53), ERangeError);
    EXPECT_THROW(v.SetValeur(0, 1), ERangeError);
    w.Assigner(v);
    EXPECT_EQ(w.GetValeur(52), 13);
    EXPECT_EQ(w.GetNombreTotalElements(), 52);
}
