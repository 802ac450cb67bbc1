/*
 * Keeps one shared set of resource record numbers and recomputes a resource on demand. Marking and
 * unmarking touch the set alone; the installed routine runs from MettreAJourRessourceCourante.
 * Record number 0 stands for no current resource and never enters the set.
 */
#include "model/placement/SupMAJRessource.h"

#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"

#include <utility>

namespace {

uint32_t NumeroRessourceCourante()
{
    const TTableModele& t = TableRessource();
    return t.Existe() ? t.NumeroCourant() : 0;
}

} // namespace

TMiseAJourRessource& MiseAJourRessource()
{
    static TMiseAJourRessource m;
    return m;
}

void DefinirRecalculRessource(std::function<void()> routine) { MiseAJourRessource().Recalculer = std::move(routine); }

void ViderMiseAJour() { EnsembleVider(MiseAJourRessource().Ensemble); }

void ReinitialiserMiseAJour() { EnsembleReinitialiser(MiseAJourRessource().Ensemble); }

void MarquerRessource(uint32_t numero)
{
    if (numero != 0)
        EnsembleInclure(MiseAJourRessource().Ensemble, numero);
}

void MarquerRessourceCourante() { MarquerRessource(NumeroRessourceCourante()); }

bool AjouterRessourceEtGroupeDeSalles()
{
    const uint32_t n = NumeroRessourceCourante();
    MarquerRessource(n);
    // A room outside any group yields 0 here, which MarquerRessource ignores.
    if (n != 0 && RessourceCourant().Genre == GenreSalle)
        MarquerRessource(GroupeDeSallesDeSalle(n));
    return false;
}

void RetirerRessourceCourante()
{
    const uint32_t n = NumeroRessourceCourante();
    if (n != 0)
        EnsembleRetirer(n, MiseAJourRessource().Ensemble);
}

bool RessourceCouranteAMettreAJour()
{
    const uint32_t n = NumeroRessourceCourante();
    return n != 0 && EnsembleContient(MiseAJourRessource().Ensemble, n);
}

void MettreAJourRessourceCourante()
{
    TMiseAJourRessource& m = MiseAJourRessource();
    const uint32_t n = NumeroRessourceCourante();
    // The removal is tested last, so a missing routine leaves the mark in place. Its result also
    // tells whether the resource was marked. Because the mark is gone before the routine runs, a
    // new mark made during the computation is kept for the next call.
    if (!m.Recalculer || n == 0 || !EnsembleRetirer(n, m.Ensemble))
        return;
    m.Recalculer();
}
