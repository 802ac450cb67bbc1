// The pace that keeps a place at the bound of open connections, counted to
// the byte, and the connections judged with what waits unread in their
// sockets: a sender at the pace or above keeps its place however it cuts
// its upload, and a loop busy elsewhere for a while costs no upload its
// place. The clients run on threads of their own, as remote ones do: the
// loop under test may be held (or merely slow, on a busy machine) without
// holding them.
#include "platform/HttpAcceptor.h"
#include "platform/HttpServer.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using platform::HttpConnection;
using platform::HttpServer;
using platform::Pace;
using qztest::pumpUntil;
using Horloge = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// --- the pace, on a clock of the test's own ---------------------------------

// A sender on a given clock: `octets` at each instant of `envois` (seconds
// from the part's beginning). Whether it is behind its pace just before
// each of them (what a newcomer at that instant would see), from the
// `depuis`-th on.
struct EnvoiRythme {
    double instant;
    std::uint64_t octets;
};

std::vector<bool> RetardsAvantChaqueEnvoi(const std::vector<EnvoiRythme>& envois)
{
    const Horloge::time_point debut{};
    const auto a = [&](double s) {
        return debut + std::chrono::duration_cast<Horloge::duration>(std::chrono::duration<double>(s));
    };
    Pace pace;
    pace.begin(debut);
    std::vector<bool> retards;
    for (const EnvoiRythme& e : envois) {
        retards.push_back(pace.due() < a(e.instant));
        pace.received(e.octets, a(e.instant));
    }
    return retards;
}

// Pieces of one second's bytes at `debit` bytes a second, each `retard`
// seconds after the end of its second, `n` of them.
std::vector<EnvoiRythme> ParSecondes(std::uint64_t debit, double retard, int n)
{
    std::vector<EnvoiRythme> envois;
    for (int k = 1; k <= n; ++k)
        envois.push_back({k + retard, debit});
    return envois;
}

