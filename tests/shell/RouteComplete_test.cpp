// The whole road, as processes: the loopback data server with its sample
// seed, the web service connected to it as a service; a real SOAP client
// (zeep) calls Version over Basic authentication once the base is
// published; the data server stops (the HTTP server stops with it) and
// comes back (the service reconnects and publishes again). While it waits
// in the editing state the service uses no CPU time.
#include "platform/MessageLoop.h"
#include "platform/SettingsStore.h"
#include "localisation/Traduction.h"
#include "runtime/SysUtils.h"
#include "shell/Identifiants.h"
#include "tests/shell/RouteSvcW.h"
#include "tests/support/AppelsSoap.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/SeedGenerator.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;

bool zeepDisponible()
{
    QProcess p;
    p.start("/usr/bin/python3", {"-c", "import zeep"});
    return p.waitForFinished(qztest::DelaiGardeMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

using routesvcw::Processus;
using routesvcw::faute;
using routesvcw::fauteRefus;
using routesvcw::paire;

// CPU time (user + system) of a process, in clock ticks.
long long tempsCpu(qint64 pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string texte((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto fin = texte.rfind(')');
    if (fin == std::string::npos)
        return -1;
    std::istringstream champs(texte.substr(fin + 2));
    std::string champ;
    long long utime = 0, stime = 0;
    // Fields after the name start at the state (3rd field); utime and stime
    // are the 14th and 15th.
    for (int i = 3; i <= 15 && champs >> champ; ++i) {
        if (i == 14)
            utime = std::stoll(champ);
        if (i == 15)
            stime = std::stoll(champ);
    }
    return utime + stime;
}

bool portOuvert(std::uint16_t port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(qztest::DelaiGardeMs);
}

class RouteComplete : public routesvcw::RouteSvcW {
protected:
    virtual bool zeepNecessaire() const { return true; }
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        if (zeepNecessaire() && !zeepDisponible())
            GTEST_SKIP() << "python3 with zeep is not installed (scripts/install-deps)";
        preparer();
    }

    // Calls Version with zeep; the answer's line, or "" with the error.
    std::string appelerVersion(std::string& erreur)
    {
        qztest::SortieAppelsSoap s = qztest::AppelerSoap("zeep", portHttp, "ABC", "SECRET", {{"PortAdmin", "Version"}});
        erreur = s.Erreurs;
        if (s.Code != 0 || s.Lignes.size() != 1)
            return {};
        return s.Lignes[0];
    }
};

const char* const Publie = "Service web publi";
const char* const Arrete = "Service web arr";

// The road without the SOAP client.
class RouteCompleteSansClientSoap : public RouteComplete {
protected:
    bool zeepNecessaire() const override { return false; }
};

} // namespace

TEST_F(RouteCompleteSansClientSoap, OrdreRefuseJournaliseEtBaseRechargee)
{
    auto serveur = demarrerDonnees(graineDemo(), {"--test-refused-order"});
    Processus svc(env);
    svc.p.start(QString::fromStdString(service.string()), {"DEMO", "-svc", "--verbose"});
    // The server pushes an order that the places table refuses once the base
    // is loaded: the refusal is logged with what was refused, and the base
    // is loaded again from the server.
    ASSERT_TRUE(svc.attendre("Ordre de modification refus", 1, qztest::DelaiGardeMs)) << svc.sortie;
    EXPECT_NE(svc.sortie.find("table 6 (.LIE), genre 7, identifiant 36 : "), std::string::npos) << svc.sortie;
    ASSERT_TRUE(svc.attendre("La base ne correspond plus", 1, qztest::DelaiGardeMs)) << svc.sortie;
    ASSERT_TRUE(svc.attendre("Base charg", 2, qztest::DelaiGardeMs)) << svc.sortie;
    // Then the web service is published on the base just loaded.
    const auto rechargee = svc.sortie.rfind("Base charg");
    ASSERT_TRUE(platform::MessageLoop::runUntil(
        [&] { return svc.sortie.find(Publie, rechargee) != std::string::npos; }, qztest::DelaiGardeMs))
        << svc.sortie;
    EXPECT_TRUE(portOuvert(portHttp));
    // Logue after the login, and again for the reload.
    EXPECT_EQ(svc.compter(" \xC3\xA0 Logue"), 2) << svc.sortie;
    EXPECT_EQ(svc.compter("Ordre de modification refus"), 1) << svc.sortie;
    EXPECT_EQ(svc.compter("La base ne correspond plus"), 1) << svc.sortie;

    svc.p.terminate();
    ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc.p.state() == QProcess::NotRunning; }, qztest::DelaiGardeMs));
    EXPECT_EQ(svc.p.exitCode(), 0) << svc.sortie;
}

TEST_F(RouteComplete, VersionPuisArretEtRetourDuServeurDeDonnees)
{
    auto serveur = demarrerDonnees();
    Processus svc(env);
    svc.p.start(QString::fromStdString(service.string()), {"DEMO", "-svc", "--verbose"});
    ASSERT_TRUE(svc.attendre(Publie, 1, qztest::DelaiGardeMs)) << svc.sortie;
    EXPECT_NE(svc.sortie.find("de BaseChargee \xC3\xA0 EnEdition"), std::string::npos) << svc.sortie;

    std::string erreur;
    const std::string version = appelerVersion(erreur);
    EXPECT_FALSE(version.empty()) << erreur;
    EXPECT_NE(version.find("QUARZEL"), std::string::npos) << version;

    // Waiting in the editing state costs no CPU time.
    const long long avant = tempsCpu(svc.p.processId());
    platform::MessageLoop::runUntil([] { return false; }, 2000);
    const long long apres = tempsCpu(svc.p.processId());
    ASSERT_GE(avant, 0);
    EXPECT_LE(apres - avant, 5) << "clock ticks used while idle";

    // The data server goes: the HTTP server stops.
    serveur.reset();
    ASSERT_TRUE(svc.attendre(Arrete, 1, qztest::DelaiGardeMs)) << svc.sortie;
    EXPECT_FALSE(portOuvert(portHttp));
    // It comes back: the service reconnects, logs in, loads the base and
    // publishes again.
    serveur = demarrerDonnees();
    ASSERT_TRUE(svc.attendre(Publie, 2, qztest::DelaiGardeMs)) << svc.sortie;
    EXPECT_FALSE(appelerVersion(erreur).empty()) << erreur;

    // The service's stop: a clean end with status 0.
    svc.p.terminate();
    ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc.p.state() == QProcess::NotRunning; }, qztest::DelaiGardeMs));
    EXPECT_EQ(svc.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(svc.p.exitCode(), 0) << svc.sortie;
}

