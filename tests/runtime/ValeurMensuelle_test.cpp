/*
 * Checks an array of thirteen monthly values counted from the month of a reference date.
 * RepartirSurMois adds an amount for each selected week to the month in which that week falls, and
 * the mask functions then add or sum chosen months. Month 13 is the reference month one year
 * later.
 */
#include "runtime/ValeurMensuelle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TypeDomaineHebdomadaire semaines(std::initializer_list<int> ws)
{
    TypeDomaineHebdomadaire d;
    for (int w : ws)
        d.Inclure(w);
    return d;
}

std::vector<int32_t> mois(const TFixedArrayOfValeurMensuelle& a)
{
    std::vector<int32_t> v;
    for (int32_t m = 1; m <= 13; ++m)
        v.push_back(a.GetValeur(m));
    return v;
}

} // namespace

TEST(ValeurMensuelle, SpreadsWeeksOverTheMonthsCountedFromTheReferenceDate)
{
    struct Cas {
        const char* nom;
        TDateTime premiere;
        int32_t decalage;
        TypeDomaineHebdomadaire semaines;
        std::vector<int32_t> attendu;
    };
    // From 7 September, week 4 starts on 28 September and week 5 on 5 October, so weeks 1 and 4
    // give 20 in month 1 and week 5 gives 10 in month 2. Week 52 starts on 30 August 2027, month
    // 12.
    const TDateTime lundi7Septembre = EncodeDate(2026, 9, 7);
    const std::vector<Cas> cas = {
        {"early reference: week 52 stays in month 12", lundi7Septembre, 0, semaines({1, 4, 5, 52}),
         {20, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0}},
        // 28 September 2026 + 51 weeks = 20 September 2027: R's month a
        // year later.
        {"late reference: week 52 in month 13", EncodeDate(2026, 9, 28), 0, semaines({1, 2, 52}),
         {10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10}},
        {"reference 24 September", EncodeDate(2026, 9, 24), 0, semaines({1, 2, 52}),
         {10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10}},
        {"the day offset moves the reference to 1 October", EncodeDate(2026, 9, 24), 7, semaines({1, 2, 52}),
         {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0}},
        {"a negative offset leaves every month 0", lundi7Septembre, -1, semaines({1, 2, 3}),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Cas& c : cas) {
        TFixedArrayOfValeurMensuelle a;
        // A leftover value shows that spreading starts from zeros, even when a negative offset
        // adds nothing.
        a.SetValeur(7, 99);
        a.RepartirSurMois(10, c.semaines, c.decalage, c.premiere);
        EXPECT_EQ(mois(a), c.attendu) << c.nom;
    }
}

TEST(ValeurMensuelle, MasksSelectMonthsOneToThirteen)
{
    TFixedArrayOfValeurMensuelle a, b;
    for (int32_t m = 1; m <= 13; ++m)
        b.SetValeur(m, m);
    a.SetValeur(1, 100);
    // Bit m selects month m, so month 1 becomes 100 + 1 and month 13 becomes 0 + 13.
    a.AjouterMois(b, (1u << 1) | (1u << 13) | 1u);
    EXPECT_EQ(mois(a), (std::vector<int32_t>{101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13})) << "bit 0 is no month";
    EXPECT_EQ(b.SommeMois(TousLesMois), 91);
    EXPECT_EQ(b.SommeMois((1u << 2) | (1u << 3)), 5);
    EXPECT_THROW(a.GetValeur(0), ERangeError);
    EXPECT_THROW(a.SetValeur(14, 1), ERangeError);
    a.Assigner(b);
    EXPECT_EQ(mois(a), mois(b));
}
