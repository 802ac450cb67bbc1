// The TCP transport of the client/server protocol, client side.
//
// TCommunicationTcp adds to the communication component (CommunicationIp.h)
// what a TCP connection needs: the request and order messages, the
// keep-alive timer, socket error handling and the exclusive-mode and
// long-processing state announced by the server. TCommunicationTcpClient is
// the client used by this program: it connects to AdresseServeur:PortServeur,
// keeps one send and one receive mode (plain or ciphered, switched by the
// login), and sends the service messages, the login messages and the
// stream messages.
//
// How to use it (the data client does this):
//   TCommunicationTcpClient tcp;
//   tcp.AdresseServeur = "127.0.0.1"; tcp.PortServeur = "49300";
//   tcp.GenreApplication = GP_ServiceWeb; tcp.KeepSocketTcpAlive = true;
//   tcp.RemplirHost = ...;  tcp.SurReceptionHostServeur = ...;
//   tcp.VerificationVersion = ...;            // optional
//   tcp.DeclarerMessage(code, "NAME", min, max, handler);   // its own codes
//   tcp.DeclarerMessagesStream();            // stream transfer, with its events
//   tcp.Activer();                            // asynchronous connect
//   ... the event loop runs; SurConnexion, then CM_ENVOYER_IDENT_CONNEXION
//   sends the host record and, with VerificationVersion set, asks the
//   server version ...
//   tcp.EnvoyerOrdre(tcp.DestinationParDefaut(), code, n, data);
//   tcp.DefinirModesEchange(envoi, reception);   // after the login
//
// Writing: a frame is offered to the socket in pieces of at most 1024 bytes
// while the queue of unsent bytes is empty; what the socket refuses waits in
// that queue and leaves at the next ready-to-write event, and later frames
// queue behind it (never overtaking). More than LimiteFileEnvoi() unsent
// bytes (0xA00000) means the peer is not reading: the connection is closed.
//
// Keep-alive: with KeepSocketTcpAlive, a message of code 0 is sent after
// DelaiKeepAlive() ms (60,000) without socket activity; every read and
// write restarts the count.
//
// Main thread only; the synchronous waits pump the event loop.
#pragma once

#include "messaging/CommunicationIp.h"
#include "platform/Fiber.h"
#include "runtime/Version.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class TcpSocket;
class SocketTimer;
} // namespace platform
class Stream;
class MemoryStream;

// Service messages.
inline constexpr std::uint32_t CM_DEMANDER_INFOS_UTILISATEURS = 0x10002;
inline constexpr std::uint32_t CM_CREER_UTILISATEUR = 0x10008;
inline constexpr std::uint32_t CM_MODIFIER_UTILISATEUR = 0x10009;
inline constexpr std::uint32_t CM_SUPPRIMER_UTILISATEUR = 0x10010;
inline constexpr std::uint32_t CM_DEMANDER_PROFILS_SRV = 0xD0001;
inline constexpr std::uint32_t CM_CREER_PROFIL_SRV = 0xD0004;
inline constexpr std::uint32_t CM_MODIFIER_PROFIL_SRV = 0xD0005;
inline constexpr std::uint32_t CM_SUPPRIMER_PROFIL_SRV = 0xD0006;
inline constexpr std::uint32_t CM_OPERATION_PROFIL_SRV_1 = 0xD0100;
inline constexpr std::uint32_t CM_OPERATION_PROFIL_SRV_2 = 0xD0101;
inline constexpr std::uint32_t CM_CREER_GROUPE = 0xE0001;
inline constexpr std::uint32_t CM_MODIFIER_GROUPE = 0xE0002;
inline constexpr std::uint32_t CM_SUPPRIMER_GROUPE = 0xE0003;
inline constexpr std::uint32_t CM_CREER_AFFECTATION = 0xF0004;
inline constexpr std::uint32_t CM_MODIFIER_AFFECTATION = 0xF0005;
inline constexpr std::uint32_t CM_SUPPRIMER_AFFECTATION = 0xF0006;
inline constexpr std::uint32_t CM_SIGNALER_FERMETURE_BASE = 0x80001;
inline constexpr std::uint32_t CM_DEBUT_REQUETE = 0x70010;
inline constexpr std::uint32_t CM_FIN_REQUETE = 0x70011;
inline constexpr std::uint32_t CM_REPONDRE_ORDRE_UTIL = 0x90004;
inline constexpr std::uint32_t CM_REPONDRE_TRAITEMENT_LONG = 0xC0002;
inline constexpr std::uint32_t CM_TRAITEMENT_LONG_MODIFIE = 0xC0003;
inline constexpr std::uint32_t CM_DEMANDER_INFOS_VERSION = 0x100001;
inline constexpr std::uint32_t CM_ENVOYER_INFOS_VERSION = 0x100002;
inline constexpr std::uint32_t CM_ENVOYER_IDENT_CONNEXION = 0x110002;
inline constexpr std::uint32_t CM_REPONSE_HTTP_VIDE = 0x120002;

