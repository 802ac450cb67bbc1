// The places of the bound of open connections as the sockets stand: a
// kept-alive connection whose next request waits unread in its socket is
// reading that request, not idle; a newcomer waiting for a place that
// resets its connection, or closes its sending side, is seen at once by the
// waiting room; a place that falls behind while the acceptor takes one
// signal's newcomers goes to the whole request waiting before them; a
// place that comes free, starts to linger, falls behind its pace, passes
// its header's deadline or ends its idle moment goes at once to a whole
// request of the room, not at the room's next look; a place just come free
// is kept a moment for a newcomer whose request is whole; the look at a
// place's due moment wakes the loop once for that moment, not again and
// again; an upload placed from the room at its pace has the first second
// of its pace behind it; a newcomer's first bytes, in its socket as it
// is taken, are looked at then; a placed upload's part read late by a
// held loop counts when it came; and an upload placed from the room
// keeping its pace, not yet shown, is judged from its last part.
#include "platform/HttpAcceptor.h"
#include "platform/HttpServer.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <linux/sockios.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using platform::HttpConnection;
using platform::HttpServer;
using qztest::pumpUntil;
using qztest::RawHttpClient;

namespace {

std::string Reponse(const std::string& corps, bool garder)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(corps.size()) +
           (garder ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n") + corps;
}

std::string Demande(const std::string& chemin) { return "GET " + chemin + " HTTP/1.1\r\nHost: h\r\n\r\n"; }

const std::string Occupe = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                           "Content-Length: 23\r\nConnection: close\r\n\r\n503 Service Unavailable";

// What a client sent has reached the server's side (acknowledged there):
// loopback delivers at once, this only makes sure. A hang guard only.
bool Arrive(int fd)
{
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    for (int enVol = 1;; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
        if (::ioctl(fd, SIOCOUTQ, &enVol) != 0)
            return false;
        if (enVol == 0)
            return true;
        if (std::chrono::steady_clock::now() > garde)
            return false;
    }
}

bool Arrive(const RawHttpClient& k) { return Arrive(k.fd()); }

// How long the machine kept the calling thread (the server's loop, or a
// sender's) from a processor since it was made: its wait for one while it
// was ready to run (qztest::tenueParLaMachine). A loop or a sender slow of
// its own doing, the server's most of all, is not in it.
class TenueDuFil {
public:
    TenueDuFil() : avant_(qztest::tenueParLaMachine()) {}
    std::chrono::milliseconds ms() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(qztest::tenueParLaMachine() - avant_);
    }

private:
    std::chrono::nanoseconds avant_;
};

long long Ms(std::chrono::steady_clock::duration d)
{
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

class HttpServerPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        // Made once the application is: its notifiers need the loop's.
        serveur = std::make_unique<HttpServer>();
        auto limites = serveur->limits();
        limites.maxConnections = 2;
        // No deadline closes a connection: only the bound's rule does.
        limites.headerTimeoutMs = 600000;
        limites.keepAliveTimeoutMs = 600000;
        limites.readTimeoutMs = 600000;
        limites.turnedAwayQuietMs = qztest::DelaiGardeMs; // one episode each, told at the end
        serveur->setLimits(limites);
        // "/tenue" is held until the test answers it; "/garde" is answered
        // with the connection kept alive; any other path with it closed.
        serveur->onGetDocument = [this](HttpConnection& c) {
            if (c.path() == "/tenue") {
                tenues.push_back(c.sharedFromThis());
                return;
            }
            c.sendAnswer(Reponse(c.path(), c.path() == "/garde"), c.path() == "/garde");
        };
        serveur->onTurnedAway = [this](HttpServer::TurnedAway why, std::uint64_t, bool ended) {
            if (!ended)
                refus.push_back(why);
        };
        ASSERT_TRUE(serveur->listen("127.0.0.1", 0));
    }
    void TearDown() override { serveur->close(); }

    // A caller whose request the server holds: its place is taken, and
    // can come free (answered).
    void Tenir(std::unique_ptr<RawHttpClient>& k)
    {
        k = std::make_unique<RawHttpClient>(serveur->port());
        ASSERT_TRUE(k->send(Demande("/tenue")));
        ASSERT_TRUE(pumpUntil([&] { return tenues.size() == 1; }));
    }
    // A POST is read to its end and answered with the length of its body.
    void RepondreLaLongueurDuCorps()
    {
        serveur->onPostDocument = [](HttpConnection& c) { c.acceptBody(HttpConnection::Body::Discard); };
        serveur->onPostedDataComplete = [](HttpConnection& c) {
            c.sendAnswer(Reponse(std::to_string(c.bodyBytesRead()), false), false);
        };
    }
    void Liberer()
    {
        tenues.front()->sendAnswer(Reponse("/tenue", false), false);
        tenues.clear();
    }

    std::unique_ptr<HttpServer> serveur;
    std::vector<std::shared_ptr<HttpConnection>> tenues;
    std::vector<HttpServer::TurnedAway> refus;
};

} // namespace

// At the bound, a kept-alive connection whose next request came as a
// newcomer did, both unread when the newcomer is taken, is reading that
// request: it keeps its place and is answered; the newcomer waits for the
// place its answer frees. Whether the loop looks at the listening socket or
// at the connection first depends on the order in which it keeps them: each
// try on other descriptors.
TEST_F(HttpServerPlaces, AKeptAliveConnectionWhoseNextRequestWaitsUnreadIsNotIdle)
{
    auto limites = serveur->limits();
    limites.idleGraceMs = 0; // idle at once: only its socket says it is not
    serveur->setLimits(limites);
    std::unique_ptr<RawHttpClient> tenu;
    ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
    std::vector<int> decalages; // descriptors kept, so that each try's sockets have others
    for (int essai = 0; essai < 64; ++essai) {
        SCOPED_TRACE(essai);
        decalages.push_back(::eventfd(0, EFD_CLOEXEC));
        RawHttpClient garde(serveur->port());
        ASSERT_TRUE(garde.send(Demande("/garde")));
        ASSERT_TRUE(garde.waitAnswer());
        ASSERT_EQ(garde.takeAnswer(), Reponse("/garde", true));
        // Its next request and a newcomer's, both unread by the loop.
        ASSERT_TRUE(garde.send(Demande("/suite")));
        RawHttpClient nouveau(serveur->port());
        ASSERT_TRUE(nouveau.send(Demande("/nouveau")));
        ASSERT_TRUE(Arrive(garde));
        ASSERT_TRUE(Arrive(nouveau));
        ASSERT_TRUE(garde.waitClosed());
        EXPECT_EQ(garde.received(), Reponse("/suite", false));
        ASSERT_TRUE(nouveau.waitClosed());
        EXPECT_EQ(nouveau.received(), Reponse("/nouveau", false));
        ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 1; }));
    }
    for (const int fd : decalages)
        ::close(fd);
    EXPECT_TRUE(refus.empty());
    Liberer();
}

// A newcomer waiting for a place, seen by the waiting room as its socket
// changes: one that resets its connection leaves at once (nobody to answer:
// not counted as turned away, its place in the room free for the next);
// one that closes its sending side after part of its request is whole
// (nothing more can come) and is answered as it would be in its place; one
// that closes it having sent nothing leaves at once.
TEST_F(HttpServerPlaces, AWaitingClientThatResetsOrClosesItsSideIsSeenAtOnce)
{
    enum class Fin { Reinitialise, FermeSonCote };
    struct Cas {
        const char* nom;
        std::string envoye;
        Fin fin;
        // Answered once a place comes free (else: gone from the room, no
        // answer, not counted).
        std::string reponse;
    };
    const Cas cas[] = {
        {"whole_then_reset", Demande("/p"), Fin::Reinitialise, ""},
        {"part_then_reset", "GET /p HTTP/1.1\r\nHo", Fin::Reinitialise, ""},
        {"part_then_its_side_closed", "GET /p HTTP/1.1\r\nHo", Fin::FermeSonCote, "HTTP/1.1 400 Bad Request"},
        {"nothing_then_its_side_closed", "", Fin::FermeSonCote, ""},
    };
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    serveur->setLimits(limites);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A try in which the machine kept the loop from a processor for
        // half the waiting one's own wait (1 s for a part of a request, 2 s
        // for a whole one) or more, measured, and which found it turned
        // away, tells nothing: run again. A loop held of the server's own
        // doing is judged.
        const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
        for (;;) {
            refus.clear();
            std::unique_ptr<RawHttpClient> tenu;
            ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
            const TenueDuFil boucle;
            auto attente = std::make_unique<RawHttpClient>(serveur->port());
            if (!c.envoye.empty()) {
                ASSERT_TRUE(attente->send(c.envoye));
            }
            ASSERT_TRUE(Arrive(*attente));
            // In the room, what it sent looked at.
            ASSERT_TRUE(pumpUntil([&] { return serveur->waitingConnections() == 1; }));
            for (int i = 0; i < 5; ++i)
                qztest::pumpEvents(1);
            const bool entiere = c.envoye.ends_with("\r\n\r\n");
            ASSERT_EQ(serveur->wholeWaitingConnections(), entiere ? 1u : 0u);
            if (c.fin == Fin::Reinitialise) {
                const linger sansAttente{1, 0};
                ::setsockopt(attente->fd(), SOL_SOCKET, SO_LINGER, &sansAttente, sizeof sansAttente);
                attente.reset();
            } else {
                ::shutdown(attente->fd(), SHUT_WR);
            }
            std::string recu;
            if (c.reponse.empty()) {
                // Gone from the room before any wait of its own is over.
                ASSERT_TRUE(pumpUntil([&] { return serveur->waitingConnections() == 0; }));
                if (attente) {
                    ASSERT_TRUE(attente->waitClosed());
                    recu = attente->received();
                }
            } else {
                // Whole by its end: it waits for a place as a whole request,
                // rather than for the rest of it until its second is over.
                ASSERT_TRUE(pumpUntil([&] {
                    attente->drain();
                    return serveur->wholeWaitingConnections() == 1 || attente->ended();
                }));
                Liberer();
                ASSERT_TRUE(attente->waitClosed());
                recu = attente->received();
            }
            const auto tenue = boucle.ms();
            if (!tenues.empty())
                Liberer();
            ASSERT_TRUE(tenu->waitClosed());
            ASSERT_TRUE(
                pumpUntil([&] { return serveur->connectionCount() == 0 && serveur->waitingConnections() == 0; }));
            const bool renvoye = !refus.empty() || recu == Occupe;
            if (renvoye && tenue >= std::chrono::milliseconds(entiere ? 1000 : 500) &&
                std::chrono::steady_clock::now() < garde) {
                std::printf("the machine held the loop %lld ms of its wait: again\n",
                            static_cast<long long>(tenue.count()));
                continue;
            }
            std::printf("%s: the machine held the loop %lld ms of its wait\n", c.nom,
                        static_cast<long long>(tenue.count()));
            EXPECT_FALSE(renvoye) << "turned away rather than seen as it is, the machine holding the loop "
                                  << tenue.count() << " ms: " << recu;
            EXPECT_EQ(recu.substr(0, recu.find("\r\n")), c.reponse) << recu;
            break;
        }
    }
}

