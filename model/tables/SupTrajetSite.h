// Travel times between sites (".TSI", slot 17): for each ordered pair of
// sites (A, B) one travel, with a number of its own (unique, given from the
// base's last travel number) and a value: a duration in minutes (0 or more)
// or a negative code that forbids using both sites too close in time (-n: n
// days; 0x80000001, 0x80000002, 0x80000003: 1, 2, 4 weeks).
//
// Local record (20 bytes): identifier, travel number, site A, site B (record
// numbers in ".SIT"), value. Indexes: 1 travel number (unique), 2
// identifier, 3 (A, B) (unique), 4 (B, A).
// Network record (16 bytes): travel number at 0, site number of A at 4,
// site number of B at 8, value at 12. Sites travel by their site numbers:
// a travel whose site number no site holds is not read (conversion
// failure); a site that is not a live record is written as 0. Reading a
// travel (from the base or in a pushed order) raises the base's last travel
// number (DerniersIdentifiants[16]).
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>

struct TypeTrajetSite {
    int32_t Identifiant;
    uint32_t Numero;
    uint32_t SiteA;
    uint32_t SiteB;
    int32_t Valeur;
};
static_assert(sizeof(TypeTrajetSite) == 20);

inline constexpr int32_t SlotTrajetSite = 17;
inline constexpr int32_t TailleReseauTrajetSite = 16;
inline constexpr int IndexDernierNumeroTrajet = 16;

// The forbidden-travel codes in weeks.
inline constexpr int32_t TrajetInterdit1Semaine = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t TrajetInterdit2Semaines = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t TrajetInterdit4Semaines = static_cast<int32_t>(0x80000003u);

// TableTrajet, DefinitionTrajet, CreerTableTrajet, LibererTableTrajet,
// EmpilerTrajet, DepilerTrajet, SelectionnerTrajet, TrajetCourant (the work
// record), IdentifiantTrajet (model/frame/UniteTable.h).
QZ_UNITE_TABLE(Trajet, TypeTrajetSite)

// Zeroes the work record.
void InitialiserTrajet();
// Creates the travel from site A to site B (record numbers) with `valeur`.
// Both must be live sites, else false with nothing pushed. Outside
// exclusive mode the request carries the site numbers of A and B and the
// value (12 bytes) and the answer's identifier is selected (the result). In
// exclusive mode the travel takes the last travel number + 1; a second
// travel of the same ordered pair is refused.
[[nodiscard]] bool CreerTrajet(uint32_t siteA, uint32_t siteB, int32_t valeur);
// The travels of zero duration between the current site and every other
// site, both directions; the current site stays current.
void CreerTrajetsDuSite();
// Asks the server for the travels it misses; nothing in exclusive mode.
void CreerTrajetsSiteParDefaut();
