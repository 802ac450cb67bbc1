// The data client: the component through which the program talks to the
// data server. TOlClientDonnees (the class to use) connects to the
// configured server, logs in, keeps the product's users, groups, server
// profiles and assignments (messaging/BaseUtilisateurs.h) up to date from
// the server's messages, receives the modification orders the server pushes,
// and offers the synchronous request on which every change of the timetable
// base rests.
//
// Typical use (the data-client module of the program):
//
//   TOlClientDonnees client;
//   client.DefinirGenreApplication(GP_ServiceWeb);
//   client.DefinirKeepSocketTcpAlive(true);
//   client.DefinirAdresseIpServeur("127.0.0.1");
//   client.DefinirPortTcpServeur("49300");
//   client.VersionLocale = ...;          // or OnVerifierVersionServeur
//   client.DefinirVerificationVersionALaConnexion(true);   // optional
//   client.Charge();                     // remembers the ports for Reinitialiser
//   client.SurReceptionHostServeur = ...; // server host record (planning number)
//   client.SurReponseLogin = ...;        // login outcome, user tables filled
//   client.SurLireStream = ...;          // base and user-information streams
//   client.TraiterOrdreModif = ...;      // pushed modification orders
//   client.Activer();                    // TCP connection (asynchronous); or
//   client.Activer(COMPOSANT_UDP);       // find the server first (UDP), then
//                                        // connect automatically when it is at
//                                        // the configured address
//   ... SurCommunicationPrete, host records exchanged ...
//   client.EnvoyerIdentification(client.IdentConnexion(), "ABC", "", "", "SECRET");
//   ... SurReponseLogin(id, extended id, granted access, LoginOk) ...
//   client.DemanderStream(StreamBase);   // holds pushed orders until the
//   ... SurLireStream(StreamBase), then client.DemanderStream(StreamInfosUtilisateur)
//   ... SurLireStream(StreamInfosUtilisateur); the held orders are then
//   delivered through TraiterOrdreModif in arrival order.
//   bool ok = client.RequeteSynchrone(code, valeur, taille, donnees, afficher, reponse, tailleReponse);
//
// Events (all optional, all on the main thread), in the order a session
// meets them:
//   SurChangementServeursPresents               servers found over UDP changed
//   SurActivationTcp / SurConnexionServeur      connection state (inherited)
//   SurCommunicationPrete(a, b)                 connection identifier known
//   SurReceptionHostServeur(id, host)           the server's host record
//   SurEtapeLoginRefusee(code, statut)          the identification or the
//                                               authentication refused: the
//                                               handshake stops there
//   SurReponseLogin(id, identEtendu, statut, resultat)
//                                               login outcome; with LoginOk
//                                               only once the user tables
//                                               are filled
//   OnChangementUtilisateur / OnChangementGroupeUtilisateurs
//                                               user-base records arrived
//   SurLireStream(flux, genre)                  base / user-information stream
//   TraiterOrdreModif(donnees, taille)          one pushed modification order
//   TraiterOrdreModifUtilisateur(donnees, taille) a user-data order, applied
//   SurOrdreModifPerdu(raison)                  a pushed order dropped here
//   TraiterDebutRequete / TraiterFinRequete     the server processes a request
//   OnPreRequeteAuServeur / OnPostRequeteAuServeur around each request
//   SurChangementModeExclusif / ...Verrou...    exclusive mode (inherited)
//   DeconnexionApplicatif(id, cause, parametre) the server ended the session
//   SurDesactivationTcp / SurDeconnexionServeur disconnection (inherited)
//
// Safety: passwords and key strings are never traced; the credentials are
// kept for CM_RECONNEXION only and wiped by Deconnecter and the destructor.
// Main thread only.
#pragma once

#include "messaging/BaseUtilisateurs.h"
#include "messaging/ClientServeur.h"
#include "runtime/Version.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Data-client message codes.
inline constexpr std::uint32_t CM_ENVOYER_UTILISATEUR = 0x10004;
inline constexpr std::uint32_t CM_FIN_ENVOI_INFOS_UTILISATEURS = 0x10005;
inline constexpr std::uint32_t CM_ENVOYER_PROFIL_SRV = 0xD0002;
inline constexpr std::uint32_t CM_FIN_ENVOI_PROFILS_SRV = 0xD0003;
inline constexpr std::uint32_t CM_ENVOYER_PROFIL_UTIL = 0xE0004;
inline constexpr std::uint32_t CM_ENVOYER_AFFECTATION_UTIL = 0xF0002;
inline constexpr std::uint32_t CM_ENVOYER_ORDRE_MODIF = 0x90001;
inline constexpr std::uint32_t CM_ENVOYER_ORDRES_MODIFS = 0x90002;
inline constexpr std::uint32_t CM_ENVOYER_ORDRE_MODIF_UTIL = 0x90003;
inline constexpr std::uint32_t CM_REPONDRE_DEM_MODE_EXCLUSIF = 0x60002;
inline constexpr std::uint32_t CM_REPONDRE_LIB_MODE_EXCLUSIF = 0x60004;
inline constexpr std::uint32_t CM_MODE_EXCLUSIF_MODIFIE = 0x60005;
inline constexpr std::uint32_t CM_VERROU_MODE_EXCLUSIF_MODIFIE = 0x60011;

