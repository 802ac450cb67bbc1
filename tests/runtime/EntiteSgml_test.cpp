/*
 * Checks the replacement of character entities by numbers, names or plain characters, and a lock
 * that guards a section between threads. The entity tables convert texts in both directions and
 * raise EConvertError on a malformed reference. A fragment uses such a table to read and write its
 * content in several code pages, either as markup or as plain text. The expected bytes are spelled
 * as escapes, so they do not depend on the encoding of the source.
 */
#include "runtime/EntiteHtml.h"
#include "runtime/EntiteSgml.h"
#include "runtime/FragmentSgml.h"
#include "runtime/SectionCritique.h"
#include "runtime/SysUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Gives back a fixed text when nothing was raised, so that a missing exception shows up as a wrong
// message. Any other type of exception passes through and fails the test.
std::string messageDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EConvertError& e) {
        return e.message();
    }
    return "(pas d'exception)";
}

TEST(EntitesSgml, NamedToNumeric)
{
    TEntitesSgml t;
    EXPECT_EQ(t.Nombre(), 4);
    EXPECT_EQ(t.NommeesEnNumeriques("a&lt;b"), "a&#60;b");
    EXPECT_EQ(t.NommeesEnNumeriques("&#233;"), "&#233;");
    EXPECT_EQ(t.NommeesEnNumeriques("&quot;x&quot;&amp;"), "&#34;x&#34;&#38;");
    // The position counts from 1 and is that of the ampersand. The literal is split after \xE9
    // because the 'e' that follows would be read as another hexadecimal digit.
    EXPECT_EQ(messageDe([&] { t.NommeesEnNumeriques("AT&T"); }),
              "Une entit\xE9 n'est pas termin\xE9" "e dans la cha\xEEne 'AT&T' \xE0 la position 3");
    EXPECT_EQ(messageDe([&] { t.NommeesEnNumeriques("x&foo;"); }), "L'entit\xE9 '&foo;' est inconnue");
    EXPECT_EQ(messageDe([&] { t.NommeesEnNumeriques("&#70000;"); }),
              "L'entit\xE9 '&#70000;' est invalide, cha\xEEne '&#70000;', position 1");
    EXPECT_THROW(t.NommeesEnNumeriques("&#x;"), EConvertError);
    EXPECT_THROW(t.NommeesEnNumeriques("&#-1;"), EConvertError);
    EXPECT_THROW(t.NommeesEnNumeriques("&eacute;"), EConvertError); // not an SGML entity
}

TEST(EntitesHtml, TableAndNumericToNamed)
{
    TEntitesHtml h;
    EXPECT_EQ(h.Nombre(), 252);
    uint32_t code = 0;
    // The table is also searched backwards, from the name to its code.
    ASSERT_TRUE(h.CleDeValeur("&euro;", code));
    EXPECT_EQ(code, 8364u);
    EXPECT_EQ(h.Valeur(9830), "&diams;");
    EXPECT_EQ(h.Valeur(913), "&Alpha;");
    EXPECT_EQ(h.Valeur(8465), "&image;");
    EXPECT_EQ(h.NumeriquesEnNommees("&#233;"), "&eacute;");
    // A code without a name in the table stays numeric.
    EXPECT_EQ(h.NumeriquesEnNommees("&#65;"), "&#65;");
    // In this direction a lone ampersand is ordinary text, whereas NommeesEnNumeriques takes it
    // for the start of an entity and raises.
    EXPECT_EQ(h.NumeriquesEnNommees("a & b &#38;"), "a & b &amp;");
    EXPECT_EQ(messageDe([&] { h.NumeriquesEnNommees("x&#12"); }),
              "Une entit\xE9 n'est pas termin\xE9" "e dans la cha\xEEne 'x&#12' \xE0 la position 2");
    EXPECT_EQ(h.NommeesEnNumeriques("caf&eacute; &hearts;"), "caf&#233; &#9829;");
    EXPECT_EQ(h.NumeriquesEnNommeesUnicode(u"\u00E9&#8364;"), u"\u00E9&euro;");
}

