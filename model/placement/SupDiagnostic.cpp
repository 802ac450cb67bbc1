/*
 * Collects the week sets that forbid a course at each place and answers questions on them.
 * AjouterDiagnostic takes one refusal and spreads it over the scopes and, when a resource is the
 * cause, over that resource's own diagnostic; TDiagnostic then files the weeks by reason. The
 * readers combine the scopes and apply a filter. All of them work on the set returned by
 * Diagnostics(), which may be the owned one or a temporary put in its place.
 */
#include "model/placement/SupDiagnostic.h"

#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRessource.h"

namespace {

using D = TypeDomaineHebdomadaire;

// The summary set a reason feeds; -1 for none.
int32_t EnsembleDeLaRaison(int32_t raison)
{
    // The default also takes 0 and codes out of range, so AjouterSemaines has to test the range
    // before it asks for the group.
    switch (raison) {
    case 7:
    case 11:
    case 12:
    case 13:
    case 16:
    case 17:
        return 0;
    case 15:
        return 1;
    case 9:
    case 10:
        return -1;
    default:
        return 2;
    }
}

// Owner and current pointer are kept apart so that a temporary set can be made current without
// freeing the owned one.
std::unique_ptr<TDiagnostics> DiagnosticsPossedes;
TDiagnostics* DiagnosticsCourants = nullptr;

} // namespace

// A negative count becomes 0. The size is computed from the member, which is declared before the
// vector and so already holds the corrected count.
TDiagnostic::TDiagnostic(int32_t nombrePlaces)
    : nombrePlaces_(nombrePlaces < 0 ? 0 : nombrePlaces),
      ensembles_(static_cast<std::size_t>(nombrePlaces_) * EnsemblesParPlace)
{
}

void TDiagnostic::Vider()
{
    std::fill(ensembles_.begin(), ensembles_.end(), D{});
}

TypeDomaineHebdomadaire* TDiagnostic::Place(int32_t place)
{
    if (place < 0 || place >= nombrePlaces_)
        return nullptr;
    // The sets of one place are contiguous: place 2 starts at index 54, and its reason 7 is at 54
    // + 3 + 7 = 64.
    return ensembles_.data() + static_cast<std::size_t>(place) * EnsemblesParPlace;
}

const TypeDomaineHebdomadaire* TDiagnostic::Place(int32_t place) const
{
    return const_cast<TDiagnostic*>(this)->Place(place);
}

void TDiagnostic::AjouterSemaines(int32_t place, const TypeDomaineHebdomadaire& semaines, int32_t raison)
{
    D* p = Place(place);
    if (!p || raison < 1 || raison >= NombreRaisons)
        return;
    const int32_t ensemble = EnsembleDeLaRaison(raison);
    if (ensemble >= 0)
        p[ensemble] = p[ensemble] + semaines;
    // Reason 15 thus goes to p[1] and p[18]; reason 23 uses p[26], the last set of the place.
    p[3 + raison] = p[3 + raison] + semaines;
}

TypeDomaineHebdomadaire TDiagnostic::SemainesEnsemble(int32_t place, int32_t ensemble) const
{
    const D* p = Place(place);
    return p && ensemble >= 0 && ensemble <= 2 ? p[ensemble] : D{};
}

uint32_t TDiagnostic::Raisons(int32_t place, const TypeDomaineHebdomadaire& semaines) const
{
    const D* p = Place(place);
    uint32_t raisons = 0;
    if (!p)
        return 0;
    // Weeks that meet reasons 7 and 15 give 0x8080. Bit 0 stays clear because AjouterSemaines
    // refuses reason 0.
    for (int32_t r = 0; r < NombreRaisons; ++r)
        if (!(p[3 + r] * semaines).EstVide())
            raisons |= 1u << r;
    return raisons;
}

TDiagnostics::TDiagnostics(int32_t nombrePlaces)
    : nombrePlaces_(nombrePlaces < 0 ? 0 : nombrePlaces), horsRessources_(nombrePlaces_), ressources_(nombrePlaces_),
      ressourcesHorsSalles_(nombrePlaces_), tous_(nombrePlaces_)
{
}

void TDiagnostics::Reinitialiser(bool parRessource)
{
    parRessource_ = parRessource;
    for (TDiagnostic* d : {&horsRessources_, &ressources_, &ressourcesHorsSalles_, &tous_})
        d->Vider();
    // This destroys the diagnostics handed out by DiagnosticRessource, so no pointer to one may be
    // kept across a reset. FiltreA and FiltreB keep their values.
    parRessources_.clear();
}

