// The message table and dispatch of the communication component, without
// sockets: a small component whose transport records the frames it is given.
#include "messaging/CommunicationIp.h"

#include "messaging/TraceSimple.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Overrides the sending side, so outgoing frames pile up in trames and can be read back with
// relire, while table, dispatch and activation remain those of TCommunicationIp.
class Composant : public TCommunicationIp {
public:
    Composant() : TCommunicationIp(TransportTcp) {}
    std::string TextePortDistant() const override { return "0"; }
    // The disconnection message takes its addressee from here, which is why the activation test
    // finds {4, GP_Serveur} in the frame.
    TypeInfosEchange DestinationParDefaut() const override { return {4, GP_Serveur}; }

    std::vector<std::uint32_t> hosts;         // payload sizes that reached the host handler
    std::vector<TOctets> trames;              // frames handed to the transport
    bool activable = true;

protected:
    void EnvoyerDonnees(const TypeInfosEchange&, const TOctets& t) override { trames.push_back(t); }
    bool TraiterEnvoyerHost(const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t n,
                            const std::uint8_t*) override
    {
        hosts.push_back(n);
        return true;
    }
    // With activable at false the base class is not even called, which imitates a transport that
    // fails to start.
    bool ActiverCommunication() override { return activable && TCommunicationIp::ActiverCommunication(); }
};

// Reads a recorded frame back in the default exchange mode. The check is an EXPECT because a fatal
// ASSERT cannot be used in a function that returns a value.
TypeMessageRecu relire(const TOctets& trame)
{
    TBufferDynamique f;
    f.Ajouter(trame.data(), trame.size());
    TypeMessageRecu m;
    EXPECT_EQ(LireTrame(f, {}, m), TypeLectureTrame::Message);
    return m;
}

} // namespace

