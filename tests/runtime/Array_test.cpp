/*
 * Exercises the typed arrays through their public calls: adding, removing, sorting, searching,
 * resizing, copying and comparing, with a paged and a fixed-size variant and several element
 * types. Two views of the same storage run through the checks: logical indices, which pass over
 * empty slots, and physical slots, which may be holes. The helpers elements() and cases() turn
 * these views into values that one assertion can compare. Arrays are local to a test, but inside a
 * test the order of calls matters, since later expectations rest on holes and options left by
 * earlier calls.
 */
#include "runtime/ArrayOfBooleen.h"
#include "runtime/ArrayOfCardinal.h"
#include "runtime/ArrayOfDouble.h"
#include "runtime/ArrayOfInteger.h"
#include "runtime/ArrayOfReal.h"
#include "runtime/ArrayOfString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Walks the logical indices, so holes leave no trace in the result; use cases() where their place
// matters.
std::vector<int32_t> elements(const TArrayOfInteger& t)
{
    std::vector<int32_t> r;
    for (int32_t i = 0; i < t.GetNombreElements(); ++i)
        r.push_back(t.GetElement(i));
    return r;
}

// "e" for an empty slot, else the value, over the slots 0..n - 1.
std::string cases(const TArrayOfInteger& t, int32_t n)
{
    std::string r;
    for (int32_t p = 0; p < n; ++p) {
        if (!r.empty())
            r += ' ';
        // CaseVide is asked first, so the value is read only from a used slot.
        r += t.CaseVide(p) ? std::string("e") : std::to_string(t.GetElementPhysique(p));
    }
    return r;
}

} // namespace

TEST(Array, NewArrayDefaults)
{
    TArrayOfInteger t;
    EXPECT_EQ(t.GetNombreTotalElements(), 0);
    EXPECT_EQ(t.GetNombreElements(), 0);
    EXPECT_TRUE(t.GetAvecDoublons());
    EXPECT_FALSE(t.GetToujoursTrie());
    EXPECT_FALSE(t.GetTriInverse());
    EXPECT_EQ(t.GetMaximum(), 2147483647);
    // With no element, logical index 0 has no slot and gives -1, whereas an insertion still has a
    // valid position, 0.
    EXPECT_EQ(t.IndicePhysique(0), -1);
    EXPECT_EQ(t.PositionInsertion(42), 0);
    EXPECT_EQ(t.ClassName(), "TArrayOfInteger");
}

TEST(Array, UnsortedAddDeleteRefillsTheHole)
{
    // The first argument is the page size and the second the dynamic flag; the copy test reads
    // both back through getters.
    TArrayOfInteger t(32, false, false, false);
    EXPECT_EQ(t.Ajouter(7), 0);
    EXPECT_EQ(t.Ajouter(3), 1);
    EXPECT_EQ(t.Ajouter(5), 2);
    // Storage comes in whole pages, so three elements already occupy 32 slots.
    EXPECT_EQ(t.GetNombreTotalElements(), 32);
    t.Supprimer(1, false);
    EXPECT_EQ(t.GetNombreElements(), 2);
    EXPECT_TRUE(t.CaseVide(1));
    // The hole left at slot 1 is taken before the free space at the end, so 9 lands between 7 and
    // 5 and element order is not insertion order.
    EXPECT_EQ(t.Ajouter(9), 1);
    EXPECT_EQ(elements(t), (std::vector<int32_t>{7, 9, 5}));
}

TEST(Array, DynamicArrayShrinksToNothing)
{
    TArrayOfInteger t(32, true, false, false);
    t.Ajouter(1);
    // In a dynamic array the storage follows the removals: once the last element goes, its page
    // goes too.
    t.Supprimer(0, true);
    EXPECT_EQ(t.GetNombreTotalElements(), 0);
}

TEST(Array, KeptSortedWithAndWithoutDuplicates)
{
    TArrayOfInteger t;
    t.SetToujoursTrie(true);
    for (int v : {5, 1, 5, 3})
        t.Ajouter(v);
    EXPECT_EQ(elements(t), (std::vector<int32_t>{1, 3, 5, 5}));

    TArrayOfInteger u;
    u.SetToujoursTrie(true);
    // Set while the array is empty, because refusing duplicates has no effect once some are
    // present.
    u.SetAvecDoublons(false);
    EXPECT_EQ(u.Ajouter(5), 0);
    // A refused duplicate is reported as position -1, not by an exception.
    EXPECT_EQ(u.Ajouter(5), -1);
    EXPECT_EQ(u.GetNombreElements(), 1);
}

