// A raw TCP peer for the transport tests: it listens on loopback, accepts
// one connection, keeps every byte and every message it receives (the
// keep-alive included) and writes messages byte by byte as the protocol
// lays them out. It plays the data server's side where a test needs exact
// control of what arrives and when.
#pragma once

#include "messaging/Cryptageclientserveur.h"
#include "messaging/Trames.h"
#include "platform/SocketTimer.h"
#include "platform/TcpSocket.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qztest {

struct MessagePair {
    std::uint32_t code = 0;
    TypeInfosEchange destinataire;
    TOctets donnees;
    std::uint8_t modeTrame = 0;
};

class PairTcp {
public:
    PairTcp();
    std::uint16_t port() const { return serveur_.port(); }
    bool accepte() const { return socket_ != nullptr; }
    bool ferme() const { return ferme_; }

    // Sends one message with this addressee, in a frame of the send mode.
    void envoyer(std::uint32_t code, const TOctets& charge = {}, TypeInfosEchange dest = {7, GP_Serveur});
    void envoyerBrut(const TOctets& octets);
    void fermer();

    // The first message of that code from `depuis` on, waiting for it;
    // empty after the timeout.
    std::optional<MessagePair> attendre(std::uint32_t code, std::size_t depuis = 0, int delaiMs = DelaiGardeMs);
    std::size_t compter(std::uint32_t code) const;

    std::vector<MessagePair> recus;
    TOctets octets;              // every byte received, in order
    TypeModeEchange modeEnvoi, modeReception;
    std::function<void(const MessagePair&)> surMessage;

private:
    void lisible();
    platform::TcpServer serveur_;
    std::unique_ptr<platform::TcpSocket> socket_;
    TBufferDynamique file_;
    bool ferme_ = false;
};

} // namespace qztest
