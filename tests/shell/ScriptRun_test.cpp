// scripts/run, the README's first command, as a newcomer runs it (from a
// folder of their own), on the programs this build made (QZ_PREBUILT_DIR:
// no package check, no build): it prints the WSDL line once the service
// answers, the service answers a SOAP call, and Ctrl-C (SIGINT) stops the
// service and the loopback data server with it. Then the README's zeep
// example, its code blocks taken from README.md as they stand, run from
// another folder against that service. A port another program listens on
// stops the script, which names the port and the variable that changes it,
// and starts nothing.
#include "tests/shell/RouteSvcW.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {
namespace script_run {

namespace fs = std::filesystem;

// A process as /proc shows it: enough to tell it from a later one that
// takes its number.
struct ProcessusVu {
    pid_t Pid = 0;
    std::string Programme;         // the file it runs
    unsigned long long Debut = 0;  // its start, in ticks since boot
};

// The fields of /proc/<pid>/stat after the command's name: state first.
std::vector<std::string> champsStat(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string ligne;
    std::vector<std::string> champs;
    if (!std::getline(f, ligne) || ligne.rfind(')') == std::string::npos)
        return champs;
    std::istringstream reste(ligne.substr(ligne.rfind(')') + 2));
    for (std::string c; reste >> c;)
        champs.push_back(c);
    return champs;
}

// The children of `parent` that run a program (not a passing `sleep`).
std::vector<ProcessusVu> enfants(pid_t parent)
{
    std::vector<ProcessusVu> r;
    std::error_code e;
    for (const auto& entree : fs::directory_iterator("/proc", e)) {
        const std::string nom = entree.path().filename().string();
        if (nom.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(nom));
        const std::vector<std::string> c = champsStat(pid);
        // stat(5): ppid is the 4th field, starttime the 22nd (from "state", the 3rd).
        if (c.size() < 20 || std::stol(c[1]) != parent)
            continue;
        const fs::path programme = fs::read_symlink(entree.path() / "exe", e);
        r.push_back({pid, e ? std::string() : programme.filename().string(), std::stoull(c[19])});
    }
    return r;
}

// True while that very process has not ended (a zombie has ended).
bool vivant(const ProcessusVu& p)
{
    const std::vector<std::string> c = champsStat(p.Pid);
    return c.size() >= 20 && std::stoull(c[19]) == p.Debut && c[0] != "Z" && c[0] != "X";
}

// The ```python blocks of the README, one after the other.
std::string exempleDuReadme()
{
    std::ifstream f(fs::path(QZ_DOSSIER_SOURCES) / "README.md");
    std::string ligne, code;
    bool dedans = false;
    int blocs = 0;
    while (std::getline(f, ligne)) {
        if (!dedans && ligne == "```python") {
            dedans = true;
            ++blocs;
        } else if (dedans && ligne == "```") {
            dedans = false;
            code += "\n";
        } else if (dedans) {
            code += ligne + "\n";
        }
    }
    return blocs >= 3 ? code : std::string();
}

class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        portHttp = routesvcw::portLibre();
        portDonnees = routesvcw::portLibre();
        fs::create_directories(maison());
        fs::create_directories(ailleurs());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QZ_PREBUILT_DIR", QZ_DOSSIER_BINAIRES);
        env.insert("QZ_HTTP_PORT", QString::number(portHttp));
        env.insert("QZ_DATA_PORT", QString::number(portDonnees));
        // The schema's copy goes to this test's own home.
        env.insert("HOME", QString::fromStdString(maison().string()));
        env.remove("XDG_DATA_HOME");
        env.remove("QZ_SEED");
        env.remove("NOTIFY_SOCKET");
        env.remove("JOURNAL_STREAM");
    }

    // scripts/run started from a folder other than the checkout, until its
    // WSDL line; SIGINT reaches it whatever this process ignores.
    void demarrer()
    {
        script = std::make_unique<routesvcw::Processus>(env);
        script->p.setWorkingDirectory(QString::fromStdString(ailleurs().string()));
        script->p.setChildProcessModifier([] { ::signal(SIGINT, SIG_DFL); });
        script->p.start(QString::fromStdString((fs::path(QZ_DOSSIER_SOURCES) / "scripts" / "run").string()), {});
        const std::string ligne = "WSDL: http://127.0.0.1:" + std::to_string(portHttp) + "/wsdl";
        ASSERT_TRUE(script->attendre(ligne, 1, qztest::DelaiGardeMs)) << script->sortie;
    }

    // Whatever scripts/run left running when a check failed.
    void TearDown() override
    {
        script.reset();
        for (const ProcessusVu& p : lances)
            if (vivant(p))
                ::kill(p.Pid, SIGKILL);
    }

    fs::path maison() const { return dossier.path() / "home"; }
    fs::path ailleurs() const { return dossier.path() / "elsewhere"; }

    qztest::TempDir dossier;
    std::uint16_t portHttp = 0, portDonnees = 0;
    QProcessEnvironment env;
    std::unique_ptr<routesvcw::Processus> script;
    std::vector<ProcessusVu> lances; // the programs scripts/run started
};

