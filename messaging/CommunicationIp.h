// The communication component: the common base of the TCP and UDP
// transports of the client/server protocol (CommunicationTcp.h,
// CommunicationUdp.h).
//
// It holds the table of accepted messages (code, name, payload bounds,
// handler), dispatches each received message to its handler after checking
// the payload size, builds and sends messages of every kind through the
// transport's EnvoyerDonnees, and switches itself on and off with request
// and notification events.
//
// Dispatch rules: code 0 (keep-alive) and undeclared codes are ignored; a
// payload outside [minimum, maximum] is ignored; a handler that raises
// counts as one that returned false, which stops the reading of further
// frames from the same queue until the next socket event.
//
// Main thread only. Handlers run inside socket events and may pump the event
// loop (synchronous waits), so a handler can be re-entered by a later
// message of the same connection.
#pragma once

#include "messaging/Cryptageclientserveur.h"
#include "messaging/Trames.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

// Cause carried by CM_DECONNEXION (wire values).
enum TypeModeDeconnexionApplicatif : std::uint8_t {
    MDA_Aucun = 0,
    MDA_Silencieux = 1,
    MDA_DeconnexionParAdministrateur = 2,
    MDA_ArretFonctionServeur = 3,
    MDA_VersionsIncompatibles = 4,
    MDA_AdresseIpInterdite = 5,
    MDA_AdresseIpInterditeACeTypeDeClient = 6,
    MDA_AdresseIpBlacklistee = 7,
};

// Access asked for and granted at login (wire values).
enum TypeStatutConnection : std::uint8_t {
    AutoriseModif = 0,
    AutoriseModifRestreinte = 1,
    AutoriseConsult = 2,
    DemandeModif = 3,
    DemandeModifRestreinte = 4,
    DemandeConsult = 5,
    NonAutorise = 6,
    DemandeInvite = 7,
    DemandeAdmin = 8,
    DemandeAutomatique = 9,
};

inline constexpr std::size_t LONGUEUR_MAX_NOM_APPLICATION = 10;   // TypeNomApplication
inline constexpr std::size_t LONGUEUR_MAX_NOM_MESSAGE = 50;
inline constexpr std::size_t LONGUEUR_MAX_NOM_HOTE = 30;

// Host records carried by CM_ENVOYER_HOST: the client's (305 bytes, filled by
// the application through RemplirHost) and the server's (361 bytes; an
// older server sends 360, see CommunicationUdp.h).
inline constexpr std::size_t TAILLE_HOST_CLIENT = 305;
inline constexpr std::size_t TAILLE_HOST_SERVEUR = 361;
inline constexpr std::size_t TAILLE_HOST_SERVEUR_ANCIEN = 360;
using TypeHostClient = std::array<std::uint8_t, TAILLE_HOST_CLIENT>;
using TypeEnvoiHostServeur = std::array<std::uint8_t, TAILLE_HOST_SERVEUR>;
// Offsets in the server host record.
inline constexpr std::size_t HOST_SRV_NOM = 0;          // short string, 50
inline constexpr std::size_t HOST_SRV_CHAINE = 51;      // short string, 30
inline constexpr std::size_t HOST_SRV_PORT_TCP = 83;    // uint16
inline constexpr std::size_t HOST_SRV_VERSION = 85;     // 272-byte version record
inline constexpr std::size_t HOST_SRV_VALEUR = 357;     // int32
inline constexpr std::size_t HOST_SRV_ANCIEN_PORT_TCP = 84;

inline constexpr std::size_t TAILLE_DECONNEXION = 16;

// Handler of a message: (sender address, addressee, payload length,
// payload, code) -> false to stop reading further frames for now.
using TGestionnaireMessage = std::function<bool(const TypeAdresseSocket& emetteur, const TypeInfosEchange& destinataire,
                                                std::uint32_t longueur, const std::uint8_t* donnees,
                                                std::uint32_t code)>;

struct TypeEntreeMessage {
    std::uint32_t Code = 0;
    std::string Nom;                 // at most 50 characters
    std::uint32_t Minimum = 0;       // both at most TAILLE_MAX_TRAME
    std::uint32_t Maximum = 0;
    TGestionnaireMessage Gestionnaire;
};

class TCommunicationIp {
public:
    enum TypeTransport : std::uint8_t { TransportUdp = 0, TransportTcp = 1 };

    virtual ~TCommunicationIp();
    TCommunicationIp(const TCommunicationIp&) = delete;
    TCommunicationIp& operator=(const TCommunicationIp&) = delete;

    bool Actif() const { return actif_; }

    // Addresses and ports ("0.0.0.0", "127.0.0.1", "0", "0" by default); a
    // port is a number or a service name.
    std::string AdresseLocale = "0.0.0.0";
    std::string AdresseServeur = "127.0.0.1";
    std::string PortLocal = "0";
    std::string PortServeur = "0";

    // Identity of this program (set by the client/server component).
    TypeGenreProcess GenreApplication = GP_Client;
    std::string NomApplication;      // at most 10 characters
    // The machine's name at creation, at most 30 characters.
    std::string NomHoteLocal;

    TypeTransport GenreTransport() const { return transport_; }
    // "UDP", "TCP" (anything else "???"), as traces show it.
    std::string TexteTransport() const;
    TClassCryptageClientServeur& Cryptage() { return cryptage_; }