// No data server listens yet: the retry line names the address and port
// the service tried; once the server is up the service publishes.
TEST_F(RouteCompleteSansClientSoap, LaTentativeEchoueeNommeLAdresseEssayee)
{
    Processus svc(env);
    svc.p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
    const std::string essai = "(serveur 127.0.0.1:" + std::to_string(portDonnees) + ")";
    ASSERT_TRUE(svc.attendre(essai, 1, qztest::DelaiGardeMs)) << svc.sortie;
    EXPECT_EQ(svc.compter("(serveur )"), 0) << svc.sortie;
    auto serveur = demarrerDonnees();
    ASSERT_TRUE(svc.attendre(Publie, 1, qztest::DelaiGardeMs)) << svc.sortie;
    svc.p.terminate();
    ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc.p.state() == QProcess::NotRunning; }, qztest::DelaiGardeMs));
}

// Started with a soft limit of descriptors below its hard one, as a
// service manager starts it, the program raises it to the hard one: its
// HTTP server's waiting room beyond the bound (set to 100) is sized from
// that, as the journal says (half the descriptors less the bound; from the
// soft limit of 256 it would hold no more than the bound).
TEST_F(RouteCompleteSansClientSoap, LaLimiteDesDescripteursEstLeveeAuDemarrage)
{
    platform::SettingsStore::setFolders((dossier.path() / "u").string(), (dossier.path() / "m").string());
    ASSERT_EQ(platform::SettingsStatus::Ok,
              platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                    "Software\\Ostral Logiciels\\Quarzel\\Vozevod are",
                                                    "ConnexionsMaximum", 100));
    platform::SettingsStore::setFolders("", "");
    rlimit limite{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limite), 0);
    ASSERT_GT(limite.rlim_max, 2 * (100 + 400)) << "a hard limit that tells the raised room from the bound's";
    const std::size_t moitie = limite.rlim_max == RLIM_INFINITY ? SIZE_MAX : limite.rlim_max / 2;
    const std::size_t attendue = moitie - 100;
    auto serveur = demarrerDonnees();
    Processus svc(env);
    svc.p.setChildProcessModifier([] {
        rlimit basse{};
        ::getrlimit(RLIMIT_NOFILE, &basse);
        basse.rlim_cur = 256;
        ::setrlimit(RLIMIT_NOFILE, &basse);
    });
    svc.p.start(QString::fromStdString(service.string()), {"DEMO", "-svc", "--verbose"});
    ASSERT_TRUE(svc.attendre(Publie, 1, qztest::DelaiGardeMs)) << svc.sortie;
    EXPECT_EQ(svc.compter("salle d'attente : " + std::to_string(attendue) + " places"), 1) << svc.sortie;
    svc.p.terminate();
    ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc.p.state() == QProcess::NotRunning; }, qztest::DelaiGardeMs));
}

TEST_F(RouteComplete, LoginRefuseTermineAvecLeStatutDeConfiguration)
{
    ASSERT_TRUE(EcrireFichierIdentifiants((dossier.path() / "identifiants" / "login").string(),
                                          TIdentifiants{"ABC", "faux"}));
    auto serveur = demarrerDonnees();
    Processus svc(env);
    svc.p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
    ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc.p.state() == QProcess::NotRunning; }, qztest::DelaiGardeMs))
        << svc.sortie;
    EXPECT_EQ(svc.p.exitCode(), 78) << svc.sortie;
    EXPECT_EQ(svc.compter(Publie), 0);
    EXPECT_EQ(svc.sortie.find("faux"), std::string::npos) << "the password is never logged";
}

TEST_F(RouteComplete, UtilisateurSansLeDroitNePubliePas)
{
    // ABC's group lacks right 28 (activate the web service).
    const fs::path graine = dossier.path() / "sans-droit.seed";
    std::ofstream(graine) << "planning   name=DEMO.SMP number=1 port=49300\n"
                             "profile    number=1 name=DEMO port=49300\n"
                             "group      number=1 name=Saisie type=1 rights=1-27,29-33,50-54\n"
                             "user       number=1 code=SPR password= display=Superviseur admin=1\n"
                             "user       number=2 code=ABC password=SECRET display=Alice admin=0\n"
                             "assignment number=1 profile=1 group=1 user=2\n"
                             "base       establishment=Essai places=20 hours=10 days=5 workdays=62 start=8\n";
    auto serveur = demarrerDonnees(graine);
    Processus svc(env);
    svc.p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
    ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc.p.state() == QProcess::NotRunning; }, qztest::DelaiGardeMs))
        << svc.sortie;
    EXPECT_EQ(svc.p.exitCode(), 78) << svc.sortie;
    EXPECT_EQ(svc.compter(Publie), 0) << svc.sortie;
    EXPECT_NE(svc.sortie.find("droit d'activer le service web"), std::string::npos) << svc.sortie;
    EXPECT_FALSE(portOuvert(portHttp));
}

namespace {
const fs::path GraineDemo = fs::path(QZ_DOSSIER_SOURCES) / "tools" / "loopback" / "demo.seed";
} // namespace

// A data server slow to list its profiles: the login goes only after the
// end of the list (0xD0003 sent before the identification 0x40101 arrives).
TEST_F(RouteComplete, LeLoginAttendLaFinDesProfilsServeurs)
{
    auto serveur = demarrerDonnees(GraineDemo, {"--verbose", "--delay-profiles", "1500"});
    Processus svc(env);
    svc.p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
    ASSERT_TRUE(svc.attendre(Publie, 1, qztest::DelaiGardeMs)) << svc.sortie << serveur->sortie;
    const auto finProfils = serveur->sortie.find(" -> 0xD0003 (");
    const auto identification = serveur->sortie.find(" <- 0x40101 (");
    ASSERT_NE(finProfils, std::string::npos) << serveur->sortie;
    ASSERT_NE(identification, std::string::npos) << serveur->sortie;
    EXPECT_LT(finProfils, identification) << serveur->sortie;
}

// A stop while the service waits for the server (here for a profile list
// that would come in ten minutes): the wait ends, the program ends with 0.
TEST_F(RouteComplete, ArretPendantUneAttenteDuServeur)
{
    auto serveur = demarrerDonnees(GraineDemo, {"--verbose", "--delay-profiles", "600000"});
    Processus svc(env);
    svc.p.start(QString::fromStdString(service.string()), {"DEMO", "-svc", "--verbose"});
    ASSERT_TRUE(serveur->attendre(" <- 0xD0001 (", 1, qztest::DelaiGardeMs)) << serveur->sortie;
    ASSERT_TRUE(svc.attendre("ConnexionServeurPrete", 1, qztest::DelaiGardeMs)) << svc.sortie;
    QElapsedTimer chrono;
    chrono.start();
    svc.p.terminate();
    ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc.p.state() == QProcess::NotRunning; }, qztest::DelaiGardeMs))
        << svc.sortie;
    std::cout << "[ mesure ] fin du service " << chrono.elapsed() << " ms apr\xC3\xA8s SIGTERM" << std::endl;
    EXPECT_EQ(svc.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(svc.p.exitCode(), 0) << svc.sortie;
    EXPECT_EQ(serveur->compter(" -> 0xD0003 ("), 0) << "the list was not sent yet";
    EXPECT_EQ(svc.compter(Publie), 0);
}

