// Entry point of the web-service program.
//
//   quarzel-svcw PLANNING -svc [--verbose]     as a service (headless)
//
// The exit status is 0 after a normal end, 1 after a failed start-up, 78
// when the service stopped on a refusal that needs the operator (login,
// server version, address).
#include "dataclient/EcrGlobale.h"
#include "datastore/Base.h"
#include "dataclient/NetBase.h"
#include "dataclient/Noyau.h"
#include "dataclient/SupTraitement.h"
#include "localisation/HooksTraduction.h"
#include "messaging/ObjetReseau.h"
#include "messaging/OrdreReseau.h"
#include "model/SupJoursOuvres.h"
#include "runtime/Arbre.h"
#include "runtime/ArrayInstances.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/CustomParametre.h"
#include "runtime/Erreur.h"
#include "runtime/FormateurDuree.h"
#include "runtime/ListeParametresPublies.h"
#include "runtime/ProprietePubliee.h"
#include "runtime/Resultat.h"
#include "runtime/Serialisation.h"
#include "runtime/SupDebug.h"
#include "runtime/SupTests.h"
#include "runtime/ServiceOstral.h"
#include "shell/ComposantsServiceWeb.h"

int main(int argc, char** argv)
{
    TInstanceApplicationOstral::DefinirLigneCommande(argc, argv);
    TInstanceApplicationOstral::DefinirClasse<TApplicationServiceWeb>();

    // Module initialisations, in their fixed order (lowest layer first).
    DebugInitialiserModule();
    SupDebugInitialiserModule();
    SupTestsInitialiserModule();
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
    InitialiserBaseDeDonnees();
    InitialiserModuleTraduction();
    InitialiserObjetReseau();
    InitialiserOrdreReseau();
    InitialiserNoyau();
    InitialiserSupTraitement();
    InitialiserNetBase();
    InitialiserEcrGlobale();
    InitialiserAffichageFamilles();
    InitialiserGrille();

    auto* application = ApplicationServiceWebCourante();
    application->Composants = CreerComposantsProgramme();
    application->Run();
    const int code = application->CodeSortie;
    TClasseFinalisable::FinaliserClasses();
    DebugFinaliserModule();
    return code;
}
