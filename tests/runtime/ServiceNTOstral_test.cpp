/*
 * Exercises a service object's mode switch and life cycle, then the manager that installs, lists,
 * queries and removes systemd units, without touching a real systemd. The first tests drive one
 * TServiceNTOstral directly: the arguments pick the mode, Demarrer reports running, a stop request
 * ends the loop, and Arreter reports stopped. The fixture then points the manager at a temporary
 * directory and at a shell script playing systemctl, so the tests judge it by the files it writes
 * and the calls the script logs. Paths, delay and environment variable are process-wide, so they
 * are put back after use.
 */
#include "runtime/ServiceControlManager.h"
#include "runtime/ServiceNTOstral.h"

#include "platform/Systemd.h"
#include "runtime/SysUtils.h"
#include "tests/support/InterfaceEssai.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Raw bytes of the whole file. A file that cannot be opened gives an empty string, so a missing
// file shows up as a failed search or comparison.
std::string contenu(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The switch must be a whole argument, "svc" after one dash or slash, in either case and at any
// position. "-svc2", "--svc" and the bare word do not count.
TEST(ServiceNTOstral, SwitchSelectsServiceMode)
{
    struct Cas {
        std::vector<std::string> arguments;
        bool avecNoms;
        bool service;
    } cas[] = {
        {{"-svc"}, true, true},     {{"/SVC"}, true, true},    {{"x", "-Svc"}, true, true},
        {{"-svc2"}, true, false},   {{"--svc"}, true, false},  {{"-svcx"}, true, false},
        {{"svc"}, true, false},     {{}, true, false},         {{"-svc"}, false, false},
    };
    for (const Cas& c : cas) {
        TServiceNTOstral w;
        // The last row leaves the service without a name or label, and there even "-svc" must not
        // select service mode.
        if (c.avecNoms)
            w.NomService = "QzServiceWeb";
        w.DeterminerModeService(c.arguments);
        // The empty argument list has no last element to show, and back() on it would be undefined
        // behaviour.
        EXPECT_EQ(w.ModeService, c.service) << (c.arguments.empty() ? "" : c.arguments.back());
    }
    // A label alone, with no name, is enough for the switch to work.
    TServiceNTOstral seulLibelle;
    seulLibelle.LibelleService = "Service web";
    seulLibelle.DeterminerModeService({"/svc"});
    EXPECT_TRUE(seulLibelle.ModeService);
}

// A datagram socket standing for systemd's notification socket.
class FauxNotify {
public:
    explicit FauxNotify(const fs::path& chemin) : chemin_(chemin.string())
    {
        // Non-blocking, so that Recus stops when the queue is empty instead of hanging the test.
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // snprintf cuts a path that is too long for sun_path and still ends it with a zero byte.
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", chemin_.c_str());
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::setenv("NOTIFY_SOCKET", chemin_.c_str(), 1);
    }
    // The variable must go before the next test, or a later service would report to a socket
    // nobody reads.
    ~FauxNotify()
    {
        ::unsetenv("NOTIFY_SOCKET");
        ::close(fd_);
    }
    // Empties the queue: a second call returns only what was sent since the first.
    std::string Recus()
    {
        std::string tout;
        char b[512];
        // One recv gives one datagram, and the added bar marks where it ended, so two messages
        // cannot be mistaken for one. The loop ends on -1 when nothing is left.
        for (ssize_t n; (n = ::recv(fd_, b, sizeof b, 0)) > 0;)
            tout += std::string(b, static_cast<size_t>(n)) + "|";
        return tout;
    }

private:
    std::string chemin_;
    int fd_ = -1;
};

TEST(ServiceNTOstral, SigtermEndsTheLoopAndFinalizeRunsOnce)
{
    qztest::ensureCoreApplication();
    qztest::TempDir dir;
    FauxNotify notify(dir.path() / "notify");

    TServiceNTOstral w;
    w.NomService = "QzServiceWeb";
    w.DeterminerModeService({"-svc"});
    ASSERT_TRUE(w.ModeService);
    w.Demarrer();
    EXPECT_EQ(w.Statut().EtatCourant, SERVICE_RUNNING);
    // A single datagram carries both lines. Reading it here also leaves the queue empty for the
    // STOPPING check further down.
    EXPECT_EQ(notify.Recus(), "READY=1\nSTATUS=En service|");

    int finalisations = 0;
    bool delaiDepasse = false;
    // Raised from a timer so that the signal arrives once exec is running, since it is the running
    // loop that the signal has to end.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    QTimer garde;
    garde.setSingleShot(true);
    // Guard against a signal that never ends the loop: after five seconds the test fails instead
    // of hanging.
    QObject::connect(&garde, &QTimer::timeout, [&] {
        delaiDepasse = true;
        QCoreApplication::quit();
    });
    garde.start(5000);
    QCoreApplication::exec(); // the program's loop
    garde.stop();
    EXPECT_FALSE(delaiDepasse);
    // The signal only asks for the stop. The state stays pending and Arrete false until Arreter is
    // called after the loop.
    EXPECT_EQ(w.Statut().EtatCourant, SERVICE_STOP_PENDING);
    EXPECT_FALSE(w.Arrete);
    EXPECT_NE(notify.Recus().find("STOPPING=1"), std::string::npos);

    // The application's Finalize, once.
    auto finalize = [&] {
        ++finalisations;
        w.Arreter();
    };
    finalize();
    EXPECT_EQ(finalisations, 1);
    EXPECT_TRUE(w.Arrete);
    EXPECT_EQ(w.Statut().EtatCourant, SERVICE_STOPPED);
    w.Arreter(); // nothing more to report
    EXPECT_EQ(w.Statut().EtatCourant, SERVICE_STOPPED);
    // Runs what is still queued while w and the captured locals are alive.
    QCoreApplication::processEvents();
}

TEST(ServiceNTOstral, OtherControlsAndWindowedMode)
{
    TServiceNTOstral w;
    w.NomService = "QzServiceWeb";
    // No switch among the arguments, so the service stays out of service mode although it has a
    // name.
    w.DeterminerModeService({});
    w.Demarrer(); // windowed: nothing
    EXPECT_EQ(w.Statut().EtatCourant, 0u);
    int fins = 0, repetes = 0;
    // Takes the place of ending a real loop, so the calls can be counted without one running.
    w.FinBoucle = [&] { ++fins; };
    w.TraiterControle(SERVICE_CONTROL_INTERROGATE);
    EXPECT_EQ(w.Statut().EtatCourant, 0u);
    EXPECT_EQ(fins, 0);
    // The first stop calls FinBoucle and leaves the stop pending. The second finds it pending and
    // ArretRepete unset, so fins stays at 1.
    w.TraiterControle(SERVICE_CONTROL_STOP);
    w.TraiterControle(SERVICE_CONTROL_STOP); // no hook for it: nothing
    EXPECT_EQ(fins, 1);
    // A stop asked again while the stop is pending goes to its own hook,
    // never to the loop's end a second time; none once stopped.
    w.ArretRepete = [&] { ++repetes; };
    w.TraiterControle(SERVICE_CONTROL_STOP);
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(repetes, 1);
    // Once stopped, a further stop request reaches neither hook: repetes keeps the 1 from the
    // request made while pending.
    w.Arreter();
    w.TraiterControle(SERVICE_CONTROL_STOP);
    EXPECT_EQ(repetes, 1);
}

// Gives each test its own units directory, credentials path and false systemctl.
class ServiceControlManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        fs::create_directories(dir.path() / "units");
        systemctl = dir.path() / "systemctl";
        // The script appends its arguments to appels.log, prints the file etat when asked to
        // "show", and succeeds whatever it is asked. The temporary stream closes at the end of the
        // statement, so the script is complete before it is run.
        std::ofstream(systemctl) << "#!/bin/sh\n"
                                    "echo \"$*\" >> \"$(dirname \"$0\")/appels.log\"\n"
                                    "if [ \"$1\" = show ]; then cat \"$(dirname \"$0\")/etat\" 2>/dev/null; fi\n"
                                    "exit 0\n";
        // Without the execute permission the script could not be started.
        fs::permissions(systemctl, fs::perms::owner_all);
        platform::setSystemdPaths(
            {(dir.path() / "units").string(), (dir.path() / "credentials").string(), systemctl.string()});
        // Comes after the new paths are set, so that the manager starts again with them and not
        // with what an earlier test left.
        TServiceControlManager::Reinitialiser();
        // Tests rewrite the state and query it again at once, so no delay may stand between the
        // two.
        TServiceControlManager::DelaiEtatMs = 0;
        etat("LoadState=loaded\nActiveState=inactive\nSubState=dead\n");
    }
    void TearDown() override
    {
        platform::setSystemdPaths({});
        TServiceControlManager::Reinitialiser();
        TServiceControlManager::DelaiEtatMs = 1000;
    }
    // Replaces the whole answer of the next "show". The file is closed, hence flushed, before the
    // function returns.
    void etat(const std::string& texte) { std::ofstream(dir.path() / "etat") << texte; }
    static std::unique_ptr<TServiceNTOstral> service(const std::string& nom, const std::string& libelle)
    {
        auto w = std::make_unique<TServiceNTOstral>();
        w->NomService = nom;
        w->LibelleService = libelle;
        return w;
    }

    qztest::TempDir dir;
    fs::path systemctl;
};

