// Resource strings: the few message texts that the runtime declares as
// resource strings (stream errors, the duration parser's error...) and that
// the localisation layer may translate.
//
// Each resource string has a name ("<unit>_<identifier>", as the translation
// tables know it), a numeric identifier and its built-in French text. A unit
// declares its strings as constants of TChaineRessource and fetches their
// text with LoadResString at the moment it builds a message; the text is
// then used as a Format string, so a translation must keep the placeholders
// of the French text.
//
// Until the localisation layer installs its look-up (InstallerCrochetChainesRessources),
// LoadResString answers the built-in text. A look-up made while the installed
// one is running (re-entry, on any thread) answers the built-in text too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TChaineRessource {
    std::string_view Nom;        // "<unit>_<identifier>", e.g. "RTLConsts_SReadError"
    int32_t Identifiant;         // unique; the runtime's own strings use 65500..65535
    std::string_view Texte;      // built-in text, Windows-1252
};

// The look-up installed by the localisation layer: the text of the current
// language for the resource string (an empty text when it holds none).
using TCrochetChainesRessources = std::function<std::string(const TChaineRessource&)>;

// The text of a resource string (see above). Raises nothing of its own.
std::string LoadResString(const TChaineRessource& chaine);

// Installs (or, with an empty function, removes) the look-up; returns the
// previous one.
TCrochetChainesRessources InstallerCrochetChainesRessources(TCrochetChainesRessources crochet);

// Every resource string known to the program, for the localisation layer's
// map of identifiers: the runtime's own, then the tables added by other
// layers at start-up, in the order they were added.
void EnregistrerTableChainesRessources(std::span<const TChaineRessource> table);
std::vector<TChaineRessource> TableChainesRessources();
// Adding a table whose identifier or name is already known raises EConvertError.
std::optional<TChaineRessource> ChaineRessourceParIdentifiant(int32_t identifiant);
std::optional<TChaineRessource> ChaineRessourceParNom(std::string_view nom);

// For tests: replaces the text of one resource string while the object
// lives (installed as the look-up; the other strings keep their text).
class TRemplacementChaineRessource {
public:
    TRemplacementChaineRessource(const TChaineRessource& chaine, std::string texte);
    ~TRemplacementChaineRessource();
    TRemplacementChaineRessource(const TRemplacementChaineRessource&) = delete;
    TRemplacementChaineRessource& operator=(const TRemplacementChaineRessource&) = delete;

private:
    TCrochetChainesRessources precedent_;
};

// The runtime's own resource strings.
extern const TChaineRessource SReadError;             // "Erreur de lecture du flux"
extern const TChaineRessource SWriteError;            // "Erreur d'écriture dans le flux"
extern const TChaineRessource SClasseInconnueFlux;    // unknown class name read from a stream
extern const TChaineRessource SClasseInattendueFlux;  // object of an unexpected class in a stream
extern const TChaineRessource RS_ErreurChaineEnDuree_S; // duration text that cannot be read