TEST(Array, BisectionGivesInsertionPositions)
{
    TArrayOfInteger t;
    t.SetToujoursTrie(true);
    for (int v : {1, 3, 5})
        t.Ajouter(v);
    // The position is that of the value if found, else the place where it would be inserted: 4
    // belongs at 2 in 1, 3, 5, and 9 goes past the end at 3.
    struct {
        int valeur;
        bool trouve;
        int position;
    } cas[] = {{4, false, 2}, {0, false, 0}, {9, false, 3}, {3, true, 1}};
    for (const auto& c : cas) {
        // No search can return -7, so a call that left p untouched would fail the check.
        int32_t p = -7;
        EXPECT_EQ(t.Rechercher(c.valeur, p), c.trouve) << c.valeur;
        EXPECT_EQ(p, c.position) << c.valeur;
    }
}

TEST(Array, ReverseOrderResortsAndInsertsInPlace)
{
    TArrayOfInteger t;
    t.SetToujoursTrie(true);
    for (int v : {1, 3, 5})
        t.Ajouter(v);
    // On an array kept sorted, changing the direction sorts again at once, with no call to Trier.
    // The next Ajouter then searches in descending order and puts 4 between 5 and 3.
    t.SetTriInverse(true);
    EXPECT_EQ(elements(t), (std::vector<int32_t>{5, 3, 1}));
    t.Ajouter(4);
    EXPECT_EQ(elements(t), (std::vector<int32_t>{5, 4, 3, 1}));
}

TEST(Array, SwitchingSortedOnClosesHolesThenSorts)
{
    TArrayOfInteger t(32, false, false, false);
    for (int v : {9, 4, 7, 1, 8})
        t.Ajouter(v);
    t.Supprimer(1, true);
    // The true argument makes the index a physical slot. After the first removal, slot 3 still
    // holds 1, whereas logical index 3 would already be the 8.
    t.Supprimer(3, true);
    ASSERT_EQ(cases(t, 5), "9 e 7 e 8");
    t.SetToujoursTrie(true);
    EXPECT_EQ(cases(t, 4), "7 8 9 e");
    // With the holes closed, logical and physical indices coincide again.
    EXPECT_EQ(t.IndicePhysique(2), 2);
}

TEST(Array, RefusingDuplicatesIsIgnoredWhileTheyExist)
{
    TArrayOfInteger t;
    t.Ajouter(2);
    t.Ajouter(2);
    t.SetAvecDoublons(false);
    // The setter gives no error, so a caller that depends on the option has to read it back.
    EXPECT_TRUE(t.GetAvecDoublons());
}

TEST(Array, CompareArrays)
{
    auto tableau = [](std::initializer_list<int32_t> v) {
        auto t = std::make_unique<TArrayOfInteger>();
        for (int32_t e : v)
            t->Ajouter(e);
        return t;
    };
    auto a = tableau({1, 2});
    auto b = tableau({1, 2, 3});
    auto c = tableau({1, 3});
    // A shorter array that matches the start of a longer one ranks before it; otherwise the first
    // differing element decides, here 2 against 3.
    EXPECT_EQ(a->Comparer(*b), -1);
    EXPECT_EQ(a->Comparer(*c), -1);
    EXPECT_EQ(b->Comparer(*a), 1);
    EXPECT_EQ(a->Comparer(*tableau({1, 2})), 0);
    a->SetTriInverse(true);
    // Under reverse order the length rule flips, so the shorter array now ranks after the longer
    // one, while 2 against 3 still gives -1.
    EXPECT_EQ(a->Comparer(*b), 1);
    EXPECT_EQ(a->Comparer(*c), -1);
    TArrayOfString s;
    // Arrays with different element types have no order between them, so the call raises instead
    // of returning a number.
    EXPECT_THROW(a->Comparer(s), EInvalidCast);
}

TEST(Array, CopyKeepsHolesAndOptionsButMaximum)
{
    TArrayOfInteger s(4, false, false, false);
    s.SetElementPhysique(10, 0);
    s.SetElementPhysique(30, 2);
    s.SetElementPhysique(60, 5);
    s.SetParametreComparaison(3);
    s.SetMaximum(17);
    s.SetAvecDoublons(false);
    TArrayOfInteger d;
    d.Copier(s);
    // Slot 5 with pages of 4 needs two pages, hence eight slots, and the unused ones arrive as
    // holes.
    EXPECT_EQ(cases(d, 8), "10 e 30 e e 60 e e");
    EXPECT_EQ(d.GetElementsParPage(), 4);
    EXPECT_FALSE(d.GetDynamique());
    EXPECT_FALSE(d.GetAvecDoublons());
    EXPECT_EQ(d.GetParametreComparaison(), 3);
    // The source's limit of 17 stays behind: the copy keeps the default maximum.
    EXPECT_EQ(d.GetMaximum(), 2147483647);
}

