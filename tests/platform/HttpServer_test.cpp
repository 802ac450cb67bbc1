// The HTTP server when the owner's handler throws: the caller is answered
// (or the connection ends), never left waiting; the exception still reaches
// the loop's exception handler; the others are served as before.
#include "platform/HttpServer.h"
#include "platform/HttpAcceptor.h"
#include "platform/MessageLoop.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using platform::HttpConnection;
using platform::HttpServer;
using platform::MessageLoop;
using qztest::pumpUntil;
using qztest::pumpWithin;
using qztest::RawHttpClient;

namespace {

const std::string Erreur500 = "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\n"
                              "Content-Length: 25\r\nConnection: close\r\n\r\n500 Internal Server Error";

std::string Ok(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Post(const std::string& path, const std::string& body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

// The road under test: paths starting with "/boom" make the handler named
// by `lanceur` throw; the others are answered "200 OK" with the path (and
// the body of a POST) as body.
enum class Lanceur { Get, EntetePost, DonneesPost, FinPost };

struct HttpServerEnPanne : ::testing::Test {
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        MessageLoop::setExceptionHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                vues.emplace_back(x.what());
            } catch (...) {
                vues.emplace_back("?");
            }
        });
        const auto enPanne = [](HttpConnection& c) { return c.path().rfind("/boom", 0) == 0; };
        server.onGetDocument = [this, enPanne](HttpConnection& c) {
            if (lanceur == Lanceur::Get && enPanne(c)) {
                const std::string vue = "GET " + c.path(); // the answer ends the request
                if (repondreAvant)
                    c.sendAnswer(Ok("avant"), true);
                throw std::runtime_error(vue);
            }
            c.sendAnswer(Ok(c.path()), true);
        };
        server.onPostDocument = [this, enPanne](HttpConnection& c) {
            corps.clear();
            if (lanceur == Lanceur::EntetePost && enPanne(c))
                throw std::runtime_error("POST " + c.path());
            c.acceptBody(HttpConnection::Body::Deliver);
        };
        server.onPostedData = [this, enPanne](HttpConnection& c, const char* data, std::size_t size) {
            if (lanceur == Lanceur::DonneesPost && enPanne(c))
                throw std::runtime_error("data " + c.path());
            corps.append(data, size);
        };
        server.onPostedDataComplete = [this, enPanne](HttpConnection& c) {
            if (lanceur == Lanceur::FinPost && enPanne(c))
                throw std::runtime_error("end " + c.path());
            c.sendAnswer(Ok(c.path() + ":" + corps), true);
        };
        ASSERT_TRUE(server.listen("127.0.0.1", 0));
    }
    void TearDown() override
    {
        server.close();
        MessageLoop::setExceptionHandler(nullptr);
    }

    Lanceur lanceur = Lanceur::Get;
    bool repondreAvant = false;
    std::string corps;
    std::vector<std::string> vues; // what the loop's exception handler saw
    HttpServer server;
};

