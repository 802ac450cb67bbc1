/*
 * Pins down, byte for byte, the text that the formatting, number, date and case helpers produce in
 * French settings: a decimal comma, 0xA0 between thousands, day before month, Windows-1252
 * accents. Tables of cases feed Format and FloatToStr, and a failing row prints its format or
 * value; the remaining tests check calls one by one. Malformed input is expected to raise
 * EConvertError, while StrToIntDef returns its fallback instead.
 */
#include "runtime/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FormatCase {
    const char* fmt;
    std::string expected;
    // An initializer_list just points at its elements. Brace-initializing a local array keeps them
    // alive as long as the array; building the rows in a std::vector would leave the lists
    // dangling.
    std::initializer_list<FormatArg> args;
};

TEST(Format, MatchesDelphiOnTableOfCases)
{
    const std::string s = "abc";
    // Arguments are consumed in order unless an index resets the position: "%0:s-%s" takes
    // argument 0, then 1. A star takes its number from the list first, so {4, 7} prints 7 in width
    // 4. The split literals around \xA0 stop the hex escape from swallowing the digits that
    // follow.
    const FormatCase cases[] = {
        {"%s", "abc", {s}},
        {"%d", "-42", {-42}},
        {"%5d", "   42", {42}},
        {"%-5d|", "42   |", {42}},
        {"%.4d", "0042", {42}},
        {"%.4d", "-0042", {-42}},
        {"%x", "FF", {255}},
        {"%.4x", "00FF", {255}},
        {"%x", "FFFFFFFF", {-1}},
        {"%-5s|", "ab   |", {"ab"}},
        {"%5s", "   ab", {"ab"}},
        {"%.2s", "ab", {"abcdef"}},
        {"%.2f", "3,14", {3.14159}},
        {"%f", "2,50", {2.5}},
        {"%.0f", "3", {2.5001}},
        {"%g", "0,1", {0.1}},
        {"%e", "1,00000000000000E+003", {1000.0}},
        {"%.3e", "1,23E-005", {0.0000123}},
        {"%n", "1\xA0" "234\xA0" "567,89", {1234567.891}},
        {"%%", "%", {}},
        {"100%%", "100%", {}},
        {"%1:s %0:s", "b a", {"a", "b"}},
        {"%0:s-%s", "a-b", {"a", "b"}},
        {"%*d", "   7", {4, 7}},
        {"%.*f", "1,500", {3, 1.5}},
        {"%d %s", "3 pommes", {3, "pommes"}},
        {"%u", "4294967295", {-1}},
        {"%D", "5", {5}},
        {"[%s]", "[c]", {'c'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
}

TEST(Format, RaisesOnBadSpecifiersAndArguments)
{
    // Integer, float and text are not converted into one another: 3 is refused for %f just as 1.5
    // is for %d.
    const struct {
        const char* fmt;
        std::initializer_list<FormatArg> args;
    } bad[] = {
        {"%d", {}},            // missing
        {"%s %s", {"a"}},      // missing second
        {"%d", {"texte"}},     // text for an integer
        {"%s", {3}},           // integer for a text
        {"%f", {3}},           // integer for a float
        {"%d", {1.5}},         // float for an integer
        {"%k", {1}},           // unknown type
        {"%", {}},             // truncated
        {"%5", {1}},           // no type
        {"%3:s", {"a"}},       // index beyond the arguments
        {"%*d", {"x", 1}},     // width from a non-integer
    };
    for (const auto& b : bad)
        EXPECT_THROW(Format(b.fmt, b.args), EConvertError) << b.fmt;
}

TEST(FloatToStr, GeneralFifteenDigits)
{
    // Fifteen significant digits are kept: 123456789012345 prints whole, while the sixteen-digit
    // value is rounded and moves to exponent form. At the small end 0.0001 is still plain and
    // 0.00001 becomes 1E-5.
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1.5, "1,5"},
        {-1.5, "-1,5"},
        {100, "100"},
        {0.1, "0,1"},
        {1.0 / 3, "0,333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1,23456789012346E15"},
        {1e20, "1E20"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {0.000001, "1E-6"},
        {2.5e-7, "2,5E-7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.v), c.text) << c.v;
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(StrToNumbers, ParseAndReject)
{
    EXPECT_EQ(StrToInt(" 12 "), 12);
    EXPECT_EQ(StrToInt("-7"), -7);
    EXPECT_EQ(StrToInt("$FF"), 255);
    // 2147483648 is one above the largest 32-bit signed integer, so the fallback comes back.
    EXPECT_EQ(StrToIntDef("2147483648", -1), -1);
    EXPECT_EQ(StrToIntDef("12a", 5), 5);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<long long>::min());
    EXPECT_THROW(StrToInt(""), EConvertError);
    EXPECT_DOUBLE_EQ(StrToFloat("1,25"), 1.25);
    EXPECT_DOUBLE_EQ(StrToFloat("1.25"), 1.25);
    EXPECT_THROW(StrToFloat("1,2,3"), EConvertError);
    EXPECT_THROW(StrToFloat("abc"), EConvertError);
}

TEST(DateTime, DaysFrom18991230)
{
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526);
    int y, m, d;
    // The fraction is the time of day (0.75 is 18:00) and must not shift the date. Packing the
    // parts as yyyymmdd lets one comparison check all three.
    DecodeDate(36526.75, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20000101);
    DecodeDate(-1, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7); // a Saturday
    EXPECT_THROW(EncodeDate(2025, 2, 29), EConvertError);
    TDateTime t = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
    EXPECT_EQ(DateTimeToStr(t), "29/02/2024 13:05:09");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 2, 29)), "29/02/2024");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", t + EncodeTime(0, 0, 0, 7)), "2024-02-29 13:05:09.007");
    EXPECT_EQ(FormatDateTime("d mmmm yyyy", t), "29 f\xE9vrier 2024");
    // After hh, mm means minutes: 05 here, where the month would give 02.
    EXPECT_EQ(FormatDateTime("hh:mm", t), "13:05");
}

TEST(CaseHelpers, AsciiAndWindows1252)
{
    EXPECT_EQ(UpperCase("abc\xE9"), "ABC\xE9");
    EXPECT_EQ(AnsiUpperCase("abc\xE9\x9C\xFF"), "ABC\xC9\x8C\x9F");
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case, so
    // adding 0x20 to the whole range would be wrong.
    EXPECT_EQ(AnsiLowerCase("\xC9\xD7\x8C"), "\xE9\xD7\x9C");
    EXPECT_TRUE(SameText("Matiere", "MATIERE"));
    // SameText folds ASCII letters but not accented ones, so 0xE8 and 0xC8 differ.
    EXPECT_FALSE(SameText("Mati\xE8re", "MATI\xC8RE"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(StringReplaceAll("a{x}b{x}", "{x}", "-"), "a-b-");
}

} // namespace
