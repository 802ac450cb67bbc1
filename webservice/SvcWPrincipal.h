// The web-service module: the HTTP server, the road of one request from its
// parsed header to its answer, the deferred processing of SOAP requests and
// the module's settings.
//
// Main thread only. SOAP processing may pump the event loop (synchronous
// requests to the data server): other connections are still accepted and
// read meanwhile, but only one request is ever processed at a time; one
// that completes meanwhile waits in state 1 for a later idle pass.
#pragma once

#include "platform/Fiber.h"
#include "platform/HttpServer.h"
#include "runtime/VCLRegis.h"
#include "webservice/DocumentsSvcW.h"
#include "webservice/LectureAnticipeeSvcW.h"
#include "webservice/ParametresSvcW.h"
#include "webservice/RequeteHttp.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TFicheSvcWPrincipal;

// Why the server stops under the calls that wait for the data server: its
// connection was lost, or the base went out of step with the server's and
// is loaded again (the connection stays); or why it stops at all: the
// service stops (Arret: the operator stops it or closes the planning, the
// program ends, the login is refused; ArretService: the service manager's
// stop, under which the call being processed is let end first), and the
// calls not begun are not run.
enum class TCauseInterruption : uint8_t { Aucune, ConnexionPerdue, BaseRechargee, Arret, ArretService };

// What became of one request of a call to the data server: answered
// (whatever the answer), sent without an answer (its outcome unknown), or
// not sent at all.
enum class TIssueDemandeServeur : uint8_t { Repondue, SansReponse, NonEnvoyee };

// One accepted connection with its request state.
class TSvcWConnexion : public platform::HttpConnection {
public:
    // Request states.
    static constexpr uint8_t EtatLibre = 0, EtatCorpsRecu = 1, EtatEnTraitement = 2, EtatRepondu = 3;

    std::string SoapAction;           // "SOAPAction" header, trimmed, one pair of quotes removed
    std::string CorpsRequete;         // the POST body collected so far
    // A large body is being read ahead, off the model's thread: the request
    // stays in state 0 until it is, and then holds the reading in Lecture
    // (CorpsRequete given up).
    bool LectureEnCours = false;
    std::shared_ptr<TLectureAnticipee> Lecture;
    // The reading's work (the body, then what was read), owned by the
    // connection while it waits for the reader or is read: a connection
    // that goes away takes its body with it, and its reading, not begun
    // yet, is never made.
    std::shared_ptr<void> TravailLecture;
    uint8_t EtatRequete = EtatLibre;  // changed only through TFicheSvcWPrincipal::ChangerEtatRequete
    bool Erreur401EnAttente = false;  // the POST came without "Authorization"; its 401 is owed
    // Set when the server stops under the request being processed, or
    // under a connection whose request is yet to come whole: its answer is
    // then decided as ArreterServeurHttp says.
    TCauseInterruption Interruption = TCauseInterruption::Aucune;
    // The request waited (state 1) while the base was read again.
    bool Retenue = false;
    // The connection's place in the order of acceptance (1 for the first
    // the module's server accepted): the idle pass takes the requests
    // waiting for their turn in this order.
    std::uint64_t Rang = 0;

    // The request as the processing sees it (method, path, version,
    // headers, host, SOAP action; the body copied when avecCorps).
    TRequeteHttp Requete(bool avecCorps = true) const;
    // The request's host for documents: the host the request names (the
    // authority of a target in absolute form, else the "Host" header) when
    // it is a host name or address[:port] that may go into a document,
    // otherwise the local address, ":" and local port.
    std::string HoteRequete() const;

    // Answers (status line with the request's parsed version). Each sends
    // one complete text; all close the connection after sending except
    // RepondreErreur401 with a value above 0 (kept alive, "Keep-Alive:"
    // with that value), unless the client closes the connection after
    // this request ("Connection: close", or HTTP/1.0 without keep-alive)
    // or the server stopped under it: then it is the 401 that closes.
    // The XML and HTML bodies are sent as they lie, after their head,
    // without being copied into one text.
    void EnvoyerReponse(std::string texte, bool garderConnexion);
    // True when the answer keeps the connection for the next request.
    bool RepondreErreur401(int32_t keepAlive);
    void RepondreErreur403();
    void RepondreErreur411();
    void RepondreErreur413(int64_t limiteKo);
    void RepondreErreur500();
    void RepondreErreur501();
    void RepondreHtml(std::string page);
    void RepondreXml(std::string xml);
    // A document shared with other answers (the WSDL of a host), sent from
    // where it lies.
    void RepondreXml(std::shared_ptr<const std::string> xml);
    // The WSDL (`wsdl` gives its text, asked only when needed) with every
    // "{RequestHost}" replaced by HoteRequete(), then RepondreXml: the
    // rendering kept in `rendus` for this host and form.
    void RepondreWsdl(TCacheWsdl& rendus, bool literal, const std::function<std::string()>& wsdl);
};

