// A data server that falls silent at one step of the connection, on the
// whole road (the loopback data server and the service as processes, zeep):
// the service logs the step it waited for, closes the connection, connects
// again after its back-off delay, reads the base over the new connection
// and only then publishes it again; no limit armed for the silent
// connection touches the new one. And the road of a reload whose
// base-closing signal is left unanswered.
#include "messaging/ParametresClientServeur.h"
#include "platform/SettingsStore.h"
#include "tests/shell/RouteSvcW.h"

namespace {

using namespace routesvcw;

// The limits of the run: short, so that a silent step costs seconds.
constexpr int Limite = 3000;

class ServeurMuetRoute : public RouteSvcW {
protected:
    // Every limit of the service's waits on the data server.
    void limiter(int ms)
    {
        const fs::path d = dossier.path();
        platform::SettingsStore::setFolders((d / "u").string(), (d / "m").string());
        for (const char* nom : {"DelaiConnexion", "DelaiRequeteSynchrone", "DelaiStream"})
            ASSERT_EQ(platform::SettingsStatus::Ok,
                      platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                            ParametresClientServeur::CLE_REGISTRE, nom, ms));
        platform::SettingsStore::setFolders("", "");
    }

    void demarrerAvec(const QStringList& options)
    {
        serveur = demarrerDonnees(graineDemo(), QStringList{"--verbose"} + options);
        svc = std::make_unique<Processus>(env);
        svc->p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
    }

    // Where `texte` is in the service's log from `depuis` (npos: nowhere).
    std::size_t position(const std::string& texte, std::size_t depuis = 0) const
    {
        return svc->sortie.find(texte, depuis);
    }

    // After the line of the silent step: the base loaded, then published
    // again, and a call answered with data of the base.
    void verifierReprise(const std::string& ligne)
    {
        ASSERT_TRUE(svc->attendre(ligne, 1, 120000)) << svc->sortie;
        ASSERT_TRUE(svc->attendre("Service web publi", 1 + publicationsAvant, 120000)) << svc->sortie;
        const std::size_t perte = position(ligne);
        const std::size_t chargee = position("Base charg\xC3\xA9" "e", perte);
        ASSERT_NE(chargee, std::string::npos) << "the base read over the new connection\n" << svc->sortie;
        EXPECT_NE(position("Service web publi", chargee), std::string::npos)
            << "published once the base was read\n" << svc->sortie;
        EXPECT_GE(svc->compter("Nouvelle tentative de connexion dans "), 1) << svc->sortie;
        const std::vector<std::string> r = lignesAppels("zeep", portHttp, {appel("PortMatieres", "NombreMatieres")});
        EXPECT_TRUE(estCle(r[0])) << r[0] << "\n" << svc->sortie;

        // What was armed for the silent connection had its time: the new
        // one is still there, still answering.
        const int connexions = svc->compter("Connexion au serveur de donn");
        platform::MessageLoop::runUntil([] { return false; }, 2 * Limite);
        EXPECT_EQ(svc->compter("Connexion au serveur de donn"), connexions) << svc->sortie;
        const std::vector<std::string> n = lignesAppels("zeep", portHttp, {appel("PortMatieres", "NombreMatieres")});
        EXPECT_EQ(n[0], r[0]) << svc->sortie;
        EXPECT_EQ(svc->p.state(), QProcess::Running) << svc->sortie;
    }

    int publicationsAvant = 0;
};

} // namespace