// At the bound, a place that comes free while a slow client waits in the
// room without a whole request (it came first) goes to a newcomer whose
// request is whole in its socket as it is taken: a caller's next
// connection takes the place its last one left.
TEST_F(HttpServerPlaces, APlaceComeFreeGoesToAWholeNewcomerBeforeAWaitingClientNotWhole)
{
    std::unique_ptr<RawHttpClient> tenu;
    ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
    RawHttpClient tenu2(serveur->port());
    ASSERT_TRUE(tenu2.send(Demande("/tenue")));
    ASSERT_TRUE(pumpUntil([&] { return tenues.size() == 2; }));
    RawHttpClient lent(serveur->port());
    ASSERT_TRUE(lent.send("GET /lent HTTP/1.1\r\nHost: h\r\n"));
    ASSERT_TRUE(Arrive(lent));
    ASSERT_TRUE(pumpUntil([&] { return serveur->waitingConnections() == 1; }));
    // The connections given a place from now on, in order.
    const auto places = std::make_shared<std::vector<std::shared_ptr<HttpConnection>>>();
    serveur->setConnectionFactory([places] {
        places->push_back(std::make_shared<HttpConnection>());
        return places->back();
    });
    // A place free, without a pass of the loop: the held answered and
    // closed at once (nothing more to read of it).
    tenues.front()->sendAnswer(Reponse("/tenue", false), false);
    tenues.erase(tenues.begin());
    ASSERT_EQ(serveur->connectionCount(), 1u);
    RawHttpClient appel(serveur->port());
    ASSERT_TRUE(appel.send(Demande("/appel")));
    ASSERT_TRUE(Arrive(appel));
    ASSERT_TRUE(appel.waitClosed());
    EXPECT_EQ(appel.received(), Reponse("/appel", false));
    ASSERT_FALSE(places->empty());
    EXPECT_EQ(places->front()->path(), "/appel") << "the slow client took the place first";
    Liberer();
}

// A caller waiting in the room with a whole request has a place that comes
// free (the held request answered, its connection closed, or lingering
// after its answer, its client having sent more than its request) at the
// loop's next turns, not at the room's next look (every 20 ms): were it
// left to the look, a caller's next connection, or any newcomer, would
// come first and take it. A few passes of the loop, not a time (passes
// that outlast the look's interval let it place the caller: they tell
// nothing).
TEST_F(HttpServerPlaces, APlaceComeFreeGoesToAWholeRequestOfTheRoomAtTheLoopsNextTurn)
{
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    serveur->setLimits(limites);
    const struct {
        const char* nom;
        std::string apres; // what the held client sends after its request
    } cas[] = {{"closed as it is answered", ""}, {"lingering after its answer", "x"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        std::unique_ptr<RawHttpClient> tenu;
        ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
        if (!c.apres.empty()) {
            ASSERT_TRUE(tenu->send(c.apres));
            ASSERT_TRUE(Arrive(*tenu));
        }
        RawHttpClient appel(serveur->port());
        ASSERT_TRUE(appel.send(Demande("/appel")));
        ASSERT_TRUE(Arrive(appel));
        ASSERT_TRUE(pumpUntil([&] { return serveur->wholeWaitingConnections() == 1; }));
        Liberer();
        ASSERT_EQ(serveur->connectionCount(), c.apres.empty() ? 0u : 1u)
            << "the held connection closes, or lingers, as it is answered";
        for (int passe = 0; passe < 4 && serveur->waitingConnections() > 0; ++passe)
            QCoreApplication::processEvents();
        EXPECT_EQ(serveur->waitingConnections(), 0u) << "the caller waited for the room's next look";
        ASSERT_TRUE(appel.waitClosed());
        EXPECT_EQ(appel.received(), Reponse("/appel", false));
        ASSERT_TRUE(tenu->waitClosed());
        tenu.reset(); // a lingering connection ends at its client's close
        ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 0 && serveur->waitingConnections() == 0; }));
    }
}

// While a slow client waits in the room, a place that comes free is kept,
// until the room's next look, for a newcomer whose request is whole by its
// length (a caller's next connection): a newcomer not whole that comes
// first waits with the room rather than let the room's slow client take
// the place at once. Were it so, the caller would wait for that slow
// client to fall behind its pace (a second). A try whose passes outlast
// the room's look only by the time the machine kept the loop from a
// processor (measured: a busy machine, the look gave the place) tells
// nothing and is made again.
TEST_F(HttpServerPlaces, ANewcomerNotWholeWaitsWithTheRoomAndLeavesAPlaceComeFreeToAWholeOne)
{
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    serveur->setLimits(limites);
    const auto places = std::make_shared<std::vector<std::shared_ptr<HttpConnection>>>();
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    for (int essai = 0;; ++essai) {
        SCOPED_TRACE(essai);
        serveur->setConnectionFactory(nullptr);
        std::unique_ptr<RawHttpClient> tenu;
        ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
        RawHttpClient lent(serveur->port());
        ASSERT_TRUE(lent.send("GET /lent HTTP/1.1\r\nHost: h\r\n"));
        ASSERT_TRUE(Arrive(lent));
        ASSERT_TRUE(pumpUntil([&] { return serveur->waitingConnections() == 1; }));
        places->clear();
        serveur->setConnectionFactory([places] {
            places->push_back(std::make_shared<HttpConnection>());
            return places->back();
        });
        // The place free without a pass of the loop; then, before the
        // next, a slow newcomer and a caller, in that order.
        const auto libre = std::chrono::steady_clock::now();
        const TenueDuFil boucle;
        Liberer();
        ASSERT_EQ(serveur->connectionCount(), 0u);
        RawHttpClient lent2(serveur->port());
        ASSERT_TRUE(lent2.send("GET /lent2 HTTP/1.1\r\nHost: h\r\n"));
        ASSERT_TRUE(Arrive(lent2));
        RawHttpClient appel(serveur->port());
        ASSERT_TRUE(appel.send(Demande("/appel")));
        ASSERT_TRUE(Arrive(appel));
        ASSERT_TRUE(pumpUntil([&] { return !places->empty(); }));
        const bool appelPremier = places->front()->path() == "/appel";
        // The time from the place come free to its giving, and of it the
        // loop's wait for a processor: past 20 ms only by that wait, the
        // room's look may have come first, rightly.
        const auto passe = std::chrono::steady_clock::now() - libre;
        const auto tenue = boucle.ms();
        const bool regarde = passe >= std::chrono::milliseconds(20) && passe - tenue < std::chrono::milliseconds(20);
        ASSERT_TRUE(appel.waitClosed());
        ASSERT_TRUE(tenu->waitClosed());
        if (!appelPremier && regarde && std::chrono::steady_clock::now() < garde) {
            std::printf("the room's look came before the caller, %lld ms after the place came free, the machine "
                        "holding the loop %lld ms of them: again\n",
                        Ms(passe), static_cast<long long>(tenue.count()));
            continue;
        }
        std::printf("the place given %lld ms after it came free, the machine holding the loop %lld ms of them\n",
                    Ms(passe), static_cast<long long>(tenue.count()));
        EXPECT_TRUE(appelPremier) << "a slow client took the place first, " << Ms(passe)
                                  << " ms after it came free, the machine holding the loop " << tenue.count()
                                  << " ms of them";
        EXPECT_EQ(appel.received(), Reponse("/appel", false));
        break;
    }
}

// At the bound, a place that came free is kept a moment for a newcomer
// whose request is whole by its length (a caller's next connection): a
// slow newcomer that comes first waits in the room rather than take it,
// and the room's look does not give it to a slow client that waited there;
// the caller that comes after either has it, whether the slow client
// sent part of a header or a header and 64 KiB of a larger body (taken as
// whole at 64 KiB, it ranks after whole requests). Were it not so, the
// caller would wait for the slow client to fall behind its pace. The
// moment is made long here, so that no try depends on the machine's speed;
// the room's look is given 100 ms to come (a look that does not come in
// them lets a fault pass, it never fails the row). The slow client is
// answered in any case (its request whole later, or its second in the room
// over).
TEST_F(HttpServerPlaces, APlaceJustComeFreeIsKeptForAWholeNewcomerBeforeASlowClient)
{
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    limites.placeKeptMs = qztest::DelaiGardeMs;
    serveur->setLimits(limites);
    const std::string entete = "GET /lent HTTP/1.1\r\nHost: h\r\n";
    const std::string rafale =
        "POST /lent HTTP/1.1\r\nHost: h\r\nContent-Length: 1048576\r\n\r\n" + std::string(64 * 1024, 'x');
    const struct {
        const char* nom;
        bool lentAttend; // the slow client waits in the room before the place comes free
        const std::string& envoi;
    } cas[] = {{"a slow newcomer that comes first", false, entete},
               {"a slow client of the room, at its look", true, entete},
               {"a burst of the room, at its look", true, rafale}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        serveur->setConnectionFactory(nullptr);
        std::unique_ptr<RawHttpClient> tenu;
        ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
        std::optional<RawHttpClient> lent;
        const auto lentVient = [&] {
            lent.emplace(serveur->port());
            ASSERT_TRUE(lent->send(c.envoi));
            ASSERT_TRUE(Arrive(*lent));
        };
        if (c.lentAttend) {
            ASSERT_NO_FATAL_FAILURE(lentVient());
            ASSERT_TRUE(pumpUntil([&] { return serveur->waitingConnections() == 1; }));
        }
        const auto places = std::make_shared<std::vector<std::shared_ptr<HttpConnection>>>();
        serveur->setConnectionFactory([places] {
            places->push_back(std::make_shared<HttpConnection>());
            return places->back();
        });
        // The place free without a pass of the loop.
        Liberer();
        ASSERT_EQ(serveur->connectionCount(), 0u);
        if (c.lentAttend) {
            const auto debut = std::chrono::steady_clock::now();
            pumpUntil([&] {
                return !places->empty() || std::chrono::steady_clock::now() - debut > std::chrono::milliseconds(100);
            });
        } else {
            ASSERT_NO_FATAL_FAILURE(lentVient());
        }
        RawHttpClient appel(serveur->port());
        ASSERT_TRUE(appel.send(Demande("/appel")));
        ASSERT_TRUE(Arrive(appel));
        ASSERT_TRUE(pumpUntil([&] { return !places->empty(); }));
        ASSERT_EQ(places->front()->path(), "/appel") << "the slow client took the place first";
        ASSERT_TRUE(appel.waitClosed());
        EXPECT_EQ(appel.received(), Reponse("/appel", false));
        ASSERT_TRUE(tenu->waitClosed());
        if (&c.envoi == &entete)
            lent->send("\r\n"); // refused meanwhile, it may be gone
        ASSERT_TRUE(lent->waitClosed());
        EXPECT_TRUE(lent->received() == Reponse("/lent", false) || lent->received() == Occupe) << lent->received();
        ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 0 && serveur->waitingConnections() == 0; }));
    }
}

