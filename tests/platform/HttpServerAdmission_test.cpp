// Admission as the server's clients see it: a request whole by its length
// larger than the waiting room's look, and a header that asks leave to send
// its body, have their places beside senders at the pace holding more than
// their share (the one asking leave gets its "100 Continue" once placed);
// a body that stops is answered, 408 at its time limit, 503 once the
// server stopped listening and read it on; and a whole request is answered
// at once beside a crowd of clients that connect and send nothing.
#include "platform/HttpServer.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

using platform::HttpConnection;
using platform::HttpServer;
using qztest::pumpUntil;
using qztest::RawHttpClient;

namespace {

std::string Reponse(const std::string& corps)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(corps.size()) + "\r\nConnection: close\r\n\r\n" +
           corps;
}

std::string Simple(const char* statut)
{
    return std::string("HTTP/1.1 ") + statut + "\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(std::string(statut).size()) + "\r\nConnection: close\r\n\r\n" + statut;
}

std::string EnTete(std::size_t longueur, bool attendre = false)
{
    return "POST /envoi HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(longueur) + "\r\n" +
           (attendre ? "Expect: 100-continue\r\n" : "") + "\r\n";
}

class HttpServerAdmission : public ::testing::Test {
protected:
    void SetUp() override { qztest::ensureCoreApplication(); }
    void TearDown() override
    {
        if (serveur)
            serveur->close();
    }

    // A server of these limits, listening. A POST is read to its end and
    // answered with the length of its body.
    void Ecouter(const platform::HttpServerLimits& limites)
    {
        if (serveur)
            serveur->close();
        serveur = std::make_unique<HttpServer>();
        serveur->onPostDocument = [](HttpConnection& c) { c.acceptBody(HttpConnection::Body::Discard); };
        serveur->onPostedDataComplete = [](HttpConnection& c) {
            c.sendAnswer(Reponse(std::to_string(c.bodyBytesRead())), false);
        };
        serveur->setLimits(limites);
        ASSERT_TRUE(serveur->listen("127.0.0.1", 0));
    }

    // The bytes of the body read on every open connection.
    std::uint64_t CorpsLus() const
    {
        std::uint64_t n = 0;
        for (std::size_t i = 0; i < serveur->connectionCount(); ++i)
            n += serveur->connection(i)->bodyBytesRead();
        return n;
    }

    std::unique_ptr<HttpServer> serveur;
};

// Clients that connect, send nothing, and connect again as soon as their
// connection ends (told 503 at the end of their wait, or given up): from a
// thread of their own, as remote clients, until they go.
class Silencieux {
public:
    Silencieux(std::uint16_t port, int nombre) : port_(port), epoll_(::epoll_create1(EPOLL_CLOEXEC))
    {
        for (int i = 0; i < nombre; ++i)
            ouvrir();
        fil_ = std::thread([this] { tourner(); });
    }
    ~Silencieux()
    {
        fin_ = true;
        fil_.join();
        for (const int fd : ouverts_)
            ::close(fd);
        ::close(epoll_);
    }
    Silencieux(const Silencieux&) = delete;
    Silencieux& operator=(const Silencieux&) = delete;

    std::uint64_t rouverts() const { return rouverts_; }

private:
    void ouvrir()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        (void)::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a); // under way, or refused: told by epoll
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
        ouverts_.insert(fd);
    }

    void tourner()
    {
        epoll_event evenements[256];
        char tampon[4096];
        while (!fin_) {
            const int n = ::epoll_wait(epoll_, evenements, 256, 10);
            for (int i = 0; i < n; ++i) {
                const int fd = evenements[i].data.fd;
                if (ouverts_.count(fd) == 0)
                    continue;
                ssize_t r;
                while ((r = ::recv(fd, tampon, sizeof tampon, MSG_DONTWAIT)) > 0) {
                }
                if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    continue;
                ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
                ::close(fd);
                ouverts_.erase(fd);
                ++rouverts_;
                ouvrir();
            }
        }
    }

    const std::uint16_t port_;
    const int epoll_;
    std::unordered_set<int> ouverts_;
    std::atomic<bool> fin_{false};
    std::atomic<std::uint64_t> rouverts_{0};
    std::thread fil_;
};

