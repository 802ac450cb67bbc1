// What the tables and placement call of the user's preferences
// (model/preferences/: the connected user's parameters, visibilities and
// display choices), in one place: that room sits above them, so each of
// their calls into it is declared here and defined by the preferences unit
// that owns it.
//
//   SupRessource          a resource's visibility record made at its
//                         creation and change, deleted with it
//   SupRelationRessource  a resource relation's visible flag recomputed
//                         when the server's order creates it
//   SupMatiere            a subject's visibility entry made with it,
//                         deleted with it
//   SupRelationCours, SupRelationParenteCours
//                         the course's visibility recomputed when a
//                         relation or a parent link changes
//   SupCalendrier         a deleted calendar is no longer the user's
//   SupTauxOccupation     the occupation figures count with the user's
//                         weeks and counting flags
#pragma once

#include "runtime/Domaine.h"

#include <cstdint>

// ---- Defined in model/preferences/SupVisibiliteRessource.cpp ------------------------
// Deletes the current resource's record when there is one and tells the
// change tracker.
void SupprimerVisibiliteRessourceCourante();
// The record of the current resource, made from its owner and the
// visibility preferences (VisibiliteProprietaire,
// model/preferences/SupPreferenceVisibilite.h) when it has none; true when one was
// made. When the base makes everything visible: nothing, true. The
// table's position is kept when nothing was made.
bool CalculerVisibiliteRessourceCourante();
// Recomputes the visible flag of the current resource relation (A, B) and
// rewrites it when it changed: 0 for a TD, option or room A related to
// another resource; else 1 when the user does not filter by visibility;
// else by B's kind: a diploma by A's visibility when A is a grouping, else
// its own; a TD or option by A and B both for a diploma A, by A for a
// grouping A, else by B's diploma and B; a room by its own, or for a room
// group by any of its rooms; any other B by its own. Positions are kept;
// answers false (a walk's routine that goes on).
bool RecalculerVisibiliteRelation();

// ---- Defined in model/preferences/SupVisibiliteMatiere.cpp --------------------------
// The entry of the current subject (model/tables/SupMatiere.h). When the base
// makes everything visible: true, nothing stored. When the subject has an
// entry (or there is no current subject): false, nothing changes. Otherwise
// its entry is created with the visibility of its owner
// (VisibiliteProprietaire), the session signalled, and true returned.
bool CalculerVisibiliteMatiere();
// Deletes the entry of the current subject, when it has one.
void SupprimerVisibiliteMatiere();

// ---- Defined in model/preferences/SupVisibiliteCours.cpp ----------------------------
// Recomputes the visibility byte of the current course. A course is
// visible when its subject is displayable (MatiereAffichable,
// model/preferences/SupVisibiliteMatiere.h), else when one of its resources is
// visible (VisibiliteRessource, model/preferences/SupVisibiliteRessource.h; every
// resource when the user's visibility filter is off) through a relation
// whose weeks meet the weeks of the current treatment
// (ParametresTraitement().DomaineTraitement(1)).
// An independent course (kind 2) gets its own value; a parent (kind 0), or
// a child (kind 1) judged on its parent, is visible when one of the
// parent's children is, and the value is stored in the parent and in every
// child. The byte is written only where it changes; other kinds, and a
// child without parent, are left alone. The course position is kept.
void CalculerVisibiliteCours();

// ---- Defined in model/preferences/SupParametresUtilisateur.cpp ----------------------
// The user's current calendar (a record number of model/tables/SupCalendrier.h,
// 0 none), and its change (the user parameters' CalendrierCourant).
uint32_t CalendrierCourantUtilisateur();
void SetCalendrierCourantUtilisateur(uint32_t calendrier);
// The occupation figures: the user's weeks W and the three counting flags.
struct TypeReglagesTauxOccupation {
    TypeDomaineHebdomadaire Semaines;
    bool FeriesNonDeduits;
    bool CompterTousLesCours;
    bool TauxSansIndisponibilites;
};
TypeReglagesTauxOccupation ReglagesTauxOccupationUtilisateur();
