/*
 * Starts the run-time modules one after another, with no error check between calls, so an
 * exception from one leaves the later ones unstarted. Event ids come from a shared counter, so a
 * new call placed midway that takes ids shifts those taken after it.
 */
#include "runtime/ModulesRuntime.h"

#include "runtime/Arbre.h"
#include "runtime/ArrayInstances.h"
#include "runtime/CustomParametre.h"
#include "runtime/Erreur.h"
#include "runtime/FormateurDuree.h"
#include "runtime/ListeParametresPublies.h"
#include "runtime/Memoire.h"
#include "runtime/ProprietePubliee.h"
#include "runtime/Resultat.h"
#include "runtime/Serialisation.h"
#include "runtime/ServiceOstral.h"
#include "runtime/SupDebug.h"
#include "runtime/SupTests.h"

void InitialiserModulesRuntime()
{
    DebugInitialiserModule();
    SupDebugInitialiserModule();
    SupTestsInitialiserModule();
    MemoireInitialiserModule();
    InitialiserSerialisation();
    EnregistrerClassesTableaux(); // arrays re-created by name from streams
    InitialiserProprietesPubliees();
    InitialiserParametres();
    InitialiserParametresPublies();
    InitialiserResultat();
    InitialiserArbre();
    InitialiserErreur();
    InitialiserFormateurDuree();
    InitialiserModuleServiceOstral();
}

// Of the modules started above, only the debug one is finalised here.
void FinaliserModulesRuntime() { DebugFinaliserModule(); }
