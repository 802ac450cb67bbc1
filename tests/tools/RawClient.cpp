/*
 * Exchanges raw protocol frames with a server on the local machine, so that a test sees the codes,
 * payloads and mode bytes themselves. The waiting methods pump the event loop, which lets the
 * socket callbacks run. Arriving bytes are decoded into a queue; next takes its head, and expect
 * sets aside in skipped what it was not asked for.
 */
#include "tests/tools/RawClient.h"

#include "tests/support/TestSupport.h"

namespace qztest {

RawClient::RawClient()
{
    ensureCoreApplication();
    // The empty timer gives the loop regular events, so a wait on a silent socket comes back to
    // its deadline test.
    tick_.setInterval(20);
    tick_.onTimeout = [] {};
    tick_.setEnabled(true);
    socket_.onConnected = [this] { connected_ = true; };
    socket_.onDisconnected = [this] { disconnected_ = true; };
    socket_.onReadyRead = [this] { readable(); };
}

bool RawClient::connect(std::uint16_t port)
{
    socket_.connectToHost("127.0.0.1", port);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(DelaiGardeMs);
    while (!connected_ && std::chrono::steady_clock::now() < end)
        platform::pumpEventsOnce();
    return connected_;
}

void RawClient::send(std::uint32_t code, const Bytes& payload)
{
    const TOctets msg = ConstruireMessage(code, TypeInfosEchange{id, GP_Serveur}, payload.data(), payload.size());
    TOctets frame;
    ConstruireTrame(msg.data(), msg.size(), frame);
    frame = AppliquerModeEnvoi(frame, sendMode);
    std::size_t off = 0;
    // The socket may take part of the frame; pumping lets it drain before the rest is offered.
    while (off < frame.size()) {
        off += socket_.send(frame.data() + off, frame.size() - off);
        if (off < frame.size())
            platform::pumpEventsOnce();
    }
}

void RawClient::readable()
{
    in_.RecevoirDeSocket(socket_);
    for (;;) {
        // Peek at the frame's mode byte before it is consumed.
        std::uint8_t head[2] = {0, 0};
        in_.Marquer();
        const bool haveHead = in_.Lire(head, 2);
        in_.Annuler();
        TypeMessageRecu m;
        // An incomplete frame ends the pass, and a later arrival resumes the reading.
        const auto r = LireTrame(in_, recvMode, m);
        if (r != TypeLectureTrame::Message)
            return;
        // Messages of code 0 are dropped here, so next never returns one.
        if (m.Code == 0)
            continue;
        RawMessage rm;
        rm.code = m.Code;
        rm.addressee = m.Destinataire;
        rm.payload.assign(m.Donnees.begin(), m.Donnees.end());
        rm.frameMode = haveHead ? head[1] : 0;
        received_.push_back(std::move(rm));
    }
}

RawMessage RawClient::next(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (received_.empty() && std::chrono::steady_clock::now() < end)
        platform::pumpEventsOnce();
    if (received_.empty()) {
        RawMessage none;
        // This code marks a timeout, and expect stops on it too.
        none.code = 0xFFFFFFFF;
        return none;
    }
    RawMessage m = std::move(received_.front());
    received_.pop_front();
    return m;
}

RawMessage RawClient::expect(std::uint32_t code, int timeoutMs)
{
    // timeoutMs bounds each wait for a message, not the whole search.
    for (;;) {
        RawMessage m = next(timeoutMs);
        if (m.code == code || m.code == 0xFFFFFFFF)
            return m;
        skipped.push_back(std::move(m));
    }
}

} // namespace qztest
