/*
 * Keeps a visibility value for subjects and answers whether the current subject may be displayed.
 * One TVisibiliteParNumero object does the work, reaching the subject table through the functions
 * it is given, and the functions below forward to it. InitialiserSupVisibiliteMatiere creates its
 * table and FinaliserSupVisibiliteMatiere frees it, so the other calls belong between the two.
 */
#include "model/settings/SupVisibiliteMatiere.h"

#include "model/tables/SupMatiere.h"
#include "model/settings/SupParametresUtilisateur.h"
#include "model/settings/VisibiliteParNumero.h"
#include "runtime/TracerModule.h"

#include <string>

namespace {

constinit TVisibiliteParNumero gVisibilites({
    &TableMatiere,
    [] { return MatiereCourant().Numero; },
    [] { return std::string(MatiereCourant().Proprietaire.Texte()); },
    &SelectionnerMatiereParNumero,
    7, // every subject, in number order
});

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

void CreerTableVisibilitesMatieres() { gVisibilites.Creer(); }
void LibererTableVisibilitesMatieres() { gVisibilites.Liberer(); }
TypeHandleXi TableVisibilitesMatieres() { return gVisibilites.Handle(); }

bool CalculerVisibiliteMatiere() { return gVisibilites.Calculer(); }
void CalculerVisibilitesMatieres() { gVisibilites.CalculerTout(); }
void SupprimerVisibiliteMatiere() { gVisibilites.SupprimerCourante(); }
uint8_t VisibiliteMatiereCourante() { return gVisibilites.Courante(); }

// With the user's filter off, every subject is displayable and the stored value is not consulted;
// with it on, a value of 0 hides the subject.
bool MatiereAffichable() { return !ParametresUtilisateur().FiltrageVisibilite || VisibiliteMatiereCourante() != 0; }

bool LireVisibilitesMatieres(Stream& flux, int32_t nombre, const TypeVersion& version)
{
    return gVisibilites.Lire(flux, nombre, !VersionAnterieureA(version, 3, 1, 14, 0, 4));
}

bool EcrireVisibilitesMatieres(Stream& flux) { return gVisibilites.Ecrire(flux); }