TEST(CommunicationIp, PayloadBoundsDecideDispatch)
{
    Composant c;
    // Longer than the largest size tried (362), so the pointer stays valid for each size
    // announced.
    const TOctets p(400, 1);
    // The result is true for each size, including those left out: a payload out of bounds is
    // ignored and is not a reason to stop reading.
    for (std::uint32_t n : {0u, 32u, 33u, 305u, 360u, 361u, 362u})
        EXPECT_TRUE(c.TraiterOrdreReseau({}, {}, CM_ENVOYER_HOST, p.data(), n));
    // 0 and 32 are too short and 362 too long; 33 and 361 are the ends of the accepted range.
    EXPECT_EQ(c.hosts, (std::vector<std::uint32_t>{33, 305, 360, 361}));

    // A declared maximum of 0xFFFFFFFF behaves as 0xA00000; long names are cut.
    c.DeclarerMessage(0x77, std::string(60, 'N'), 0, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(c.TrouverMessage(0x77)->Maximum, TAILLE_MAX_TRAME);
    // 60 letters come back as 50.
    EXPECT_EQ(c.NomMessage(0x77), std::string(50, 'N'));
    // A code that was never declared is named by its hexadecimal digits.
    EXPECT_EQ(c.NomMessage(0xABC), "ABC");
}

TEST(CommunicationIp, HandlersResultsAndExceptions)
{
    Composant c;
    std::vector<std::uint32_t> vus;
    // Adds the connection identifier to the code, so one number proves that both arrived: 0x10 +
    // 100 = 116 = 0x74.
    c.DeclarerMessage(0x10, "DIX", 0, 10, [&](const TypeAdresseSocket&, const TypeInfosEchange& d, std::uint32_t,
                                              const std::uint8_t*, std::uint32_t code) {
        vus.push_back(code + static_cast<std::uint32_t>(d.IdConnexion));
        return true;
    });
    c.DeclarerMessage(0x11, "ONZE", 0, 10, [&](auto&&...) -> bool { return false; });
    // An exception must not escape the dispatch; it is turned into false, the same result as a
    // handler that refuses.
    c.DeclarerMessage(0x12, "DOUZE", 0, 10, [&](auto&&...) -> bool { throw std::runtime_error("x"); });
    EXPECT_TRUE(c.TraiterOrdreReseau({}, {100, GP_Serveur}, 0x10, nullptr, 0));
    EXPECT_FALSE(c.TraiterOrdreReseau({}, {}, 0x11, nullptr, 0));
    EXPECT_FALSE(c.TraiterOrdreReseau({}, {}, 0x12, nullptr, 0));
    EXPECT_TRUE(c.TraiterOrdreReseau({}, {}, 0x13, nullptr, 0));   // unknown: ignored
    EXPECT_TRUE(c.TraiterOrdreReseau({}, {}, 0x10, nullptr, 11));  // too long: ignored
    // A single entry: the call announcing 11 bytes over a maximum of 10 never reached the handler,
    // so its null pointer was not read.
    EXPECT_EQ(vus, (std::vector<std::uint32_t>{0x74}));
}

TEST(CommunicationIp, ReadingAQueueDispatchesEachFrameOnceAndStopsOnFalse)
{
    Composant c;
    // Needed before any reading, since an inactive component leaves its queue alone.
    ASSERT_TRUE(c.Activer());
    std::vector<std::uint32_t> vus;
    bool arreter = false;
    // The three handlers share vus and arreter by reference, so the test can later make 0x11
    // return false without declaring anything again.
    for (std::uint32_t code : {0x10u, 0x11u, 0x12u})
        c.DeclarerMessage(code, "M", 0, 100, [&](const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t,
                                                  const std::uint8_t*, std::uint32_t k) {
            vus.push_back(k);
            return !(arreter && k == 0x11);
        });
    auto trame = [](std::uint32_t code) {
        const TOctets m = ConstruireMessage(code, {}, nullptr, 0);
        TOctets t;
        ConstruireTrame(m.data(), m.size(), t);
        return t;
    };
    TOctets flux;
    // The frame with code 0 has no handler: it must be consumed without trace and without blocking
    // those behind it.
    for (std::uint32_t code : {0x10u, 0u, 0x11u, 0x12u}) {
        const TOctets t = trame(code);
        flux.insert(flux.end(), t.begin(), t.end());
    }
    // Split in the middle of the third frame: two dispatched, then the rest.
    TBufferDynamique file;
    // Five bytes into the frame of 0x11, so the first read ends on an incomplete frame that has to
    // stay in the queue.
    const std::size_t coupe = trame(0x10).size() + trame(0).size() + 5;
    file.Ajouter(flux.data(), coupe);
    c.LireMessages(file, {}, {});
    EXPECT_EQ(vus, (std::vector<std::uint32_t>{0x10}));
    file.Ajouter(flux.data() + coupe, flux.size() - coupe);
    c.LireMessages(file, {}, {});
    EXPECT_EQ(vus, (std::vector<std::uint32_t>{0x10, 0x11, 0x12}));

    // A handler returning false leaves the frames behind it for the next read.
    vus.clear();
    arreter = true;
    file.Ajouter(flux.data(), flux.size());
    c.LireMessages(file, {}, {});
    // The frame whose handler returned false is itself consumed; the next read resumes at 0x12 and
    // does not repeat 0x11.
    EXPECT_EQ(vus, (std::vector<std::uint32_t>{0x10, 0x11}));
    arreter = false;
    c.LireMessages(file, {}, {});
    EXPECT_EQ(vus, (std::vector<std::uint32_t>{0x10, 0x11, 0x12}));
    EXPECT_TRUE(file.EstVide());

    // An inactive component reads nothing.
    c.Desactiver(MDA_Aucun);
    file.Ajouter(flux.data(), flux.size());
    c.LireMessages(file, {}, {});
    // Still three entries, although a full set of frames is waiting.
    EXPECT_EQ(vus.size(), 3u);
}

TEST(CommunicationIp, ActivationEventsAndDisconnectionMessage)
{
    Composant c;
    std::vector<std::string> ev;
    // Each event leaves a mark, so the list checks the order as well as the number of calls.
    c.SurRequeteActivation = [&](TCommunicationIp&) { ev.push_back("?A"); return true; };
    c.SurActivation = [&](TCommunicationIp&) { ev.push_back("A"); };
    c.SurDesactivation = [&](TCommunicationIp&) { ev.push_back("D"); };
    c.activable = false;
    EXPECT_FALSE(c.Activer());
    c.activable = true;
    EXPECT_TRUE(c.Activer());
    // An active component answers false before asking anything. The list below therefore has two
    // "?A", one from the failed start and one from the successful start.
    EXPECT_FALSE(c.Activer());
    EXPECT_EQ(ev, (std::vector<std::string>{"?A", "?A", "A"}));

    // Forced deactivation skips the request event.
    c.SurRequeteDesactivation = [&](TCommunicationIp&) { return false; };
    // The event refuses, so the component stays active and no message may leave.
    EXPECT_FALSE(c.Desactiver(MDA_Aucun));
    EXPECT_TRUE(c.trames.empty());
    EXPECT_TRUE(c.Desactiver(MDA_AdresseIpBlacklistee, true));
    ASSERT_EQ(c.trames.size(), 1u);
    const TypeMessageRecu m = relire(c.trames[0]);
    EXPECT_EQ(m.Code, CM_DECONNEXION);
    EXPECT_EQ(m.Destinataire, (TypeInfosEchange{4, GP_Serveur}));
    // Byte 0 is the cause, 7 here, and the last eight bytes are a double, 0 when no value is
    // given.
    EXPECT_EQ(m.Donnees, (TOctets{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ev.back(), "D");
}

TEST(CommunicationIp, SentMessagesAndHostRecord)
{
    Composant c;
    // Puts the identifier in byte 1, so the 9 found there later shows that the record was filled
    // for the addressee asked.
    c.RemplirHost = [](TCommunicationIp&, std::int32_t id, TypeHostClient& h) { h[1] = static_cast<std::uint8_t>(id); };
    c.EnvoyerHost({9, GP_Serveur});
    c.DemanderHost({9, GP_Serveur});
    c.EnvoyerDeconnexion({9, GP_Serveur}, MDA_AdresseIpBlacklistee, 46000.5);
    ASSERT_EQ(c.trames.size(), 3u);
    const TypeMessageRecu h = relire(c.trames[0]);
    EXPECT_EQ(h.Code, CM_ENVOYER_HOST);
    ASSERT_EQ(h.Donnees.size(), 305u);
    EXPECT_EQ(h.Donnees[1], 9);
    EXPECT_EQ(relire(c.trames[1]).Code, CM_DEMANDER_HOST);
    // 46000.5 lies between 2^15 and 2^16, so its exponent field is 1023 + 15 = 0x40E. With the
    // leading bits of its fraction the top four bytes are 40 E6 76 10, which travel in reverse
    // order.
    const TypeMessageRecu d = relire(c.trames[2]);
    // 46000.5 as an IEEE double, little-endian.
    EXPECT_EQ(TOctets(d.Donnees.begin() + 8, d.Donnees.end()), (TOctets{0, 0, 0, 0, 0x10, 0x76, 0xE6, 0x40}));
}