TEST(Array, MoveExchangeAndCompact)
{
    TArrayOfInteger t(32, false, false, false);
    for (int v : {1, 2, 3})
        t.Ajouter(v);
    // The target index is counted before the element is taken out: moving 0 to 2 means in front of
    // the element now at 2, so 1 ends between 2 and 3.
    t.Deplacer(0, 2, false);
    EXPECT_EQ(elements(t), (std::vector<int32_t>{2, 1, 3}));

    t.Supprimer(1, true); // 2 e 3
    // Exchanging with a hole moves the emptiness too: slot 0 becomes free and the count stays at
    // 2.
    t.Echanger(0, 1, true);
    EXPECT_EQ(cases(t, 3), "e 2 3");
    t.Tasser();
    EXPECT_EQ(cases(t, 3), "2 3 e");
    EXPECT_EQ(t.GetNombreElements(), 2);
}

// Exchanging a used slot with one past the storage grows the storage before
// the value is stored: the value must not be read from the storage it left.
TEST(Array, AnExchangeWithASlotPastTheStorageKeepsBothValues)
{
    // A generic lambda, so the plain and the paged array go through the same steps although their
    // types differ.
    auto verifier = [](auto& t) {
        t.Ajouter(7);
        t.Ajouter(8);
        // Slot 100 lies past the single 32-slot page of the first array and the 4-slot page of the
        // second, so both have to grow during the exchange.
        t.Echanger(100, 1, true);
        EXPECT_EQ(t.GetElementPhysique(100), 8);
        EXPECT_TRUE(t.CaseVide(1));
        EXPECT_EQ(t.GetElementPhysique(0), 7);
        EXPECT_EQ(t.GetNombreElements(), 2);
    };
    TArrayOfInteger simple(32, false, false, false);
    verifier(simple);
    TPagedArrayOfInteger pagine(4, false, false, false);
    verifier(pagine);
}

TEST(Array, StorageGrowsAndShrinksByPages)
{
    TArrayOfInteger t(32, false, false, false);
    t.SetElementPhysique(1, 0);
    EXPECT_EQ(t.GetNombreTotalElements(), 32);
    t.SetElementPhysique(2, 40);
    EXPECT_EQ(t.GetNombreTotalElements(), 64);
    EXPECT_EQ(t.PremiereCaseVide(), 1);
    t.ViderCase(40);
    // Ajuster gives back the pages after the last used slot. With slot 40 emptied, slot 0 is the
    // last one used and a single page remains.
    t.Ajuster();
    EXPECT_EQ(t.GetNombreTotalElements(), 32);

    TArrayOfInteger u(32, false, false, false);
    // The requested size is rounded up to whole pages, so 33 becomes 64.
    u.SetNombreTotalElements(33);
    EXPECT_EQ(u.GetNombreTotalElements(), 64);
    u.SetElementPhysique(5, 40);
    u.SetNombreTotalElements(32); // drops slot 40
    EXPECT_EQ(u.GetNombreElements(), 0);
    u.SetNombreTotalElements(64);
    // Growing again must not bring back the value dropped with slot 40.
    EXPECT_TRUE(u.CaseVide(40));
    u.SetNombreTotalElements(0);
    EXPECT_EQ(u.GetNombreTotalElements(), 0);

    // A page size that is not a multiple of the occupancy word: dropped slots
    // are forgotten all the same.
    TArrayOfInteger v(4, false, false, false);
    v.SetElementPhysique(1, 6);
    v.SetNombreTotalElements(4);
    v.SetNombreTotalElements(8);
    EXPECT_TRUE(v.CaseVide(6));
    EXPECT_EQ(v.GetNombreElements(), 0);
}