TEST(HttpServerRythme, EveryByteCountsTowardThePace)
{
    // Above the pace in pieces of one second, each a little late: behind
    // only before the first (the part's first second is all it has), never
    // after, at 520 bytes a second as at 600.
    for (const std::uint64_t debit : {520u, 600u}) {
        SCOPED_TRACE(debit);
        const auto retards = RetardsAvantChaqueEnvoi(ParSecondes(debit, 0.01, 120));
        EXPECT_TRUE(retards[0]);
        EXPECT_EQ(std::find(retards.begin() + 1, retards.end(), true) - retards.begin(),
                  static_cast<std::ptrdiff_t>(retards.size()))
            << "the first piece before which it is behind, after the first";
    }
    // At the pace exactly, each piece on time, a byte at a time or 512 at
    // once: never behind, and 100 s of it buy exactly 100 s.
    for (const std::uint64_t piece : {1u, 512u}) {
        SCOPED_TRACE(piece);
        std::vector<EnvoiRythme> envois;
        for (std::uint64_t i = 1; i <= 512 * 100 / piece; ++i)
            envois.push_back({static_cast<double>(i * piece) / 512.0, piece});
        const auto retards = RetardsAvantChaqueEnvoi(envois);
        EXPECT_EQ(std::count(retards.begin(), retards.end(), true), 0);
        Pace pace;
        pace.begin(Horloge::time_point{});
        for (std::uint64_t i = 0; i < 512 * 100 / piece; ++i)
            pace.received(piece, Horloge::time_point{} + 100s);
        EXPECT_EQ(pace.due(), Horloge::time_point{} + 101s);
    }
    // Below it, steadily, a byte each 1/r s: behind once the last 4 s hold
    // none of what made up for it, whatever that was: a burst, 10 s at
    // 4 KiB a second, or the part's first second; sooner when its lead is
    // spent first (1 / (1 - r/512) s after its beginning without a burst,
    // 2 s at half of the pace; with a burst at its beginning, which buys
    // 2 s from there, the bytes of its first second before its last 125 ms
    // buying nothing more (7/8 r of them, rounded up: r'), (2 - r'/512) /
    // (1 - r/512) s: 3.1 s at half of the pace). A slot of the window
    // (250 ms) is all the rest. The window forgives 125 ms of the pace (a
    // piece read late): from 496 bytes a second up, only the lead tells
    // it, (2 - r'/512) / (1 - r/512) s after a burst at its beginning
    // (48.8 s at 500).
    const struct {
        std::uint64_t debit;
        double avant;           // seconds at 4 KiB a second before
        std::uint64_t rafale;   // bytes at once before
        double retard;          // when it falls behind, after what came before
    } sous[] = {{480, 0, 64 * 1024, 4}, {384, 0, 64 * 1024, 4}, {256, 0, 64 * 1024, 3}, {480, 10, 0, 4},
                {480, 0, 0, 4},         {384, 0, 0, 4},         {256, 0, 0, 2},         {495, 0, 64 * 1024, 4},
                {500, 0, 64 * 1024, (2 - 438.0 / 512) / (1 - 500.0 / 512)}};
    for (const auto& c : sous) {
        SCOPED_TRACE(std::to_string(c.debit) + " after " + std::to_string(c.avant) + " s at 4 KiB/s and " +
                     std::to_string(c.rafale) + " bytes");
        Pace pace;
        const Horloge::time_point debut{};
        pace.begin(debut);
        auto t = debut;
        if (c.rafale > 0)
            pace.received(c.rafale, t);
        // 4 KiB a second, in pieces of 512 bytes.
        for (int i = 0; i < static_cast<int>(c.avant * 8); ++i) {
            t += 125ms;
            pace.received(512, t);
        }
        const auto apres = t;
        // A byte each 1/r s.
        const auto pas = std::chrono::nanoseconds(1'000'000'000 / c.debit);
        while (pace.due() >= t + pas && t - apres < 120s) {
            t += pas;
            pace.received(1, t);
        }
        const double retard = std::chrono::duration<double>(t - apres).count();
        EXPECT_GE(retard, c.retard - 0.01);
        EXPECT_LE(retard, c.retard + 0.3);
    }
}

// As the route's clients send (tests/support/EnvoiRegulier.h): 10 s at
// 4 KiB a second, then `debit` bytes a second, a piece every 250 ms; each
// piece read `lateness(k)` late (the loop or the client's machine held).
std::vector<EnvoiRythme> RalentiLu(std::uint64_t debit, const std::function<double(int)>& lateness)
{
    std::vector<EnvoiRythme> envois;
    for (int k = 1; k <= 40; ++k)
        envois.push_back({k * 0.25 + lateness(k), 1024});
    for (int k = 41; k <= 40 + 4 * 30; ++k)
        envois.push_back({k * 0.25 + lateness(k), debit / 4});
    return envois;
}

// A connection given its place in the waiting room once it showed its
// pace (its last part seen the part's beginning, its earlier parts read
// with it) keeps it when its next part comes under a second later (800
// ms): that part buys its lead as any part after a first second does.
// Begun the ordinary way, that part falls within the first second (less
// the PaceSlack a part may come early), whose lead stops at PaceLead from
// the beginning (a burst's rule), and the upload is behind at 2 s though
// it never slowed.
TEST(HttpServerRythme, APacedComingHasItsFirstSecondBehindIt)
{
    const Horloge::time_point t{std::chrono::hours(1)};
    for (const bool rythme : {true, false}) {
        SCOPED_TRACE(rythme ? "paced" : "begun the ordinary way");
        Pace pace;
        if (rythme)
            pace.beginPaced(t);
        else
            pace.begin(t);
        pace.received(2208, t); // two parts of 1 KiB and a header, read together
        pace.begin(t);          // the body, its header completed by the same read
        pace.received(2048, t);
        pace.received(1024, t + std::chrono::milliseconds(800));
        EXPECT_EQ(pace.due() > t + std::chrono::milliseconds(2500), rythme);
    }
}

TEST(HttpServerRythme, ASenderAtThePaceReadLateByUpToTheSlackKeepsItsPlaceBelowItFallsBehindAsSoon)
{
    // Read up to 125 ms late, however the lateness comes: one piece,
    // every other, all of them from the slowing down on, or scattered. At
    // the pace, never behind; at 480 bytes a second, behind 4 s after
    // slowing down, a slot (250 ms) and the lateness more at most.
    const struct {
        const char* nom;
        std::function<double(int)> lateness;
    } retards[] = {
        {"on time", [](int) { return 0.0; }},
        {"one piece", [](int k) { return k == 60 ? 0.125 : 0.0; }},
        {"every other piece", [](int k) { return k % 2 == 0 ? 0.125 : 0.0; }},
        {"every piece once slowed down", [](int k) { return k > 40 ? 0.125 : 0.0; }},
        {"scattered", [](int k) { return static_cast<double>((k * 37) % 126) / 1000; }},
    };
    for (const auto& r : retards) {
        SCOPED_TRACE(r.nom);
        const auto auRythme = RetardsAvantChaqueEnvoi(RalentiLu(512, r.lateness));
        EXPECT_EQ(std::count(auRythme.begin(), auRythme.end(), true), 0);
        const auto envois = RalentiLu(480, r.lateness);
        const auto sous = RetardsAvantChaqueEnvoi(envois);
        const auto premier = std::find(sous.begin(), sous.end(), true) - sous.begin();
        ASSERT_LT(premier, static_cast<std::ptrdiff_t>(sous.size())) << "never behind";
        const double apres = envois[static_cast<std::size_t>(premier)].instant - 10;
        EXPECT_GE(apres, 4);
        EXPECT_LE(apres, 4 + 0.25 + 0.125);
    }
}

// A sender in parts of a second whose clock runs ahead of the part's
// beginning (it counts from before it connected; the server from when it
// took the connection): each part comes that moment before its second of
// the part, the second one before the part's first second is over. Its
// later parts read up to PaceSlack late, it is never behind, at 520 bytes
// a second as at 4 KiB, however far ahead its clock runs.
TEST(HttpServerRythme, ASenderInPartsOfASecondWhoseClockRunsAheadKeepsItsPace)
{
    for (const std::uint64_t debit : {520u, 1024u, 4096u})
        for (const double avance : {0.001, 0.01, 0.1, 0.124, 0.126, 0.5})
            for (const double retard : {0.0, 0.1, 0.125}) {
                SCOPED_TRACE(std::to_string(debit) + " B/s, its clock " + std::to_string(avance) +
                             " s ahead, its parts from the third read " + std::to_string(retard) + " s late");
                std::vector<EnvoiRythme> envois = {{0, debit}};
                for (int k = 1; k <= 10; ++k)
                    envois.push_back({k - avance + (k >= 2 ? retard : 0.0), debit});
                const auto retards = RetardsAvantChaqueEnvoi(envois);
                EXPECT_EQ(std::count(retards.begin(), retards.end(), true), 0);
            }
}

// --- uploads at the bound, their clients on threads of their own ------------

// Blocking sockets on a client thread (never the loop's): connect, send,
// read what came, read to the end.
int ConnecterRythme(std::uint16_t port)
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

bool EnvoyerRythme(int fd, const std::string& octets)
{
    for (std::size_t fait = 0; fait < octets.size();) {
        const ssize_t n = ::send(fd, octets.data() + fait, octets.size() - fait, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        fait += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads what has come, waiting up to `ms` for the first of it (0: not at
// all); true once the server has ended the connection.
bool LireRythme(int fd, std::string& recu, int ms)
{
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return false;
        char tampon[4096];
        const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
        if (n <= 0)
            return true;
        recu.append(tampon, static_cast<std::size_t>(n));
        ms = 0;
    }
}

std::string LireJusquALaFin(int fd)
{
    std::string recu;
    const auto garde = Horloge::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    while (!LireRythme(fd, recu, 100) && Horloge::now() < garde) {
    }
    return recu;
}

const std::string OccupeRythme = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                 "Content-Length: 23\r\nConnection: close\r\n\r\n503 Service Unavailable";

std::string RecuRythme(std::uint64_t octets)
{
    const std::string corps = std::to_string(octets);
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(corps.size()) + "\r\nConnection: close\r\n\r\n" +
           corps;
}

// An upload: its header, then `pieces` pieces of `piece` bytes, the k-th at
// k * `periode` + `retard` after the header went; what it got back, and
// the longest its own thread sent a piece past that time once `depuis`
// had come (a thread the machine held: a sender on time would not have
// been as far behind its pace then). A client told the server is busy
// mid-body stops there, and raises `poussee` (the others then stop too:
// the test fails at once, not at the uploads' end).
struct Televersement {
    std::uint64_t piece;
    int pieces;
    std::chrono::milliseconds periode, retard;
};

struct Televerse {
    std::string recu;
    Horloge::duration enRetard{};
};

Televerse Televerser(std::uint16_t port, const Televersement& t, std::atomic<bool>& poussee, Horloge::time_point depuis)
{
    Televerse r;
    const int fd = ConnecterRythme(port);
    if (fd < 0) {
        r.recu = "not connected";
        return r;
    }
    const std::uint64_t longueur = t.piece * static_cast<std::uint64_t>(t.pieces);
    std::string& recu = r.recu;
    bool fin = !EnvoyerRythme(fd, "POST /televersement HTTP/1.1\r\nHost: h\r\nContent-Length: " +
                                      std::to_string(longueur) + "\r\n\r\n");
    const auto debut = Horloge::now();
    int k = 1;
    for (; k <= t.pieces && !fin && !poussee; ++k) {
        const auto prevu = debut + k * t.periode + t.retard;
        std::this_thread::sleep_until(prevu);
        // An answer before the body's end: pushed out.
        fin = LireRythme(fd, recu, 0) || !recu.empty() || !EnvoyerRythme(fd, std::string(t.piece, 'x'));
        if (const auto envoye = Horloge::now(); envoye >= depuis)
            r.enRetard = std::max(r.enRetard, envoye - prevu);
    }
    if (fin || k <= t.pieces) {
        // Cut short: answered mid-body (or its connection ended), or
        // stopped since another was.
        if (fin)
            poussee = true;
        if (!recu.empty())
            recu += LireJusquALaFin(fd);
        ::close(fd);
        return r;
    }
    recu += LireJusquALaFin(fd);
    ::close(fd);
    return r;
}

// A caller sending a whole request at once, then reading to the end; again
// and again until `jusqua`: what each got.
std::vector<std::string> Appeler(std::uint16_t port, Horloge::time_point jusqua, const std::atomic<bool>& poussee)
{
    std::vector<std::string> reponses;
    do {
        const int fd = ConnecterRythme(port);
        if (fd < 0) {
            reponses.emplace_back("not connected");
            break;
        }
        EnvoyerRythme(fd, "GET /appel HTTP/1.1\r\nHost: h\r\n\r\n");
        reponses.push_back(LireJusquALaFin(fd));
        ::close(fd);
    } while (Horloge::now() < jusqua && !poussee);
    return reponses;
}

struct CasRythme {
    const char* nom;
    Televersement televersement;
    // Callers come one after another, from this long after the uploads'
    // headers went to the end of their last piece.
    std::chrono::milliseconds appelsDes{0};
    // Once the uploads are under way, a long call holds the loop this long
    // (see below).
    std::chrono::milliseconds tenue{0};
};

void PrintTo(const CasRythme& c, std::ostream* os) { *os << c.nom; }

class HttpServerBorneRythme : public ::testing::TestWithParam<CasRythme> {
protected:
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        // The bound taken by the uploads; no deadline closes them before
        // the bound's rule does.
        auto limites = serveur.limits();
        limites.maxConnections = 3;
        limites.arrivingPlaces = limites.maxConnections; // the pace alone: the uploads fill the bound
        serveur.setLimits(limites);
        serveur.onGetDocument = [](HttpConnection& c) {
            c.sendAnswer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok", false);
        };
        serveur.onPostDocument = [](HttpConnection& c) { c.acceptBody(HttpConnection::Body::Discard); };
        // A long call (on a large base, say) holds the loop from within
        // the read that took its last byte; answered, its connection is
        // kept alive.
        serveur.onPostedDataComplete = [this](HttpConnection& c) {
            if (c.path() != "/long") {
                c.sendAnswer(RecuRythme(c.bodyBytesRead()), false);
                return;
            }
            std::this_thread::sleep_for(tenue);
            c.sendAnswer(ReponseLongue, true);
        };
        ASSERT_TRUE(serveur.listen("127.0.0.1", 0));
    }
    void TearDown() override { serveur.close(); }

    static constexpr const char* ReponseLongue = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlong";
    std::chrono::milliseconds tenue{0};
    HttpServer serveur;
};

// Three uploads hold the places of the bound (beside a long call in the
// stalled loop's row). Each keeps its place to its last byte and is
// answered; the callers beside them wait for a place (none comes free,
// none is behind its pace) and are told the server is busy, or take a
// place that came free.
// The row's own clients keep their schedule but for the machine: a piece
// sent late is below the pace for that long, and a piece the loop reads
// late is judged by the window as having come then. Rightly pushed out
// so, an upload tells nothing of the service: a try that went wrong while
// a client sent a piece RetardClients late or more (once the callers
// came), or while the loop was held TenueBoucle or more (the rows that
// do not hold it on purpose), is made again, on connections of its own.
// Below both, every upload keeps its place whatever the machine did: the
// 520 bytes a second have 95 ms of their surplus over the 30 ms at every
// piece the callers see, and the window forgives a piece read up to
// 172 ms late (its 125 ms of slack, and 47 ms of the surplus of three
// seconds). A try within both is judged, whatever the tries before it;
// the hang guard judges the last one.
TEST_P(HttpServerBorneRythme, AnUploadAtThePaceOrAboveKeepsItsPlace)
{
    constexpr auto RetardClients = 50ms;
    constexpr auto TenueBoucle = 100ms;
    const CasRythme& c = GetParam();
    const std::uint16_t port = serveur.port();
    const auto garde = Horloge::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    const auto pret = [](const auto& f) { return f.wait_for(0s) == std::future_status::ready; };
    for (int essai = 1;; ++essai) {
        SCOPED_TRACE(essai);
        std::atomic<bool> poussee{false}; // an upload was pushed out
        const auto debut = Horloge::now();
        const auto duree = c.televersement.pieces * c.televersement.periode + c.televersement.retard;
        std::vector<std::future<Televerse>> televersements;
        for (int i = 0; i < 3; ++i)
            televersements.push_back(std::async(std::launch::async, Televerser, port, c.televersement,
                                                std::ref(poussee), debut + c.appelsDes));
        std::future<std::vector<std::string>> appels;
        if (c.appelsDes.count() > 0)
            appels = std::async(std::launch::async, [&poussee, port, debut, c] {
                std::this_thread::sleep_until(debut + c.appelsDes);
                return Appeler(port, debut + c.televersement.pieces * c.televersement.periode, poussee);
            });
        // The longest the loop went without a turn.
        Horloge::time_point tour{};
        Horloge::duration tenueBoucle{};
        const auto regarder = [&] {
            const auto maintenant = Horloge::now();
            if (tour != Horloge::time_point{})
                tenueBoucle = std::max(tenueBoucle, maintenant - tour);
            tour = maintenant;
        };
        std::future<std::string> longue;
        if (c.tenue.count() > 0) {
            // Under way: the three in their places, their bodies coming.
            ASSERT_TRUE(pumpUntil([&] {
                if (serveur.connectionCount() != 3)
                    return false;
                for (std::size_t i = 0; i < 3; ++i)
                    if (serveur.connection(i)->bodyBytesRead() < 2 * c.televersement.piece)
                        return false;
                return true;
            }));
            // A fourth place, taken by a long call whose body comes but for
            // its last byte (within its pace for 2 s). A caller comes and
            // waits for a place; the long call's last byte, and the loop is
            // held; another caller comes in the middle of it. Once the loop
            // is free again, the uploads' bytes of those seconds wait unread
            // in their sockets until its next look at them, after the
            // waiting room's.
            tenue = c.tenue;
            auto limites = serveur.limits();
            limites.maxConnections = 4;
            limites.arrivingPlaces = limites.maxConnections; // the pace alone: the uploads fill the bound
            serveur.setLimits(limites);
            std::promise<std::vector<std::string>> venus;
            appels = venus.get_future();
            longue = std::async(std::launch::async, [&poussee, port, c, venus = std::move(venus)]() mutable {
                const int fd = ConnecterRythme(port);
                EnvoyerRythme(fd,
                              "POST /long HTTP/1.1\r\nHost: h\r\nContent-Length: 2048\r\n\r\n" + std::string(2047, 'x'));
                std::this_thread::sleep_for(300ms);
                auto attend = std::async(std::launch::async, Appeler, port, Horloge::now(), std::cref(poussee));
                std::this_thread::sleep_for(300ms);
                EnvoyerRythme(fd, "x");
                std::this_thread::sleep_for(c.tenue / 2);
                auto vient = std::async(std::launch::async, Appeler, port, Horloge::now(), std::cref(poussee));
                std::string recu;
                const auto finLecture = Horloge::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
                while (recu.size() < std::string_view(ReponseLongue).size() && !LireRythme(fd, recu, 100) &&
                       Horloge::now() < finLecture) {
                }
                ::close(fd);
                auto reponses = attend.get();
                for (std::string& r : vient.get())
                    reponses.push_back(std::move(r));
                venus.set_value(std::move(reponses));
                return recu;
            });
        }
        ASSERT_TRUE(pumpUntil([&] {
            regarder();
            return std::all_of(televersements.begin(), televersements.end(), pret) &&
                   (!appels.valid() || pret(appels));
        })) << "the uploads last " << std::chrono::duration_cast<std::chrono::milliseconds>(duree).count() << " ms";
        const std::uint64_t longueur = c.televersement.piece * static_cast<std::uint64_t>(c.televersement.pieces);
        ASSERT_TRUE(appels.valid());
        std::vector<Televerse> faits;
        for (auto& t : televersements)
            faits.push_back(t.get());
        const std::string longueRecue = longue.valid() ? longue.get() : ReponseLongue;
        const auto reponses = appels.get();
        const auto appelJuste = [](const std::string& r) {
            return r == OccupeRythme || r == "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        };
        const bool juste =
            std::all_of(faits.begin(), faits.end(), [&](const Televerse& f) { return f.recu == RecuRythme(longueur); }) &&
            longueRecue == ReponseLongue && !reponses.empty() && std::all_of(reponses.begin(), reponses.end(), appelJuste);
        Horloge::duration enRetard{};
        for (const Televerse& f : faits)
            enRetard = std::max(enRetard, f.enRetard);
        const bool tenu = enRetard >= RetardClients || (c.tenue.count() == 0 && tenueBoucle >= TenueBoucle);
        if (!juste && tenu && Horloge::now() < garde) {
            std::printf("a client sent a piece %lld ms late, the loop was held %lld ms: again\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(enRetard).count()),
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(tenueBoucle).count()));
            // As the try began: the bound of three, nothing open.
            tenue = 0ms;
            auto limites = serveur.limits();
            limites.maxConnections = 3;
            limites.arrivingPlaces = limites.maxConnections; // the pace alone: the uploads fill the bound
            serveur.setLimits(limites);
            ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 0; }));
            continue;
        }
        for (const Televerse& f : faits)
            EXPECT_EQ(f.recu, RecuRythme(longueur));
        EXPECT_EQ(longueRecue, ReponseLongue);
        EXPECT_FALSE(reponses.empty());
        for (const std::string& r : reponses)
            EXPECT_TRUE(appelJuste(r)) << r;
        break;
    }
}

