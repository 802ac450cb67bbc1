// TFicheNetClient: the module through which the program talks to its data
// server. It configures the data client, answers the data client's events
// (connection, host answer, version check, login answer, disconnections and
// their causes, socket errors, the base and user-information streams,
// messages from the server) and turns them into client states of the
// session; the state driver (shell/PiloteEtatClient.h) takes it from there.
// It also closes the base (FermerBase) when the connection drops or a new
// base arrives.
//
// It owns the life of each connection: the connection is a sequence of
// steps awaited from the data server (the TCP connection, the connection
// identifier, the server's host record, the server profiles, the
// identification, the authentication, the login, the user information,
// the base and user-information streams, the base-closing signal of a
// reload). The start of each is logged with its limit; one awaited step at
// a time, watched here or, for a synchronous exchange, by the exchange
// itself with the same kind of limit. A step unanswered within its limit
// is logged (which step, how long it waited) and the connection is
// closed. Every loss takes one road: what was begun for that connection
// (a limit, the reading of a stream, a reload) is dropped, since each
// carries the number of its connection, and the session starts again from
// the beginning (the service after its back-off delay); the base is read
// over the new connection before anything is published again.
//
// The data client, the timetable base and the web service are reached
// through the small interfaces below; shell/ (the program's start-up) binds
// them to the real components.
//
// Messages go through the message service (ui/Dialogue.h): without a
// display they are logged. Main thread only; handlers never let an
// exception out.
#pragma once

#include "runtime/Stream.h"
#include "runtime/SysUtils.h"
#include "runtime/Version.h"
#include "shell/ParametresConnexion.h"
#include "shell/PiloteEtatClient.h"
#include "shell/SessionClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The program is stopping: its end was asked, or a stop signal (SIGTERM,
// SIGINT) came and waits for the loop.
bool ArretDemande();

// Kinds of streams.
constexpr std::uint8_t GenreStreamBase = 0;
constexpr std::uint8_t GenreStreamInfosUtilisateur = 1;

// The data client as this module uses it.
class IClientDonneesNet {
public:
    virtual ~IClientDonneesNet() = default;
    // Address and ports for the next activation.
    virtual void DefinirParametres(const TParametresConnexion& p) = 0;
    virtual void ActiverTcp() = 0;
    // Deactivates UDP and TCP.
    virtual void Desactiver() = 0;
    virtual bool TcpActif() = 0;
    virtual bool HorsModeExclusif() = 0;
    virtual void DemanderStream(std::uint8_t genre) = 0;
    // Asks for the server profiles; `suite` runs from an event of its own
    // once the end of the list has arrived or the request failed.
    virtual void DemanderProfilsServeurs(std::function<void()> suite) = 0;
    virtual void Loguer(const std::string& code, const std::string& motDePasse) = 0;
    // The planning number of the server's host record (0: none).
    virtual std::int32_t NumeroPlanning() = 0;
    // Sends the server message 0x80001 with the byte 1 (the base is closed).
    virtual void SignalerFermetureBase() = 0;
    // This client's connection identifier.
    virtual std::int32_t IdentConnexion() = 0;
};

