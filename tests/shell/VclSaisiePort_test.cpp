#include "localisation/Traduction.h"
#include "runtime/SysUtils.h"
#include "shell/VclSaisiePort.h"
#include "tests/shell/MessagesRetenus.h"

#include <gtest/gtest.h>

#include <netdb.h>

TEST(VclSaisiePort, AnalyserPort)
{
    struct Cas {
        const char* texte;
        std::uint8_t resultat;
        int port;
    } cas[] = {
        {"49152", PortDynamique, 49152}, {"65535", PortDynamique, 65535}, {"49151", PortReserve, 49151},
        {"1", PortReserve, 1},           {"0", PortInvalide, 0},          {"65536", PortInvalide, 65536},
        {"-1", PortInvalide, -1},        {"pas-un-service-connu", ServiceInconnu, 1234},
    };
    for (const Cas& c : cas) {
        int port = 1234;
        EXPECT_EQ(AnalyserPort(c.texte, "tcp", 6, port), c.resultat) << c.texte;
        EXPECT_EQ(port, c.port) << c.texte;
    }
    // A service of the system's database: its port, a reserved one.
    if (getservbyname("ssh", "tcp")) {
        int port = 0;
        EXPECT_EQ(AnalyserPort("ssh", "tcp", 6, port), PortReserve);
        EXPECT_EQ(port, 22);
        // The second look-up names the protocol by its number, which the
        // services database does not know; without a protocol name any name
        // is unknown.
        port = 0;
        EXPECT_EQ(AnalyserPort("ssh", "", 6, port), ServiceInconnu);
        EXPECT_EQ(AnalyserPort("ssh", "", 0, port), ServiceInconnu);
        EXPECT_EQ(port, 0);
    }
}

TEST(VclSaisiePort, PortSaisiSansBlancsAvecSonMessage)
{
    qztest::MessagesRetenus messages;
    struct Cas {
        std::string texte;
        std::uint8_t protocole;
        bool accepte;
        std::string resultat;
        std::string message;
    } cas[] = {
        {"6 5 0 0 0", ProtocoleTcp, true, "65000", ""},
        {"49151", ProtocoleTcp, true, "49151", Format(TexteCle("VclSaisiePortFormatPortReserve"), {49151})},
        {" 0", ProtocoleUdp, false, "0", Format(TexteCle("VclSaisiePortFormatPortInvalide"), {0})},
        {"pas un service", ProtocoleTcp, true, "pasunservice",
         Format(TexteCle("VclSaisiePortFormatServiceNonTrouve"), {std::string("pasunservice")})},
        // Another protocol has no services: a name is unknown.
        {"ssh", 7, true, "ssh", Format(TexteCle("VclSaisiePortFormatServiceNonTrouve"), {std::string("ssh")})},
    };
    for (Cas& c : cas) {
        messages.Textes.clear();
        std::string texte = c.texte;
        EXPECT_EQ(VerifierPortSaisi(texte, c.protocole), c.accepte) << c.texte;
        EXPECT_EQ(texte, c.resultat);
        EXPECT_EQ(messages.Textes, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.texte;
    }
}