// At the bound, a place sending its answer comes free once the answer is
// out, whether the answer keeps its connection or closes it (a 401 at the
// bound, say): a newcomer whose request is whole waits in the room for it,
// rather than being told at once that none can come free, and has it when
// a client has taken its answer. Here every place sends an answer too
// large for the sockets' buffers to a client that does not read yet (a
// POST's: from one address, it goes as fast as its client takes it). A
// try in which the machine kept the loop from a processor half of the
// newcomer's wait or more, and which found it told busy, is made again.
TEST_F(HttpServerPlaces, APlaceSendingItsAnswerCanComeFreeANewcomerWaitsForIt)
{
    const auto gros = std::make_shared<const std::string>(std::size_t{32} << 20, 'g');
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    for (const bool garder : {false, true}) {
        for (;;) {
            SCOPED_TRACE(garder ? "answers kept alive" : "answers that close their connections");
            refus.clear();
            const std::string entete = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(gros->size()) +
                                       (garder ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n");
            std::vector<std::shared_ptr<HttpConnection>> envois;
            serveur->onPostDocument = [&](HttpConnection& c) {
                envois.push_back(c.sharedFromThis());
                c.sendAnswer(entete, gros, garder);
            };
            auto premier = std::make_unique<RawHttpClient>(serveur->port());
            auto second = std::make_unique<RawHttpClient>(serveur->port());
            const std::string demande = "POST /gros HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n";
            ASSERT_TRUE(premier->send(demande));
            ASSERT_TRUE(second->send(demande));
            ASSERT_TRUE(pumpUntil([&] { return envois.size() == 2; }));
            for (const auto& c : envois)
                ASSERT_GT(c->answerBytesLeft().first, 0u) << "an answer went out whole";
            RawHttpClient nouveau(serveur->port());
            // How long the machine kept the loop from a processor within the
            // newcomer's 2 s, at each look.
            const auto venue = std::chrono::steady_clock::now();
            const auto tenueVenue = qztest::tenueParLaMachine();
            std::chrono::nanoseconds tenueAttente{};
            const auto regarder = [&] {
                if (std::chrono::steady_clock::now() - venue <= std::chrono::seconds(2))
                    tenueAttente = qztest::tenueParLaMachine() - tenueVenue;
            };
            ASSERT_TRUE(nouveau.send(Demande("/nouveau")));
            ASSERT_TRUE(Arrive(nouveau));
            ASSERT_TRUE(pumpUntil([&] {
                nouveau.drain();
                return serveur->waitingConnections() == 1 || nouveau.ended();
            }));
            ASSERT_EQ(serveur->waitingConnections(), 1u) << "told at once: " << nouveau.received();
            // The first client takes its answer (read and dropped), then
            // closes: its place comes free.
            std::size_t pris = 0;
            const std::size_t attendu = entete.size() + gros->size();
            ASSERT_TRUE(pumpUntil([&] {
                regarder();
                char tampon[64 * 1024];
                for (ssize_t n; (n = ::recv(premier->fd(), tampon, sizeof tampon, MSG_DONTWAIT)) > 0;)
                    pris += static_cast<std::size_t>(n);
                return pris >= attendu;
            }));
            EXPECT_EQ(pris, attendu);
            premier.reset();
            ASSERT_TRUE(pumpUntil([&] {
                regarder();
                nouveau.drain();
                return nouveau.ended();
            }));
            const auto tenue = std::chrono::duration_cast<std::chrono::milliseconds>(tenueAttente);
            second.reset();
            envois.clear();
            ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 0; }));
            // The answer's 32 MiB taken, on a machine that keeps the loop from
            // a processor half of the newcomer's 2 s or more, may outlast its
            // wait: told busy, rightly. The try again.
            if (nouveau.received() == Occupe && tenue >= std::chrono::milliseconds(1000) &&
                std::chrono::steady_clock::now() < garde) {
                std::printf("the machine held the loop %lld ms of the newcomer's wait: again\n",
                            static_cast<long long>(tenue.count()));
                continue;
            }
            EXPECT_EQ(nouveau.received(), Reponse("/nouveau", false))
                << "the machine held the loop " << tenue.count() << " ms of its wait";
            EXPECT_EQ(std::count(refus.begin(), refus.end(), HttpServer::TurnedAway::Busy), 0);
            break;
        }
    }
}

namespace {

std::uint16_t PortLocal(const RawHttpClient& k)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    return ::getsockname(k.fd(), reinterpret_cast<sockaddr*>(&a), &n) == 0 ? ntohs(a.sin_port) : 0;
}

} // namespace

// A burst given its place from the waiting room is judged from its coming:
// what it sent waited there, and its wait is spent of its 2 s. So another
// burst that came after it, waiting for the next place, has that place
// within its own 2 s; were the first one's lead to run from its placing,
// the second would be told 503 first.
TEST_F(HttpServerPlaces, ABurstPlacedFromTheRoomHasSpentItsWaitThereOfItsLead)
{
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    // The pace alone: requests still arriving may hold every place.
    limites.arrivingPlaces = limites.maxConnections;
    serveur->setLimits(limites);
    // The ports of the clients given a place, in order: a burst's header is
    // read as it is placed.
    const auto places = std::make_shared<std::vector<std::uint16_t>>();
    serveur->onPostDocument = [places](HttpConnection& c) {
        places->push_back(c.peerPort());
        c.acceptBody(HttpConnection::Body::Discard);
    };
    const std::string rafale =
        "POST /r HTTP/1.1\r\nHost: h\r\nContent-Length: 1048576\r\n\r\n" + std::string(64 * 1024, 'x');
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    for (int essai = 0;; ++essai) {
        SCOPED_TRACE(essai);
        std::unique_ptr<RawHttpClient> tenu;
        ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
        const TenueDuFil boucle;
        RawHttpClient premiere(serveur->port());
        const auto venue = std::chrono::steady_clock::now();
        ASSERT_TRUE(premiere.send(rafale));
        ASSERT_TRUE(Arrive(premiere));
        ASSERT_TRUE(pumpUntil([&] { return serveur->wholeWaitingConnections() == 1; }));
        RawHttpClient seconde(serveur->port());
        ASSERT_TRUE(seconde.send(rafale));
        ASSERT_TRUE(Arrive(seconde));
        ASSERT_TRUE(pumpUntil([&] { return serveur->wholeWaitingConnections() == 2; }));
        const auto placee = [&](const RawHttpClient& k) {
            return std::find(places->begin(), places->end(), PortLocal(k)) != places->end();
        };
        places->clear();
        // The first burst's time in the room before the place came free,
        // and of it the loop's wait for a processor.
        const auto avantLibre = std::chrono::steady_clock::now() - venue;
        const auto tenueAvantLibre = boucle.ms();
        Liberer();
        ASSERT_TRUE(pumpUntil([&] {
            seconde.drain();
            return placee(seconde) || seconde.ended();
        }));
        const auto tenue = boucle.ms();
        const bool premierePlacee = !places->empty() && places->front() == PortLocal(premiere);
        ASSERT_TRUE(tenu->waitClosed());
        // The first burst's own 2 s in the room ran out before the test
        // freed the place only by the time the machine kept the loop from
        // a processor; or the second burst was turned away in a try whose
        // loop the machine held half its 2 s or more: the try tells
        // nothing, made again.
        const bool premiereEchue = avantLibre >= std::chrono::seconds(2) &&
                                   avantLibre - tenueAvantLibre < std::chrono::seconds(2);
        const bool secondeTenue = tenue >= std::chrono::milliseconds(1000);
        if (((!premierePlacee && premiereEchue) || (premierePlacee && !placee(seconde) && secondeTenue)) &&
            std::chrono::steady_clock::now() < garde) {
            std::printf("the place came free %lld ms after the first burst, the machine holding the loop %lld ms "
                        "then, %lld ms in all: again\n",
                        Ms(avantLibre), static_cast<long long>(tenueAvantLibre.count()),
                        static_cast<long long>(tenue.count()));
            continue;
        }
        std::printf("the place came free %lld ms after the first burst, the machine holding the loop %lld ms then, "
                    "%lld ms in all\n",
                    Ms(avantLibre), static_cast<long long>(tenueAvantLibre.count()),
                    static_cast<long long>(tenue.count()));
        ASSERT_TRUE(premierePlacee) << "the place came free " << Ms(avantLibre) << " ms after the first burst";
        EXPECT_TRUE(placee(seconde)) << "the second burst was turned away: " << seconde.received()
                                     << " (the machine held the loop " << tenue.count() << " ms)";
        break;
    }
}

// A burst sent a moment after connecting counts as received at the
// connection's coming: its lead runs from there. A caller that came in
// between, waiting for the place, has it within its own 2 s; were the
// lead to run from the burst, the caller would be told 503 first.
TEST_F(HttpServerPlaces, ABurstSentAMomentAfterConnectingBuysNoLeadPastACallerThatCameMeanwhile)
{
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    // The pace alone: requests still arriving may hold every place.
    limites.arrivingPlaces = limites.maxConnections;
    serveur->setLimits(limites);
    serveur->onPostDocument = [](HttpConnection& c) { c.acceptBody(HttpConnection::Body::Discard); };
    RawHttpClient rafale(serveur->port());
    ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 1; }));
    RawHttpClient appel(serveur->port());
    ASSERT_TRUE(appel.send(Demande("/appel")));
    ASSERT_TRUE(Arrive(appel));
    ASSERT_TRUE(pumpUntil([&] { return serveur->wholeWaitingConnections() == 1; }));
    ASSERT_TRUE(rafale.send("POST /r HTTP/1.1\r\nHost: h\r\nContent-Length: 1048576\r\n\r\n" +
                            std::string(64 * 1024, 'x')));
    ASSERT_TRUE(appel.waitClosed());
    EXPECT_EQ(appel.received(), Reponse("/appel", false));
    serveur->onPostDocument = nullptr;
}

