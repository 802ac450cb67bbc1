/*
 * Runs the five messaging initialisers one after another, InitialiserAdresseIP first and
 * InitialiserClientServeur last; an exception would skip the rest.
 */
#include "messaging/ModulesMessaging.h"

#include "messaging/AdresseIP.h"
#include "messaging/ClientServeur.h"
#include "messaging/ObjetReseau.h"
#include "messaging/OrdreReseau.h"
#include "messaging/ParametresReseau.h"

void InitialiserModulesMessaging()
{
    InitialiserAdresseIP();
    InitialiserObjetReseau();
    InitialiserOrdreReseau();
    InitialiserParametresReseau();
    InitialiserClientServeur();
}
