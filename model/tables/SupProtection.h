// Protected courses and rooms: who may change them.
//
// Course protections (".PRC", slot 34): for a course, a user (kind 1, the
// user's 3-character code) or a user group (kind 0, the group's name) that
// may change it. Local record (44 bytes): identifier, course (record
// number), kind, name string[32]. Indexes: 1 (course, kind, name without
// regard to case) unique, 2 identifier. Network record (40 bytes): course
// identifier, kind, name (33 bytes), 2 reserved bytes.
//
// Room protections (".RRU", slot 33): the same for a resource. Local
// record (48 bytes): identifier, resource kind, resource (record number),
// kind, name string[32]. Indexes: 1 (resource kind, resource, kind, name)
// unique, 2 identifier. Network record: before 3.0.4 12 bytes (resource
// kind and 3 bytes, resource identifier, a user code string[3]; the kind is
// 1), then 44 bytes (resource kind and 3 bytes, resource identifier, kind,
// name of 33 bytes, 2 reserved bytes); only the current one is written.
//
// A record whose course or resource is not there is kept without it. No
// local operation creates a protection: they come from the server.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>

struct TypeProtectionCours {
    int32_t Identifiant;
    uint32_t Cours;
    uint8_t Genre;
    TypeChaineCourte<32> Nom;
    uint8_t Libre[2];
};
static_assert(sizeof(TypeProtectionCours) == 44);

struct TypeProtectionRessource {
    int32_t Identifiant;
    uint8_t GenreRessource;
    uint8_t Libre[3];
    uint32_t Ressource;
    uint8_t Genre;
    TypeChaineCourte<32> Nom;
    uint8_t Libre2[2];
};
static_assert(sizeof(TypeProtectionRessource) == 48);

inline constexpr int32_t SlotProtectionCours = 34;
inline constexpr int32_t SlotProtectionRessource = 33;
inline constexpr uint8_t GenreProtectionGroupe = 0;
inline constexpr uint8_t GenreProtectionUtilisateur = 1;

// TableProtectionCours ... ProtectionCoursCourant and
// TableProtectionRessource ... ProtectionRessourceCourant
// (model/frame/UniteTable.h). Each keeps a position stack of its own.
QZ_UNITE_TABLE(ProtectionCours, TypeProtectionCours)
QZ_UNITE_TABLE(ProtectionRessource, TypeProtectionRessource)

// The current course may not be changed by the connected user: its
// protection flag is set, the user is neither administrator of the profile
// in use nor the course's owner, and no protection record of the course
// (of its parent, for a child) names the user or the group the user is
// assigned to on that profile.
bool CoursCourantProtege();
// The same for the current resource: only a room whose protection flag is
// set can be protected; no parent step.
bool RessourceCouranteProtegee();
// The same for a resource record number; the resource position is kept.
bool RessourceProtegee(uint32_t ressource);

[[nodiscard]] bool SupprimerProtectionCourante();
// Outside exclusive mode a request with the course's identifier, the
// server's answer; locally every protection of the course goes, and the
// result is false.
[[nodiscard]] bool SupprimerProtectionsCours(uint32_t cours);
// False when the resource is not there. Outside exclusive mode a request
// with its identifier, the server's answer; locally every protection of the
// resource goes, true.
[[nodiscard]] bool SupprimerProtectionsRessource(uint32_t ressource);

// After a load: the course and room protections are asked outside
// exclusive mode only (no local default).
void CreerProtectionsCoursParDefaut();
void CreerProtectionsRessourceParDefaut();
