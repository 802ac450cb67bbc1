#include "model/preferences/SupVisibiliteMatiere.h"

#include "model/tables/SupMatiere.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "model/preferences/VisibiliteParNumero.h"
#include "runtime/TracerModule.h"

#include <string>

namespace {

constinit TVisibiliteParNumero gVisibilitesMatieres({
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

void CreerTableVisibilitesMatieres() { gVisibilitesMatieres.Creer(); }
void LibererTableVisibilitesMatieres() { gVisibilitesMatieres.Liberer(); }
TypeHandleXi TableVisibilitesMatieres() { return gVisibilitesMatieres.Handle(); }

bool CalculerVisibiliteMatiere() { return gVisibilitesMatieres.Calculer(); }
void CalculerVisibilitesMatieres() { gVisibilitesMatieres.CalculerTout(); }
void SupprimerVisibiliteMatiere() { gVisibilitesMatieres.SupprimerCourante(); }
uint8_t VisibiliteMatiereCourante() { return gVisibilitesMatieres.Courante(); }

bool MatiereAffichable() { return !ParametresUtilisateur().FiltrageVisibilite || VisibiliteMatiereCourante() != 0; }

bool LireVisibilitesMatieres(Stream& flux, int32_t nombre, const TypeVersion& version)
{
    return gVisibilitesMatieres.Lire(flux, nombre, !VersionAnterieureA(version, 3, 1, 14, 0, 4));
}

bool EcrireVisibilitesMatieres(Stream& flux) { return gVisibilitesMatieres.Ecrire(flux); }
