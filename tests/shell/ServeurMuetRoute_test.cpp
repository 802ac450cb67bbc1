// A data server that falls silent at one step of the connection, on the
// whole road (the loopback data server and the service as processes, zeep):
// the service logs the step it waited for, closes the connection, connects
// again after its back-off delay, reads the base over the new connection
// and only then publishes it again; no limit armed for the silent
// connection touches the new one. And the road of a reload whose
// base-closing signal is left unanswered.
#include "tests/shell/RouteSvcW.h"

#include <chrono>
#include <span>

namespace {

using namespace routesvcw;

// The limit of the silent step: short, so that it costs seconds. The steps
// the server answers keep their own limits (a minute and more), however
// long a busy machine makes them.
constexpr int Limite = 3000;

// A step at which the loopback server falls silent, the service's name of
// the step it awaits there, and the service's line when it gives up.
struct EtapeMuette {
    const char* etape;
    const char* attente;
    std::string ligne;
};

const std::string Fermee = " ; la connexion est ferm\xC3\xA9" "e.";

// The steps of the connection up to the login, then the exchanges after it:
// two suites, which run side by side.
const EtapeMuette EtapesConnexion[] = {
    {"accepted", "identifiant de connexion (0x110002)", ": identifiant de connexion (0x110002)" + Fermee},
    {"host", "fiche du serveur (0x6)", ": fiche du serveur (0x6)" + Fermee},
    {"identification", "identification (0x40101)", ": identification (0x40101)" + Fermee},
    {"authentication", "authentification (0x40103)", ": authentification (0x40103)" + Fermee},
    {"login", "login (0x40001)", ": login (0x40001)" + Fermee},
};
const EtapeMuette EtapesApresLogin[] = {
    {"profiles", "liste des profils serveur (0xD0001)",
     "Liste des profils serveur non re\xC3\xA7ue : pas de fin de liste du serveur de donn\xC3\xA9" "es"},
    {"users", "informations utilisateurs (0x10002)",
     "Informations utilisateurs non re\xC3\xA7ue : pas de fin de liste du serveur de donn\xC3\xA9" "es"},
    {"base-stream", "flux de la base (0x50001)",
     "Flux de la base : rien re\xC3\xA7u du serveur de donn\xC3\xA9" "es depuis "},
    {"user-stream", "flux des informations utilisateur (0x50001)",
     "Flux des informations utilisateur : rien re\xC3\xA7u du serveur de donn\xC3\xA9" "es depuis "},
};

class ServeurMuetRoute : public RouteSvcW {
protected:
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
        ASSERT_TRUE(svc->attendre(ligne, 1, qztest::DelaiGardeMs)) << svc->sortie;
        // Whatever was armed for the silent connection was armed before
        // its line, for at most the limit.
        const auto echeance = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * Limite);
        ASSERT_TRUE(svc->attendre("Service web publi", 1 + publicationsAvant, qztest::DelaiGardeMs)) << svc->sortie;
        const std::size_t perte = position(ligne);
        const std::size_t chargee = position("Base charg\xC3\xA9" "e", perte);
        ASSERT_NE(chargee, std::string::npos) << "the base read over the new connection\n" << svc->sortie;
        EXPECT_NE(position("Service web publi", chargee), std::string::npos)
            << "published once the base was read\n" << svc->sortie;
        EXPECT_GE(svc->compter("Nouvelle tentative de connexion dans "), 1) << svc->sortie;

        // What was armed for the silent connection had its time: the new
        // one is still there, and answers with data of the base.
        const int connexions = svc->compter("Connexion au serveur de donn");
        const auto reste = echeance - std::chrono::steady_clock::now();
        if (reste.count() > 0)
            platform::MessageLoop::runUntil(
                [] { return false; },
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(reste).count()));
        EXPECT_EQ(svc->compter("Connexion au serveur de donn"), connexions) << svc->sortie;
        const std::vector<std::string> r = lignesAppels("zeep", portHttp, {appel("PortMatieres", "NombreMatieres")});
        EXPECT_TRUE(estCle(r[0])) << r[0] << "\n" << svc->sortie;
        EXPECT_EQ(svc->p.state(), QProcess::Running) << svc->sortie;
    }

    // Each step in turn: the service gives it up at its own limit, then
    // connects again and publishes.
    void verifierEtapes(std::span<const EtapeMuette> etapes)
    {
        const std::string sansReponse = "Sans r\xC3\xA9ponse du serveur de donn\xC3\xA9" "es depuis ";
        for (const EtapeMuette& c : etapes) {
            SCOPED_TRACE(c.etape);
            ASSERT_NO_FATAL_FAILURE(limiterPremiereAttente(c.attente, Limite));
            ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-mute-at", c.etape}));
            ASSERT_NO_FATAL_FAILURE(verifierReprise(c.ligne));
            EXPECT_EQ(serveur->compter("falls silent"), 1) << serveur->sortie;
            if (c.ligne.starts_with(": ")) {
                EXPECT_NE(position(sansReponse), std::string::npos) << svc->sortie;
            }
            // The start of the wait was logged, with the step's own limit; the
            // steps before it kept theirs.
            EXPECT_NE(position("En attente du serveur de donn\xC3\xA9" "es : " + std::string(c.attente) + ", limite " +
                               std::to_string(Limite) + " ms."),
                      std::string::npos)
                << svc->sortie;
            EXPECT_NE(position("En attente du serveur de donn\xC3\xA9" "es : connexion TCP, limite 60000 ms."),
                      std::string::npos)
                << svc->sortie;
            // Exactly one step was given up: the silent one.
            EXPECT_EQ(svc->compter("Nouvelle tentative de connexion dans "), 1) << svc->sortie;
            svc.reset();
            serveur.reset();
        }
    }

    int publicationsAvant = 0;
};