// Pieces of one second at 520 and 600 bytes a second, each 30 ms after its
// second (its client's timer, its link): a little behind before the first
// ones, each piece buys a little more than its second; the callers come
// once that surplus outweighs the 30 ms (with room to spare for a late
// client thread), and wait through several pieces. The stalled loop: the
// uploads at four times the pace (512 bytes every 250 ms), a long call
// holding the loop 2.5 s: their bytes wait unread meanwhile; or 6 s, past
// the 5 s without progress that also gives a place.
INSTANTIATE_TEST_SUITE_P(
    RouteHttpRythme, HttpServerBorneRythme,
    ::testing::Values(CasRythme{"upload_at_520_bytes_a_second_in_pieces_of_one_second", {520, 13, 1000ms, 30ms},
                                8500ms},
                      CasRythme{"upload_at_600_bytes_a_second_in_pieces_of_one_second", {600, 7, 1000ms, 30ms},
                                1500ms},
                      CasRythme{"uploads_beside_a_loop_held_for_two_and_a_half_seconds", {512, 32, 250ms, 0ms},
                                0ms, 2500ms},
                      CasRythme{"uploads_beside_a_loop_held_longer_than_the_headers_deadline", {512, 64, 250ms, 0ms},
                                0ms, 6000ms}),
    [](const ::testing::TestParamInfo<CasRythme>& i) { return std::string(i.param.nom); });

} // namespace