class TFicheSvcWPrincipal {
public:
    // Module creation: reads the settings; `traitement` (not owned, may be
    // null until set) answers GETs and processes SOAP requests;
    // `nomPlanning` is the first command-line parameter (cut to 32 characters).
    explicit TFicheSvcWPrincipal(ITraitementSvcW* traitement = nullptr, const std::string& nomPlanning = {});
    ~TFicheSvcWPrincipal();
    TFicheSvcWPrincipal(const TFicheSvcWPrincipal&) = delete;
    TFicheSvcWPrincipal& operator=(const TFicheSvcWPrincipal&) = delete;

    void SetTraitement(ITraitementSvcW* traitement)
    {
        traitement_ = traitement;
        cacheWsdl_.Vider();
    }

    // Settings, edited directly by the settings frame; they take effect at
    // the next start of the server.
    TParametresSvcW Parametres;
    TRegistre RegistreWindows;  // Racine = RacineParametresSvcW
    void LireParametres();
    void EcrireParametres();

    // Name of the planning to publish (at most 32 characters).
    std::string NomPlanning;
    bool GetDemanderLogin() const { return demanderLogin_; }
    void SetDemanderLogin(bool valeur) { demanderLogin_ = valeur; }

    // Starts listening on Parametres.AdresseIp:PortIp (writes the settings,
    // prepares the SOAP services for the message form, chooses the WSDL
    // variant). False, with the reason logged, when the user lacks the
    // right or the port cannot be opened.
    bool DemarrerServeurHttp();
    // Stops listening and closes every connection, except those owed an
    // answer: the request being processed keeps its connection until its
    // processing ends and its answer is sent. With a cause, the callers are
    // told what became of their calls:
    //  - the requests waiting for their turn were never executed: each is
    //    answered at once with the fault that says so (a read: the data
    //    could not be read; any other: not executed, it may be sent again);
    //  - the request being processed keeps its own answer when every
    //    request it made to the data server was answered (the server's
    //    answer is in hand; so when the base goes out of step while the
    //    connection stays); otherwise a read gets the fault "could not be
    //    read", a change whose request reached the data server unanswered,
    //    or after others answered, gets TexteConnexionPerdue (its outcome is
    //    unknown), and a change that sent nothing gets "not executed".
    //    At the service's stop (ArretService) the faults are the stop's own
    //    (TexteArret...); the caller of the call let end (its processing goes
    //    on until the data server answers or the stop cuts its wait short)
    //    gets the data server's answer when it came, and the journal says
    //    how long after the stop the call ended and what its caller got.
    // With a cause, every other connection accepted before the server
    // stopped listening (those the system held in its queue included) is
    // still read: its request, once whole, gets the answer it would have
    // had short of its processing (a refusal, a document, a 401 that
    // closes) or the fault that says it was not executed or could not be
    // read; a connection kept alive and waiting for its next request, none
    // of which has come, is closed.
    // At the service's own stop (Arret; Aucune is taken for it) the call
    // being processed keeps its own answer; every other accepted call is
    // answered at once, none of them run: a request whole and waiting for
    // its turn (held while the base is read again, or read ahead, too) with
    // the fault TexteArretNonExecutee (a 401 owed: that 401, closing), one
    // whose header or body is still coming, or that has sent nothing yet,
    // and those waiting for a place or in the system's queue, with the 503
    // of a busy server (see platform::HttpServer::close), logged with
    // their number as turned away at the stop. A connection still read on
    // since an earlier stop (a loss) keeps that stop's answer.
    void ArreterServeurHttp(TCauseInterruption cause = TCauseInterruption::Arret);
    // At the program's end, once the server is stopped: the answers still
    // being sent (a large one to a slow reader) go on with the event loop
    // (user input left waiting) until each is sent or `limiteMs` has
    // passed; each answer then still unsent is cut (its connection ends,
    // what its caller sent read out first), and the journal says so
    // with its caller and how much of it went ("arrêt : réponse coupée
    // pour <address> (<call>), N octets envoyés sur M"). The lingering
    // closes still under way when the server goes end within the same
    // limit. The limit ends at FinAnnoncee at the latest.
    // Returns the answers cut.
    std::size_t TerminerEnvois(int limiteMs);
    // The moment the program's end was announced for (Quitter under a
    // change says until when it waits; unset otherwise): what the web
    // service still does for its callers at the end (TerminerEnvois) takes
    // at most what is left until it, nothing once it has passed.
    std::optional<std::chrono::steady_clock::time_point> FinAnnoncee;
    // The fault of a change whose request reached the data server and was
    // not answered: its outcome is unknown.
    static const char* const TexteConnexionPerdue;
    // The faults of a call that was not executed, by cause.
    static const char* const TexteNonExecutee;
    static const char* const TexteLectureImpossible;
    static const char* const TexteBaseRechargeeNonExecutee;
    static const char* const TexteBaseRechargeeLectureImpossible;
    // At the service manager's stop (TCauseInterruption::ArretService): a
    // change whose request reached the data server and whose answer did not
    // come within the stop's wait (or a second stop signal cut it short).
    static const char* const TexteArretModificationIncertaine;
    // The fault of a call a stop left unrun, a read as a change.
    static const char* const TexteArretNonExecutee;
    // What became of a request to the data server made by the call being
    // processed (the start-up reports every one); ignored when no call is
    // being processed.
    void NoterDemandeServeur(TIssueDemandeServeur issue);
    // Runs `action` once no request is being processed: at once when none
    // is, else right after its answer is sent (in the order given).
    void ApresTraitementEnCours(std::function<void()> action);
    bool ServeurActif() const { return serveurActif_; }
    // The port actually listened on (PortIp, or the one chosen for port 0).
    std::uint16_t PortEcoute() const;
    platform::HttpServer& ServeurHttp() { return *serveur_; }