TEST_F(HttpServerEnPanne, AHandlerThatThrowsBeforeAnsweringGets500AndCloseAndOthersAreServed)
{
    struct Cas {
        const char* nom;
        Lanceur lanceur;
        std::string requete, vue, suivante, reponseSuivante;
    } cas[] = {
        {"GET", Lanceur::Get, "GET /boom HTTP/1.1\r\nHost: h\r\n\r\n", "GET /boom",
         "GET /ok HTTP/1.1\r\nHost: h\r\n\r\n", Ok("/ok")},
        {"POST header", Lanceur::EntetePost, Post("/boom", "abc"), "POST /boom", Post("/ok", "abc"), Ok("/ok:abc")},
        {"POST data", Lanceur::DonneesPost, Post("/boom", "abc"), "data /boom", Post("/ok", "abc"), Ok("/ok:abc")},
        {"POST end", Lanceur::FinPost, Post("/boom", "abc"), "end /boom", Post("/ok", "abc"), Ok("/ok:abc")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        lanceur = c.lanceur;
        vues.clear();
        {
            RawHttpClient client(server.port());
            ASSERT_TRUE(client.send(c.requete));
            ASSERT_TRUE(client.waitClosed());
            EXPECT_EQ(client.received(), Erreur500);
            EXPECT_FALSE(client.resetByPeer());
        }
        EXPECT_EQ(vues, std::vector<std::string>{c.vue});
        ASSERT_TRUE(pumpUntil([&] { return server.connectionCount() == 0; })) << "nothing held";
        // The same road again: the server is whole.
        RawHttpClient suivant(server.port());
        ASSERT_TRUE(suivant.send(c.suivante));
        ASSERT_TRUE(suivant.waitAnswer());
        EXPECT_EQ(suivant.takeAnswer(), c.reponseSuivante);
    }
}

TEST_F(HttpServerEnPanne, AHandlerThatThrowsAfterItsAnswerSendsNoSecondOne)
{
    repondreAvant = true;
    RawHttpClient client(server.port());
    ASSERT_TRUE(client.send("GET /boom HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.received(), Ok("avant"));
    EXPECT_EQ(vues, std::vector<std::string>{"GET /boom"});
    ASSERT_TRUE(pumpUntil([&] { return server.connectionCount() == 0; }));
}

TEST_F(HttpServerEnPanne, AThrowInATurnOfSeveralAddressesLeavesTheOthersOfThatTurnServed)
{
    // Two addresses, two connections each: the second request of each
    // waits for the next turn, where both are taken up together; each of
    // those throws, and neither may keep the other from its answer.
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (const char* from : {"127.0.0.2", "127.0.0.3"})
        for (const char* path : {"/ok", "/boom"}) {
            clients.push_back(std::make_unique<RawHttpClient>(server.port(), from));
            ASSERT_TRUE(clients.back()->connected());
            ASSERT_TRUE(clients.back()->send("GET " + std::string(path) + " HTTP/1.1\r\nHost: h\r\n\r\n"));
        }
    ASSERT_TRUE(pumpUntil([&] {
        for (auto& c : clients)
            if (!(c->completeAnswer() || c->closedByPeer()))
                return false;
        return true;
    }));
    for (std::size_t i = 0; i < clients.size(); ++i) {
        clients[i]->drain();
        EXPECT_EQ(clients[i]->takeAnswer(), i % 2 == 0 ? Ok("/ok") : Erreur500) << i;
    }
    EXPECT_EQ(vues.size(), 2u);
    // The turns go on.
    RawHttpClient suivant(server.port(), "127.0.0.2");
    ASSERT_TRUE(suivant.send("GET /ok HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_TRUE(suivant.waitAnswer());
    EXPECT_EQ(suivant.takeAnswer(), Ok("/ok"));
}

// No time limit ends a connection while a row runs, however slow the
// machine.
void sansLimiteDeTemps(HttpServer& server)
{
    auto limites = server.limits();
    limites.headerTimeoutMs = limites.keepAliveTimeoutMs = limites.readTimeoutMs = qztest::DelaiGardeMs;
    server.setLimits(limites);
}

} // namespace

// The memory of sent bodies kept for the next answers is bounded however
// many connections are open: a few bodies of any size, more (up to one per
// open connection) only while they hold no more than 64 MiB together.
TEST(HttpServerCorpsGardes, TheMemoryKeptForTheNextAnswersIsBounded)
{
    qztest::ensureCoreApplication();
    constexpr std::size_t Taille = 2 * 1024 * 1024, Connexions = 40, Plafond = 64 * 1024 * 1024;
    const std::string tete = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Taille) + "\r\n\r\n";
    HttpServer server;
    server.onGetDocument = [&](HttpConnection& c) { c.sendAnswer(tete, std::string(Taille, 'x'), true); };
    std::vector<std::shared_ptr<HttpConnection>> connexions;
    for (std::size_t i = 0; i < Connexions; ++i)
        connexions.push_back(server.openDetached());
    // Every answer written into fresh memory, then sent, while the others
    // are still open.
    for (const auto& c : connexions) {
        c->receive("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
        ASSERT_EQ(c->sentText().size(), tete.size() + Taille);
    }
    EXPECT_EQ(server.connectionCount(), Connexions);
    EXPECT_GT(server.spareBodyBytes(), 8 * Taille) << "more bodies than the few of any size, one per connection";
    EXPECT_LE(server.spareBodyBytes(), Plafond);
}

// Each request of a kept-alive connection names its own host: the
// authority of a target in absolute form, or else its Host field; one
// request's authority does not stay for the next.
TEST(HttpServerHote, EachRequestOfAKeptAliveConnectionNamesItsOwn)
{
    qztest::ensureCoreApplication();
    HttpServer server;
    std::vector<std::string> hotes;
    server.onGetDocument = [&](HttpConnection& c) {
        hotes.push_back(c.host());
        c.sendAnswer(Ok(c.path()), true);
    };
    const auto c = server.openDetached();
    for (const char* requete : {"GET http://a:81/x HTTP/1.1\r\nHost: b\r\n\r\n",
                                "GET /y HTTP/1.1\r\nHost: c\r\n\r\n",
                                "GET http://[::1]:82/z?q HTTP/1.1\r\nHost: d\r\n\r\n",
                                "GET /w HTTP/1.1\r\nHost: e\r\n\r\n"})
        c->receive(requete);
    EXPECT_EQ(hotes, (std::vector<std::string>{"a:81", "c", "[::1]:82", "e"}));
    EXPECT_EQ(c->sentText(), Ok("/x") + Ok("/y") + Ok("/z") + Ok("/w"));
}

// The open connections are told in the order they were accepted whatever
// closes among them, and only the open ones: the last ones, the first
// ones, more than half of them between two looks, and closes among
// newcomers. Each step opens connections (after all the others), closes
// some (named by their order of opening), then reads every rank.
TEST(HttpServerOrdre, OpenConnectionsKeepTheirOrderOfAcceptanceWhateverCloses)
{
    qztest::ensureCoreApplication();
    struct Pas {
        int ouvrir;
        std::vector<int> fermer;
    };
    const auto suite = [](int de, int a, int pas = 1) {
        std::vector<int> v;
        for (int i = de; i < a; i += pas)
            v.push_back(i);
        return v;
    };
    const struct {
        const char* nom;
        std::vector<Pas> pas;
    } cas[] = {
        {"the last ones, from the end", {{40, {39, 38, 37}}, {0, suite(30, 37)}, {0, {29}}}},
        {"the first ones, from the first", {{40, {0}}, {0, {1, 2, 3}}, {0, suite(4, 30)}}},
        {"every other one, then the rest but two", {{40, suite(0, 40, 2)}, {0, suite(3, 39, 2)}, {0, {1}}}},
        {"more than half between two looks, then newcomers",
         {{40, suite(5, 35)}, {3, {0, 36, 41}}, {0, {1, 2, 3, 4, 35, 37, 38, 39, 40, 42}}}},
        {"closes among newcomers", {{10, {2, 5}}, {10, {0, 12, 19}}, {5, suite(0, 25, 3)}, {20, suite(25, 45, 2)}}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        HttpServer server;
        std::vector<std::shared_ptr<HttpConnection>> ouvertes; // by order of opening
        std::vector<bool> fermee;
        for (const Pas& p : c.pas) {
            for (int i = 0; i < p.ouvrir; ++i) {
                ouvertes.push_back(server.openDetached());
                fermee.push_back(false);
            }
            for (const int i : p.fermer) {
                ouvertes[static_cast<std::size_t>(i)]->close();
                fermee[static_cast<std::size_t>(i)] = true;
            }
            std::vector<HttpConnection*> attendues, vues;
            for (std::size_t i = 0; i < ouvertes.size(); ++i)
                if (!fermee[i])
                    attendues.push_back(ouvertes[i].get());
            ASSERT_EQ(server.connectionCount(), attendues.size());
            for (std::size_t i = 0; i < server.connectionCount(); ++i)
                vues.push_back(server.connection(i).get());
            EXPECT_EQ(vues, attendues);
            EXPECT_EQ(server.connection(server.connectionCount()), nullptr);
        }
    }
}

// An address is counted among the open ones while one of its connections
// is open, and no longer once the last has ended, however it ended: its
// client closed it, its answer closed it, the owner closed it, or its
// time for a header ran out. Each step ends connections, then compares
// the count with the addresses of those still open.
TEST(HttpServerAdresses, AnAddressIsCountedWhileOneOfItsConnectionsIsOpen)
{
    qztest::ensureCoreApplication();
    HttpServer server;
    platform::HttpServerLimits limites;
    limites.headerTimeoutMs = 500;
    limites.keepAliveTimeoutMs = 600000;
    server.setLimits(limites);
    std::vector<std::shared_ptr<HttpConnection>> tenues; // held by the owner, unanswered
    server.onGetDocument = [&](HttpConnection& c) {
        if (c.path() == "/fin")
            c.sendAnswer(Ok(c.path()), false);
        else if (c.path() == "/tenue")
            tenues.push_back(c.shared_from_this());
        else
            c.sendAnswer(Ok(c.path()), true);
    };
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    struct Client {
        const char* adresse;
        std::unique_ptr<RawHttpClient> client;
    };
    std::vector<Client> clients;
    const auto ouvrir = [&](const char* adresse, const char* requete) {
        clients.push_back({adresse, std::make_unique<RawHttpClient>(server.port(), adresse)});
        ASSERT_TRUE(clients.back().client->connected());
        if (*requete) {
            ASSERT_TRUE(clients.back().client->send(requete));
        }
    };
    const auto compter = [&](const char* etape) {
        SCOPED_TRACE(etape);
        std::set<std::string> adresses;
        std::size_t ouverts = 0;
        for (const Client& c : clients)
            if (c.client) {
                adresses.insert(c.adresse);
                ++ouverts;
            }
        ASSERT_TRUE(pumpWithin([&] { return server.connectionCount() == ouverts; }, 5000));
        EXPECT_EQ(server.openAddressCount(), adresses.size());
    };
    const std::string get = "GET /x HTTP/1.1\r\nHost: h\r\n\r\n";
    for (const char* a : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
        for (int i = 0; i < 2; ++i)
            ouvrir(a, get.c_str());
    for (Client& c : clients)
        ASSERT_TRUE(c.client->waitAnswer());
    compter("three addresses, two kept-alive connections each");
    // 127.0.0.2: its client closes one, then its answer closes the other.
    clients[0].client.reset();
    compter("one of two closed by its client");
    ASSERT_TRUE(clients[1].client->send("GET /fin HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_TRUE(clients[1].client->waitClosed());
    clients[1].client.reset();
    compter("the last closed by its answer");
    // 127.0.0.3: the owner closes both, the one it holds and the kept-alive.
    ASSERT_TRUE(clients[2].client->send("GET /tenue HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_TRUE(pumpWithin([&] { return tenues.size() == 1; }, 5000));
    tenues.front()->close();
    tenues.clear();
    for (std::size_t i = 0; i < server.connectionCount(); ++i)
        if (server.connection(i)->peerPort() == clients[3].client->localPort())
            server.connection(i)->close();
    for (const std::size_t i : {2u, 3u}) {
        ASSERT_TRUE(clients[i].client->waitClosed());
        clients[i].client.reset();
    }
    compter("both closed by the owner");
    // 127.0.0.5: silent, its header's time runs out; 127.0.0.4 stays.
    ouvrir("127.0.0.5", "");
    ASSERT_TRUE(clients.back().client->waitClosed());
    clients.back().client.reset();
    compter("the newcomer's time ran out");
    EXPECT_EQ(server.openAddressCount(), 1u);
    server.close();
    EXPECT_EQ(server.openAddressCount(), 0u);
}

// Each open connection is served when its socket has something for it,
// however many are open and whatever the others wait for: requests on
// connections accepted long before and silent since, the next request of
// each once its answer went out, an answer larger than its socket takes
// while its client reads nothing, and a body of many turns' reads sent at
// once, whose client sends nothing more while the server reads what its
// socket holds, a turn's part at a time.
TEST(HttpServerVeille, EachOpenConnectionIsServedWhenItsSocketHasSomethingForIt)
{
    qztest::ensureCoreApplication();
    // Each step takes the server milliseconds on the loopback: one not done
    // within Du of the loop's own time (the machine's holds not counted) was
    // forgotten.
    constexpr int Du = 5000;
    constexpr std::size_t Muettes = 48, Grand = 4 * 1024 * 1024, Corps = 2 * 1024 * 1024;
    const std::string grand(Grand, 'g');
    const std::string teteGrand = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Grand) + "\r\n\r\n";
    HttpServer server;
    server.onGetDocument = [&](HttpConnection& c) {
        if (c.path() == "/grand")
            c.sendAnswer(teteGrand, grand, true);
        else
            c.sendAnswer(Ok(c.path()), true);
    };
    server.onPostDocument = [](HttpConnection& c) { c.acceptBody(HttpConnection::Body::Discard); };
    server.onPostedDataComplete = [](HttpConnection& c) {
        c.sendAnswer(Ok(std::to_string(c.bodyBytesRead())), true);
    };
    sansLimiteDeTemps(server);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));

    std::vector<std::unique_ptr<RawHttpClient>> muettes;
    for (std::size_t i = 0; i < Muettes; ++i) {
        muettes.push_back(std::make_unique<RawHttpClient>(server.port()));
        ASSERT_TRUE(muettes.back()->connected());
    }
    ASSERT_TRUE(pumpWithin([&] { return server.connectionCount() == Muettes; }, Du));
    // The large answer waits for room in its socket, its client reading
    // nothing yet.
    RawHttpClient lent(server.port());
    ASSERT_TRUE(lent.send("GET /grand HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_TRUE(pumpWithin([&] {
        for (std::size_t i = 0; i < server.connectionCount(); ++i)
            if (server.connection(i)->answerBytesLeft().first > 0)
                return true;
        return false;
    }, Du));
    // Two requests on each silent connection, the last accepted first.
    for (const char* tour : {"/a", "/b"}) {
        for (std::size_t i = Muettes; i-- > 0;)
            ASSERT_TRUE(muettes[i]->send("GET /" + std::to_string(i) + tour + " HTTP/1.1\r\nHost: h\r\n\r\n"));
        ASSERT_TRUE(pumpWithin([&] {
            for (auto& m : muettes) {
                m->drain();
                if (!m->completeAnswer())
                    return false;
            }
            return true;
        }, Du)) << tour;
        for (std::size_t i = 0; i < Muettes; ++i)
            EXPECT_EQ(muettes[i]->takeAnswer(), Ok("/" + std::to_string(i) + tour)) << i;
    }
    const auto repondue = [](RawHttpClient& c) {
        return [&c] {
            c.drain();
            return c.completeAnswer() > 0 || c.ended();
        };
    };
    ASSERT_TRUE(pumpWithin(repondue(lent), Du));
    EXPECT_TRUE(lent.takeAnswer() == teteGrand + grand);
    // The body sent whole: what its socket holds beyond a turn's read is
    // read at the next passes, no more bytes coming.
    RawHttpClient televerse(server.port());
    const std::string requete = "POST /c HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(Corps) +
                                "\r\n\r\n" + std::string(Corps, 'c');
    std::size_t envoye = 0;
    ASSERT_TRUE(pumpWithin([&] {
        const ssize_t n = ::send(televerse.fd(), requete.data() + envoye, requete.size() - envoye, MSG_NOSIGNAL);
        envoye += n > 0 ? static_cast<std::size_t>(n) : 0;
        return envoye == requete.size();
    }, Du)) << envoye << " bytes of " << requete.size() << " sent";
    ASSERT_TRUE(pumpWithin(repondue(televerse), Du));
    EXPECT_EQ(televerse.takeAnswer(), Ok(std::to_string(Corps)));
    EXPECT_EQ(server.connectionCount(), Muettes + 2);
}

// A connection whose whole request waits for its answer across passes of
// the loop (the owner answers later, as the idle pass does behind other
// callers) is still watched, more of them waiting than the loop's own look
// takes: a client that resets is gone at once, a next request sent behind
// the first is read while the first waits, and once the first is answered
// a kept-alive connection reads and serves its next request.
TEST(HttpServerVeille, AConnectionWhoseWholeRequestWaitsForItsAnswerIsStillWatched)
{
    qztest::ensureCoreApplication();
    constexpr int Du = 5000; // as above: the loop's own time
    constexpr std::size_t Clients = 40;
    enum class Client { Reinitialise, Derriere, Attend };
    const Client roles[] = {Client::Reinitialise, Client::Derriere, Client::Attend};
    HttpServer server;
    std::vector<std::shared_ptr<HttpConnection>> dues; // the requests not answered yet
    server.onGetDocument = [&](HttpConnection& c) {
        if (c.path().ends_with("/a"))
            dues.push_back(c.shared_from_this());
        else
            c.sendAnswer(Ok(c.path()), true);
    };
    sansLimiteDeTemps(server);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));

    // Whole in their sockets when the server takes them.
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (std::size_t i = 0; i < Clients; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(server.port()));
        ASSERT_TRUE(clients.back()->send("GET /" + std::to_string(i) + "/a HTTP/1.1\r\nHost: h\r\n\r\n"));
    }
    ASSERT_TRUE(pumpWithin([&] { return dues.size() == Clients; }, Du));
    // Several passes of the loop go by: the requests wait across them.
    for (int i = 0; i < 3; ++i)
        qztest::pumpEvents(1);
    std::vector<std::shared_ptr<HttpConnection>> deClient(Clients);
    for (const auto& c : dues)
        deClient[std::stoul(c->path().substr(1))] = c;
    const std::string suivante = "GET /suivante HTTP/1.1\r\nHost: h\r\nX-Longueur: " + std::string(200, 'x') +
                                 "\r\n\r\n";
    for (std::size_t i = 0; i < Clients; ++i)
        switch (roles[i % 3]) {
        case Client::Reinitialise: {
            const linger sansAttente{1, 0};
            ::setsockopt(clients[i]->fd(), SOL_SOCKET, SO_LINGER, &sansAttente, sizeof sansAttente);
            clients[i].reset();
            break;
        }
        case Client::Derriere:
            ASSERT_TRUE(clients[i]->send(suivante));
            break;
        case Client::Attend:
            break;
        }
    ASSERT_TRUE(pumpWithin([&] {
        for (std::size_t i = 0; i < Clients; ++i)
            if ((roles[i % 3] == Client::Reinitialise && deClient[i]->isOpen()) ||
                (roles[i % 3] == Client::Derriere && deClient[i]->peakInputBytes() < suivante.size()))
                return false;
        return true;
    }, Du)) << "a waiting request's reset or the bytes behind it unseen";
    for (std::size_t i = 0; i < Clients; ++i)
        if (roles[i % 3] != Client::Reinitialise)
            deClient[i]->sendAnswer(Ok("/" + std::to_string(i) + "/a"), true);
    for (std::size_t i = 0; i < Clients; ++i)
        if (roles[i % 3] == Client::Attend) {
            ASSERT_TRUE(clients[i]->send(suivante));
        }
    const std::size_t restent = Clients - (Clients + 2) / 3;
    ASSERT_TRUE(pumpWithin([&] {
        std::size_t servis = 0;
        for (std::size_t i = 0; i < Clients; ++i)
            if (clients[i]) {
                clients[i]->drain();
                servis += clients[i]->received().ends_with(Ok("/suivante"));
            }
        return servis == restent;
    }, Du)) << "a kept-alive connection's next request unseen once its first was answered";
    for (std::size_t i = 0; i < Clients; ++i)
        if (clients[i]) {
            EXPECT_EQ(clients[i]->received(), Ok("/" + std::to_string(i) + "/a") + Ok("/suivante")) << i;
        }
    EXPECT_EQ(server.connectionCount(), restent);
}

// What the acceptor takes for a whole request of a connection waiting for
// a place at the bound: its header, and its body by its length or to its
// last chunk and the end of its trailer; a header asking leave to send its
// body (HTTP/1.1, "Expect: 100-continue"), whose client may wait for the
// "100 Continue" before sending it; and a request the server refuses at
// once (bad framing, a body past the hard cap).
TEST(HttpServerRequeteEntiere, WholeByTheServersOwnParser)
{
    platform::HttpServerLimits limites;
    limites.bodyBytes = 1000;
    const std::string post = "POST /a HTTP/1.1\r\nHost: h\r\n";
    const struct {
        std::string octets;
        bool entiere;
    } cas[] = {
        {"", false},
        {"GET /a HTTP/1.1\r\nHost: h\r\n", false},
        {"GET /a HTTP/1.1\r\nHost: h\r\n\r\n", true},
        {post + "Content-Length: 4\r\n\r\nabc", false},
        {post + "Content-Length: 4\r\n\r\nabcd", true},
        {post + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n", false},
        {post + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\nX: 1\r\n\r\n", true},
        {post + "Expect: 100-continue\r\nContent-Length: 4\r\n\r\n", true},
        {post + "expect: 100-Continue\r\nContent-Length: 4\r\n\r\nab", true},
        {post + "Expect: 100-continue\r\nContent-Length: 4\r\n", false},
        {"POST /a HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n", false},
        {post + "Expect: other\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n", false},
        {post + "Content-Length: 4000\r\n\r\n", true},
        {"GET /a HTTP/1.1 x\r\n", true},
        {post + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", true},
    };
    for (const auto& c : cas)
        EXPECT_EQ(platform::requestWhole(c.octets, limites), c.entiere) << c.octets;
}

// An address as the journal and the WSDL give it, as a URL writes it: an
// IPv6 address in brackets, a link-local address's zone after "%25" (by
// name or by index). Written from the address alone, whatever interfaces
// this machine has (with or without IPv6).
TEST(HttpServerAdresse, WrittenAsAUrlWritesIt)
{
    const struct {
        std::string adresse;
        std::uint16_t port;
        std::string url;
    } cas[] = {
        {"127.0.0.1", 8080, "127.0.0.1:8080"},
        {"0.0.0.0", 0, "0.0.0.0:0"},
        {"::", 8080, "[::]:8080"},
        {"::1", 81, "[::1]:81"},
        {"::ffff:10.0.0.1", 81, "[::ffff:10.0.0.1]:81"},
        {"fe80::1%eth0", 81, "[fe80::1%25eth0]:81"},
        {"fe80::a:b%3", 65535, "[fe80::a:b%253]:65535"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(platform::urlAuthority(c.adresse, c.port), c.url) << c.adresse;
}
