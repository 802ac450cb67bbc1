// Why the current course cannot be placed: for each place of the week and
// each week, the reasons (codes 0 to 23 given by the placement engine) that
// forbid it, and whether a resource of the course is the cause.
//
// Each place holds 27 week sets: summary sets 0, 1 and 2, then one set per
// reason 0 to 23. Reasons 7, 11, 12, 13, 16 and 17 also feed summary set 0,
// reason 15 summary set 1, reasons 9 and 10 only their own set, every other
// reason from 1 to 23 summary set 2; reason 0 records nothing. Adding is a
// union; nothing is removed but by emptying the whole set.
#pragma once

#include "runtime/Domaine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TDiagnostic {
public:
    static constexpr int32_t EnsemblesParPlace = 27;
    static constexpr int32_t NombreRaisons = 24;

    explicit TDiagnostic(int32_t nombrePlaces);

    int32_t NombrePlaces() const { return nombrePlaces_; }
    void Vider();
    // Adds the weeks to the summary set of the reason's group and to the
    // reason's own set at that place; nothing outside the places or the
    // reasons 1 to 23.
    void AjouterSemaines(int32_t place, const TypeDomaineHebdomadaire& semaines, int32_t raison);
    // Summary set 0, 1 or 2 of a place (empty outside the places).
    TypeDomaineHebdomadaire SemainesEnsemble(int32_t place, int32_t ensemble) const;
    TypeDomaineHebdomadaire SemainesEnsemble1(int32_t place) const { return SemainesEnsemble(place, 1); }
    TypeDomaineHebdomadaire SemainesEnsemble2(int32_t place) const { return SemainesEnsemble(place, 2); }
    // Bit k set when reason k's weeks at that place meet `semaines`.
    uint32_t Raisons(int32_t place, const TypeDomaineHebdomadaire& semaines) const;

private:
    TypeDomaineHebdomadaire* Place(int32_t place);
    const TypeDomaineHebdomadaire* Place(int32_t place) const;

    int32_t nombrePlaces_;
    std::vector<TypeDomaineHebdomadaire> ensembles_;
};

class TDiagnostics {
public:
    explicit TDiagnostics(int32_t nombrePlaces);

    int32_t NombrePlaces() const { return nombrePlaces_; }
    bool ParRessource() const { return parRessource_; }

    // The scopes: not due to a resource, due to resources, due to resources
    // other than rooms, all of them.
    TDiagnostic& HorsRessources() { return horsRessources_; }
    TDiagnostic& Ressources() { return ressources_; }
    TDiagnostic& RessourcesHorsSalles() { return ressourcesHorsSalles_; }
    TDiagnostic& Tous() { return tous_; }

    // The filters read by SemainesEnsemble1/2 (set by the placement engine).
    TypeDomaineHebdomadaire FiltreA;
    TypeDomaineHebdomadaire FiltreB;

    // Sets the per-resource flag, empties the four scopes and drops every
    // resource's diagnostic.
    void Reinitialiser(bool parRessource);
    // The diagnostic of a resource (record number; 0: the current resource)
    // for a relation (0: the current course relation; always 0 with the
    // per-resource flag). Created empty when missing and `creer`; nullptr
    // otherwise.
    TDiagnostic* DiagnosticRessource(uint32_t ressource, uint32_t relation, bool creer);
    // Nothing for empty weeks. Due to a resource: the resources scope, the
    // resource's own diagnostic and, unless the resource is a room, the
    // non-room scope; otherwise the scope not due to a resource. Always the
    // all-diagnostics scope.
    void AjouterDiagnostic(int32_t place, const TypeDomaineHebdomadaire& semaines, uint32_t relation,
                           uint32_t ressource, bool dueARessource, int32_t raison);
    // Summary set 1 (or 2) of the scopes not due and due to resources,
    // filtered.
    TypeDomaineHebdomadaire SemainesEnsemble1(int32_t place, int32_t filtre) const;
    TypeDomaineHebdomadaire SemainesEnsemble2(int32_t place, int32_t filtre) const;
    // Filter 1: minus filter A; 2: within filter A; 3: within filter B;
    // any other: unchanged.
    TypeDomaineHebdomadaire FiltrerSemaines(const TypeDomaineHebdomadaire& semaines, int32_t filtre) const;
    uint32_t Raisons(int32_t place, const TypeDomaineHebdomadaire& semaines) const
    {
        return tous_.Raisons(place, semaines);
    }

private:
    int32_t nombrePlaces_;
    bool parRessource_ = false;
    TDiagnostic horsRessources_, ressources_, ressourcesHorsSalles_, tous_;
    std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<TDiagnostic>> parRessources_;
};

// The global set of the current course's placement: none until created
// (for the places of the week when the base is prepared).
TDiagnostics* Diagnostics();
void CreerDiagnostics(int32_t nombrePlaces);
void LibererDiagnostics();
// Puts `temporaire` in the global set's place for a side computation;
// returns the set it replaced, to be put back after it.
TDiagnostics* RemplacerDiagnostics(TDiagnostics* temporaire);