// The timetable base as this module uses it.
class IBaseServiceWeb {
public:
    virtual ~IBaseServiceWeb() = default;
    // Reads a whole base from the stream; raises on a damaged stream.
    virtual void LireBase(Stream& flux) = 0;
    virtual void InitialiserColonnes() = 0;
    // Reads the user-information block of network base 0; raises on a
    // damaged stream.
    virtual void LireInfosUtilisateur(Stream& flux) = 0;
    virtual void VerifierPlacementsApresChargement() = 0;
    // The occupation figures of the base just read, computed when first
    // needed with the user's parameters of now (PreparerTauxOccupation).
    virtual void PreparerTauxOccupation() = 0;
    // That computation, run now if it still waits (before the base or its
    // settings change).
    virtual void AssurerTauxOccupation() = 0;
    // The file name of base 0 (without folder).
    virtual std::string NomFichierBase() = 0;
    // A base is loaded (the base file's loaded flag).
    virtual bool Chargee() = 0;
    virtual void SetChargee(bool chargee, const std::string& nomFichier) = 0;
    virtual void ParametresNonModifies() = 0;   // TParametresBase.SetModifie(false)
    virtual void LibererTables() = 0;
    virtual void SignalerBaseFermee() = 0;      // network base 0's control interface
    virtual void ReinitialiserOuverture() = 0;
    // Pushed modification orders are applied while this is set.
    virtual void SetModificationsAcceptees(bool acceptees) = 0;
    // The whole base as the data server asks it of the client that holds
    // the exclusive mode; writing gives every record its identifier (the
    // place of its network record). False, with nothing to send, when no
    // base is loaded or it cannot be written whole.
    virtual bool EcrireBase(Stream&) { return false; }
    // The user-information block of network base 0; false when it cannot
    // be written.
    virtual bool EcrireInfosUtilisateur(Stream&) { return false; }
    // A count that grows with every change made to the local tables (in
    // exclusive mode), never with a pushed order.
    virtual std::uint64_t ChangementsLocaux() { return 0; }
};

class TFicheNetClient : public IConnexionServeur {
public:
    // Every reference must outlive the module. `registres` has its root at
    // RacineRegistresNetClient (set here).
    TFicheNetClient(TSessionClient& session, IClientDonneesNet& client, IBaseServiceWeb& base,
                    IServiceWebPilote& serviceWeb, TRegistre& registres);
    ~TFicheNetClient();
    TFicheNetClient(const TFicheNetClient&) = delete;
    TFicheNetClient& operator=(const TFicheNetClient&) = delete;

    // Connection settings (loaded at creation).
    TParametresConnexion Parametres;
    void ChargerParametresConnexion();
    void EnregistrerParametresConnexion();

    // Why the driver does not reconnect by itself (ConnexionBloquee).
    enum class CauseBlocage { Aucune, ConnexionImpossible, Version, Adresse, AdresseTemporaire };
    CauseBlocage Blocage() const { return blocage_; }
    void EffacerBlocage() { blocage_ = CauseBlocage::Aucune; }
    TDateTime FinBlacklistage = 0;
    // The end of a ban announced at `maintenant` with the disconnection's
    // parameter: a duration in days; a value that, read so, would end more
    // than DureeMaximaleBannissement days ahead is the end itself, a date.
    static constexpr double DureeMaximaleBannissement = 365.0;
    static TDateTime FinBannissement(TDateTime maintenant, double parametre);
    std::string MessageDeconnexion, TitreDeconnexion;

    // Set while the service runs without a display (second message on a
    // refused login).
    bool ModeService = false;
    // The clock (tests).
    std::function<TDateTime()> Maintenant = [] { return Now(); };

    // IConnexionServeur (the driver's view).
    std::uint8_t ModeConnexion() override { return Parametres.ModeConnexion; }
    bool ConnexionBloquee() override { return blocage_ != CauseBlocage::Aucune; }
    void ActiverTcp() override;
    // The server profiles, an awaited step of the connection.
    void DemanderProfilsServeurs(std::function<void()> suite) override;
    std::int32_t NumeroPlanning() override { return client_.NumeroPlanning(); }
    // Asks for the base stream, watched as every stream this module asks
    // for (see ClientDonneesSurStreamRefuse).
    void DemanderStreamBase() override { demanderStream(GenreStreamBase); }
    // The windowed program's view of the data client: deactivation (UDP and
    // TCP) and whether its communication is active.
    void DesactiverClient() { desactiver(); }
    bool CommunicationActive() { return client_.TcpActif(); }
    // The data server's host name of the last host answer, without its
    // file extension.
    std::string NomHote;
    void Loguer(const std::string& code, const std::string& motDePasse) override
    {
        client_.Loguer(code, motDePasse);
    }

