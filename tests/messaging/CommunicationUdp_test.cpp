// Server discovery on loopback only: the client's broadcast destination is
// set to 127.0.0.1 and a small fake server answers on a UDP socket.
#include "messaging/CommunicationUdp.h"

#include "tests/messaging/PairTcp.h"
#include "tests/support/InterfaceEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using qztest::attendreQue;

namespace {

// Answers presence requests and host requests like a data server.
struct FauxServeur {
    platform::UdpSocket socket;
    bool repondre = true;
    bool ancienHost = false;
    std::vector<std::uint32_t> codes;
    TOctets presence;   // payload of the last presence request

    FauxServeur()
    {
        qztest::ensureCoreApplication();
        EXPECT_TRUE(socket.bind("127.0.0.1", 0));
        socket.onReadyRead = [this] { lire(); };
    }
    void envoyer(std::uint32_t code, const TOctets& p, std::uint32_t a, std::uint16_t port)
    {
        const TOctets m = ConstruireMessage(code, {0, GP_Client}, p.data(), p.size());
        TOctets t;
        ConstruireTrame(m.data(), m.size(), t);
        socket.sendTo(t.data(), t.size(), a, port);
    }
    TOctets host() const
    {
        TOctets h(ancienHost ? 360 : 361, 0);
        PoserChaineCourte(h.data(), "DEMO.SMP", 50);
        PoserChaineCourte(h.data() + 51, "salle 12", 30);
        if (ancienHost) {
            PoserU16(h.data() + 84, 49301);
        } else {
            PoserU16(h.data() + 83, 49300);
            TypeVersion v;
            v.Nom = "serveur";
            v.Parties = {6, 0, 7, 2};
            const std::string s = VersionEnOctets(v);
            std::copy(s.begin(), s.end(), h.begin() + 85);
            PoserU32(h.data() + 357, 17);
        }
        return h;
    }
    void lire()
    {
        std::vector<std::uint8_t> b(20000);
        while (socket.hasPendingDatagram()) {
            std::uint32_t a = 0;
            std::uint16_t port = 0;
            const long long n = socket.receiveFrom(b.data(), b.size(), a, port);
            if (n <= 0 || !repondre)
                continue;
            TBufferDynamique f;
            f.Ajouter(b.data(), static_cast<std::size_t>(n));
            TypeMessageRecu m;
            while (LireTrame(f, {}, m) == TypeLectureTrame::Message) {
                codes.push_back(m.Code);
                if (m.Code == CM_DEMANDER_PRESENCE) {
                    presence = m.Donnees;
                    envoyer(CM_SIGNALER_PRESENCE, {}, a, port);
                } else if (m.Code == CM_DEMANDER_HOST) {
                    envoyer(CM_ENVOYER_HOST, host(), a, port);
                }
            }
        }
    }
};

struct Decouverte : ::testing::Test {
    FauxServeur serveur;
    TCommunicationUdpClient udp;
    int modifications = 0;
    std::vector<std::int32_t> pertes;
    std::vector<TypeEnvoiHostServeur> hosts;

    void SetUp() override
    {
        udp.AdresseLocale = "127.0.0.1";
        udp.AdresseDiffusion = "127.0.0.1";
        udp.PortServeur = std::to_string(serveur.socket.localPort());
        udp.GenreApplication = GP_ServiceWeb;
        udp.NomApplication = "WEB";
        udp.DefinirDelais(40, 1000);
        udp.SurServeursModifies = [this](TCommunicationUdpClient&) { ++modifications; };
        udp.SurPerteConnexion = [this](std::int32_t id, std::int32_t) { pertes.push_back(id); };
        udp.SurReceptionHostServeur = [this](TCommunicationIp&, std::int32_t, const TypeEnvoiHostServeur& h) {
            hosts.push_back(h);
            return true;
        };
    }
};

} // namespace

