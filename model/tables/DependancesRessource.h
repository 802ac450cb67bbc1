// What a resource's creation, change and deletion reach in the tables that
// hang on resources, under the names of the units that own them.
//
// The unavailability copy and deletion, and the deletion of a resource's
// limited accesses, are done here; the three routines below them go to the
// units that own their tables. The routines of those units (relations,
// labels, partitions, student relations, occupation updates, visibility
// records, room groups, walks) come from their headers.
#pragma once

#include "model/tables/SupLibelleClasse.h"
#include "model/tables/SupLibelleSalle.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationPartition.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRelationRessourceEleve.h"
#include "model/tables/AppelsVersPreferences.h"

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
// model/tables/SupPartition.h; ParcourirPartitionsDeRessource:
// model/tables/SupRelationPartition.h. The part links of a resource:
// SupprimerLiensPartieDeRessource (model/tables/SupLiensPartie.h), `drapeau` its force;
// SupprimerRelationsElevesDeRessource: model/tables/SupRelationRessourceEleve.h;
// RecalculerLiensPartieSelonEleves, EffacerObligatoireLiensPartiesDeClasse:
// model/tables/SupLiensPartie.h.
[[nodiscard]] bool SupprimerLiensPartiesDeRessource(uint32_t ressource, uint8_t drapeau);

// ---- Contributions -------------------------------------------------------------
[[nodiscard]] bool SupprimerRelationsApportPeriodeDeRessource(uint32_t ressource);