    // ---- Handlers of the data client's events ----
    void ClientDonneesSurConnexionServeur();
    // The server gave its connection identifier; this client sent its host
    // record and awaits the server's.
    void ClientDonneesSurCommunicationPrete();
    // A step of the login was sent (CM_DEMANDER_IDENTIFICATION,
    // CM_DEMANDER_AUTHENTIFICATION, CM_DEMANDER_LOGIN), or the login
    // accepted, the user information asked (CM_DEMANDER_INFOS_UTILISATEURS).
    void ClientDonneesSurEtapeLogin(std::uint32_t code);
    void ClientDonneesSurDeconnexionServeur();
    // The host record named `nomHost` and planning `numeroPlanning`.
    void ClientDonneesSurReceptionHostServeur(std::int32_t numeroPlanning, const std::string& nomHost);
    // Accepted when the server's version is 6.0.7 on its first three parts.
    bool ClientDonneesVerifierVersionServeur(const TypeVersion& versionServeur);
    void ClientDonneesSurReponseLogin(std::uint8_t resultat);
    // The server refused the identification (CM_DEMANDER_IDENTIFICATION) or
    // the authentication (CM_DEMANDER_AUTHENTIFICATION) with that status
    // (negative: an answer unreadable with these credentials): logged at
    // once with the step and the status, then the road of a refused login
    // (its messages, the login asked again; the service ends there).
    void ClientDonneesSurEtapeLoginRefusee(std::uint32_t code, int statut);
    void ClientDonneesDeconnexionApplicatif(std::uint8_t cause, double parametre);
    // Error kinds: 0 general, 1 send, 2 receive, 3 connect, 4 disconnect, 5 accept.
    void ClientDonneesSurErreurSocketTcp(int genreErreur);
    // Answers true.
    bool ClientDonneesSurLireStream(Stream& flux, std::uint8_t genre);
    // A block of the stream being received (or its announcement) arrived:
    // `position` bytes of `taille` (compressed). The progress of an awaited
    // stream is logged at most every IntervalleProgressionMs as blocks
    // come; while nothing comes, a line every IntervalleProgressionMs says
    // how far it got and for how long nothing came ("... Ko reçus sur ...
    // Ko ; rien depuis N s"), until the stream's limit.
    void ClientDonneesSurProgressionStream(std::uint8_t genre, std::int64_t position = 0, std::int64_t taille = 0);
    static constexpr int IntervalleProgressionMs = 10000;
    // A stream this module asked for (the base, the user information) was
    // refused by the data server or its transfer given up; or nothing of it
    // came for ParametresClientServeur::DelaiStream() milliseconds (the
    // announcement, then each block, starts that time again). Either way
    // the line says which stream and how long it was waited for, and the
    // connection is closed: the session goes through the road of a lost
    // connection (the service reconnects after its back-off delay, logs in
    // again and asks for the stream anew). A refusal of a stream not asked
    // for is only logged.
    void ClientDonneesSurStreamRefuse(std::uint8_t genre);
    // Runs `action` after `ms` milliseconds on the main loop (default: a
    // single-shot precise Qt timer; tests replace it). A newer plan
    // replaces an older one that has not run yet. Every awaited step's
    // limit goes through it.
    std::function<void(int ms, std::function<void()> action)> PlanifierAttente;
    // The same for the progress lines of an awaited stream (a timer of its
    // own).
    std::function<void(int ms, std::function<void()> action)> PlanifierProgression;
    // The number of the current connection (it changes with every new
    // connection and every loss).
    unsigned NumeroConnexion() const { return connexion_; }
    // The step awaited from the data server (empty when none).
    const std::string& EtapeAttendue() const { return etape_.nom; }
    // The server asks this client for a stream: the base or the user
    // information, each within its progress texts. False when nothing can
    // be written (no base, a failed writing, another kind): the request is
    // then refused and the server keeps its own.
    bool ClientDonneesSurPreparerStream(Stream& flux, std::uint8_t genre);
    // The data server's text message. It shows once the frames read with
    // it have been handled (posted to the loop): the answer that came in the
    // same read is taken, and the calls answered, while it is open.
    void ClientDonneesSurReceptionMessage(const std::string& texte);
    // Exclusive mode changed on the server. A change this client asked for
    // is ignored; otherwise it applies now, or waits for the idle pass while
    // an entry or another window is open. This client's own exclusive mode
    // (genre 3) is followed first: when it ends with local changes the
    // server was not given (its request for the base was refused, or never
    // came), the copy no longer matches the server's and is loaded again.
    // Another client's mode released with its changes kept loads the base
    // again too: the session goes back to EnCoursDeChargementBase once no
    // call is being processed, and the calls received meanwhile wait for
    // the base read (the web service stays published), so that each is
    // answered as the data server decides, on the server's new base.
    void ClientDonneesSurChangementModeExclusif(bool modeExclusif, std::uint8_t genreProc, std::int32_t identConnexion,
                                                bool valider, std::uint8_t action, std::int32_t identDemandeur,
                                                const std::string& infosDemandeur);
    // A refusal of exclusive mode shows as the data server's message does.
    void ClientDonneesSurReponseDemandeModeExclusif(bool acceptee);
    // A request echoed by the server: applied to the local model by its
    // family (code and 0x0FFF0000); an unknown family answers true.
    bool ClientDonneesExecuterRequete(std::uint32_t requete, std::uint32_t valeur, const void* parametre,
                                      std::uint32_t taille);
    bool ExecuterRequeteParFamille(std::uint32_t requete, std::uint32_t valeur, std::uint32_t taille,
                                   const void* parametre);
    // The routines of the model by family (0x00010000 base parameters,
    // 0x00020000 global parameters, 0x00030000 half board, 0x00040000 hour
    // labels, 0x00320000 sites); each answers whether it knew the code.
    using TRoutineRequete = std::function<bool(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                               const void* parametre)>;
    void DefinirRoutineFamille(std::uint32_t famille, TRoutineRequete routine);

