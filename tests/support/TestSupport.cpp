#include "tests/support/TestSupport.h"

#include "platform/MessageLoop.h"
#include "platform/SocketTimer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>

namespace qztest {

std::filesystem::path sourceDir()
{
    const char* s = std::getenv("QZ_SOURCE_DIR");
    return s ? std::filesystem::path(s) : std::filesystem::path(QZ_SOURCE_DIR_DEFAUT);
}

std::filesystem::path binaryDir()
{
    const char* s = std::getenv("QZ_BINARY_DIR");
    return s ? std::filesystem::path(s) : std::filesystem::path(QZ_BINARY_DIR_DEFAUT);
}

TempDir::TempDir()
{
    std::random_device rd;
    for (;;) {
        auto p = std::filesystem::temp_directory_path() / ("qztest-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            break;
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

FileSizeLimit::FileSizeLimit(uint64_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

void ensureCoreApplication()
{
    // The program's own headless application object (exceptions out of event
    // handlers go to the loop's exception handler).
    platform::MessageLoop::createApplication({"tests"}, platform::ApplicationKind::Headless);
}

namespace {

FermetureBoucle& fermetureBoucle()
{
    static FermetureBoucle fermeture = nullptr;
    return fermeture;
}

// How often the guard looks again once the deadline passed.
constexpr int PasGardeMs = 100;

} // namespace

void definirFermetureBoucle(FermetureBoucle fermeture) { fermetureBoucle() = fermeture; }

struct GardeDelai::Etat {
    QTimer minuterie;
    int delaiMs = 0;
    int niveau = 0;
    // Looks at the wait's own level since the deadline.
    int auNiveau = 0;
    bool finDemandee = false;

    void signaler(const std::string& quoi) const
    {
        ADD_FAILURE() << "the deadline of a wait (" << delaiMs
                      << " ms) passed while a loop nested in the wait still held it: " << quoi;
    }

    void voir()
    {
        if (QThread::currentThread()->loopLevel() > niveau) {
            std::string fermee;
            if (FermetureBoucle fermeture = fermetureBoucle(); fermeture && fermeture(fermee)) {
                signaler("closed " + fermee);
                return;
            }
        } else if (++auNiveau < 2) {
            // The wait's own loop may be the one that runs: it sees its
            // deadline as soon as this pass is over.
            return;
        }
        // A loop without a window (a nested wait of the program), or a
        // synchronous wait.
        if (platform::MessageLoop::quitRequested())
            return;
        finDemandee = true;
        platform::MessageLoop::quit();
        signaler("asked every loop to end");
    }
};

GardeDelai::GardeDelai(int delaiMs, int niveauBoucle) : etat_(new Etat)
{
    if (delaiMs < 0 || !QCoreApplication::instance())
        return;
    Etat* e = etat_;
    e->delaiMs = delaiMs;
    e->niveau = niveauBoucle;
    QObject::connect(&e->minuterie, &QTimer::timeout, [e] {
        e->minuterie.setInterval(PasGardeMs);
        e->voir();
    });
    // The first look comes after the deadline: a wait that is not held has
    // returned by then.
    e->minuterie.start(delaiMs + PasGardeMs);
}

GardeDelai::~GardeDelai()
{
    if (etat_->finDemandee)
        platform::MessageLoop::resetQuit();
    delete etat_;
}

bool attendreQue(const std::function<bool()>& cond, int delaiMs)
{
    // The wait's loop is the caller's: it pumps the events itself.
    GardeDelai garde(delaiMs, QThread::currentThread()->loopLevel());
    platform::SocketTimer tic;   // wakes the loop so that the deadline is seen
    tic.setInterval(10);
    tic.onTimeout = [] {};
    tic.setEnabled(true);
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= fin)
            return false;
        platform::pumpEventsOnce();
    }
    return true;
}

namespace {

// The calling thread's time on a processor and its time waiting for one,
// in nanoseconds (then its turns on one); false where the system does not
// tell.
bool TempsDuFil(unsigned long long& surUnProcesseur, unsigned long long& enAttente)
{
    const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char texte[128];
    const ssize_t lus = ::read(fd, texte, sizeof texte - 1);
    ::close(fd);
    if (lus <= 0)
        return false;
    texte[lus] = '\0';
    return std::sscanf(texte, "%llu %llu", &surUnProcesseur, &enAttente) == 2;
}

} // namespace

std::chrono::nanoseconds tenueParLaMachine()
{
    unsigned long long surUnProcesseur = 0, enAttente = 0;
    if (!TempsDuFil(surUnProcesseur, enAttente))
        return {};
    return std::chrono::nanoseconds(static_cast<std::int64_t>(enAttente));
}

std::chrono::nanoseconds travailDuFil()
{
    unsigned long long surUnProcesseur = 0, enAttente = 0;
    if (!TempsDuFil(surUnProcesseur, enAttente))
        return {};
    return std::chrono::nanoseconds(static_cast<std::int64_t>(surUnProcesseur));
}

std::string sansIPv6Bouclage()
{
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::string(SansIPv6) + " (no IPv6 socket: " + std::strerror(errno) + ")";
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool lie = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    const int erreur = errno;
    ::close(fd);
    if (lie)
        return {};
    return std::string(SansIPv6) + " loopback address ::1 (ip -6 addr show lo: " + std::strerror(erreur) + ")";
}

} // namespace qztest
