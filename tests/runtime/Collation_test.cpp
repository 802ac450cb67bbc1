/*
 * Pins down the ordering of Windows-1252 text, in string and word mode, and the comparison
 * routines that take untyped pointers. Pairs in the ordering table are checked through compare(),
 * through compare() with the arguments swapped and through the byte order of their sort keys, so
 * the three cannot drift apart. The pointer comparators must return exactly -1, 0 or 1, and those
 * that take a size expect it in bytes. The last test covers simple callbacks and the object that
 * wraps a plain routine as a method.
 */
#include "runtime/Collation.h"

#include "runtime/AppelRoutine.h"
#include "runtime/Comparai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using collation::Mode;

TEST(Collation, CaseIgnoredThenBaseLetterThenAccent)
{
    struct Case {
        const char* a;
        const char* b;
        // Word mode first passes over hyphens and apostrophes, so a-c is read as ac and sorts
        // after ab. String mode treats the hyphen as a symbol placed before the letters, so a-b
        // sorts before ab.
        Mode mode;
        int expected;
    };
    // Accents count only when the base letters of the whole text tie: é alone sorts after e, yet
    // été sorts before etz because e comes before z in the third place.
    const Case cases[] = {
        {"ABC", "abc", Mode::String, 0},
        {"\xC9t\xE9", "\xE9T\xC9", Mode::String, 0},     // Été / éTÉ
        {"abc", "abd", Mode::String, -1},
        {"ab", "abc", Mode::String, -1},
        {"", "a", Mode::String, -1},
        {"e", "\xE9", Mode::String, -1},                 // e < é
        {"\xE9", "\xE8", Mode::String, -1},              // é < è
        {"\xE8", "\xEA", Mode::String, -1},              // è < ê
        {"\xEA", "\xEB", Mode::String, -1},              // ê < ë
        {"\xE9t\xE9", "etz", Mode::String, -1},          // base letters first
        {"c\xF4te", "cote", Mode::String, 1},
        {"\xE7", "d", Mode::String, -1},                 // ç with c, before d
        {"\xE6", "ae", Mode::String, 1},                 // æ expands to ae
        {"\xE6", "af", Mode::String, -1},
        {"\x9C" "uf", "oeuf", Mode::String, 1},          // œuf after oeuf
        {"stra\xDF" "e", "strasse", Mode::String, 1},
        {"z", "\xFE", Mode::String, -1},                 // thorn after z
        {"9", "a", Mode::String, -1},
        {" ", "0", Mode::String, -1},
        {"a-b", "ab", Mode::String, -1},                  // hyphen is a symbol
        {"a-b", "ab", Mode::Word, 1},                     // ignored, then after
        {"a-c", "ab", Mode::Word, 1},
        {"l'\xEEle", "lile", Mode::Word, 1},
        {"l'\xEEle", "lima", Mode::Word, -1},
        {"a-b", "a'b", Mode::Word, 1},                    // string sort decides
        {"a-b", "a-b", Mode::Word, 0},
        {"\x8A", "s", Mode::String, 1},                   // Š after s
        {"\xB2", "2", Mode::String, 1},                   // ² after 2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(collation::compare(c.a, c.b, c.mode), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(collation::compare(c.b, c.a, c.mode), -c.expected) << c.b << " / " << c.a;
        // std::string::compare promises only a sign, so the next line reduces it to -1, 0 or 1
        // before comparing.
        const int parCle = collation::sortKey(c.a, c.mode).compare(collation::sortKey(c.b, c.mode));
        EXPECT_EQ((parCle > 0) - (parCle < 0), c.expected) << "sort key " << c.a << " / " << c.b;
    }
}

TEST(Collation, SortsAFrenchList)
{
    // No two entries compare equal, which matters because std::sort does not keep the order of
    // equal elements.
    std::vector<std::string> mots = {"\xE9t\xE9", "Etage", "eta", "\xC9T\xC9S", "ete", "Zoe", "abeille", "\xE0 c\xF4t\xE9"};
    std::sort(mots.begin(), mots.end(), [](const std::string& a, const std::string& b) {
        return collation::compare(a, b) < 0;
    });
    // The space sorts before letters, so the phrase comes before abeille, and the capital of Etage
    // does not move it from between eta and ete.
    const std::vector<std::string> attendu = {"\xE0 c\xF4t\xE9", "abeille", "eta", "Etage", "ete", "\xE9t\xE9",
                                              "\xC9T\xC9S", "Zoe"};
    EXPECT_EQ(mots, attendu);
}

