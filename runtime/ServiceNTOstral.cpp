/*
 * Carries one service run from the command-line switch to the final stopped report.
 * DeterminerModeService must run before Demarrer, which does nothing unless ModeService is set.
 * From then on statut_ and Arrete decide what a stop request does, and systemd is told when the
 * service runs, stops and has stopped.
 */
#include "runtime/ServiceNTOstral.h"

#include "platform/TerminationSignal.h"
#include "runtime/SysUtils.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

TServiceNTOstral::TServiceNTOstral() = default;

TServiceNTOstral::~TServiceNTOstral()
{
    // The handler set by Demarrer captures `this`, so it must not outlive the object.
    if (platform::TerminationSignal::installed())
        platform::TerminationSignal::uninstall();
}

void TServiceNTOstral::DeterminerModeService(const std::vector<std::string>& arguments)
{
    ModeService = false;
    if (NomService.empty() && LibelleService.empty())
        return;
    // "-svc" and "/SVC" match; "--svc" does not, having five characters.
    for (const std::string& a : arguments)
        if (a.size() == 4 && (a[0] == '-' || a[0] == '/') && SameText(a.substr(1), "svc")) {
            ModeService = true;
            return;
        }
}

void TServiceNTOstral::Signaler(const char* etatSystemd)
{
    platform::notifyServiceManager(etatSystemd);
}

void TServiceNTOstral::Demarrer()
{
    if (!ModeService)
        return;
    // Installed before READY=1 is sent, so a stop that follows at once is already handled.
    platform::TerminationSignal::install([this](int) { TraiterControle(SERVICE_CONTROL_STOP); });
    DemarrerServiceMain();
}

void TServiceNTOstral::DemarrerServiceMain()
{
    statut_.TypeService = 0x10; // a service of its own process
    statut_.EtatCourant = SERVICE_START_PENDING;
    statut_.ControlesAcceptes = 1; // stop only
    statut_.EtatCourant = SERVICE_RUNNING;
    statut_.PointControle = 0;
    statut_.AttenteEstimee = 0;
    Signaler("READY=1\nSTATUS=En service");
}

void TServiceNTOstral::TraiterControle(uint32_t code)
{
    if (code != SERVICE_CONTROL_STOP)
        return;
    if (Arrete)
        return;
    if (statut_.EtatCourant == SERVICE_STOP_PENDING) {
        // Already stopping: the loop was asked to end once; only what the
        // stop waits for may be cut short.
        if (ArretRepete)
            ArretRepete();
        return;
    }
    // Set before the loop is asked to end, so a further stop takes the branch above.
    statut_.EtatCourant = SERVICE_STOP_PENDING;
    statut_.CodeSortieWin32 = 0;
    statut_.PointControle = 0;
    statut_.AttenteEstimee = 0;
    Signaler("STOPPING=1\nSTATUS=Arr\xC3\xAAt en cours");
    if (FinBoucle)
        FinBoucle();
    else
        platform::quitMainLoop();
}

void TServiceNTOstral::Arreter()
{
    if (!Arrete) {
        statut_.EtatCourant = SERVICE_STOPPED;
        statut_.CodeSortieWin32 = 0;
        statut_.PointControle = 0;
        statut_.AttenteEstimee = 0;
        Arrete = true;
        Signaler("STATUS=Arr\xC3\xAAt\xC3\xA9");
    }
    if (platform::TerminationSignal::installed())
        platform::TerminationSignal::uninstall();
}

bool TServiceNTOstral::LireCredentiel(std::string& credentiel)
{
    // systemd sets this variable for units that have credentials.
    const char* dossier = std::getenv("CREDENTIALS_DIRECTORY");
    if (!dossier || !*dossier)
        return false;
    std::ifstream f(std::string(dossier) + "/login", std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    // Bytes are kept as they are, including a final line break.
    s << f.rdbuf();
    credentiel = s.str();
    return true;
}
