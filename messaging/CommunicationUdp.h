// The UDP transport and discovery of data servers.
//
// TCommunicationUdpClient sends a presence request (CM_DEMANDER_PRESENCE) at
// activation and every DelaiPresence() ms (5,000) to the broadcast
// destination on the server port. Every server that answers becomes a peer
// (identifiers 1, 2, 3... never reused); the client asks each new peer for
// its host record and hands it to SurReceptionHostServeur. A peer silent for
// DelaiExpiration() ms (20,000) is dropped. Datagrams carry plain frames.
//
// The broadcast destination is the setting "AdresseDiffusion" under
// "Software\Ostral Logiciels\QUARZEL\ClientServeur" (machine scope, then user
// scope), default "255.255.255.255"; AdresseDiffusion can be set directly
// before activation (tests use "127.0.0.1").
//
// Main thread only.
#pragma once

#include "messaging/CommunicationIp.h"
#include "platform/UdpSocket.h"
#include "runtime/Version.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class SocketTimer;
}

inline constexpr std::size_t TAILLE_DEMANDER_PRESENCE = 12;
inline constexpr std::size_t TAILLE_MAX_DATAGRAMME = 10241;

// A data server seen on the network.
struct TypePairUdp {
    TypeAdresseSocket Adresse;
    std::int32_t Id = 0;
    std::uint16_t PortTcp = 0;
    std::string Chaine;        // the host record's 30-character string
    std::string NomServeur;    // at most 50 characters
    TypeVersion Version;
    bool HostConnu = false;
    TBufferDynamique FileEnvoi;
    TBufferDynamique FileReception;
    std::unique_ptr<platform::SocketTimer> Minuterie;
};

class TCommunicationUdp : public TCommunicationIp {
public:
    ~TCommunicationUdp() override;
    std::int32_t DerniereErreur() const { return derniereErreur_; }
    std::uint16_t PortLocalEffectif() const { return socket_.localPort(); }

protected:
    TCommunicationUdp();
    bool ActiverCommunication() override;
    bool DesactiverCommunication(TypeModeDeconnexionApplicatif cause) override;
    // Called for every datagram that is not this component's own.
    virtual void ReceptionDatagramme(const TypeAdresseSocket& emetteur, const std::uint8_t* p, std::size_t n) = 0;
    void EnvoyerDatagramme(const TOctets& trame, std::uint32_t adresse, std::uint16_t port);
    void ErreurSocket(platform::UdpSocket::ErrorKind kind);

    platform::UdpSocket socket_;
    std::int32_t prochainId_ = 1;
    TypeModeEchange modeEnvoi_, modeReception_;
    std::int32_t derniereErreur_ = 0;

private:
    void lisible();
};

class TCommunicationUdpClient : public TCommunicationUdp {
public:
    TCommunicationUdpClient();
    ~TCommunicationUdpClient() override;

    std::string TextePortDistant() const override { return PortServeur; }

    std::string AdresseDiffusion;
    int DelaiPresence() const { return delaiPresence_; }
    int DelaiExpiration() const { return delaiExpiration_; }
    void DefinirDelais(int presenceMs, int expirationMs);

    // The servers present, by (host known, server name).
    std::vector<const TypePairUdp*> Serveurs() const;
    const TypePairUdp* PairParId(std::int32_t id) const;

    std::function<void(TCommunicationUdpClient&)> SurServeursModifies;

    // Sends a presence request now.
    void DemanderPresence();

protected:
    bool ActiverCommunication() override;
    bool DesactiverCommunication(TypeModeDeconnexionApplicatif cause) override;
    void EnvoyerDonnees(const TypeInfosEchange& destination, const TOctets& trame) override;
    void ReceptionDatagramme(const TypeAdresseSocket& emetteur, const std::uint8_t* p, std::size_t n) override;
    bool TraiterEnvoyerHost(const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t,
                            const std::uint8_t*) override;
    bool TraiterDemanderHost(const TypeAdresseSocket&, const TypeInfosEchange&) override;
    bool TraiterDeconnexion(const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t,
                            const std::uint8_t*) override;

private:
    std::shared_ptr<TypePairUdp> trouver(const TypeAdresseSocket& a) const;
    std::shared_ptr<TypePairUdp> creerPair(const TypeAdresseSocket& a);
    void abandonnerPair(std::int32_t id);
    void viderPairs();
    void signalerModification();

    std::unique_ptr<platform::SocketTimer> presence_;
    std::vector<std::shared_ptr<TypePairUdp>> pairs_;
    int delaiPresence_ = 5000;
    int delaiExpiration_ = 20000;
};
