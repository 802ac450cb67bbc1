// Admission as the server's clients see it: a request whole by its length
// larger than the waiting room's look, and a header that asks leave to send
// its body, have their places beside senders at the pace holding more than
// their share (the one asking leave gets its "100 Continue" once placed);
// and a body that stops is answered, 408 at its time limit, 503 once the
// server stopped listening and read it on.
#include "platform/HttpServer.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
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
