#include "shell/ModulesProgramme.h"

#include "dataclient/BaseReseau.h"
#include "dataclient/EcrGlobale.h"
#include "dataclient/NetBase.h"
#include "dataclient/Noyau.h"
#include "dataclient/SupTraitement.h"
#include "datastore/Base.h"
#include "datastore/ParametreReferenceArticle.h"
#include "datastore/Xi.h"
#include "localisation/HooksTraduction.h"
#include "messaging/AdresseIP.h"
#include "messaging/ClientServeur.h"
#include "messaging/ObjetReseau.h"
#include "messaging/OrdreReseau.h"
#include "messaging/ParametresReseau.h"
#include "model/SupJoursOuvres.h"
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


void InitialiserModulesProgramme()
{
    // Run time.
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
    // Object database.
    XiInitialiserModule();
    InitialiserBaseDeDonnees();
    InitialiserParametreReferenceArticle();
    // Texts.
    InitialiserModuleTraduction();
    // Network objects and orders.
    InitialiserAdresseIP();
    InitialiserObjetReseau();
    InitialiserOrdreReseau();
    InitialiserParametresReseau();
    InitialiserClientServeur();
    // Data client: the network base stands on the object database.
    InitialiserNoyau();
    InitialiserSupTraitement();
    InitialiserBaseReseau();
    InitialiserNetBase();
    InitialiserEcrGlobale();
    InitialiserAffichageFamilles();
    // Model.
    InitialiserGrille();
}

void FinaliserModulesProgramme()
{
    FinaliserSupTraitement();
    FinaliserModuleTraduction();
    DebugFinaliserModule();
}