namespace {

// The line of a call: its JSON result, or "" when the client did not get that far.
std::string ligne(const qztest::SortieAppelsSoap& s, std::size_t i) { return i < s.Lignes.size() ? s.Lignes[i] : ""; }

// A result line with keys written as texts (suds) made like zeep's.
std::string cles(std::string ligne)
{
    if (ligne.starts_with("[\"") && ligne.find_first_not_of("[]\", 0123456789") == std::string::npos)
        std::erase(ligne, '"');
    return ligne;
}

// The calls over every family and every one-off operation of the subjects
// port on subject `a` (created by the test), `b` (another one, deleted at
// the end) and `c` (one of the base's).
std::vector<qztest::AppelSoap> appelsFamillesMatieres(const std::string& a, const std::string& b, const std::string& c)
{
    // Texts of their own for each client's subjects (a label and code are unique together).
    const std::string t = "[\"ATableau\", [" + a + ", " + b + ", " + c + "]]";
    auto cle = [&](const std::string& k) { return "[\"AMatiere\", " + k + "]"; };
    auto un = [&](const std::string& arg) { return "[" + arg + "]"; };
    auto deux = [&](const std::string& x, const std::string& y) { return "[" + x + ", " + y + "]"; };
    return {
        {"PortMatieres", "CleMatiereEstValide", un(cle(a))},
        {"PortMatieres", "ClesMatieresValidesTableauDeMatieres", "[[\"ATableau\", [" + a + ", 0, " + c + "]]]"},
        {"PortMatieres", "ClesMatieresInvalidesTableauDeMatieres", "[[\"ATableau\", [" + a + ", 0, " + c + "]]]"},
        {"PortMatieres", "ModifierLibelleMatiere", deux(cle(a), "[\"ALibelle\", \"Astronomie " + a + "\"]")},
        {"PortMatieres", "LibelleMatiere", un(cle(a))},
        {"PortMatieres", "ModifierCodeMatiere", deux(cle(a), "[\"ACode\", \"A" + a + "\"]")},
        {"PortMatieres", "CodesTableauDeMatieres", un("[\"ATableau\", [" + a + "]]")},
        {"PortMatieres", "ModifierLibelleLongMatiere", deux(cle(a), "[\"ALibelleLong\", \"Astronomie et cosmos\"]")},
        {"PortMatieres", "LibellesLongsTableauDeMatieres", un("[\"ATableau\", [" + a + "]]")},
        {"PortMatieres", "ModifierIdentifiantMatiere", deux(cle(a), "[\"AIdentifiant\", \"AST-" + a + "\"]")},
        {"PortMatieres", "IdentifiantMatiere", un(cle(a))},
        {"PortMatieres", "ModifierMHJMatiere", deux(cle(a), "[\"AMHJ\", \"1:30\"]")},
        {"PortMatieres", "MHJMatiere", deux(cle(a), "[\"ASeparateur\", \"h\"]")},
        {"PortMatieres", "ModifierMHHMatiere", deux(cle(a), "[\"AMHH\", \"4,5\"]")},
        {"PortMatieres", "MHHTableauDeMatieres", deux("[\"ATableau\", [" + a + "]]", "[\"ASeparateur\", \":\"]")},
        {"PortMatieres", "ModifierCoefficientMatiere", deux(cle(a), "[\"ACoefficient\", \"2,5\"]")},
        {"PortMatieres", "CoefficientMatiere", un(cle(a))},
        {"PortMatieres", "ProprietairesTableauDeMatieres", un("[\"ATableau\", [" + a + "]]")},
        {"PortMatieres", "AjouterIncompatibiliteMatiere", deux("[\"AMatiere1\", " + a + "]", "[\"AMatiere2\", " + b + "]")},
        {"PortMatieres", "IncompatibiliteMatiere", un(cle(a))},
        {"PortMatieres", "EnleverIncompatibiliteMatiere", deux("[\"AMatiere1\", " + b + "]", "[\"AMatiere2\", " + a + "]")},
        {"PortMatieres", "IncompatibiliteMatiere", un(cle(a))},
        {"PortMatieres", "ExtraireTableauDeMatieres", deux(t, "[\"ASontExtraites\", false]")},
        {"PortMatieres", "ExtraireMatiere", deux(cle(a), "[\"AEstExtraite\", true]")},
        {"PortMatieres", "MatiereEstExtraite", un(cle(a))},
        {"PortMatieres", "RestreindreTableauDeMatieresAuxMatieresExtraites", un(t)},
        {"PortMatieres", "TrierTableauDeMatieresParCle", un("[\"ATableau\", [" + c + ", " + b + ", " + a + "]]")},
        {"PortMatieres", "TrierTableauDeMatieresParLibelleEtCode", un(t)},
        {"PortMatieres", "TrierTableauDeMatieresParCodeEtLibelle", un(t)},
        {"PortMatieres", "TrierTableauDeMatieresParLibelleLong", un(t)},
        {"PortMatieres", "TrierTableauDeMatieresParIdentifiant", un(t)},
        {"PortMatieres", "SupprimerMatiere", un(cle(b))},
        {"PortMatieres", "SupprimerTableauDeMatieres", un("[\"ATableau\", [" + b + "]]")},
        {"PortMatieres", "CleMatiereEstValide", un(cle(b))},
    };
}

} // namespace