// Stream messages.
inline constexpr std::uint32_t CM_DEMANDER_STREAM = 0x50001;
inline constexpr std::uint32_t CM_STREAM_PRET = 0x50002;
inline constexpr std::uint32_t CM_STREAM_REFUSE = 0x50003;
inline constexpr std::uint32_t CM_DEMANDER_STREAM_SUIVANT = 0x50004;
inline constexpr std::uint32_t CM_ENVOYER_STREAM = 0x50005;
inline constexpr std::uint32_t CM_STREAM_BIEN_RECU = 0x50006;
inline constexpr std::size_t TAILLE_BLOC_STREAM = 4096;
inline constexpr std::size_t TAILLE_ZONE_STREAM = 4100;
inline constexpr std::size_t TAILLE_ENVOYER_STREAM = 4108;

// Kind of stream (one byte on the wire).
enum TypeGenreStream : std::uint8_t { StreamBase = 0, StreamInfosUtilisateur = 1 };

// Action of an exclusive-mode announcement.
enum TypeActionExclusive : std::uint8_t {
    AE_Manuelle = 0,
    AE_Connexion = 1,
    AE_CopieBase = 2,
    AE_FusionFichier = 3,
};
inline constexpr std::size_t LONGUEUR_MAX_INFOS_DEMANDEUR = 200;

class TCommunicationTcp : public TCommunicationIp {
public:
    ~TCommunicationTcp() override;

    // Last socket error: code and kind (see platform::TcpSocket::ErrorKind).
    std::int32_t CodeErreur = 0;
    std::int32_t ErreurEvenement = 0;
    bool KeepSocketTcpAlive = false;

    // Exclusive-mode and long-processing state announced by the server.
    bool ModeExclusifClient() const { return exclusifClient_; }
    bool ModeExclusifServeur() const { return exclusifServeur_; }
    bool VerrouClient() const { return verrouClient_; }
    bool VerrouServeur() const { return verrouServeur_; }
    bool TraitementLongClient() const { return traitementLongClient_; }
    bool TraitementLongServeur() const { return traitementLongServeur_; }
    // Details of the last exclusive-mode announcement; the data client
    // stores them before calling ChangerModeExclusif.
    struct TypeDetailsExclusif {
        TypeActionExclusive Action = AE_Manuelle;
        std::int32_t IdDemandeur = 0;
        std::string InfosDemandeur;   // at most 200 characters
        std::uint8_t Valider = 0;
    } DetailsExclusif;

    // Server announcements. Kind GP_Serveur sets the server flag, GP_Client
    // the client flag, any other kind nothing. Exclusive mode and lock fire
    // their event only when the flag changed; long processing fires on
    // every announcement.
    void ChangerModeExclusif(bool mode, TypeGenreProcess genre, std::int32_t id);
    void ChangerVerrouModeExclusif(bool verrou, TypeGenreProcess genre, std::int32_t id);
    void ChangerTraitementLong(bool actif, TypeGenreProcess genre, std::int32_t id);
    // Clears both exclusive flags (logout).
    void EffacerModesExclusifs();

    // CM_REPONDRE_REQUETE and CM_REPONDRE_OrdreReseau (133-byte head).
    void EnvoyerReponseRequete(const TypeInfosEchange& destination, std::uint32_t longueur, const void* donnees);
    void EnvoyerReponseOrdreReseau(const TypeInfosEchange& destination, const std::string& nomClasse,
                                   std::uint32_t longueur, const void* donnees);