    // Request-state transition (n -> n+1, or 3 -> 0) under the lock.
    bool ChangerEtatRequete(TSvcWConnexion& connexion, uint8_t nouvel);
    // Processes the connection's received request when it can move to
    // state 2; true when it could. The call runs on a fiber of its own
    // (platform/Fiber.h): its waits for the data server suspend it, and it
    // may still be under way on return (RequeteEnTraitement), answered once
    // the data server has answered, whatever window is open by then.
    bool TraiterRequeteSoap(TSvcWConnexion& connexion);
    // The idle pass of the editing state: processes at most one waiting
    // request (connections in the order they were accepted, round the
    // list from the one after the connection served last, or from the
    // first when that one is gone) and then sets done := false; then runs
    // ApresRequetesDifferees. Only the requests waiting are looked at,
    // never the other connections.
    void TraiterRequetesDifferees(bool& done);
    // A request waits for an idle pass (its body received, not processed
    // yet): after one is processed, another pass is worth asking only then.
    bool RequeteDiffereeEnAttente() const;
    bool RequeteEnTraitement() const { return requeteEnTraitement_; }

    // --- Wired by the start-up ---
    // The expected "Authorization" value ("Basic " and the base64 of
    // code:password); unset or empty while no user is logged in to the
    // data server. Read at each POST; never logged.
    std::function<std::string()> IdentifiantsHttp;
    // The logged-in user's right to activate the web service (unset: allowed).
    std::function<bool()> DroitActivationServiceWeb;
    // The name of the planning the data client is connected to (read at start).
    std::function<std::string()> NomProfilServeur;
    // After the server started or stopped (refresh of the main window).
    std::function<void()> SurServeurDemarre;
    std::function<void()> SurServeurArrete;
    // End of each idle pass (service menus, deferred exclusive-mode change).
    std::function<void()> ApresRequetesDifferees;
    // While it answers true (the base is being read again), no SOAP request
    // is processed, whatever DiffererTraitementSoap says: the requests
    // received wait for their turn (state 1) and are processed once it
    // answers false again. A held request whose client has ended its side
    // meanwhile (it closed, most likely given up waiting) is not processed:
    // it is answered with the fault that says it was not executed (a read:
    // that the data could not be read), which a client still there reads,
    // and nothing is changed for a caller nobody waits for. The journal
    // says when requests start to be held (one line, with their number) and
    // when they are released (one line: how many, for how long, how many
    // dropped). Unset: never.
    std::function<bool()> AppelsSuspendus;
    // Operator log, one line per call (unset: standard error).
    std::function<void(const std::string&)> Journal;

    // Fallback fault for an exception escaping the SOAP processing (the
    // message XML-escaped and sent as ISO-8859-1 with references).
    static std::string FauteDeSecours(const std::string& message);

