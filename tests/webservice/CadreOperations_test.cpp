/*
 * Checks the helpers that web service operations use to read input and word refusals, called
 * directly without server or request. Refusals are thrown, so the tests catch them through Message
 * and compare texts, built from the same dictionary keys rather than written out. The conversions
 * of hours and minutes return a code and write their result through a reference, which the tests
 * fill beforehand to see whether it was touched.
 */
#include "webservice/CadreOperations.h"
#include "webservice/Soap.h"
#include "webservice/SvcWAdmin.h"
#include "localisation/Traduction.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Runs f and returns the text of its refusal. A run without refusal is recorded as a failure,
// because the empty text returned then is also a legitimate refusal text. Exceptions of other
// types pass through to the test framework.
std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ERemotableException& e) {
        return e.message();
    }
    ADD_FAILURE() << "aucun refus";
    return {};
}

TEST(ChaineComposee, OneTwoAndFiveKeys)
{
    TypeChaineComposee c;
    ASSERT_TRUE(InitialiserChaineComposee("La cl\xE9 $1 est invalide.", "Les cl\xE9s $1 et $2 sont invalides.",
                                          "Les cl\xE9s $1, $2 et $3 sont invalides.", c));
    struct Cas {
        std::vector<const char*> Cles;
        const char* Texte;
    };
    const Cas cas[] = {
        {{"4"}, "La cl\xE9 4 est invalide."},
        {{"0", "999999"}, "Les cl\xE9s 0 et 999999 sont invalides."},
        {{"4", "7", "9"}, "Les cl\xE9s 4, 7 et 9 sont invalides."},
        {{"4", "7", "9", "12", "15"}, "Les cl\xE9s 4, 7, 9, 12 et 15 sont invalides."},
    };
    // Adding a key changes the composite, so each case works on a copy of the initialised
    // templates. Past three keys, the text between $1 and $2 is repeated and the text before $3 is
    // kept for the last one: "4, 7, 9, 12 et 15".
    for (const Cas& k : cas) {
        TypeChaineComposee copie = c;
        for (const char* cle : k.Cles)
            AjouterAChaineComposee(cle, copie);
        EXPECT_EQ(ChaineComposeeEnTexte(copie), k.Texte);
    }
}

TEST(ChaineComposee, TemplatesWithoutTheirPlaceholdersAreReported)
{
    TypeChaineComposee c;
    // A template must hold its marks in rising order: here $1 is missing from the first, below $2
    // comes before $1, then $3 before $2. A refused set leaves the prefix empty.
    EXPECT_FALSE(InitialiserChaineComposee("sans marque", "$1 $2", "$1 $2 $3", c));
    EXPECT_FALSE(InitialiserChaineComposee("$1", "$2 avant $1", "$1 $2 $3", c));
    EXPECT_EQ(c.Avant1, "");
    EXPECT_FALSE(InitialiserChaineComposee("$1", "$1 $2", "$1 $3 $2", c));
    // A template without text around its marks still works.
    ASSERT_TRUE(InitialiserChaineComposee("$1", "$1$2", "$1$2$3", c));
    AjouterAChaineComposee("a", c);
    AjouterAChaineComposee("b", c);
    EXPECT_EQ(ChaineComposeeEnTexte(c), "ab");
}

