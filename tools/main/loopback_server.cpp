// The loopback data server as a program, for a first run by hand:
//   qz-loopback-server [--port N] [--seed FILE] [--verbose] [--delay-profiles MS] [--test-refused-order]
//                      [--test-late-write MS CODE | --test-held-write CODE | --test-refused-order-during-write MS CODE]
//                      [--test-refused-stream N | --test-unanswered-stream N] [--test-mute-at STEP]
//                      [--test-refused-step STEP STATUS] [--test-late-base-closing MS]
//                      [--test-late-reload-stream MS] [--test-late-users MS] [--test-commands]
// Binds 127.0.0.1 only. Stops on Ctrl-C.
// --delay-profiles (tests): the server-profile list is sent MS milliseconds
// after it is asked for.
// --test-refused-order (tests only, off by default): once, when the first
// client has read its user information, pushes a modification order of an
// unknown kind (7) on table 6, which the client's table refuses.
// --test-late-write MS CODE, --test-held-write CODE (tests only): the first
// request of operation CODE is applied, and its answer sent MS milliseconds
// late, or held until the command "answer-held" (on its connection, if it
// is still there); the change requests that come meanwhile are answered in
// turn after a late one, at once after a held one, the others at once.
// --test-refused-order-during-write MS CODE (tests only): as
// --test-late-write, and half-way through that wait the order of
// --test-refused-order is pushed to every client.
// --test-refused-stream N, --test-unanswered-stream N (tests only): the
// first N requests for the base stream are refused, or get no answer at all.
// --test-mute-at STEP (tests only): the first connection that reaches STEP
// falls silent there for good (accepted, host, identification,
// authentication, login, profiles, users, base-stream, user-stream,
// base-closing: see loopback::MuteStep).
// --test-refused-step STEP STATUS (tests only): every identification
// (STEP "identification") or authentication ("authentication") is
// answered with that non-zero status: the server refuses the step.
// --test-late-base-closing MS, --test-late-reload-stream MS (tests only):
// the answer of every base-closing signal (0x80001), or the last block of
// every base stream served again on a connection (a reload), goes MS
// milliseconds late; a negative MS holds it until the command
// "answer-held".
// --test-late-users MS (tests only): the user information a logged-in
// client asks for (after its login) goes MS milliseconds late; a negative
// MS holds it until the command "answer-held".
// --test-commands (tests only): reads commands from the standard input, one
// a line: "release-validated" (another client's exclusive mode ends with
// its changes kept: every client reloads its base), "answer-held" (sends
// what the late switches hold), "refused-order" (pushes the order of
// --test-refused-order), "close-connections" (closes every client
// connection, the server still listening), "message TEXT" (sends every
// logged-in client the server's text message, TEXT in Windows-1252, cut
// at 255 characters), "exclusive-refused" (tells every logged-in client
// that its demand for exclusive mode is refused).
#include "platform/TerminationSignal.h"
#include "tools/loopback/Server.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

// A modification order of an unknown kind (7) on table 6, which the
// client's table refuses.
void pousserOrdreRefuse(loopback::Server& server)
{
    std::clog << "test: pushing a modification order of unknown kind 7 on table 6" << std::endl;
    server.pushOrders({loopback::modificationOrder(7, 6, 36)});
}

// The first request of operation `code` is answered `delai` ms late
// (negative: never); the change requests that come meanwhile are answered
// in turn after it, as a server busy with it would. With `ordreRefuse`,
// the refused order is pushed half-way through the wait.
void retarderPremiereEcriture(loopback::Server& server, std::uint32_t code, int delai, bool ordreRefuse)
{
    using Horloge = std::chrono::steady_clock;
    server.setAnswerDelay([&server, code, delai, ordreRefuse, fait = false,
                           echeance = Horloge::time_point{}](const loopback::Request& r) mutable {
        if ((r.code & 0xFF000000u) != 0x80000000u || (!fait && r.code != code))
            return 0;
        if (fait) {
            if (delai < 0)
                return 0;
            const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(echeance - Horloge::now());
            return reste.count() > 0 ? static_cast<int>(reste.count()) + 10 : 0;
        }
        fait = true;
        echeance = Horloge::now() + std::chrono::milliseconds(delai);
        std::clog << "test: the answer of request 0x" << std::hex << r.code << std::dec
                  << (delai < 0 ? " is held" : " is late") << std::endl;
        if (ordreRefuse && delai > 0)
            QTimer::singleShot(delai / 2, [&server] { pousserOrdreRefuse(server); });
        return delai;
    });
}