    // Events.
    std::function<void(TCommunicationTcp&, std::int32_t id, TypeModeDeconnexionApplicatif cause, double parametre)>
        OnDeconnexionApplicatif;
    std::function<void(TCommunicationTcp&, std::int32_t id)> SurConnexion;
    std::function<void(TCommunicationTcp&, std::int32_t id)> SurDeconnexion;
    std::function<void(TCommunicationTcp&, std::int32_t valeur, std::int32_t id)> SurCommunicationPrete;
    std::function<void(TCommunicationTcp&, std::int32_t id, std::uint32_t codeRequete, std::uint32_t valeur,
                       const std::uint8_t* donnees, std::uint32_t longueur)>
        ExecuterRequete;
    std::function<void(TCommunicationTcp&, const TypeInfosEchange& destinataire, const std::string& nomClasse,
                       const std::uint8_t* donnees, std::uint32_t longueur)>
        ExecuterOrdreReseau;
    std::function<void(std::int32_t id, const std::uint8_t* donnees, std::uint32_t longueur)>
        OnReceptionReponseRequete;
    std::function<void(const TypeInfosEchange& destinataire, const std::string& nomClasse,
                       const std::uint8_t* donnees, std::uint32_t longueur)>
        OnReceptionReponseOrdre;
    // Replaces the default handling of socket errors entirely when set.
    std::function<void(TCommunicationTcp&, int kind, int& code)> SurErreurSocket;
    std::function<void(TCommunicationTcp&, bool mode, TypeGenreProcess genre, std::int32_t id, std::uint8_t valider,
                       TypeActionExclusive action, std::int32_t idDemandeur, const std::string& infosDemandeur)>
        OnChangementModeExclusif;
    std::function<void(TCommunicationTcp&, bool verrou, TypeGenreProcess genre, std::int32_t id)>
        OnChangementVerrouModeExclusif;
    std::function<void(TCommunicationTcp&, bool actif, TypeGenreProcess genre, std::int32_t id)>
        OnChangementTraitementLongEnCours;

    // The keep-alive interval (60,000 ms); tests shorten it.
    int DelaiKeepAlive() const;
    void DefinirDelaiKeepAlive(int millisecondes);

    // Whether a request or an order from that connection may be executed
    // (always on the client).
    virtual bool RequeteAutorisee(std::int32_t, std::uint32_t) { return true; }
    virtual bool OrdreAutorise(std::int32_t, const std::string&) { return true; }

protected:
    TCommunicationTcp();

    virtual void SurMinuterie() {}
    // Socket error: SurErreurSocket when set, otherwise the default handling
    // (error code and kind kept, message shown except for a disconnection).
    void TraiterErreurSocket(int kind, int code, const std::string& nomPair);
    void ArreterMinuterie();
    void RelancerMinuterie();   // when KeepSocketTcpAlive
    void MinuterieActive(bool actif);

    virtual void NotifierModeExclusif(bool mode, TypeGenreProcess genre, std::int32_t id);

    bool exclusifClient_ = false, exclusifServeur_ = false;
    bool verrouClient_ = false, verrouServeur_ = false;
    bool traitementLongClient_ = false, traitementLongServeur_ = false;

private:
    std::unique_ptr<platform::SocketTimer> minuterie_;
};

// One wait for the data server that pumps the event loop. Such waits may
// run inside one another (a SOAP call's request while the base-closing
// signal waits for its answer): each measures how long it lasted and how
// much of that went to the waits begun inside it, so that a time-out line
// says when another wait held it past its limit. Main thread only.
class TMesureAttente {
public:
    TMesureAttente();
    ~TMesureAttente();
    TMesureAttente(const TMesureAttente&) = delete;
    TMesureAttente& operator=(const TMesureAttente&) = delete;
    // Ends the measure (once); the duration and the nested part, in ms.
    void Terminer();
    std::int64_t Duree() const { return duree_; }
    std::int64_t DureeImbriquee() const { return imbriquee_; }

private:
    TMesureAttente* parent_ = nullptr;
    std::chrono::steady_clock::time_point debut_;
    std::int64_t duree_ = 0, imbriquee_ = 0;
    bool terminee_ = false;
};

