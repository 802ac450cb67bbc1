// The client-state driver: the application's idle handler. Each time the
// event queue empties it performs the step of the session's state, which
// usually sets the next one; states 29 and 30 run their step at every idle
// call, every other state once per change. The road of the service:
// 2 → 20 → 21 → 22 → 23 → 25 → 26 → 27 → 28 → 29 → 30. State 23 waits for
// the end of the server-profile list before it goes on to the login. State
// 29 publishes the base, unless the operator stopped the web service on
// that planning: a base read again leaves the service as the operator left
// it. While a message shown by a step is open no other step is taken; a
// message the user opened holds none. The web service's calls are still
// served in state 30.
//
// It reaches the data client and the web service through the two small
// interfaces below, so that it runs against fakes in tests. The windowed
// program adds its forms through the optional hooks; the service has none.
//
// Main thread only.
#pragma once

#include "shell/SessionClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The data-client module as the driver sees it.
class IConnexionServeur : public IEmetteurLogin {
public:
    // 2: direct connection to a planning (the only mode of this program).
    virtual std::uint8_t ModeConnexion() = 0;
    // The data server refused this client (address, version) or could not
    // be reached: the driver does not reconnect by itself.
    virtual bool ConnexionBloquee() = 0;
    // Activates the TCP connection to the configured data server.
    virtual void ActiverTcp() = 0;
    // Asks the data server for its server profiles; `suite` runs once the
    // end of the list has arrived (or the request failed), from an event of
    // its own, never inside the idle handler that asks.
    virtual void DemanderProfilsServeurs(std::function<void()> suite) = 0;
    // The planning number of the data server's host answer (0: none).
    virtual std::int32_t NumeroPlanning() = 0;
    // Asks the data server for the whole-base stream.
    virtual void DemanderStreamBase() = 0;
};

// Why the web service stops under calls that may wait for the data server.
enum class TRaisonInterruption : std::uint8_t {
    ConnexionPerdue,    // the connection to the data server was lost
    BaseDesynchronisee, // the base went out of step and is loaded again
    ArretService,       // the service stops (SIGTERM): the call in flight is let end
};

// The web-service module as the driver sees it.
class IServiceWebPilote {
public:
    virtual ~IServiceWebPilote() = default;
    // The planning named on the command line (service), empty otherwise.
    virtual std::string NomPlanning() = 0;
    virtual void SetDemanderLogin(bool demander) = 0;
    virtual bool GetDemanderLogin() = 0;
    virtual void DemarrerServeurHttp() = 0;
    virtual void ArreterServeurHttp() = 0;
    // The base was read while the operator had stopped the web service on
    // this planning (TSessionClient::PlanningServiceArrete): it stays
    // stopped.
    virtual void ResterArrete() {}
    // The connection to the data server was lost, or the base went out of
    // step with the server's, while calls may wait for it: stops like
    // ArreterServeurHttp, the call being processed and those queued behind
    // it told what became of them (webservice/SvcWPrincipal.h).
    virtual void InterrompreServeurHttp(TRaisonInterruption) { ArreterServeurHttp(); }
    // A call is being processed (it waits for the data server, since the
    // code that asks runs in an event of that wait).
    virtual bool AppelEnCours() { return false; }
    // How long the service's stop lets that call wait for the data server's
    // answer, in milliseconds.
    virtual int DelaiArretMs() { return 0; }
    // Runs `action` once no call is being processed (at once when none is).
    virtual void ApresTraitementEnCours(std::function<void()> action)
    {
        if (action)
            action();
    }
    // At the program's end, its loop ended: stops the server, and lets the
    // answers still being sent go on for at most `limiteMs`; those then
    // unsent are cut, each said in the journal.
    virtual void TerminerEnvois(int limiteMs) {}
    // At most one deferred request per call; may set done to false.
    virtual void TraiterRequetesDifferees(bool& done) = 0;
    // Work run at the end of each deferred pass (a deferred exclusive-mode
    // change).
    virtual void DefinirApresRequetesDifferees(std::function<void()> action) {}
};

// Hooks of the windowed program (all optional).
struct TFenetresPilote {
    std::function<void()> AfficherFenetrePrincipale;
    std::function<void(bool visible, bool active)> Identification; // the identification form
    // The identification form disabled while the login is sent (it stays
    // on screen; a refused login enables it again). Unset: hidden.
    std::function<void()> DesactiverIdentification;
    std::function<void(bool visible)> Attente;                     // the waiting window
    std::function<void()> AjusterOnglets;
};

class TPiloteEtatClient {
public:
    // Every reference must outlive the driver.
    TPiloteEtatClient(TSessionClient& session, IConnexionServeur& connexion, IServiceWebPilote& serviceWeb);

    // The idle handler (see above). done comes in true; it is set false
    // when the state changed during the step, so the handler runs again at
    // once, or by the deferred requests.
    void TraiterInactivite(bool& done);

    TFenetresPilote Fenetres;
    // Redefines the service names once the planning and the login are known
    // (state 25); optional.
    std::function<void()> DefinirService;

private:
    void identification(bool visible, bool active);
    // The rest of the step of 23, once the server profiles have arrived.
    void apresProfilsServeurs();
    void attente(bool visible);

    TSessionClient& session_;
    IConnexionServeur& connexion_;
    IServiceWebPilote& serviceWeb_;
    // Tells a late continuation that the driver is gone.
    std::shared_ptr<bool> vivant_ = std::make_shared<bool>(true);
    // The state its last step left (24 after 26 is a refused login).
    TypeEtatClient etatPrecedent_ = SuspendreRechercheControleur;
    // A step is under way (a message it shows holds the next steps).
    bool enEtape_ = false;
};
