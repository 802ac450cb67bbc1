// The service set to listen on "::", on the whole road (the loopback data
// server and the service as processes): it says where it listens and the
// address it publishes as a URL writes them, and it answers callers on
// IPv6 and on IPv4, each WSDL naming the address its caller reached.
#include "tests/shell/RouteSvcW.h"

#include <QTcpSocket>

namespace {

using namespace routesvcw;

class AdresseEcouteRoute : public RouteSvcW {};

// The answer to a GET of the WSDL without Host, sent to `adresse`.
std::string WsdlSansHote(const QHostAddress& adresse, std::uint16_t port)
{
    QTcpSocket s;
    s.connectToHost(adresse, port);
    if (!s.waitForConnected(qztest::DelaiGardeMs))
        return "not connected: " + s.errorString().toStdString();
    s.write("GET /wsdl HTTP/1.0\r\n\r\n");
    std::string recu;
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(qztest::DelaiGardeMs))
        recu += s.readAll().toStdString();
    return recu + s.readAll().toStdString();
}

} // namespace

TEST_F(AdresseEcouteRoute, ListeningOnEveryAddressIsSaidInBracketsAndTakesIPv6AndIPv4Callers)
{
    if (const std::string sansIPv6 = qztest::sansIPv6Bouclage(); !sansIPv6.empty())
        GTEST_SKIP() << sansIPv6 << ": the service cannot listen on \"::\" for an IPv6 caller";
    const fs::path d = dossier.path();
    platform::SettingsStore::setFolders((d / "u").string(), (d / "m").string());
    ASSERT_EQ(platform::SettingsStatus::Ok,
              platform::SettingsStore::writeString(platform::SettingsScope::User,
                                                   "Software\\Ostral Logiciels\\Quarzel\\Vozevod are", "AdresseIp",
                                                   "::"));
    platform::SettingsStore::setFolders("", "");
    ASSERT_NO_FATAL_FAILURE(demarrer());
    const std::string port = std::to_string(portHttp);
    EXPECT_EQ(svc->compter("\xC3\xA0 l'\xC3\xA9" "coute sur [::]:" + port + "\n"), 1) << svc->sortie;
    EXPECT_EQ(svc->compter("Service web publi\xC3\xA9 : http://[::]:" + port + "/wsdl\n"), 1) << svc->sortie;
    const struct {
        QHostAddress adresse;
        std::string nom; // in the WSDL's addresses
    } appelants[] = {{QHostAddress::LocalHostIPv6, "[::1]:" + port}, {QHostAddress::LocalHost, "127.0.0.1:" + port}};
    for (const auto& a : appelants) {
        SCOPED_TRACE(a.nom);
        const std::string reponse = WsdlSansHote(a.adresse, portHttp);
        EXPECT_TRUE(reponse.starts_with("HTTP/1.0 200 OK\r\n")) << reponse.substr(0, 200);
        EXPECT_NE(reponse.find("location=\"http://" + a.nom + "/"), std::string::npos) << reponse.substr(0, 200);
    }
}
