/*
 * Forwards the start and end of the texts' layer to HooksTraduction.
 */
#include "localisation/ModulesLocalisation.h"

#include "localisation/HooksTraduction.h"

void InitialiserModulesLocalisation() { InitialiserModuleTraduction(); }

void FinaliserModulesLocalisation() { FinaliserModuleTraduction(); }