TEST(Array, SlotRemovalAndOpening)
{
    // a b e c -> SupprimerCase(2) -> a e c
    TArrayOfInteger t(32, false, false, false);
    t.SetElementPhysique(1, 0);
    t.SetElementPhysique(2, 1);
    t.SetElementPhysique(3, 3);
    // The argument is one past the slot that goes: 2 removes slot 1. The result tells whether that
    // slot held a value, so it is true here, where the 2 is lost, and false in the next call,
    // where slot 1 is a hole.
    EXPECT_TRUE(t.SupprimerCase(2));
    EXPECT_EQ(cases(t, 4), "1 e 3 e");
    EXPECT_EQ(t.GetNombreElements(), 2);
    // a e b -> SupprimerCase(2) -> a b, false
    EXPECT_FALSE(t.SupprimerCase(2));
    EXPECT_EQ(cases(t, 3), "1 3 e");
    EXPECT_FALSE(t.SupprimerCase(5)); // beyond the last used slot

    TArrayOfInteger u(32, false, false, false);
    for (int v : {1, 2, 3})
        u.Ajouter(v);
    EXPECT_TRUE(u.InsererCase(1));
    EXPECT_EQ(cases(u, 5), "1 e 2 3 e");
    // Slot 5 lies after the last used slot, so there is nothing to shift and the call still
    // succeeds; slot 40 is outside the storage and is refused.
    EXPECT_TRUE(u.InsererCase(5));
    EXPECT_EQ(cases(u, 5), "1 e 2 3 e");
    EXPECT_FALSE(u.InsererCase(40));
    // A logical index past the last element maps to the first slot after the storage, not to the
    // next free one.
    EXPECT_EQ(u.IndicePhysique(5), 32);
    EXPECT_EQ(u.IndiceLogique(3), 2);
}

TEST(Array, InsertBeyondTheElementsGrowsByAPage)
{
    TArrayOfInteger t(32, false, false, false);
    t.Ajouter(1);
    // Logical index 5 is past the single element, so the value goes to slot 32 and needs a second
    // page, although slots 1 to 31 are free.
    t.Inserer(2, 5, false);
    EXPECT_EQ(t.GetNombreTotalElements(), 64);
    EXPECT_EQ(t.GetElementPhysique(32), 2);
}

TEST(Array, HoleInAKeptSortedArraySwitchesSortingOff)
{
    TArrayOfInteger t(32, false, false, false);
    t.SetToujoursTrie(true);
    for (int v : {1, 2, 3})
        t.Ajouter(v);
    t.Supprimer(1, false); // not dynamic: a hole
    EXPECT_TRUE(t.GetToujoursTrie());
    // The hole alone left the option on. Writing directly to a slot beyond it switches the option
    // off, even though 1, 3, 9 is still ascending.
    t.SetElementPhysique(9, 5);
    EXPECT_FALSE(t.GetToujoursTrie());
}

TEST(Array, SortingLargeSortedAndReversedInputs)
{
    for (bool inverse : {false, true}) {
        // Sorted and reversed inputs are the classic worst cases for a quicksort with a poorly
        // chosen pivot; at this size, quadratic time or deep recursion would show.
        TArrayOfInteger t(1024, false, false, false);
        const int n = 200000;
        // Ascending input holds 0 to n - 1 and reversed input n down to 1, which is why the sorted
        // value at i is i in one case and i + 1 in the other.
        for (int i = 0; i < n; ++i)
            t.SetElementPhysique(inverse ? n - i : i, i);
        t.Trier();
        for (int i = 0; i < n; i += 997)
            ASSERT_EQ(t.GetElement(i), inverse ? i + 1 : i);
    }
    // Many equal elements.
    TArrayOfInteger u;
    for (int i = 0; i < 50000; ++i)
        u.Ajouter(i % 3);
    u.Trier();
    EXPECT_EQ(u.GetElement(0), 0);
    EXPECT_EQ(u.GetElement(49999), 2);
}

