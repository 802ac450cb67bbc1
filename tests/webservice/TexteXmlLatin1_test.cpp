#include "webservice/Soap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The one XML escaper in its three forms, on every character where the
// forms part: the answers' content, an attribute value, the fallback fault
// the HTTP layer writes.
TEST(TexteXmlLatin1, EachFormKeepsItsOwnAnswerForTheCharactersWhereTheyPart)
{
    struct Cas {
        const char* Texte;
        const char* Contenu;
        const char* Attribut;
        const char* Secours;
    };
    const Cas cas[] = {
        {"a&b", "a&amp;b", "a&amp;b", "a&amp;b"},
        {"<>", "&lt;&gt;", "&lt;&gt;", "&lt;&gt;"},
        {"\"", "\"", "&quot;", "&quot;"},
        {"'", "'", "'", "&apos;"},
        {"\r", "&#13;", "&#13;", "\r"},
        {"\n", "\n", "&#10;", "\n"},
        {"\t", "\t", "&#9;", "\t"},
        {"\x01\x1F", "??", "??", "??"},
        {"\x80\x9C", "&#8364;&#339;", "&#8364;&#339;", "&#8364;&#339;"},
        // The bytes Windows-1252 leaves undefined.
        {"\x81\x8D\x8F\x90\x9D", "&#129;&#141;&#143;&#144;&#157;", "&#129;&#141;&#143;&#144;&#157;",
         "\x81\x8D\x8F\x90\x9D"},
        {"\xE9t\xE9 \xA0", "\xE9t\xE9 \xA0", "\xE9t\xE9 \xA0", "\xE9t\xE9 \xA0"},
        {"", "", "", ""},
        // Runs written as they are between the characters that are not.
        {"ab<cd>e&", "ab&lt;cd&gt;e&amp;", "ab&lt;cd&gt;e&amp;", "ab&lt;cd&gt;e&amp;"},
        {"x\x9Cy\x81z\"w", "x&#339;y&#129;z\"w", "x&#339;y&#129;z&quot;w", "x&#339;y\x81z&quot;w"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Texte);
        EXPECT_EQ(TexteXmlLatin1(c.Texte), c.Contenu);
        EXPECT_EQ(TexteXmlLatin1(c.Texte, FormeTexteXml::Attribut), c.Attribut);
        EXPECT_EQ(TexteXmlLatin1(c.Texte, FormeTexteXml::FauteDeSecours), c.Secours);
    }
}

} // namespace
