/*
 * Carries a resource's creation and deletion into tables that depend on it. A resource can receive
 * copies of the unavailability records of its kind's placeholder, or lose its own; the remaining
 * functions adapt arguments or results and pass the work to the units that own the tables. The
 * unavailability routines first list record numbers, then act on them, and do nothing outside
 * exclusive mode.
 */
#include "model/tables/DependancesRessource.h"

#include "model/tables/SupRelationApportPeriode.h"

#include "model/tables/SupLiensPartie.h"
#include "model/tables/SupProtection.h"

#include "dataclient/CodesTraitement.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/tables/SupRessource.h"

#include <vector>

namespace {

// The unavailability records of a resource, in index order.
std::vector<uint32_t> DisponibilitesDe(uint32_t ressource)
{
    // The numbers are gathered before a caller acts on them, so its insertions and deletions do
    // not disturb the walk of index 1. A missing table or resource 0 gives an empty list.
    std::vector<uint32_t> numeros;
    TTableModele& t = TableIndisponibilite();
    if (!t.Existe() || ressource == 0)
        return numeros;
    TypeIndisponibilite cle{};
    cle.Ressource = ressource;
    t.Parcourir(1, 1, &cle, [&] {
        numeros.push_back(t.NumeroCourant());
        return false;
    });
    return numeros;
}

} // namespace

void CopierDisponibilitesDuGenre()
{
    TTableModele& t = TableIndisponibilite();
    TTableModele& r = TableRessource();
    const uint32_t ressource = r.NumeroCourant();
    if (!t.Existe() || ressource == 0 || ServicesModele().HorsModeExclusif())
        return;
    const uint32_t modele = RessourceVideDuGenre(RessourceCourant().Genre);
    // The placeholder is not copied onto itself, which would double its own records.
    if (modele == 0 || modele == ressource)
        return;
    TGardeTraitementModele garde(CM_DUPLIQUER_AUTORISATIONS);
    t.Empiler();
    for (uint32_t n : DisponibilitesDe(modele)) {
        if (!t.AllerA(n))
            continue;
        TypeIndisponibilite copie = IndisponibiliteCourant();
        // The copy is a new record: it drops the source's identifier and takes the new owner
        // before insertion.
        copie.Identifiant = 0;
        copie.Ressource = ressource;
        IndisponibiliteCourant() = copie;
        if (XiInserer(t.Handle()) && XiStatut() == 1) {
            ServicesModele().MarquerArticleModifie(0, t.NumeroTable());
            ServicesModele().SignalerModificationSession();
        }
    }
    t.Depiler();
    r.AllerA(ressource);
}

void SupprimerDisponibilitesRessource(uint32_t ressource)
{
    if (ServicesModele().HorsModeExclusif())
        return;
    // Each record was found just before: its deletion cannot miss.
    for (uint32_t n : DisponibilitesDe(ressource))
        static_cast<void>(TableIndisponibilite().SupprimerNumero(n, CM_SUPPRIMER_AUTORISATIONS));
}

bool SupprimerAccesLimitesRessource(uint32_t ressource)
{
    // The room protections of the resource, the same change.
    return SupprimerProtectionsRessource(ressource);
}

// ---- Under the names the resource's operations use -------------------------------

bool ParcourirRegroupementsDeRessourceCourante(uint8_t genre, const std::function<bool()>& routine)
{
    return TableRessource().NumeroCourant() != 0 &&
           ParcourirRegroupementsDeRessource(genre, TableRessource().NumeroCourant(), routine);
}

bool SupprimerLiensPartiesDeRessource(uint32_t ressource, uint8_t drapeau)
{
    return SupprimerLiensPartieDeRessource(ressource, drapeau != 0);
}

bool SupprimerRelationsApportPeriodeDeRessource(uint32_t ressource)
{
    // This call's outcome is not passed on: the answer is true whatever was there to delete.
    SupprimerApportsPeriodeDeRessource(ressource);
    return true;
}
