// What a resource's creation, change and deletion reach in the tables that
// hang on resources, under the names of the units that own them.
//
// The unavailability copy and deletion, and the deletion of a resource's
// limited accesses, are done here; the three routines below them go to the
// units that own their tables. The routines of those units (relations,
// labels, partitions, student relations, occupation updates, visibility
// records, room groups, walks) come from their headers.
#pragma once

#include "model/SupGroupeDeSalles.h"
#include "model/SupLibelleClasse.h"
#include "model/SupLibelleSalle.h"
#include "model/SupMAJRessource.h"
#include "model/SupParcours.h"
#include "model/SupPartition.h"
#include "model/SupRelationCours.h"
#include "model/SupRelationPartition.h"
#include "model/SupRelationRessource.h"
#include "model/SupRelationRessourceEleve.h"
#include "model/SupVisibiliteRessource.h"

#include <cstdint>
#include <functional>
#include <string>

// ---- Unavailabilities (".IRS") -------------------------------------------------
// Exclusive mode: copies to the current resource the unavailability records
// of its kind's placeholder; the resource is current again afterwards.
void CopierDisponibilitesDuGenre();
// Exclusive mode: deletes the unavailability records of resource `ressource`
// (record number).
void SupprimerDisponibilitesRessource(uint32_t ressource);

// ---- Limited accesses ------------------------------------------------------------
// The room protections of the resource (SupprimerProtectionsRessource,
// model/SupProtection.h): false when the resource does not exist.
[[nodiscard]] bool SupprimerAccesLimitesRessource(uint32_t ressource);

// ---- Built elsewhere: resource and course relations, labels, occupation
// updates, visibility, room groups and the walks (their own headers).
// The groupings (kind 1) that contain the current resource, each current in
// turn; true when `routine` stopped the walk.
bool ParcourirRegroupementsDeRessourceCourante(uint8_t genre, const std::function<bool()>& routine);

// ---- Partitions, part links, students ------------------------------------------
// CreerPartition, SupprimerPartitionCourante, RecolorerPartitions:
// model/SupPartition.h; ParcourirPartitionsDeRessource:
// model/SupRelationPartition.h. The part links of a resource:
// SupprimerLiensPartieDeRessource (model/SupLiensPartie.h), `drapeau` its force;
// SupprimerRelationsElevesDeRessource: model/SupRelationRessourceEleve.h;
// RecalculerLiensPartieSelonEleves, EffacerObligatoireLiensPartiesDeClasse:
// model/SupLiensPartie.h.
[[nodiscard]] bool SupprimerLiensPartiesDeRessource(uint32_t ressource, uint8_t drapeau);

// ---- Contributions -------------------------------------------------------------
[[nodiscard]] bool SupprimerRelationsApportPeriodeDeRessource(uint32_t ressource);