// The subjects port through zeep and suds against the program in client
// mode: subjects created through SOAP reach a second data client; every
// family and one-off operation answers; refused calls send nothing.
TEST_F(RouteComplete, PortMatieresParLesDeuxClients)
{
    if (!qztest::ClientsSoapDisponibles())
        GTEST_SKIP() << "python3 with zeep and suds is not installed (scripts/install-deps)";
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());

    // Creations and searches (zeep): two subjects for each client.
    const std::vector<qztest::AppelSoap> creations = {
        {"PortMatieres", "NombreMatieres"},
        {"PortMatieres", "ToutesLesMatieres"},
        {"PortMatieres", "CreerMatiere", R"([["ALibelle", "Astronomie"], ["ACode", "ASTRO"]])"},
        {"PortMatieres", "AccederMatiereParLibelleEtCode", R"([["ALibelle", "Astronomie"], ["ACode", "ASTRO"]])"},
        {"PortMatieres", "CreerMatiereAvecIdentifiant",
         R"([["ALibelle", "Geologie"], ["ACode", "GEO"], ["AIdentifiant", "ID-GEO"]])"},
        {"PortMatieres", "AccederMatiereParIdentifiant", R"([["AIdentifiant", "ID-GEO"]])"},
        {"PortMatieres", "CreerMatiere", R"([["ALibelle", "Botanique"], ["ACode", "BOTA"]])"},
        {"PortMatieres", "CreerMatiere", R"([["ALibelle", "Zoologie"], ["ACode", "ZOO"]])"},
        {"PortMatieres", "NombreMatieres"},
    };
    qztest::SortieAppelsSoap s = qztest::AppelerSoap("zeep", portHttp, "ABC", "SECRET", creations);
    ASSERT_EQ(s.Code, 0) << s.Erreurs;
    ASSERT_EQ(s.Lignes.size(), creations.size()) << s.Erreurs;
    const int avant = std::stoi(ligne(s, 0));
    const std::string toutes = ligne(s, 1);
    EXPECT_EQ(std::count(toutes.begin(), toutes.end(), ',') + 1, avant) << toutes;
    EXPECT_EQ(ligne(s, 2), ligne(s, 3));
    EXPECT_EQ(ligne(s, 4), ligne(s, 5));
    EXPECT_EQ(std::stoi(ligne(s, 8)), avant + 4);
    const std::string a = ligne(s, 2), b = ligne(s, 4), a2 = ligne(s, 6), b2 = ligne(s, 7);
    const std::string c = toutes.substr(1, toutes.find(',') - 1);
    ASSERT_TRUE(sonde.attendreTable(".MAT", [](const std::vector<qztest::EnregistrementSonde>& t) {
        return std::any_of(t.begin(), t.end(), [](const auto& e) { return e.nom == "ASTRO" || e.nom == "Astronomie"; });
    })) << sonde.journal();

    // Every family, with each client on its own subjects.
    const int recuesAvantFamilles = serveur->requetes();
    for (const auto& [client, x, y, avecIdentifiant] :
         {std::tuple{"zeep", a, b, true}, std::tuple{"suds", a2, b2, false}}) {
        SCOPED_TRACE(client);
        const auto appels = appelsFamillesMatieres(x, y, c);
        qztest::SortieAppelsSoap r = qztest::AppelerSoap(client, portHttp, "ABC", "SECRET", appels);
        ASSERT_EQ(r.Code, 0) << r.Erreurs;
        ASSERT_EQ(r.Lignes.size(), appels.size()) << r.Erreurs;
        std::vector<std::string> vus;
        for (const std::string& l : r.Lignes)
            vus.push_back(cles(l));
        // Changes answer nothing (null) and are read back at once; the
        // owner is left out (the test user's code).
        vus.erase(vus.begin() + 17);
        const std::string z = "null";
        const std::vector<std::string> attendus = {
            "true", "[" + x + ", " + c + "]", "[0]",
            z, "\"Astronomie " + x + "\"", z, "[\"A" + x + "\"]",
            z, "[\"Astronomie et cosmos\"]", z, "\"AST-" + x + "\"",
            z, "\"1h30\"", z, "[\"4:30\"]", z, "\"2,5\"",
            z, "[" + x + ", " + y + "]", z, "[" + x + "]",
            z, z, "true", "[" + x + "]",
            // by key; by label and code and by code and label ("Astronomie x",
            // "Ax" come first); by long label (y has none, c's comes after);
            // by identifier (c has none, y only when created with "ID-GEO")
            "[" + c + ", " + x + ", " + y + "]", "[" + x + ", " + c + ", " + y + "]",
            "[" + x + ", " + c + ", " + y + "]", "[" + y + ", " + x + ", " + c + "]",
            avecIdentifiant ? "[" + c + ", " + x + ", " + y + "]" : "[" + c + ", " + y + ", " + x + "]",
            z, z, "false"};
        EXPECT_EQ(vus, attendus);
    }

    // The changes above went to the data server (and the trace shows them).
    EXPECT_GE(serveur->requetes() - recuesAvantFamilles, 2 * 12);

    // Refusals: bad keys, padded and too long texts, out of range values.
    const int recuesAvant = serveur->requetes();
    const std::vector<qztest::AppelSoap> refus = {
        {"PortMatieres", "ModifierLibelleMatiere", "[[\"AMatiere\", 0], [\"ALibelle\", \"X\"]]"},
        {"PortMatieres", "ModifierLibelleMatiere", "[[\"AMatiere\", " + a + "], [\"ALibelle\", \" X\"]]"},
        {"PortMatieres", "CreerMatiere", "[[\"ALibelle\", \"" + std::string(31, 'L') + "\"], [\"ACode\", \"L\"]]"},
        {"PortMatieres", "AccederMatiereParLibelleEtCode",
         "[[\"ALibelle\", \"" + std::string(31, 'L') + "\"], [\"ACode\", \"L\"]]"},
        {"PortMatieres", "ModifierMHJMatiere", "[[\"AMatiere\", " + a + "], [\"AMHJ\", \"1:15\"]]"},
        {"PortMatieres", "ModifierCoefficientMatiere", "[[\"AMatiere\", " + a + "], [\"ACoefficient\", \"100,5\"]]"},
        {"PortMatieres", "LibellesTableauDeMatieres", "[[\"ATableau\", [" + a + ", 0, 999999]]]"},
        {"PortMatieres", "ModifierLibelleMatiere", "[[\"AMatiere\", " + a + "], [\"ALibelle\", \"Astronomie " + a + "\"]]"},
    };
    qztest::SortieAppelsSoap r = qztest::AppelerSoap("zeep", portHttp, "ABC", "SECRET", refus);
    ASSERT_EQ(r.Code, 0) << r.Erreurs;
    const std::vector<std::string> refusAttendus = {
        StringReplaceAll(faute("SupSvcWMatieresUneMatiereInvalide"), "$1", "0"),
        faute("SupSvcWMatieresLibelleAvecEspaces"),
        faute("SupSvcWMatieresLibelleTropLong_D", {30}),
        faute("SupSvcWMatieresLibelleTropLong_D", {30}),
        faute("SupSvcWMatieresMHNonCompatiblepasHoraire"),
        faute("EcrMatiereCoeffCompris0Et100"),
        StringReplaceAll(StringReplaceAll(faute("SupSvcWMatieresDeuxMatieresInvalides"), "$1", "0"), "$2", "999999"),
        "null", // the label it already has: nothing to send
    };
    ASSERT_EQ(r.Lignes.size(), refus.size()) << r.Erreurs;
    EXPECT_EQ(r.Lignes, refusAttendus);
    // A key of the wrong type (a client library would not send it): a SOAP
    // fault, and nothing sent either.
    const std::string corps =
        "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
        "<ModifierLibelleMatiere xmlns=\"urn:QzSvcWDonnees-PortMatieres\"><AMatiere>abc</AMatiere>"
        "<ALibelle>X</ALibelle></ModifierLibelleMatiere></E:Body></E:Envelope>";
    qztest::RawHttpClient http(portHttp);
    ASSERT_TRUE(http.send("POST /Matieres HTTP/1.1\r\nHost: h\r\nAuthorization: Basic QUJDOlNFQ1JFVA==\r\n"
                          "SOAPAction: \"urn:QzSvcWDonnees-PortMatieres#ModifierLibelleMatiere\"\r\n"
                          "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps));
    http.waitClosed();
    EXPECT_NE(http.received().find("<faultcode>SOAP-ENV:Client</faultcode><faultstring>Entier attendu pour AMatiere<"),
              std::string::npos)
        << http.received();
    EXPECT_EQ(serveur->requetes(), recuesAvant) << serveur->sortie.substr(serveur->sortie.size() - 2000);
}

// The literal form of the messages, with zeep: scalars, arrays of keys and
// of texts, and a fault.
TEST_F(RouteComplete, PortMatieresEnLitteral)
{
    platform::SettingsStore::setFolders((dossier.path() / "u").string(), (dossier.path() / "m").string());
    ASSERT_EQ(platform::SettingsStatus::Ok,
              platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                    "Software\\Ostral Logiciels\\Quarzel\\Vozevod are", "RPCLiteral", 1));
    platform::SettingsStore::setFolders("", "");
    auto serveur = demarrerDonnees(GraineDemo);
    Processus svc(env);
    svc.p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
    ASSERT_TRUE(svc.attendre(Publie, 1, qztest::DelaiGardeMs)) << svc.sortie;
    qztest::RawHttpClient http(portHttp);
    ASSERT_TRUE(http.send("GET /wsdl HTTP/1.1\r\nHost: h\r\n\r\n"));
    http.waitClosed();
    EXPECT_NE(http.received().find("use=\"literal\""), std::string::npos);
    EXPECT_EQ(http.received().find("use=\"encoded\""), std::string::npos);

    const std::vector<qztest::AppelSoap> appels = {
        {"PortMatieres", "NombreMatieres"},
        {"PortMatieres", "ToutesLesMatieres"},
        {"PortMatieres", "CreerMatiere", R"([["ALibelle", "Astronomie"], ["ACode", "ASTRO"]])"},
        {"PortMatieres", "AccederMatiereParLibelleEtCode", R"([["ALibelle", "Astronomie"], ["ACode", "ASTRO"]])"},
        {"PortMatieres", "LibellesTableauDeMatieres", R"([["ATableau", [2]]])"},
        {"PortMatieres", "CleMatiereEstValide", R"([["AMatiere", 0]])"},
        {"PortMatieres", "CodeMatiere", R"([["AMatiere", 0]])"},
    };
    qztest::SortieAppelsSoap s = qztest::AppelerSoap("zeep", portHttp, "ABC", "SECRET", appels);
    ASSERT_EQ(s.Code, 0) << s.Erreurs;
    ASSERT_EQ(s.Lignes.size(), appels.size()) << s.Erreurs;
    const int n = std::stoi(s.Lignes[0]);
    EXPECT_EQ(std::count(s.Lignes[1].begin(), s.Lignes[1].end(), ',') + 1, n) << s.Lignes[1];
    EXPECT_TRUE(s.Lignes[1].starts_with("[2, 3, ")) << s.Lignes[1];
    EXPECT_EQ(s.Lignes[2], s.Lignes[3]);
    EXPECT_TRUE(s.Lignes[4].starts_with("[\"") && s.Lignes[4].ends_with("\"]")) << s.Lignes[4];
    EXPECT_EQ(s.Lignes[5], "false");
    EXPECT_EQ(s.Lignes[6], StringReplaceAll(faute("SupSvcWMatieresUneMatiereInvalide"), "$1", "0"));
}