// The programs of this build that run with `variable=port` in their
// environment, as scripts/run hands it down: what a run of this test left.
std::vector<pid_t> programmesDuPort(const char* variable, std::uint16_t port)
{
    const std::string attendu = std::string(variable) + "=" + std::to_string(port);
    std::vector<pid_t> r;
    std::error_code e;
    for (const auto& entree : fs::directory_iterator("/proc", e)) {
        const std::string nom = entree.path().filename().string();
        if (nom.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code e2;
        const std::string programme = fs::read_symlink(entree.path() / "exe", e2).filename().string();
        if (programme != "quarzel-svcw" && programme != "qz-loopback-server")
            continue;
        std::ifstream f(entree.path() / "environ", std::ios::binary);
        for (std::string v; std::getline(f, v, '\0');)
            if (v == attendu)
                r.push_back(static_cast<pid_t>(std::stol(nom)));
    }
    return r;
}

// A build folder whose programs are those of this build, each behind a
// script that first writes its name to `journal`: what scripts/run starts
// leaves a line there, however soon it ends or is stopped.
fs::path programmesTemoins(const fs::path& dossier, const fs::path& journal)
{
    for (const char* programme : {"shell/quarzel-svcw", "tools/qz-loopback-server", "tools/qz-settings",
                                  "tools/qz-seed-gen"}) {
        const fs::path temoin = dossier / programme;
        fs::create_directories(temoin.parent_path());
        std::ofstream(temoin) << "#!/bin/sh\necho '" << programme << "' >> '" << journal.string() << "'\nexec '"
                              << (fs::path(QZ_DOSSIER_BINAIRES) / programme).string() << "' \"$@\"\n";
        fs::permissions(temoin, fs::perms::owner_all);
    }
    return dossier;
}

std::string contenu(const fs::path& fichier)
{
    std::ifstream f(fichier);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_F(ScriptRun, APortAnotherProgramListensOnStopsTheScriptBeforeItStartsAnything)
{
    struct Cas {
        const char* variable;
        std::uint16_t port;
    };
    const fs::path lances = dossier.path() / "started";
    env.insert("QZ_PREBUILT_DIR", QString::fromStdString(programmesTemoins(dossier.path() / "build", lances).string()));
    for (const Cas& c : {Cas{"QZ_DATA_PORT", portDonnees}, Cas{"QZ_HTTP_PORT", portHttp}}) {
        SCOPED_TRACE(c.variable);
        const std::uint16_t port = c.port;
        // Another program's listening socket; a service started against it
        // would talk to it (its login), which the probe of a port does not.
        QTcpServer autre;
        ASSERT_TRUE(autre.listen(QHostAddress::LocalHost, port)) << autre.errorString().toStdString();
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        std::size_t octetsRecus = 0;
        QObject::connect(&autre, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = autre.nextPendingConnection()) {
                clients.emplace_back(s);
                QObject::connect(s, &QTcpSocket::readyRead, [&, s] { octetsRecus += s->readAll().size(); });
            }
        });

        routesvcw::Processus run(env);
        run.p.setWorkingDirectory(QString::fromStdString(ailleurs().string()));
        run.p.start(QString::fromStdString((fs::path(QZ_DOSSIER_SOURCES) / "scripts" / "run").string()), {});
        // The script ends; should it start the service instead, its WSDL
        // line or the service talking to the port ends the wait.
        ASSERT_TRUE(platform::MessageLoop::runUntil(
            [&] {
                return run.p.state() == QProcess::NotRunning || run.compter("WSDL:") > 0 || octetsRecus > 0;
            },
            qztest::DelaiGardeMs))
            << run.sortie;
        ASSERT_EQ(run.compter("WSDL:"), 0) << run.sortie;
        ASSERT_EQ(octetsRecus, 0u) << "a program started by scripts/run talked to the other program's port";
        ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return run.p.state() == QProcess::NotRunning; },
                                                    qztest::DelaiGardeMs))
            << run.sortie;
        EXPECT_EQ(run.p.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(run.p.exitCode(), 0) << run.sortie;
        // One message, on one line, with the port and the variable.
        const std::string pris = "port " + std::to_string(port) + " is taken";
        EXPECT_EQ(run.compter(pris), 1) << run.sortie;
        const auto debut = run.sortie.find(pris);
        const std::string ligne = debut == std::string::npos
                                      ? std::string()
                                      : run.sortie.substr(debut, run.sortie.find('\n', debut) - debut);
        EXPECT_NE(ligne.find(c.variable), std::string::npos) << run.sortie;
        // Not one program of the build ran, not even for a moment.
        EXPECT_EQ(contenu(lances), "") << "started by scripts/run\n" << run.sortie;
        fs::remove(lances);
        EXPECT_EQ(programmesDuPort(c.variable, port), std::vector<pid_t>{}) << "left running by scripts/run";
        for (pid_t pid : programmesDuPort(c.variable, port))
            ::kill(pid, SIGKILL);
    }
}

