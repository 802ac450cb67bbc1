/*
 * Converts between named and numeric character entities through two maps filled by Associer, one
 * for each direction. Both conversions scan the text once, copy unchanged stretches in bulk and
 * raise EConvertError at the first malformed entity. DecoderEntitesXml stands apart: it uses no
 * table and raises no conversion error.
 */
#include "runtime/EntiteSgml.h"

#include "platform/CodePage.h"
#include "runtime/ChainesRessources.h"
#include "runtime/SysUtils.h"

// The literal is split after \xE9 because a hexadecimal escape takes every hex digit that follows,
// and the "e" of "terminée" would be read as part of it.
const TChaineRessource EntiteSgml_RS_EntiteNonTerminee_SD{
    "EntiteSgml_RS_EntiteNonTerminee_SD", 65401,
    "Une entit\xE9 n'est pas termin\xE9" "e dans la cha\xEEne '%0:s' \xE0 la position %1:d"};
const TChaineRessource EntiteSgml_RS_EntiteHorsBorne_SSD{
    "EntiteSgml_RS_EntiteHorsBorne_SSD", 65402,
    "L'entit\xE9 '&#%0:s;' est invalide, cha\xEEne '%1:s', position %2:d"};
const TChaineRessource EntiteSgml_RS_EntiteInconnue_S{"EntiteSgml_RS_EntiteInconnue_S", 65403,
                                                      "L'entit\xE9 '%s' est inconnue"};

namespace {

// The value of the digits of a numeric entity, checked to lie in 0..65535.
uint32_t valeurNumerique(std::string_view chiffres, std::string_view s, size_t position)
{
    int v = 0;
    if (!TryStrToInt(chiffres, v) || v < 0 || v > 65535)
        throw EConvertError(Format(LoadResString(EntiteSgml_RS_EntiteHorsBorne_SSD), {chiffres, s, static_cast<long long>(position + 1)}));
    return static_cast<uint32_t>(v);
}

} // namespace

TEntitesSgml::TEntitesSgml()
{
    Associer(34, "&quot;");
    Associer(38, "&amp;");
    Associer(60, "&lt;");
    Associer(62, "&gt;");
}

// Both maps must be written together. Giving a code a second text replaces the first in parCode_,
// while the old text stays a valid key in parEntite_.
void TEntitesSgml::Associer(uint32_t code, const std::string& entite)
{
    parCode_[code] = entite;
    parEntite_[entite] = code;
}

std::string TEntitesSgml::Valeur(uint32_t code) const
{
    auto it = parCode_.find(code);
    return it == parCode_.end() ? std::string() : it->second;
}

bool TEntitesSgml::CleDeValeur(const std::string& entite, uint32_t& code) const
{
    auto it = parEntite_.find(entite);
    if (it == parEntite_.end())
        return false;
    code = it->second;
    return true;
}

std::string TEntitesSgml::NommeesEnNumeriques(std::string_view s) const
{
    std::string out;
    // copie marks the start of the text not yet written and moves only on a replacement. In
    // "a&lt;b&#233;" the first entity writes "a&#60;" and sets copie to 5; the numeric one is only
    // checked and goes out with the final append.
    size_t copie = 0;
    size_t pos = 0;
    for (;;) {
        size_t et = s.find('&', pos);
        if (et == std::string_view::npos)
            break;
        size_t pv = s.find(';', et + 1);
        // Every "&" must open an entity, so a bare one as in "R & D" raises an error.
        if (pv == std::string_view::npos)
            throw EConvertError(Format(LoadResString(EntiteSgml_RS_EntiteNonTerminee_SD), {s, static_cast<long long>(et + 1)}));
        if (et + 1 < s.size() && s[et + 1] == '#') {
            valeurNumerique(s.substr(et + 2, pv - et - 2), s, et);
        } else {
            std::string entite(s.substr(et, pv - et + 1));
            uint32_t code = 0;
            if (!CleDeValeur(entite, code))
                throw EConvertError(Format(LoadResString(EntiteSgml_RS_EntiteInconnue_S), {entite}));
            out.append(s.substr(copie, et - copie));
            out += "&#" + std::to_string(code) + ";";
            copie = pv + 1;
        }
        pos = pv + 1;
    }
    out.append(s.substr(copie));
    return out;
}

std::string TEntitesSgml::NumeriquesEnNommees(std::string_view s) const
{
    std::string out;
    size_t copie = 0;
    size_t pos = 0;
    for (;;) {
        size_t et = s.find("&#", pos);
        if (et == std::string_view::npos)
            break;
        size_t pv = s.find(';', et + 2);
        if (pv == std::string_view::npos)
            throw EConvertError(Format(LoadResString(EntiteSgml_RS_EntiteNonTerminee_SD), {s, static_cast<long long>(et + 1)}));
        uint32_t code = valeurNumerique(s.substr(et + 2, pv - et - 2), s, et);
        std::string nom = Valeur(code);
        // A code without a name stays as written: "&#60;&#1;" becomes "&lt;&#1;".
        if (!nom.empty()) {
            out.append(s.substr(copie, et - copie));
            out += nom;
            copie = pv + 1;
        }
        pos = pv + 1;
    }
    out.append(s.substr(copie));
    return out;
}

// The work is done on UTF-8 text, so positions in error messages count UTF-8 bytes, not UTF-16
// units.
std::u16string TEntitesSgml::NumeriquesEnNommeesUnicode(std::u16string_view w) const
{
    return platform::utf8ToUtf16(NumeriquesEnNommees(platform::utf16ToUtf8(w)));
}

std::string DecoderEntitesXml(std::string_view s)
{
    // One pass, so that each entity of the input is decoded once; the
    // result equals the four replacements made in turn, "&amp;" last.
    std::string out;
    // Decoding never lengthens the text, so one reservation is enough.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        std::string_view reste = s.substr(i);
        if (s[i] == '&') {
            // i advances by the entity's length less one, as the loop adds the last step. An "&"
            // that opens none of the four is copied unchanged.
            if (reste.substr(0, 4) == "&lt;") { out.push_back('<'); i += 3; continue; }
            if (reste.substr(0, 4) == "&gt;") { out.push_back('>'); i += 3; continue; }
            if (reste.substr(0, 6) == "&quot;") { out.push_back('"'); i += 5; continue; }
            if (reste.substr(0, 5) == "&amp;") { out.push_back('&'); i += 4; continue; }
        }
        out.push_back(s[i]);
    }
    return out;
}