// The generated large-school base (qz-seed-gen --profile school, as
// scripts/run serves it with QZ_SEED=school): the service loads it and
// publishes it, and its subjects are those of the generated base.
TEST_F(RouteComplete, LeGrandEtablissementGenereEstPublie)
{
    loopback::SeedGeneratorOptions options;
    options.profile = loopback::BaseProfile::School;
    const loopback::GeneratedSeed g = loopback::generateSeed(options);
    const fs::path graine = dossier.path() / "school.seed";
    std::ofstream(graine, std::ios::binary) << g.text;
    std::size_t matieres = 0;
    for (const loopback::GeneratedTable& t : g.tables)
        if (t.table == ".MAT")
            matieres = t.records;
    ASSERT_GT(matieres, 100u);

    auto serveur = demarrerDonnees(graine);
    Processus svc(env);
    svc.p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
    ASSERT_TRUE(svc.attendre(Publie, 1, qztest::DelaiGardeMs)) << svc.sortie;
    const std::vector<qztest::AppelSoap> appels = {{"PortMatieres", "NombreMatieres"},
                                                   {"PortMatieres", "ToutesLesMatieres"}};
    const qztest::SortieAppelsSoap s = qztest::AppelerSoap("zeep", portHttp, "ABC", "SECRET", appels);
    ASSERT_EQ(s.Code, 0) << s.Erreurs;
    ASSERT_EQ(s.Lignes.size(), appels.size()) << s.Erreurs;
    // The generated subjects, each listed.
    EXPECT_EQ(std::stoul(s.Lignes[0]), matieres) << s.Lignes[0];
    EXPECT_EQ(static_cast<std::size_t>(std::count(s.Lignes[1].begin(), s.Lignes[1].end(), ',') + 1), matieres);

    svc.p.terminate();
    ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc.p.state() == QProcess::NotRunning; }, qztest::DelaiGardeMs));
    EXPECT_EQ(svc.p.exitCode(), 0) << svc.sortie;
}

