// Character entity tables and the conversions between named entities
// ("&lt;"), numeric entities ("&#60;", decimal) and characters.
//
// TEntitesSgml holds the four markup characters; TEntitesHtml (EntiteHtml.h)
// all 252 character entities of HTML 4.01. Tables are filled by their
// constructor and read-only afterwards (shareable between threads).
//
// Conversion errors raise EConvertError with 1-based positions in the text:
//   "Une entité n'est pas terminée dans la chaîne '%0:s' à la position %1:d"
//   "L'entité '&#%0:s;' est invalide, chaîne '%1:s', position %2:d"
//   "L'entité '%s' est inconnue"
#pragma once

#include "runtime/ChainesRessources.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class TEntitesSgml {
public:
    TEntitesSgml();
    virtual ~TEntitesSgml() = default;

    // The full entity text of a code ("&amp;" for 38), empty when none.
    std::string Valeur(uint32_t code) const;
    // The code of an entity text; false when the table has none.
    bool CleDeValeur(const std::string& entite, uint32_t& code) const;
    int Nombre() const { return static_cast<int>(parCode_.size()); }

    // Every named entity replaced by its numeric form; numeric entities are
    // checked and kept.
    std::string NommeesEnNumeriques(std::string_view s) const;
    // Every numeric entity that has a name in the table replaced by it.
    std::string NumeriquesEnNommees(std::string_view s) const;
    std::u16string NumeriquesEnNommeesUnicode(std::u16string_view w) const;

protected:
    void Associer(uint32_t code, const std::string& entite);

private:
    std::map<uint32_t, std::string> parCode_;
    std::map<std::string, uint32_t> parEntite_;
};

// The four markup entities decoded ("&lt;" "&gt;" "&quot;", then "&amp;"),
// each entity of the input once: "&amp;lt;" gives "&lt;".
std::string DecoderEntitesXml(std::string_view s);

// The three resource strings of the conversions (texts above).
extern const TChaineRessource EntiteSgml_RS_EntiteNonTerminee_SD;
extern const TChaineRessource EntiteSgml_RS_EntiteHorsBorne_SSD;
extern const TChaineRessource EntiteSgml_RS_EntiteInconnue_S;
