/*
 * Binds the shared resource-label routines to one table, giving them that table, the request codes
 * and a rights test. The definition built in the namespace is what the table macro uses to set the
 * table up. Assigning and removing a label pass the rights test as a function, and that test looks
 * at the current resource, not at the record number passed by the caller.
 */
#include "model/tables/SupLibelleClasse.h"

#include "model/settings/SupDroits.h"
#include "model/tables/SupRessource.h"

namespace {
namespace libelleclasse {

TDefinitionTable Definir()
{
    return DefinitionLibelleRessource(".LCL", SlotLibelleClasse, CreerLibellesClasseParDefaut);
}

// The rights of the kind of the current resource.
bool Droit()
{
    TTableModele& res = TableRessource();
    // Without a resource table or a current resource there is no kind to judge, so the test
    // passes.
    if (!res.Existe() || res.NumeroCourant() == 0)
        return true;
    const uint8_t genre = RessourceCourant().Genre;
    if (genre == GenreTD || genre == GenreOption)
        return DroitModifierTD();
    if (genre == GenreDiplome)
        return DroitModifierDiplome();
    return true;
}

} // namespace libelleclasse
} // namespace

QZ_DEFINIR_UNITE_TABLE(LibelleClasse, TypeLibelleRessource, libelleclasse::Definir)

void CreerLibellesClasseParDefaut()
{
    TableLibelleClasse().CreerParDefaut(CM_CREER_LIBELLES_CLASSE_PAR_DEFAUT, [] {});
}

bool AffecterLibelleClasse(uint32_t ressource, const std::string& libelle)
{
    using namespace libelleclasse;
    return AffecterLibelleRessource(TableLibelleClasse(), CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, Droit,
                                    ressource, libelle);
}

bool SupprimerLibelleClasse(uint32_t ressource)
{
    return SupprimerLibelleRessource(TableLibelleClasse(), CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE,
                                     libelleclasse::Droit, ressource);
}

bool ChercherLibelleClasseRessourceCourante()
{
    return ChercherLibelleDeRessourceCourante(TableLibelleClasse());
}

std::string LibelleClasseRessourceCourante()
{
    return LibelleDeRessourceCourante(TableLibelleClasse());
}