class ServeurMuetApresLoginRoute : public ServeurMuetRoute {};

} // namespace

TEST_F(ServeurMuetRoute, UneEtapeSansReponseEstAbandonneeEtLaConnexionReprendDuDebut)
{
    verifierEtapes(EtapesConnexion);
}

TEST_F(ServeurMuetApresLoginRoute, UneEtapeSansReponseEstAbandonneeEtLaConnexionReprendDuDebut)
{
    verifierEtapes(EtapesApresLogin);
}

// Published; the server pushes an order the service refuses, so the base
// is loaded again; the loaded base's closing signal is left unanswered:
// the wait's limit closes the connection, the base that came is not read,
// and the next connection reads its own before the service answers again.
TEST_F(ServeurMuetRoute, UnePertePendantUnRechargementRepartDUneBaseLueSurLaNouvelleConnexion)
{
    ASSERT_NO_FATAL_FAILURE(limiterPremiereAttente("signal de fermeture de la base (0x80001)", Limite));
    ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-refused-order", "--test-mute-at", "base-closing"}));
    ASSERT_TRUE(svc->attendre("Service web publi", 1, qztest::DelaiGardeMs)) << svc->sortie;
    publicationsAvant = 1;
    ASSERT_NO_FATAL_FAILURE(verifierReprise("Message d'administration 0x80001 : pas de r\xC3\xA9ponse"));
    EXPECT_EQ(serveur->compter("pushing a modification order of unknown kind 7"), 1) << serveur->sortie;
    EXPECT_EQ(svc->compter("Base re\xC3\xA7ue sur une connexion perdue"), 1) << svc->sortie;
}

// The server refuses the identification or the authentication (a non-zero
// status): the refusal is logged at once, naming the step and the status,
// and takes the road of a refused login: the service ends with the status
// of a refusal that needs the operator. It is never taken for silence: a
// service that let the refusal go by would wait out the step's limit,
// here one far beyond what the answer takes on a busy machine, and then
// log the step left unanswered; the test ends at the first of the two
// (not at the hang guard) and says which.
TEST_F(ServeurMuetRoute, UneEtapeDuLoginRefuseeSuitLaRouteDUnLoginRefuse)
{
    constexpr int LimiteRefus = 20000;
    const struct {
        const char* etape;
        const char* attente;
        std::string ligne;
    } cas[] = {
        {"identification", "identification (0x40101)", "\xC3\xA0 l'identification (0x40101) (statut 3)."},
        {"authentication", "authentification (0x40103)", "\xC3\xA0 l'authentification (0x40103) (statut 3)."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.etape);
        ASSERT_NO_FATAL_FAILURE(limiterPremiereAttente(c.attente, LimiteRefus));
        svc.reset();
        serveur.reset();
        demarrerAvec({"--test-refused-step", c.etape, "3"});
        ASSERT_TRUE(platform::MessageLoop::runUntil(
            [&] { return svc->p.state() == QProcess::NotRunning || svc->compter("Sans r\xC3\xA9ponse") > 0; },
            qztest::DelaiGardeMs))
            << svc->sortie;
        svc->lireSortie();
        ASSERT_EQ(position("Sans r\xC3\xA9ponse"), std::string::npos)
            << "the refusal was taken for silence: the step waited out its limit\n" << svc->sortie;
        EXPECT_EQ(svc->p.exitCode(), 78) << svc->sortie;
        EXPECT_NE(position("Connexion refus\xC3\xA9" "e par le serveur de donn\xC3\xA9" "es " + c.ligne),
                  std::string::npos)
            << svc->sortie;
        EXPECT_NE(position("n'accepte pas les identifiants du service"), std::string::npos) << svc->sortie;
        EXPECT_GE(serveur->compter("step refused with status 3 (test)"), 1) << serveur->sortie;
    }
}
