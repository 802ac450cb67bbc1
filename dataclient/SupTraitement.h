// Operation codes: every change of the timetable base is tagged with a
// 32-bit code laid out 0x80TTOOFF (TT the family, usually one per table; OO
// the operation: 00 default records, 01 create, 02 modify with FF the field,
// 03 delete with FF the variant, 04.. the family's own operations; FF the
// item). The code is the request code sent to the data server
// (EnvoyerRequeteAuServeur, dataclient/ApplicationNetlib.h), and while the
// change runs it sits on one process-wide stack of operations in progress.
//
// Use from a model operation (main thread only):
//
//   TGardeTraitement garde(CM_CREER_MATIERE);   // pushes now, pops on every exit
//   if (HorsModeExclusif()) ok = EnvoyerRequeteAuServeur(CM_CREER_MATIERE, 0, ...);
//   else ...change the table locally...
//
// Never pair EmpilerTraitement/DepilerTraitement by hand around code that may
// throw: a code left on the stack would keep answering TraitementCourant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Pushes a code; returns the new depth. The storage grows by 50 entries.
uint32_t EmpilerTraitement(uint32_t code);
// Pops the top code; nothing on an empty stack. The storage shrinks by 50
// entries once more than 100 are free.
void DepilerTraitement();
// The bottom code (the outermost operation in progress); 0 when empty.
uint32_t TraitementCourant();
// Depth and capacity of the stack (for diagnostics and tests).
uint32_t ProfondeurTraitements();
uint32_t CapaciteTraitements();

// The text naming a code: the constant's name ("CM_CREER_CIVILITE"), the
// dictionary text of the code's key, or for a code without entry the text of
// "SupTraitementInconnu" used as a format with the code as a signed integer.
std::string NomTraitement(uint32_t code);

// One entry of the constant name table.
struct TypeNomTraitement {
    uint32_t Code;
    bool EstCle;          // Texte is a dictionary key rather than a name
    const char* Texte;
};
// The whole table, sorted by code (521 entries).
const TypeNomTraitement* TableNomsTraitements(std::size_t& nombre);

// Keys are looked up with TexteCle (localisation/Traduction.h); a text of
// "SupTraitementInconnu" whose placeholders do not fit gives the built-in
// "Traitement inconnu (%d)".

// Pushes on construction, pops on destruction (normal exit or exception).
class TGardeTraitement {
public:
    explicit TGardeTraitement(uint32_t code) { EmpilerTraitement(code); }
    ~TGardeTraitement() { DepilerTraitement(); }
    TGardeTraitement(const TGardeTraitement&) = delete;
    TGardeTraitement& operator=(const TGardeTraitement&) = delete;
};

// Module start and end: trace announcements; the end frees the storage.
void InitialiserSupTraitement();
void FinaliserSupTraitement();