    // Events (all empty at creation).
    std::function<bool(TCommunicationIp&)> SurRequeteActivation;     // false refuses
    std::function<bool(TCommunicationIp&)> SurRequeteDesactivation;  // false refuses
    std::function<void(TCommunicationIp&)> SurActivation;
    std::function<void(TCommunicationIp&)> SurDesactivation;
    std::function<bool(TCommunicationIp&, const TypeAdresseSocket&)> SurRequeteConnexion;
    std::function<void(std::int32_t idConnexion, std::int32_t)> SurPerteConnexion;
    // Fills the zeroed 305-byte client host record before it is sent.
    std::function<void(TCommunicationIp&, std::int32_t idConnexion, TypeHostClient& host)> RemplirHost;
    std::function<bool(TCommunicationIp&, std::int32_t idConnexion, const TypeEnvoiHostServeur& host)>
        SurReceptionHostServeur;

    // Message table. A name is cut to 50 characters, the bounds to
    // 0xA00000 (a maximum of 0xFFFFFFFF means 0xA00000). Declaring a code
    // again replaces its entry.
    void DeclarerMessage(std::uint32_t code, const std::string& nom, std::uint32_t minimum, std::uint32_t maximum,
                         TGestionnaireMessage gestionnaire);
    const TypeEntreeMessage* TrouverMessage(std::uint32_t code) const;
    // The declared name, or the code in hexadecimal.
    std::string NomMessage(std::uint32_t code) const;

    // False at once when already active; otherwise asks SurRequeteActivation,
    // activates and fires SurActivation. Returns Actif().
    bool Activer();
    // False at once when inactive; otherwise (unless forced) asks
    // SurRequeteDesactivation, deactivates (sending CM_DECONNEXION first
    // when the cause is not MDA_Aucun) and fires SurDesactivation. True when
    // now inactive.
    bool Desactiver(TypeModeDeconnexionApplicatif cause, bool force = false);

    // Dispatches one received message (see the header comment).
    bool TraiterOrdreReseau(const TypeAdresseSocket& emetteur, const TypeInfosEchange& destinataire,
                            std::uint32_t code, const std::uint8_t* donnees, std::uint32_t longueur);
    // Takes and dispatches every complete frame of the queue while the
    // component is active; stops at an incomplete frame, after a bad frame
    // (the queue is then empty) or when a handler returns false.
    void LireMessages(TBufferDynamique& file, const TypeAdresseSocket& emetteur, const TypeModeEchange& reception);

    // Senders: each builds the message and hands its frame to EnvoyerDonnees.
    void EnvoyerOrdre(const TypeInfosEchange& destination, std::uint32_t code);
    void EnvoyerOrdre(const TypeInfosEchange& destination, std::uint32_t code, std::uint32_t longueur,
                      const void* donnees);
    void EnvoyerRequete(const TypeInfosEchange& destination, std::uint32_t codeRequete, std::uint32_t valeur,
                        std::uint32_t longueur, const void* donnees);
    void EnvoyerOrdreReseau(const TypeInfosEchange& destination, const std::string& nomClasse,
                            std::uint32_t longueur, const void* donnees);
    // CM_DECONNEXION (cause, 7 zero bytes, date-time parameter), then lets it
    // leave before anything closes the socket.
    void EnvoyerDeconnexion(const TypeInfosEchange& destination, TypeModeDeconnexionApplicatif cause,
                            double parametre = 0);
    void DemanderHost(const TypeInfosEchange& destination);
    // Fills a zeroed 305-byte record through RemplirHost and sends it.
    void EnvoyerHost(const TypeInfosEchange& destination);

    bool ReceptionHost(std::int32_t idConnexion, const TypeEnvoiHostServeur& host);
    bool RequeteConnexion(const TypeAdresseSocket& adresse);
    void PerteConnexion(std::int32_t idConnexion);

    // Text of the remote port (the clients give the server port).
    virtual std::string TextePortDistant() const = 0;
    // Identifier 0, kind GP_Inconnu here.
    virtual TypeInfosEchange DestinationParDefaut() const { return {0, GP_Inconnu}; }

protected:
    explicit TCommunicationIp(TypeTransport transport);

    // Called before each dispatch.
    virtual void AvantTraitement(const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t) {}
    // Hands a framed message to the transport.
    virtual void EnvoyerDonnees(const TypeInfosEchange& destination, const TOctets& trame);
    // Lets queued bytes leave before the socket closes (after CM_DECONNEXION).
    virtual void LaisserPartir() {}
    virtual bool TraiterEnvoyerHost(const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t,
                                    const std::uint8_t*)
    {
        return true;
    }
    virtual bool TraiterDeconnexion(const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t,
                                    const std::uint8_t*)
    {
        return false;
    }
    virtual bool TraiterDemanderHost(const TypeAdresseSocket&, const TypeInfosEchange&) { return true; }
    virtual bool ActiverCommunication();
    virtual bool DesactiverCommunication(TypeModeDeconnexionApplicatif cause);

    // "%x" of this component in traces.
    unsigned Ident() const;
    void DefinirActif(bool a) { actif_ = a; }

private:
    void envoyerMessage(const TypeInfosEchange& destination, std::uint32_t code, const std::uint8_t* donnees,
                        std::size_t longueur);

    bool actif_ = false;
    TypeTransport transport_;
    TClassCryptageClientServeur cryptage_;
    std::map<std::uint32_t, TypeEntreeMessage> messages_;
};