TEST_F(Decouverte, FindsRefreshesAndDropsAServer)
{
    ASSERT_TRUE(udp.Activer());
    ASSERT_TRUE(attendreQue([&] { return !hosts.empty(); }));
    EXPECT_EQ(serveur.presence, (TOctets{GP_ServiceWeb, 3, 'W', 'E', 'B', 0, 0, 0, 0, 0, 0, 0}));
    auto serveurs = udp.Serveurs();
    ASSERT_EQ(serveurs.size(), 1u);
    const TypePairUdp& p = *serveurs[0];
    EXPECT_EQ(p.Id, 1);
    EXPECT_TRUE(p.HostConnu);
    EXPECT_EQ(p.NomServeur, "DEMO.SMP");
    EXPECT_EQ(p.Chaine, "salle 12");
    EXPECT_EQ(p.PortTcp, 49300);
    EXPECT_EQ(p.Version.Parties, (std::array<std::uint32_t, 4>{6, 0, 7, 2}));
    EXPECT_EQ(p.Adresse.Port, serveur.socket.localPort());
    EXPECT_EQ(LireI32(hosts[0].data() + HOST_SRV_VALEUR), 17);

    // Answers keep the peer for longer than its expiry delay: 35 more
    // presence requests at 40 ms span well over its 1,000 ms.
    const std::size_t demandes = serveur.codes.size() + 35;
    ASSERT_TRUE(attendreQue([&] { return serveur.codes.size() >= demandes; }));
    ASSERT_EQ(udp.Serveurs().size(), 1u);
    EXPECT_EQ(udp.Serveurs()[0]->Id, 1);
    EXPECT_TRUE(pertes.empty());

    // Silent: dropped, with the event; back: a new identifier.
    serveur.repondre = false;
    ASSERT_TRUE(attendreQue([&] { return udp.Serveurs().empty(); }));
    EXPECT_EQ(pertes, (std::vector<std::int32_t>{1}));
    const int avant = modifications;
    serveur.repondre = true;
    ASSERT_TRUE(attendreQue([&] { return !udp.Serveurs().empty() && udp.Serveurs()[0]->HostConnu; }));
    EXPECT_EQ(udp.Serveurs()[0]->Id, 2);
    EXPECT_GT(modifications, avant);

    udp.Desactiver(MDA_Aucun);
    EXPECT_TRUE(udp.Serveurs().empty());
    EXPECT_EQ(pertes, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(Decouverte, OlderHostRecordGivesTheSameEntryButVersionAndValue)
{
    serveur.ancienHost = true;
    ASSERT_TRUE(udp.Activer());
    ASSERT_TRUE(attendreQue([&] { return !hosts.empty(); }));
    const TypePairUdp& p = *udp.Serveurs()[0];
    EXPECT_EQ(p.NomServeur, "DEMO.SMP");
    EXPECT_EQ(p.Chaine, "salle 12");
    EXPECT_EQ(p.PortTcp, 49301);
    EXPECT_EQ(p.Version.Nom, "");
    EXPECT_EQ(p.Version.Parties, (std::array<std::uint32_t, 4>{7, 0, 0, 0}));
    // The record handed on is the current layout.
    EXPECT_EQ(LireU16(hosts[0].data() + HOST_SRV_PORT_TCP), 49301);
    EXPECT_EQ(LireI32(hosts[0].data() + HOST_SRV_VALEUR), 0);
    EXPECT_EQ(LireChaineCourte(hosts[0].data(), 50), "DEMO.SMP");
    EXPECT_EQ(VersionDepuisOctets(std::string_view(reinterpret_cast<const char*>(hosts[0].data()) + 85, 272)).Parties[0],
              7u);
    udp.Desactiver(MDA_Aucun);
}

TEST_F(Decouverte, OwnDatagramsAndRefusedPeersAreIgnored)
{
    // Every sender that is not ignored is asked about, and refused.
    std::vector<std::uint16_t> demandeurs;
    udp.SurRequeteConnexion = [&](TCommunicationIp&, const TypeAdresseSocket& a) {
        demandeurs.push_back(a.Port);
        return false;
    };
    udp.DefinirDelais(100000, 1000);
    udp.PortServeur = "0";   // nothing to the server while the own port is not known
    ASSERT_TRUE(udp.Activer());
    const std::uint16_t propre = udp.PortLocalEffectif();
    udp.PortServeur = std::to_string(propre);
    udp.DemanderPresence();   // comes back to this socket
    // A datagram of the server queued behind it shows when it was read.
    serveur.envoyer(CM_SIGNALER_PRESENCE, {}, 0x7F000001, propre);
    ASSERT_TRUE(attendreQue([&] { return !demandeurs.empty(); }));
    EXPECT_EQ(demandeurs, std::vector<std::uint16_t>{serveur.socket.localPort()}) << "the own datagram is ignored";
    EXPECT_TRUE(udp.Serveurs().empty());

    // A refused sender creates nothing, the answer to a request included.
    udp.PortServeur = std::to_string(serveur.socket.localPort());
    udp.DemanderPresence();
    ASSERT_TRUE(attendreQue([&] { return demandeurs.size() == 2; }));
    EXPECT_TRUE(udp.Serveurs().empty());
    udp.Desactiver(MDA_Aucun);
}

TEST_F(Decouverte, StoppingFromTheHostHandlerIsSafe)
{
    // As the data client does when it connects over TCP to the server found.
    udp.SurReceptionHostServeur = [this](TCommunicationIp& c, std::int32_t, const TypeEnvoiHostServeur& h) {
        hosts.push_back(h);
        c.Desactiver(MDA_Aucun);
        return true;
    };
    ASSERT_TRUE(udp.Activer());
    ASSERT_TRUE(attendreQue([&] { return !udp.Actif(); }));
    EXPECT_EQ(hosts.size(), 1u);
    EXPECT_TRUE(udp.Serveurs().empty());
    EXPECT_EQ(pertes, (std::vector<std::int32_t>{1}));
}

// A local port that cannot be resolved is told to the user through the
// user-interface service, and the activation fails.
TEST_F(Decouverte, AnUnknownLocalPortIsShownToTheUser)
{
    qztest::InterfaceEssai ui;
    udp.PortLocal = "port-qui-n-existe-pas";
    EXPECT_FALSE(udp.Activer());
    ASSERT_EQ(ui.appels.size(), 1u);
    EXPECT_EQ(ui.appels[0].genre, "message");
    EXPECT_EQ(ui.appels[0].boutons, MDBOk);
    EXPECT_EQ(ui.appels[0].texte,
              "R\xE9solution du port udp 'port-qui-n-existe-pas' impossible. V\xE9rifier la configuration r\xE9seau.");
}
