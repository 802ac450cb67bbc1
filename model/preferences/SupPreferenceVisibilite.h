// Visibility preferences of the connected user: for each user group, and
// for the supervisor, whether the records owned by its members are shown
// when the user filters by visibility. A local table (never sent to the data
// server), saved in the user parameters.
//
// Record (12 bytes, also its image in the user-parameter stream): offset 0
// kind (0 group, 1 user), 1-3 zero, 4 the group's or the user's number, 8
// visible (0 or 1), 9-11 zero. One index: (kind, number), unique.
//
// Main thread only.
#pragma once

#include "datastore/Xi.h"
#include "runtime/Stream.h"
#include "runtime/Version.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TypePreferenceVisibilite {
    uint8_t Genre;
    uint8_t Libre1[3];
    uint32_t Numero;
    uint8_t Visible;
    uint8_t Libre2[3];
};
static_assert(sizeof(TypePreferenceVisibilite) == 12);

inline constexpr uint8_t GenrePreferenceGroupe = 0;
inline constexpr uint8_t GenrePreferenceUtilisateur = 1;

// The user's visibility filter is the user parameter FiltrageVisibilite
// (model/preferences/SupParametresUtilisateur.h): when off, every subject, student and
// resource is displayable.

// True when the base option that makes everything visible is set (bit
// value 1 of the option byte of the timetable base): then no cached
// visibility is ever computed. Answered by the base (model/SupNetBase.cpp).
bool ToutEstVisible();

// Unit start and end: trace the module and create / free the table.
void InitialiserSupPreferenceVisibilite();
void FinaliserSupPreferenceVisibilite();
// Creates the table (empty), freeing a previous one; frees it.
void CreerTablePreferencesVisibilite();
void LibererTablePreferencesVisibilite();
TypeHandleXi TablePreferencesVisibilite();
// The work record.
TypePreferenceVisibilite& PreferenceVisibiliteCourante();

// The group of the connected user on the current server profile: 0 when he
// is the supervisor, unknown or assigned to no group.
uint32_t GroupeUtilisateurConnecte();

// Creates the missing preferences: for every group, visible when the
// connected user has no group or it is his group (his group's preference is
// made visible when it was not); for the supervisor user (when the user
// base has one), visible, and an existing hidden one made visible when the
// connected user administers the current server profile.
void InitialiserPreferencesVisibilite();
// The preference of group `numero` by the same rule (created when
// missing; made visible when it is the connected user's group). The unit
// runs it when a group is created and deletes the preference of a group
// deleted.
void PreferenceDuGroupe(uint32_t numero);
// Inserts (kind, number, visible); false when no group (kind 0) or user
// (kind 1) has that number, or the preference exists. Signals the session.
[[nodiscard]] bool CreerPreferenceVisibilite(uint8_t genre, uint32_t numero, uint8_t visible);
// Writes the visible byte of the current preference; signals the session.
void ModifierPreferenceVisibilite(uint8_t visible);
// Makes current the preference of the current group (kind 0) or the
// current user (kind 1) of the user base; false when there is none.
bool SelectionnerPreferenceVisibilite(uint8_t genre);
// Deletes the preference of the current group of the user base, only when
// the visibility filter is on.
void SupprimerPreferenceGroupe();
// The visible byte of the preference (kind, number), 0 without preference;
// the position is kept.
uint8_t VisibilitePreference(uint8_t genre, uint32_t numero);

// The visibility that a record owned by the user of code `proprietaire`
// takes: 1 when no user has that code; for the supervisor his preference;
// for a user assigned to a group on the current server profile, that
// group's preference (0 without preference); 0 for a user without group.
uint8_t VisibiliteProprietaire(const std::string& proprietaire);

// The preferences' part of the user-parameter stream: from stream version
// 3.1.14.0 on an int32 count and an int32 record size (12) come first and
// `nombre` is not used; older streams hold `nombre` records only. A record
// is kept when its group or user still exists. A part of another record
// size, or cut short, is skipped whole (header given) and false returned.
bool LirePreferencesVisibilite(Stream& flux, int32_t nombre, const TypeVersion& version);
// Writes the count, 12 and every record in index order; false when a
// write was incomplete.
bool EcrirePreferencesVisibilite(Stream& flux);

// The shared rules of the visibility parts (the subject and student parts
// are read the same way, with 8-byte records): reads `nombre` records of
// `taille` bytes, or with `avecEntete` the count and size written first;
// `garder` receives each record. False, the part skipped whole when it had
// a header, when the size differs or the part is cut short.
bool LirePartieVisibilite(Stream& flux, int32_t nombre, bool avecEntete, int32_t taille,
                          const std::function<void(const uint8_t*)>& garder);
// Writes the count, the size, then the records (`images`: the records'
// bytes one after the other); false when a write was incomplete.
bool EcrirePartieVisibilite(Stream& flux, int32_t taille, const std::vector<uint8_t>& images);
