// The resources whose occupation values (annual occupation and the other
// totals of the resource record) must be computed again. A change only
// marks the resource; the values are computed when a text about to show
// them asks for it (MettreAJourRessourceCourante), once per marking.
//
// The recompute routine is the occupation-rate computation of the current
// resource, installed by the unit that owns those figures
// (DefinirRecalculRessource); until one is installed nothing is computed
// and the marks stay.
//
// Main thread only.
#pragma once

#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <functional>
#include <string>

struct TMiseAJourRessource {
    std::string Nom = "mettre \xE0 jour";  // string[13]
    std::function<void()> Recalculer;      // runs on the current resource
    TypeEnsembleTrie Ensemble{};           // resource record numbers waiting
};

// The unit's one instance.
TMiseAJourRessource& MiseAJourRessource();

// Installs the recompute routine (an empty function: none).
void DefinirRecalculRessource(std::function<void()> routine);

// Empties the set; ReinitialiserMiseAJour also makes it ready for use again.
void ViderMiseAJour();
void ReinitialiserMiseAJour();

// Adds the current resource / a given record number to the set (once).
void MarquerRessourceCourante();
void MarquerRessource(uint32_t numero);
// Walk routine: adds the current resource and, for a room that belongs to
// a room group, the group too; false.
[[nodiscard]] bool AjouterRessourceEtGroupeDeSalles();
// Removes the current resource from the set.
void RetirerRessourceCourante();
// The current resource is waiting for a computation.
bool RessourceCouranteAMettreAJour();
// When a routine is installed and the current resource was marked: takes
// it out of the set, then runs the routine on it.
void MettreAJourRessourceCourante();