TEST(Array, ElementComparisons)
{
    TArrayOfDouble d;
    d.SetToujoursTrie(true);
    d.SetAvecDoublons(false);
    d.Ajouter(1.0);
    // Doubles count as equal within a tolerance: a gap of 5e-10 is a duplicate, one of 2e-9 is
    // not. The TArrayOfReal checks below use a tighter one, where 1e-9 already separates two
    // values.
    EXPECT_EQ(d.Ajouter(1.0000000005), -1);
    EXPECT_NE(d.Ajouter(1.000000002), -1);

    TArrayOfReal r;
    r.SetAvecDoublons(false);
    r.Ajouter(1.0);
    EXPECT_EQ(r.Ajouter(1.0000000000005), -1);
    EXPECT_NE(r.Ajouter(1.000000001), -1);

    TArrayOfCardinal c;
    c.SetToujoursTrie(true);
    // Read as a signed number this value would be -1 and sort before 1.
    c.Ajouter(4294967295u);
    c.Ajouter(1);
    EXPECT_EQ(c.GetElement(1), 4294967295u);

    TArrayOfInteger i;
    i.SetToujoursTrie(true);
    i.Ajouter(1);
    i.Ajouter(-1);
    EXPECT_EQ(i.GetElement(0), -1);

    TArrayOfString s;
    s.SetToujoursTrie(true);
    s.SetAvecDoublons(false);
    EXPECT_EQ(s.Ajouter("abc"), 0);
    // Strings compare without regard to case, and the spelling stored first is the one that stays.
    EXPECT_EQ(s.Ajouter("ABC"), -1);
    EXPECT_EQ(s.Ajouter("Abc"), -1);
    EXPECT_EQ(s.GetNombreElements(), 1);
    EXPECT_EQ(s.GetElement(0), "abc");

    TArrayOfBooleen b;
    b.SetToujoursTrie(true);
    b.Ajouter(true);
    b.Ajouter(false);
    EXPECT_FALSE(b.GetElement(0));
}

TEST(Array, NanSortsLastAndConsistently)
{
    TArrayOfDouble d;
    const double nan = std::nan("");
    // Every ordered comparison with NaN is false, so a sort relying on the less-than operator
    // alone would have no consistent order; here both NaNs must end after the numbers.
    for (double v : {3.0, nan, 1.0, nan, 2.0})
        d.Ajouter(v);
    d.Trier();
    EXPECT_EQ(d.GetElement(0), 1.0);
    EXPECT_EQ(d.GetElement(2), 3.0);
    EXPECT_TRUE(std::isnan(d.GetElement(3)));
    EXPECT_TRUE(std::isnan(d.GetElement(4)));
}

TEST(Array, SearchLastAndRemoveByValue)
{
    TArrayOfInteger t;
    for (int v : {4, 7, 4, 9})
        t.Ajouter(v);
    int32_t p = 0;
    EXPECT_TRUE(t.RechercherDernier(4, p));
    EXPECT_EQ(p, 2);
    // The third argument is an exclusive starting point: going back from 2 finds the 4 at 0, and
    // below, going forward from 0 finds the one at 2.
    EXPECT_TRUE(t.RechercherDernier(4, p, 2));
    EXPECT_EQ(p, 0);
    EXPECT_TRUE(t.Rechercher(4, p, 0));
    EXPECT_EQ(p, 2);
    EXPECT_TRUE(t.Retirer(7));
    EXPECT_FALSE(t.Retirer(8));
    EXPECT_TRUE(t.ContientDoublons());
    EXPECT_FALSE(t.Contient(7));
}

TEST(Array, FixedArray)
{
    TFixedArrayOfInteger f(52);
    EXPECT_EQ(f.GetNombreTotalElements(), 52);
    // A fixed array counts its slots as used from the start, with value 0, so Vider resets values
    // without lowering the count.
    EXPECT_EQ(f.GetNombreElements(), 52);
    EXPECT_EQ(f.GetMaximum(), 52);
    EXPECT_EQ(f.GetElementPhysique(51), 0);
    f.SetElementPhysique(7, 3);
    f.Vider();
    EXPECT_EQ(f.GetNombreElements(), 52);
    EXPECT_EQ(f.GetElementPhysique(3), 0);
    // Supprimer can still open a hole here, unlike Vider.
    f.Supprimer(3, true);
    EXPECT_EQ(f.GetNombreElements(), 51);
    EXPECT_TRUE(f.CaseVide(3));
    f.SetNombreTotalElements(53); // any resize marks every slot used
    EXPECT_EQ(f.GetNombreElements(), 53);
    EXPECT_FALSE(f.CaseVide(3));
    EXPECT_EQ(f.Ajouter(1), 53);
    // This array grows by a single slot, from 53 to 54, not by a page of 32.
    EXPECT_EQ(f.GetNombreTotalElements(), 54);
}

TEST(Array, BadIndicesRaise)
{
    TArrayOfInteger t;
    t.Ajouter(1);
    EXPECT_THROW(t.GetElement(1), ERangeError);
    EXPECT_THROW(t.GetElementPhysique(32), ERangeError);
    EXPECT_THROW(t.SetElement(-1, 3), ERangeError);
    EXPECT_THROW(TArrayOfInteger(0, true, false, false), EInvalidOperation);
    // A bad index gives -2 here, outside the usual -1 to 1, instead of an exception.
    EXPECT_EQ(t.ComparerA(1, 5, true), -2);
}