namespace {

// Starts `acceptant` on a socket listening on a port of the loopback: the
// port, in `port`.
void Ecouter(platform::HttpAcceptor& acceptant, std::uint16_t& port)
{
    const int ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(ecoute, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ASSERT_EQ(::bind(ecoute, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(ecoute, 16), 0);
    ASSERT_EQ(::getsockname(ecoute, reinterpret_cast<sockaddr*>(&a), &n), 0);
    acceptant.start(ecoute);
    port = ntohs(a.sin_port);
}

// A stand-in for the server, as the acceptor sees it: each newcomer it
// adopts is counted and closed (it holds a complete request), nothing is
// read, no request waits for its turn.
class HoteFactice : public platform::HttpAcceptorHost {
public:
    std::size_t adoptees = 0;

    std::shared_ptr<HttpConnection> adopt(int fd, const sockaddr_storage&, std::chrono::steady_clock::time_point,
                                          bool) override
    {
        ++adoptees;
        ::close(fd);
        return nullptr;
    }
    void read(HttpConnection&) override {}
};

// The server as the acceptor sees it, reduced to one open connection: kept
// alive and idle for 2 s, its socket empty when its place was looked at
// (what the server's look at its place says); a socket of a pair, whose
// other end is the client's.
class HoteUneInactive : public HoteFactice {
public:
    int socket = -1;
    bool sortie = false;
    std::vector<HttpServer::TurnedAway> refus;

    std::size_t openConnections() const override { return sortie ? 0 : 1; }
    Place place(std::size_t) const override
    {
        Place p;
        p.reading = true;
        p.betweenRequests = true;
        p.progressAt = std::chrono::steady_clock::now() - std::chrono::seconds(2);
        p.paceDue = std::chrono::steady_clock::time_point::max();
        return p;
    }
    bool comesFree(std::size_t) const override { return false; }
    int takeOut(std::size_t) override
    {
        sortie = true;
        return std::exchange(socket, -1);
    }
    void turnedAway(HttpServer::TurnedAway why, std::uint64_t, bool ended) override
    {
        if (!ended)
            refus.push_back(why);
    }
};

} // namespace

// The idle connection closed to make room for a newcomer: bytes of its next
// request that came after its place was looked at (its client sent it just
// then) make it told the server is busy, rather than closed on a request
// nobody answers; with none, it is closed at once, without a byte.
TEST(HttpAcceptorInactive, AnIdleConnectionClosedForANewcomerIsToldSoWhenItsNextRequestCameMeanwhile)
{
    qztest::ensureCoreApplication();
    for (const bool requete : {true, false}) {
        SCOPED_TRACE(requete ? "its next request came" : "nothing came");
        HoteUneInactive hote;
        int paire[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, paire), 0);
        hote.socket = paire[0];
        platform::HttpServerLimits limites;
        limites.maxConnections = 1;
        limites.lingerMs = 100;
        // Idle (past its moment), not stalled (within the header's
        // deadline): closed as idle, not refused as stalled.
        limites.idleGraceMs = 0;
        limites.headerTimeoutMs = 600000;
        auto acceptant = std::make_unique<platform::HttpAcceptor>(hote, limites);
        std::uint16_t port = 0;
        ASSERT_NO_FATAL_FAILURE(Ecouter(*acceptant, port));
        if (requete) {
            ASSERT_EQ(::send(paire[1], "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL), 16);
        }
        RawHttpClient nouveau(port);
        ASSERT_TRUE(pumpUntil([&] { return hote.adoptees == 1; }));
        EXPECT_TRUE(hote.sortie);
        std::string recu;
        ASSERT_TRUE(pumpUntil([&] {
            char tampon[256];
            const ssize_t r = ::recv(paire[1], tampon, sizeof tampon, 0);
            if (r > 0)
                recu.append(tampon, static_cast<std::size_t>(r));
            return r == 0;
        }));
        EXPECT_EQ(recu, requete ? Occupe : std::string());
        ASSERT_EQ(hote.refus.size(), 1u);
        EXPECT_EQ(hote.refus.front(), HttpServer::TurnedAway::Idle);
        acceptant.reset();
        ::close(paire[1]);
    }
}

namespace {

// The server as the acceptor sees it, reduced to one open connection
// reading a request, its place as `lue` says, until the acceptor takes it
// out. The connections it adopts hold complete requests (their places
// cannot come free): their clients' ports, in the order of adoption.
class HoteUnePlace : public platform::HttpAcceptorHost {
public:
    const platform::HttpAcceptor* acceptant = nullptr;
    bool sortie = false;
    std::vector<std::uint16_t> adoptees;

    std::size_t openConnections() const override { return (sortie ? 0 : 1) + adoptees.size(); }
    Place place(std::size_t index) const override
    {
        Place p;
        if (index == 0 && !sortie) {
            p.reading = true;
            lue(p, std::chrono::steady_clock::now());
        }
        return p;
    }
    bool comesFree(std::size_t) const override { return false; }
    int takeOut(std::size_t) override
    {
        sortie = true;
        return -1;
    }
    void turnedAway(HttpServer::TurnedAway, std::uint64_t, bool) override {}
    std::shared_ptr<HttpConnection> adopt(int fd, const sockaddr_storage& peer, std::chrono::steady_clock::time_point,
                                          bool) override
    {
        adoptees.push_back(ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port));
        ::close(fd);
        return nullptr;
    }
    void read(HttpConnection&) override {}

protected:
    ~HoteUnePlace() = default;
    // The reading place, as it stands `maintenant`.
    virtual void lue(Place& p, std::chrono::steady_clock::time_point maintenant) const = 0;
};

// One reading place within its pace until `enRetardDes` newcomers wait for
// a place, behind it from then on (its pace's time ran out while the
// acceptor took the newcomers of one signal, a moment later: here at once,
// whatever the machine).
class HotePlaceEnRetard : public HoteUnePlace {
public:
    std::size_t enRetardDes = 1;

private:
    void lue(Place& p, std::chrono::steady_clock::time_point maintenant) const override
    {
        p.progressAt = maintenant;
        p.paceDue = acceptant->waiting() >= enRetardDes ? maintenant - std::chrono::seconds(1)
                                                         : std::chrono::steady_clock::time_point::max();
    }
};

} // namespace

// Callers taken in one signal, the first with a whole request: no place can
// be made for it, it waits; a place falls behind its pace before the next
// newcomer is looked at. The place goes to the first, which waited for it,
// not to a newcomer in hand: one whole as it comes (it ranks after the
// first), nor one not whole yet, once the room was looked at for an earlier
// one (whole requests go first). The others are told the server is busy
// (the place they would wait for cannot come free).
TEST(HttpAcceptorPlaceEnRetard, APlaceFallenBehindWithinOneSignalGoesToTheWholeRequestWaitingBeforeTheNextNewcomer)
{
    qztest::ensureCoreApplication();
    const std::string partielle = "GET /partielle HTTP/1.1\r\nHost: h\r\n";
    const struct {
        const char* nom;
        std::vector<std::string> suivants; // after the first's whole request
        std::size_t enRetardDes;
    } cas[] = {
        {"a whole newcomer", {Demande("/second")}, 1},
        {"newcomers not whole", {partielle, partielle}, 2},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        HotePlaceEnRetard hote;
        hote.enRetardDes = c.enRetardDes;
        platform::HttpServerLimits limites;
        limites.maxConnections = 1;
        limites.lingerMs = 100;
        limites.headerTimeoutMs = 600000; // behind its pace, not stalled
        auto acceptant = std::make_unique<platform::HttpAcceptor>(hote, limites);
        hote.acceptant = acceptant.get();
        std::uint16_t port = 0;
        ASSERT_NO_FATAL_FAILURE(Ecouter(*acceptant, port));
        // All connected, their requests sent, before the loop runs: the
        // acceptor is told of them once.
        std::vector<std::unique_ptr<RawHttpClient>> clients;
        for (const std::string& demande : [&] {
                 std::vector<std::string> d{Demande("/premier")};
                 d.insert(d.end(), c.suivants.begin(), c.suivants.end());
                 return d;
             }()) {
            clients.push_back(std::make_unique<RawHttpClient>(port));
            ASSERT_TRUE(clients.back()->send(demande));
            ASSERT_TRUE(Arrive(*clients.back()));
        }
        ASSERT_TRUE(pumpUntil([&] { return !hote.adoptees.empty() && acceptant->waiting() == 0; }));
        EXPECT_EQ(hote.adoptees, std::vector<std::uint16_t>{clients.front()->localPort()});
        for (std::size_t i = 1; i < clients.size(); ++i) {
            ASSERT_TRUE(clients[i]->waitClosed());
            EXPECT_EQ(clients[i]->received(), Occupe);
        }
        acceptant.reset();
    }
}

namespace {

// The longest the loop went without a turn, over the turns the row pumped
// up to `jusqua` (and the one just past it).
std::chrono::steady_clock::duration PlusLongueTenue(const std::vector<std::chrono::steady_clock::time_point>& tours,
                                                    std::chrono::steady_clock::time_point jusqua)
{
    std::chrono::steady_clock::duration plusLongue{};
    for (std::size_t i = 1; i < tours.size() && tours[i - 1] <= jusqua; ++i)
        plusLongue = std::max(plusLongue, tours[i] - tours[i - 1]);
    return plusLongue;
}

// One reading place that gives up its place a moment after a newcomer began
// to wait (`du`, fixed then): as it falls behind its pace, passes its
// header's deadline, or ends its idle moment between requests.
class HotePlaceDue : public HoteUnePlace {
public:
    enum class Echeance { Pace, Entete, Inactif };
    static constexpr std::chrono::milliseconds Apres{30};
    Echeance echeance = Echeance::Pace;
    mutable std::optional<std::chrono::steady_clock::time_point> du;
    std::chrono::milliseconds entete{600000}, inactif{1000};

private:
    void lue(Place& p, std::chrono::steady_clock::time_point maintenant) const override
    {
        if (!du && acceptant->waiting() > 0)
            du = maintenant + Apres;
        p.betweenRequests = echeance == Echeance::Inactif;
        p.paceDue = std::chrono::steady_clock::time_point::max();
        p.progressAt = du.value_or(maintenant + Apres);
        switch (echeance) {
        case Echeance::Pace: p.paceDue = p.progressAt; break;
        case Echeance::Entete: p.progressAt -= entete; break;
        case Echeance::Inactif: p.progressAt -= inactif; break;
        }
    }
};

} // namespace

// A caller waiting in the room with a whole request has the place of a
// connection that falls behind its pace, passes its header's deadline, or
// ends its idle moment, as soon as it does: at the loop's first turns past
// that moment, with no newcomer to wake the acceptor, not at the room's
// next look (every 20 ms), by which time a caller's next connection, or any
// newcomer, could come first. The moment is 30 ms after the start, between
// two of the room's looks; the loop is pumped up to just before it, then a
// few passes just past it.
// A round tells something only when the loop had a turn every few
// milliseconds up to the moment (the room's look before it ran then) and
// its passes past the moment were over before the room's next look: a
// caller that waited for that look would be placed by it all the same. A
// round the machine held otherwise (the thread waiting for a processor,
// see qztest::tenueParLaMachine) runs again on a new acceptor, up to the
// hang guard; one held by the acceptor itself is judged. No round judged
// by the hang guard fails the row: it tested nothing.
TEST(HttpAcceptorPlaceDue, APlaceThatGivesUpItsPlaceGoesAtOnceToAWholeRequestOfTheRoom)
{
    qztest::ensureCoreApplication();
    using Echeance = HotePlaceDue::Echeance;
    const struct {
        const char* nom;
        Echeance echeance;
    } cas[] = {
        {"behind its pace", Echeance::Pace},
        {"past its header's deadline", Echeance::Entete},
        {"idle past its moment", Echeance::Inactif},
    };
    // Well under the 10 ms between the moment and the room's looks.
    constexpr auto Tenue = std::chrono::milliseconds(5);
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        for (int essai = 1;; ++essai) {
            SCOPED_TRACE(essai);
            HotePlaceDue hote;
            hote.echeance = c.echeance;
            platform::HttpServerLimits limites;
            limites.maxConnections = 1;
            // The pace alone: requests still arriving may hold every place.
            limites.arrivingPlaces = limites.maxConnections;
            limites.lingerMs = 100;
            limites.headerTimeoutMs = static_cast<int>(hote.entete.count());
            limites.idleGraceMs = static_cast<int>(hote.inactif.count());
            auto acceptant = std::make_unique<platform::HttpAcceptor>(hote, limites);
            hote.acceptant = acceptant.get();
            std::uint16_t port = 0;
            ASSERT_NO_FATAL_FAILURE(Ecouter(*acceptant, port));
            RawHttpClient appel(port);
            ASSERT_TRUE(appel.send(Demande("/appel")));
            ASSERT_TRUE(Arrive(appel));
            const auto tenueAvant = qztest::tenueParLaMachine();
            // The loop's turns, from before the caller is taken.
            std::vector<std::chrono::steady_clock::time_point> tours{std::chrono::steady_clock::now()};
            ASSERT_TRUE(pumpUntil([&] {
                tours.push_back(std::chrono::steady_clock::now());
                return hote.du.has_value() || !hote.adoptees.empty();
            }));
            ASSERT_TRUE(hote.du.has_value());
            const auto du = *hote.du;
            // The room's look before the moment passed (the place not given
            // up yet), then past the moment, the loop not pumped meanwhile.
            pumpUntil([&] {
                tours.push_back(std::chrono::steady_clock::now());
                return tours.back() >= du - std::chrono::milliseconds(5);
            });
            std::this_thread::sleep_until(du + std::chrono::milliseconds(4));
            for (int passe = 0; passe < 4 && hote.adoptees.empty(); ++passe)
                QCoreApplication::processEvents();
            const auto finPasses = std::chrono::steady_clock::now();
            const bool aTemps = PlusLongueTenue(tours, du) < Tenue && finPasses < du + std::chrono::milliseconds(8);
            const auto tenue = qztest::tenueParLaMachine() - tenueAvant;
            if (!aTemps && tenue >= std::chrono::milliseconds(2)) {
                ASSERT_LT(std::chrono::steady_clock::now(), garde)
                    << "no round judged: the machine held the loop across the moment in every round";
                std::printf("the machine held the loop %lld us around the moment: again\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(tenue).count()));
                acceptant.reset();
                continue;
            }
            EXPECT_FALSE(hote.adoptees.empty()) << "the caller waited for the room's next look";
            ASSERT_TRUE(pumpUntil([&] { return !hote.adoptees.empty(); }));
            EXPECT_EQ(hote.adoptees, std::vector<std::uint16_t>{appel.localPort()});
            acceptant.reset();
            break;
        }
    }
}

namespace {

// One reading place ahead of its pace while a caller waits in the room:
// for good (its due moment minutes away), or until a moment `Apres` after
// the caller began to wait, when its client's bytes are found in its
// socket and its due moment moves minutes on (the look at that moment
// finds it within its pace: nothing changes). The first look at the place
// past that moment while the caller waits: when, and whether the due look
// made it (the acceptor counts a due look before it looks).
class HotePlaceEnAvance : public HoteUnePlace {
public:
    static constexpr std::chrono::milliseconds Apres{30};
    bool rattrape = false;
    mutable std::optional<std::chrono::steady_clock::time_point> du, premierRegard;
    mutable bool parLeRegardDu = false;

private:
    void lue(Place& p, std::chrono::steady_clock::time_point maintenant) const override
    {
        p.progressAt = maintenant;
        p.paceDue = maintenant + std::chrono::minutes(10);
        if (!rattrape)
            return;
        if (!du && acceptant->waiting() > 0)
            du = maintenant + Apres;
        if (du && maintenant >= *du && !premierRegard && acceptant->waiting() > 0) {
            premierRegard = maintenant;
            parLeRegardDu = acceptant->dueLooks() > 0;
        }
        if (maintenant < du.value_or(maintenant + Apres))
            p.paceDue = du.value_or(maintenant + Apres);
    }
};

} // namespace

// The room's look at a place's due moment wakes the loop once for that
// moment: while a caller waits with a whole request and the place stays
// within its pace, the timer does not fire before the place is due, and a
// moment passed that gave nothing up (the place within its pace after
// all) is not looked at again and again. Counted over the room's looks
// for a while past the moment (a busy machine runs fewer of them, never
// more).
// The room's own look (every 20 ms; the moment comes 30 ms after the
// caller began to wait, 10 ms from the looks on either side of it) looks
// at the place too. When the loop was held across the look before the
// moment, that look runs late, past the moment but before the due look:
// it finds the place within its pace, and the due look goes to the
// place's next moment, minutes on. The moment was looked at, but the row
// cannot tell whether the due look would have been: it tries again, on a
// new acceptor, when the machine held the thread meanwhile (it waited for a
// processor, see qztest::tenueParLaMachine; a loop held by the acceptor
// itself is judged). A try in which the loop had a turn every few
// milliseconds up to that first look is judged, whatever the tries before
// it; the hang guard judges the last one.
TEST(HttpAcceptorPlaceEnAvance, TheLookAtAPlacesDueMomentFiresOnceForThatMoment)
{
    qztest::ensureCoreApplication();
    const struct {
        const char* nom;
        bool rattrape;
        std::uint64_t auPlus; // looks at a due moment
    } cas[] = {
        {"ahead of its pace throughout", false, 0},
        {"due, then within its pace after all", true, 2},
    };
    // Well under the 10 ms between the moment and the room's looks.
    constexpr auto Tenue = std::chrono::milliseconds(5);
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        for (int essai = 1;; ++essai) {
            SCOPED_TRACE(essai);
            HotePlaceEnAvance hote;
            hote.rattrape = c.rattrape;
            platform::HttpServerLimits limites;
            limites.maxConnections = 1;
            // The pace alone: requests still arriving may hold every place.
            limites.arrivingPlaces = limites.maxConnections;
            limites.lingerMs = 100;
            limites.headerTimeoutMs = 600000;
            auto acceptant = std::make_unique<platform::HttpAcceptor>(hote, limites);
            hote.acceptant = acceptant.get();
            std::uint16_t port = 0;
            ASSERT_NO_FATAL_FAILURE(Ecouter(*acceptant, port));
            RawHttpClient appel(port);
            ASSERT_TRUE(appel.send(Demande("/appel")));
            ASSERT_TRUE(Arrive(appel));
            const auto tenueAvant = qztest::tenueParLaMachine();
            // The loop's turns, from before the caller is taken.
            std::vector<std::chrono::steady_clock::time_point> tours{std::chrono::steady_clock::now()};
            ASSERT_TRUE(pumpUntil([&] {
                tours.push_back(std::chrono::steady_clock::now());
                return acceptant->wholeWaiting() == 1;
            }));
            const auto debut = std::chrono::steady_clock::now();
            // Past the moment by a while, well within the caller's wait for
            // a place (it is not turned away meanwhile).
            const auto fin = debut + HotePlaceEnAvance::Apres + std::chrono::milliseconds(300);
            pumpUntil([&] {
                tours.push_back(std::chrono::steady_clock::now());
                return tours.back() >= fin;
            });
            EXPECT_LE(acceptant->dueLooks(), c.auPlus);
            // The moment was looked at (while the caller still waits: a
            // machine stalled for its whole wait turns it away first), by
            // the due look unless the loop was held across the room's look
            // before it.
            if (c.rattrape && acceptant->waiting() == 1) {
                const auto tenue = PlusLongueTenue(tours, hote.premierRegard.value_or(tours.back()));
                const auto parLaMachine = qztest::tenueParLaMachine() - tenueAvant;
                if (!hote.parLeRegardDu && tenue >= Tenue && parLaMachine >= std::chrono::milliseconds(2) &&
                    std::chrono::steady_clock::now() < garde) {
                    std::printf("the loop was held %lld ms before the moment was looked at: again\n",
                                static_cast<long long>(
                                    std::chrono::duration_cast<std::chrono::milliseconds>(tenue).count()));
                    continue;
                }
                ASSERT_TRUE(hote.premierRegard.has_value()) << "the moment was never looked at";
                EXPECT_TRUE(hote.parLeRegardDu) << "the room's own look came first past the moment";
                EXPECT_GE(acceptant->dueLooks(), 1u);
            }
            EXPECT_TRUE(hote.adoptees.empty());
            acceptant.reset();
            break;
        }
    }
}

namespace {

// The server as the acceptor sees it, reduced to places reading requests,
// each behind its pace by as much as its connection has read
// (placeAsRead), and by as much once the bytes waiting unread in its socket
// count (place): never more, less when some wait there (negative: within
// its pace then). The places taken out, by name; the newcomers adopted
// hold complete requests.
class HotePlacesNonLues : public HoteFactice {
public:
    struct Lue {
        std::string nom;
        std::chrono::milliseconds lue, avecNonLus; // behind its pace by
    };
    std::vector<Lue> places;
    std::vector<std::string> sorties;

