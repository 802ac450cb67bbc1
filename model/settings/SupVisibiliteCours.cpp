/*
 * Derives the current course's visibility from its subject and stores it in the course record. An
 * independent course is judged on its own, while a family is walked twice from its parent: first
 * to find one visible child, then to write that answer to its members.
 */
#include "model/settings/SupVisibiliteCours.h"

#include "model/tables/SupCours.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/settings/SupVisibiliteMatiere.h"

#include <cstdint>

namespace {

// The current course alone: its subject displayable.
bool CoursVisible()
{
    TTableModele& matieres = TableMatiere();
    if (!matieres.Existe())
        return false;
    matieres.Empiler();
    // MatiereAffichable judges the current subject, so the course's own must be made current
    // first. A subject that cannot be reached makes the course not visible.
    const bool visible = matieres.AllerA(CoursCourant().Matiere) && MatiereAffichable();
    matieres.Depiler();
    return visible;
}

// Writes the visibility byte of the current course when it changes.
void Ecrire(bool visible)
{
    TypeCours& c = CoursCourant();
    const uint8_t v = visible ? 1 : 0;
    if (c.Visible == v)
        return;
    c.Visible = v;
    XiModifier(TableCours().Handle());
}

} // namespace

void CalculerVisibiliteCours()
{
    TTableModele& cours = TableCours();
    if (!cours.Existe() || cours.NumeroCourant() == 0)
        return;
    const uint8_t genre = CoursCourant().GenreCours;
    if (genre == 2) {
        Ecrire(CoursVisible());
        return;
    }
    if (genre != 0 && genre != 1)
        return;
    cours.Empiler();
    if (AllerAuCoursParent()) {
        // CoursVisible answering true ends the walk: one visible child is enough.
        const bool visible = ParcourirCoursFils(CoursVisible, false);
        ParcourirCoursFils(
            [visible] {
                Ecrire(visible);
                return false;
            },
            true);
    }
    cours.Depiler();
}
