// The well-formedness check read many bytes at a time: whatever stops a
// scan (a name's end, a byte of a value or a text) is found at every place
// within the bytes read together, near the end of the text as well, and
// the stacks of the check hold as many elements, attributes and
// declarations as a body brings.
#include "webservice/XmlBienForme.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Faults are worded in Latin-1 whatever the encoding of the checked text, so é is the single byte
// 0xE9 in the expected messages.
const std::string kMalForme = "XML mal form\xE9 : ";

// Filler that shifts what comes after it, or keeps the end of the text away from what comes before
// it.
std::string Apres(size_t n, char c = 'x') { return std::string(n, c); }

// A name of `longueur` letters with ':' where `deuxPoints` says.
std::string Nom(size_t longueur, std::initializer_list<size_t> deuxPoints)
{
    std::string n;
    for (size_t i = 0; i < longueur; ++i)
        n += static_cast<char>('a' + i % 26);
    // A colon replaces a letter, so the length does not change: Nom(4, {1}) is "a:cd". Each
    // position must be below `longueur`.
    for (size_t p : deuxPoints)
        n[p] = ':';
    return n;
}

// A name is good with no colon, or with one that has a character on both sides. For each length
// the test builds every single colon position and every pair of inner-first positions, and puts
// each name in an empty element, in a pair of tags and in an attribute.
TEST(XmlBienForme, QualifiedNamesOfEveryLengthAreCheckedWhereverTheirColonStands)
{
    for (size_t longueur = 1; longueur <= 40; ++longueur) {
        struct Cas {
            std::string Nom;
            bool Bon;
        };
        // At length 1 the second case is a lone ":".
        std::vector<Cas> cas = {{Nom(longueur, {}), true}, {Nom(longueur, {0}), false}};
        // At length 1 the last position is also the first, which is already among the cases.
        if (longueur >= 2)
            cas.push_back({Nom(longueur, {longueur - 1}), false});
        for (size_t p = 1; p + 1 < longueur; ++p) {
            cas.push_back({Nom(longueur, {p}), true});
            // q runs up to the last position, so length 4 gives both "a::d" and "a:c:".
            for (size_t q = p + 1; q < longueur; ++q)
                cas.push_back({Nom(longueur, {p, q}), false});
        }
        for (const Cas& c : cas) {
            const size_t dp = c.Nom.find(':');
            // A good name with a prefix needs that prefix bound, or the check would report an
            // undeclared prefix. A bad name gets no declaration, since its form is the fault
            // expected.
            const std::string declaration =
                c.Bon && dp != std::string::npos ? " xmlns:" + c.Nom.substr(0, dp) + "=\"urn:u\"" : "";
            // The message quotes the whole name and no place, so one expectation serves for all
            // three bodies.
            const std::optional<std::string> attendu =
                c.Bon ? std::nullopt : std::optional<std::string>(kMalForme + "nom qualifi\xE9 mal form\xE9 : " + c.Nom);
            // The name at the end of the text, with fewer bytes after it
            // than are read together; then followed by many.
            for (const std::string& corps :
                 {"<" + c.Nom + declaration + "/>",
                  "<" + c.Nom + declaration + "></" + c.Nom + "><!--" + Apres(40) + "-->",
                  "<r xmlns:" + (dp == std::string::npos || dp == 0 ? std::string("p") : c.Nom.substr(0, dp)) +
                      "=\"urn:u\" " + c.Nom + "=\"v\"" + Apres(longueur % 7, ' ') + "/>"}) {
                SCOPED_TRACE(corps);
                EXPECT_EQ(FauteXmlMalForme(corps, CodageXml::Utf8), attendu);
            }
        }
    }
}

