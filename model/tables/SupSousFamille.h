// Sub-families (".SFM", slot 9): the headings of a family
// (model/tables/SupFamille.h) under which family relations class elements.
//
// Local record (24 bytes): identifier, family (record number in ".FMR"),
// name string[13]. Indexes: 1 (family, name without regard to case) unique,
// 2 identifier.
//
// Network record (20 bytes, every version): the family's identifier at 0,
// the name string[13] at 4, two zero bytes. A family identifier that no
// family holds fails the conversion. Old bases renamed the headings of their
// "CCCA" family (names compared in lower case): before 2.0.86 "oui" is T1
// and "non" T2; before 2.0.91 "faf (a1)" is T1, "activ. 2 (a2)" T2 and
// "autre (a3)" T3.
//
// With the apprenticeship management on, the family "CFA" of subjects holds
// the five built-in headings T1, T2, T3, A1 and A2, which are not deleted.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <functional>
#include <string>

struct TypeSousFamille {
    int32_t Identifiant;
    uint32_t Famille;
    TypeChaineCourte<13> Nom;
    uint8_t Reserve[2];
};
static_assert(sizeof(TypeSousFamille) == 24);

inline constexpr int32_t SlotSousFamille = 9;
inline constexpr int32_t TailleReseauSousFamille = 20;

// TableSousFamille, DefinitionSousFamille, CreerTableSousFamille,
// LibererTableSousFamille, EmpilerSousFamille, DepilerSousFamille,
// SelectionnerSousFamille, SousFamilleCourant (the work record),
// IdentifiantSousFamille, NomSousFamilleCourant, NomSousFamille
// (model/frame/UniteTable.h).
QZ_UNITE_TABLE_NOMMEE(SousFamille, TypeSousFamille)

void InitialiserSousFamille();
// The current sub-family is one of the five built-in headings of the
// apprenticeship family (names compared exactly). The family position is
// kept.
bool EstSousFamilleCFA();
// Outside exclusive mode the server creates what is missing; in exclusive
// mode, with CFA management on and a subject family "CFA", its headings T1,
// T2, T3, A1, A2 are created in this order (each once).
void CreerSousFamillesParDefaut();
// Creates a heading (name cut to 13) in family `famille` (a record number,
// made the current family): false when it is not a live family. Outside
// exclusive mode the request carries the family's identifier and the name
// (20 bytes) and the answer's heading is selected (the result); in
// exclusive mode a name already in the family (without regard to case) is
// refused.
[[nodiscard]] bool CreerSousFamille(const std::string& nom, uint32_t famille);
// Renames the current heading (cut to 13); the built-in headings are not
// refused here.
[[nodiscard]] bool ModifierNomSousFamille(const std::string& nom);
// Deletes the current heading and, in exclusive mode, its family relations.
// A built-in heading is kept: false, nothing sent. The result is the
// request's / true once deleted.
[[nodiscard]] bool SupprimerSousFamille();
// Deletes heading `numero`; true when it was a live heading. The position is
// kept.
[[nodiscard]] bool SupprimerSousFamilleNumero(uint32_t numero);
// Deletes the headings of the set, each once; the set then holds those not
// deleted (see SupprimerTableauParNumero, model/tables/SupFamille.h).
void SupprimerSousFamilles(TypeEnsembleTrie& ensemble);
// The same two deletions under the names the services use.
[[nodiscard]] inline bool SupprimerSousFamilleCourante() { return SupprimerSousFamille(); }
inline void SupprimerTableauSousFamilles(TypeEnsembleTrie& ensemble) { SupprimerSousFamilles(ensemble); }

// Walks the headings of the current family in name order, each made
// current, until the routine returns true (the result); the routine may
// delete the current heading. The position is restored.
bool ParcourirSousFamillesDeFamille(const std::function<bool()>& routine);
int32_t NombreSousFamillesFamilleCourante();
// Headings of family `famille`; 0 when it is not a live family. The family
// position is kept.
int32_t NombreSousFamilles(uint32_t famille);
// 1-based rank of heading `numero` among the headings of its family in name
// order; 0 when it is not a live heading. The position is kept.
int32_t RangSousFamille(uint32_t numero);
