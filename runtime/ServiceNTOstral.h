// TServiceNTOstral: the program's service mode. Started with the switch
// "svc" (after "-" or "/", any case) and a service name or display name
// set, the program runs headless as a systemd service: the same program,
// message loop and idle work, started and stopped by the service manager.
//
// The service manager's stop is SIGTERM: the state becomes "stop pending"
// (reported to systemd as STOPPING=1), and the message loop is asked to end
// (FinBoucle); the program's own shutdown follows, and Arreter (called once
// from the application's Finalize) reports the service stopped. A second
// signal while the stop is pending goes to ArretRepete (the operator, or
// the service manager, insists: what the stop still waits for is cut short).
//
// Everything here runs on the main thread; the signal is delivered by the
// event loop (platform::TerminationSignal).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// States, as the service manager's.
constexpr uint32_t SERVICE_STOPPED = 1;
constexpr uint32_t SERVICE_START_PENDING = 2;
constexpr uint32_t SERVICE_STOP_PENDING = 3;
constexpr uint32_t SERVICE_RUNNING = 4;
constexpr uint32_t SERVICE_CONTINUE_PENDING = 5;
constexpr uint32_t SERVICE_PAUSE_PENDING = 6;
constexpr uint32_t SERVICE_PAUSED = 7;
constexpr uint32_t SERVICE_CONTROL_STOP = 1;
constexpr uint32_t SERVICE_CONTROL_INTERROGATE = 4;

struct TypeStatutService {
    uint32_t TypeService = 0;
    uint32_t EtatCourant = 0;
    uint32_t ControlesAcceptes = 0;
    uint32_t CodeSortieWin32 = 0;
    uint32_t CodeSortieService = 0;
    uint32_t PointControle = 0;
    uint32_t AttenteEstimee = 0;
};

class TServiceNTOstral {
public:
    TServiceNTOstral();
    ~TServiceNTOstral();
    TServiceNTOstral(const TServiceNTOstral&) = delete;
    TServiceNTOstral& operator=(const TServiceNTOstral&) = delete;

    std::string NomService;        // the unit's name (without ".service")
    std::string LibelleService;    // display name, without the "Ostral - " prefix
    std::string DescriptionService;
    std::string ParametresService; // parameters written in front of the switch
    // Secret the service needs at start (the login): never on the command
    // line. Installation writes it to a file readable by root only, which
    // systemd hands to the service (LoadCredential); the service reads it
    // back with LireCredentiel.
    std::string CredentielService;
    // The unprivileged account the service runs as.
    std::string UtilisateurService = "ostral";

    bool Arrete = false;      // the stopped state has been reported
    bool ModeService = false; // the program runs as a service
    const TypeStatutService& Statut() const { return statut_; }

    // How the message loop is asked to end (set by the application object;
    // by default the Qt application's quit, queued).
    std::function<void()> FinBoucle;
    // A stop asked again while the stop is pending (a second SIGTERM or
    // SIGINT). Unset: nothing more happens.
    std::function<void()> ArretRepete;

    // `arguments`: the command line without the program path.
    void DeterminerModeService(const std::vector<std::string>& arguments);
    // In service mode: watches the stop signal and reports the service
    // running.
    void Demarrer();
    // Unless already done, reports the service stopped; stops watching.
    void Arreter();
    void DemarrerServiceMain();
    // SERVICE_CONTROL_STOP: stop pending, loop asked to end; while the stop
    // is pending, ArretRepete. Any other code: nothing.
    void TraiterControle(uint32_t code);

    // The secret handed over by systemd ($CREDENTIALS_DIRECTORY/login).
    static bool LireCredentiel(std::string& credentiel);

private:
    void Signaler(const char* etatSystemd);

    TypeStatutService statut_;
};
