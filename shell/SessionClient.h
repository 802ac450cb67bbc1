// TSessionClient: the client session of the program, the one object that
// holds the connection state, the login and what follows from it. It is not
// a window: the main window of the windowed program observes it
// (SurChangementEtat), the service runs it with no window at all.
//
// Program-wide values live here too: the open planning, the current user
// code, whether the base stream arrived and the value the web service
// expects in the HTTP Authorization header. The one session of the program
// is reached through SessionCourante().
//
// Main thread only. Data-client events may set a state at any time (even
// inside a synchronous request); the step runs at the next idle call.
#pragma once

#include "shell/EtatClient.h"

#include <cstdint>
#include <functional>
#include <string>

// What the session needs to send a login.
class IEmetteurLogin {
public:
    virtual ~IEmetteurLogin() = default;
    // Hands the login to the data client (it sends it once connected and
    // logs in again by itself after a reconnection).
    virtual void Loguer(const std::string& codeUtilisateur, const std::string& motDePasse) = 0;
};

class TSessionClient {
public:
    TSessionClient() = default;
    TSessionClient(const TSessionClient&) = delete;
    TSessionClient& operator=(const TSessionClient&) = delete;

    TypeEtatClient EtatClient() const { return etat_; }
    // A different state: trace line "de <old> à <new>", the state changes,
    // the change flag is set and SurChangementEtat runs; a state below Logue
    // also clears IdentifiantsHttp. The same state: nothing at all.
    void SetEtatClient(TypeEtatClient nouvelEtat);
    // Returns the change flag and clears it.
    bool GetEtatClientChange();
    // Trace line "ForcerChangementEtatClient ()"; sets the change flag so
    // the step of the current state runs once more.
    void ForcerChangementEtatClient();

    // The login to send (from the identification form or the service's
    // credentials). Never traced or logged.
    std::string CodeUtilisateur;
    std::string MotDePasse;
    // The identified user's code, empty when none.
    const std::string& UtilisateurConnecte() const { return utilisateurConnecte_; }
    void SetUtilisateurConnecte(const std::string& code);
    bool LoginEnvoye() const { return loginEnvoye_; }
    // Unless already sent: hands the login to the data client, marks it sent
    // and answers true. Already sent: the user becomes the connected user
    // and the answer is false.
    bool EnvoyerLogin(IEmetteurLogin& client);
    // Forgets that the login was sent (the window locked, a new login).
    void OublierLogin() { loginEnvoye_ = false; }

    // Program-wide values.
    std::int32_t NumeroPlanningCourant = 0;
    std::string CodeUtilisateurCourant;   // at most 3 characters
    bool BaseRecue = false;
    // The planning whose web service the operator stopped (0: none): its
    // base read again (another client's exclusive mode ended, a
    // reconnection, the planning opened again) leaves the service stopped.
    // The operator's start forgets it; another planning's base is
    // published as ever.
    std::int32_t PlanningServiceArrete = 0;

    // The HTTP Authorization value the web service expects; empty when
    // nobody is logged in. Its changes go to SurIdentifiantsHttp.
    const std::string& IdentifiantsHttp() const { return identifiantsHttp_; }
    void SetIdentifiantsHttp(const std::string& valeur);

    // Observers (may be empty): the state changed (old, new); the expected
    // Authorization value changed.
    std::function<void(TypeEtatClient ancien, TypeEtatClient nouveau)> SurChangementEtat;
    std::function<void(const std::string&)> SurIdentifiantsHttp;
    // The identified user changed (the main window locks or unlocks).
    std::function<void()> SurChangementUtilisateur;
    // The state trace: receives each line of the state trace (it decides
    // itself whether its level lets the line through).
    std::function<void(const std::string&)> TracerEtat;

private:
    TypeEtatClient etat_ = SuspendreRechercheControleur;
    bool change_ = false;
    bool loginEnvoye_ = false;
    std::string utilisateurConnecte_;
    std::string identifiantsHttp_;
};

// "Basic " followed by the base64 form (RFC 4648 alphabet, "=" padding) of
// code ":" password.
std::string ConstruireIdentifiantsHttp(const std::string& code, const std::string& motDePasse);

// The program's session; set by the application while it runs (nullptr
// before and after).
TSessionClient* SessionCourante();
void DefinirSessionCourante(TSessionClient* session);