TEST_F(ScriptRun, StartsAnswersVersionAndStopsBothProgramsOnSigint)
{
    if (!qztest::ClientsSoapDisponibles())
        GTEST_SKIP() << "python3 with zeep is not installed (scripts/install-deps)";
    ASSERT_NO_FATAL_FAILURE(demarrer());
    lances = enfants(static_cast<pid_t>(script->p.processId()));
    const auto service = std::find_if(lances.begin(), lances.end(),
                                      [](const ProcessusVu& p) { return p.Programme == "quarzel-svcw"; });
    const auto donnees = std::find_if(lances.begin(), lances.end(),
                                      [](const ProcessusVu& p) { return p.Programme == "qz-loopback-server"; });
    ASSERT_NE(service, lances.end()) << script->sortie;
    ASSERT_NE(donnees, lances.end()) << script->sortie;

    const qztest::SortieAppelsSoap s =
        qztest::AppelerSoap("zeep", portHttp, "ABC", "SECRET", {{"PortAdmin", "Version"}});
    ASSERT_EQ(s.Code, 0) << s.Erreurs;
    ASSERT_EQ(s.Lignes.size(), 1u);
    EXPECT_TRUE(s.Lignes[0].starts_with("\"") && s.Lignes[0].size() > 2) << s.Lignes[0];

    ASSERT_EQ(::kill(static_cast<pid_t>(script->p.processId()), SIGINT), 0);
    ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return script->p.state() == QProcess::NotRunning; }, qztest::DelaiGardeMs))
        << script->sortie;
    EXPECT_EQ(script->p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(script->p.exitCode(), 130) << script->sortie;
    // The script waits for both before it ends; an orphan would outlive it.
    EXPECT_FALSE(vivant(*service)) << "the service outlived scripts/run";
    EXPECT_FALSE(vivant(*donnees)) << "the loopback data server outlived scripts/run";
}

TEST_F(ScriptRun, ReadmeSoapExampleRunsFromAnotherFolder)
{
    if (!qztest::ClientsSoapDisponibles())
        GTEST_SKIP() << "python3 with zeep is not installed (scripts/install-deps)";
    std::string code = exempleDuReadme();
    ASSERT_FALSE(code.empty()) << "README.md holds no zeep example in ```python blocks";
    // The README's address names the default port; this run has its own.
    const std::string adresse = "http://127.0.0.1:8080/wsdl";
    const auto at = code.find(adresse);
    ASSERT_NE(at, std::string::npos) << "the example no longer calls " << adresse;
    code.replace(at, adresse.size(), "http://127.0.0.1:" + std::to_string(portHttp) + "/wsdl");
    std::ofstream(dossier.path() / "exemple.py") << code;

    ASSERT_NO_FATAL_FAILURE(demarrer());
    lances = enfants(static_cast<pid_t>(script->p.processId()));
    QProcess python;
    python.setProcessEnvironment(env);
    python.setWorkingDirectory(QString::fromStdString(ailleurs().string()));
    python.start("/usr/bin/python3", {QString::fromStdString((dossier.path() / "exemple.py").string())});
    ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return python.state() == QProcess::NotRunning; }, qztest::DelaiGardeMs));
    const std::string sortie = python.readAllStandardOutput().toStdString();
    ASSERT_EQ(python.exitCode(), 0) << sortie << python.readAllStandardError().toStdString();
    // Version, the sample's count of subjects, the labels of its first three.
    std::vector<std::string> lignes;
    std::istringstream l(sortie);
    for (std::string x; std::getline(l, x);)
        lignes.push_back(x);
    ASSERT_EQ(lignes.size(), 3u) << sortie;
    EXPECT_FALSE(lignes[0].empty());
    EXPECT_TRUE(lignes[1].ends_with(" subjects") && std::isdigit(static_cast<unsigned char>(lignes[1][0])))
        << lignes[1];
    EXPECT_EQ(lignes[2], "['Fran\xc3\xa7" "ais', 'Math\xc3\xa9matiques', 'Histoire-g\xc3\xa9ographie']");
}

} // namespace script_run
} // namespace