    std::size_t openConnections() const override { return places.size() + adoptees; }
    Place place(std::size_t index) const override { return vue(index, true); }
    Place placeAsRead(std::size_t index) const override { return vue(index, false); }
    bool comesFree(std::size_t) const override { return false; }
    int takeOut(std::size_t index) override
    {
        sorties.push_back(places[index].nom);
        places.erase(places.begin() + static_cast<std::ptrdiff_t>(index));
        return -1;
    }
    void turnedAway(HttpServer::TurnedAway, std::uint64_t, bool) override {}

private:
    Place vue(std::size_t index, bool nonLus) const
    {
        Place p;
        if (index >= places.size())
            return p;
        const auto maintenant = std::chrono::steady_clock::now();
        p.reading = true;
        p.progressAt = maintenant;
        p.paceDue = maintenant - (nonLus ? places[index].avecNonLus : places[index].lue);
        return p;
    }
};

} // namespace

// At the bound, a newcomer takes the place of the connection furthest
// behind its pace as its socket stands: one that looks furthest behind by
// what it has read, but whose unread bytes bring it within its pace, or
// less far behind than another, keeps its place; the other goes. None
// behind once their bytes count: the newcomer waits.
TEST(HttpAcceptorPlacesNonLues, ANewcomerTakesThePlaceFurthestBehindItsPaceOnceTheUnreadBytesCount)
{
    qztest::ensureCoreApplication();
    using std::chrono::milliseconds;
    using Lue = HotePlacesNonLues::Lue;
    const struct {
        const char* nom;
        std::vector<Lue> places;
        std::vector<std::string> sorties;
    } cas[] = {
        {"the furthest by what it read is within its pace, the next less far behind than the third",
         {{"a", milliseconds(3000), milliseconds(-1000)},
          {"b", milliseconds(2000), milliseconds(500)},
          {"c", milliseconds(1000), milliseconds(1000)},
          {"d", milliseconds(200), milliseconds(200)}},
         {"c"}},
        {"the furthest stays the furthest",
         {{"a", milliseconds(3000), milliseconds(2500)}, {"b", milliseconds(2000), milliseconds(2000)}},
         {"a"}},
        {"none behind once their bytes count",
         {{"a", milliseconds(3000), milliseconds(-500)}, {"b", milliseconds(1000), milliseconds(-500)}},
         {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        HotePlacesNonLues hote;
        hote.places = c.places;
        platform::HttpServerLimits limites;
        limites.maxConnections = static_cast<int>(c.places.size());
        // The pace alone: requests still arriving may hold every place.
        limites.arrivingPlaces = limites.maxConnections;
        limites.lingerMs = 100;
        limites.headerTimeoutMs = 600000; // behind its pace, not stalled
        auto acceptant = std::make_unique<platform::HttpAcceptor>(hote, limites);
        std::uint16_t port = 0;
        ASSERT_NO_FATAL_FAILURE(Ecouter(*acceptant, port));
        RawHttpClient nouveau(port);
        ASSERT_TRUE(nouveau.send(Demande("/nouveau")));
        ASSERT_TRUE(Arrive(nouveau));
        ASSERT_TRUE(pumpUntil([&] { return hote.adoptees == 1 || acceptant->wholeWaiting() == 1; }));
        EXPECT_EQ(hote.sorties, c.sorties);
        EXPECT_EQ(hote.adoptees, c.sorties.size());
        acceptant.reset();
    }
}

namespace {

// A blocking client on a thread of its own (never the loop's), as a remote
// client is, whatever the loop does meanwhile: connects, sends its parts
// at their times (from its connection) until the server answers or ends
// the connection, and reads until the server ends
// the connection; what it got.
struct Envoi {
    std::chrono::milliseconds apres;
    std::string octets;
};

// `envoye`, when given, is told of each part once it is sent and has
// reached the server's side: its index and when it was sent. `tenu`, when
// given, is the longest the machine kept the thread from sending a part at
// its time: of the part's lateness, the thread's wait for a processor
// meanwhile (see qztest::tenueParLaMachine), the machine's doing, measured.
std::string EnvoisBloquants(
    std::uint16_t port, const std::vector<Envoi>& envois,
    const std::function<void(std::size_t, std::chrono::steady_clock::time_point)>& envoye = {},
    std::chrono::milliseconds* tenu = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0)
            ::close(fd);
        return "not connected";
    }
    timeval garde{qztest::DelaiGardeMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &garde, sizeof garde);
    const auto debut = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < envois.size(); ++i) {
        const auto tenueAvant = qztest::tenueParLaMachine();
        std::this_thread::sleep_until(debut + envois[i].apres);
        // Answered or closed meanwhile (told 503 before its last part): it
        // sends no more, and reads what it got.
        char premier;
        if (i > 0 && (::recv(fd, &premier, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 || errno != EAGAIN))
            break;
        const auto envoi = std::chrono::steady_clock::now();
        ::send(fd, envois[i].octets.data(), envois[i].octets.size(), MSG_NOSIGNAL);
        if (tenu) {
            const auto retard = envoi - (debut + envois[i].apres);
            const auto machine = qztest::tenueParLaMachine() - tenueAvant;
            *tenu = std::max(*tenu, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::min<std::chrono::nanoseconds>(retard, machine)));
        }
        if (envoye) {
            Arrive(fd);
            envoye(i, envoi);
        }
    }
    std::string recu;
    char tampon[4096];
    for (ssize_t n; (n = ::recv(fd, tampon, sizeof tampon, 0)) > 0;)
        recu.append(tampon, static_cast<std::size_t>(n));
    ::close(fd);
    return recu;
}

std::string AppelBloquant(std::uint16_t port, const std::string& demande)
{
    return EnvoisBloquants(port, {{std::chrono::milliseconds(0), demande}});
}

} // namespace