TDiagnostic* TDiagnostics::DiagnosticRessource(uint32_t ressource, uint32_t relation, bool creer)
{
    // Zeros are resolved before the key is built, so 0 and the explicit number of the current
    // record reach the same entry. Without the table the key keeps 0.
    if (ressource == 0)
        ressource = TableRessource().Existe() ? TableRessource().NumeroCourant() : 0;
    if (parRessource_)
        relation = 0;
    else if (relation == 0)
        relation = TableRelationCours().Existe() ? TableRelationCours().NumeroCourant() : 0;
    const auto cle = std::make_pair(ressource, relation);
    auto it = parRessources_.find(cle);
    if (it != parRessources_.end())
        return it->second.get();
    if (!creer)
        return nullptr;
    return parRessources_.emplace(cle, std::make_unique<TDiagnostic>(nombrePlaces_)).first->second.get();
}

void TDiagnostics::AjouterDiagnostic(int32_t place, const TypeDomaineHebdomadaire& semaines, uint32_t relation,
                                     uint32_t ressource, bool dueARessource, int32_t raison)
{
    if (semaines.EstVide())
        return;
    if (dueARessource) {
        ressources_.AjouterSemaines(place, semaines, raison);
        TDiagnostic* propre = DiagnosticRessource(ressource, relation, true);
        propre->AjouterSemaines(place, semaines, raison);
        // DiagnosticRessource resolved 0 only in its own copy, so the number is worked out again
        // here to read the record.
        uint32_t numero = ressource;
        if (numero == 0 && TableRessource().Existe())
            numero = TableRessource().NumeroCourant();
        TypeRessource r{};
        const bool salle =
            numero != 0 && TableRessource().Existe() && XiLire(TableRessource().Handle(), numero, &r) &&
            r.Genre == GenreSalle;
        // A resource that is unknown or can't be read counts as not being a room, so its weeks are
        // still added to the non-room scope.
        if (!salle)
            ressourcesHorsSalles_.AjouterSemaines(place, semaines, raison);
    } else {
        horsRessources_.AjouterSemaines(place, semaines, raison);
    }
    tous_.AjouterSemaines(place, semaines, raison);
}

TypeDomaineHebdomadaire TDiagnostics::FiltrerSemaines(const TypeDomaineHebdomadaire& semaines, int32_t filtre) const
{
    // With weeks 1 to 4 and a filter A of weeks 3 to 10, filter 1 leaves 1 and 2, filter 2 leaves
    // 3 and 4.
    switch (filtre) {
    case 1:
        return semaines - FiltreA;
    case 2:
        return semaines * FiltreA;
    case 3:
        return semaines * FiltreB;
    default:
        return semaines;
    }
}

TypeDomaineHebdomadaire TDiagnostics::SemainesEnsemble1(int32_t place, int32_t filtre) const
{
    return FiltrerSemaines(horsRessources_.SemainesEnsemble1(place) + ressources_.SemainesEnsemble1(place), filtre);
}

TypeDomaineHebdomadaire TDiagnostics::SemainesEnsemble2(int32_t place, int32_t filtre) const
{
    return FiltrerSemaines(horsRessources_.SemainesEnsemble2(place) + ressources_.SemainesEnsemble2(place), filtre);
}

TDiagnostics* Diagnostics()
{
    return DiagnosticsCourants;
}

void CreerDiagnostics(int32_t nombrePlaces)
{
    // Replacing the owner frees the earlier set, so the current pointer must be refreshed straight
    // after; a temporary set in place is displaced too.
    DiagnosticsPossedes = std::make_unique<TDiagnostics>(nombrePlaces);
    DiagnosticsCourants = DiagnosticsPossedes.get();
}

void LibererDiagnostics()
{
    DiagnosticsCourants = nullptr;
    DiagnosticsPossedes.reset();
}

TDiagnostics* RemplacerDiagnostics(TDiagnostics* temporaire)
{
    // Ownership does not move: the caller keeps the temporary alive while it is current, and the
    // returned pointer can be null.
    TDiagnostics* precedent = DiagnosticsCourants;
    DiagnosticsCourants = temporaire;
    return precedent;
}