inline constexpr std::size_t TAILLE_MODE_EXCLUSIF = 212;
// Head of a modification order: kind, table number, identifier.
inline constexpr std::size_t TAILLE_ENTETE_ORDRE_MODIF = 9;

class TOlClient : public TOlClientServeur {
    QZ_CLASSE(TOlClient)
    TOlClient();
    ~TOlClient() override;

    // ---- Properties ----
    std::string AdresseIpServeur() const { return tcp_->AdresseServeur; }
    void DefinirAdresseIpServeur(const std::string& a) { tcp_->AdresseServeur = a; }
    // Connect TCP as soon as a server found over UDP answers with its host
    // record, but only when that server is at the configured address
    // (AdresseIpServeur): a login is never sent to a server the settings
    // did not name. Other servers go to SurReceptionHostServeur.
    bool ConnexionTcpAutomatique = true;
    // The program's version, to which the server's must be equal in its
    // first three parts (unless OnVerifierVersionServeur decides).
    TypeVersion VersionLocale;
    // Ask and check the server's version as soon as the connection
    // identifier is known (off at creation; the host record is checked in
    // any case).
    void DefinirVerificationVersionALaConnexion(bool active);
    // Access asked at login (TypeStatutConnection).
    TypeStatutConnection StatutDemande = DemandeModif;

    std::int32_t IdentConnexion() const { return tcp_->IdConnexion(); }
    std::uint32_t IdentEtendu() const { return identEtendu_; }
    // The user code of the last login (empty before).
    const std::string& CodeUtilisateur() const { return code_; }

    // Remembers the current server ports (as the form's values) for
    // Reinitialiser.
    void Charge();
    // Ports back to "0", then the remembered server ports.
    void Reinitialiser();
    void InitialiserPorts() override;

    // ---- Login ----
    // Stores the credentials (an empty password as the pass phrase that
    // stands for no password).
    virtual void DefinirIdentifiants(std::int32_t identConnexion, const std::string& code,
                                     const std::string& motDePasse2, const std::string& nom,
                                     const std::string& motDePasse);
    // Stores the credentials, then sends the identification (first step).
    void EnvoyerIdentification(std::int32_t identConnexion, const std::string& code,
                               const std::string& motDePasse2, const std::string& nom,
                               const std::string& motDePasse);
    // CM_DEMANDER_LOGIN: server value, then `valeur` (the access asked).
    void EnvoyerLogin(std::int32_t identConnexion, std::uint32_t valeur);
    // CM_DEMANDER_LOGOUT; clears the exclusive flags; wipes the credentials.
    virtual void Deconnecter(std::int32_t identConnexion);

    // ---- User base ----
    // Re-reads the server profiles / the users, groups and assignments and
    // waits for the end of the list. False when the wait failed (connection
    // lost, time limit); the tables then keep what they had, and the log
    // says why. A time limit also closes the connection (the end of the
    // list, come late, would be taken for the end of another).
    bool DemanderProfilsServeurs();
    bool DemanderInfosUtilisateurs();
    // The server profiles asked for without a wait in a loop: `fin` runs
    // from an event of its own once the end of the list has arrived (true)
    // or the exchange failed (false: logged, and closed on a time limit, as
    // above). False, with nothing asked, while another exchange is open.
    bool DemanderProfilsServeursDiffere(std::function<void(bool)> fin);

    // ---- Streams and other messages ----
    // Asks a stream; asking for the base starts holding the pushed orders.
    void DemanderStream(TypeGenreStream genre);
    // Signals the closing of the base and waits for the server's answer.
    bool SignalerFermetureBase(std::uint8_t valeur);
    void EnvoyerMessage(std::int32_t identConnexion, std::uint8_t adressage, const std::string& texte,
                        std::int32_t parametre);
    void EnvoyerMessageConnexion(std::int32_t identConnexion, const std::string& texte);
    void EnvoyerMessageUtilisateur(const std::string& code, const std::string& texte);

