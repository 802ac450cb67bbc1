// Part links (".LPP", slot 22): a link joins two resources of kinds 2 to 4
// that have students in common (obligatory) or may have (optional). Every
// link is held twice, as (A, B) and as (B, A), with the same flag.
//
// Local record (16 bytes): identifier, obligatory (byte, 3 bytes not used),
// A, B (record numbers in ".RES"). Indexes: 1 (A, B) unique, 2 (B, A), 3
// identifier. Network record (12 bytes): identifier of A at 0, of B at 4,
// obligatory at 8; a record naming either unknown is refused.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <functional>

struct TypeLienPartie {
    int32_t Identifiant;
    uint8_t Obligatoire;
    uint8_t Libre[3];
    uint32_t A;
    uint32_t B;
};
static_assert(sizeof(TypeLienPartie) == 16);

inline constexpr int32_t SlotLiensPartie = 22;
inline constexpr int32_t TailleReseauLienPartie = 12;

// Why a link cannot be made (RaisonLienPartieImpossible).
enum : uint8_t {
    LienPossible = 0,
    LienGenresIncompatibles = 1,
    LienMemeHierarchie = 2,
    LienCoursEnConflit = 3,
    LienRessourceAbsente = 4,
};

QZ_UNITE_TABLE(LiensPartie, TypeLienPartie)

void InitialiserLienPartie();
// Asks the server for the default links; nothing locally.
void CreerLiensPartieParDefaut();

// Makes the link (A, B) current (index 1); with `testGenre` both must be
// of kind 2 to 4. The resource position is kept.
bool TrouverLienPartie(uint32_t a, uint32_t b, bool testGenre);
// A link in either direction; the second gives its flag (0 when none).
// The link position is kept.
bool ExisteLienPartie(uint32_t a, uint32_t b);
bool LireLienPartie(uint32_t a, uint32_t b, uint8_t& obligatoire);

// 0 when a link may be made between A and B; 4 a resource not live or A =
// B, 1 kinds that cannot be linked, 2 the same hierarchy (a diploma and its
// own group, or a grouping holding both), 3 a course of A clashes with B.
uint8_t RaisonLienPartieImpossible(uint32_t a, uint32_t b);
// Some grouping holds both A and B.
bool RegroupementCommun(uint32_t a, uint32_t b);
// No course of A clashes with B. Each course of A is judged over the weeks
// it holds with A (Domaine for a course that starts within the week grid,
// DomainePotentiel otherwise) against B's occupation words over those
// weeks (CalculerOccupationPlacesRessource, model/placement/SupFicheCours.h): a
// course that starts within the grid clashes when one of its places holds
// a course of B; any other course clashes when it could start somewhere in
// a day of the grid but every such start meets a course of B. A course
// that A and B share is no clash. False when A is not live.
bool AucunCoursEnConflit(uint32_t a, uint32_t b);
// The same for the courses of A that start within the week grid only.
bool AucunCoursPlaceEnConflit(uint32_t a, uint32_t b);
// No placed course of B falls on an unavailability (type 1) of A, or of
// its diploma for a TD or option: an unavailability whose places overlap
// the course's takes its weeks from the course's Domaine, and a course
// that loses a week ends the test. False when B is not live.
bool AucunCoursSurIndisponibilites(uint32_t a, uint32_t b);

// Creates the link both ways (an option group makes it optional). Refused
// without the rights of the kinds, for A = B, or between a diploma and its
// own group. Outside exclusive mode the 12-byte request (identifiers of A
// and B, the flag); locally a link existing in either direction is only
// made obligatory when asked.
[[nodiscard]] bool CreerLienPartie(uint32_t a, uint32_t b, uint8_t obligatoire);
// Sets the flag of both directions; false, nothing sent, when both already
// hold it.
[[nodiscard]] bool ModifierObligatoireLienPartie(uint32_t a, uint32_t b, uint8_t obligatoire);
// Deletes both directions; an obligatory link stays unless `force`.
// Outside exclusive mode the server's answer.
[[nodiscard]] bool SupprimerLienPartie(uint32_t a, uint32_t b, bool force);
// Every link of a resource (SupprimerLienPartie with each linked resource).
// Outside exclusive mode the server's answer; locally false.
[[nodiscard]] bool SupprimerLiensPartieDeRessource(uint32_t ressource, bool force);

// The links (R, B) of the current resource R, each current with B current
// in the resource table (B live and not R; with `memeRattachement` only
// those whose B stands for the same resource as R, with
// `autreRattachement` only the others), until `routine` answers true.
// Positions restored; true when stopped.
bool ParcourirLiensPartie(const std::function<bool()>& routine, bool memeRattachement, bool autreRattachement);
bool ParcourirLiensPartieDeRessource(uint32_t ressource, const std::function<bool()>& routine,
                                     bool memeRattachement, bool autreRattachement);

// For the current diploma (not the empty one, with students and its
// links-by-students flag set): each link between two of its TD (in the
// order of its sub-resources) whose students meet is made obligatory; with
// the base parameter of links across diplomas, so is each link from it to
// a diploma that shares a student with it.
void MettreAJourLiensSelonEleves();
// What the links-by-students flag switched on asks of the current diploma:
// MettreAJourLiensSelonEleves.
void RecalculerLiensPartieSelonEleves();
// What the flag switched off asks: every obligatory link between two
// resources that stand for the current diploma becomes optional.
void EffacerObligatoireLiensPartiesDeClasse();