// The commands of --test-commands, read from the standard input.
class Commandes {
public:
    explicit Commandes(loopback::Server& server) : server_(server), lecture_(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&lecture_, &QSocketNotifier::activated, [this] { lire(); });
    }

private:
    void lire()
    {
        char bloc[4096];
        const ssize_t n = ::read(STDIN_FILENO, bloc, sizeof bloc);
        if (n <= 0) {
            lecture_.setEnabled(false); // the end of the input (or an error): no more commands
            return;
        }
        ligne_.append(bloc, static_cast<std::size_t>(n));
        for (auto fin = ligne_.find('\n'); fin != std::string::npos; fin = ligne_.find('\n')) {
            std::string commande = ligne_.substr(0, fin);
            ligne_.erase(0, fin + 1);
            if (!commande.empty() && commande.back() == '\r')
                commande.pop_back();
            executer(commande);
        }
        if (ligne_.size() > 1024)
            ligne_.clear();
    }
    void executer(const std::string& commande)
    {
        std::clog << "test: command " << commande << std::endl;
        if (commande == "release-validated")
            server_.announceValidatedRelease();
        else if (commande == "answer-held")
            server_.answerHeld();
        else if (commande == "refused-order")
            pousserOrdreRefuse(server_);
        else if (commande == "close-connections")
            server_.closeConnections();
        else if (commande.rfind("message ", 0) == 0)
            pourChaqueClient([&](std::int32_t c) { server_.sendMessage(c, commande.substr(8)); });
        else if (commande == "exclusive-refused")
            pourChaqueClient([&](std::int32_t c) { server_.refuseExclusiveMode(c); });
        else
            std::clog << "test: unknown command" << std::endl;
    }

    template <typename F>
    void pourChaqueClient(F f)
    {
        for (std::int32_t c : server_.connections())
            if (server_.loggedIn(c))
                f(c);
    }

    loopback::Server& server_;
    QSocketNotifier lecture_;
    std::string ligne_;
};