TEST(XmlBienForme, NamesEndAtEveryByteThatIsNotOfANameAndTakeEveryByteThatIs)
{
    // Bytes of a name: letters, digits, "_:.-", and any byte of 0x80 or
    // above (here a UTF-8 "é", or a Latin-1 byte).
    for (size_t longueur = 1; longueur <= 20; ++longueur) {
        // The character under test stands at offset longueur + 1 of the name, so from 2 to 21, and
        // the "b" behind it makes the scan go on past it.
        for (const std::string& lettre : {std::string("Z"), std::string("9"), std::string("_"), std::string("."),
                                          std::string("-"), std::string("\xC3\xA9")}) {
            const std::string nom = "a" + Nom(longueur, {}) + lettre + "b";
            const std::string corps = "<" + nom + " a=\"1\">t</" + nom + ">";
            SCOPED_TRACE(corps);
            EXPECT_EQ(FauteXmlMalForme(corps, CodageXml::Utf8), std::nullopt);
        }
        // The lone byte 0xE9 is a whole letter in Latin-1. In UTF-8 it opens a three-byte
        // sequence, which the "/" after it breaks, and US-ASCII stops at 0x7F.
        const std::string nom = "a" + Nom(longueur, {}) + "\xE9";
        EXPECT_EQ(FauteXmlMalForme("<" + nom + "/>", CodageXml::Latin1), std::nullopt);
        // The fault is placed outside the root element because the name of the root is still being
        // read.
        EXPECT_EQ(FauteXmlMalForme("<" + nom + "/>", CodageXml::Utf8),
                  kMalForme + "s\xE9quence UTF-8 invalide (octet 0xE9) hors de l'\xE9l\xE9ment racine");
        // The literal is cut after \xE9 because a hexadecimal escape takes every hexadecimal digit
        // that follows: without the cut, the "c" would become part of the escape.
        EXPECT_EQ(FauteXmlMalForme("<" + nom + "/>", CodageXml::Ascii),
                  kMalForme + "octet 0xE9 hors de l'encodage d\xE9" "clar\xE9 (US-ASCII) hors de l'\xE9l\xE9ment racine");
        // A byte that ends the name but may not follow it.
        for (const char fin : {'!', '(', ';', '@', '[', '^', '`', '{', '~', '\x7F', '/', ','}) {
            // Even "/" is a fault here, since the filler stands between it and the ">" it would
            // need.
            const std::string corps = "<" + Nom(longueur, {}) + fin + Apres(20) + "/>";
            SCOPED_TRACE(corps);
            // Only the presence of a fault is checked, not its wording.
            EXPECT_NE(FauteXmlMalForme(corps, CodageXml::Utf8), std::nullopt);
        }
    }
}

// The same bytes are put in an attribute value, a text and a comment, because each place has its
// own rules. "&eacute;" is a fault in the first two and plain characters in a comment, "]]>" is a
// fault only in text, and "--" only in a comment.
TEST(XmlBienForme, AByteToLookAtIsFoundAtEveryPlaceOfAValueATextAndAComment)
{
    // A fault of encoding names its place: inside the start tag for a value, inside the element
    // for a text, and also for a comment, which stands within r.
    const std::string dansValeur = " dans la balise de l'\xE9l\xE9ment r";
    const std::string dansTexte = " dans l'\xE9l\xE9ment r";
    struct Cas {
        const char* Nom;
        std::string Octets;
        CodageXml Codage;
        // One expected fault per place, nullopt where the bytes are accepted.
        std::optional<std::string> FauteValeur, FauteTexte, FauteCommentaire;
    };
    // 0xC3 opens a two-byte UTF-8 sequence, and the "(" that follows it in the case is no
    // continuation byte.
    const std::string utf8 = kMalForme + "s\xE9quence UTF-8 invalide (octet 0xC3)";
    const std::string ascii = kMalForme + "octet 0xC3 hors de l'encodage d\xE9" "clar\xE9 (US-ASCII)";
    const Cas cas[] = {
        {"rien", "", CodageXml::Utf8, std::nullopt, std::nullopt, std::nullopt},
        {"tabulation, fin de ligne", "\t\r\n", CodageXml::Utf8, std::nullopt, std::nullopt, std::nullopt},
        {"controle", "\x01", CodageXml::Utf8, kMalForme + "caract\xE8re interdit U+0001",
         kMalForme + "caract\xE8re interdit U+0001", kMalForme + "caract\xE8re interdit U+0001"},
        {"lettre accentuee", "\xC3\xA9", CodageXml::Utf8, std::nullopt, std::nullopt, std::nullopt},
        {"sequence coupee", "\xC3(", CodageXml::Utf8, utf8 + dansValeur, utf8 + dansTexte,
         utf8 + " dans l'\xE9l\xE9ment r"},
        {"latin-1", "\xC3\xFF\x80", CodageXml::Latin1, std::nullopt, std::nullopt, std::nullopt},
        {"us-ascii", "\xC3", CodageXml::Ascii, ascii + dansValeur, ascii + dansTexte, ascii + dansTexte},
        {"reference", "&amp;&#233;", CodageXml::Utf8, std::nullopt, std::nullopt, std::nullopt},
        {"entite inconnue", "&eacute;", CodageXml::Utf8, kMalForme + "entit\xE9 non d\xE9" "finie : &eacute;",
         kMalForme + "entit\xE9 non d\xE9" "finie : &eacute;", std::nullopt},
        {"chevron", "< ", CodageXml::Utf8, kMalForme + "caract\xE8re < dans la valeur de l'attribut a",
         kMalForme + "nom attendu dans une balise", std::nullopt},
        {"apostrophe", "'", CodageXml::Utf8, std::nullopt, std::nullopt, std::nullopt},
        {"crochets", "]]>", CodageXml::Utf8, std::nullopt, kMalForme + "]]> hors d'une section CDATA", std::nullopt},
        {"tirets", "--", CodageXml::Utf8, std::nullopt, std::nullopt, kMalForme + "-- dans un commentaire"},
    };
    // The filler before the bytes grows from 0 to 34. After the 6 bytes of the opening <r a=" they
    // start at offsets 6 to 40 of the body, after <r> at 3 to 37, and after <r><!-- at 7 to 41.
    for (const Cas& c : cas)
        for (size_t avant = 0; avant <= 34; ++avant) {
            SCOPED_TRACE(std::string(c.Nom) + ", after " + std::to_string(avant) + " bytes");
            // Between 0 and 4 bytes follow as well, so the distance to the closing delimiter
            // varies: 7 before gives 2 after.
            const std::string octets = Apres(avant) + c.Octets + Apres(avant % 5);
            EXPECT_EQ(FauteXmlMalForme("<r a=\"" + octets + "\"/>", c.Codage), c.FauteValeur);
            EXPECT_EQ(FauteXmlMalForme("<r>" + octets + "</r>", c.Codage), c.FauteTexte);
            EXPECT_EQ(FauteXmlMalForme("<r><!--" + octets + "--></r>", c.Codage), c.FauteCommentaire);
        }
}