    // Time-out of the deferred 401's keep-alive, in seconds (DelaiLectureMs
    // when shorter).
    static constexpr int32_t LingerTimeout = 10;
    // Bodies of this size or more are read ahead, off the model's thread
    // (a smaller one is read in far less than a millisecond).
    static constexpr std::size_t SeuilLectureAnticipee = 128 * 1024;

private:
    // A call's processing, its answer, and what waited for its end.
    void TraiterAppelSoap(TSvcWConnexion& connexion);
    void TraiterGetDocument(TSvcWConnexion& connexion);
    void TraiterPostDocument(TSvcWConnexion& connexion);
    void TraiterPostedData(TSvcWConnexion& connexion, const char* donnees, std::size_t taille);
    void TraiterPostedDataComplete(TSvcWConnexion& connexion);
    // The body is there to be processed (read ahead or not).
    void CorpsPret(TSvcWConnexion& connexion);
    // Hands a large body to the reader; false when it is not read ahead.
    bool LireAvantSonTour(TSvcWConnexion& connexion);
    void Journaliser(const std::string& ligne) const;
    bool appelsSuspendus() const;
    // Follows the hold of the requests while the base is read again:
    // while calls are suspended, marks the requests waiting for their turn
    // as held; once they are not, releases them (retenirAppels,
    // libererAppels).
    void suivreRetenue();
    void retenirAppels();
    void libererAppels();
    // The request of `connexion` leaves the requests waiting (state 1 left).
    void quitterAttente(const TSvcWConnexion& connexion);
    // The connection of an entry of requetesEnAttente_, while its request
    // still waits (its connection open, in state 1); null otherwise.
    static std::shared_ptr<TSvcWConnexion> attendEncore(const std::weak_ptr<platform::HttpConnection>& entree);
    // Answers a request that holds its body with the fault of `texte`.
    void RepondreFaute(TSvcWConnexion& connexion, const std::string& texte);
    // The answer of a request whole after the server stopped under it at a
    // loss of the data server (or waiting for its turn then): its 401,
    // closing, or the fault that says it was not executed or not read.
    void RepondreInterrompue(TSvcWConnexion& connexion);
    // The fault that replaces the answer of a call the server stopped under
    // (see ArreterServeurHttp); empty: its own answer. `traitee`: its
    // processing ran (the requests it made are demandes_).
    std::string fauteInterruption(const TSvcWConnexion& connexion, const TRequeteHttp& requete, bool traitee) const;

    ITraitementSvcW* traitement_ = nullptr;
    // The WSDL as served to the last hosts (a GET costs no rendering).
    TCacheWsdl cacheWsdl_;
    std::unique_ptr<platform::HttpServer> serveur_;
    // The connection whose request the last idle pass processed.
    std::weak_ptr<platform::HttpConnection> dernierDiffere_;
    // The requests whole and waiting for their turn (state 1), by their
    // connection's rank: entered as a request becomes whole, left as it is
    // taken up or answered otherwise. A connection closed meanwhile leaves
    // its entry behind, dropped when the idle pass, or the look for a
    // waiting request, comes to it.
    mutable std::map<std::uint64_t, std::weak_ptr<platform::HttpConnection>> requetesEnAttente_;
    // The rank of the last connection made.
    std::uint64_t rangs_ = 0;
    TParametresSvcW actifs_;  // the settings the running server was started with
    std::mutex verrou_;
    bool requeteEnTraitement_ = false;
    // The fiber of the call being processed, while it runs or waits.
    platform::FiberGroup appel_;
    // The connection of the call whose fiber starts, until the fiber's
    // first step takes it over (see TraiterRequeteSoap).
    std::shared_ptr<platform::HttpConnection> gardeAppel_;
    // The requests to the data server of the call being processed, by issue.
    struct Demandes {
        int Repondues = 0, SansReponse = 0, NonEnvoyees = 0;
    } demandes_;
    std::vector<std::function<void()>> apresTraitement_;
    // The requests held while the base is read again, since the first.
    struct Retenue {
        bool Active = false;
        std::size_t Appels = 0;
        std::chrono::steady_clock::time_point Debut;
    } retenue_;
    bool serveurActif_ = false;
    bool demanderLogin_ = false;
    // When the server stopped for the service's stop (for the journal's
    // line of the call it let end).
    std::chrono::steady_clock::time_point debutArret_;
    // Last: the first to go, waiting for the reading under way.
    std::unique_ptr<TLecteurAnticipeSvcW> lecteur_;
};
