/*
 * Binds the generic visibility-by-number cache to the subject table and adds the test that decides
 * whether a subject may be displayed. One static cache object holds the entries, and the functions
 * here forward to it. That test combines the user's filter setting with the current subject's
 * cached byte.
 */
#include "model/preferences/SupVisibiliteMatiere.h"

#include "model/tables/SupMatiere.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "model/preferences/VisibiliteParNumero.h"
#include "runtime/TracerModule.h"

#include <string>

namespace {
namespace visibilitematiere {

// Number and owner are read from the current subject, so a caller must position the subject table
// before asking for a single entry.
constinit TVisibiliteParNumero gVisibilites({
    &TableMatiere,
    [] { return MatiereCourant().Numero; },
    [] { return std::string(MatiereCourant().Proprietaire.Texte()); },
    &SelectionnerMatiereParNumero,
    7, // every subject, in number order
});

} // namespace visibilitematiere
} // namespace

void InitialiserSupVisibiliteMatiere()
{
    TracerModule("Initialisation du module SupVisibiliteMatiere.");
    CreerTableVisibilitesMatieres();
}

void FinaliserSupVisibiliteMatiere()
{
    TracerModule("Finalisation du module SupVisibiliteMatiere.");
    LibererTableVisibilitesMatieres();
}

void CreerTableVisibilitesMatieres() { visibilitematiere::gVisibilites.Creer(); }
void LibererTableVisibilitesMatieres() { visibilitematiere::gVisibilites.Liberer(); }
TypeHandleXi TableVisibilitesMatieres() { return visibilitematiere::gVisibilites.Handle(); }

bool CalculerVisibiliteMatiere() { return visibilitematiere::gVisibilites.Calculer(); }
void CalculerVisibilitesMatieres() { visibilitematiere::gVisibilites.CalculerTout(); }
void SupprimerVisibiliteMatiere() { visibilitematiere::gVisibilites.SupprimerCourante(); }
uint8_t VisibiliteMatiereCourante() { return visibilitematiere::gVisibilites.Courante(); }

// With the filter off the cache is not consulted at all. With it on, a subject that has no entry
// counts as hidden.
bool MatiereAffichable() { return !ParametresUtilisateur().FiltrageVisibilite || VisibiliteMatiereCourante() != 0; }

bool LireVisibilitesMatieres(Stream& flux, int32_t nombre, const TypeVersion& version)
{
    return visibilitematiere::gVisibilites.Lire(flux, nombre, !VersionAnterieureA(version, 3, 1, 14, 0, 4));
}

bool EcrireVisibilitesMatieres(Stream& flux) { return visibilitematiere::gVisibilites.Ecrire(flux); }
