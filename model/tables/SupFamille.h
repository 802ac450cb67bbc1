// Families (".FMR", slot 8): a named classification of one kind of element
// of the base (subjects, teachers, diplomas, students, rooms, curricula or
// modules). A family holds sub-families (model/tables/SupSousFamille.h), and a
// family relation (model/tables/SupRelationFamille.h) classes an element under at
// most one sub-family of each family.
//
// Local record (20 bytes): identifier, kind (GenreFamille...), label
// string[13]. Indexes: 1 (kind, label without regard to case) unique, 2
// identifier.
//
// Network record (15 bytes): the kind at 0, the label string[13] at 1. The
// kind byte is coded by version, and a base read with the apprenticeship
// management on ("CFA", the base parameters' ActivationCFA, as it stands
// when the table is declared) renames its old apprenticeship family:
//   before 2.0.3    stored 0 teacher, 2 diploma, 5 room, any other value
//                   leaves the kind as it was;
//   before 2.0.86   rule A; with CFA on, a label "faf" (any case) is "CFA";
//   before 2.0.103  rule A; with CFA on, a label "cfa" (any case) is "CFA";
//   before 4.0.3    rule A;
//   before 4.0.99   rule B;
//   later           the byte as stored.
// Rule B (low 7 bits): 0 subject, 1 teacher, 2 diploma, 3 student, 4
// teacher, 5 room, 6 teacher, 7 and above subject. Rule A: 3 diploma, 4
// room, the others as rule B. The kind is always written as it is held.
//
// With CFA on, the family labelled exactly "CFA" (case counts) is the
// apprenticeship family: it cannot be deleted, and it carries the built-in
// sub-families T1, T2, T3, A1, A2.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <functional>
#include <string>

struct TypeFamille {
    int32_t Identifiant;
    uint8_t Genre;
    TypeChaineCourte<13> Libelle;
    uint8_t Reserve[1];
};
static_assert(sizeof(TypeFamille) == 20);

inline constexpr int32_t SlotFamille = 8;
inline constexpr int32_t TailleReseauFamille = 15;

// Kinds of family: the elements they class.
inline constexpr uint8_t GenreFamilleMatiere = 0;
inline constexpr uint8_t GenreFamilleProfesseur = 1;
inline constexpr uint8_t GenreFamilleDiplome = 2;
inline constexpr uint8_t GenreFamilleEleve = 3;
inline constexpr uint8_t GenreFamilleSalle = 4;
inline constexpr uint8_t GenreFamilleCursus = 5;
inline constexpr uint8_t GenreFamilleModule = 6;

// The label of the apprenticeship family.
inline constexpr const char* LibelleFamilleCFA = "CFA";

// TableFamille, DefinitionFamille, CreerTableFamille, LibererTableFamille,
// EmpilerFamille, DepilerFamille, SelectionnerFamille, FamilleCourant (the
// work record), IdentifiantFamille, NomFamilleCourant, NomFamille (the
// label) (model/frame/UniteTable.h).
QZ_UNITE_TABLE_NOMMEE(Famille, TypeFamille)

inline void CreerTableFamilles() { CreerTableFamille(); }
inline void LibererTableFamilles() { LibererTableFamille(); }

// The kind a stored kind byte reads as, by rule A and rule B (see above).
uint8_t GenreFamilleRegleA(uint8_t stocke);
uint8_t GenreFamilleRegleB(uint8_t stocke);

// The apprenticeship management of the base parameters is on.
bool GestionCFA();

// Searches index 1 for (kind, label cut to 13), without regard to case: true
// when found (it is current). Otherwise the current record is where the
// search stopped: callers save and restore the position.
bool ChercherFamilleParLibelle(const std::string& libelle, uint8_t genre);
// The first family of the kind in index 1 becomes current (or the first of a
// higher kind, or none).
void ChercherPremiereFamilleDuGenre(uint8_t genre);
// The current family is the apprenticeship family: CFA management on and
// its label exactly "CFA" (its kind is not looked at).
bool EstFamilleCFA();
// Number of families of the kind; the position is kept.
int32_t NombreFamillesDuGenre(uint8_t genre);
// 1-based rank of the current family among those of its kind in label
// order; 1 when there is no current family. The current family stays.
int32_t RangFamilleDansGenre();
// Walks every family (record-number order) / the families of a kind (label
// order), each made current, until the routine returns true (the result).
// The routine may delete the current family. The position is restored.
bool ParcourirFamilles(const std::function<bool()>& routine);
bool ParcourirFamillesDuGenre(uint8_t genre, const std::function<bool()>& routine);

// Creates a family (label cut to 13). Outside exclusive mode the request
// carries the 15-byte network record and the answer's family is selected
// (the result); in exclusive mode a label of the kind equal without regard
// to case is refused.
[[nodiscard]] bool CreerFamille(uint8_t genre, const std::string& libelle);
// The current family takes the kind and label of `famille` (its identifier
// stays); the request carries the 15-byte network record.
[[nodiscard]] bool ModifierFamille(const TypeFamille& famille);
// The current family takes the label (cut to 13); the request carries it as
// string[13].
[[nodiscard]] bool ModifierNomFamille(const std::string& libelle);
// Deletes the current family, except the apprenticeship family (nothing
// happens). In exclusive mode its relations and its sub-families go first.
void SupprimerFamilleCourante();
// Deletes family `numero`; true when it was a live family (also when it was
// the apprenticeship family, which stays). The position is kept.
[[nodiscard]] bool SupprimerFamilleDeNumero(uint32_t numero);
// Deletes the families of the set, each once (a number given twice is taken
// once); the set then holds the numbers that were not deleted: outside
// exclusive mode those the server reports, in exclusive mode the numbers of
// no live family and the families kept (the apprenticeship family). When the
// request fails the set is left whole. An empty set does nothing.
void SupprimerTableauFamilles(TypeEnsembleTrie& ensemble);
// Outside exclusive mode the server creates what is missing. In exclusive
// mode a subject family labelled "CCCA" (any case) is renamed "CFA" whatever
// the CFA management; otherwise, with CFA management on, the subject family
// "CFA" is created.
void CreerFamillesParDefaut();

// Set deletion shared by the family and sub-family tables: the set is
// sorted and its duplicates dropped; outside exclusive mode the identifiers
// are sent with the waiting window and the set becomes the answer's records;
// in exclusive mode `supprimer` runs on each number and a number that is not
// a live record afterwards counts as deleted. The position is kept.
void SupprimerTableauParNumero(TTableModele& table, uint32_t code, TypeEnsembleTrie& ensemble,
                               const std::function<void(uint32_t)>& supprimer);
