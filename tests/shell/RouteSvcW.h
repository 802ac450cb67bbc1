// The whole road as processes, for the tests of one port: the loopback data
// server with the demo seed (verbose: its trace counts the requests it
// receives), the web service connected to it as a service, the settings
// and credentials of both in a folder of the test's own.
#pragma once

#include "platform/MessageLoop.h"
#include "platform/SettingsStore.h"
#include "localisation/Traduction.h"
#include "runtime/SysUtils.h"
#include "shell/Identifiants.h"
#include "tests/shell/LimiteEtape.h"
#include "tests/support/AppelsSoap.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace routesvcw {

namespace fs = std::filesystem;

// Holds the port for this test process: a socket bound to a name made of
// it in the abstract namespace, kept until the process ends, so that two
// test processes running at once never hand the same port to their servers
// (each probes a port free at the time, and the server takes it only
// later). The name goes with the process: nothing is left on the disk.
inline bool reserverPort(std::uint16_t port)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;  // no reservation to be had: the probe alone decides
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const std::string nom = "qz-test-port-" + std::to_string(port);
    std::copy(nom.begin(), nom.end(), adresse.sun_path + 1);  // sun_path[0] stays 0: abstract
    const auto longueur = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nom.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&adresse), longueur) != 0) {
        const bool prise = errno == EADDRINUSE;
        ::close(fd);
        return !prise;
    }
    return true;  // the socket stays open: the reservation lasts as long as the process
}

// A port for a server this test starts in another process. The port is
// free when chosen but only taken when that process listens: a port from
// the system's ephemeral range (32768 and up) could meanwhile become the
// local end of any outgoing connection (every SOAP client opens many), so
// the choice is made below that range, at random, among ports free now
// and not reserved by another test process.
inline std::uint16_t portLibre()
{
    static std::mt19937 tirage{std::random_device{}() ^ static_cast<unsigned>(::getpid())};
    std::uniform_int_distribution<int> plage(20000, 32000);
    for (int essai = 0; essai < 200; ++essai) {
        const auto port = static_cast<std::uint16_t>(plage(tirage));
        QTcpServer s;
        if (s.listen(QHostAddress::LocalHost, port) && reserverPort(port))
            return port;
    }
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

struct Processus {
    QProcess p;
    std::string sortie;
    explicit Processus(const QProcessEnvironment& env)
    {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&p, &QProcess::readyRead, [this] { sortie += p.readAll().toStdString(); });
    }
    ~Processus()
    {
        if (p.state() != QProcess::NotRunning) {
            p.terminate();
            if (!p.waitForFinished(10000))
                p.kill();
            p.waitForFinished(5000);
        }
    }
    int compter(const std::string& texte) const
    {
        int n = 0;
        for (auto at = sortie.find(texte); at != std::string::npos; at = sortie.find(texte, at + 1))
            ++n;
        return n;
    }
    bool attendre(const std::string& texte, int n, int ms)
    {
        return platform::MessageLoop::runUntil(
                   [&] { return compter(texte) >= n || p.state() == QProcess::NotRunning; }, ms) &&
               compter(texte) >= n;
    }
    // What the loopback data server was asked through the calls of the
    // service, from its verbose trace: the requests and the orders (not the
    // steps of a connection, nor the streams the service asks for on its
    // own), but for those of the connection set
    // aside (the probe's: at its start it asks for the records every base
    // must hold, and the last of those may come in after a test took its
    // count). The loopback writes a line before it answers; what it wrote is
    // read here first, not when the loop next gets to it.
    int requetes()
    {
        lireSortie();
        int n = 0;
        for (const char* code : {" <- 0x70001 ", " <- 0x70003 ", " <- 0x90001 ", " <- 0x90002 ", " <- 0x90003 "}) {
            n += compter(code);
            if (!connexionAPart.empty())
                n -= compter(connexionAPart + code);
        }
        return n;
    }
    // "conn N" of the connection the loopback accepted last.
    std::string derniereConnexion()
    {
        lireSortie();
        const auto accepte = sortie.rfind(" accepted");
        const auto debut = accepte == std::string::npos ? accepte : sortie.rfind("conn ", accepte);
        return debut == std::string::npos ? std::string() : sortie.substr(debut, accepte - debut);
    }
    void lireSortie()
    {
        while (p.waitForReadyRead(0)) {
        }
    }
    std::string connexionAPart;
};