TEST(Refus, ModelRefusalIsKeyTextThenCrLfThenServerSuffix)
{
    const std::string suffixe = TraduireCleTexte("SupSvcWImplementationsErreurServeur");
    // A missing key would give an empty text and make the comparisons below pass without proving
    // anything.
    ASSERT_FALSE(suffixe.empty());
    const std::string modele = TraduireCleTexte("EcrSvcWPrincipalErreur413_D");
    ASSERT_NE(modele.find("%d"), std::string::npos);
    EXPECT_EQ(Message([] { LeverRefusModeleSvcW("EcrSvcWPrincipalErreur413_D", {12}); }),
              Format(modele, {12}) + "\r\n" + suffixe);
    // A key error is the formatted text alone; a refusal by the model adds CR LF and the server
    // suffix.
    EXPECT_EQ(Message([] { LeverErreurCleSvcW("EcrSvcWPrincipalErreur413_D", {16}); }), Format(modele, {16}));
    // A key the dictionary lacks gives an empty text.
    EXPECT_EQ(Message([] { LeverErreurCleSvcW("CleInconnueDuDictionnaire"); }), "");

    // Field checks in their order: empty, blanks around, too long (the
    // three keys stand for a field's own).
    const std::string vide = TraduireCleTexte("EcrSvcWPrincipalErreur401");
    const std::string espaces = TraduireCleTexte("EcrSvcWPrincipalErreur403");
    const std::string tropLong = Format(modele, {16});
    // Runs the field check with a limit of 16. A text that passes reaches the throw at the end, so
    // Message always has something to return and "accepte" marks success.
    auto verifier = [](std::string_view t, bool obligatoire) {
        return Message([&] {
            VerifierTexteChampSvcW(t, obligatoire, 16, "EcrSvcWPrincipalErreur401", "EcrSvcWPrincipalErreur403",
                                   "EcrSvcWPrincipalErreur413_D");
            throw ERemotableException("accepte");
        });
    };
    EXPECT_EQ(verifier("", true), vide);
    EXPECT_EQ(verifier("", false), "accepte");
    EXPECT_EQ(verifier(" ABC", false), espaces);
    EXPECT_EQ(verifier("ABC\t", false), espaces);
    // Both too long and preceded by a blank: the blank is reported. Without it, 17 characters are
    // too long and 16 are the most accepted.
    EXPECT_EQ(verifier(" 12345678901234567", false), espaces);
    EXPECT_EQ(verifier("12345678901234567", false), tropLong);
    EXPECT_EQ(verifier("A B", false), "accepte");
    EXPECT_EQ(verifier("1234567890123456", false), "accepte");
    // Blanks are what Trim removes: control characters too, not the
    // no-break space of Windows-1252.
    EXPECT_EQ(verifier("ABC\x01", false), espaces);
    EXPECT_EQ(verifier("\x1F" "ABC", true), espaces);
    EXPECT_EQ(verifier("\xA0" "ABC\xA0", false), "accepte");
    // Blanks alone are not an empty text, even in a required field: the refusal is the one for
    // blanks.
    EXPECT_EQ(verifier("   ", true), espaces);
    EXPECT_EQ(verifier(" ", false), espaces);
    // A large text: its blanks first, then its length.
    const std::string grand(1 << 20, 'x');
    EXPECT_EQ(verifier(grand, true), tropLong);
    EXPECT_EQ(verifier(grand + "\n", true), espaces);
    EXPECT_EQ(verifier("\t" + grand, true), espaces);
}

// The text between the blanks, looked at where it lies, is Trim's: a blank
// is any byte up to the space, control characters included; DEL, the
// no-break space and the other bytes above 0x7F are text.
TEST(Refus, TheTextBetweenTheBlanksIsTrimsWithoutACopy)
{
    struct Cas {
        std::string texte;
        std::size_t debut;   // where the text between the blanks starts
        std::string attendu; // that text
    };
    // The text holding a zero byte is given its length, 10, since a plain literal would stop at
    // the zero. Three blanks lead, so its text starts at 3 and runs for 5 bytes, with the inner
    // control characters kept.
    std::vector<Cas> cas = {
        {"", 0, ""},
        {" ", 0, ""},
        {"\r\n", 0, ""},
        {"a", 0, "a"},
        {" a", 1, "a"},
        {"a ", 0, "a"},
        {" a b ", 1, "a b"},
        {std::string("\t\x01 a\x1F\x00 b \x20", 10), 3, std::string("a\x1F\x00 b", 5)},
        {"\x7F", 0, "\x7F"},
        {"\xFF\x80", 0, "\xFF\x80"},
        {"\xA0" "a\xA0", 0, "\xA0" "a\xA0"},
        {"\x01x\x02", 1, "x"},
    };
    // Goes through all 256 byte values, once around a word and once doubled on its own, so the
    // limit at 0x20 is checked on both sides.
    for (int c = 0; c < 256; ++c) {
        const std::string octet(1, static_cast<char>(c));
        const bool blanc = c <= 0x20;
        cas.push_back({octet + "mot" + octet, blanc ? 1u : 0u, blanc ? "mot" : octet + "mot" + octet});
        cas.push_back({octet + octet, 0, blanc ? "" : octet + octet});
    }
    for (const Cas& c : cas) {
        SCOPED_TRACE(::testing::PrintToString(c.texte));
        const std::string_view vue = SansBlancsAutourSvcW(c.texte);
        EXPECT_EQ(std::string(vue), c.attendu);
        EXPECT_EQ(BlancsAutourSvcW(c.texte), c.attendu.size() != c.texte.size());
        // Not a copy: the view lies in the text itself.
        if (!vue.empty()) {
            EXPECT_EQ(vue.data(), c.texte.data() + c.debut);
        }
    }
}

