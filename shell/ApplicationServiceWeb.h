// TApplicationServiceWeb: the web-service program's application object. It
// names the service after the planning, refuses a second instance for the
// same planning, creates the program's modules in a fixed order (web
// service, globals and base, data client, then the session that starts in
// state 2), takes the service's login from its credential file, installs
// the client-state driver as the idle handler and frees everything in
// reverse order at the end, even after a partial start-up.
//
// Command line: [planning name] [former enciphered login] [-svc]
// [--verbose]. With -svc (any case, after "-" or "/") it runs as a service,
// headless: every message goes to the log, a refused login or a refusal of
// the server ends the program with the configuration status, a lost
// connection is retried with a growing delay; no widget is ever made.
// Without it the program is windowed: the main window follows the client
// state, the identification form takes the login, and 180 seconds without
// input lock the main window. The windows are the windowed part's
// (IFenetresServiceWeb below, shell/fenetres/FenetresProgramme.h), which the service never
// loads.
//
// Start-up failures are logged and end the program with a non-zero status
// (CodeSortie).
//
// The service manager's stop (SIGTERM; SIGINT by hand) ends the program at
// once, unless a SOAP call is being processed: that call waits for the data
// server, which may make its change whatever the program does. The server
// then stops listening (the calls queued behind it are told they were not
// executed) and the call is let end, within the web service's DelaiArretMs:
// its caller gets the answer the data server gave. When the limit passes,
// or a second stop signal comes, the wait is cut short and the call is
// answered without the server's answer: a change sent is told it may or may
// not have been made, never that it was refused. The program ends once the
// call is answered, and the answers still being sent then are sent, within
// what is left of the limit (those cut after it are journalled). The
// journal says each step.
//
// Main thread only.
#pragma once

#include "dataclient/ApplicationQZ.h"
#include "runtime/VCLRegis.h"
#include "runtime/Version.h"
#include "shell/Identifiants.h"
#include "shell/NetClient.h"
#include "shell/PiloteEtatClient.h"
#include "shell/Reconnexion.h"
#include "shell/SessionClient.h"

#include <chrono>
#include <functional>

class TApplicationServiceWeb;
class TEcranClientNouveau;
class TEcranLicence;
class TTraceSimple;
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the program plugs into the application: the real web-service
// module, base and data client (tests plug fakes).
class IComposantsServiceWeb {
public:
    virtual ~IComposantsServiceWeb() = default;
    // In this order; each result is owned by the application and freed in
    // reverse order. The session is the program's; nomPlanning is the
    // planning named on the command line.
    virtual std::unique_ptr<IServiceWebPilote> CreerServiceWeb(TSessionClient& session,
                                                               const std::string& nomPlanning) = 0;
    virtual std::unique_ptr<IBaseServiceWeb> CreerBase() = 0;
    virtual std::unique_ptr<IClientDonneesNet> CreerClientDonnees() = 0;
    // Binds the data client's events to the module's handlers.
    virtual void Lier(TFicheNetClient& module, IClientDonneesNet& client) = 0;
    // Called by LibererFiches before anything is freed.
    virtual void Delier() {}
};

// The windowed program's windows: the main window and the identification
// form, with their skins, bound to the application's modules and to the
// state driver's window actions. Made by the windowed part of the program
// (shell/fenetres/FenetresProgramme.h), which the service never loads.
class IFenetresServiceWeb {
public:
    virtual ~IFenetresServiceWeb() = default;
    // At the start of the initialisation: the skinned messages and waiting
    // windows take over from the headless ones.
    virtual void InstallerInterface() = 0;
    // Once the modules and the state driver exist; the main window then
    // starts the session's road.
    virtual void CreerFenetres(TApplicationServiceWeb& application) = 0;
    // Frees the windows (the modules are still there).
    virtual void LibererFenetres() = 0;
    virtual TEcranClientNouveau* EcranClient() const = 0;
    virtual TEcranLicence* EcranLicence() const = 0;
};