TEST(FragmentSgml, ConversionsThroughTheHtmlTable)
{
    TEntitesHtml h;
    // The fragment is lent the table by pointer, so the table is declared first and outlives it.
    TFragmentSgml f(&h);
    f.SetChaine(1252, "caf&eacute;");
    EXPECT_EQ(f.GetChaineUTF8(), "caf\xC3\xA9");
    EXPECT_EQ(TFragmentSgml::VersUnicodeAvecEntites(h, "caf&eacute;", 1252), u"caf\u00E9");

    f.SetChaine(1252, "a&amp;b");
    EXPECT_EQ(f.GetChaineUTF8(), "a&amp;b"); // the markup character stays escaped
    EXPECT_EQ(f.GetTexteUTF8(), "a&b");
    EXPECT_EQ(f.GetTexte(1252), "a&b");

    f.SetChaineUTF8("1 \xE2\x82\xAC");
    // 20127 is US-ASCII, which has no euro sign, so the character goes out as an entity;
    // Windows-1252 has it, as the byte 0x80.
    EXPECT_EQ(f.GetChaine(20127), "1 &euro;");
    EXPECT_EQ(f.GetChaine(1252), "1 \x80");
    f.SetChaineUTF8("\xE2\x98\x83 \xC3\xA9\xE2\x98\x83"); // snowman has no name
    // What the code page cannot hold becomes a named entity if the table has one, and otherwise a
    // number.
    EXPECT_EQ(f.GetChaine(1252), "&#9731; \xE9&#9731;");
    EXPECT_EQ(f.GetChaine(20127), "&#9731; &eacute;&#9731;");

    TNoeudTexteSgml n(&h, 7);
    EXPECT_EQ(n.Valeur(), 7);
    n.SetChaine(1252, "&lt;&eacute;&gt;");
    EXPECT_EQ(n.GetChaineUTF8(), "&lt;\xC3\xA9&gt;");
    EXPECT_EQ(n.GetTexteUTF8(), "<\xC3\xA9>");

    TFragmentSgml sansTable(nullptr);
    // Without a table the entity is left as plain text, while the byte 0xE9 is still converted
    // from its code page.
    sansTable.SetChaine(1252, "&eacute;\xE9");
    EXPECT_EQ(sansTable.GetTexteUTF8(), "&eacute;\xC3\xA9");
}

TEST(EntitesXml, Decoding)
{
    // One pass only: the "&lt;" that appears once "&amp;" is decoded must not be decoded in its
    // turn.
    EXPECT_EQ(DecoderEntitesXml("&amp;lt;"), "&lt;");
    EXPECT_EQ(DecoderEntitesXml("&lt;&gt;&quot;&amp;"), "<>\"&");
    // Unknown names, a lone ampersand and an unfinished entity are copied unchanged, without an
    // exception.
    EXPECT_EQ(DecoderEntitesXml("&eacute; & &am"), "&eacute; & &am");
}

TEST(SectionCritique, ThreadsEnterAndLeave)
{
    static TypeSectionCritique section; // zero-initialised, no set-up
    int compteur = 0;
    std::atomic<int> dedans{0};
    bool chevauchement = false;
    auto travail = [&] {
        for (int i = 0; i < 2000; ++i) {
            EntrerSectionCritique(section);
            EntrerSectionCritique(section); // re-entered by the same thread
            // A count other than 0 means that the other thread is inside too. The counter is
            // atomic so that it can be trusted even if the lock fails.
            if (dedans.fetch_add(1) != 0)
                chevauchement = true;
            ++compteur;
            dedans.fetch_sub(1);
            QuitterSectionCritique(section);
            // Each entry needs its own exit; with one missing, the other thread would wait for
            // ever.
            QuitterSectionCritique(section);
        }
    };
    std::thread a(travail), b(travail);
    a.join();
    b.join();
    // compteur is a plain int, so the 2 x 2000 increments add up only if the section really
    // excludes the other thread.
    EXPECT_EQ(compteur, 4000);
    EXPECT_FALSE(chevauchement);
}

} // namespace