class RouteSvcW : public ::testing::Test {
protected:
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        if (!qztest::ClientsSoapDisponibles())
            GTEST_SKIP() << "python3 with zeep and suds is not installed (scripts/install-deps)";
        preparer();
    }

    // The programs, two free ports, the credentials and both programs'
    // settings in the test's folder, the environment they run in.
    void preparer()
    {
        const fs::path bin = QZ_DOSSIER_BINAIRES;
        service = bin / "shell" / "quarzel-svcw";
        donnees = bin / "tools" / "qz-loopback-server";
        ASSERT_TRUE(fs::exists(service) && fs::exists(donnees)) << "programs not built: " << service << " " << donnees;
        portDonnees = portLibre();
        portHttp = portLibre();

        const fs::path d = dossier.path();
        fs::create_directories(d / "identifiants");
        fs::create_directories(d / "execution");
        ASSERT_TRUE(EcrireFichierIdentifiants((d / "identifiants" / "login").string(), TIdentifiants{"ABC", "SECRET"}));
        using platform::SettingsScope;
        using platform::SettingsStore;
        SettingsStore::setFolders((d / "u").string(), (d / "m").string());
        const std::string cle = "Software\\Ostral Logiciels\\Quarzel\\Vozevod are";
        const std::pair<std::string, std::string> connexion[] = {{"Derniere Sauvegarde", "2030-01-01T00:00:00"},
                                                                 {"Adresse IP du Serveur", "127.0.0.1"},
                                                                 {"Port TCP du Serveur", std::to_string(portDonnees)}};
        for (const auto& [nom, valeur] : connexion)
            ASSERT_EQ(platform::SettingsStatus::Ok,
                      SettingsStore::writeString(SettingsScope::User, cle + "\\Connexion", nom, valeur));
        ASSERT_EQ(platform::SettingsStatus::Ok,
                  SettingsStore::writeString(SettingsScope::User, cle, "AdresseIp", "127.0.0.1"));
        ASSERT_EQ(platform::SettingsStatus::Ok,
                  SettingsStore::writeInteger(SettingsScope::User, cle, "PortIp", portHttp));
        SettingsStore::setFolders("", "");

        env = QProcessEnvironment::systemEnvironment();
        env.insert("QZ_SETTINGS_USER_DIR", QString::fromStdString((d / "u").string()));
        env.insert("QZ_SETTINGS_MACHINE_DIR", QString::fromStdString((d / "m").string()));
        env.insert("CREDENTIALS_DIRECTORY", QString::fromStdString((d / "identifiants").string()));
        env.insert("RUNTIME_DIRECTORY", QString::fromStdString((d / "execution").string()));
        // What the programs leave in the temporary folder (the socket of the
        // single-instance check of a windowed program stopped by a signal)
        // goes with the test's folder.
        fs::create_directories(d / "tmp");
        env.insert("TMPDIR", QString::fromStdString((d / "tmp").string()));
        env.remove("NOTIFY_SOCKET");
        env.remove("JOURNAL_STREAM");
    }

    // The service's first wait for `etape` alone is limited to `ms` (set
    // before the service starts).
    void limiterPremiereAttente(const std::string& etape, int ms)
    {
        const fs::path d = dossier.path();
        platform::SettingsStore::setFolders((d / "u").string(), (d / "m").string());
        qztest::limiterPremiereAttente(etape, ms);
        platform::SettingsStore::setFolders("", "");
    }

    // The demo seed of the loopback server.
    static fs::path graineDemo() { return fs::path(QZ_DOSSIER_SOURCES) / "tools" / "loopback" / "demo.seed"; }

    // The data server alone on `graine`, with these options, once it listens.
    std::unique_ptr<Processus> demarrerDonnees(const fs::path& graine = graineDemo(), const QStringList& options = {})
    {
        auto p = std::make_unique<Processus>(env);
        p->p.start(QString::fromStdString(donnees.string()),
                   QStringList{"--port", QString::number(portDonnees), "--seed", QString::fromStdString(graine.string())} +
                       options);
        EXPECT_TRUE(p->attendre("loopback data server on", 1, qztest::DelaiGardeMs)) << p->sortie;
        return p;
    }

    // The data server on the demo seed (or `graine`), then the service once
    // it has published.
    void demarrer(const fs::path& graine = graineDemo())
    {
        serveur = demarrerDonnees(graine, {"--verbose"});
        ASSERT_TRUE(serveur->compter("loopback data server on") >= 1) << serveur->sortie;
        svc = std::make_unique<Processus>(env);
        svc->p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
        ASSERT_TRUE(svc->attendre("Service web publi", 1, qztest::DelaiGardeMs)) << svc->sortie;
    }

    // demarrer(), then the data probe logged in as "ABC" to the same data
    // server, its base loaded.
    void demarrerAvecSonde(const fs::path& graine = graineDemo())
    {
        ASSERT_NO_FATAL_FAILURE(demarrer(graine));
        ASSERT_NO_FATAL_FAILURE(demarrerSonde());
    }
    void demarrerSonde()
    {
        ASSERT_TRUE(sonde.demarrer(portDonnees, "ABC", "SECRET")) << sonde.journal();
        if (serveur)
            serveur->connexionAPart = serveur->derniereConnexion();  // the probe's, which has just logged in
    }

    qztest::TempDir dossier;
    fs::path service, donnees;
    std::uint16_t portDonnees = 0, portHttp = 0;
    QProcessEnvironment env;
    std::unique_ptr<Processus> serveur, svc; // the service ends first
    qztest::SondeDonnees sonde;               // and the probe before it
};

