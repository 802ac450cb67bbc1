// TChaineUnicode: one text held as 8-bit text in a code page, as UTF-8, or
// both, converted lazily from one form to the other; and the class functions
// converting between 8-bit code pages, UTF-16 and UTF-8, with UTF-8 (65001)
// and US-ASCII (20127, best fit) handled directly.
//
// Conversions raise EConvertError: an unknown code page gives
// "La page de code %d n'est pas installée"; a failing system conversion its
// own message. A conversion that raises leaves the form it was computing
// unchanged. Objects are not shared between threads without a lock.
#pragma once

#include "runtime/ChainesRessources.h"

#include <cstdint>
#include <string>
#include <string_view>

class TChaineUnicode {
public:
    TChaineUnicode() = default;
    virtual ~TChaineUnicode() = default;

    void SetPageDeCode(int pageDeCode);
    std::string GetChaine(int pageDeCode);
    void SetChaine(int pageDeCode, const std::string& texte);
    std::string GetChaineUTF8();
    void SetChaineUTF8(const std::string& texte);
    // Converts the line breaks of every valid form (kinds of RetourChariot.h).
    void ConvertirRetoursChariot(uint8_t genre);

    // State: 0 only the 8-bit text is valid, 1 only the UTF-8 text, 2 both.
    uint8_t Etat() const { return etat_; }
    int PageDeCode() const { return pageDeCode_; }

    static std::u16string VersUnicode(std::string_view texte, int pageDeCode);
    static std::string DepuisUnicode(std::u16string_view texte, int pageDeCode);
    // Both return the text unchanged for code page 65001.
    static std::string VersUTF8(std::string_view texte, int pageDeCode);
    static std::string DepuisUTF8(std::string_view texte, int pageDeCode);

protected:
    virtual std::u16string ConvertirVersUnicode(const std::string& texte, int pageDeCode);
    virtual std::string ConvertirDepuisUnicode(const std::u16string& texte, int pageDeCode);
    virtual std::string ConvertirVersUTF8(const std::string& texte, int pageDeCode);
    virtual std::string ConvertirDepuisUTF8(const std::string& texte, int pageDeCode);

private:
    static void AffecterSiDifferent(std::string& cible, const std::string& valeur);

    std::string texte_;
    std::string texteUTF8_;
    int pageDeCode_ = 0;
    uint8_t etat_ = 2;
};

// "La page de code %d n'est pas installée"
extern const TChaineRessource ChaineUnicode_RS_PageDeCodeInconnue_D;
