// The time limits of a connection as its client sees them: none passes
// before its time (a header's deadline, the wait for a kept-alive
// connection's next request), and a request whole in its socket when its
// header's deadline comes is served, read then when the loop had not read
// it yet. The clients run on threads of their own, as remote ones do, and
// count from just before they connect (or send the request an answer
// follows): the server's count begins later (at its accept, or once its
// answer is out), so an answer or a close seen before the limit came early
// however busy the machine; one seen long after it only says the machine
// was slow, and is bounded loosely.
#include "platform/HttpServer.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace delais_essais {

using platform::HttpConnection;
using platform::HttpServer;
using Horloge = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Pumps the test's loop until `condition` holds (the guard against a hang
// only).
bool Pomper(const std::function<bool()>& condition)
{
    const auto garde = Horloge::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    while (!condition()) {
        if (Horloge::now() > garde)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        ::poll(nullptr, 0, 1);
    }
    return true;
}

// Blocking sockets on a client thread (never the loop's).
int Connecter(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

bool Envoyer(int fd, const std::string& octets)
{
    for (std::size_t fait = 0; fait < octets.size();) {
        const ssize_t n = ::send(fd, octets.data() + fait, octets.size() - fait, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        fait += static_cast<std::size_t>(n);
    }
    return true;
}

// Something came (or the end) within `ms`.
bool Arrive(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// Reads until `recu` holds `attendu` bytes or the server ended the
// connection (true then); the guard against a hang only.
bool Lire(int fd, std::string& recu, std::size_t attendu = SIZE_MAX)
{
    const auto garde = Horloge::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    while (recu.size() < attendu && Horloge::now() < garde) {
        if (!Arrive(fd, 100))
            continue;
        char tampon[4096];
        const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
        if (n <= 0)
            return true;
        recu.append(tampon, static_cast<std::size_t>(n));
    }
    return false;
}

std::string Requete(const std::string& chemin, bool garder)
{
    return "GET " + chemin + " HTTP/1.1\r\nHost: h\r\n" + (garder ? "" : "Connection: close\r\n") + "\r\n";
}

std::string Reponse(const std::string& chemin, bool garder)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(chemin.size()) + "\r\n" +
           (garder ? "" : "Connection: close\r\n") + "\r\n" + chemin;
}

const std::string Expire = "HTTP/1.1 408 Request Timeout\r\nContent-Type: text/plain\r\nContent-Length: 19\r\n"
                           "Connection: close\r\n\r\n408 Request Timeout";

double Secondes(Horloge::duration d) { return std::chrono::duration<double>(d).count(); }

// The server under test: a GET is answered at once with its path, the
// connection kept when its client keeps it.
class HttpServerDelais : public ::testing::Test {
protected:
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        serveur.onGetDocument = [](HttpConnection& c) {
            const bool garder = c.clientKeepsAlive();
            c.sendAnswer(Reponse(c.path(), garder), garder);
        };
    }
    void Ecouter(int enteteMs, int garderMs)
    {
        auto limites = serveur.limits();
        limites.headerTimeoutMs = enteteMs;
        limites.keepAliveTimeoutMs = garderMs;
        serveur.setLimits(limites);
        ASSERT_TRUE(serveur.listen("127.0.0.1", 0));
    }
    void TearDown() override { serveur.close(); }

    HttpServer serveur;
};

// Each limit at its documented value, on connections that come one every
// 125 ms over a second: a timer that rounds its time to please the system
// (up to 5 % early) fires early for some of them, whatever the clock said
// when the test began.
constexpr int EnteteMs = 5000, GarderMs = 4000;
constexpr int Echelonnees = 8;
constexpr auto Echelon = 125ms;
// Seen later than this after the limit: a fault, not a slow machine.
constexpr auto TropTard = 20s;

// What a client saw: how long after its start (just before it connected,
// or sent the request an answer follows) the server ended the connection,
// and what it received.
struct Vu {
    Horloge::duration fin{};
    std::string recu;
    bool connecte = false;
};

enum class Client { Muet, EnteteCoupee, GardeeInactive };

Vu Observer(std::uint16_t port, Client client, Horloge::duration attente)
{
    std::this_thread::sleep_for(attente);
    Vu vu;
    auto debut = Horloge::now();
    const int fd = Connecter(port);
    if (fd < 0)
        return vu;
    vu.connecte = true;
    if (client == Client::EnteteCoupee)
        Envoyer(fd, "GET /coupee HTTP/1.1\r\nHo");
    if (client == Client::GardeeInactive) {
        // Its limit counts from the answer's end, later than this.
        debut = Horloge::now();
        Envoyer(fd, Requete("/gardee", true));
        Lire(fd, vu.recu, Reponse("/gardee", true).size());
    }
    Lire(fd, vu.recu);
    vu.fin = Horloge::now() - debut;
    ::close(fd);
    return vu;
}

TEST_F(HttpServerDelais, NoTimeLimitEndsAConnectionBeforeItsTime)
{
    Ecouter(EnteteMs, GarderMs);
    const struct {
        const char* nom;
        Client client;
        std::chrono::milliseconds limite;
        std::string recu;
    } cas[] = {
        {"a connection that sends nothing, its header's deadline", Client::Muet, std::chrono::milliseconds(EnteteMs),
         Expire},
        {"a header cut half-way, its deadline", Client::EnteteCoupee, std::chrono::milliseconds(EnteteMs), Expire},
        {"a kept-alive connection idle after its answer, its wait for the next request", Client::GardeeInactive,
         std::chrono::milliseconds(GarderMs), Reponse("/gardee", true)},
    };
    const std::uint16_t port = serveur.port();
    std::vector<std::vector<std::future<Vu>>> vus(std::size(cas));
    for (std::size_t i = 0; i < std::size(cas); ++i)
        for (int k = 0; k < Echelonnees; ++k)
            vus[i].push_back(std::async(std::launch::async, Observer, port, cas[i].client, k * Echelon));
    ASSERT_TRUE(Pomper([&] {
        for (const auto& ligne : vus)
            for (const auto& v : ligne)
                if (v.wait_for(0s) != std::future_status::ready)
                    return false;
        return true;
    }));
    for (std::size_t i = 0; i < std::size(cas); ++i) {
        SCOPED_TRACE(cas[i].nom);
        for (auto& f : vus[i]) {
            const Vu v = f.get();
            ASSERT_TRUE(v.connecte);
            EXPECT_EQ(v.recu, cas[i].recu);
            EXPECT_GE(v.fin, cas[i].limite) << "ended after " << Secondes(v.fin) << " s";
            EXPECT_LE(v.fin, cas[i].limite + TropTard) << "ended after " << Secondes(v.fin) << " s";
        }
    }
}

// Each connection's time limit passes at its own time whatever the others'
// (all wait behind the loop's one timer): a limit sooner than those
// counted already, and a limit pushed later while a sooner one counts
// behind it. The sooner ends its connection while the later one's
// connection is still open, nothing sent to it.
TEST_F(HttpServerDelais, EachLimitPassesAtItsOwnTimeWhateverTheOthers)
{
    // The header's deadline far enough that no machine reaches it before
    // the kept-alive wait, short enough that a limit left behind it fails
    // the row within seconds.
    constexpr int Entete = 20000, Garder = 1000;
    // Each step takes the server milliseconds: one not done within Du of
    // the loop's own time past what it waits for (the machine's holds not
    // counted, see qztest::pumpWithin) was forgotten.
    constexpr int Du = 4000;
    Ecouter(Entete, Garder);
    const std::uint16_t port = serveur.port();
    // What came to a socket so far, without waiting for more; true at its end.
    const auto lire = [](int fd, std::string& recu) {
        char tampon[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, tampon, sizeof tampon, MSG_DONTWAIT);
            if (n > 0) {
                recu.append(tampon, static_cast<std::size_t>(n));
                continue;
            }
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    };
    const std::string reponse = Reponse("/g", true);
    const auto gardee = [&](int fd, std::string& recu) {
        return Envoyer(fd, Requete("/g", true)) && qztest::pumpWithin([&] {
                   lire(fd, recu);
                   return recu.size() >= reponse.size();
               }, Du);
    };
    enum class Tard { Muette, Relancee };
    const struct {
        const char* nom;
        Tard tard;
    } cas[] = {
        // Counted: the silent one's header (20 s); then the sooner, a
        // kept-alive wait (1 s).
        {"a limit sooner than the one counted", Tard::Muette},
        // Two kept-alive waits, the later one's connection then begins its
        // next request: its limit moves to its header's deadline (20 s)
        // from ahead of the other's.
        {"a limit pushed later ahead of a sooner one", Tard::Relancee},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        for (int essai = 0;; ++essai) {
            ASSERT_LT(essai, 10) << "the machine never let the next request begin within the kept-alive wait";
            ASSERT_TRUE(Pomper([&] { return serveur.connectionCount() == 0; }));
            std::string recuTard, recuTot;
            const int tard = Connecter(port);
            ASSERT_GE(tard, 0);
            ASSERT_TRUE(qztest::pumpWithin([&] { return serveur.connectionCount() == 1; }, Du));
            if (c.tard == Tard::Relancee) {
                ASSERT_TRUE(gardee(tard, recuTard));
            }
            const int tot = Connecter(port);
            ASSERT_GE(tot, 0);
            ASSERT_TRUE(gardee(tot, recuTot));
            if (c.tard == Tard::Relancee) {
                ASSERT_TRUE(Envoyer(tard, "G"));
            }
            ASSERT_TRUE(qztest::pumpWithin([&] { return lire(tot, recuTot); }, Garder + Du))
                << "the sooner limit did not pass at its time";
            const bool tardFinie = lire(tard, recuTard);
            ::close(tot);
            ::close(tard);
            EXPECT_EQ(recuTot, reponse);
            // Its next request's first byte not read within its wait (a
            // machine held that long): the row says nothing, and runs again.
            if (c.tard == Tard::Relancee && tardFinie && recuTard == reponse)
                continue;
            EXPECT_FALSE(tardFinie) << "the later limit's connection ended with the sooner one";
            EXPECT_EQ(recuTard, c.tard == Tard::Relancee ? reponse : std::string());
            break;
        }
    }
}

// A request sent whole at `envoi` after its client began to connect: what
// it got, and when it was sent whole (the request is in the server's
// socket from then on).
struct Envoi {
    Horloge::duration envoye{};
    std::string recu;
};

Envoi EnvoyerA(std::uint16_t port, Horloge::duration envoi, Horloge::duration attente)
{
    std::this_thread::sleep_for(attente);
    Envoi e;
    const auto debut = Horloge::now();
    const int fd = Connecter(port);
    if (fd < 0)
        return e;
    std::this_thread::sleep_until(debut + envoi);
    Envoyer(fd, Requete("/a-temps", false));
    e.envoye = Horloge::now() - debut;
    Lire(fd, e.recu);
    ::close(fd);
    return e;
}

TEST_F(HttpServerDelais, ARequestWholeJustBeforeItsHeadersDeadlineIsServed)
{
    // At 4.8 s and 4.9 s of a 5 s deadline. A client that could send only
    // at the deadline or after (its thread not run in time) tells nothing:
    // the row takes another until it has its count of requests sent in
    // time.
    Ecouter(EnteteMs, GarderMs);
    const std::uint16_t port = serveur.port();
    const std::chrono::milliseconds envois[] = {4800ms, 4900ms};
    int aTemps[std::size(envois)] = {};
    int tardifs = 0;
    while (std::any_of(std::begin(aTemps), std::end(aTemps), [](int n) { return n < Echelonnees; })) {
        std::vector<std::pair<std::size_t, std::future<Envoi>>> venus;
        for (std::size_t i = 0; i < std::size(envois); ++i)
            for (int k = aTemps[i]; k < Echelonnees; ++k)
                venus.emplace_back(i, std::async(std::launch::async, EnvoyerA, port, envois[i], k * Echelon));
        ASSERT_TRUE(Pomper([&] {
            return std::all_of(venus.begin(), venus.end(), [](const auto& v) {
                return v.second.wait_for(0s) == std::future_status::ready;
            });
        }));
        for (auto& [i, f] : venus) {
            const Envoi e = f.get();
            SCOPED_TRACE("sent whole " + std::to_string(Secondes(e.envoye)) + " s after connecting");
            if (e.envoye >= std::chrono::milliseconds(EnteteMs)) {
                ASSERT_LT(++tardifs, 100) << "the machine never lets a client send in time";
                continue;
            }
            ++aTemps[i];
            EXPECT_EQ(e.recu, Reponse("/a-temps", false));
        }
    }
}

// The loop reads no socket when the deadline comes (held by a long call,
// or pumped with the sockets left out, as a window's wait does), while what
// the client sent in time waits in the socket: read then, a whole header is
// served, anything less answered 408.
TEST_F(HttpServerDelais, ARequestWholeInItsSocketWhenItsDeadlineComesIsServed)
{
    // Deadlines short enough for a row each, long enough that the steps
    // before the loop stops reading are over before them (a row whose
    // deadline passed first takes another).
    constexpr int Limite = 1000;
    Ecouter(Limite, Limite);
    const std::string coupee = "GET /suite HTTP/1.1\r\nHost: h\r\nX-Long: " + std::string(200, 'a');
    const struct {
        const char* nom;
        bool gardee;         // a request and its answer first, kept alive
        std::string avant;   // read by the server before it stops reading
        std::string ensuite; // waiting in the socket at the deadline
        std::string recu;    // after the first answer
    } cas[] = {
        {"a whole request", false, "", Requete("/entiere", false), Reponse("/entiere", false)},
        {"the rest of a header begun", false, coupee, "\r\nConnection: close\r\n\r\n", Reponse("/suite", false)},
        {"a part of a header", false, "", "GET /partie HTTP/1.1\r\nHo", Expire},
        {"a kept-alive connection's next request", true, "", Requete("/entiere", false),
         Reponse("/entiere", false)},
        {"the rest of a kept-alive connection's next header", true, coupee, "\r\nConnection: close\r\n\r\n",
         Reponse("/suite", false)},
        {"a part of a kept-alive connection's next header", true, coupee, "\r\nX-Autre: b", Expire},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        for (int essai = 0;; ++essai) {
            ASSERT_LT(essai, 20) << "the server's deadline always passed before the loop stopped reading";
            std::atomic<bool> pret{false}, va{false}, envoye{false}, tard{false};
            auto client = std::async(std::launch::async, [&, port = serveur.port()] {
                std::string recu;
                const int fd = Connecter(port);
                if (fd < 0)
                    return std::string("not connected");
                if (c.gardee) {
                    Envoyer(fd, Requete("/premiere", true));
                    Lire(fd, recu, Reponse("/premiere", true).size());
                    if (recu != Reponse("/premiere", true)) {
                        ::close(fd);
                        return "first answer: " + recu;
                    }
                    recu.clear();
                }
                Envoyer(fd, c.avant);
                pret = true;
                while (!va)
                    std::this_thread::sleep_for(1ms);
                // Answered or closed already: its deadline passed before.
                tard = Arrive(fd, 0);
                if (!tard)
                    Envoyer(fd, c.ensuite);
                envoye = true;
                Lire(fd, recu);
                ::close(fd);
                return recu;
            });
            // The server holds what came before (a kept-alive connection's
            // first answer sent, its next request's start read).
            ASSERT_TRUE(Pomper([&] {
                return pret && serveur.connectionCount() == 1 &&
                       serveur.connection(0)->peakInputBytes() >= c.avant.size();
            }));
            // From here the loop reads no socket.
            va = true;
            while (!envoye)
                std::this_thread::sleep_for(1ms);
            const auto garde = Horloge::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
            while (client.wait_for(0s) != std::future_status::ready && Horloge::now() < garde) {
                QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
                std::this_thread::sleep_for(2ms);
            }
            ASSERT_EQ(client.wait_for(0s), std::future_status::ready);
            const std::string recu = client.get();
            ASSERT_TRUE(Pomper([&] { return serveur.connectionCount() == 0; }));
            if (tard)
                continue;
            EXPECT_EQ(recu, c.recu);
            break;
        }
    }
}

} // namespace delais_essais
