// What a SOAP caller is told when the data server does not answer its
// change in time, or goes away while it holds it, on the whole road (zeep,
// the service, the loopback data server as processes): a fault that says
// the connection was lost and the outcome is unknown, a line in the
// service's log, then a new connection and a base loaded again, on which
// each change gets its own answer.
#include "messaging/ParametresClientServeur.h"
#include "platform/SettingsStore.h"
#include "tests/shell/RouteSvcW.h"
#include "webservice/SvcWPrincipal.h"

namespace {

using namespace routesvcw;

const char* const Publie = "Service web publi";
// The operation code of a subject's creation.
const char* const CreationMatiere = "0x800E0100";

class ReponsesServeurRoute : public RouteSvcW {
protected:
    // The service's time limit of a request to the data server.
    void limiterRequetes(int ms)
    {
        const fs::path d = dossier.path();
        platform::SettingsStore::setFolders((d / "u").string(), (d / "m").string());
        ASSERT_EQ(platform::SettingsStatus::Ok,
                  platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                        ParametresClientServeur::CLE_REGISTRE, "DelaiRequeteSynchrone",
                                                        ms));
        platform::SettingsStore::setFolders("", "");
    }

    // The data server with these test options, then the service once it has
    // published.
    void demarrerAvec(const QStringList& options)
    {
        serveur = demarrerDonnees(graineDemo(), QStringList{"--verbose"} + options);
        svc = std::make_unique<Processus>(env);
        svc->p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
        ASSERT_TRUE(svc->attendre(Publie, 1, 60000)) << svc->sortie;
    }

    static qztest::AppelSoap creer(const std::string& libelle, const std::string& code)
    {
        return appel("PortMatieres", "CreerMatiere", {paire("ALibelle", texte(libelle)), paire("ACode", texte(code))});
    }

    // A text of the service's log as it writes it (UTF-8).
    static std::string enUtf8(const std::string& texte)
    {
        std::string r;
        for (unsigned char o : texte) {
            if (o < 0x80) {
                r += static_cast<char>(o);
            } else {
                r += static_cast<char>(0xC0 | (o >> 6));
                r += static_cast<char>(0x80 | (o & 0x3F));
            }
        }
        return r;
    }
};

} // namespace

// The first change is applied by the data server but answered after the
// service's time limit; the changes that follow it are answered in turn,
// after it, as a server busy with it would.
TEST_F(ReponsesServeurRoute, UneReponseTardiveNEstJamaisPrisePourCelleDuChangementSuivant)
{
    ASSERT_NO_FATAL_FAILURE(limiterRequetes(2000));
    ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-late-write", "5000", CreationMatiere}));

    const std::vector<std::string> r = lignesAppels("zeep", portHttp, {creer("Chant", "CHANT")});
    EXPECT_EQ(r[0], fauteTexte(TFicheSvcWPrincipal::TexteConnexionPerdue));
    // The log names the request and the SOAP operation.
    EXPECT_TRUE(svc->attendre(enUtf8("l'issue de la demande est inconnue."), 1, 30000)) << svc->sortie;
    EXPECT_NE(svc->sortie.find(enUtf8("Requ\xEAte 0x80")), std::string::npos) << svc->sortie;
    EXPECT_NE(svc->sortie.find(enUtf8("#CreerMatiere) : ") + enUtf8(TFicheSvcWPrincipal::TexteConnexionPerdue)),
              std::string::npos)
        << svc->sortie;

    // A new connection, the base loaded again: the next change has its own
    // answer, not the late one of the first.
    ASSERT_TRUE(svc->attendre(Publie, 2, 90000)) << svc->sortie;
    const std::vector<std::string> d = lignesAppels("zeep", portHttp, {creer("Danse", "DANSE")});
    ASSERT_EQ(d[0].find_first_not_of("0123456789"), std::string::npos) << d[0];
    const std::vector<std::string> l =
        lignesAppels("zeep", portHttp, {appel("PortMatieres", "LibelleMatiere", {paire("AMatiere", d[0])})});
    EXPECT_EQ(l[0], texte("Danse"));
    EXPECT_EQ(svc->p.state(), QProcess::Running) << svc->sortie;
}

// The data server goes away (killed) while it holds a change: the caller is
// told the connection was lost, then its connection closes; the service
// carries on.
TEST_F(ReponsesServeurRoute, LeServeurDisparaitPendantUnChangement)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-held-write", CreationMatiere}));
    QObject::connect(&serveur->p, &QProcess::readyRead, [this] {
        if (serveur->compter("is held") > 0 && serveur->p.state() == QProcess::Running)
            serveur->p.kill();
    });

    const std::vector<std::string> r = lignesAppels("zeep", portHttp, {creer("Chant", "CHANT")});
    EXPECT_EQ(r[0], fauteTexte(TFicheSvcWPrincipal::TexteConnexionPerdue));
    EXPECT_GE(serveur->compter("is held"), 1) << serveur->sortie;
    EXPECT_TRUE(svc->attendre(enUtf8("D\xE9" "connect\xE9 du serveur de donn\xE9" "es."), 1, 30000)) << svc->sortie;
    EXPECT_NE(svc->sortie.find(enUtf8("#CreerMatiere) : ") + enUtf8(TFicheSvcWPrincipal::TexteConnexionPerdue)),
              std::string::npos)
        << svc->sortie;
    EXPECT_EQ(svc->p.state(), QProcess::Running) << svc->sortie;
}
