/*
 * Calls the layers' own module functions; the sequence is all this code decides.
 */
#include "shell/ModulesProgramme.h"

#include "dataclient/ModulesDataclient.h"
#include "datastore/ModulesDatastore.h"
#include "localisation/ModulesLocalisation.h"
#include "messaging/ModulesMessaging.h"
#include "model/ModulesModel.h"
#include "runtime/ModulesRuntime.h"

void InitialiserModulesProgramme()
{
    InitialiserModulesRuntime();
    InitialiserModulesDatastore();
    InitialiserModulesLocalisation();
    InitialiserModulesMessaging();
    InitialiserModulesDataclient();
    InitialiserModulesModel();
}

void FinaliserModulesProgramme()
{
    // The model stops first, while the layers it was started on are still up, and the runtime
    // stops last.
    FinaliserModulesModel();
    FinaliserModulesDataclient();
    FinaliserModulesLocalisation();
    FinaliserModulesRuntime();
}
