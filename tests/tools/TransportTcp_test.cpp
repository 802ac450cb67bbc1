// The TCP client transport against the loopback data server: connection
// identifier, host records and version, as the data client's connection
// starts.
#include "messaging/CommunicationTcp.h"
#include "tools/loopback/Server.h"

#include "platform/SocketTimer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

using qztest::attendreQue;

TEST(TransportTcp, ConnectsToTheLoopbackDataServer)
{
    qztest::ensureCoreApplication();
    loopback::Server serveur;
    // Port 0 lets the system pick a free port, so the real one can be read only after listening.
    ASSERT_TRUE(serveur.listen(0));
    TCommunicationTcpClient tcp;
    tcp.PortServeur = std::to_string(serveur.port());
    // The spaces are deliberate: the connection must succeed with them around the address.
    tcp.AdresseServeur = " 127.0.0.1 ";
    tcp.GenreApplication = GP_ServiceWeb;
    TypeVersion vue;
    tcp.VerificationVersion = [&](TCommunicationTcpClient&, const TypeVersion& v) {
        vue = v;
        return true;
    };
    std::optional<TypeEnvoiHostServeur> host;
    tcp.SurReceptionHostServeur = [&](TCommunicationIp&, std::int32_t, const TypeEnvoiHostServeur& h) {
        host = h;
        return true;
    };
    ASSERT_TRUE(tcp.Activer());
    // The host record arrives after Activer has returned. Waiting for it also guards the later
    // read of host, which would be undefined while empty.
    ASSERT_TRUE(attendreQue([&] { return host.has_value(); }));
    EXPECT_GT(tcp.IdConnexion(), 0);
    EXPECT_EQ(vue.Parties[0], 6u);
    EXPECT_EQ(vue.Parties[1], 0u);
    EXPECT_EQ(vue.Parties[2], 7u);
    EXPECT_NE(LireI32(host->data() + HOST_SRV_VALEUR), 0);
    EXPECT_EQ(serveur.connections().size(), 1u);
    tcp.Desactiver(MDA_Silencieux);
    // The server learns of the disconnection only later, so its list is waited for rather than
    // read at once.
    EXPECT_TRUE(attendreQue([&] { return serveur.connections().empty(); }));
}

