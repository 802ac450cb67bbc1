/*
 * Checks text conversion between code pages, UTF-8 and UTF-16, line-break conversion and the
 * lower-level platform helpers. A TChaineUnicode takes its text in one form and computes the other
 * on request; Etat() follows this, with 0 after a code page text is set, 1 after a UTF-8 text and
 * 2 once both forms are valid. TChaineUnicode reports an unknown code page by an exception,
 * whereas the platform functions return a result code. Non-ASCII bytes are written as escapes, so
 * the expected values do not depend on the encoding of the source.
 */
#include "runtime/ChaineUnicode.h"
#include "runtime/RetourChariot.h"
#include "runtime/SysUtils.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(ChaineUnicode, NewObjectGivesEmptyTextsWithoutConversion)
{
    TChaineUnicode c;
    EXPECT_EQ(c.Etat(), 2);
    EXPECT_EQ(c.GetChaineUTF8(), "");
    EXPECT_EQ(c.GetChaine(999), ""); // nothing to convert: no error
    EXPECT_EQ(c.GetChaine(1252), "");
}

TEST(ChaineUnicode, LazyFormsAndBestFit)
{
    TChaineUnicode c;
    c.SetChaine(1252, "\xE9");
    EXPECT_EQ(c.Etat(), 0);
    EXPECT_EQ(c.GetChaineUTF8(), "\xC3\xA9");
    EXPECT_EQ(c.Etat(), 2);
    // ASCII has no é, so the nearest letter is returned. The stored text must not be degraded by
    // this: the state stays at 2 and the next two calls still give the accented letter.
    EXPECT_EQ(c.GetChaine(20127), "e");
    EXPECT_EQ(c.Etat(), 2);
    EXPECT_EQ(c.GetChaineUTF8(), "\xC3\xA9");
    EXPECT_EQ(c.GetChaine(1252), "\xE9");

    c.SetChaineUTF8("\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(c.Etat(), 1);
    EXPECT_EQ(c.GetChaine(1252), "\x80");
    // The euro sign has no near equivalent in ASCII and becomes a question mark.
    EXPECT_EQ(c.GetChaine(20127), "?");
    EXPECT_EQ(c.GetChaine(1250), "\x80");
}

TEST(ChaineUnicode, ClassConversions)
{
    EXPECT_EQ(TChaineUnicode::VersUnicode("\xE9", 20127), u"?");
    EXPECT_EQ(TChaineUnicode::VersUnicode("a\xE9", 1252), u"a\u00E9");
    EXPECT_EQ(TChaineUnicode::DepuisUnicode(u"\u20AC", 20127), "?");
    // Best fit covers more than accents: the curly apostrophe, É, the left guillemet, the no-break
    // space and the fullwidth A each get a plain ASCII counterpart.
    EXPECT_EQ(TChaineUnicode::DepuisUnicode(u"\u2019\u00C9\u00AB\u00A0\uFF21", 20127), "'E< A");
    EXPECT_EQ(TChaineUnicode::VersUTF8("\xE9t\xE9", 1252), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(TChaineUnicode::DepuisUTF8("\xC3\xA9t\xC3\xA9", 1252), "\xE9t\xE9");
    // These bytes are not valid UTF-8, which shows that the text is passed through without being
    // decoded.
    EXPECT_EQ(TChaineUnicode::VersUTF8("\xFF\xFE", 65001), "\xFF\xFE"); // unchanged for UTF-8
    EXPECT_EQ(TChaineUnicode::DepuisUTF8("\xC3\xA9", 65001), "\xC3\xA9");
    // Through iconv: Cyrillic in 1251, Polish in 1250, Japanese in 932.
    EXPECT_EQ(TChaineUnicode::VersUnicode("\xC0", 1251), u"\u0410");
    EXPECT_EQ(TChaineUnicode::DepuisUnicode(u"\u0142", 1250), "\xB3");
    EXPECT_EQ(TChaineUnicode::DepuisUnicode(u"\u0410", 1252), "?");
    EXPECT_EQ(TChaineUnicode::VersUTF8("\x82\xA0", 932), "\xE3\x81\x82");
    EXPECT_EQ(TChaineUnicode::DepuisUnicode(u"a\u4E00", 1251), "a?");
}

TEST(ChaineUnicode, UnknownCodePageRaisesWithItsText)
{
    try {
        TChaineUnicode::VersUnicode("abc", 999);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        // The message is in Windows-1252. The literal is split after the escape because a hex
        // escape takes every hex digit that follows, and the final e is one.
        EXPECT_EQ(e.message(), "La page de code 999 n'est pas install\xE9" "e");
    }
    EXPECT_THROW(TChaineUnicode::DepuisUnicode(u"abc", 999), EConvertError);
    EXPECT_THROW(TChaineUnicode::VersUTF8("abc", -5), EConvertError);

    // The form being computed is left unchanged.
    TChaineUnicode c;
    c.SetChaineUTF8("abc");
    EXPECT_THROW(c.GetChaine(999), EConvertError);
    EXPECT_EQ(c.GetChaineUTF8(), "abc");
}

TEST(RetourChariot, ConversionsPerKind)
{
    // Holds the three kinds of line break once each; the CR LF pair has to count as a single
    // break.
    const std::string entree = "a\rb\nc\r\nd";
    struct Cas {
        uint8_t genre;
        std::string attendu;
    } cas[] = {
        {RC_CRLF, "a\r\nb\r\nc\r\nd"}, {RC_LF, "a\nb\nc\nd"},       {RC_CR, "a\rb\rc\rd"},
        {RC_BR, "a<BR/>b<BR/>c<BR/>d"}, {RC_SlashN, "a\\nb\\nc\\nd"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ConvertirRetoursChariot(entree, c.genre), c.attendu) << int(c.genre);
    // The pair is matched before the lone CR, so three characters give two breaks.
    EXPECT_EQ(ConvertirRetoursChariot("\r\n\r", RC_LF), "\n\n");
    // Conversion works one way: the text forms it can produce are not recognised as line breaks on
    // input.
    EXPECT_EQ(ConvertirRetoursChariot("x<BR/>y\\n", RC_CRLF), "x<BR/>y\\n");
    EXPECT_EQ(LibelleRetourChariot(RC_CRLF), "\r\n");
    EXPECT_EQ(LibelleRetourChariot(RC_SlashN), "\\n");
    EXPECT_THROW(ConvertirRetoursChariot("a", 5), ERangeError);

    TChaineUnicode t;
    t.SetChaine(1252, "a\nb");
    EXPECT_EQ(t.GetChaineUTF8(), "a\nb"); // both forms valid
    // Both stored forms have to change together, or the two getters would return different texts.
    t.ConvertirRetoursChariot(RC_BR);
    EXPECT_EQ(t.GetChaine(1252), "a<BR/>b");
    EXPECT_EQ(t.GetChaineUTF8(), "a<BR/>b");
}

TEST(CodePageHelpers, Windows1252AndLatin1)
{
    // Byte 0x81 has no character in Windows-1252 and maps to the control code U+0081, which lets
    // it survive the round trip checked below.
    EXPECT_EQ(platform::windows1252ToUtf8("\x80\xE9\x81"), "\xE2\x82\xAC\xC3\xA9\xC2\x81");
    // Each character that cannot be represented gives one question mark, whatever its length:
    // three bytes for the first, four for the second.
    EXPECT_EQ(platform::utf8ToWindows1252("\xE2\x82\xAC\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80"), "\x80\xE9??");
    EXPECT_EQ(platform::utf8ToWindows1252("\xC3"), "?"); // truncated sequence
    EXPECT_EQ(platform::windows1252ToLatin1WithReferences("caf\xE9 \x80 \x92 &"), "caf\xE9 &#8364; &#8217; &");
    // References are decoded, in decimal or hex, for characters Windows-1252 has but Latin-1
    // lacks. The one for é stays as text since Latin-1 has that letter, as does 9731, which
    // neither set has.
    EXPECT_EQ(platform::latin1ToWindows1252("caf\xE9 &#8364; &#x2019; &#233; &#9731; \x85"),
              "caf\xE9 \x80 \x92 &#233; &#9731; ?");
    for (int b = 0; b < 256; ++b) {
        // Built with an explicit length, so that byte 0 gives a one-character string and not an
        // empty one.
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(platform::utf8ToWindows1252(platform::windows1252ToUtf8(one)), one) << b;
        EXPECT_EQ(platform::latin1ToWindows1252(platform::windows1252ToLatin1WithReferences(one)), one) << b;
    }
}

} // namespace

namespace {

TEST(ChaineUnicode, ErrorTextComesThroughTheResourceStrings)
{
    // The number is formatted into the replaced text, so the message is looked up when the error
    // is raised.
    TRemplacementChaineRessource r(ChaineUnicode_RS_PageDeCodeInconnue_D, "Code page %d is not installed");
    try {
        TChaineUnicode::VersUnicode("x", 999);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "Code page 999 is not installed");
    }
}

} // namespace

namespace {

TEST(CodePageHelpers, IconvReplacesWhatItCannotConvert)
{
    std::u16string w;
    // Shift-JIS: a lead byte with a byte that cannot follow it, and a lead
    // byte cut at the end.
    ASSERT_EQ(platform::toUtf16(932, "\x82 b\x82", w), platform::CodePageResult::Ok);
    // A bad lead byte uses up only itself: the space after it is kept.
    EXPECT_EQ(w, u"\uFFFD b\uFFFD");
    std::string s;
    // A character outside the BMP counts once; a lone surrogate too.
    ASSERT_EQ(platform::fromUtf16(1251, u"a\U0001F600b\xD800", s), platform::CodePageResult::Ok);
    EXPECT_EQ(s, "a?b?");
    EXPECT_TRUE(platform::codePageAvailable(0));
    EXPECT_TRUE(platform::codePageAvailable(28605));
    EXPECT_FALSE(platform::codePageAvailable(999));
    EXPECT_EQ(platform::toUtf16(-1, "x", w), platform::CodePageResult::UnknownCodePage);
}

} // namespace
