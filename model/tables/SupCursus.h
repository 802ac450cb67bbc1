// Curricula (".CUR", slot 13): a label and a code. A curriculum is made of
// modules (model/tables/SupRelationCursusModule.h), receives subject contributions
// (element kind 0) and is followed by diplomas.
//
// Local record (60 bytes, the same for modules): identifier, label
// string[30], code string[20], present (1 in every record created or
// received). Indexes: 1 (label, code) unique, 2 identifier, 3 (code,
// label) unique, 4 (present descending, label); texts without regard to
// case.
//
// Network record: label string[30] at 0, code string[20] at 31 (52 bytes);
// a base before 4.0.99 has the label alone (31 bytes) and its curricula are
// read with an empty code. Any layout read sets present.
//
// Every change needs the rights on curricula (model/settings/SupDroits.h), which
// also guard the modules and the curriculum-module relation; a change
// refused by the rights returns false with nothing pushed or sent. The unit
// keeps its own position stack.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <string>

// The record of curricula and of modules.
struct TypeLibelleCode {
    int32_t Identifiant;
    TypeChaineCourte<30> Libelle;
    TypeChaineCourte<20> Code;
    uint8_t Present;
    uint8_t Reserve[3];
};
static_assert(sizeof(TypeLibelleCode) == 60);
using TypeCursus = TypeLibelleCode;

inline constexpr int32_t SlotCursus = 13;
inline constexpr int32_t TailleReseauLibelleCode = 52;
inline constexpr int32_t TailleReseauCursusAvant4099 = 31;

// TableCursus, DefinitionCursus, CreerTableCursus, LibererTableCursus,
// EmpilerCursus, DepilerCursus, SelectionnerCursus, CursusCourant (the work
// record), IdentifiantCursus, NomCursusCourant and NomCursus (the label)
// (model/frame/UniteTable.h).
QZ_UNITE_TABLE_NOMMEE(Cursus, TypeCursus)

// Zeroes the work record.
void InitialiserCursus();
// Creates a curriculum (label cut to 30 characters, code to 20). Outside
// exclusive mode the request carries the network record and the answer's
// identifier is selected (the result); in exclusive mode a (label, code)
// or (code, label) pair already held is refused.
[[nodiscard]] bool CreerCursus(const std::string& libelle, const std::string& code);
// Curricula have no built-in records: outside exclusive mode the server is
// asked to create what it misses, in exclusive mode nothing happens.
void CreerCursusParDefaut();
// Changes the label / code of the current curriculum (cut to 30 / 20
// characters); the request carries the text's image and the identifier as
// parameter. In exclusive mode a pair already held makes it fail.
[[nodiscard]] bool ModifierLibelleCursus(const std::string& libelle);
[[nodiscard]] bool ModifierCodeCursus(const std::string& code);
// Deletes the current curriculum; refused (false, nothing pushed) when a
// diploma follows it. In exclusive mode its contributions, its relations to
// modules and its family relations go first. True when the server accepted
// the request, or locally when the record was deleted.
[[nodiscard]] bool SupprimerCursus();
// Whether the record number was a live curriculum (it is then deleted as
// above); the position is kept.
[[nodiscard]] bool SupprimerCursusNumero(uint32_t numero);
// Deletes each curriculum of the set in turn (one request each).
void SupprimerCursusEnsemble(const TypeEnsembleTrie& ensemble);
// The current curriculum is followed by at least one diploma.
bool CursusAvecDiplomes();
// The durations of the current curriculum's own contributions and of those
// of all its modules.
int32_t DureeApportsCursus();
// Sets the extraction mark (present) of the current curriculum. The mark
// is local to this program: nothing is pushed or sent, and the record is
// rewritten only when the mark changes.
void ExtraireCursusCourant(bool extrait);

// ---- Shared with the modules (model/tables/SupModule.h) ----

// The definition of a table of TypeLibelleCode records; `avant4099`: the
// table has the label-only layout for bases before 4.0.99.
TDefinitionTable DefinitionLibelleCode(const char* nom, int32_t slot, bool avant4099);
// Creation, label and code changes of such a table, under the given code
// and the rights on curricula.
[[nodiscard]] bool CreerLibelleCode(TTableModele& table, uint32_t code, const std::string& libelle,
                                    const std::string& codeTexte);
[[nodiscard]] bool ModifierLibelleLibelleCode(TTableModele& table, uint32_t code, const std::string& libelle);
[[nodiscard]] bool ModifierCodeLibelleCode(TTableModele& table, uint32_t code, const std::string& codeTexte);
// The extraction mark of the current record of such a table, as above.
void ExtraireLibelleCodeCourant(TTableModele& table, bool extrait);
