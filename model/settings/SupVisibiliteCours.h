// The visibility byte of a course (its Visible field, model/tables/SupCours.h):
// whether the connected user sees the course in filtered lists.
//
// Main thread only.
#pragma once

// Recomputes the visibility byte of the current course. A course is
// visible when its subject is displayable (MatiereAffichable,
// model/settings/SupVisibiliteMatiere.h), else when one of its resources is
// visible (VisibiliteRessource, model/settings/SupVisibiliteRessource.h; every
// resource when the user's visibility filter is off) through a relation
// whose weeks meet the weeks of the current treatment
// (ParametresTraitement().DomaineTraitement(1)).
// An independent course (kind 2) gets its own value; a parent (kind 0), or
// a child (kind 1) judged on its parent, is visible when one of the
// parent's children is, and the value is stored in the parent and in every
// child. The byte is written only where it changes; other kinds, and a
// child without parent, are left alone. The course position is kept.
void CalculerVisibiliteCours();
