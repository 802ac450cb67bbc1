// The base stream refused by the data server, or never answered, at
// start-up, on the whole road (the loopback data server and the service as
// processes, zeep): the service logs which stream and how long it waited,
// closes the connection, connects again after its back-off delay, asks
// again and, once the server serves the stream, publishes the base.
#include "tests/shell/RouteSvcW.h"

namespace {

using namespace routesvcw;

class FluxBaseRoute : public RouteSvcW {
protected:
    // The data server with these test options, then the service.
    void demarrerAvec(const QStringList& options)
    {
        serveur = demarrerDonnees(graineDemo(), QStringList{"--verbose"} + options);
        svc = std::make_unique<Processus>(env);
        svc->p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
    }

    // Published, and it answers a read.
    void verifierPublication()
    {
        ASSERT_TRUE(svc->attendre("Service web publi", 1, qztest::DelaiGardeMs)) << svc->sortie;
        const std::vector<std::string> r = lignesAppels("zeep", portHttp, {appel("PortMatieres", "NombreMatieres")});
        EXPECT_FALSE(r[0].empty() || r[0].find_first_not_of("0123456789") != std::string::npos) << r[0];
        EXPECT_EQ(svc->p.state(), QProcess::Running) << svc->sortie;
    }
};

} // namespace

TEST_F(FluxBaseRoute, UnFluxRefuseEstDemandeDeNouveauApresUneReconnexion)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-refused-stream", "2"}));
    ASSERT_NO_FATAL_FAILURE(verifierPublication());
    EXPECT_EQ(serveur->compter("the base stream request is refused"), 2) << serveur->sortie;
    // Each refusal is logged with the stream it concerns, and followed by a
    // new connection after the back-off delay.
    EXPECT_EQ(svc->compter("Flux de la base refus\xC3\xA9 par le serveur de donn\xC3\xA9" "es"), 2) << svc->sortie;
    EXPECT_GE(svc->compter("Nouvelle tentative de connexion dans "), 2) << svc->sortie;
    EXPECT_EQ(svc->compter("Connect\xC3\xA9 en tant que ABC"), 3) << svc->sortie;
}

TEST_F(FluxBaseRoute, UnFluxSansReponseEstAbandonneALaFinDuDelai)
{
    // The first base stream alone has a short limit: the one served later
    // keeps its own.
    ASSERT_NO_FATAL_FAILURE(limiterPremiereAttente("flux de la base (0x50001)", 1500));
    ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-unanswered-stream", "1"}));
    ASSERT_NO_FATAL_FAILURE(verifierPublication());
    EXPECT_EQ(serveur->compter("the base stream request is left unanswered"), 1) << serveur->sortie;
    EXPECT_EQ(svc->compter("Flux de la base : rien re\xC3\xA7u du serveur de donn\xC3\xA9" "es depuis "), 1)
        << svc->sortie;
    EXPECT_GE(svc->compter("Nouvelle tentative de connexion dans "), 1) << svc->sortie;
    EXPECT_EQ(svc->compter("Connect\xC3\xA9 en tant que ABC"), 2) << svc->sortie;
}