// At the bound, beside a caller that calls again and again, each call on a
// new connection its answer closes, the place each call leaves is kept a
// moment for its next one; an upload that came meanwhile, at the pace
// (its header and 1 KiB at once, then 1 KiB a second), shows its pace by
// a part half a second or more after its first, and has the next place
// that comes free, and its answer, rather than a 503 at the end of its
// second while the caller's calls come and go. (A caller thread held for
// longer than the moment lets the place go to the upload anyway: a fault
// may pass on a busy machine.) The upload streams its second and third
// KiB as a client sending a file does, 128 bytes every eighth of a second
// on a schedule from its start (a thread woken late sends what it owes at
// once): the parts between half a second and a second after its first
// each show its pace, so a sender held for a while still shows it within
// its second. In two parts a second apart, one held 125 ms past its
// second would be told 503 however the service does. A try in which the
// machine held the sender or the loop (measured) long enough to make the
// upload late is made again.
TEST_F(HttpServerPlaces, AnUploadAtThePaceHasAPlaceBesideACallerCallingAgainAndAgain)
{
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    serveur->setLimits(limites);
    RepondreLaLongueurDuCorps();
    const std::uint16_t port = serveur->port();
    std::atomic<bool> fin{false}, fini{false};
    std::atomic<long> appels{0};
    std::thread appelant([&] {
        while (!fin) {
            AppelBloquant(port, Demande("/appel"));
            ++appels;
        }
        fini = true;
    });
    // Ended, and its last call served, whatever the row's outcome.
    struct Fin {
        std::atomic<bool>& fin;
        std::atomic<bool>& fini;
        std::thread& t;
        ~Fin()
        {
            fin = true;
            pumpUntil([&] { return fini.load(); });
            t.join();
        }
    } arret{fin, fini, appelant};
    // The caller under way: the place is its, come free and taken again.
    ASSERT_TRUE(pumpUntil([&] { return appels >= 20; }));
    std::vector<Envoi> envois{
        {std::chrono::milliseconds(0),
         "POST /televersement HTTP/1.1\r\nHost: h\r\nContent-Length: 3072\r\n\r\n" + std::string(1024, 'x')}};
    for (int k = 1; k <= 16; ++k)
        envois.push_back({k * std::chrono::milliseconds(125), std::string(128, 'x')});
    // An upload whose sender the machine kept from its parts for half a
    // second or more may not have shown its pace within its second; one
    // whose loop it kept from a processor a second or more (half a whole
    // request's wait) may not have had a place within its wait: again.
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    for (;;) {
        std::chrono::milliseconds retenu{};
        const auto tenueAvant = qztest::tenueParLaMachine();
        auto televersement =
            std::async(std::launch::async, [&] { return EnvoisBloquants(port, envois, {}, &retenu); });
        ASSERT_TRUE(
            pumpUntil([&] { return televersement.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        const std::string recu = televersement.get();
        const auto tenue =
            std::chrono::duration_cast<std::chrono::milliseconds>(qztest::tenueParLaMachine() - tenueAvant);
        if (recu != Reponse("3072", false) &&
            (retenu >= std::chrono::milliseconds(500) || tenue >= std::chrono::milliseconds(1000)) &&
            std::chrono::steady_clock::now() < garde) {
            std::printf("the machine held the upload's sender %lld ms past a part's time, the loop %lld ms: again\n",
                        static_cast<long long>(retenu.count()), static_cast<long long>(tenue.count()));
            continue;
        }
        EXPECT_EQ(recu, Reponse("3072", false))
            << "the sender held " << retenu.count() << " ms at most, the loop " << tenue.count() << " ms";
        break;
    }
}


// At the bound, while the only place holds a call that will come free, a
// newcomer whose request is not whole waits for that place only when it
// shows its pace: a second part half a second or more after its first,
// 1 KiB in all by then, the first second's 512 bytes at once. It then
// takes the place as soon as it comes free and is answered; the others are
// told 503 at the end of their second (and a moment), their request not
// whole, the place still held: a burst, whether in one write or two, and a
// sender below the pace, 480 bytes a second. The held call is let go only
// once the newcomer is answered, or waits whole (paced) for its place.
// A case whose sender the machine kept from a part's time longer than the
// room forgives is made again.
TEST_F(HttpServerPlaces, AtTheBoundARequestNotWholeWaitsForAPlaceOnlyAtThePace)
{
    using namespace std::chrono_literals;
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    // A burst wrongly given the place is closed once silent a while, not
    // held to the hang guard.
    limites.readTimeoutMs = 5000;
    serveur->setLimits(limites);
    RepondreLaLongueurDuCorps();
    const auto entete = [](std::size_t longueur) {
        return "POST /t HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(longueur) + "\r\n\r\n";
    };
    const auto x = [](std::size_t n) { return std::string(n, 'x'); };
    // 480 bytes a part, its header included.
    const std::string lent = entete(100000) + x(480 - entete(100000).size());
    const struct {
        const char* nom;
        std::vector<Envoi> envois;
        std::size_t corps; // answered with its length when it has its place; 0: told 503
    } cas[] = {
        {"an upload at 1 KiB a second", {{0ms, entete(3072) + x(1024)}, {1000ms, x(1024)}, {2000ms, x(1024)}}, 3072},
        {"an upload at 520 bytes a second, its header sent alone",
         {{0ms, entete(1560)}, {10ms, x(520)}, {1000ms, x(520)}, {2000ms, x(520)}},
         1560},
        {"a burst, then nothing", {{0ms, entete(100000) + x(2000)}, {2000ms, {}}}, 0},
        {"a burst in two writes", {{0ms, entete(100000) + x(1000)}, {20ms, x(1000)}, {2000ms, {}}}, 0},
        {"a sender at 480 bytes a second", {{0ms, lent}, {1000ms, x(480)}, {2000ms, x(480)}}, 0},
    };
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        for (;;) {
            std::unique_ptr<RawHttpClient> tenu;
            ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
            std::chrono::milliseconds retenu{};
            auto client = std::async(std::launch::async,
                                     [&] { return EnvoisBloquants(serveur->port(), c.envois, {}, &retenu); });
            bool entier = false; // seen waiting whole: paced
            ASSERT_TRUE(pumpUntil([&] {
                entier = entier || serveur->wholeWaitingConnections() > 0;
                return entier || client.wait_for(0s) == std::future_status::ready;
            }));
            Liberer();
            ASSERT_TRUE(pumpUntil([&] { return client.wait_for(0s) == std::future_status::ready; }));
            const std::string recu = client.get();
            tenu.reset();
            ASSERT_TRUE(
                pumpUntil([&] { return serveur->connectionCount() == 0 && serveur->waitingConnections() == 0; }));
            const std::string attendu = c.corps > 0 ? Reponse(std::to_string(c.corps), false) : Occupe;
            // A part the machine kept from going out at its time longer than
            // the room forgives one read late (an eighth of a second): the
            // sender was not what the case says, the case again.
            if ((entier != (c.corps > 0) || recu != attendu) && retenu > 125ms &&
                std::chrono::steady_clock::now() < garde) {
                std::printf("the machine held the sender %lld ms past a part's time: again\n",
                            static_cast<long long>(retenu.count()));
                continue;
            }
            // Paced, or answered with the place still held.
            EXPECT_EQ(entier, c.corps > 0) << "the sender held " << retenu.count() << " ms at most";
            EXPECT_EQ(recu, attendu) << "the sender held " << retenu.count() << " ms at most";
            break;
        }
    }
}

// The waiting room judges an upload's parts by when they came, not by when
// it looked at them: a loop held while a part comes (a long call run, a
// busy machine) sees it late, and the upload still shows its pace. Here
// the test holds the loop 400 ms as the upload's second second comes (at
// 520 bytes a second, its header with its first part); judged at the look, that
// part would be 400 ms behind the pace and the upload told 503. A try
// told 503 runs again only when the machine kept the sender from sending a
// part at its time longer than the room forgives (measured: a late part is
// below the pace, rightly).
TEST_F(HttpServerPlaces, AnUploadsPartSeenLateByAHeldLoopCountsWhenItCame)
{
    using namespace std::chrono_literals;
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    serveur->setLimits(limites);
    RepondreLaLongueurDuCorps();
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    const std::string entete = "POST /t HTTP/1.1\r\nHost: h\r\nContent-Length: 1560\r\n\r\n";
    const std::vector<Envoi> envois = {
        {0ms, entete + std::string(520, 'x')}, {1000ms, std::string(520, 'x')}, {2000ms, std::string(520, 'x')}};
    for (int essai = 1;; ++essai) {
        SCOPED_TRACE(essai);
        std::unique_ptr<RawHttpClient> tenu;
        ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
        std::mutex verrou;
        std::vector<std::chrono::steady_clock::time_point> envoyes(envois.size());
        std::atomic<std::size_t> parties{0};
        std::chrono::milliseconds retenu{};
        const TenueDuFil boucle;
        auto client = std::async(std::launch::async, [&] {
            return EnvoisBloquants(
                serveur->port(), envois,
                [&](std::size_t i, std::chrono::steady_clock::time_point t) {
                    {
                        std::lock_guard<std::mutex> v(verrou);
                        envoyes[i] = t;
                    }
                    parties = i + 1;
                },
                &retenu);
        });
        // Its first part seen in the room; then the loop held until 400 ms
        // after its next one came.
        // (Its client done early, answered or not: judged below at once.)
        const auto fini = [&] { return client.wait_for(0s) == std::future_status::ready; };
        ASSERT_TRUE(pumpUntil([&] { return (parties >= 1 && serveur->waitingConnections() == 1) || fini(); }));
        while (parties < 2 && !fini() && std::chrono::steady_clock::now() < garde)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(400ms);
        bool entier = false; // seen waiting whole: at the pace
        ASSERT_TRUE(pumpUntil([&] {
            entier = entier || serveur->wholeWaitingConnections() > 0;
            return entier || client.wait_for(0s) == std::future_status::ready;
        }));
        Liberer();
        ASSERT_TRUE(pumpUntil([&] { return client.wait_for(0s) == std::future_status::ready; }));
        const std::string recu = client.get();
        tenu.reset();
        ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 0 && serveur->waitingConnections() == 0; }));
        // A part the machine kept from going out more than 60 ms past its
        // time (the room forgives about 94 ms).
        const auto tenue = boucle.ms();
        if (recu != Reponse("1560", false) && retenu > 60ms && std::chrono::steady_clock::now() < garde) {
            std::printf("the machine held the sender %lld ms past a part's time, the loop %lld ms: again\n",
                        static_cast<long long>(retenu.count()), static_cast<long long>(tenue.count()));
            continue;
        }
        std::printf("the machine held the sender %lld ms past a part's time at most, the loop %lld ms\n",
                    static_cast<long long>(retenu.count()), static_cast<long long>(tenue.count()));
        EXPECT_TRUE(entier);
        EXPECT_EQ(recu, Reponse("1560", false)) << "the sender held " << retenu.count() << " ms at most";
        break;
    }
}

