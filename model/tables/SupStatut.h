// Teacher statuses (".STP", slot 15): the service a category of teachers
// owes, in hundredths of an hour: an annual quotity split into T1, T2 and T3
// volumes, a weekly quotity, maxima of T1 per week and per cycle, and the
// weeks it applies to. One status is the default.
//
// Local record (76 bytes). Indexes: 1 identifier, 2 name (unique), 3
// default byte. Network record by base version: before 3.1.6 name,
// quotity, T1, T2 fixed part and default (48 bytes); before 5.0.3 the same
// in the first 48 of 68 bytes; then every field (72 bytes). What an older
// layout does not carry takes T3 0, a weekly quotity of 3500, weeks 1 to 41
// and the former maxima of the preferences block; an empty week set is
// read as weeks 1 to 41.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/Domaine.h"

#include <cstdint>
#include <functional>
#include <string>

struct TypeStatut {
    int32_t Identifiant;
    TypeChaineCourte<30> Nom;
    uint8_t Libre1;
    int32_t Quotite;
    int32_t T1;
    int32_t T3;
    int32_t T2Forfait;
    uint8_t Defaut;
    uint8_t Libre2[3];
    int32_t QuotiteHebdomadaire;
    int32_t MaxT1Semaine;
    int32_t MaxT1Cycle;
    TypeDomaineHebdomadaire Semaines;
    uint8_t Libre3;
};
static_assert(sizeof(TypeStatut) == 76);

inline constexpr int32_t SlotStatut = 15;
inline constexpr int32_t TailleReseauStatut = 72;
inline constexpr int32_t QuotiteHebdomadaireStatutDefaut = 3500;
// Weeks 1 to 41.
TypeDomaineHebdomadaire SemainesStatutDefaut();

// TableStatut, DefinitionStatut, CreerTableStatut, LibererTableStatut,
// EmpilerStatut, DepilerStatut, SelectionnerStatut, StatutCourant (the work
// record), IdentifiantStatut, NomStatutCourant, NomStatut
// (model/frame/UniteTable.h). EmpilerStatut saves nothing when the table does not
// exist.
QZ_UNITE_TABLE_NOMMEE(Statut, TypeStatut)

// Zeroes the work record, then a weekly quotity of 3500 and weeks 1 to 41.
void InitialiserStatut();
// Creates a status (name cut to 30 characters). Outside exclusive mode the
// result is the request's (the answer's identifier is selected when it
// succeeds); in exclusive mode a name already used is refused.
[[nodiscard]] bool CreerStatut(const std::string& nom, int32_t quotite, int32_t t1, int32_t t2Forfait);
// The six default statuses, created through CreerStatut in both modes (so
// outside exclusive mode six requests whatever the table holds), then, when
// no status is the default, the one nearest a proportion of 4887.
void CreerStatutsParDefaut();
// Writes the default byte of the current status, even when unchanged;
// outside exclusive mode the request's result.
[[nodiscard]] bool ModifierDefautStatutCourant(uint8_t valeur);
// The same on a record number; false when it is not a live record. The
// position is kept.
[[nodiscard]] bool ModifierDefautStatut(uint32_t numero, uint8_t valeur);
// Makes the default status current; false when none or no table (the
// record current before then stays current).
bool ChercherStatutParDefaut();
// Makes record `numero` the one default status; false for 0. The position
// is kept.
[[nodiscard]] bool DefinirStatutParDefaut(uint32_t numero);
// The status whose proportion x 10000 is nearest `cible` (the first in
// record order on equal distances), 0 when none comes nearer than `cible`.
uint32_t ChercherStatutSelonRapport(double cible);
void DefinirStatutParDefautSelonRapport(double cible);
// Every status current in turn, in record-number order, until `routine`
// answers true; the position is kept. False when the table does not exist.
bool ParcourirStatuts(const std::function<bool()>& routine);

// Volumes of the current status: quotity - T1 - T2 fixed part - T3; that
// over T1 (0 when T1 <= 0); a T1 volume times that proportion, rounded to
// the nearest (ties to even).
int32_t T2RestantStatut();
double RapportT2T1Statut();
int32_t T2DuStatutPourT1(int32_t volumeT1);