// The time of a time-out line, "apr\xE8s D ms (limite L ms)"; with the part
// of D spent in waits nested inside it, that is said too.
std::string TexteAttenteDepassee(std::int64_t duree, std::int64_t imbriquee, std::int64_t limite);

class TCommunicationTcpClient : public TCommunicationTcp {
public:
    TCommunicationTcpClient();
    ~TCommunicationTcpClient() override;

    std::string TextePortDistant() const override { return PortServeur; }
    // The server connection: (connection identifier, GP_Serveur).
    TypeInfosEchange DestinationParDefaut() const override { return {idConnexion_, GP_Serveur}; }

    std::int32_t IdConnexion() const { return idConnexion_; }
    bool Connecte() const;

    // Send and receive modes (mode 1 with an empty key at creation and after
    // every deactivation).
    TypeModeEchange ModeEnvoi() const { return modeEnvoi_; }
    TypeModeEchange ModeReception() const { return modeReception_; }
    void DefinirModesEchange(const TypeModeEchange& envoi, const TypeModeEchange& reception);

    // Writes raw bytes to the socket as described in the header comment.
    void EcrireOctets(const std::uint8_t* donnees, std::size_t n);
    // Bytes waiting in the send queue.
    std::size_t OctetsEnAttente() const;
    // Limit of unsent bytes before the connection is closed (0xA00000);
    // tests lower it.
    std::size_t LimiteFileEnvoi() const { return limiteFile_; }
    void DefinirLimiteFileEnvoi(std::size_t n) { limiteFile_ = n; }
    // The socket (tests shrink its send window to see refused pieces).
    platform::TcpSocket& Socket() { return *socket_; }

    // --- Synchronous waits ---
    // Sends and pumps the event loop until a reply, the timeout (ms, 0 =
    // none) or a deactivation ends the wait. An open wait is first waited
    // for: until its code has taken its reply, when that can come without
    // this code returning first (the wait is a fiber's, suspended, or this
    // code's wait can suspend its own fiber), so that the exchanges go out
    // in the order they were asked and each takes its own reply. False at
    // once when the component is not active.
    // DelaiDepasse() tells whether the last wait ended by its timeout.
    bool EnvoyerOrdreSynchrone(const TypeInfosEchange& destination, std::uint32_t code, int delaiMs);
    bool EnvoyerOrdreDonneesSynchrone(const TypeInfosEchange& destination, std::uint32_t code,
                                      std::uint32_t longueur, const void* donnees, int delaiMs);
    bool AttendreReponse(int delaiMs);
    // The version check asked at the connection waits on a fiber of its own
    // (a window opened meanwhile holds neither it nor the login after it);
    // its owner ends that wait, unmet, before it goes.
    void FinirVerificationVersion() { verification_.end(); }
    // Sends as EnvoyerOrdreSynchrone does, but waits in no loop: `fin` runs
    // once the reply has arrived (true), or the deactivation or the timeout
    // (ms, 0 = none) ended the exchange (false, with whether the timeout
    // did), from an event of its own. A window opened meanwhile holds
    // neither the exchange nor what follows it. While another exchange is
    // open nothing is sent: false, and `fin` does not run.
    bool EnvoyerOrdreDiffere(const TypeInfosEchange& destination, std::uint32_t code, int delaiMs,
                             std::function<void(bool resultat, bool delaiDepasse)> fin);
    void ReponseRecue();
    void ReponseEchouee();
    bool ReponseArrivee() const { return reponseArrivee_; }
    bool DelaiDepasse() const { return delaiDepasse_; }
    // How long the last wait lasted, in milliseconds (measured), and how
    // much of it went to other waits run inside it (TMesureAttente).
    std::int64_t DureeDerniereAttente() const { return dureeAttente_; }
    std::int64_t DureeImbriqueeDerniereAttente() const { return dureeImbriquee_; }
    std::uint8_t OctetReponse() const { return octetReponse_; }
    std::int32_t ValeurReponse() const { return valeurReponse_; }
    std::uint8_t ReponseTraitementLong() const { return reponseTraitementLong_; }

