/*
 * Carries the program from its command line to an orderly end. The first call to
 * InstanceApplication builds the object from the registered factory, so the factory and the
 * command line must be set before it. Run then chains Initialize, the message loop and Finalize,
 * while the loop's idle handler drives the idle services. A depth counter lets subclasses nest
 * Initialize and Finalize, and the service calls are passed on to the owned service object or to
 * the service control manager.
 */
#include "runtime/ApplicationOstral.h"

#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/ServiceControlManager.h"
#include "runtime/ServiceOstral.h"

#include <filesystem>

QZ_DEFINIR_CLASSE_FABRIQUE(TApplicationOstral, TObjetAbonne, new TApplicationOstral())

namespace {

// A function-local static is built on first use, so it is ready even for code that runs during
// static initialisation.
std::vector<std::string>& ligneCommande()
{
    static std::vector<std::string> ligne;
    return ligne;
}

TInstanceApplicationOstral::Fabrique& fabrique()
{
    static TInstanceApplicationOstral::Fabrique f = nullptr;
    return f;
}

TApplicationOstral*& instance()
{
    static TApplicationOstral* a = nullptr;
    return a;
}

} // namespace

TApplicationOstral::TApplicationOstral() : serviceNT_(std::make_unique<TServiceNTOstral>())
{
    const std::vector<std::string>& ligne = ligneCommande();
    // stem() drops the folders and the last extension: "/opt/bin/serveur.exe" gives "serveur", and
    // "srv.1.exe" gives "srv.1".
    if (!ligne.empty())
        Nom = std::filesystem::path(ligne.front()).stem().string();
    serviceNT_->FinBoucle = [] { platform::MessageLoop::quit(); };
}

TApplicationOstral::~TApplicationOstral()
{
    // The service goes first, while the Qt application object still exists; that object is
    // destroyed here just when this one created it.
    serviceNT_.reset();
    if (applicationCreee_)
        platform::MessageLoop::destroyApplication();
}

void TApplicationOstral::AfterConstruction()
{
    TObjetAbonne::AfterConstruction();
    // Called here and not in the constructor, where a virtual call would not reach the subclass's
    // version. It precedes the choice of mode, which in turn decides the kind of application
    // object made below.
    DefinirService();
    serviceNT_->DeterminerModeService(Arguments());
    if (!platform::MessageLoop::applicationExists())
        applicationCreee_ = platform::MessageLoop::createApplication(
            ligneCommande(), EstService() ? platform::ApplicationKind::Headless : platform::ApplicationKind::Windowed);
}

const std::vector<std::string>& TApplicationOstral::Arguments()
{
    static std::vector<std::string> arguments;
    const std::vector<std::string>& ligne = ligneCommande();
    // With an empty line or the program path alone, both iterators are the end and the result is
    // empty. The vector is shared and refilled at each call, so a reference kept from an earlier
    // call sees the new content.
    arguments.assign(ligne.size() > 1 ? ligne.begin() + 1 : ligne.end(), ligne.end());
    return arguments;
}

void TApplicationOstral::AfficherMessage(const std::string& titre, const std::string& texte)
{
    ::AfficherMessage(true, texte, "", GMInformation, MDBOk);
}

void TApplicationOstral::AfficherAttente(const std::string& titre, const std::string& texte)
{
    // Goes through the virtual method, so a subclass that overrides AfficherMessage changes this
    // one too.
    AfficherMessage(titre, texte);
}

void TApplicationOstral::Run()
{
    // The innermost try turns a failed Initialize into a request to quit, so BoucleMessages still
    // runs and deactivates the services. The middle one makes sure Finalize also runs when the
    // loop throws, and the outer one catches what is left, including an exception from Finalize
    // itself.
    try {
        try {
            try {
                Initialize();
            } catch (...) {
                Terminer();
            }
            BoucleMessages();
        } catch (...) {
            Finalize();
            throw;
        }
        Finalize();
    } catch (...) {
        // The program ends normally whatever failed.
    }
}

void TApplicationOstral::Initialize()
{
    // The depth rises even when the base work is skipped, so each Initialize needs its matching
    // Finalize.
    if (++profondeur_ != 1)
        return;
    if (!platform::MessageLoop::applicationExists())
        return;
    platform::MessageLoop::setIdleHandler([this](bool boucle, bool& termine) { Inactif(boucle, termine); });
    DemarrerService();
}

