#include "model/ModulesModel.h"

#include "model/SupJoursOuvres.h"
#include "model/SupPreferenceVisibilite.h"
#include "model/SupVisibiliteEleve.h"
#include "model/SupVisibiliteMatiere.h"

void InitialiserModulesModel()
{
    InitialiserGrille();
    InitialiserSupPreferenceVisibilite();
    InitialiserSupVisibiliteEleve();
    InitialiserSupVisibiliteMatiere();
}

void FinaliserModulesModel()
{
    FinaliserSupVisibiliteMatiere();
    FinaliserSupVisibiliteEleve();
    FinaliserSupPreferenceVisibilite();
}