// A whole request sent on a new connection by a blocking client of a
// thread of its own, as a remote caller: what it got, how long it took,
// and how long the machine kept that thread from a processor meanwhile
// (see qztest::tenueParLaMachine; while it waits for its answer the
// thread sleeps, and nothing more is counted until it has it).
// arreter() ends its wait at once (what it got so far is kept).
class AppelEntier {
public:
    AppelEntier(std::uint16_t port, const std::string& demande)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), debut_(std::chrono::steady_clock::now())
    {
        fil_ = std::thread([this, port, demande] {
            const auto tenueAvant = qztest::tenueParLaMachine();
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                ::send(fd_, demande.data(), demande.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(demande.size())) {
                tenue_ = qztest::tenueParLaMachine() - tenueAvant;
                char tampon[4096];
                for (ssize_t n; (n = ::recv(fd_, tampon, sizeof tampon, 0)) > 0;)
                    recu_.append(tampon, static_cast<std::size_t>(n));
            }
            fin_ = std::chrono::steady_clock::now();
            tenue_ = qztest::tenueParLaMachine() - tenueAvant;
            fini_ = true;
        });
    }
    ~AppelEntier()
    {
        arreter();
        fil_.join();
        ::close(fd_);
    }
    AppelEntier(const AppelEntier&) = delete;
    AppelEntier& operator=(const AppelEntier&) = delete;

    bool fini() const { return fini_; }
    void arreter() { ::shutdown(fd_, SHUT_RDWR); }
    std::chrono::nanoseconds duree() const
    {
        return (fini_ ? fin_ : std::chrono::steady_clock::now()) - debut_;
    }
    std::chrono::nanoseconds tenue() const { return tenue_; }
    // Once fini().
    const std::string& recu() const { return recu_; }

private:
    const int fd_;
    const std::chrono::steady_clock::time_point debut_;
    std::chrono::steady_clock::time_point fin_;
    std::string recu_;
    std::atomic<std::chrono::nanoseconds> tenue_{};
    std::atomic<bool> fini_{false};
    std::thread fil_;
};

// The process's soft limit of descriptors raised to its hard one for a
// while, as the program raises it at its start.
class DescripteursLeves {
public:
    DescripteursLeves()
    {
        ::getrlimit(RLIMIT_NOFILE, &avant_);
        rlimit levee = avant_;
        levee.rlim_cur = levee.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &levee);
    }
    ~DescripteursLeves() { ::setrlimit(RLIMIT_NOFILE, &avant_); }
    DescripteursLeves(const DescripteursLeves&) = delete;
    DescripteursLeves& operator=(const DescripteursLeves&) = delete;
    rlim_t ouvrables() const { return avant_.rlim_max; }

private:
    rlimit avant_{};
};

} // namespace

// At a bound of 2 (a share of 1 for requests still arriving), two senders
// at four times the pace hold both places; a request whole by its length of
// 70 KiB (beyond the room's 64 KiB look), sent in one write, and a header
// asking leave to send its body each have the place of one of them, and
// are answered; the one asking leave is told "100 Continue" first.
TEST_F(HttpServerAdmission, AWholeRequestOfAnySizeAndOneAskingLeaveHaveTheirPlaceBesideSendersAtThePace)
{
    struct Cas {
        const char* nom;
        std::size_t corps;
        bool attendre;
    } cas[] = {
        {"70 KiB whole in one write", 70 * 1024, false},
        {"a header asking leave to send its body", 700, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        platform::HttpServerLimits limites;
        limites.maxConnections = 2;
        limites.headerTimeoutMs = 600000;
        limites.keepAliveTimeoutMs = 600000;
        limites.readTimeoutMs = 600000;
        Ecouter(limites);

        // The senders: a body of 10 MB, 128 bytes every 50 ms from a thread
        // of their own, as remote clients.
        std::vector<std::unique_ptr<RawHttpClient>> envoyeurs;
        for (int i = 0; i < 2; ++i) {
            envoyeurs.push_back(std::make_unique<RawHttpClient>(serveur->port()));
            ASSERT_TRUE(envoyeurs.back()->send(EnTete(10'000'000) + std::string(128, 'e')));
        }
        struct Rythme {
            std::atomic<bool> fin{false};
            std::thread fil;
            ~Rythme()
            {
                fin = true;
                fil.join();
            }
        } rythme;
        rythme.fil = std::thread([&] {
            const std::string part(128, 'e');
            while (!rythme.fin) {
                for (const auto& e : envoyeurs)
                    (void)::send(e->fd(), part.data(), part.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        // Both hold their places and have sent for a while (more than the
        // moment a connection just taken is spared).
        ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 2 && CorpsLus() >= 2 * 128 * 8; }));

        RawHttpClient appelant(serveur->port());
        const std::string corps(c.corps, 'x');
        if (c.attendre) {
            ASSERT_TRUE(appelant.send(EnTete(c.corps, true)));
            const std::string suite = "HTTP/1.1 100 Continue\r\n\r\n";
            ASSERT_TRUE(pumpUntil([&] {
                appelant.drain();
                return appelant.received().size() >= suite.size() || appelant.ended();
            }));
            ASSERT_EQ(appelant.received().substr(0, suite.size()), suite);
            appelant.clearReceived();
            ASSERT_TRUE(appelant.send(corps));
        } else {
            ASSERT_TRUE(appelant.send(EnTete(c.corps) + corps));
        }
        EXPECT_TRUE(appelant.waitAnswer());
        EXPECT_EQ(appelant.received(), Reponse(std::to_string(c.corps)));
    }
}

// A body that stops is answered at its time limit: 408 while the server
// listens; 503, as the stop tells a body not whole, once the server stopped
// listening and reads it on (the data server lost: the requests under way
// are read on to be answered).
TEST_F(HttpServerAdmission, ABodyThatStopsIsAnsweredAtItsTimeLimit)
{
    struct Cas {
        const char* nom;
        bool arret;
        std::string reponse;
    } cas[] = {
        {"listening", false, Simple("408 Request Timeout")},
        {"the server stopped, the body read on", true, Simple("503 Service Unavailable")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        platform::HttpServerLimits limites;
        limites.readTimeoutMs = 300;
        Ecouter(limites);
        RawHttpClient client(serveur->port());
        ASSERT_TRUE(client.send(EnTete(100000) + std::string(10, 'x')));
        ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 1 && CorpsLus() == 10; }));
        if (c.arret)
            serveur->close([](HttpConnection&) { return true; });
        EXPECT_TRUE(client.waitAnswer());
        EXPECT_EQ(client.received(), c.reponse);
        EXPECT_TRUE(client.waitClosed());
    }
}