// A placed upload's parts are counted when they came too, not when the
// loop read them. The bound of 2 holds the upload (520 bytes a second,
// its header sent alone) and a kept-alive connection; the test holds the
// loop 300 ms as the upload's second part comes; then the kept-alive
// connection begins a body it never finishes and a call whole by its
// length comes. Over the share of requests still arriving, the last come
// of them gives way for the call: the kept-alive one, the upload keeping
// its place. Counted when read, that part would be 300 ms late: what came
// after its first part short of 512 bytes a second, the upload below the
// pace and told 503 in its stead. A try that fails runs again only when the
// machine kept the sender from a part's time longer than the pace forgives
// (about 120 ms; measured, printed).
TEST_F(HttpServerPlaces, APlacedUploadsPartReadLateByAHeldLoopCountsWhenItCame)
{
    using namespace std::chrono_literals;
    std::vector<std::shared_ptr<HttpConnection>> corps; // the POSTs, their header read
    serveur->onPostDocument = [&](HttpConnection& c) {
        corps.push_back(c.sharedFromThis());
        c.acceptBody(HttpConnection::Body::Discard);
    };
    serveur->onPostedDataComplete = [](HttpConnection& c) {
        c.sendAnswer(Reponse(std::to_string(c.bodyBytesRead()), false), false);
    };
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    const std::string x(520, 'x');
    const std::vector<Envoi> envois = {{0ms, "POST /t HTTP/1.1\r\nHost: h\r\nContent-Length: 1560\r\n\r\n"},
                                       {10ms, x},
                                       {1000ms, x},
                                       {2000ms, x}};
    for (int essai = 1;; ++essai) {
        SCOPED_TRACE(essai);
        corps.clear();
        auto gardee = std::make_unique<RawHttpClient>(serveur->port());
        ASSERT_TRUE(gardee->send(Demande("/garde")));
        ASSERT_TRUE(gardee->waitAnswer());
        gardee->clearReceived();
        std::atomic<std::size_t> parties{0};
        std::chrono::milliseconds retenu{};
        auto client = std::async(std::launch::async, [&] {
            return EnvoisBloquants(
                serveur->port(), envois, [&](std::size_t i, std::chrono::steady_clock::time_point) { parties = i + 1; },
                &retenu);
        });
        // (Its client done early, answered or not: judged below at once.)
        const auto fini = [&] { return client.wait_for(0s) == std::future_status::ready; };
        const auto lus = [&] { return corps.empty() ? 0 : corps.front()->bodyBytesRead(); };
        // Its first part read; then the loop held until 300 ms after its
        // next one came, and that one read.
        ASSERT_TRUE(pumpUntil([&] { return lus() >= 520 || fini(); }));
        while (parties < 3 && !fini() && std::chrono::steady_clock::now() < garde)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(pumpUntil([&] { return lus() >= 1040 || fini(); }));
        ASSERT_TRUE(gardee->send("POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\n" + x.substr(0, 10)));
        ASSERT_TRUE(pumpUntil([&] { return corps.size() == 2 || fini(); }));
        RawHttpClient appel(serveur->port());
        ASSERT_TRUE(appel.send(Demande("/appel")));
        ASSERT_TRUE(pumpUntil([&] {
            appel.drain();
            return appel.ended() && fini();
        }));
        const std::string recu = client.get();
        // The kept-alive one told so, when it gave way.
        if (recu == Reponse("1560", false)) {
            ASSERT_TRUE(gardee->waitClosed());
        }
        const std::string donne = gardee->received();
        gardee.reset();
        ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 0 && serveur->waitingConnections() == 0; }));
        if (recu != Reponse("1560", false) && retenu > 100ms && std::chrono::steady_clock::now() < garde) {
            std::printf("the machine held the sender %lld ms past a part's time: again\n",
                        static_cast<long long>(retenu.count()));
            continue;
        }
        std::printf("the machine held the sender %lld ms past a part's time at most\n",
                    static_cast<long long>(retenu.count()));
        EXPECT_EQ(recu, Reponse("1560", false)) << "the sender held " << retenu.count() << " ms at most";
        EXPECT_EQ(appel.received(), Reponse("/appel", false));
        EXPECT_EQ(donne.substr(0, 13), "HTTP/1.1 503 ") << donne;
        break;
    }
}

// At the bound, a place whose call waits for its answer, of a client that
// closes its connection after it, comes free once the call is answered: a
// newcomer whose request is whole waits for it in the room, and has it.
// While the owner holds its requests (a base read again), it cannot come
// free: the newcomer is told so at once, never waiting in the room.
TEST_F(HttpServerPlaces, ACallWaitingForItsAnswerComesFreeUnlessTheRequestsAreHeld)
{
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    serveur->setLimits(limites);
    for (const bool retenues : {false, true}) {
        SCOPED_TRACE(retenues ? "requests held" : "requests not held");
        refus.clear();
        serveur->setRequestsHeld(retenues);
        RawHttpClient tenu(serveur->port());
        ASSERT_TRUE(tenu.send("GET /tenue HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"));
        ASSERT_TRUE(pumpUntil([&] { return tenues.size() == 1; }));
        RawHttpClient nouveau(serveur->port());
        ASSERT_TRUE(nouveau.send(Demande("/nouveau")));
        std::size_t attente = 0;
        ASSERT_TRUE(pumpUntil([&] {
            attente = std::max(attente, serveur->waitingConnections());
            nouveau.drain();
            return attente > 0 || nouveau.ended();
        }));
        if (retenues) {
            ASSERT_TRUE(nouveau.waitClosed());
            EXPECT_EQ(nouveau.received(), Occupe);
            EXPECT_EQ(attente, 0u) << "waited for a place that could not come free";
            EXPECT_EQ(std::count(refus.begin(), refus.end(), HttpServer::TurnedAway::Busy), 1);
        } else {
            EXPECT_FALSE(nouveau.ended()) << nouveau.received();
            serveur->setRequestsHeld(false);
        }
        Liberer();
        ASSERT_TRUE(tenu.waitClosed());
        EXPECT_EQ(tenu.received(), Reponse("/tenue", false));
        if (!retenues) {
            ASSERT_TRUE(nouveau.waitClosed());
            EXPECT_EQ(nouveau.received(), Reponse("/nouveau", false));
            EXPECT_TRUE(refus.empty());
        }
        ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 0 && serveur->waitingConnections() == 0; }));
    }
    serveur->setRequestsHeld(false);
}

namespace {

// Pumps the loop one pass at a time until `condition` holds: a pass that
// takes a newcomer runs nothing of the next (what its taking signalled).
// A hang guard only.
bool UnePasseALaFois(const std::function<bool()>& condition)
{
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > garde)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!condition())
            ::poll(nullptr, 0, 1);
    }
    return true;
}

} // namespace

// At the bound, an upload placed from the waiting room once it showed its
// pace there is judged from the last bytes seen of it, with its first
// second of pace behind it: what comes within a second of those bytes buys
// its lead as anything after a first second does. The bound of 2 holds a
// call and a slow client silent after its header; the upload, 4 KiB sent
// 1 KiB at a time (its header with the first KiB), waits in the room,
// shows its pace with its second KiB 0.75 s after the first, and takes
// the slow client's place once that one is behind its pace. Its third KiB,
// 0.75 s after the second, buys it 2 s from then, and its last comes
// 1.625 s after the third. Judged from its placing as a burst is (what
// comes within the first second of a header or a body buys nothing past
// 2 s from its beginning), it would be behind 2 s after its second KiB,
// and a caller that waits in the room by then would have its place, the
// upload told 503. A try that fails while the machine, measured, kept the
// sender from a part's time past what its pace allows (a quarter of a
// second), the loop and the sender from a processor half the slow client's
// first second or more before the upload was seen waiting, or the loop half
// of a wait's 2 s or more, says nothing and is made again.
TEST_F(HttpServerPlaces, AnUploadPlacedFromTheRoomAtThePaceHasItsFirstSecondBehindIt)
{
    using namespace std::chrono_literals;
    using Horloge = std::chrono::steady_clock;
    RepondreLaLongueurDuCorps();
    const std::uint16_t port = serveur->port();
    const std::string x(1024, 'x');
    const std::vector<Envoi> envois{
        {0ms, "POST /televersement HTTP/1.1\r\nHost: h\r\nContent-Length: 4096\r\n\r\n" + x},
        {750ms, x},
        {1500ms, x},
        {3125ms, x}};
    const auto garde = Horloge::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    for (int essai = 0;; ++essai) {
        SCOPED_TRACE("try " + std::to_string(essai));
        std::unique_ptr<RawHttpClient> tenu;
        ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
        const TenueDuFil boucle;
        RawHttpClient lent(port);
        ASSERT_TRUE(lent.send("POST /lent HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\n"));
        ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 2; }));
        std::vector<Horloge::time_point> envoyes(envois.size());
        std::atomic<std::size_t> partis{0};
        // The sender's holds: past a part's time at most, and from its
        // start to its first part seen sent.
        std::chrono::milliseconds retenu{}, tenueDebut{};
        auto televersement = std::async(std::launch::async, [&] {
            const TenueDuFil fil;
            return EnvoisBloquants(
                port, envois,
                [&](std::size_t i, Horloge::time_point t) {
                    envoyes[i] = t;
                    if (i == 0)
                        tenueDebut = fil.ms();
                    partis = i + 1;
                },
                &retenu);
        });
        // The caller comes 2.2 s after the upload began, once the upload
        // has its place: in the room when the upload would fall behind.
        bool attendu = false;
        std::optional<std::chrono::milliseconds> tenueAvantAttente;
        std::optional<RawHttpClient> appel;
        ASSERT_TRUE(pumpUntil([&] {
            attendu = attendu || serveur->waitingConnections() > 0;
            if (attendu && !tenueAvantAttente)
                tenueAvantAttente = boucle.ms();
            if (!appel && attendu && serveur->waitingConnections() == 0 && partis > 0 &&
                Horloge::now() >= envoyes[0] + 2200ms) {
                appel.emplace(port);
                appel->send(Demande("/appel"));
            }
            if (appel)
                appel->drain();
            return televersement.wait_for(0s) == std::future_status::ready;
        }));
        const std::string recu = televersement.get();
        const auto tenue = boucle.ms();
        // Half the slow client's first second, of the loop's hold until the
        // upload was seen waiting (all of it when it never was) and the
        // sender's until its first part.
        const auto tenueAttente = tenueAvantAttente.value_or(tenue) + tenueDebut;
        if (appel)
            appel->waitClosed();
        Liberer();
        ASSERT_TRUE(tenu->waitClosed());
        EXPECT_EQ(tenu->received(), Reponse("/tenue", false));
        tenu.reset();
        EXPECT_TRUE(lent.waitClosed());
        ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 0 && serveur->waitingConnections() == 0; }));
        const bool bon = attendu && recu == Reponse("4096", false) && lent.received() == Occupe && appel &&
                         appel->received() == Reponse("/appel", false);
        const bool tenuParLaMachine = retenu > 250ms || (!attendu && tenueAttente >= 500ms) || tenue >= 1000ms;
        if (!bon && tenuParLaMachine && Horloge::now() < garde) {
            std::printf("the machine held the sender %lld ms past a part's time, %lld ms before the upload was seen "
                        "waiting with the loop, the loop %lld ms in all: again\n",
                        static_cast<long long>(retenu.count()), static_cast<long long>(tenueAttente.count()),
                        static_cast<long long>(tenue.count()));
            continue;
        }
        std::printf("the machine held the sender %lld ms past a part's time at most, %lld ms before the upload was "
                    "seen waiting with the loop, the loop %lld ms in all\n",
                    static_cast<long long>(retenu.count()), static_cast<long long>(tenueAttente.count()),
                    static_cast<long long>(tenue.count()));
        EXPECT_TRUE(attendu);
        EXPECT_EQ(recu, Reponse("4096", false));
        // The slow client gave its place, to the upload.
        EXPECT_EQ(lent.received(), Occupe);
        ASSERT_TRUE(appel.has_value());
        EXPECT_EQ(appel->received(), Reponse("/appel", false));
        break;
    }
}