TEST(XmlBienForme, ManyElementsAttributesAndDeclarationsAreHeldAndCheckedAsFew)
{
    // Deeper than the stack kept in place, with more declarations in
    // scope than are looked for one by one.
    std::string corps, fin;
    for (int i = 0; i < 40; ++i) {
        // Each level declares a prefix of its own but also uses p0, bound on the outermost
        // element, so the deepest lookup must reach past 39 later declarations.
        corps += "<p" + std::to_string(i) + ":e xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) +
                 "\" p0:a=\"1\">";
        // The end tag goes in front of those already there, so the innermost element closes first.
        fin = "</p" + std::to_string(i) + ":e>" + fin;
    }
    EXPECT_EQ(FauteXmlMalForme(corps + fin, CodageXml::Utf8), std::nullopt);
    // No level declares q, so the lookup has to fail with all 40 declarations in scope.
    EXPECT_EQ(FauteXmlMalForme(corps + "<q:e/>" + fin, CodageXml::Utf8),
              kMalForme + "pr\xE9" "fixe non d\xE9" "clar\xE9 : q (\xE9l\xE9ment q:e)");
    // The 7 characters cut off are "</p0:e>", which leaves only the outermost element open.
    EXPECT_EQ(FauteXmlMalForme(corps + fin.substr(0, fin.size() - 7), CodageXml::Utf8),
              kMalForme + "fin du texte dans l'\xE9l\xE9ment p0:e");

    // More attributes than are kept in place, a duplicate among them by
    // name or by namespace and local name.
    std::string attributs = " xmlns:x=\"urn:a\" xmlns:y=\"urn:a\"";
    // This gives 40 attributes besides the two declarations: a0 to a19 and x:q0 to x:q19.
    for (int i = 0; i < 20; ++i)
        attributs += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\" x:q" + std::to_string(i) + "=\"\"";
    EXPECT_EQ(FauteXmlMalForme("<r" + attributs + "/>", CodageXml::Utf8), std::nullopt);
    // The same written name twice, with the first one far back among the others.
    EXPECT_EQ(FauteXmlMalForme("<r" + attributs + " a7=\"\"/>", CodageXml::Utf8),
              kMalForme + "attribut en double dans l'\xE9l\xE9ment r : a7");
    // x and y are bound to the same namespace, so y:q7 and x:q7 are written differently but name
    // the same attribute.
    EXPECT_EQ(FauteXmlMalForme("<r" + attributs + " y:q7=\"\"/>", CodageXml::Utf8),
              kMalForme + "attribut en double dans l'\xE9l\xE9ment r : q7 deux fois dans l'espace de noms urn:a");
    // And as few: the duplicate found two by two.
    EXPECT_EQ(FauteXmlMalForme("<r xmlns:x=\"urn:a\" xmlns:y=\"urn:a\" x:q=\"\" y:q=\"\"/>", CodageXml::Utf8),
              kMalForme + "attribut en double dans l'\xE9l\xE9ment r : q deux fois dans l'espace de noms urn:a");
}