    // Administration message (user, group, profile, assignment, base
    // closing) to the server. With `attendre`: waits for
    // CM_REPONDRE_ORDRE_UTIL up to ParametresClientServeur::
    // DelaiRequeteSynchrone() (past it the connection is closed, as after
    // every wait's limit, and the log says so); true when the wait succeeded
    // and its byte is not 0, and *valeur (when given) := the reply value.
    // Without: sends, true, *valeur := 0.
    bool EnvoyerAdministration(std::uint32_t code, const void* donnees, std::uint32_t longueur, bool attendre,
                               std::int32_t* valeur = nullptr);
    // How the last administration message sent with waiting ended: its
    // answer came (made or refused, as its byte says); never sent (no
    // connection, or its wait ended before it went); sent, and the
    // connection went before its answer (a loss, or its time limit); sent,
    // and its wait ended by its owner (a fiber group ended, the program's
    // end) with the connection still there. In the last two the data
    // server may have made the change or not. Read right after the call,
    // before any other wait.
    enum class IssueAdministration { Repondue, NonEnvoyee, ConnexionPerdue, AttenteAbandonnee };
    IssueAdministration IssueDerniereAdministration() const { return issueAdministration_; }

    // The server version: asked (and waited for up to DelaiVersion() ms)
    // when not known yet; all zeros when it did not come.
    bool DemanderVersionServeur(TypeVersion& version);
    const TypeVersion& VersionServeur() const { return versionServeur_; }
    int DelaiVersion() const { return delaiVersion_; }
    void DefinirDelaiVersion(int millisecondes) { delaiVersion_ = millisecondes; }

    // Client events.
    std::function<bool(TCommunicationTcpClient&, const TypeVersion&)> VerificationVersion;
    std::function<void(std::int32_t a, std::int32_t b)> SurIdentConnexion;
    std::function<void(std::int32_t id, std::uint8_t succes, std::int32_t valeur)> SurReponseOrdreUtil;
    std::function<void(TCommunicationTcpClient&, std::int32_t id)> SurDebutRequete;
    std::function<void(TCommunicationTcpClient&, std::int32_t id)> SurFinRequete;
    // Holding back pushed modification orders while the base is read, and
    // their release (the data client applies them).
    std::function<void(TCommunicationTcpClient&)> SurRetenirOrdresModif;
    std::function<void(TCommunicationTcpClient&)> SurLibererOrdresModif;

    // --- Stream transfer ---
    // Declares the six stream messages with the handlers below (the
    // client/server component calls it once).
    void DeclarerMessagesStream();
    // Asks a stream. For the base, holding of modification orders starts
    // first; a request made while held orders are being released is sent
    // once the release has finished.
    void DemanderStream(const TypeInfosEchange& destination, TypeGenreStream genre);
    bool RetenueOrdresModif() const { return retenue_; }
    void RetenirOrdresModif();
    void LibererOrdresModif();

