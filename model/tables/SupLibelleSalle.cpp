/*
 * Binds the shared resource-label routines to a second table, with its own file extension, slot
 * and request codes. The changing calls pass on a rights test as a function, while the searching
 * and reading calls pass only the table. The test depends on the current resource, whatever record
 * number the caller gives.
 */
#include "model/tables/SupLibelleSalle.h"

#include "model/settings/SupDroits.h"
#include "model/tables/SupRessource.h"

namespace {
namespace libellesalle {

TDefinitionTable Definir()
{
    return DefinitionLibelleRessource(".LSL", SlotLibelleSalle, CreerLibellesSalleParDefaut);
}

// The rights of the kind of the current resource.
bool Droit()
{
    TTableModele& res = TableRessource();
    // The test passes when no resource is current, and RessourceCourant is read only after this
    // check.
    if (!res.Existe() || res.NumeroCourant() == 0)
        return true;
    // DroitModifierSalle is asked only when the kind is GenreSalle, because the left side settles
    // every other kind.
    return RessourceCourant().Genre != GenreSalle || DroitModifierSalle();
}

} // namespace libellesalle
} // namespace

QZ_DEFINIR_UNITE_TABLE(LibelleSalle, TypeLibelleRessource, libellesalle::Definir)

void CreerLibellesSalleParDefaut()
{
    TableLibelleSalle().CreerParDefaut(CM_CREER_LIBELLES_SALLE_PAR_DEFAUT, [] {});
}

bool AffecterLibelleSalle(uint32_t ressource, const std::string& libelle)
{
    return AffecterLibelleRessource(TableLibelleSalle(), CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE, libellesalle::Droit,
                                    ressource, libelle);
}

bool SupprimerLibelleSalle(uint32_t ressource)
{
    using namespace libellesalle;
    return SupprimerLibelleRessource(TableLibelleSalle(), CM_SUPPRIMER_LIBELLE_SALLE_DE_LA_RESSOURCE, Droit,
                                     ressource);
}

bool ChercherLibelleSalleRessourceCourante()
{
    return ChercherLibelleDeRessourceCourante(TableLibelleSalle());
}

std::string LibelleSalleRessourceCourante()
{
    return LibelleDeRessourceCourante(TableLibelleSalle());
}