    // ---- Events (see the header comment) ----
    std::function<bool(const TypeVersion& versionServeur)> OnVerifierVersionServeur;
    std::function<void(std::int32_t identConnexion, std::uint32_t identEtendu, TypeStatutConnection statut,
                       TypeResultatReponseLogin resultat)>
        SurReponseLogin;
    std::function<void(TOlClient&, std::int32_t identConnexion, TypeHostClient& host)> RemplirHost;
    // A step of the login was sent and its answer is awaited: the
    // identification (CM_DEMANDER_IDENTIFICATION), the authentication
    // (CM_DEMANDER_AUTHENTIFICATION), the login (CM_DEMANDER_LOGIN), then,
    // the login accepted, the user information (CM_DEMANDER_INFOS_UTILISATEURS,
    // a wait of its own with its own limit) before SurReponseLogin.
    std::function<void(TOlClient&, std::uint32_t code)> SurEtapeLogin;
    // The server refused the identification (CM_DEMANDER_IDENTIFICATION) or
    // the authentication (CM_DEMANDER_AUTHENTIFICATION): `statut` is the
    // non-zero status of its answer, or EtapeIllisible when the answer's
    // cipher block could not be read under this client's credentials. The
    // handshake stops there (nothing more is sent, SurReponseLogin does not
    // fire); the connection stays.
    std::function<void(TOlClient&, std::uint32_t code, int statut)> SurEtapeLoginRefusee;
    static constexpr int EtapeIllisible = -1;
    // A server host record that is not used for an automatic connection
    // (over TCP, or from a server found over UDP); true when unset.
    std::function<bool(TOlClient&, std::int32_t identConnexion, const TypeEnvoiHostServeur& host)>
        SurReceptionHostServeur;
    // The list of servers found over UDP changed (Udp().Serveurs()).
    std::function<void(TOlClient&)> SurChangementServeursPresents;
    std::function<void(TOlClient&, const std::uint8_t* donnees, std::uint32_t taille)> TraiterOrdreModif;
    std::function<void(TOlClient&, const std::uint8_t* donnees, std::uint32_t taille)> TraiterOrdreModifUtilisateur;
    // A pushed modification order that this client dropped itself (a
    // truncated item of a batch, an order beyond the held-order cap): the
    // server applied a change that will not reach the local tables. The
    // reason is also traced at level 1 of the network trace.
    std::function<void(TOlClient&, const std::string& raison)> SurOrdreModifPerdu;
    std::function<void(TOlClient&)> TraiterDebutRequete;
    std::function<void(TOlClient&)> TraiterFinRequete;
    std::function<void(TOlClient&, bool retour)> SurReponseDemandeModeExclusif;
    std::function<void(TOlClient&, bool retour)> SurReponseLiberationModeExclusif;
    std::function<void(TOlClient&)> OnChangementUtilisateur;
    std::function<void(TOlClient&)> OnChangementGroupeUtilisateurs;
    std::function<void(TOlClient&, bool& afficherAttente)> OnPreRequeteAuServeur;
    std::function<void(TOlClient&, bool& afficherAttente)> OnPostRequeteAuServeur;

    // The server version record check: OnVerifierVersionServeur, else the
    // first three parts equal to VersionLocale's.
    bool VerifierVersionServeur(const TypeVersion& v) const;

protected:
    void AvantEchangeSynchrone(bool& afficher) override;
    void ApresEchangeSynchrone(bool& afficher) override;
    bool MessageDuServeur(const TypeInfosEchange& d, const std::uint8_t* p, std::uint32_t n) override;
    // Kind rules of the addressee, then the inherited reception.
    bool RecevoirOrdre(const TypeInfosEchange& d, const std::string& nomClasse, const std::uint8_t* p,
                       std::uint32_t n) override;

    // Handlers (each returns true).
    // `sourceUdp`: the sender of the datagram for a record found over UDP,
    // nullptr over TCP.
    virtual bool TraiterHostServeur(std::int32_t id, const TypeEnvoiHostServeur& host,
                                    const TypeAdresseSocket* sourceUdp);
    virtual void RemplirHostClient(std::int32_t id, TypeHostClient& host);
    virtual bool ReponseIdentification(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p);
    virtual bool ReponseAuthentification(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p);
    virtual bool ReponseLogin(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p);
    virtual bool ReponseDemandeModeExclusif(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p);
    virtual bool ReponseLiberationModeExclusif(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p);
    virtual bool ModeExclusifModifie(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p);
    virtual bool VerrouModeExclusifModifie(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p);
    virtual bool RecevoirOrdreModif(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p);
    virtual bool RecevoirOrdresModifs(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p);
    virtual bool RecevoirOrdreModifUtilisateur(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p);
    virtual void DebutDiffererOrdresModif() {}
    virtual void LibererOrdresModifEnAttente() {}
    // Traces a pushed order dropped here and reports it (SurOrdreModifPerdu).
    void ordreModifPerdu(const std::string& raison);
    // A list of the login did not come whole: logged with why.
    void listeNonRecue(const std::string& liste);
    void listeNonRecue(const std::string& liste, bool delaiDepasse);
    // Fires SurEtapeLogin.
    void etapeLogin(std::uint32_t code);
    // The handshake stops at that step: fires SurEtapeLoginRefusee.
    void etapeRefusee(std::uint32_t code, int statut);

