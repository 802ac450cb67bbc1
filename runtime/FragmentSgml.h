// TFragmentSgml: a TChaineUnicode whose conversions go through an entity
// table: characters above 127 given by an entity become real characters,
// markup characters stay escaped, and a character that a code page cannot
// hold becomes an entity (named when the table knows it: "&euro;").
#pragma once

#include "runtime/ChaineUnicode.h"
#include "runtime/EntiteSgml.h"

class TFragmentSgml : public TChaineUnicode {
public:
    // The table is borrowed and must outlive the fragment. It may be null;
    // the conversions are then the plain ones of TChaineUnicode.
    explicit TFragmentSgml(const TEntitesSgml* entites) : entites_(entites) {}

    // The stored UTF-8 text with the four markup entities decoded.
    std::string GetTexteUTF8();
    // GetTexteUTF8 in a code page, by the plain conversion.
    std::string GetTexte(int pageDeCode);

    static std::u16string VersUnicodeAvecEntites(const TEntitesSgml& entites, std::string_view s, int pageDeCode);
    static std::string DepuisUnicodeAvecEntites(const TEntitesSgml& entites, std::u16string_view w,
                                                int pageDeCode);
    static std::string VersUTF8AvecEntites(const TEntitesSgml& entites, std::string_view s, int pageDeCode);
    static std::string DepuisUTF8AvecEntites(const TEntitesSgml& entites, std::string_view s, int pageDeCode);
    // Every occurrence of `c` in `w` from `debut` on replaced by "&#<c>;".
    static void EchapperCaractere(std::u16string& w, char16_t c, size_t debut);

protected:
    std::u16string ConvertirVersUnicode(const std::string& texte, int pageDeCode) override;
    std::string ConvertirDepuisUnicode(const std::u16string& texte, int pageDeCode) override;
    std::string ConvertirVersUTF8(const std::string& texte, int pageDeCode) override;
    std::string ConvertirDepuisUTF8(const std::string& texte, int pageDeCode) override;

private:
    const TEntitesSgml* entites_;
};

// A text node of an SGML document: a fragment with one integer of its own.
class TNoeudTexteSgml : public TFragmentSgml {
public:
    TNoeudTexteSgml(const TEntitesSgml* entites, int valeur) : TFragmentSgml(entites), valeur_(valeur) {}
    int Valeur() const { return valeur_; }

private:
    int valeur_;
};
