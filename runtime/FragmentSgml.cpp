/*
 * Converts text between a code page, UTF-16 and UTF-8 while translating SGML entities. Towards
 * Unicode, named entities first become numeric, then those from 128 up become characters and the
 * lower ones stay escaped. From Unicode, a round trip through the code page reveals the characters
 * it cannot hold, and these are escaped. The UTF-8 variants pass through the UTF-16 ones, and the
 * overrides choose between them and the plain conversions according to whether a table was given.
 */
#include "runtime/FragmentSgml.h"

#include "platform/CodePage.h"
#include "runtime/SysUtils.h"

std::u16string TFragmentSgml::VersUnicodeAvecEntites(const TEntitesSgml& entites, std::string_view s,
                                                     int pageDeCode)
{
    std::u16string w = VersUnicode(entites.NommeesEnNumeriques(s), pageDeCode);
    bool reste = false;
    for (size_t i = 0; i + 1 < w.size(); ++i) {
        if (w[i] != u'&')
            continue;
        // The search starts after the two characters "&#". Without a semicolon, the entity is
        // taken to run to the end of the text.
        size_t fin = w.find(u';', i + 2);
        size_t finChiffres = fin == std::u16string::npos ? w.size() : fin;
        std::string chiffres;
        // A non-ASCII unit becomes "?" so that the number fails to parse instead of being cut down
        // to some digit.
        for (size_t k = i + 2; k < finChiffres; ++k)
            chiffres.push_back(w[k] < 0x80 ? static_cast<char>(w[k]) : '?');
        int v = 0;
        if (!TryStrToInt(chiffres, v))
            continue; // not a numeric entity (cannot happen after NommeesEnNumeriques)
        if (v >= 128) {
            // Covers the whole entity, semicolon included: the 7 units of "&#8364;" become one.
            // The scan then goes on after the new character.
            size_t longueur = (fin == std::u16string::npos ? w.size() : fin + 1) - i;
            w.replace(i, longueur, 1, static_cast<char16_t>(v));
        } else {
            reste = true;
            if (fin == std::u16string::npos)
                break;
            // Resumes after the entity, which stays in place; NumeriquesEnNommeesUnicode gives it
            // back its name at the end.
            i = fin;
        }
    }
    return reste ? entites.NumeriquesEnNommeesUnicode(w) : w;
}

void TFragmentSgml::EchapperCaractere(std::u16string& w, char16_t c, size_t debut)
{
    const std::u16string entite = platform::utf8ToUtf16("&#" + std::to_string(static_cast<unsigned>(c)) + ";");
    // The search restarts past the inserted entity. Otherwise escaping "&", "#" or one of the
    // digits written would find its own output again and never end.
    for (size_t i = w.find(c, debut); i != std::u16string::npos; i = w.find(c, i + entite.size()))
        w.replace(i, 1, entite);
}

std::string TFragmentSgml::DepuisUnicodeAvecEntites(const TEntitesSgml& entites, std::u16string_view w,
                                                    int pageDeCode)
{
    std::u16string t(w);
    std::string s;
    // Each pass escapes one character that the code page alters, from its first difference
    // onwards, then converts again. The entity is pure ASCII, so a euro sign missing from the code
    // page becomes "&#8364;" and compares equal on the next pass.
    for (;;) {
        s = DepuisUnicode(t, pageDeCode);
        std::u16string w2 = VersUnicode(s, pageDeCode);
        if (w2 == t)
            break;
        size_t i = 0;
        while (i < t.size() && i < w2.size() && t[i] == w2[i])
            ++i;
        // An ASCII character that does not survive cannot be escaped with
        // ASCII digits either: stop rather than loop.
        if (i >= t.size() || t[i] < 0x80)
            break;
        EchapperCaractere(t, t[i], i);
    }
    return entites.NumeriquesEnNommees(s);
}

std::string TFragmentSgml::VersUTF8AvecEntites(const TEntitesSgml& entites, std::string_view s, int pageDeCode)
{
    return platform::utf16ToUtf8(VersUnicodeAvecEntites(entites, s, pageDeCode));
}

std::string TFragmentSgml::DepuisUTF8AvecEntites(const TEntitesSgml& entites, std::string_view s, int pageDeCode)
{
    return DepuisUnicodeAvecEntites(entites, platform::utf8ToUtf16(s), pageDeCode);
}

std::u16string TFragmentSgml::ConvertirVersUnicode(const std::string& texte, int pageDeCode)
{
    return entites_ ? VersUnicodeAvecEntites(*entites_, texte, pageDeCode)
                    : TChaineUnicode::ConvertirVersUnicode(texte, pageDeCode);
}

std::string TFragmentSgml::ConvertirDepuisUnicode(const std::u16string& texte, int pageDeCode)
{
    return entites_ ? DepuisUnicodeAvecEntites(*entites_, texte, pageDeCode)
                    : TChaineUnicode::ConvertirDepuisUnicode(texte, pageDeCode);
}

std::string TFragmentSgml::ConvertirVersUTF8(const std::string& texte, int pageDeCode)
{
    return entites_ ? VersUTF8AvecEntites(*entites_, texte, pageDeCode)
                    : TChaineUnicode::ConvertirVersUTF8(texte, pageDeCode);
}

std::string TFragmentSgml::ConvertirDepuisUTF8(const std::string& texte, int pageDeCode)
{
    return entites_ ? DepuisUTF8AvecEntites(*entites_, texte, pageDeCode)
                    : TChaineUnicode::ConvertirDepuisUTF8(texte, pageDeCode);
}

std::string TFragmentSgml::GetTexteUTF8()
{
    // The stored text still has its markup characters escaped, because VersUnicodeAvecEntites
    // leaves entities below 128 alone; they are decoded here.
    return DecoderEntitesXml(GetChaineUTF8());
}

std::string TFragmentSgml::GetTexte(int pageDeCode)
{
    return DepuisUTF8(GetTexteUTF8(), pageDeCode);
}