TEST_F(ServiceControlManagerTest, InstallWritesAQuotedUnitWithoutCredentialsOnItsCommandLine)
{
    TServiceNTOstral w;
    w.NomService = "QzServiceWeb";
    w.LibelleService = "Service web QUARZEL";
    // The text holds the single byte E0 for the accented letter, while the unit must hold UTF-8,
    // C3 A0. The percent sign must come out doubled because systemd reads a single one as the
    // start of a specifier.
    w.DescriptionService = "Publie la base \xE0 100%";
    w.ParametresService = "-port 8080";
    w.CredentielService = "utilisateur\nmot de passe";
    ASSERT_TRUE(TServiceControlManager::Installer(w));

    const std::string unite = contenu(dir.path() / "units" / "QzServiceWeb.service");
    const std::string exe = TServiceControlManager::CheminExecutable();
    EXPECT_NE(unite.find("Description=Ostral - Service web QUARZEL\n"), std::string::npos);
    EXPECT_NE(unite.find("X-OstralDescription=Publie la base \xC3\xA0 100%%\n"), std::string::npos);
    // The path is quoted so that a space in it would not split it. The service's own parameters
    // follow, and -svc comes last so that the started program enters service mode.
    EXPECT_NE(unite.find("ExecStart=\"" + exe + "\" -port 8080 -svc\n"), std::string::npos) << unite;
    EXPECT_NE(unite.find("User=ostral\n"), std::string::npos);
    EXPECT_NE(unite.find("Type=notify\n"), std::string::npos);
    const fs::path cred = dir.path() / "credentials" / "QzServiceWeb.login";
    // The unit names only the file holding the login. The password itself must not appear in it,
    // and that file is readable and writable by its owner alone.
    EXPECT_NE(unite.find("LoadCredential=login:" + cred.string() + "\n"), std::string::npos);
    EXPECT_EQ(unite.find("mot de passe"), std::string::npos);
    EXPECT_EQ(contenu(cred), "utilisateur\nmot de passe");
    EXPECT_EQ(fs::status(cred).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The whole log is compared, so order counts: systemd has to reload its units before it can
    // enable the new one.
    EXPECT_EQ(contenu(dir.path() / "appels.log"), "daemon-reload\nenable QzServiceWeb.service\n");

    // Listed back with its display name.
    std::vector<std::string> noms, libelles;
    EXPECT_TRUE(TServiceControlManager::ListerServices(noms, libelles, "", exe));
    EXPECT_EQ(noms, std::vector<std::string>{"QzServiceWeb"});
    EXPECT_EQ(libelles, std::vector<std::string>{"Ostral - Service web QUARZEL"});

    // Once more: the unit exists.
    EXPECT_FALSE(TServiceControlManager::Installer(w));
}

TEST_F(ServiceControlManagerTest, InstallRefusals)
{
    auto enService = service("QzA", "A");
    enService->DeterminerModeService({"-svc"});
    EXPECT_FALSE(TServiceControlManager::Installer(*enService)); // running as the service
    // The name becomes a file name, so one with a path in it would leave the units directory. One
    // starting with a dash would be read by systemctl as an option.
    EXPECT_FALSE(TServiceControlManager::Installer(*service("../evasion", "x")));
    EXPECT_FALSE(TServiceControlManager::Installer(*service("-option", "x")));
    // A line break in the label would start a new directive in the unit; the parameters below are
    // refused for the same reason.
    EXPECT_FALSE(TServiceControlManager::Installer(*service("QzB", "x\nExecStartPre=/bin/evil")));
    auto params = service("QzC", "x");
    params->ParametresService = "a\r\nUser=root";
    EXPECT_FALSE(TServiceControlManager::Installer(*params));
    // A refusal must happen before anything is written.
    EXPECT_TRUE(fs::is_empty(dir.path() / "units"));

    // No systemctl: nothing is available.
    platform::setSystemdPaths({(dir.path() / "units").string(), "", (dir.path() / "absent").string()});
    TServiceControlManager::Reinitialiser();
    EXPECT_FALSE(TServiceControlManager::ServicesDisponibles());
    EXPECT_FALSE(TServiceControlManager::Installer(*service("QzD", "D")));
    EXPECT_EQ(TServiceControlManager::EtatService("QzD"), 0u);
}

TEST_F(ServiceControlManagerTest, ListingByTextAndExecutable)
{
    ASSERT_TRUE(TServiceControlManager::Installer(*service("QzUn", "Service un")));
    ASSERT_TRUE(TServiceControlManager::Installer(*service("QzDeux", "Service deux")));
    // This unit has neither the "Ostral - " prefix nor the -svc switch and must stay out of the
    // list, whereas main has both and is listed though the manager did not install it.
    std::ofstream(dir.path() / "units" / "autre.service")
        << "[Unit]\nDescription=Autre chose\n[Service]\nExecStart=/bin/true\n";
    std::ofstream(dir.path() / "units" / "main.service")
        << "[Unit]\nDescription=Ostral - main\n[Service]\nExecStart=/OPT/Ostral/QZ.bin -x -svc\n";

    std::vector<std::string> noms, libelles;
    EXPECT_TRUE(TServiceControlManager::ListerServices(noms, libelles, "", ""));
    // Sorted by byte value, so capitals come before the lower-case "main".
    EXPECT_EQ(noms, (std::vector<std::string>{"QzDeux", "QzUn", "main"}));
    noms.clear();
    libelles.clear();
    // The text is looked for in the display name: "deux" is in "Service deux", while "Deux" occurs
    // only in the unit name and finds nothing.
    EXPECT_TRUE(TServiceControlManager::ListerServices(noms, libelles, "deux", ""));
    EXPECT_EQ(noms, std::vector<std::string>{"QzDeux"});
    EXPECT_FALSE(TServiceControlManager::ServiceInstalle("Deux", "")); // exact case
    // Paths are compared without regard to case: the unit says /OPT/Ostral/QZ.bin. An empty text
    // leaves the executable as the only criterion.
    EXPECT_TRUE(TServiceControlManager::ServiceInstalle("", "/opt/ostral/qz.bin"));
    EXPECT_TRUE(TServiceControlManager::ServiceInstalle("", AnsiUpperCase(TServiceControlManager::CheminExecutable())));
    EXPECT_FALSE(TServiceControlManager::ServiceInstalle("", "/opt/autre"));
}

TEST_F(ServiceControlManagerTest, StatesAndRemoval)
{
    ASSERT_TRUE(TServiceControlManager::Installer(*service("QzUn", "Service un")));
    ASSERT_TRUE(TServiceControlManager::Installer(*service("QzDeux", "Service deux")));
    // Pairs what systemctl prints with the Windows state code expected: 1 stopped, 2 starting, 3
    // stopping, 4 running. A failed unit counts as stopped, and an unknown one gives 0 even though
    // it is also reported inactive.
    struct Cas {
        const char* sortie;
        uint32_t etat;
    } cas[] = {
        {"LoadState=loaded\nActiveState=active\nSubState=running\n", 4},
        {"LoadState=loaded\nActiveState=inactive\nSubState=dead\n", 1},
        {"LoadState=loaded\nActiveState=failed\nSubState=failed\n", 1},
        {"LoadState=loaded\nActiveState=activating\nSubState=start\n", 2},
        {"LoadState=loaded\nActiveState=deactivating\nSubState=stop-sigterm\n", 3},
        {"LoadState=not-found\nActiveState=inactive\nSubState=dead\n", 0},
    };
    for (const Cas& c : cas) {
        etat(c.sortie);
        EXPECT_EQ(TServiceControlManager::EtatService("QzUn"), c.etat) << c.sortie;
    }

    qztest::InterfaceEssai ui;
    etat("LoadState=not-found\n");
    // Drops the calls logged by the two installations, so the "disable" found below can only come
    // from the removal.
    fs::remove(dir.path() / "appels.log");
    // An empty text selects both services. They are reported in one message, in name order, with
    // accents as single bytes.
    EXPECT_FALSE(TServiceControlManager::SupprimerServices(""));
    ASSERT_EQ(ui.de("message").size(), 1u);
    EXPECT_EQ(ui.de("message")[0].boutons, MDBOk);
    EXPECT_EQ(ui.de("message")[0].texte, "Le service Ostral - Service deux a \xE9t\xE9 supprim\xE9, il n'est plus enregistr\xE9 "
                       "comme service Windows ...\r\n"
                       "Le service Ostral - Service un a \xE9t\xE9 supprim\xE9, il n'est plus enregistr\xE9 "
                       "comme service Windows ...");
    EXPECT_TRUE(fs::is_empty(dir.path() / "units"));
    EXPECT_NE(contenu(dir.path() / "appels.log").find("disable QzDeux.service\n"), std::string::npos);
    // Its unit is already gone, so there is nothing to remove.
    EXPECT_FALSE(TServiceControlManager::SupprimerService("QzUn"));
}

} // namespace