// Builds a fixed-size field: a length byte, the characters, then zeros. The text must fit in
// taille - 1 characters; a longer one would make replace() lengthen the field.
std::string Courte(const std::string& s, std::size_t taille)
{
    std::string r(taille, '\0');
    r[0] = static_cast<char>(s.size());
    r.replace(1, s.size(), s);
    return r;
}

TEST(Comparai, ComparatorsReturnOnlyMinusOneZeroOne)
{
    const unsigned char o1 = 3, o2 = 250;
    // Bytes compare as unsigned: a signed reading would turn 250 into -6 and reverse the result.
    EXPECT_EQ(ComparerOctets(&o1, &o2), -1);
    EXPECT_EQ(ComparerOctets(&o2, &o1), 1);
    EXPECT_EQ(ComparerOctetsInverse(&o1, &o2), 1);
    EXPECT_EQ(ComparerOctets(&o1, &o1), 0);

    const std::string a = Courte("ABC", 11), b = Courte("abc", 11), c = Courte("abd", 11);
    EXPECT_EQ(ComparerChainesCourtes(a.data(), b.data(), 11), 0);
    EXPECT_EQ(ComparerChainesCourtes(a.data(), c.data(), 11), -1);
    // A length byte beyond the field is read as the field's length.
    std::string longue = Courte("abcdz", 11);
    longue[0] = char(200);
    // The length of 200 is cut to 10, the room left in an 11-byte field, so the padding zeros
    // become part of the text. The expected string needs an explicit count because it contains
    // those zeros.
    EXPECT_EQ(ComparerChainesCourtes(longue.data(), Courte(std::string("abcdz\0\0\0\0\0", 10), 11).data(), 11), 0);

    const uint32_t u1 = 1, u2 = 0xFFFFFFFFu;
    EXPECT_EQ(ComparerCardinaux(&u1, &u2), -1);
    const int32_t i1 = 1, i2 = -1;
    EXPECT_EQ(ComparerEntiers(&i1, &i2), 1);
    EXPECT_EQ(ComparerEntiers32(&i2, &i1), -1);
    const unsigned char b1[] = {1, 2, 200}, b2[] = {1, 2, 3};
    EXPECT_EQ(ComparerBlocs(b1, b2, 3), 1);
    EXPECT_EQ(ComparerBlocs(b1, b2, 0), 0);
    const uint32_t w1[] = {5, 1}, w2[] = {5, 2};
    // The size is in bytes, so 8 covers both numbers; with 4, only the equal first pair is
    // compared.
    EXPECT_EQ(ComparerBlocsCardinaux(w1, w2, 8), -1);
    EXPECT_EQ(ComparerBlocsCardinaux(w1, w2, 4), 0);
}

TEST(Comparai, RealsCompareWithTolerance)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The tolerance grows with the values: at 1e6 a gap of 1e-7 is ignored, while 2e-12 is enough
    // to separate a number from 0. NaN against 5 and the two opposite infinities also give 0, so
    // that result does not prove equal values.
    struct Case {
        double a, b;
        int expected;
    } cases[] = {
        {1, 1 + 5e-13, 0}, {0, 2e-12, -1}, {nan, 5, 0}, {inf, inf, 0}, {inf, -inf, 0},
        {inf, 1e300, 1}, {-inf, 0, -1}, {1e6, 1e6 + 1e-7, 0}, {1e6, 1e6 + 1e-5, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComparerReels(&c.a, &c.b, 8), c.expected) << c.a << " " << c.b;
    }
    const double x[] = {1, 2}, y[] = {1, 3};
    EXPECT_EQ(ComparerBlocsReels(x, y, 16), -1);
}

int32_t Double(void* p)
{
    return *static_cast<int32_t*>(p) * 2;
}

TEST(Comparai, CallbacksAndRoutineAsMethod)
{
    int32_t compteur = 0;
    EXPECT_EQ(CompterAppel(&compteur), 0);
    EXPECT_EQ(CompterAppel(&compteur), 0);
    // The callback counts through the pointer it is given, so two calls leave 2, while its return
    // value stays 0.
    EXPECT_EQ(compteur, 2);
    EXPECT_TRUE(ToujoursVrai(nullptr));

    TAppelRoutine appel(&Double);
    int32_t v = 21;
    EXPECT_EQ(appel.Appeler(&v), 42);
    TypeMethodeAppel m;
    appel.CommeMethode(m);
    // The method form reduces the routine's number to a truth value: 42 gives true, and 0 gives
    // false below.
    EXPECT_TRUE(m(&v));
    v = 0;
    EXPECT_FALSE(m(&v));
}

} // namespace
