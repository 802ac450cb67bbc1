/*
 * Runs the layer's initialisations one after another, the object database before the network base
 * built on it; only SupTraitement has a finalisation here.
 */
#include "dataclient/ModulesDataclient.h"

#include "dataclient/BaseReseau.h"
#include "dataclient/EcrGlobale.h"
#include "dataclient/NetBase.h"
#include "dataclient/Noyau.h"
#include "dataclient/SupTraitement.h"

void InitialiserModulesDataclient()
{
    InitialiserNoyau();
    InitialiserSupTraitement();
    InitialiserBaseReseau();
    InitialiserNetBase();
    InitialiserEcrGlobale();
    InitialiserAffichageFamilles();
}

void FinaliserModulesDataclient() { FinaliserSupTraitement(); }