namespace {

// A key line of either client (suds writes the service's key types as texts).
std::string cleLue(std::string ligne)
{
    if (ligne.size() > 2 && ligne.front() == '"' && ligne.back() == '"' &&
        ligne.find_first_not_of("0123456789", 1) == ligne.size() - 1)
        return ligne.substr(1, ligne.size() - 2);
    return cles(ligne);
}

using routesvcw::hexa32;

// The network image of a module or curriculum: label string[30], code string[20].
std::string hexaLibelleCode(const std::string& libelle, const std::string& code)
{
    std::vector<std::uint8_t> r(52, 0);
    r[0] = static_cast<std::uint8_t>(libelle.size());
    std::copy(libelle.begin(), libelle.end(), r.begin() + 1);
    r[31] = static_cast<std::uint8_t>(code.size());
    std::copy(code.begin(), code.end(), r.begin() + 32);
    return qztest::hexaMajuscules(r);
}

// The keys one client made for itself in the modules and curricula port.
struct ClesModulesCursus {
    std::string m1, m2, c, s, s2; // two modules, a curriculum, two subjects
    std::string t1, t2, t3;       // subject types of m1, m2 and c
};

std::string texteJson(const std::string& t) { return "\"" + t + "\""; }
std::string tableau(std::initializer_list<std::string> cles)
{
    std::string r = "[";
    for (const std::string& c : cles)
        r += (r.size() > 1 ? ", " : "") + c;
    return r + "]";
}
qztest::AppelSoap appelMC(const std::string& op, std::initializer_list<std::string> paires = {})
{
    std::string a = "[";
    for (const std::string& p : paires)
        a += (a.size() > 1 ? ", " : "") + p;
    return {"PortModulesCursus", op, a + "]"};
}

// The families and one-off operations of the modules and curricula port
// on the records of one client (suffix x): first the records' names,
// codes, relations and subject types, with what each call answers.
std::vector<std::pair<qztest::AppelSoap, std::string>> appelsModulesCursus(const ClesModulesCursus& k,
                                                                             const std::string& x)
{
    const std::string z = "null";
    auto M = [](const std::string& c) { return paire("AModule", c); };
    auto C = [](const std::string& c) { return paire("ACursus", c); };
    auto T = [](std::initializer_list<std::string> c) { return paire("ATableau", tableau(c)); };
    auto sep = [](const std::string& s) { return paire("ASeparateur", texteJson(s)); };
    auto ajout = [&](const char* op, const std::string& s, const std::string& type, const std::string& duree,
                     const std::string& element) {
        return appelMC(op, {paire("AMatiere", s), paire("AType", texteJson(type)), paire("ADuree", texteJson(duree)),
                            element});
    };
    return {
        {appelMC("CleModuleEstValide", {M(k.m1)}), "true"},
        {appelMC("CleCursusEstValide", {C(k.c)}), "true"},
        {appelMC("ClesModulesValidesTableauDeModules", {T({k.m1, "0", k.m2})}), tableau({k.m1, k.m2})},
        {appelMC("ClesModulesInvalidesTableauDeModules", {T({k.m1, "0", k.m2})}), "[0]"},
        {appelMC("ClesCursusValidesTableauDeCursus", {T({k.c, "0"})}), tableau({k.c})},
        {appelMC("ClesCursusInvalidesTableauDeCursus", {T({k.c, "0"})}), "[0]"},
        {appelMC("ModifierNomModule", {M(k.m1), paire("ANom", texteJson("HTML5 " + x))}), z},
        {appelMC("NomModule", {M(k.m1)}), texteJson("HTML5 " + x)},
        {appelMC("NomsTableauDeModules", {T({k.m1, k.m2})}), "[\"HTML5 " + x + "\", \"JavaScript " + x + "\"]"},
        {appelMC("ModifierCodeModule", {M(k.m2), paire("ACode", texteJson("M-JS5-" + x))}), z},
        {appelMC("CodeModule", {M(k.m2)}), texteJson("M-JS5-" + x)},
        {appelMC("CodesTableauDeModules", {T({k.m1, k.m2})}), "[\"M-HTML-" + x + "\", \"M-JS5-" + x + "\"]"},
        {appelMC("ModifierNomCursus", {C(k.c), paire("ANom", texteJson("Parcours web 2 " + x))}), z},
        {appelMC("NomCursus", {C(k.c)}), texteJson("Parcours web 2 " + x)},
        {appelMC("NomsTableauDeCursus", {T({k.c})}), "[\"Parcours web 2 " + x + "\"]"},
        {appelMC("ModifierCodeCursus", {C(k.c), paire("ACode", texteJson("PW2-" + x))}), z},
        {appelMC("CodeCursus", {C(k.c)}), texteJson("PW2-" + x)},
        {appelMC("CodesTableauDeCursus", {T({k.c})}), "[\"PW2-" + x + "\"]"},
        {appelMC("AjouterModuleAuCursus", {M(k.m1), C(k.c)}), z},
        {appelMC("AjouterModuleAuCursus", {M(k.m2), C(k.c)}), z},
        {appelMC("ModulesDuCursus", {C(k.c)}), tableau({k.m1, k.m2})},
        {appelMC("CursusDuModule", {M(k.m1)}), tableau({k.c})},
        {appelMC("DiplomesDuCursus", {C(k.c)}), "[]"},
        // The first subject type is found again without regard to case and keeps its duration.
        {ajout("AjouterUneMatiereTypeDureeAUnModule", k.s, "Atelier " + x, "1h30", M(k.m1)), "t1"},
        {ajout("AjouterUneMatiereTypeDureeAUnModule", k.s, "atelier " + x, "3h", M(k.m1)), "t1"},
        {ajout("AjouterUneMatiereTypeDureeAUnModule", k.s, "Cours", "0:45", M(k.m2)), "t2"},
        {ajout("AjouterUneMatiereTypeDureeAUnCursus", k.s, "TP", "1", C(k.c)), "t3"},
        {appelMC("MatieresTypesModule", {M(k.m1)}), "[t1]"},
        {appelMC("MatieresTypesHorsModuleCursus", {C(k.c)}), "[t3]"},
        {appelMC("DureeModule", {M(k.m1), sep("h")}), "\"1h30\""},
        {appelMC("DureesTableauDeModules", {T({k.m1, k.m2}), sep(":")}), "[\"1:30\", \"0:45\"]"},
        {appelMC("DureeCursus", {C(k.c), sep("h")}), "\"3h15\""},
        {appelMC("DureesTableauDeCursus", {T({k.c}), sep("h")}), "[\"3h15\"]"},
        {appelMC("ExtraireTableauDeModules", {T({k.m1, k.m2}), paire("ASontExtraits", "false")}), z},
        {appelMC("ExtraireModule", {M(k.m2), paire("AEstExtrait", "true")}), z},
        {appelMC("ModuleEstExtrait", {M(k.m1)}), "false"},
        {appelMC("RestreindreTableauDeModulesAuxModulesExtraits", {T({k.m1, k.m2})}), tableau({k.m2})},
        {appelMC("ExtraireTableauDeCursus", {T({k.c}), paire("ASontExtraits", "false")}), z},
        {appelMC("ExtraireCursus", {C(k.c), paire("AEstExtrait", "true")}), z},
        {appelMC("CursusEstExtrait", {C(k.c)}), "true"},
        {appelMC("RestreindreTableauDeCursusAuxCursusExtraits", {T({k.c})}), tableau({k.c})},
        {appelMC("TrierTableauDeModulesParCle", {T({k.m2, k.m1, k.m2})}), tableau({k.m1, k.m2, k.m2})},
        {appelMC("TrierTableauDeModulesParNomEtCode", {T({k.m2, k.m1})}), tableau({k.m1, k.m2})},
        {appelMC("TrierTableauDeModulesParCodeEtNom", {T({k.m2, k.m1})}), tableau({k.m1, k.m2})},
        {appelMC("TrierTableauDeCursusParCle", {T({k.c, k.c})}), tableau({k.c, k.c})},
        {appelMC("TrierTableauDeCursusParNomEtCode", {T({k.c})}), tableau({k.c})},
        {appelMC("TrierTableauDeCursusParCodeEtNom", {T({k.c})}), tableau({k.c})},
    };
}

// Then the subject types' own operations and the deletions.
std::vector<std::pair<qztest::AppelSoap, std::string>> appelsMatieresTypesModulesCursus(const ClesModulesCursus& k,
                                                                                          const std::string& x,
                                                                                          const std::string& refus)
{
    const std::string z = "null";
    auto M = [](const std::string& c) { return paire("AModule", c); };
    auto C = [](const std::string& c) { return paire("ACursus", c); };
    auto MT = [](const std::string& c) { return paire("AMatiereType", c); };
    auto T = [](std::initializer_list<std::string> c) { return paire("ATableau", tableau(c)); };
    auto sep = [](const std::string& s) { return paire("ASeparateur", texteJson(s)); };
    return {
        {appelMC("CleMatiereTypeEstValide", {MT(k.t1)}), "true"},
        {appelMC("ClesMatieresTypesValidesTableauDeMatieresTypes", {T({k.t1, "0"})}), tableau({k.t1})},
        {appelMC("ClesMatieresTypesInvalidesTableauDeMatieresTypes", {T({k.t1, "0"})}), "[0]"},
        {appelMC("MatiereDeMatiereType", {MT(k.t1)}), k.s},
        {appelMC("ModifierMatiereMatiereType", {MT(k.t3), paire("AMatiere", k.s2)}), z},
        {appelMC("MatieresTableauDeMatieresTypes", {T({k.t1, k.t3})}), tableau({k.s, k.s2})},
        {appelMC("TypeDeMatiereType", {MT(k.t1)}), texteJson("Atelier " + x)},
        {appelMC("ModifierTypeMatiereType", {MT(k.t2), paire("AType", texteJson("Labo " + x))}), z},
        {appelMC("TypesTableauDeMatieresTypes", {T({k.t1, k.t2})}), "[\"Atelier " + x + "\", \"Labo " + x + "\"]"},
        {appelMC("ModifierDureeMatiereType", {MT(k.t1), paire("ADuree", texteJson("2h"))}), z},
        {appelMC("DureeDeMatiereType", {MT(k.t1), sep("h")}), "\"2h00\""},
        {appelMC("DureesTableauDeMatieresTypes", {T({k.t1, k.t2}), sep(":")}), "[\"2:00\", \"0:45\"]"},
        {appelMC("EnleverMatiereType", {MT(k.t2)}), z},
        {appelMC("CleMatiereTypeEstValide", {MT(k.t2)}), "false"},
        {appelMC("EnleverModuleAuCursus", {M(k.m2), C(k.c)}), z},
        {appelMC("ModulesDuCursus", {C(k.c)}), tableau({k.m1})},
        {appelMC("SupprimerModule", {M(k.m1)}), refus},
        {appelMC("SupprimerTableauDeModules", {T({k.m2})}), z},
        {appelMC("CleModuleEstValide", {M(k.m2)}), "false"},
        {appelMC("EnleverModuleAuCursus", {M(k.m1), C(k.c)}), z},
        {appelMC("SupprimerCursus", {C(k.c)}), z},
        {appelMC("SupprimerTableauDeCursus", {T({k.c})}), z},
        {appelMC("CleCursusEstValide", {C(k.c)}), "false"},
        {appelMC("SupprimerModule", {M(k.m1)}), z},
    };
}

// Runs the calls; their lines with the keys written alike for both clients.
std::vector<std::string> lignesAppels(const std::string& client, std::uint16_t port,
                                      const std::vector<qztest::AppelSoap>& appels)
{
    qztest::SortieAppelsSoap s = qztest::AppelerSoap(client, port, "ABC", "SECRET", appels);
    EXPECT_EQ(s.Code, 0) << s.Erreurs;
    EXPECT_EQ(s.Lignes.size(), appels.size()) << s.Erreurs;
    std::vector<std::string> lignes;
    for (const std::string& l : s.Lignes)
        lignes.push_back(cleLue(l));
    lignes.resize(appels.size());
    return lignes;
}

} // namespace