// The JSON line of a fault as the clients' runner writes it: the text,
// ASCII with \u escapes.
inline std::string fauteTexte(const std::string& texte)
{
    static const char hex[] = "0123456789abcdef";
    std::string r = "{\"fault\": \"";
    for (unsigned char o : texte) {
        if (o == '\r')
            r += "\\r";
        else if (o == '\n')
            r += "\\n";
        else if (o < 0x80)
            r += static_cast<char>(o);
        else
            r += std::string("\\u00") + hex[o >> 4] + hex[o & 15];
    }
    return r + "\"}";
}

// The fault line of a message key's text, formatted.
inline std::string faute(const std::string& cle, std::initializer_list<FormatArg> arguments = {})
{
    return fauteTexte(Format(TraduireCleTexte(cle), arguments));
}

// The fault line of a change the model refused: the key's text, CR LF, the server-error text.
inline std::string fauteRefus(const std::string& cle, std::initializer_list<FormatArg> arguments = {})
{
    const std::string f = faute(cle, arguments);
    const std::string serveur = faute("SupSvcWImplementationsErreurServeur");
    return f.substr(0, f.size() - 2) + "\\r\\n" + serveur.substr(std::string("{\"fault\": \"").size());
}

// A result line with keys written alike by both clients (suds writes the
// service's key types as texts).
inline std::string cleLue(std::string ligne)
{
    if (ligne.size() > 2 && ligne.front() == '"' && ligne.back() == '"' &&
        ligne.find_first_not_of("0123456789", 1) == ligne.size() - 1)
        return ligne.substr(1, ligne.size() - 2);
    if (ligne.starts_with("[\"") && ligne.find_first_not_of("[]\", 0123456789") == std::string::npos)
        std::erase(ligne, '"');
    return ligne;
}

// Runs the calls; their lines with the keys written alike for both clients.
inline std::vector<std::string> lignesAppels(const std::string& client, std::uint16_t port,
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

inline std::string paire(const std::string& nom, const std::string& valeur)
{
    return "[\"" + nom + "\", " + valeur + "]";
}
inline std::string tableau(const std::vector<std::string>& elements)
{
    std::string r = "[";
    for (const std::string& e : elements)
        r += (r.size() > 1 ? ", " : "") + e;
    return r + "]";
}
inline qztest::AppelSoap appel(const std::string& port, const std::string& op,
                               std::initializer_list<std::string> paires = {})
{
    return {port, op, tableau(std::vector<std::string>(paires))};
}

// A text argument as the clients' runner reads it.
inline std::string texte(const std::string& t) { return qztest::TexteJson(t); }
// An array of keys, as an argument.
inline std::string T(const std::vector<std::string>& cles) { return paire("ATableau", tableau(cles)); }

// An identifier's four bytes as the data probe lists them (upper-case hex).
inline std::string hexa32(std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    return qztest::hexaMajuscules({static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)});
}

// Keys sorted as numbers, as an array.
inline std::string tries(std::vector<std::string> k)
{
    std::sort(k.begin(), k.end(),
              [](const std::string& a, const std::string& b) { return std::stoul(a) < std::stoul(b); });
    return tableau(k);
}
inline bool estCle(const std::string& k) { return !k.empty() && k.find_first_not_of("0123456789") == std::string::npos; }
// The first element of an array line ("[12, 14]" gives "12").
inline std::string premier(const std::string& l) { return l.substr(1, l.find_first_of(",]") - 1); }

// The fault line of that key with $1, $2 ... replaced by the elements.
inline std::string fauteAvec(const std::string& cle, const std::vector<std::string>& elements)
{
    std::string f = faute(cle);
    for (std::size_t i = 0; i < elements.size(); ++i)
        f = StringReplaceAll(f, "$" + std::to_string(i + 1), elements[i]);
    return f;
}

// Calls with the line each must answer; "*" accepts any answer but a fault.
using Attendus = std::vector<std::pair<qztest::AppelSoap, std::string>>;

inline void verifier(const std::string& client, std::uint16_t port, const Attendus& attendus)
{
    std::vector<qztest::AppelSoap> appels;
    for (const auto& a : attendus)
        appels.push_back(a.first);
    const std::vector<std::string> r = lignesAppels(client, port, appels);
    for (std::size_t i = 0; i < attendus.size(); ++i) {
        const std::string& a = attendus[i].second;
        if (a == "*")
            EXPECT_FALSE(r[i].empty() || r[i].starts_with("{\"fault")) << attendus[i].first.Operation << " " << r[i];
        else
            EXPECT_EQ(r[i], a) << attendus[i].first.Operation << " " << attendus[i].first.Arguments;
    }
}

} // namespace routesvcw