    // The last exclusive-mode change announced by the server.
    bool ModeExclusif = false;
    std::uint8_t GenreProc = 0;
    std::int32_t IdentConnexion = 0;
    bool Valider = false;
    std::uint8_t Action = 0;
    std::int32_t IdentDemandeur = 0;
    std::string InfosDemandeur;
    bool ChangementDiffere = false;
    // Runs a deferred exclusive-mode change (the web service's idle pass).
    void TraiterChangementDiffere();

    // A pushed modification order was refused by its table or lost on the
    // way (`raison` names the table, kind, identifier and why): the line is
    // logged. The copy of the base no longer matches the server's, so a
    // loaded base is loaded again from the server by the road of the
    // start-up: the web service stops (it never serves the drifted copy; a
    // call being processed gets the server's answer, those queued behind it
    // the fault that says they were not executed) and, once that call is
    // done, the session goes back to Logue, whose step asks for the base stream;
    // the web service is published again once the base is loaded. During a
    // load, the base that arrives is loaded once more. Without a base,
    // nothing else happens.
    void ClientDonneesBaseDesynchronisee(const std::string& raison);

    // Closes the loaded base (with deconnecter: tells the server when
    // connected and not in exclusive mode). When the connection drops or the
    // server ends the session, the base is closed once no SOAP call is being
    // processed (a call waiting for the server may still hold its tables).
    void FermerBase(bool deconnecter);
    // Shows the last server-decided disconnection reason, then forgets it.
    void AfficherMessageDeconnexion();
    // The program stops, letting the call in flight end: a reload of the
    // base asked for and not begun (waiting for that call) is dropped, and
    // none is begun from now on.
    void AbandonnerRechargements();

private:
    TSessionClient& session_;
    IClientDonneesNet& client_;
    IBaseServiceWeb& base_;
    IServiceWebPilote& serviceWeb_;
    TRegistre& registres_;
    void appliquerChangementModeExclusif(bool differe);
    // Runs `afficher` (a message to show) from the loop, once the frames of
    // the read under way are handled: a frame's handler never opens a
    // window, whose loop would hold the frames read after it (the answer
    // the calls wait for) until it closes. Nothing runs once the module is
    // gone.
    void afficherApresLecture(std::function<void()> afficher);
    std::shared_ptr<char> vie_ = std::make_shared<char>();
    // The texts of the alerts of credentials the server refused.
    std::vector<std::string> textesIdentifiantsRefuses() const;
    // A refused login: nobody logged in, the web service stopped, the login
    // asked again.
    void loginRefuse();