TEST(ConvertirChaineEnPas, HourValuesOnAGridOfTwoPlacesPerHour)
{
    struct Cas {
        const char* Texte;
        int32_t Minimum, Maximum;
        int Code;
        int32_t Pas; // -77: left unchanged
    };
    // The result is hours times 2, and the limits count places, not hours: "12" gives 24 and fits
    // a maximum of 24, while "30" gives 60, is cut to 24 and returns 2. Code 1 is the same at the
    // minimum. Code 4 means off the grid, rounded down: "1:20" is 2.67 places, hence 2. Code 3 is
    // a text that cannot be read, and an empty text is accepted without writing anything.
    const Cas cas[] = {
        {"1,5", 0, 100, 0, 3},
        {"1.5", 0, 100, 0, 3},
        {"1:30", 0, 100, 0, 3},
        {"1h30", 0, 100, 0, 3},
        {"  2  ", 0, 100, 0, 4},
        {"+2", 0, 100, 0, 4},
        {"0", 0, 100, 0, 0},
        {"1:20", 0, 100, 4, 2},
        {"1,25", 0, 100, 4, 2},
        {"2,125", 0, 100, 3, -77},
        {"1:60", 0, 100, 3, -77},
        {"1:30:00", 0, 100, 3, -77},
        {"abc", 0, 100, 3, -77},
        {"-1", 0, 100, 1, 0},
        {"-1", -10, 100, 0, -2},
        {"30", 0, 24, 2, 24},
        {"12", 0, 24, 0, 24},
        {"", 0, 100, 0, -77},
        {"   ", 0, 100, 0, -77},
        {"99999999999999999999", 0, 2147483647, 2, 2147483647},
        {"-99999999999999999999", -2147483647, 0, 1, -2147483647},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Texte);
        int32_t pas = -77;
        EXPECT_EQ(ConvertirChaineEnPas(c.Texte, c.Minimum, c.Maximum, pas, 2), c.Code);
        // Rows expecting code 3 compare the code only. The empty texts, with code 0, do check that
        // -77 is still there.
        if (c.Pas != -77 || c.Code == 0) {
            EXPECT_EQ(pas, c.Pas);
        }
    }
    int32_t pas = 0;
    // A quarter of an hour fits a grid of four places, 1.25 times 4 being 5, but not a grid of
    // two, where it makes 2.5.
    EXPECT_EQ(ConvertirChaineEnPas("1:15", 0, 100, pas, 4), 0);
    EXPECT_EQ(pas, 5);
    EXPECT_EQ(ConvertirChaineEnPas("1:15", 0, 100, pas, 2), 4);
}

TEST(ConvertirChaineEnMinutes, DurationsAsHoursAndMinutes)
{
    struct Cas {
        const char* Texte;
        int Code;
        int32_t Minutes; // -77: left unchanged
    };
    // Minutes stop at 59, and nothing may follow them. A number too large is refused with 3 here,
    // not brought back to a limit as for places.
    const Cas cas[] = {
        {"1h30", 0, 90}, {"1:30", 0, 90}, {"2", 0, 120}, {" 0h05 ", 0, 5}, {"-1h30", 0, -90},
        {"+1h", 0, 60},  {"1:75", 3, -77}, {"1:60", 3, -77}, {"1h30m", 3, -77}, {"", 0, -77},
        {"99999999999", 3, -77},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Texte);
        int32_t m = -77;
        EXPECT_EQ(ConvertirChaineEnMinutes(c.Texte, m), c.Code);
        if (c.Code == 0) {
            EXPECT_EQ(m, c.Minutes);
        }
    }
}

TEST(Admin, VersionNamesTheProductAndItsFourParts)
{
    ASSERT_FALSE(TraduireCleTexte("SupVersionServiceWeb").empty());
    EXPECT_EQ(TSvcWAdmin::Version(), TraduireCleTexte("SupVersionServiceWeb") + " QUARZEL 2008 - 0.7.2");
}

} // namespace
