// The frame shared by the operations of every SOAP service: the composite
// message that lists faulty keys, the checks of a text before a change,
// the refusals raised as SOAP faults, and the readers of hour values and
// durations given as text.
#pragma once

#include "runtime/SysUtils.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// A message listing faulty keys, built from three templates (one, two and
// three or more elements) whose "$1", "$2", "$3" mark where the elements go.
struct TypeChaineComposee {
    int32_t Nombre = 0;
    std::string Element1, Element2, Element3;
    std::string Avant1, Apres1;
    std::string Avant2, Entre2, Apres2;
    std::string Avant3, Entre3a, Entre3b, Apres3;
};

// Empties the composite and splits the three templates. False when a
// template lacks a placeholder or holds them out of order; the parts split
// until then are kept (callers may ignore the result).
bool InitialiserChaineComposee(std::string_view modele1, std::string_view modele2, std::string_view modele3,
                               TypeChaineComposee& composee);
// Adds one element; from the fourth on, the first element gathers the
// earlier ones joined by the first separator of the three-element template.
void AjouterAChaineComposee(std::string_view element, TypeChaineComposee& composee);
std::string ChaineComposeeEnTexte(const TypeChaineComposee& composee);

// Initialises a composite with the texts of three message keys.
void InitialiserChaineComposeeCles(std::string_view cle1, std::string_view cle2, std::string_view cle3,
                                   TypeChaineComposee& composee);

// Refusals, raised as ERemotableException (they become SOAP faults):
// the text of a key formatted with its arguments;
[[noreturn]] void LeverErreurCleSvcW(std::string_view cle, std::initializer_list<FormatArg> arguments = {});
// the same followed by CR LF and the text of the server-error key, for a
// change that the model (or the data server) refused;
[[noreturn]] void LeverRefusModeleSvcW(std::string_view cle, std::initializer_list<FormatArg> arguments = {});
// the text of a composite message.
[[noreturn]] void LeverChaineComposee(const TypeChaineComposee& composee);

// The owner a caller gives as a user's name: the code of that user, which
// the record stores. Refused unless the connected user is an administrator
// (`cleNonAdmin`, with the server-error text), and when no user has that
// name ("SupSvcWMatieresProprietaireNonTrouve_S" with the text given).
std::string CodeProprietaireSvcW(const std::string& nom, std::string_view cleNonAdmin);

// The text between the blanks that Trim removes (control characters too),
// where it lies: a large text given by a caller is looked at, not copied.
std::string_view SansBlancsAutourSvcW(std::string_view texte);
// Whether blanks stand at either end of the text (Trim would change it).
inline bool BlancsAutourSvcW(std::string_view texte) { return SansBlancsAutourSvcW(texte).size() != texte.size(); }

// The checks of a text before a change or a search, in order: empty
// (only when required: `cleVide`), blanks around it (`cleEspaces`; none
// when that key is empty), longer than `maximum` (`cleTropLong`, formatted
// with the maximum). The one text rule of the services (RegleTexteSvcW).
void VerifierTexteChampSvcW(std::string_view texte, bool obligatoire, int maximum, std::string_view cleVide,
                            std::string_view cleEspaces, std::string_view cleTropLong);

// Result codes of ConvertirChaineEnPas.
enum : int {
    ConversionPasLue = 0,
    ConversionPasSousMinimum = 1,
    ConversionPasSurMaximum = 2,
    ConversionPasMalFormee = 3,
    ConversionPasHorsGrille = 4,
};

// Reads an hour value ("1,5", "1:30", "-2h") as a number of places of the
// day grid of `placesParHeure` places per hour (a divisor of 60). An empty
// text gives 0 and leaves `pas` unchanged. Codes: 0 read, 1 below
// `minimum` (clamped), 2 above `maximum` (clamped), 3 malformed, 4 not a
// whole number of places (the value is rounded down).
int ConvertirChaineEnPas(std::string_view texte, int32_t minimum, int32_t maximum, int32_t& pas,
                         int32_t placesParHeure);

// Reads a duration written as hours, a separator and minutes ("1h30",
// "1:30", "2") as minutes. An empty text gives 0 and leaves `minutes`
// unchanged; a second separator, minutes of 60 or more, or a value beyond
// the 32-bit range give 3.
int ConvertirChaineEnMinutes(std::string_view texte, int32_t& minutes);
