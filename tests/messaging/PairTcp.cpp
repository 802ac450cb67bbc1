/*
 * Plays one end of a TCP conversation for the transport tests. Arriving bytes are kept raw in
 * octets and also queued, and complete frames are decoded from that queue into recus and handed to
 * surMessage. Outgoing messages are built, framed, put in the send mode and written, pumping
 * events while bytes remain.
 */
#include "tests/messaging/PairTcp.h"

#include "tests/support/TestSupport.h"

namespace qztest {

PairTcp::PairTcp()
{
    ensureCoreApplication();
    serveur_.listen("127.0.0.1", 0);
    serveur_.onNewConnection = [this] {
        auto s = serveur_.nextPendingConnection();
        // Only the first connection is kept; a later one is destroyed when s goes out of scope.
        if (!s || socket_)
            return;
        socket_ = std::move(s);
        socket_->onReadyRead = [this] { lisible(); };
        socket_->onDisconnected = [this] { ferme_ = true; };
        // Bytes may have arrived before onReadyRead was set.
        lisible();
    };
}

void PairTcp::lisible()
{
    while (socket_->bytesAvailable() > 0) {
        TOctets b(socket_->bytesAvailable());
        const long long n = socket_->receive(b.data(), b.size());
        if (n <= 0)
            break;
        b.resize(static_cast<std::size_t>(n));
        octets.insert(octets.end(), b.begin(), b.end());
        file_.Ajouter(b.data(), b.size());
    }
    for (;;) {
        std::uint8_t tete[2] = {0, 0};
        // The head is peeked at and put back: its second byte, the mode, is wanted for modeTrame,
        // and LireTrame must still find the whole frame.
        file_.Marquer();
        const bool aTete = file_.Lire(tete, 2);
        file_.Annuler();
        TypeMessageRecu m;
        if (LireTrame(file_, modeReception, m) != TypeLectureTrame::Message)
            return;
        MessagePair mp{m.Code, m.Destinataire, m.Donnees, aTete ? tete[1] : std::uint8_t(0)};
        // The callback gets the local copy, so its reference stays valid even if recus grows
        // meanwhile.
        recus.push_back(mp);
        if (surMessage)
            surMessage(mp);
    }
}

void PairTcp::envoyer(std::uint32_t code, const TOctets& charge, TypeInfosEchange dest)
{
    const TOctets m = ConstruireMessage(code, dest, charge.data(), charge.size());
    TOctets t;
    ConstruireTrame(m.data(), m.size(), t);
    envoyerBrut(AppliquerModeEnvoi(t, modeEnvoi));
}

void PairTcp::envoyerBrut(const TOctets& b)
{
    if (!socket_)
        return;
    std::size_t fait = 0;
    while (fait < b.size() && socket_->isConnected()) {
        fait += socket_->send(b.data() + fait, b.size() - fait);
        if (fait < b.size())
            platform::pumpEventsOnce();
    }
}

void PairTcp::fermer()
{
    if (!socket_)
        return;
    socket_->flush(DelaiGardeMs);   // what was written leaves before the close
    socket_->close();
}

std::optional<MessagePair> PairTcp::attendre(std::uint32_t code, std::size_t depuis, int delaiMs)
{
    std::optional<MessagePair> trouve;
    attendreQue(
        [&] {
            // A caller can pass an earlier recus.size() as depuis to ignore older messages.
            for (std::size_t i = depuis; i < recus.size(); ++i)
                if (recus[i].code == code) {
                    trouve = recus[i];
                    return true;
                }
            return false;
        },
        delaiMs);
    return trouve;
}

std::size_t PairTcp::compter(std::uint32_t code) const
{
    std::size_t n = 0;
    for (const auto& m : recus)
        n += m.code == code;
    return n;
}

} // namespace qztest
