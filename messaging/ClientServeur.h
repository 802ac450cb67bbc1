// The client/server component: the base of the data client
// (messaging/ClientDonnees.h). It owns the TCP communication object, gives
// it the program's identity, switches it on and off, and turns network
// orders into messages and back: it sends an order and waits for its reply,
// sends an order without waiting, executes an order received from the
// server (only classes on the allow-list of TOrdresRecevables) and returns
// its reply, and carries an exception raised by an order back as a
// TOrdreDeclencherException. It implements IInterlocuteurReseau, through
// which the interlocutors of messaging/Interlocuteur.h reach the network.
//
// The synchronous exchange (an order here, a request in the data client) is
// one at a time: a second one started while one waits (from code that runs
// nested in the wait) fails at once and sends nothing. The wait pumps the
// event loop; it ends when the answer arrives, when the connection drops,
// when the application closes down, or after
// ParametresClientServeur::DelaiRequeteSynchrone() milliseconds (an error).
// An answer carries nothing that names its request: one that comes after
// its time limit would be taken for the answer of the next exchange. So an
// exchange whose time runs out closes the connection (logged, with what it
// waited for) before it returns, and its outcome stays unknown; the next
// connection starts from a base loaded again.
//
// It also owns the UDP object that finds data servers (messaging/
// CommunicationUdp.h); Activer and Desactiver take the set of components
// (1 UDP, 2 TCP).
//
// Main thread only.
#pragma once

#include "messaging/BaseUtilisateurs.h"
#include "messaging/CommunicationTcp.h"
#include "messaging/CommunicationUdp.h"
#include "messaging/Interlocuteur.h"
#include "messaging/OrdreReseau.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Fiber;
}

inline constexpr std::uint32_t CM_ENVOYER_MESSAGE = 0x12;
inline constexpr std::size_t TAILLE_MESSAGE_STR = 296;

// Components of Activer/Desactiver.
inline constexpr std::uint8_t COMPOSANT_UDP = 1;
inline constexpr std::uint8_t COMPOSANT_TCP = 2;

// A command that carries an exception raised while executing an order (or
// writing its reply) back to the sender. Its two parameters travel in both
// the request and the reply part, as parameter records:
//   "ErreurPourException": the error framed (a TErreur whose text is the
//   exception's class name, " : ", and its message);
//   "ExceptionSerialisable": the exception framed when it can serialise
//   itself (an EResultat), else "NIL".
class TOrdreDeclencherException : public TCommandeReseau {
    QZ_CLASSE(TOrdreDeclencherException)
    // From a caught exception.
    explicit TOrdreDeclencherException(const std::exception& e);
    explicit TOrdreDeclencherException(TVierge v);
    ~TOrdreDeclencherException() override;

    // The error (owned by the command), or nullptr.
    [[nodiscard]] TErreur* ErreurPourException() const { return erreur_.Erreur(); }
    TObject* ExceptionSerialisable() const { return exception_; }

    // Raises the error as an EResultat (with a temporary copy of the error).
    TResultat* Traiter() override;

    TObject* CreerParametresPublies(const TClasse*) const override { return nullptr; }
    void EcrireRequete(IFormatter& f) override;
    void LireRequete(IFormatter& f) override;
    void EcrireReponse(IFormatter& f) override;
    void LireReponse(IFormatter& f) override;

private:
    void ecrireParametres(IFormatter& f);
    void lireParametres(IFormatter& f);
    TErreurPossedee erreur_;
    TObject* exception_ = nullptr;
};

class TOlClientServeur : public TObjetInterfacable, public IInterlocuteurReseau {
    QZ_CLASSE(TOlClientServeur)
    TOlClientServeur();
    ~TOlClientServeur() override;

    TCommunicationTcpClient& Tcp() { return *tcp_; }
    TCommunicationUdpClient& Udp() { return *udp_; }

    // Identity of this program, set on the TCP object too.
    TypeGenreProcess GenreApplication() const { return genre_; }
    void DefinirGenreApplication(TypeGenreProcess g);
    const std::string& NomApplication() const { return nom_; }
    void DefinirNomApplication(const std::string& nom);   // cut to 10 characters
    bool KeepSocketTcpAlive() const { return tcp_->KeepSocketTcpAlive; }
    void DefinirKeepSocketTcpAlive(bool v) { tcp_->KeepSocketTcpAlive = v; }
    // Server TCP port (number or service name) and address.
    std::string PortTcpServeur() const { return tcp_->PortServeur; }
    void DefinirPortTcpServeur(const std::string& p) { tcp_->PortServeur = p; }
    // Server UDP port (presence requests go there).
    std::string PortUdpServeur() const { return udp_->PortServeur; }
    void DefinirPortUdpServeur(const std::string& p) { udp_->PortServeur = p; }