// At the bounds of 10 and 100, beside 2,000 clients that connect, send
// nothing and connect again as soon as they are told 503 or closed, a
// whole request sent on a new connection is answered at once: the waiting
// room, sized from the descriptors, takes the silent clients from the
// listening queue with it, and it goes before them. Left in the queue
// behind them (a room that holds fewer than they are), it would wait for
// a second or more, until those ahead of it had been told 503. Each call
// is judged by how long it took less what the machine kept the caller's
// thread and the loop from a processor meanwhile (see
// qztest::tenueParLaMachine): that much is the machine's, not the
// server's.
TEST_F(HttpServerAdmission, AWholeRequestIsAnsweredAtOnceBesideClientsThatConnectAndSendNothing)
{
    constexpr int NombreSilencieux = 2000;
    constexpr std::int64_t AuPlusLongMs = 500;
    DescripteursLeves descripteurs;
    ASSERT_GE(descripteurs.ouvrables(), 5000u) << "a limit of descriptors that lets the room hold the silent clients";
    for (const int borne : {10, 100}) {
        SCOPED_TRACE("bound " + std::to_string(borne));
        platform::HttpServerLimits limites;
        limites.maxConnections = borne;
        Ecouter(limites);
        Silencieux silencieux(serveur->port(), NombreSilencieux);
        // Every place taken, and the first of them told 503 at the end of
        // their wait and come again.
        ASSERT_TRUE(pumpUntil([&] {
            return serveur->connectionCount() == static_cast<std::size_t>(borne) && silencieux.rouverts() > 0;
        }));
        const std::string demande = EnTete(4) + "abcd";
        const auto ms = [](std::chrono::nanoseconds d) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
        };
        for (int k = 0; k < 10; ++k) {
            SCOPED_TRACE("call " + std::to_string(k));
            const auto tenueBoucle = qztest::tenueParLaMachine();
            AppelEntier appel(serveur->port(), demande);
            // Its answer, or twice the bound passed beyond what the machine
            // held the loop and the caller meanwhile.
            ASSERT_TRUE(pumpUntil([&] {
                return appel.fini() || ms(appel.duree() - appel.tenue() -
                                          (qztest::tenueParLaMachine() - tenueBoucle)) >= 2 * AuPlusLongMs;
            }));
            const auto boucle = qztest::tenueParLaMachine() - tenueBoucle;
            const auto duree = appel.duree();
            appel.arreter();
            ASSERT_TRUE(pumpUntil([&] { return appel.fini(); }));
            ASSERT_LT(ms(duree - appel.tenue() - boucle), AuPlusLongMs)
                << "answered " << (appel.recu().empty() ? "not yet " : "") << "after " << ms(duree)
                << " ms, the caller held " << ms(appel.tenue()) << " ms and the loop " << ms(boucle)
                << " ms by the machine";
            EXPECT_EQ(appel.recu(), Reponse("4"));
        }
    }
}
