// Entry point of the web-service program.
//
//   quarzel-svcw PLANNING -svc [--verbose]     as a service (headless)
//   quarzel-svcw [--verbose]                   windowed
//
// The exit status is 0 after a normal end, 1 after a failed start-up, 78
// when the service stopped on a refusal that needs the operator (login,
// server version, address, a user without the right to activate the web
// service).
#include "runtime/ClasseFinalisable.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/ModulesProgramme.h"

int main(int argc, char** argv)
{
    TInstanceApplicationOstral::DefinirLigneCommande(argc, argv);
    TInstanceApplicationOstral::DefinirClasse<TApplicationServiceWeb>();

    InitialiserModulesProgramme();

    auto* application = ApplicationServiceWebCourante();
    application->Composants = CreerComposantsProgramme();
    application->Run();
    const int code = application->CodeSortie;
    TClasseFinalisable::FinaliserClasses();
    FinaliserModulesProgramme();
    return code;
}
