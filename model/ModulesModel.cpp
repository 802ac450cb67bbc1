/*
 * Runs the set-up of the model's modules in one fixed order and their teardown in the opposite
 * one, so that a module is taken down before those set up ahead of it. A module added to one list
 * needs the mirrored place in the other.
 */
#include "model/ModulesModel.h"

#include "model/placement/SupControleCFA.h"
#include "model/placement/SupCumulFamille.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/preferences/SupPreferenceVisibilite.h"
#include "model/placement/SupTauxOccupation.h"
#include "model/preferences/SupVisibiliteEleve.h"
#include "model/preferences/SupVisibiliteMatiere.h"

void InitialiserModulesModel()
{
    InitialiserGrille();
    InitialiserSupPreferenceVisibilite();
    InitialiserSupVisibiliteEleve();
    InitialiserSupVisibiliteMatiere();
    InitialiserSupCumulFamille();
    InitialiserSupTauxOccupation();
    InitialiserSupControleCFA();
}

void FinaliserModulesModel()
{
    FinaliserSupControleCFA();
    FinaliserSupTauxOccupation();
    FinaliserSupCumulFamille();
    FinaliserSupVisibiliteMatiere();
    FinaliserSupVisibiliteEleve();
    FinaliserSupPreferenceVisibilite();
}