    // Whether a stream of that kind is served when asked (false when unset).
    std::function<bool(TypeGenreStream)> StreamDisponible;
    // Fills the stream to send (plain content; it is compressed after).
    // True when unset. A kind not available, a false result, an exception
    // or content that cannot be compressed is answered with
    // CM_STREAM_REFUSE: the peer always gets an answer.
    std::function<bool(TCommunicationTcpClient&, Stream& flux, TypeGenreStream genre, const std::string& codeUtil)>
        SurPreparerStream;
    // Once with position 0 and the announced size, then once per non-empty block.
    std::function<void(TCommunicationTcpClient&, TypeGenreStream genre, std::int64_t position, std::int64_t taille)>
        SurProgressionStream;
    // A request refused by the peer, or a transfer given up because the
    // peer sent a bad size or block, or content that does not decompress.
    std::function<void(TCommunicationTcpClient&, TypeGenreStream genre, const std::string& codeUtil)>
        SurStreamRefuse;
    // The decompressed content, positioned at 0.
    std::function<void(TCommunicationTcpClient&, Stream& flux, TypeGenreStream genre, const std::string& codeUtil)>
        SurLireStream;
    // +1 when a stream starts being served, -1 when it was received whole.
    std::function<void(int delta)> CompterStream;
    // Bounds of a transfer: announced compressed size and decompressed
    // content (256 MiB and 1 GiB).
    static std::int64_t TailleMaxStream;
    static std::int64_t TailleMaxStreamDecompresse;

protected:
    bool ActiverCommunication() override;
    bool DesactiverCommunication(TypeModeDeconnexionApplicatif cause) override;
    void EnvoyerDonnees(const TypeInfosEchange& destination, const TOctets& trame) override;
    void LaisserPartir() override;
    bool TraiterEnvoyerHost(const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t,
                            const std::uint8_t*) override;
    bool TraiterDemanderHost(const TypeAdresseSocket&, const TypeInfosEchange&) override;
    bool TraiterDeconnexion(const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t,
                            const std::uint8_t*) override;
    void SurMinuterie() override;
    void ConnexionSocket();
    void DeconnexionSocket();
    void FermerSocket(TypeModeDeconnexionApplicatif cause);

private:
    platform::FiberGroup verification_;
    // The streams received, handed to their reader.
    platform::FiberGroup lectures_;
    void socketLisible();
    void socketInscriptible();
    void identConnexion(const TypeInfosEchange& dest, const std::uint8_t* p);
    void envoyerStream(TypeGenreStream genre, std::uint32_t code, const TOctets& charge);
    bool streamDemande(const std::uint8_t* p);
    bool streamPret(const std::uint8_t* p);
    bool streamRefuse(const std::uint8_t* p);
    bool streamSuivantDemande(const std::uint8_t* p);
    bool streamRecu(const std::uint8_t* p);
    bool streamBienRecu(const std::uint8_t* p);
    void abandonnerReception(TypeGenreStream genre, const char* raison);
    void demanderBloc(TypeGenreStream genre, std::int64_t position);

    std::unique_ptr<platform::TcpSocket> socket_;
    TBufferDynamique fileEnvoi_;
    TBufferDynamique fileReception_;
    std::size_t limiteFile_ = TAILLE_MAX_TRAME;
    std::int32_t idConnexion_ = 0;
    TypeModeEchange modeEnvoi_;
    TypeModeEchange modeReception_;

    // Synchronous wait.
    bool reponseArrivee_ = true;
    bool resultatReponse_ = false;
    bool delaiDepasse_ = false;
    std::int64_t dureeAttente_ = 0;
    std::int64_t dureeImbriquee_ = 0;
    std::int32_t valeurReponse_ = 0;
    std::uint8_t octetReponse_ = 0;
    std::uint8_t reponseTraitementLong_ = 0;
    // A synchronous exchange sent and its reply not yet taken by its code,
    // and the fiber that code runs in (null: the thread's own stack).
    bool echangeOuvert_ = false;
    platform::Fiber* occupant_ = nullptr;
    // The last synchronous exchange went out on the connection, and its
    // wait was ended by its owner (not by its reply, its limit or the
    // deactivation).
    bool echangeEnvoye_ = false;
    bool attenteAbandonnee_ = false;
    IssueAdministration issueAdministration_ = IssueAdministration::Repondue;
    // The exchange of EnvoyerOrdreDiffere: what runs at its end, its
    // timeout, the event that runs it, and when it began.
    void terminerDiffere();
    std::function<void(bool, bool)> finDifferee_;
    std::unique_ptr<platform::SocketTimer> limiteDifferee_, relaisDiffere_;
    std::chrono::steady_clock::time_point debutDiffere_;
    TypeVersion versionServeur_;
    int delaiVersion_ = 180000;

    // Streams.
    std::unique_ptr<MemoryStream> fluxEnvoi_;
    struct Decompression;
    std::unique_ptr<Decompression> decompression_;
    TypeGenreStream genreReception_ = StreamBase;
    std::int64_t tailleAttendue_ = 0;
    std::int64_t recu_ = 0;
    bool retenue_ = false;
    bool liberationEnCours_ = false;
    std::deque<std::pair<TypeInfosEchange, TypeGenreStream>> demandesDifferees_;
};
