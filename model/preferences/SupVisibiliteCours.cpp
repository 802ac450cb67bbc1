#include "model/preferences/SupVisibiliteCours.h"

#include "model/placement/SupParcours.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "model/preferences/SupVisibiliteMatiere.h"
#include "model/preferences/SupVisibiliteRessource.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRessource.h"

#include <cstdint>

namespace {

// The current course alone: its subject displayable, else one of its
// resources visible in the treatment's weeks (each relation that holds one
// of them counts; without the user's visibility filter every resource is
// visible).
bool CoursVisible()
{
    TTableModele& matieres = TableMatiere();
    if (matieres.Existe()) {
        matieres.Empiler();
        const bool affichable = matieres.AllerA(CoursCourant().Matiere) && MatiereAffichable();
        matieres.Depiler();
        if (affichable)
            return true;
    }
    if (!TableRessource().Existe())
        return false;
    const bool filtre = ParametresUtilisateur().FiltrageVisibilite != 0;
    return ParcourirRessourcesDuCours(
        [filtre] { return !filtre || VisibiliteRessource(TableRessource().NumeroCourant()) != 0; }, true,
        ParametresTraitement().DomaineTraitement(1), false);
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