// A newcomer put in the waiting room is looked at as it is taken, for what
// its socket holds already: its first KiB, sent with its header as it
// connected, is the first seen of it, whatever the loop does next. Here the
// loop is busy from the pass that took the upload until its second KiB
// has come (as a long call holds it): seen only then, both would be taken
// for its first bytes, a burst not keeping any pace yet, and the upload
// told 503 at the end of its second (its wait runs from its taking). At the
// bound of 1, a call holding the place, the upload (3 KiB sent 1 KiB at a
// time at 0, 0.75 and 1.75 s, its header with the first) shows its pace
// with its second KiB, has the place once the call is answered, and is
// answered. A try in which the machine, measured, kept the sender from
// its second KiB's time more than a quarter of a second (its wait would
// end before its pace shows), or made the loop take the upload late (more
// than 0.5 s after its first KiB, of which less without the time the loop
// and the sender waited for a processor: its wait would still run when its
// third KiB shows its pace, fault or not), judges nothing and is made
// again; one still so at the hang guard fails.
TEST_F(HttpServerPlaces, ANewcomersFirstPartInItsSocketAsItIsTakenIsItsFirstPartSeen)
{
    using namespace std::chrono_literals;
    using Horloge = std::chrono::steady_clock;
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    serveur->setLimits(limites);
    RepondreLaLongueurDuCorps();
    const std::uint16_t port = serveur->port();
    const std::string x(1024, 'x');
    const std::vector<Envoi> envois{
        {0ms, "POST /televersement HTTP/1.1\r\nHost: h\r\nContent-Length: 3072\r\n\r\n" + x},
        {750ms, x},
        {1750ms, x}};
    const auto fin = Horloge::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    for (int essai = 0;; ++essai) {
        SCOPED_TRACE("try " + std::to_string(essai));
        std::unique_ptr<RawHttpClient> tenu;
        ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
        std::vector<Horloge::time_point> envoyes(envois.size());
        std::promise<void> premiere, seconde;
        // The sender's holds: past a part's time at most, and from its
        // start to its first part seen sent.
        std::chrono::milliseconds retenu{}, tenueDebut{};
        const TenueDuFil boucle;
        auto televersement = std::async(std::launch::async, [&] {
            const TenueDuFil fil;
            return EnvoisBloquants(
                port, envois,
                [&](std::size_t i, Horloge::time_point t) {
                    envoyes[i] = t;
                    if (i == 0) {
                        tenueDebut = fil.ms();
                        premiere.set_value();
                    } else if (i == 1) {
                        seconde.set_value();
                    }
                },
                &retenu);
        });
        const auto garde = std::chrono::milliseconds(qztest::DelaiGardeMs);
        // Its header and first KiB in its socket before the server takes
        // it (the loop not run meanwhile), then taken into the room.
        ASSERT_EQ(premiere.get_future().wait_for(garde), std::future_status::ready);
        ASSERT_TRUE(UnePasseALaFois([&] { return serveur->waitingConnections() == 1; }));
        const auto pris = Horloge::now();
        const auto tenuePris = boucle.ms() + tenueDebut;
        // The loop held until its second part has come.
        ASSERT_EQ(seconde.get_future().wait_for(garde), std::future_status::ready);
        bool rythme = false;
        ASSERT_TRUE(pumpUntil([&] {
            rythme = rythme || serveur->wholeWaitingConnections() > 0;
            return rythme || televersement.wait_for(0s) == std::future_status::ready;
        }));
        Liberer();
        ASSERT_TRUE(pumpUntil([&] { return televersement.wait_for(0s) == std::future_status::ready; }));
        const std::string recu = televersement.get();
        ASSERT_TRUE(tenu->waitClosed());
        tenu.reset();
        ASSERT_TRUE(pumpUntil([&] { return serveur->connectionCount() == 0 && serveur->waitingConnections() == 0; }));
        const auto priseApres = pris - envoyes[0];
        const bool retenuParLaMachine = retenu > 250ms;
        const bool tardParLaMachine = priseApres > 500ms && priseApres - tenuePris <= 500ms;
        std::printf("taken %lld ms after its first KiB, the machine holding the loop and the sender %lld ms of them; "
                    "the sender held %lld ms past a part's time at most\n",
                    Ms(priseApres), static_cast<long long>(tenuePris.count()), static_cast<long long>(retenu.count()));
        if (retenuParLaMachine || tardParLaMachine) {
            if (Horloge::now() < fin) {
                std::fprintf(stderr, "try %d: %s, made again\n", essai,
                             retenuParLaMachine ? "the machine held the sender past its times"
                                                : "the machine held the loop as it took the upload");
                continue;
            }
            ADD_FAILURE() << "nothing judged: the machine held the sender or the loop in every try up to the hang "
                             "guard";
            break;
        }
        EXPECT_TRUE(rythme) << "its pace never shown in the room";
        EXPECT_EQ(recu, Reponse("3072", false));
        break;
    }
}

// An upload that keeps the pace but has not shown it yet (two parts of it
// seen, under 1 KiB of its body) and is given a place from the waiting room
// is judged from its last part seen, as one that showed it: judged from
// its coming, the parts it sent while it waited would count as one first
// read, their lead at most 2 s from its coming, and it would fall behind
// before its third part. At the bound of 1, a call holding the place, the
// upload connects and sends its bytes a part a second, its header with the
// first, 60 ms after connecting (as a relay forwarding a client's parts
// does); the call is let go between its second part and its third, the
// upload placed then, and a caller's whole request comes at once and waits
// in the room (calling again when told 503). At 520 bytes a second the
// upload is answered; at 480 (its first part 520 bytes, so that it waits
// in the room until its second), or silent after its second part, it
// gives way to the caller as it falls behind. A try in which the machine,
// measured, kept the sender from a part's time more than a tenth of a
// second (what a part's slack allows) or the loop a second or more, or the
// upload was not placed before its third part, judges nothing and is made
// again.
TEST_F(HttpServerPlaces, AnUploadPlacedFromTheRoomBeforeShowingItsPaceIsJudgedFromItsLastPart)
{
    using namespace std::chrono_literals;
    using Horloge = std::chrono::steady_clock;
    auto limites = serveur->limits();
    limites.maxConnections = 1;
    // The pace alone: requests still arriving may hold every place.
    limites.arrivingPlaces = limites.maxConnections;
    serveur->setLimits(limites);
    RepondreLaLongueurDuCorps();
    const std::uint16_t port = serveur->port();
    struct Cas {
        const char* nom;
        std::size_t parSeconde, parties, envoyees;
        bool repondu;
    };
    const Cas cas[] = {
        {"at 520 bytes a second", 520, 4, 4, true},
        {"at 480 bytes a second", 480, 8, 8, false},
        {"silent after its second part", 520, 4, 2, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Its header and body: a first part of 520 bytes, then parts of
        // c.parSeconde bytes (c.parties in all).
        const std::size_t tout = 520 + c.parSeconde * (c.parties - 1);
        const std::string entete = "POST /televersement HTTP/1.1\r\nHost: h\r\nContent-Length: 0000\r\n\r\n";
        const std::size_t corps = tout - entete.size();
        const std::string flux = "POST /televersement HTTP/1.1\r\nHost: h\r\nContent-Length: " +
                                 std::to_string(corps) + "\r\n\r\n" + std::string(corps, 'x');
        ASSERT_EQ(flux.size(), tout);
        std::vector<Envoi> envois;
        for (std::size_t i = 0; i < c.envoyees; ++i)
            envois.push_back({60ms + i * 1000ms, i == 0 ? flux.substr(0, 520)
                                                        : flux.substr(520 + (i - 1) * c.parSeconde, c.parSeconde)});
        const auto garde = Horloge::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
        for (int essai = 0;; ++essai) {
            SCOPED_TRACE("try " + std::to_string(essai));
            std::unique_ptr<RawHttpClient> tenu;
            ASSERT_NO_FATAL_FAILURE(Tenir(tenu));
            const TenueDuFil boucle;
            std::vector<Horloge::time_point> envoyes(envois.size());
            std::atomic<std::size_t> partis{0};
            std::chrono::milliseconds retenu{};
            auto televersement = std::async(std::launch::async, [&] {
                return EnvoisBloquants(
                    port, envois,
                    [&](std::size_t i, Horloge::time_point t) {
                        envoyes[i] = t;
                        partis = i + 1;
                    },
                    &retenu);
            });
            // The call let go once the second part has been in the room a
            // moment; the caller comes as the upload has its place.
            bool libere = false;
            std::optional<bool> placeAvantLaTroisieme;
            std::optional<RawHttpClient> appel;
            ASSERT_TRUE(pumpUntil([&] {
                if (!libere && partis >= 2 && Horloge::now() >= envoyes[1] + 150ms) {
                    Liberer();
                    libere = true;
                }
                if (libere && !placeAvantLaTroisieme && serveur->waitingConnections() == 0) {
                    placeAvantLaTroisieme = partis < 3;
                    appel.emplace(port);
                    appel->send(Demande("/appel"));
                }
                if (appel) {
                    appel->drain();
                    // Told 503 at the end of its wait, it calls again.
                    if (appel->ended() && appel->received() == Occupe) {
                        appel.emplace(port);
                        appel->send(Demande("/appel"));
                    }
                }
                return televersement.wait_for(0s) == std::future_status::ready;
            }));
            const std::string recu = televersement.get();
            const auto tenue = boucle.ms();
            if (appel)
                appel->waitClosed();
            ASSERT_TRUE(tenu->waitClosed());
            tenu.reset();
            ASSERT_TRUE(
                pumpUntil([&] { return serveur->connectionCount() == 0 && serveur->waitingConnections() == 0; }));
            const std::string attendu = c.repondu ? Reponse(std::to_string(corps), false) : Occupe;
            const bool tenuParLaMachine =
                retenu > 100ms || tenue >= 1000ms || !placeAvantLaTroisieme.value_or(false);
            std::printf("%s: the sender held %lld ms past a part's time at most, the loop %lld ms; placed %s\n",
                        c.nom, static_cast<long long>(retenu.count()), static_cast<long long>(tenue.count()),
                        placeAvantLaTroisieme.value_or(false) ? "before its third part" : "later");
            if (recu != attendu && tenuParLaMachine && Horloge::now() < garde)
                continue;
            EXPECT_TRUE(placeAvantLaTroisieme.value_or(false));
            EXPECT_EQ(recu, attendu);
            if (!c.repondu) {
                ASSERT_TRUE(appel.has_value());
                EXPECT_EQ(appel->received(), Reponse("/appel", false));
            }
            break;
        }
    }
}
