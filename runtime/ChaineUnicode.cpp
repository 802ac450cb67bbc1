/*
 * Keeps one text in two forms, 8-bit and UTF-8, and converts only when the form asked for is
 * stale. Setting one form makes the other stale, and reading the stale form converts it and brings
 * the state to 2. Changing the code page makes UTF-8 the reference and the 8-bit text stale. The
 * static functions do the conversions, with UTF-16 as the step between a code page and UTF-8. The
 * state moves only after a conversion has succeeded, so a failed read can be tried again.
 */
#include "runtime/ChaineUnicode.h"

#include "platform/CodePage.h"
#include "runtime/ChainesRessources.h"
#include "runtime/RetourChariot.h"
#include "runtime/SysUtils.h"

// The literal is split because 'e' is a hexadecimal digit and would otherwise be read as part of
// the \xE9 escape.
const TChaineRessource ChaineUnicode_RS_PageDeCodeInconnue_D{
    "ChaineUnicode_RS_PageDeCodeInconnue_D", 65400, "La page de code %d n'est pas install\xE9" "e"};

namespace {

// Never returns: an unknown code page gets the translatable message with its number, any other
// failure the converter's own text.
[[noreturn]] void erreurConversion(platform::CodePageResult r, int pageDeCode, const std::string& message)
{
    if (r == platform::CodePageResult::UnknownCodePage)
        throw EConvertError(Format(LoadResString(ChaineUnicode_RS_PageDeCodeInconnue_D), {pageDeCode}));
    throw EConvertError(message);
}

} // namespace

std::u16string TChaineUnicode::VersUnicode(std::string_view texte, int pageDeCode)
{
    // Empty text in other code pages skips the converter, so an unknown page number raises only
    // once there is text to convert.
    if (pageDeCode != platform::kCodePageUtf8 && pageDeCode != platform::kCodePageUsAscii && texte.empty())
        return {};
    std::u16string out;
    std::string message;
    platform::CodePageResult r = platform::toUtf16(pageDeCode, texte, out, &message);
    if (r != platform::CodePageResult::Ok)
        erreurConversion(r, pageDeCode, message);
    return out;
}

std::string TChaineUnicode::DepuisUnicode(std::u16string_view texte, int pageDeCode)
{
    if (pageDeCode != platform::kCodePageUtf8 && pageDeCode != platform::kCodePageUsAscii && texte.empty())
        return {};
    std::string out;
    std::string message;
    platform::CodePageResult r = platform::fromUtf16(pageDeCode, texte, out, &message);
    if (r != platform::CodePageResult::Ok)
        erreurConversion(r, pageDeCode, message);
    return out;
}

std::string TChaineUnicode::VersUTF8(std::string_view texte, int pageDeCode)
{
    // Text already in UTF-8 is copied as it is, without being checked for malformed sequences.
    if (pageDeCode == platform::kCodePageUtf8)
        return std::string(texte);
    return platform::utf16ToUtf8(VersUnicode(texte, pageDeCode));
}

std::string TChaineUnicode::DepuisUTF8(std::string_view texte, int pageDeCode)
{
    if (pageDeCode == platform::kCodePageUtf8)
        return std::string(texte);
    return DepuisUnicode(platform::utf8ToUtf16(texte), pageDeCode);
}

// Overriding this alone does not affect GetChaine or GetChaineUTF8: they go through
// ConvertirDepuisUTF8 and ConvertirVersUTF8, whose base versions use the static functions.
std::u16string TChaineUnicode::ConvertirVersUnicode(const std::string& texte, int pageDeCode)
{
    return VersUnicode(texte, pageDeCode);
}

std::string TChaineUnicode::ConvertirDepuisUnicode(const std::u16string& texte, int pageDeCode)
{
    return DepuisUnicode(texte, pageDeCode);
}

std::string TChaineUnicode::ConvertirVersUTF8(const std::string& texte, int pageDeCode)
{
    return VersUTF8(texte, pageDeCode);
}

std::string TChaineUnicode::ConvertirDepuisUTF8(const std::string& texte, int pageDeCode)
{
    return DepuisUTF8(texte, pageDeCode);
}

void TChaineUnicode::AffecterSiDifferent(std::string& cible, const std::string& valeur)
{
    if (cible != valeur)
        cible = valeur;
}

void TChaineUnicode::SetPageDeCode(int pageDeCode)
{
    if (pageDeCode == pageDeCode_)
        return;
    // The 8-bit bytes have meaning only in the old page, so UTF-8 is computed before pageDeCode_
    // changes. If this raises, page and state stay as they were. In states 1 and 2 the UTF-8 form
    // is already valid.
    if (etat_ == 0) {
        std::string utf8 = ConvertirVersUTF8(texte_, pageDeCode_);
        AffecterSiDifferent(texteUTF8_, utf8);
    }
    etat_ = 1;
    pageDeCode_ = pageDeCode;
}

std::string TChaineUnicode::GetChaine(int pageDeCode)
{
    // A different page drops the state to 1, which forces the conversion below; with the same page
    // and state 0 or 2 the stored text is returned directly. The new page stays set even if that
    // conversion raises.
    SetPageDeCode(pageDeCode);
    if (etat_ == 1) {
        std::string t = ConvertirDepuisUTF8(texteUTF8_, pageDeCode_);
        AffecterSiDifferent(texte_, t);
        etat_ = 2;
    }
    return texte_;
}

void TChaineUnicode::SetChaine(int pageDeCode, const std::string& texte)
{
    // In state 1 texte_ is stale, so matching it proves nothing. In state 2 an identical text
    // returns early and keeps the UTF-8 form valid.
    if (etat_ != 1 && pageDeCode == pageDeCode_ && texte == texte_)
        return;
    pageDeCode_ = pageDeCode;
    AffecterSiDifferent(texte_, texte);
    etat_ = 0;
}

std::string TChaineUnicode::GetChaineUTF8()
{
    if (etat_ == 0) {
        std::string utf8 = ConvertirVersUTF8(texte_, pageDeCode_);
        AffecterSiDifferent(texteUTF8_, utf8);
        etat_ = 2;
    }
    return texteUTF8_;
}

void TChaineUnicode::SetChaineUTF8(const std::string& texte)
{
    // The mirror of SetChaine: in state 0 the UTF-8 form is stale and cannot be compared. The code
    // page is kept for the next GetChaine.
    if (etat_ != 0 && texte == texteUTF8_)
        return;
    AffecterSiDifferent(texteUTF8_, texte);
    etat_ = 1;
}

void TChaineUnicode::ConvertirRetoursChariot(uint8_t genre)
{
    // In state 2 both forms are converted separately, so they stay in step and the state need not
    // change. The leading :: selects the free function rather than this method.
    if (etat_ == 0 || etat_ == 2)
        AffecterSiDifferent(texte_, ::ConvertirRetoursChariot(texte_, genre));
    if (etat_ == 1 || etat_ == 2)
        AffecterSiDifferent(texteUTF8_, ::ConvertirRetoursChariot(texteUTF8_, genre));
}
