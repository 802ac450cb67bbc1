#include "model/ModulesModel.h"

#include "model/placement/SupControleCFA.h"
#include "model/placement/SupCumulFamille.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupPreferenceVisibilite.h"
#include "model/placement/SupTauxOccupation.h"
#include "model/settings/SupVisibiliteEleve.h"
#include "model/settings/SupVisibiliteMatiere.h"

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
