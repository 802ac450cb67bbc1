// Students (".ELE", slot 7).
//
// Local record (544 bytes, TypeEleve). References to other tables are
// record numbers (towns and birth places in ".LIE", countries in ".PAY",
// admission modes in ".MAD"; 0 none) and identifiers on the network. The
// extracted and selection flags are local only; the carried flag is sent
// (1 by default); the coded value (13 characters) is carried unchanged.
// Indexes: 1 identifier, 2 (name, first name, birth date) unique, 3
// (selection desc., extracted desc., name, first name), 4 national number,
// 5 number unique, 6 identifier (external), 7 (name, birth date), 8 (name,
// first name).
//
// Network record by base version (little-endian, strings with their length
// byte zero-padded, reserved bytes zero):
//   before 4.0.1  184 bytes  name, first name, national number, birth
//                            date, birth place, country, sex, repeating,
//                            e-mail, coded value, owner
//   before 4.0.6  448 bytes  and maiden name, addresses, postal code, town,
//                            telephones, previous curriculum
//   before 4.0.9  456 bytes  and the admission mode
//   before 5.0.9  536 bytes  and the external identifier
//   current       536 bytes  and the carried flag
// Reading an older layout leaves what it lacks empty, 0, and the carried
// flag 1. Every number read raises the highest student number
// (DerniersIdentifiants[7]); a creation or a load sets the selection flag
// and clears the extracted one.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <functional>
#include <string>

struct TypeEleve {
    int32_t Identifiant;
    uint32_t Numero;
    TypeChaineCourte<80> IdentifiantExterne;
    TypeChaineCourte<25> Nom;
    TypeChaineCourte<25> NomJF;
    TypeChaineCourte<25> Prenom;
    TypeChaineCourte<60> Adresse1;
    TypeChaineCourte<60> Adresse2;
    TypeChaineCourte<5> CodePostal;
    uint8_t Libre1;
    uint32_t Ville;
    TypeChaineCourte<20> TelFixe;
    TypeChaineCourte<20> TelPortable;
    TypeChaineCourte<16> NumeroNational;
    uint8_t Libre2;
    double DateNaissance;
    uint32_t LieuNaissance;
    uint32_t Pays;
    uint8_t Sexe;
    uint8_t Redoublant;
    TypeChaineCourte<60> Cursus;
    uint8_t Libre3;
    uint32_t ModaliteAdmission;
    TypeChaineCourte<60> EMail;
    uint8_t Extrait;
    uint8_t Porte;
    uint8_t Selection;
    TypeChaineCourte<16> ValeurCodee;
    TypeChaineCourte<3> Proprietaire;
    uint8_t Libre4[15];
};
static_assert(sizeof(TypeEleve) == 544);

inline constexpr int32_t SlotEleve = 7;
inline constexpr int32_t TailleReseauEleve = 536;
inline constexpr int IndexDernierNumeroEleve = 7;

// TableEleve, DefinitionEleve, CreerTableEleve, LibererTableEleve,
// EmpilerEleve, DepilerEleve, SelectionnerEleve, EleveCourant (the work
// record), IdentifiantEleve (model/frame/UniteTable.h).
QZ_UNITE_TABLE(Eleve, TypeEleve)

// The highest student number known.
uint32_t DernierNumeroEleve();

// Zeroes the work record and writes a new student's defaults: extracted,
// carried and selection flags 1, the connected user as owner.
void InitialiserEleve();
void CreerElevesParDefaut();

// Selections: false keeps the record current before.
bool SelectionnerEleveParNumero(uint32_t numero);
bool SelectionnerEleveParNomPrenomDate(const std::string& nom, const std::string& prenom, double date);
bool SelectionnerEleveParIdentifiant(const std::string& identifiant);
// Position kept: identifier of a record (0 none), record of an identifier
// (0 none), whether a record / an identifier is a live student.
int32_t CleEleve(uint32_t numero);
uint32_t EleveDeCle(int32_t identifiant);
bool EleveExiste(uint32_t numero);
bool CleEleveExiste(int32_t identifiant);

// 0 every student, 1 those with the selection flag, 2 those with the
// selection and extracted flags; 0 for another kind.
uint32_t NombreEleves(int kind);
// Every student in the order of `index` (0 record order), current in turn
// until `routine` answers true; position kept; true when stopped.
bool ParcourirEleves(int32_t index, const std::function<bool()>& routine);

// Creates a student (texts cut to 25) under DroitCreerEleve. Outside
// exclusive mode the 64-byte request (name, first name, birth date at 56)
// and the answer's identifier selected; in exclusive mode the next number,
// a (name, first name, birth date) already used being refused without
// advancing it.
[[nodiscard]] bool CreerEleve(const std::string& nom, const std::string& prenom, double dateNaissance);
// Deletes the current student (relations and family relations first in
// exclusive mode); `drapeau` is sent with the request and passed to the
// relations' deletion.
[[nodiscard]] bool SupprimerEleve(uint8_t drapeau);
[[nodiscard]] bool SupprimerEleveNumero(uint32_t numero, uint8_t drapeau);
// Deletes a set of students; the set then holds those not deleted.
[[nodiscard]] bool SupprimerTableauEleves(TypeEnsembleTrie& ensemble);
// Sets the extracted flag of the current student, locally only.
void ExtraireEleve(uint8_t extrait);

// Field setters of the current student under DroitModifierEleve: the
// request carries the student's identifier and the field's image; locally
// the field is written (a duplicate of index 2 refused). A reference is a
// record number of its table (0 none); a number that is no live record is
// refused without request.
[[nodiscard]] bool ModifierNomEleve(const std::string& v);
[[nodiscard]] bool ModifierPrenomEleve(const std::string& v);
[[nodiscard]] bool ModifierNumeroNationalEleve(const std::string& v);
[[nodiscard]] bool ModifierDateNaissanceEleve(double v);
[[nodiscard]] bool ModifierLieuNaissanceEleve(uint32_t lieu);
[[nodiscard]] bool ModifierPaysEleve(uint32_t pays);
[[nodiscard]] bool ModifierSexeEleve(uint8_t v);
[[nodiscard]] bool ModifierRedoublantEleve(uint8_t v);
[[nodiscard]] bool ModifierEMailEleve(const std::string& v);
[[nodiscard]] bool ModifierNomJeuneFilleEleve(const std::string& v);
[[nodiscard]] bool ModifierCursusEleve(const std::string& v);
[[nodiscard]] bool ModifierAdresse1Eleve(const std::string& v);
[[nodiscard]] bool ModifierAdresse2Eleve(const std::string& v);
[[nodiscard]] bool ModifierCodePostalEleve(const std::string& v);
[[nodiscard]] bool ModifierVilleEleve(uint32_t lieu);
[[nodiscard]] bool ModifierTelephoneFixeEleve(const std::string& v);
[[nodiscard]] bool ModifierTelephonePortableEleve(const std::string& v);
// Stored in upper case.
[[nodiscard]] bool ModifierProprietaireEleve(const std::string& v);
[[nodiscard]] bool ModifierModaliteAdmissionEleve(uint32_t modalite);
// A non-empty identifier some student already has (the current one
// included, case ignored) is refused; an empty one is always accepted.
[[nodiscard]] bool ModifierIdentifiantEleve(const std::string& v);
