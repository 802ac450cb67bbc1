// Entry point of the web-service program.
//
//   quarzel-svcw PLANNING -svc [--verbose]     as a service (headless)
//   quarzel-svcw [--verbose]                   windowed
//
// The exit status is 0 after a normal end, 1 after a failed start-up, 78
// when the service stopped on a refusal that needs the operator (login,
// server version, address, a user without the right to activate the web
// service).
//
// The windows, and Qt's widget and drawing libraries with them, are in the
// windowed module, which the program opens only when it makes a windowed
// application object: the service starts without loading them. The module
// lies at a place fixed when the program is built, relative to the
// program's own file (QZ_MODULE_FENETRES).
#include "platform/MessageLoop.h"
#include "platform/WindowedToolkit.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/Journal.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/ModulesProgramme.h"

#include <dlfcn.h>
#include <sys/resource.h>

#include <filesystem>
#include <system_error>

namespace {

void chargerModuleFenetres()
{
    std::error_code erreur;
    const std::filesystem::path programme = std::filesystem::read_symlink("/proc/self/exe", erreur);
    if (erreur) {
        Journaliser(NiveauJournal::Erreur, "Module fen\xEAtr\xE9 introuvable : " + erreur.message() + ".");
        return;
    }
    const std::string chemin = (programme.parent_path() / QZ_MODULE_FENETRES).lexically_normal().string();
    void* module = dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        Journaliser(NiveauJournal::Erreur, std::string("Module fen\xEAtr\xE9 non charg\xE9 : ") + dlerror() + ".");
        return;
    }
    // The module stays loaded to the end of the process.
    auto* installer = reinterpret_cast<void (*)()>(dlsym(module, "quarzel_svcw_installer_fenetres"));
    if (!installer) {
        Journaliser(NiveauJournal::Erreur, "Module fen\xEAtr\xE9 " + chemin + " sans point d'entr\xE9" "e.");
        return;
    }
    installer();
}

} // namespace

int main(int argc, char** argv)
{
    // As many descriptors as the system lets the process open: a service
    // manager starts it with a soft limit (1,024) well below the hard one,
    // and the HTTP server's waiting room beyond the bound is sized from it
    // (its size is in the journal when the server listens).
    if (rlimit descripteurs{}; ::getrlimit(RLIMIT_NOFILE, &descripteurs) == 0 &&
                               descripteurs.rlim_cur != descripteurs.rlim_max) {
        descripteurs.rlim_cur = descripteurs.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &descripteurs);
    }
    TInstanceApplicationOstral::DefinirLigneCommande(argc, argv);
    TInstanceApplicationOstral::DefinirClasse<TApplicationServiceWeb>();
    platform::setWindowedToolkitLoader(&chargerModuleFenetres);

    InitialiserModulesProgramme();

    auto* application = ApplicationServiceWebCourante();
    int code = 1;
    // Without its windowed module, the windowed program has no application
    // object: it ends at once, the reason logged.
    if (application->EstService() || platform::MessageLoop::applicationExists()) {
        application->Composants = CreerComposantsProgramme();
        application->Run();
        code = application->CodeSortie;
    }
    TClasseFinalisable::FinaliserClasses();
    FinaliserModulesProgramme();
    return code;
}
