#include "model/ModulesModel.h"

#include "model/SupJoursOuvres.h"
#include "model/SupPreferenceVisibilite.h"
#include "model/SupVisibiliteMatiere.h"

void InitialiserModulesModel()
{
    InitialiserGrille();
    InitialiserSupPreferenceVisibilite();
    InitialiserSupVisibiliteMatiere();
}

void FinaliserModulesModel()
{
    FinaliserSupVisibiliteMatiere();
    FinaliserSupPreferenceVisibilite();
}