    // The server value of the server's host record (sent again at login).
    std::int32_t ValeurServeur() const { return valeurServeur_; }

    // Switches the components of `ensemble` on: UDP first (stops when it
    // fails), then TCP (asynchronous connect; when it fails, UDP goes off
    // again). True when all that was asked is active.
    bool Activer(std::uint8_t ensemble = COMPOSANT_TCP);
    // 0 means both. TCP goes off only when UDP was not asked or is now off.
    // With `force` the deactivation request events are not asked.
    bool Desactiver(TypeModeDeconnexionApplicatif cause, std::uint8_t ensemble = 0, bool force = false);
    bool TcpActif() const { return tcp_->Actif(); }
    bool UdpActif() const { return udp_->Actif(); }
    // TCP or UDP active.
    bool CommunicationActive() override { return tcp_->Actif() || udp_->Actif(); }
    // The client exclusive flag of the TCP object.
    bool ModeExclusif() const { return tcp_->ModeExclusifClient(); }
    // Both ports of the TCP object back to "0".
    virtual void InitialiserPorts();

    // Shows the protocol trace window (messaging/TraceSimple.h).
    void AfficherTraceProtocole();

    void EnvoyerDeconnexion(TypeModeDeconnexionApplicatif cause);
    // CM_ENVOYER_MESSAGE with a 296-byte record.
    void EnvoyerMessageBrut(const std::uint8_t* message296);

    // Whether a synchronous exchange (order or request) is waiting.
    bool Occupe() const { return occupe_; }

    // IInterlocuteurReseau. The synchronous send returns an error when
    // another exchange waits, when not connected, when the reply does not
    // come (connection lost, time limit) or is not a reply of that order;
    // otherwise the sent order's own error (nullptr on success). The error
    // is never owned by the caller (see messaging/OrdreReseau.h).
    [[nodiscard]] TErreur* EnvoyerOrdreReseauSynchrone(TOrdreReseau* ordre, bool afficherAttente) override;
    bool EnvoyerOrdreReseau(TOrdreReseau* ordre, std::int32_t identConnexion) override;

