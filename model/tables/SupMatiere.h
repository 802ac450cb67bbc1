// Subjects (".MAT", slot 11): what courses teach. Two subjects are special:
// the empty subject (empty code and label), shown under the text of
// "SupMatiereMatiereAPreciser" and given to courses whose subject is not
// known yet, and the subject labelled with the text of
// "SupMatiereRéservationSalles", which serves room bookings.
//
// Local record (232 bytes): identifier, external identifier string[80],
// code string[16], label string[30], long label string[65], coefficient,
// maximum hours per day (MHJ, 0 none), per week (MHH, 0 none), colour,
// order (local), flags A and B (exchanged), extracted and marked (local),
// owner string[3], number (unique, from the base's last subject number).
// Indexes: 1 (label, code) unique without regard to case; 2 (code,
// label); 3 (marked desc., extracted desc., order, label); 4 identifier;
// 5 order; 6 long label; 7 number unique; 8 (marked desc., label, code);
// 9 external identifier; 10 (owner, label, code).
//
// Network record, 228 bytes: code at 0, external identifier at 17, label
// at 98, long label at 129, colour at 196, coefficient at 200, MHJ at 204,
// MHH at 208, flag A at 216, flag B at 217, owner at 218, number at 224.
// A subject read or created by the server is marked and not extracted.
//
// Every change needs the user's right (create, modify, delete); a refusal
// returns false before anything is sent. Main thread only.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <functional>
#include <string>

struct TypeMatiere {
    int32_t Identifiant;
    TypeChaineCourte<80> IdentifiantExterne; // the subject's identifier outside the base (may be empty)
    TypeChaineCourte<16> Code;
    TypeChaineCourte<30> Libelle;
    TypeChaineCourte<65> NomComplet;
    uint8_t Libre;
    int32_t Coefficient;
    int32_t MHJ;
    int32_t MHH;
    int32_t Couleur;
    int32_t Ordre;
    uint8_t DrapeauA;
    uint8_t DrapeauB;
    uint8_t Extraite;
    uint8_t Marque;
    TypeChaineCourte<3> Proprietaire;
    uint32_t Numero;
};
static_assert(sizeof(TypeMatiere) == 232);

inline constexpr int32_t SlotMatiere = 11;
inline constexpr int32_t TailleReseauMatiere = 228;
inline constexpr int32_t TailleRequeteCreerMatiere = 49;
inline constexpr int32_t CouleurMatiereDefaut = static_cast<int32_t>(0xFF00000Fu);

// TableMatiere, DefinitionMatiere, CreerTableMatiere, LibererTableMatiere,
// EmpilerMatiere, DepilerMatiere, SelectionnerMatiere (index 4),
// MatiereCourant (the work record), IdentifiantMatiere (model/frame/UniteTable.h).
QZ_UNITE_TABLE(Matiere, TypeMatiere)

// Zeroes the work record; extracted, marked and flag A 1, the connected
// user's code as owner, colour 0xFF00000F.
void InitialiserMatiere();
// Make current the subject of that number (index 7) / of that external
// identifier (index 9); the record current before stays current on failure.
bool SelectionnerMatiereParNumero(uint32_t numero);
bool ChercherIdentifiantMatiere(const std::string& identifiant);
// Record number of an identifier, 0 when none; the position is kept.
uint32_t NumeroMatiereDeIdentifiant(int32_t identifiant);

// The current subject has an empty code and an empty label.
bool EstMatiereVide();
// Makes the empty subject current (index 1); false when there is none (the
// record current before stays current).
bool ChercherMatiereVide();
// Record number of the empty subject, 0 when none; the position is kept.
uint32_t MatiereVide();
// Texts of the keys "SupMatiereMatiereAPreciser" and
// "SupMatiereRéservationSalles", looked up each time; their French text
// when the dictionary has none.
std::string TexteMatiereAPreciser();
std::string TexteReservationDeSalles();

// Outside exclusive mode asks the server for the missing default subjects;
// in exclusive mode creates the empty subject when it does not exist yet.
void CreerMatieresParDefaut();
// Creates a subject (code cut to 16, label to 30 characters); refused
// without the right unless `force`. Outside exclusive mode the request is
// 49 bytes (code at 0, label at 17, the forced flag at 48) and the answer's
// identifier is selected (the result). In exclusive mode the subject takes
// the next subject number and, unless it is the empty subject or its label
// is one of the two special texts (letter case counts), is related to
// itself. The new subject is current.
[[nodiscard]] bool CreerMatiere(const std::string& code, const std::string& libelle, bool force);

// Changes of the current subject (right to modify; false without it, and
// when there is no current subject). Texts are cut to their capacity; in
// exclusive mode a text equal to the stored one changes nothing (true),
// numbers are written as they are, the owner is stored in upper case and
// an external identifier that a subject already has (the current one
// included) is refused; an empty one is always accepted.
[[nodiscard]] bool ModifierCodeMatiere(const std::string& code);
[[nodiscard]] bool ModifierLibelleMatiere(const std::string& libelle);
[[nodiscard]] bool ModifierNomCompletMatiere(const std::string& nomComplet);
[[nodiscard]] bool ModifierIdentifiantMatiere(const std::string& identifiant);
[[nodiscard]] bool ModifierCoefficientMatiere(int32_t coefficient);
[[nodiscard]] bool ModifierMHJMatiere(int32_t mhj);
[[nodiscard]] bool ModifierMHHMatiere(int32_t mhh);
[[nodiscard]] bool ModifierProprietaireMatiere(const std::string& proprietaire);

// Sets or clears the extraction mark of the current subject (a mark of the
// local working set: written in the local table only, nothing is sent);
// nothing when there is no current subject or the mark is already so.
void ExtraireMatiereCourante(bool extraite);

// Whether the connected user may delete the current subject: the right to
// delete subjects, and, as its courses go with it, for a subject that has
// some the right to delete courses.
bool DroitSupprimerMatiereCourante();
// Deletes the current subject; the empty subject is never deleted, and
// nothing is without DroitSupprimerMatiereCourante (false, nothing sent).
// Outside exclusive mode the result is the server's; in exclusive mode the
// subject's courses, relations and contributions go first.
[[nodiscard]] bool SupprimerMatiere();
// The same for a record number: false when it is not a live subject; the
// position is kept.
[[nodiscard]] bool SupprimerMatiereNumero(uint32_t numero);
// Deletes the subjects of a set; the set then holds the subjects that were
// not deleted (in exclusive mode: not found or refused). Without the right
// to delete courses, a subject that has courses is not sent and stays.
void SupprimerMatieres(TypeEnsembleTrie& ensemble);

// Walks the courses of the current subject (the course index on the
// subject), each made current, until the routine returns true; true when
// stopped. The course table's position is kept.
bool ParcourirCoursDeMatiere(const std::function<bool()>& routine);