// A delay of the command line: MS, negative for held.
bool lireDelai(const char* texte, long& delai)
{
    delai = std::strtol(texte, nullptr, 10);
    return delai != 0 && delai >= -1 && delai <= 3600000;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    std::uint16_t port = 49300;
    std::string seedPath;
    bool verbose = false;
    long delaiProfils = 0;
    bool ordreRefuse = false;
    long ecritureTardive = 0; // ms; negative: held
    unsigned long codeTardif = 0;
    bool ordreRefusePendantEcriture = false;
    long streamsRefuses = 0, streamsSansReponse = 0;
    loopback::MuteStep silence = loopback::MuteStep::None;
    loopback::MuteStep etapeRefusee = loopback::MuteStep::None;
    long statutRefus = 0, fermetureTardive = 0, rechargementTardif = 0, utilisateursTardifs = 0;
    bool commandes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            const long p = std::strtol(argv[++i], nullptr, 10);
            if (p <= 0 || p > 65535) {
                std::cerr << "bad port\n";
                return 2;
            }
            port = static_cast<std::uint16_t>(p);
        } else if (a == "--seed" && i + 1 < argc) {
            seedPath = argv[++i];
        } else if (a == "--delay-profiles" && i + 1 < argc) {
            delaiProfils = std::strtol(argv[++i], nullptr, 10);
            if (delaiProfils < 0 || delaiProfils > 3600000) {
                std::cerr << "bad delay\n";
                return 2;
            }
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--test-refused-order") {
            ordreRefuse = true;
        } else if ((a == "--test-late-write" || a == "--test-refused-order-during-write") && i + 2 < argc) {
            ordreRefusePendantEcriture = a == "--test-refused-order-during-write";
            ecritureTardive = std::strtol(argv[++i], nullptr, 10);
            codeTardif = std::strtoul(argv[++i], nullptr, 0);
            if (ecritureTardive <= 0 || ecritureTardive > 3600000 || codeTardif == 0) {
                std::cerr << "bad delay or code\n";
                return 2;
            }
        } else if (a == "--test-held-write" && i + 1 < argc) {
            ecritureTardive = -1;
            codeTardif = std::strtoul(argv[++i], nullptr, 0);
            if (codeTardif == 0) {
                std::cerr << "bad code\n";
                return 2;
            }
        } else if ((a == "--test-refused-stream" || a == "--test-unanswered-stream") && i + 1 < argc) {
            const long n = std::strtol(argv[++i], nullptr, 10);
            if (n <= 0 || n > 1000) {
                std::cerr << "bad count\n";
                return 2;
            }
            (a == "--test-refused-stream" ? streamsRefuses : streamsSansReponse) = n;
        } else if (a == "--test-mute-at" && i + 1 < argc) {
            silence = loopback::muteStepNamed(argv[++i]);
            if (silence == loopback::MuteStep::None) {
                std::cerr << "bad step\n";
                return 2;
            }
        } else if (a == "--test-refused-step" && i + 2 < argc) {
            etapeRefusee = loopback::muteStepNamed(argv[++i]);
            statutRefus = std::strtol(argv[++i], nullptr, 10);
            if ((etapeRefusee != loopback::MuteStep::Identification &&
                 etapeRefusee != loopback::MuteStep::Authentication) ||
                statutRefus <= 0 || statutRefus > 255) {
                std::cerr << "bad step or status\n";
                return 2;
            }
        } else if (a == "--test-late-users" && i + 1 < argc) {
            if (!lireDelai(argv[++i], utilisateursTardifs)) {
                std::cerr << "bad delay\n";
                return 2;
            }
        } else if ((a == "--test-late-base-closing" || a == "--test-late-reload-stream") && i + 1 < argc) {
            if (!lireDelai(argv[++i], a == "--test-late-base-closing" ? fermetureTardive : rechargementTardif)) {
                std::cerr << "bad delay\n";
                return 2;
            }
        } else if (a == "--test-commands") {
            commandes = true;
        } else {
            std::cerr << "usage: qz-loopback-server [--port N] [--seed FILE] [--verbose] [--delay-profiles MS] "
                         "[--test-refused-order] [--test-late-write MS CODE | --test-held-write CODE | "
                         "--test-refused-order-during-write MS CODE] "
                         "[--test-refused-stream N | --test-unanswered-stream N] [--test-mute-at STEP] "
                         "[--test-refused-step STEP STATUS] [--test-late-base-closing MS] "
                         "[--test-late-reload-stream MS] [--test-late-users MS] [--test-commands]\n";
            return 2;
        }
    }
    loopback::Seed seed = loopback::demoSeed();
    if (!seedPath.empty()) {
        std::string error;
        if (!loopback::loadSeed(seedPath, seed, error)) {
            std::cerr << "seed: " << error << "\n";
            return 1;
        }
    }
    loopback::Server server(seed);
    server.setProfilesDelay(static_cast<int>(delaiProfils));
    if (verbose)
        server.setLog([](const std::string& s) { std::clog << s << std::endl; });
    if (ordreRefuse)
        server.setStreamAcknowledged([&server, fait = false](std::int32_t, std::uint8_t kind) mutable {
            if (kind != 1 || fait)
                return;
            fait = true;
            pousserOrdreRefuse(server);
        });
    if (ecritureTardive != 0)
        retarderPremiereEcriture(server, static_cast<std::uint32_t>(codeTardif), static_cast<int>(ecritureTardive),
                                 ordreRefusePendantEcriture);
    if (streamsRefuses > 0 || streamsSansReponse > 0)
        server.setStreamRequestAnswer([reste = std::max(streamsRefuses, streamsSansReponse),
                                       refus = streamsRefuses > 0](std::int32_t, std::uint8_t kind) mutable {
            if (kind != 0 || reste == 0)
                return loopback::StreamRequestAnswer::Serve;
            --reste;
            std::clog << "test: the base stream request is " << (refus ? "refused" : "left unanswered") << std::endl;
            return refus ? loopback::StreamRequestAnswer::Refuse : loopback::StreamRequestAnswer::Ignore;
        });
    server.setMuteAt(silence);
    server.setRefusedStep(etapeRefusee, static_cast<std::uint8_t>(statutRefus));
    server.setBaseClosingDelay(static_cast<int>(fermetureTardive));
    server.setReloadStreamDelay(static_cast<int>(rechargementTardif));
    server.setUserInformationDelay(static_cast<int>(utilisateursTardifs));
    std::unique_ptr<Commandes> lecteur;
    if (commandes)
        lecteur = std::make_unique<Commandes>(server);
    if (!server.listen(port)) {
        std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::clog << "loopback data server on 127.0.0.1:" << server.port() << std::endl;
    // SIGINT and SIGTERM end the loop from the event loop, not from inside
    // the signal handler.
    platform::TerminationSignal::install([](int) { QCoreApplication::quit(); });
    const int code = app.exec();
    platform::TerminationSignal::uninstall();
    return code;
}
