#include "model/ModulesModel.h"

#include "model/SupControleCFA.h"
#include "model/SupCumulFamille.h"
#include "model/SupJoursOuvres.h"
#include "model/SupPreferenceVisibilite.h"
#include "model/SupTauxOccupation.h"
#include "model/SupVisibiliteEleve.h"
#include "model/SupVisibiliteMatiere.h"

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
