/*
 * Binds the generic visibility-by-number cache to the student table. One static cache object does
 * all the work, and the functions here forward to it. The table has to be created before entries
 * can be stored, which the unit's start does.
 */
#include "model/preferences/SupVisibiliteEleve.h"

#include "model/tables/SupEleve.h"
#include "model/preferences/VisibiliteParNumero.h"
#include "runtime/TracerModule.h"

#include <string>

namespace {

// The cache reaches students only through these callbacks, which read the current student, so the
// number and the owner follow the student table's position.
constinit TVisibiliteParNumero gVisibilites({
    &TableEleve,
    [] { return EleveCourant().Numero; },
    [] { return std::string(EleveCourant().Proprietaire.Texte()); },
    &SelectionnerEleveParNumero,
    5, // every student, in number order
});

} // namespace

void InitialiserSupVisibiliteEleve()
{
    TracerModule("Initialisation du module SupVisibiliteEleve.");
    CreerTableVisibilitesEleves();
}

void FinaliserSupVisibiliteEleve()
{
    TracerModule("Finalisation du module SupVisibiliteEleve.");
    LibererTableVisibilitesEleves();
}

void CreerTableVisibilitesEleves() { gVisibilites.Creer(); }
void LibererTableVisibilitesEleves() { gVisibilites.Liberer(); }
TypeHandleXi TableVisibilitesEleves() { return gVisibilites.Handle(); }

bool CalculerVisibiliteEleve() { return gVisibilites.Calculer(); }
void CalculerVisibilitesEleves() { gVisibilites.CalculerTout(); }
uint8_t VisibiliteEleveCourant() { return gVisibilites.Courante(); }

bool LireVisibilitesEleves(Stream& flux, int32_t nombre, const TypeVersion& version)
{
    return gVisibilites.Lire(flux, nombre, !VersionAnterieureA(version, 3, 1, 99, 0, 4));
}

bool EcrireVisibilitesEleves(Stream& flux) { return gVisibilites.Ecrire(flux); }