TEST(XmlBienForme, ADeclarationIsQuotedInItsFaultOnly)
{
    // Namespaces in XML 1.0 let only the default namespace be declared empty, not a prefix.
    EXPECT_EQ(FauteXmlMalForme("<r xmlns:p=\"\"/>", CodageXml::Utf8),
              kMalForme + "espace de noms vide pour le pr\xE9" "fixe p (xmlns:p=\"\")");
    // This namespace belongs to the prefix xml alone. The prefix é is two bytes in the UTF-8 text
    // and one in the Latin-1 message.
    EXPECT_EQ(FauteXmlMalForme("<r xmlns:\xC3\xA9=\"http://www.w3.org/XML/1998/namespace\"/>", CodageXml::Utf8),
              kMalForme + "l'espace de noms http://www.w3.org/XML/1998/namespace li\xE9 \xE0 un autre pr\xE9" "fixe "
                          "que xml (xmlns:\xE9)");
    // The namespace of xmlns itself may not be declared at all, not even as the default.
    EXPECT_EQ(FauteXmlMalForme("<r xmlns=\"http://www.w3.org/2000/xmlns/\"/>", CodageXml::Utf8),
              kMalForme + "l'espace de noms http://www.w3.org/2000/xmlns/ li\xE9 \xE0 un pr\xE9" "fixe (xmlns)");
    // Sound declarations, a default and a prefix together, bring no fault.
    EXPECT_EQ(FauteXmlMalForme("<r xmlns:p=\"urn:p\" xmlns=\"urn:d\"><p:s/></r>", CodageXml::Utf8), std::nullopt);
}

// The XML declaration's own grammar: a version 1.x (XML 1.0 reads those
// as its own), then the encoding and standalone, optional, in that order.
TEST(XmlBienForme, AnXmlDeclarationHasAVersionOneAndItsPartsInTheirOrder)
{
    const std::string malFormee = "d\xE9" "claration XML mal form\xE9" "e";
    // The version must be "1." followed by digits, so "1.1" passes while "1", "1." and "1.0a" do
    // not. An encoding placed before the version is reported as a missing version, but one placed
    // after standalone makes the declaration malformed.
    const struct {
        const char* Declaration;
        // What follows the common prefix of the message, or nullopt for a good declaration.
        std::optional<std::string> Cause;
    } cas[] = {
        {"<?xml version=\"1.0\"?>", std::nullopt},
        {"<?xml version='1.0' encoding='ISO-8859-1' standalone='yes' ?>", std::nullopt},
        {"<?xml\r\n version = \"1.1\"\tencoding=\"utf-8\"\n?>", std::nullopt},
        {"<?xml version=\"1.0\" standalone=\"no\"?>", std::nullopt},
        {"<?xml version=\"2.0\"?>", "version XML non prise en charge : 2.0"},
        {"<?xml version=\"1\"?>", "version XML non prise en charge : 1"},
        {"<?xml version=\"1.\"?>", "version XML non prise en charge : 1."},
        {"<?xml version=\"1.0a\"?>", "version XML non prise en charge : 1.0a"},
        {"<?xml version=\"\"?>", "version XML non prise en charge : "},
        {"<?xml?>", "d\xE9" "claration XML sans version"},
        {"<?xml encoding=\"utf-8\"?>", "d\xE9" "claration XML sans version"},
        {"<?xml encoding=\"utf-8\" version=\"1.0\"?>", "d\xE9" "claration XML sans version"},
        {"<?xml version=\"1.0\" standalone=\"yes\" encoding=\"utf-8\"?>", malFormee},
        {"<?xml version=\"1.0\"encoding=\"utf-8\"?>", malFormee},
        {"<?xml version=\"1.0\" standalone=\"oui\"?>", malFormee},
        {"<?xml version=\"1.0\" autre=\"x\"?>", malFormee},
        {"<?xml version=\"1.0' ?>", malFormee},
        {"<?xml version 1.0?>", malFormee},
        {"<?xml version=\"1.0\" encoding=\"8bit\"?>", "nom d'encodage mal form\xE9 : 8bit"},
        {"<?xml version=\"1.0\" encoding=\"utf 8\"?>", "nom d'encodage mal form\xE9 : utf 8"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Declaration);
        // The root element completes the document, so the declaration alone can be at fault. The
        // encoding passed stays UTF-8 whatever the declaration names: ISO-8859-1 is accepted here
        // too.
        const std::optional<std::string> faute = FauteXmlMalForme(std::string(c.Declaration) + "<r/>", CodageXml::Utf8);
        if (c.Cause)
            EXPECT_EQ(faute, kMalForme + *c.Cause);
        else
            EXPECT_EQ(faute, std::nullopt);
    }
}

} // namespace