TEST_F(ServeurMuetRoute, UneEtapeSansReponseEstAbandonneeEtLaConnexionReprendDuDebut)
{
    const std::string sansReponse = "Sans r\xC3\xA9ponse du serveur de donn\xC3\xA9" "es depuis ";
    const std::string fermee = " ; la connexion est ferm\xC3\xA9" "e.";
    const struct {
        const char* etape;   // of the loopback server
        std::string ligne;   // the service's line
    } cas[] = {
        {"accepted", ": identifiant de connexion (0x110002)" + fermee},
        {"host", ": fiche du serveur (0x6)" + fermee},
        {"identification", ": identification (0x40101)" + fermee},
        {"authentication", ": authentification (0x40103)" + fermee},
        {"login", ": login (0x40001)" + fermee},
        {"profiles", "Liste des profils serveur non re\xC3\xA7ue : pas de fin de liste du serveur de donn\xC3\xA9" "es"},
        {"users", "Informations utilisateurs non re\xC3\xA7ue : pas de fin de liste du serveur de donn\xC3\xA9" "es"},
        {"base-stream", "Flux de la base : rien re\xC3\xA7u du serveur de donn\xC3\xA9" "es depuis "},
        {"user-stream", "Flux des informations utilisateur : rien re\xC3\xA7u du serveur de donn\xC3\xA9" "es depuis "},
    };
    ASSERT_NO_FATAL_FAILURE(limiter(Limite));
    for (const auto& c : cas) {
        SCOPED_TRACE(c.etape);
        ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-mute-at", c.etape}));
        ASSERT_NO_FATAL_FAILURE(verifierReprise(c.ligne));
        EXPECT_EQ(serveur->compter("falls silent"), 1) << serveur->sortie;
        if (c.ligne.starts_with(": ")) {
            EXPECT_NE(position(sansReponse), std::string::npos) << svc->sortie;
        }
        // The start of the wait was logged, with its limit.
        EXPECT_NE(position("En attente du serveur de donn\xC3\xA9" "es : "), std::string::npos) << svc->sortie;
        svc.reset();
        serveur.reset();
    }
}

// Published; the server pushes an order the service refuses, so the base
// is loaded again; the loaded base's closing signal is left unanswered:
// the wait's limit closes the connection, the base that came is not read,
// and the next connection reads its own before the service answers again.
TEST_F(ServeurMuetRoute, UnePertePendantUnRechargementRepartDUneBaseLueSurLaNouvelleConnexion)
{
    ASSERT_NO_FATAL_FAILURE(limiter(Limite));
    ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-refused-order", "--test-mute-at", "base-closing"}));
    ASSERT_TRUE(svc->attendre("Service web publi", 1, 120000)) << svc->sortie;
    publicationsAvant = 1;
    ASSERT_NO_FATAL_FAILURE(verifierReprise("Message d'administration 0x80001 : pas de r\xC3\xA9ponse"));
    EXPECT_EQ(serveur->compter("pushing a modification order of unknown kind 7"), 1) << serveur->sortie;
    EXPECT_EQ(svc->compter("Base re\xC3\xA7ue sur une connexion perdue"), 1) << svc->sortie;
}

// The server refuses the identification or the authentication (a non-zero
// status): the refusal is logged at once, naming the step and the status,
// and takes the road of a refused login: the service ends with the status
// of a refusal that needs the operator. It is never taken for silence (the
// limit of the step is out of reach of the run).
TEST_F(ServeurMuetRoute, UneEtapeDuLoginRefuseeSuitLaRouteDUnLoginRefuse)
{
    ASSERT_NO_FATAL_FAILURE(limiter(3600000));
    const struct {
        const char* etape;
        std::string ligne;
    } cas[] = {
        {"identification", "\xC3\xA0 l'identification (0x40101) (statut 3)."},
        {"authentication", "\xC3\xA0 l'authentification (0x40103) (statut 3)."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.etape);
        svc.reset();
        serveur.reset();
        demarrerAvec({"--test-refused-step", c.etape, "3"});
        ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc->p.state() == QProcess::NotRunning; },
                                                    qztest::DelaiGardeMs))
            << svc->sortie;
        svc->lireSortie();
        EXPECT_EQ(svc->p.exitCode(), 78) << svc->sortie;
        EXPECT_NE(position("Connexion refus\xC3\xA9" "e par le serveur de donn\xC3\xA9" "es " + c.ligne),
                  std::string::npos)
            << svc->sortie;
        EXPECT_NE(position("n'accepte pas les identifiants du service"), std::string::npos) << svc->sortie;
        EXPECT_EQ(position("Sans r\xC3\xA9ponse"), std::string::npos) << svc->sortie;
        EXPECT_GE(serveur->compter("step refused with status 3 (test)"), 1) << serveur->sortie;
    }
}
