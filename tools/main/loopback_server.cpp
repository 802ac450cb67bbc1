// The loopback data server as a program, for a first run by hand:
//   qz-loopback-server [--port N] [--seed FILE] [--verbose] [--delay-profiles MS] [--test-refused-order]
// Binds 127.0.0.1 only. Stops on Ctrl-C.
// --delay-profiles (tests): the server-profile list is sent MS milliseconds
// after it is asked for.
// --test-refused-order (tests only, off by default): once, when the first
// client has read its user information, pushes a modification order of an
// unknown kind (7) on table 6, which the client's table refuses.
#include "platform/TerminationSignal.h"
#include "tools/loopback/Server.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    std::uint16_t port = 49300;
    std::string seedPath;
    bool verbose = false;
    long delaiProfils = 0;
    bool ordreRefuse = false;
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
        } else {
            std::cerr << "usage: qz-loopback-server [--port N] [--seed FILE] [--verbose] [--delay-profiles MS] "
                         "[--test-refused-order]\n";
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
            std::clog << "test: pushing a modification order of unknown kind 7 on table 6" << std::endl;
            server.pushOrders({loopback::modificationOrder(7, 6, 36)});
        });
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