    // ---- Events (each optional; fired on the main thread) ----
    std::function<void(TOlClientServeur&)> SurActivationUdp;
    std::function<void(TOlClientServeur&)> SurDesactivationUdp;
    std::function<void(TOlClientServeur&)> SurActivationTcp;
    std::function<void(TOlClientServeur&)> SurDesactivationTcp;
    // The TCP connection is established / lost (id = connection identifier).
    std::function<void(TOlClientServeur&, std::int32_t id)> SurConnexionServeur;
    std::function<void(TOlClientServeur&, std::int32_t id)> SurDeconnexionServeur;
    // The server gave this client its connection identifier (A, B).
    std::function<void(TOlClientServeur&, std::int32_t a, std::int32_t b)> SurCommunicationPrete;
    // The server closed the session with a cause (CM_DECONNEXION).
    std::function<void(TOlClientServeur&, std::int32_t id, TypeModeDeconnexionApplicatif cause, double parametre)>
        DeconnexionApplicatif;
    // A stream arrived whole (decompressed, at position 0): the base
    // (StreamBase) or the user information block (StreamInfosUtilisateur).
    std::function<void(TOlClientServeur&, Stream& flux, TypeGenreStream genre)> SurLireStream;
    std::function<void(TOlClientServeur&, TypeGenreStream genre, std::int64_t position, std::int64_t taille)>
        SurProgressionStream;
    std::function<void(TOlClientServeur&, TypeGenreStream genre)> SurStreamRefuse;
    // Fills a stream the server asks of this client (the base, the user
    // information); false, or unset, refuses it (CM_STREAM_REFUSE).
    std::function<bool(TOlClientServeur&, Stream& flux, TypeGenreStream genre)> SurPreparerStream;
    // Changes of the user base tables (kind, record number).
    std::function<void(TOlClientServeur&, TypeGenreModif, std::uint32_t)> SurChangementUtilisateurs;
    std::function<void(TOlClientServeur&, TypeGenreModif, std::uint32_t)> SurChangementGroupesUtilisateurs;
    std::function<void(TOlClientServeur&, TypeGenreModif, std::uint32_t)> SurChangementProfilsServeurs;
    std::function<void(TOlClientServeur&, TypeGenreModif, std::uint32_t)> SurChangementAffectationsUtilisateurs;
    // Exclusive mode and its lock changed (announced by the server).
    std::function<void(TOlClientServeur&, bool mode, TypeGenreProcess genre, std::int32_t id, std::uint8_t valider,
                       TypeActionExclusive action, std::int32_t idDemandeur, const std::string& infosDemandeur)>
        SurChangementModeExclusif;
    std::function<void(TOlClientServeur&, bool verrou, TypeGenreProcess genre, std::int32_t id)>
        SurChangementVerrouModeExclusif;
    // A request sent by the server (e.g. the echo of a settings change).
    std::function<void(TOlClientServeur&, std::int32_t id, std::uint32_t code, std::uint32_t valeur,
                       const std::uint8_t* donnees, std::uint32_t longueur)>
        ExecuterRequete;
    // A text message from the server (text of offset 32); true when handled.
    // When unset or false, the text goes to the network trace.
    std::function<bool(TOlClientServeur&, const std::string& texte, const std::uint8_t* message296)>
        SurReceptionMessage;

protected:
    // Hooks of the synchronous exchange (the data client fires its events).
    virtual void AvantEchangeSynchrone(bool&) {}
    virtual void ApresEchangeSynchrone(bool&) {}
    // A text message: shown by SurReceptionMessage, else traced.
    virtual bool MessageDuServeur(const TypeInfosEchange& d, const std::uint8_t* p, std::uint32_t n);
    // A received order: read (allow-list), executed locally, answered.
    virtual bool RecevoirOrdre(const TypeInfosEchange& d, const std::string& nomClasse, const std::uint8_t* p,
                               std::uint32_t n);
    // An order reply that arrived.
    virtual void RecevoirReponseOrdre(const TypeInfosEchange& d, const std::string& nomClasse,
                                      const std::uint8_t* p, std::uint32_t n);
    // The answer of a request (CM_REPONDRE_REQUETE).
    void RecevoirReponse(std::int32_t id, const std::uint8_t* p, std::uint32_t n);
    void EnvoyerReponseOrdre(TOrdreReseau* ordre, std::int32_t id);
    // The TCP object was deactivated: ends a waiting exchange.
    virtual void TcpDesactive();
    // The server ended the session (CM_DECONNEXION): fires DeconnexionApplicatif.
    virtual void DeconnexionApplicatifRecue(std::int32_t id, TypeModeDeconnexionApplicatif cause, double parametre);

    // Pumps the event loop until reponseArrivee_ or the time limit `delai`
    // (ms, from ParametresClientServeur); false when the limit struck
    // (delaiDepasse_) or the application is closing down.
    bool attendreReponse(std::int32_t delai);
    // One synchronous exchange at a time: with one under way, waits for its
    // end when that can come without this code returning first (the
    // exchange is a fiber's, suspended in its wait, or this code's wait can
    // suspend its own fiber), then takes the exchange (occupe_). False,
    // with nothing taken: the exchange under way is one below this code on
    // its own stack (it can end only after this code has), or the wait
    // ended unmet (the program's end).
    bool prendreEchange();
    // The time limit of the exchange named `echange` ran out: logged, and
    // the connection closed so that its late answer reaches nobody.
    void abandonnerConnexion(const std::string& echange);

    std::unique_ptr<TCommunicationTcpClient> tcp_;
    std::unique_ptr<TCommunicationUdpClient> udp_;
    std::int32_t valeurServeur_ = 0;

    // Synchronous exchange, and the fiber it runs in (null: the thread's
    // own stack).
    bool occupe_ = false;
    platform::Fiber* occupant_ = nullptr;
    // What the waiting exchange expects: an answer to a request, or an
    // order's reply (the other kind of answer does not end the wait).
    enum class Attente : std::uint8_t { Requete, Ordre } attente_ = Attente::Requete;
    bool reponseArrivee_ = false;
    // The peer's answer itself ended the wait (not a drop or the time limit).
    bool reponseRecue_ = false;
    bool delaiDepasse_ = false;
    std::int32_t delaiAttente_ = 0; // the limit of the last wait
    // How long the last wait lasted (milliseconds, measured), and how much
    // of it went to other waits run inside it.
    std::int64_t dureeAttente_ = 0;
    std::int64_t dureeImbriquee_ = 0;
    std::uint8_t codeReponse_ = 0;
    bool avecDonnees_ = false;
    TOctets donneesReponse_;

private:
    void brancherTcp();
    TypeGenreProcess genre_ = GP_Client;
    std::string nom_;
};

// Module initialisation: registers TOrdreDeclencherException (by name and
// on the allow-list of orders that may arrive).
void InitialiserClientServeur();