void TApplicationOstral::Finalize()
{
    // Lowers the depth on every way out, after the work below. With two Initialize calls the depth
    // is 2: the first Finalize returns early and leaves 1, the second does the work and leaves 0.
    struct Decrement {
        int32_t& p;
        ~Decrement() { --p; }
    } decrement{profondeur_};
    if (profondeur_ != 1 || !platform::MessageLoop::applicationExists())
        return;
    // The service is stopped while the idle handler and the components are still in place.
    ArreterService();
    platform::MessageLoop::setIdleHandler(nullptr);
    platform::MessageLoop::hidePopups();
    platform::MessageLoop::destroyComponents();
}

void TApplicationOstral::BoucleMessages()
{
    platform::MessageLoop::showMainWindow();
    platform::MessageLoop::run();
    TServicesApplication::Executer(0);
    TServicesApplication::DesactiverTout();
}

void TApplicationOstral::Inactif(bool boucle, bool& termine)
{
    // Kind-0 services only when the main loop's queue is empty: a nested loop
    // (a synchronous request) must not free the temporary objects of the
    // code that waits in it.
    if (boucle)
        TServicesApplication::Executer(0);
    SurInactivite(this, termine);
}

void TApplicationOstral::SurInactivite(TObject* emetteur, bool& termine)
{
    // The flag holds back the kind-1 services as well as the handler.
    if (!Inactivite)
        return;
    if (GestionnaireInactivite) {
        // The copy keeps the function alive if the handler replaces or clears
        // GestionnaireInactivite while it runs.
        auto gestionnaire = GestionnaireInactivite;
        gestionnaire(emetteur, termine);
    }
    TServicesApplication::Executer(1);
}

void TApplicationOstral::Terminer()
{
    platform::MessageLoop::quit();
}

bool TApplicationOstral::EstService() const
{
    return serviceNT_->ModeService;
}

void TApplicationOstral::DemarrerService()
{
    if (EstService())
        serviceNT_->Demarrer();
}

void TApplicationOstral::ArreterService()
{
    if (EstService())
        serviceNT_->Arreter();
}

bool TApplicationOstral::InstallerService()
{
    return TServiceControlManager::Installer(*serviceNT_);
}

bool TApplicationOstral::DesinstallerService()
{
    return TServiceControlManager::Desinstaller(*serviceNT_);
}

uint32_t TApplicationOstral::EtatService()
{
    return TServiceControlManager::EtatService(serviceNT_->NomService);
}

void TApplicationOstral::SetNomService(const std::string& v)
{
    serviceNT_->NomService = v;
}

void TApplicationOstral::SetLibelleService(const std::string& v)
{
    serviceNT_->LibelleService = v;
}

void TApplicationOstral::SetDescriptionService(const std::string& v)
{
    serviceNT_->DescriptionService = v;
}

void TApplicationOstral::SetParametresService(const std::string& v)
{
    serviceNT_->ParametresService = v;
}

void TInstanceApplicationOstral::DefinirClasse(Fabrique f)
{
    fabrique() = f;
}

void TInstanceApplicationOstral::DefinirLigneCommande(int argc, char** argv)
{
    std::vector<std::string> ligne;
    // Stops at the first null entry; a null argv gives an empty command line.
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        ligne.emplace_back(argv[i]);
    DefinirLigneCommande(std::move(ligne));
}

void TInstanceApplicationOstral::DefinirLigneCommande(std::vector<std::string> ligne)
{
    // Nom and the run mode are worked out when the application object is made, so a later change
    // reaches Arguments() but not them.
    ligneCommande() = std::move(ligne);
}

const std::vector<std::string>& TInstanceApplicationOstral::LigneCommande()
{
    return ligneCommande();
}

TApplicationOstral* TInstanceApplicationOstral::InstanceApplication()
{
    TApplicationOstral*& a = instance();
    if (!a) {
        // Held by the unique_ptr until AfterConstruction succeeds: if it throws, the object is
        // freed and the next call starts again. Until then the instance is still null, so code run
        // from AfterConstruction must use its own object; GetApplicationOstral() would begin a
        // second one.
        std::unique_ptr<TApplicationOstral> nouvelle(fabrique() ? fabrique()() : new TApplicationOstral());
        nouvelle->AfterConstruction();
        a = nouvelle.release();
        TClasseFinalisable::Enregistrer<TInstanceApplicationOstral>();
    }
    return a;
}

bool TInstanceApplicationOstral::Existe()
{
    return instance() != nullptr;
}

void TInstanceApplicationOstral::Finaliser()
{
    TApplicationOstral*& a = instance();
    delete a;
    // Cleared so that Existe() turns false and a later InstanceApplication() makes a new object.
    a = nullptr;
}

TApplicationOstral* GetApplicationOstral()
{
    return TInstanceApplicationOstral::InstanceApplication();
}
