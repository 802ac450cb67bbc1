// A scripted raw client of the client/server protocol for the loopback
// server's tests: it writes messages byte by byte as the protocol lays them
// out and reads whole messages back, pumping the event loop meanwhile.
#pragma once

#include "messaging/Cryptageclientserveur.h"
#include "messaging/Trames.h"
#include "platform/SocketTimer.h"
#include "platform/TcpSocket.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace qztest {

using Bytes = std::vector<std::uint8_t>;

struct RawMessage {
    std::uint32_t code = 0;
    TypeInfosEchange addressee;
    Bytes payload;
    std::uint8_t frameMode = 0; // mode byte of the frame it came in
};

class RawClient {
public:
    RawClient();
    bool connect(std::uint16_t port);
    // Sends one message; ciphered with the session key once set.
    void send(std::uint32_t code, const Bytes& payload = {});
    // The next message, or code 0xFFFFFFFF after the timeout.
    RawMessage next(int timeoutMs = DelaiGardeMs);
    // The next message of that code, skipping the others (kept in order in skipped()).
    RawMessage expect(std::uint32_t code, int timeoutMs = DelaiGardeMs);
    bool disconnected() const { return disconnected_; }

    std::int32_t id = 0;
    TypeModeEchange sendMode, recvMode;
    std::vector<RawMessage> skipped;

private:
    void readable();
    platform::TcpSocket socket_;
    platform::SocketTimer tick_;
    TBufferDynamique in_;
    std::deque<RawMessage> received_;
    bool connected_ = false, disconnected_ = false;
};

} // namespace qztest