// How the windowed part makes the windows: registered by the program's
// windowed module when it is loaded, or by a test program that links the
// windowed part (InstallerFenetresProgramme). None: the program can only
// run headless.
using TFabriqueFenetresServiceWeb = std::unique_ptr<IFenetresServiceWeb> (*)();
void DefinirFabriqueFenetres(TFabriqueFenetresServiceWeb fabrique);
TFabriqueFenetresServiceWeb FabriqueFenetres();

class TApplicationServiceWeb : public TApplicationQZBase {
    QZ_CLASSE(TApplicationServiceWeb)
    TApplicationServiceWeb();
    ~TApplicationServiceWeb() override;

    // Must be set before Run (main, tests).
    std::unique_ptr<IComposantsServiceWeb> Composants;

    // 0 after a normal end; 1 after a failed start-up; CodeSortieConfiguration
    // when the service stopped on a refusal it cannot cure.
    int CodeSortie = 0;

    void DefinirService() override;
    void Initialize() override;
    void Finalize() override;

    void CreerFiches();
    void LibererFiches();

    // Service names and parameters (the planning once connected).
    bool PlanningPourServiceNT() const;
    std::string NomServiceNT() const;
    std::string NomAfficheServiceNT() const;
    std::string DescriptionServiceNT() const;
    // The planning name in double quotes (with a planning), after a blank.
    // The login is not part of it: it goes to the service's credential file.
    std::string ParametresServiceNT() const;

    // The planning named on the command line, and the parameters that are
    // neither switches nor options.
    std::string NomPlanningLigneCommande() const;
    std::string NomPlanningService() const;
    static std::vector<std::string> ParametresPositionnels(const std::vector<std::string>& arguments);
    // The name of the single-instance lock of a planning: the program's name,
    // then the planning with every character other than a letter, a digit,
    // "-" or "_" replaced by "_". Its folder is $RUNTIME_DIRECTORY when set.
    static std::string NomVerrouInstance(const std::string& planning);

    // Logs the reason, sets CodeSortie and ends the message loop.
    void ArreterSurErreur(int code, const std::string& raison);

    TSessionClient& Session() { return session_; }
    TFicheNetClient* NetClient() const { return netClient_.get(); }
    TPiloteEtatClient* Pilote() const { return pilote_.get(); }
    TReconnexion* Reconnexion() const { return reconnexion_.get(); }
    IServiceWebPilote* ServiceWeb() const { return serviceWeb_.get(); }
    IBaseServiceWeb* Base() const { return base_.get(); }
    // The windowed program's forms (null as a service).
    TEcranClientNouveau* EcranClient() const { return fenetres_ ? fenetres_->EcranClient() : nullptr; }
    TEcranLicence* EcranLicence() const { return fenetres_ ? fenetres_->EcranLicence() : nullptr; }

protected:
    // The timetable base (network base 0), followed by the globals module.
    std::unique_ptr<TNetBase> CreerBase() override;

private:
    void lireIdentifiantsService();
    // The service manager's stop, and the same stop asked again (see above).
    void arreterSurSignal();
    void couperAttenteArret(const std::string& raison);
    // The stop under way while it waits for the call being processed.
    struct AttenteArret {
        std::chrono::steady_clock::time_point Debut;
        int LimiteMs = 0;
        bool Finie = false;  // the call was answered
        bool Coupee = false; // the wait was cut short
    };
    std::shared_ptr<AttenteArret> attenteArret_;
    // When the service manager's stop came (the answers still being sent
    // at the end have what is left of the stop's limit).
    std::optional<std::chrono::steady_clock::time_point> debutArret_;
    // Cuts the wait short once its limit is reached, not before.
    void armerLimiteArret(const std::shared_ptr<AttenteArret>& attente);

    TSessionClient session_;
    TRegistre registres_;
    std::unique_ptr<IServiceWebPilote> serviceWeb_;
    std::unique_ptr<IBaseServiceWeb> base_;
    std::unique_ptr<IClientDonneesNet> client_;
    std::unique_ptr<TFicheNetClient> netClient_;
    std::unique_ptr<TPiloteEtatClient> pilote_;
    std::unique_ptr<TReconnexion> reconnexion_;
    std::unique_ptr<TTraceSimple> traceEtats_;
    std::unique_ptr<IFenetresServiceWeb> fenetres_;
};

TApplicationServiceWeb* ApplicationServiceWebCourante();