    // Credentials (never traced).
    std::string code_, motDePasse_, nom_, motDePasse2_;
    std::uint32_t identEtendu_ = 0;
    std::array<std::uint8_t, 16> positions_{};

private:
    void enregistrerMessages();
    void effacerIdentifiants();
    // The user list asked after the login waits on a fiber of its own: a
    // window opened meanwhile holds neither it nor the end of the login.
    platform::FiberGroup listeUtilisateurs_;
    std::string portTcpCharge_ = "0";
    std::string portUdpCharge_ = "0";
};

class TOlClientDonnees : public TOlClient {
    QZ_CLASSE(TOlClientDonnees)
    TOlClientDonnees();
    ~TOlClientDonnees() override;

    // True when the client's exclusive flag is clear: changes go to the
    // server; false: they are made locally.
    bool HorsModeExclusif() const { return !tcp_->ModeExclusifClient(); }

    // Sends request `requete` (an operation code) with `valeur` and `taille`
    // bytes of `parametre`, and waits for the answer while the event loop
    // runs. Returns the answer's result byte (0 = false). False at once,
    // nothing sent and no event, while another synchronous exchange waits
    // (nested call), when not connected or once the program's end was asked
    // (platform::MessageLoop::quit). The wait ends with false when the
    // connection drops, the application closes down or
    // ParametresClientServeur::DelaiRequeteSynchrone() passes (which also
    // closes the connection, see messaging/ClientServeur.h). The answer
    // data is copied into `reponse` (when not nullptr) only when it fits in
    // `tailleReponse` bytes; a longer answer makes the request fail (false,
    // nothing copied).
    bool RequeteSynchrone(std::uint32_t requete, std::uint32_t valeur, std::uint32_t taille,
                          const void* parametre, bool& afficherAttente, void* reponse = nullptr,
                          std::uint32_t tailleReponse = 0);
    // Length of the answer data of the last request (0 when none).
    std::uint32_t LongueurDerniereReponse() const { return longueurDerniereReponse_; }
    // What became of the last request: not sent (another exchange waited,
    // not connected, the program ending), answered (whatever the answer), or sent without an
    // answer (the connection dropped, the time limit struck, the
    // application closed down): its outcome on the server is then unknown.
    enum class IssueRequete : std::uint8_t { NonEnvoyee, Repondue, SansReponse };
    IssueRequete IssueDerniereRequete() const { return issueDerniereRequete_; }

    // Holding of pushed modification orders: DifererOrdresModif drops what
    // was held and starts holding; LibererOrdresModif delivers the held
    // orders in arrival order, then stops holding.
    void DifererOrdresModif();
    void LibererOrdresModif();
    bool OrdresDifferes() const { return tcp_->RetenueOrdresModif(); }
    std::size_t NombreOrdresEnAttente() const { return longueurs_.size(); }

    // Most bytes of pushed orders held at once (an order received beyond it
    // is dropped, traced and reported to SurOrdreModifPerdu); default 256 MiB.
    std::size_t TailleMaxOrdresEnAttente = 256u << 20;

    // Stored whatever the connection identifier.
    void DefinirIdentifiants(std::int32_t identConnexion, const std::string& code, const std::string& motDePasse2,
                             const std::string& nom, const std::string& motDePasse) override;
    // Also sends plain frames again.
    void Deconnecter(std::int32_t identConnexion) override;

protected:
    // The connection is closed first (cause 0, without asking), then the
    // event fires.
    void DeconnexionApplicatifRecue(std::int32_t id, TypeModeDeconnexionApplicatif cause, double parametre) override;
    bool RecevoirOrdreModif(const TypeInfosEchange& d, std::uint32_t n, const std::uint8_t* p) override;
    // The orders held for a base being read on the lost connection go too.
    void TcpDesactive() override;
    void DebutDiffererOrdresModif() override;
    void LibererOrdresModifEnAttente() override;

private:
    std::vector<std::uint8_t> tampon_;
    std::vector<std::uint32_t> longueurs_;
    std::uint32_t longueurDerniereReponse_ = 0;
    IssueRequete issueDerniereRequete_ = IssueRequete::NonEnvoyee;
};
