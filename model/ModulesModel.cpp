#include "model/ModulesModel.h"

#include "model/SupJoursOuvres.h"

void InitialiserModulesModel() { InitialiserGrille(); }
