// What a resource's creation, change and deletion reach in the tables that
// hang on resources, under the names of the units that own them.
//
// The unavailability copy and deletion, and the deletion of a resource's
// limited accesses, are done here. The other routines stand for tables not
// built yet (occupation updates and visibility, room groups, partitions and
// part links, student relations, contributions per period): each answers as
// its empty table would (nothing to create, walk or delete; a room group of
// its own rooms only) until its unit replaces it.
#pragma once

#include "model/SupLibelleClasse.h"
#include "model/SupLibelleSalle.h"
#include "model/SupPartition.h"
#include "model/SupRelationCours.h"
#include "model/SupRelationPartition.h"
#include "model/SupRelationRessource.h"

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
// Sends 0x80200302 with the resource's identifier in every mode; true when
// the resource exists.
bool SupprimerAccesLimitesRessource(uint32_t ressource);

// ---- Resource relations (".RLR", model/SupRelationRessource.h) ------------------
// The groupings (kind 1) that contain the current resource, each current in
// turn; true when `routine` stopped the walk.
bool ParcourirRegroupementsDeRessourceCourante(uint8_t genre, const std::function<bool()>& routine);

// ---- Occupation updates and visibility ------------------------------------------
// Adds the current resource to the resources whose occupation values must be
// recomputed.
void MarquerRessourceCourante();
bool CalculerVisibiliteRessourceCourante();
void SupprimerVisibiliteRessourceCourante();

// ---- Room groups -----------------------------------------------------------------
bool AffecterGroupeASalle(uint32_t groupe);
bool DissocierSallesDuGroupe();
// The rooms of the current room group, each current in turn.
bool ParcourirSallesDuGroupe(const std::function<bool()>& routine);
// At least the current group's number of rooms.
int32_t NombreSallesRequisesGroupe();
int32_t MaxOccurrencesDansUnCours();
bool CoursSeChevauchent();

// ---- Partitions, part links, students ------------------------------------------
// CreerPartition, SupprimerPartitionCourante, RecolorerPartitions:
// model/SupPartition.h; ParcourirPartitionsDeRessource:
// model/SupRelationPartition.h. The part links of a resource:
// SupprimerLiensPartieDeRessource (model/SupLiensPartie.h), `drapeau` its force.
bool SupprimerLiensPartiesDeRessource(uint32_t ressource, uint8_t drapeau);
void RecalculerLiensPartieSelonEleves();
// Clears the obligatory flag of the part links between two resources that
// stand for the current diploma.
void EffacerObligatoireLiensPartiesDeClasse();
bool SupprimerRelationsElevesDeRessource(uint32_t ressource);

// ---- Labels, contributions, courses ---------------------------------------------
bool SupprimerRelationsApportPeriodeDeRessource(uint32_t ressource);
// The course relations of the current resource, each current in turn.
bool ParcourirCoursDeRessource(const std::function<bool()>& routine);