// The modules and curricula port through zeep and suds against the program
// in client mode: every family and one-off operation answers; a curriculum
// with its modules and subject types made through SOAP reaches a second
// data client as made; refused calls send nothing.
TEST_F(RouteComplete, PortModulesCursusParLesDeuxClients)
{
    if (!qztest::ClientsSoapDisponibles())
        GTEST_SKIP() << "python3 with zeep and suds is not installed (scripts/install-deps)";
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());

    for (const std::string client : {"zeep", "suds"}) {
        SCOPED_TRACE(client);
        const std::string x = client.substr(0, 1);
        // Creations and searches.
        const std::vector<qztest::AppelSoap> creations = {
            appelMC("NombreModules"),
            appelMC("TousLesModules"),
            appelMC("NombreCursus"),
            appelMC("TousLesCursus"),
            appelMC("CreerModule", {paire("ANom", texteJson("HTML " + x)), paire("ACode", texteJson("M-HTML-" + x))}),
            appelMC("CreerModule",
                    {paire("ANom", texteJson("JavaScript " + x)), paire("ACode", texteJson("M-JS-" + x))}),
            appelMC("CreerCursus",
                    {paire("ANom", texteJson("Parcours web " + x)), paire("ACode", texteJson("PW-" + x))}),
            appelMC("AccederModuleParNomEtCode",
                    {paire("ANom", texteJson("html " + x)), paire("ACode", texteJson("m-html-" + x))}),
            appelMC("AccederCursusParNomEtCode",
                    {paire("ANom", texteJson("PARCOURS WEB " + x)), paire("ACode", texteJson("pw-" + x))}),
            {"PortMatieres", "CreerMatiere", "[[\"ALibelle\", \"Web " + x + "\"], [\"ACode\", \"WEB-" + x + "\"]]"},
            {"PortMatieres", "CreerMatiere",
             "[[\"ALibelle\", \"Reseaux " + x + "\"], [\"ACode\", \"RES-" + x + "\"]]"},
            appelMC("NombreModules"),
            appelMC("NombreCursus"),
        };
        const std::vector<std::string> l = lignesAppels(client, portHttp, creations);
        ASSERT_FALSE(l.back().empty());
        // The counts keep records without name and code, the lists leave them out: the demo base has none.
        EXPECT_EQ(std::count(l[1].begin(), l[1].end(), ',') + 1, std::stoi(l[0])) << l[1];
        EXPECT_EQ(std::count(l[3].begin(), l[3].end(), ',') + 1, std::stoi(l[2])) << l[3];
        ClesModulesCursus k{l[4], l[5], l[6], l[9], l[10], {}, {}, {}};
        EXPECT_EQ(l[7], k.m1);
        EXPECT_EQ(l[8], k.c);
        EXPECT_EQ(std::stoi(l[11]), std::stoi(l[0]) + 2);
        EXPECT_EQ(std::stoi(l[12]), std::stoi(l[2]) + 1);

        // Names, codes, relations, subject types, durations, extraction, sorts.
        auto appels = appelsModulesCursus(k, x);
        std::vector<qztest::AppelSoap> a;
        for (const auto& p : appels)
            a.push_back(p.first);
        const std::vector<std::string> r = lignesAppels(client, portHttp, a);
        ASSERT_EQ(r.size(), appels.size());
        k.t1 = r[23], k.t2 = r[25], k.t3 = r[26];
        EXPECT_NE(k.t1, k.t2);
        for (size_t i = 0; i < appels.size(); ++i) {
            std::string attendu = appels[i].second;
            attendu = StringReplaceAll(StringReplaceAll(StringReplaceAll(attendu, "t1", k.t1), "t2", k.t2), "t3", k.t3);
            EXPECT_EQ(r[i], attendu) << appels[i].first.Operation << " " << appels[i].first.Arguments;
        }

        if (client == "zeep") {
            // The second data client holds the curriculum, its modules, the
            // relations and the subject types as made, and the course type
            // made from an unknown name is a course.
            const auto cur = sonde.attendreEnregistrement(".CUR", "Parcours web 2 z");
            ASSERT_TRUE(cur) << sonde.journal();
            EXPECT_EQ(cur->reseau, hexaLibelleCode("Parcours web 2 z", "PW2-z"));
            const auto m1 = sonde.attendreEnregistrement(".MDL", "HTML5 z");
            const auto m2 = sonde.attendreEnregistrement(".MDL", "JavaScript z");
            ASSERT_TRUE(m1 && m2) << sonde.journal();
            EXPECT_EQ(m1->reseau, hexaLibelleCode("HTML5 z", "M-HTML-z"));
            EXPECT_EQ(m2->reseau, hexaLibelleCode("JavaScript z", "M-JS5-z"));
            const auto type = sonde.attendreEnregistrement(".TYP", "Atelier z");
            ASSERT_TRUE(type) << sonde.journal();
            EXPECT_EQ(type->reseau.substr(48, 2), "01") << type->reseau;
            const auto matieres = sonde.lister(".MAT");
            ASSERT_TRUE(matieres);
            const auto web = std::find_if(matieres->begin(), matieres->end(),
                                          [](const auto& e) { return e.nom == "Web z" || e.nom == "WEB-z"; });
            ASSERT_NE(web, matieres->end());
            for (const auto& module : {*m1, *m2})
                EXPECT_TRUE(sonde.attendreTable(".RCM", [&](const std::vector<qztest::EnregistrementSonde>& t) {
                    return std::any_of(t.begin(), t.end(), [&](const auto& e) {
                        return e.reseau == hexa32(cur->identifiant) + hexa32(module.identifiant);
                    });
                })) << sonde.journal();
            const std::string apport =
                hexa32(150) + hexa32(web->identifiant) + "02000000" + hexa32(m1->identifiant) + hexa32(type->identifiant);
            EXPECT_TRUE(sonde.attendreTable(".PAM", [&](const std::vector<qztest::EnregistrementSonde>& t) {
                return std::any_of(t.begin(), t.end(), [&](const auto& e) { return e.reseau == apport; });
            })) << sonde.journal();

            // Refusals send nothing; so do a stored name and a relation already made.
            const int recuesAvant = serveur->requetes();
            const std::vector<std::pair<qztest::AppelSoap, std::string>> refus = {
                {appelMC("CreerModule", {paire("ANom", "\" X\""), paire("ACode", "\"\"")}),
                 faute("SupSvcWModulesCursusLibelleModuleAvecEspaces")},
                {appelMC("CreerCursus", {paire("ANom", "\"\""), paire("ACode", "\"\"")}),
                 faute("SupSvcWModulesCursusLibelleCursusVide")},
                {appelMC("ModifierNomModule", {paire("AModule", "0"), paire("ANom", "\"X\"")}),
                 StringReplaceAll(faute("SupSvcWModulesCursusUnModuleInvalide"), "$1", "0")},
                {appelMC("ModifierCodeCursus", {paire("ACursus", k.c), paire("ACode", texteJson(std::string(21, 'C')))}),
                 faute("SupSvcWModulesCursusCodeCursusTropLong_D", {20})},
                {appelMC("AjouterUneMatiereTypeDureeAUnModule", {paire("AMatiere", k.s), paire("AType", "\"Cours\""),
                                                                 paire("ADuree", "\"1:75\""), paire("AModule", k.m1)}),
                 faute("SupSvcWMatieresMHChampMalForme")},
                {appelMC("ModifierDureeMatiereType", {paire("AMatiereType", k.t1), paire("ADuree", "\" 1\"")}),
                 faute("SupSvcWModulesCursusDureeAvecEspaces")},
                {appelMC("ModifierTypeMatiereType", {paire("AMatiereType", k.t1), paire("AType", "\"  \"")}),
                 fauteRefus("SupSvcWModulesCursusEchecTypeVide")},
                {appelMC("ModifierTypeMatiereType", {paire("AMatiereType", k.t1), paire("AType", "\"aucun\"")}),
                 fauteRefus("SupSvcWModulesCursusEchecTypeStructureAucune_S", {"aucun"})},
                {appelMC("AccederModuleParNomEtCode", {paire("ANom", "\"Inconnu\""), paire("ACode", "\"\"")}),
                 faute("SupSvcWModulesCursusModuleIntrouvable_SS", {"Inconnu", ""})},
                {appelMC("NomsTableauDeCursus", {paire("ATableau", tableau({k.c, "0", "999999"}))}),
                 StringReplaceAll(StringReplaceAll(faute("SupSvcWModulesCursusDeuxCursusInvalides"), "$1", "0"), "$2",
                                  "999999")},
                {appelMC("ModifierNomModule", {paire("AModule", k.m1), paire("ANom", "\"HTML5 z\"")}), "null"},
                {appelMC("AjouterModuleAuCursus", {paire("AModule", k.m1), paire("ACursus", k.c)}), "null"},
                {appelMC("ModifierDureeMatiereType", {paire("AMatiereType", k.t1), paire("ADuree", "\"1:30\"")}),
                 "null"},
            };
            std::vector<qztest::AppelSoap> ar;
            for (const auto& p : refus)
                ar.push_back(p.first);
            const std::vector<std::string> rr = lignesAppels(client, portHttp, ar);
            for (size_t i = 0; i < refus.size(); ++i)
                EXPECT_EQ(rr[i], refus[i].second) << refus[i].first.Operation;
            EXPECT_EQ(serveur->requetes(), recuesAvant) << serveur->sortie.substr(serveur->sortie.size() - 2000);
        }

        // The subject types' own operations, then the deletions.
        const std::string refusModule = StringReplaceAll(faute("SupSvcWModulesCursusUnModuleNonSupprimable"), "$1", k.m1);
        auto suite = appelsMatieresTypesModulesCursus(k, x, refusModule);
        std::vector<qztest::AppelSoap> b;
        for (const auto& p : suite)
            b.push_back(p.first);
        const std::vector<std::string> r2 = lignesAppels(client, portHttp, b);
        for (size_t i = 0; i < suite.size(); ++i)
            EXPECT_EQ(r2[i], suite[i].second) << suite[i].first.Operation << " " << suite[i].first.Arguments;
        if (client == "zeep") {
            EXPECT_TRUE(sonde.attendreAbsence(".CUR", "Parcours web 2 z")) << sonde.journal();
        }
    }
}
