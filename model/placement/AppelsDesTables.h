// What the table units call of placement, in one place: a table unit reaches
// placement through this header alone, so every call of a table into the
// room above it is listed here.
//
//   SupCours              in exclusive mode the course operations change the
//                         local tables themselves, through the placement
//                         engine: placing, splitting and compacting, the
//                         diagnostics and evaluation, the weeks of courses,
//                         the walks, the sites and the occupation marks
//   SupRessource          a resource's sites and its extraction mark, and
//                         the room groups, the walks and the occupation
//                         marks its creation, change and deletion reach
//   SupLiensPartie        the students and the places two groups share, from
//                         their week grids and their courses
//   SupRelationRessource  the students service's collectors: the courses of
//                         a student's diplomas and the students of a course,
//                         through the walks between courses and resources
//   SupRelationCours, SupRelationFamille, SupDisponibiliteRessource
//                         a change marks the resources whose occupation
//                         values must be computed again (family relations
//                         through the resources of a course)
#pragma once

#include "model/placement/SupCompactageCours.h"
#include "model/placement/SupDiagnostic.h"
#include "model/placement/SupDispo.h"
#include "model/placement/SupDomaineCours.h"
#include "model/placement/SupEvalRess.h"
#include "model/placement/SupFicheCours.h"
#include "model/placement/SupFractionnementCours.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/placement/SupMAJRessource.h"
#include "model/placement/SupParcours.h"
#include "model/placement/SupPlacementCours.h"
#include "model/placement/SupSites.h"
#include "model/placement/SupTraiterRessource.h"
#include "model/placement/SupValPlaces.h"