    void recharger();
    // Another client's exclusive mode ended with its changes kept: the base
    // is read again while the calls wait (state EnCoursDeChargementBase).
    void rechargerApresModeExclusif();
    // Asks for a stream, an awaited step.
    void demanderStream(std::uint8_t genre);

    // ---- The connection and its awaited step ----
    // A new connection, or the loss of one: the number changes, the
    // awaited step is forgotten.
    void changerConnexion();
    // `nom` (what was asked, as the log names it) is now awaited, for at
    // most `limite` ms; with `surveillee`, this module watches the limit,
    // otherwise the exchange that waits holds it (the start is logged
    // either way). `stream`: the stream it concerns (-1: none).
    void attendre(const std::string& nom, std::int32_t limite, bool surveillee, int stream = -1);
    // (Re)starts the limit of the awaited step from now.
    void armerEtape();
    // Plans the check of the awaited step in `ms` ms.
    void planifierEtape(std::int64_t ms);
    // Plans the next progress line of the awaited stream.
    void planifierProgression();
    // Nothing awaited any more: a limit still planned does nothing.
    void finEtape();
    // Logs `ligne` (the detail: the step, the times) and closes the
    // connection: the road of a lost connection follows. The windowed
    // program then shows `texte` as a failure titled `titre`: what the user
    // needs, in words.
    void abandonnerEtape(const std::string& ligne, const std::string& titre, const std::string& texte);
    // The data server as the user knows it: its address and port.
    std::string adresseServeur() const;
    // This program closes the connection (not the data server): its loss,
    // when its event comes, is no failure to tell the user about.
    void desactiver();
    // A failure of the connection or the login, in the windowed program: a
    // self-closing alert, the same for every failure.
    void alerte(const std::string& texte, const std::string& titre, int delai = 10000);

    // The number of the connection followed.
    unsigned connexion_ = 0;
    // The connection whose published base is being read again (another
    // client's exclusive mode ended with its changes kept): its loss then
    // is that of a published base, not a failure of the loading.
    unsigned rechargementPublie_ = ~0u;
    // The number of the last connection this program closed itself.
    unsigned fermeeIci_ = ~0u;
    // The awaited step: what (empty: none), the stream it concerns (-1:
    // none), its limit and whether it is watched here, when it was asked
    // and when its last sign (a block of a stream) and its last progress
    // line came. generationEtape_ tells a planned check whether it still
    // concerns that step.
    struct Etape {
        std::string nom;
        int stream = -1;
        std::int32_t limite = 0;
        bool surveillee = false;
        TDateTime debut = 0;
        TDateTime dernierSigne = 0;
        TDateTime derniereProgression = 0;
        // What came of the stream: compressed bytes received, announced size.
        std::int64_t position = 0, taille = 0;
    } etape_;
    unsigned generationEtape_ = 0;
    // Changes with every step begun or ended (a progress plan's step).
    unsigned numeroEtape_ = 0;
    struct Minuterie;
    std::unique_ptr<Minuterie> minuterie_, minuterieProgression_;

    CauseBlocage blocage_ = CauseBlocage::Aucune;
    // The local changes counted when this client's exclusive mode began or
    // its base was last written for the server.
    std::uint64_t changementsEcrits_ = 0;
    bool modeExclusifClient_ = false;
    // A base that was loading when it went out of step is loaded again.
    bool rechargementDemande_ = false;
    // AbandonnerRechargements was called.
    bool sansRechargement_ = false;
    std::map<std::uint32_t, TRoutineRequete> familles_;
};
