// SOAP calls per second through the HTTP front end over loopback: each
// call opens a connection, posts a Version-style request with Basic
// credentials and reads the answer until the server closes the connection.
// Two kinds of processing behind the road: a stub answering a fixed
// envelope (the figures of the front end alone: parser, checks, request
// states, answer, close) and the SOAP run time answering Version. Prints
// calls per second, median and 99th percentile latency, for requests
// processed at once and from the idle pass.
//
//   http_bench [calls per run (default 20000)] [client threads (default 4)]
#include "platform/SettingsStore.h"
#include "webservice/ControlesHttp.h"
#include "webservice/PortsSvcW.h"
#include "webservice/SvcWPrincipal.h"
#include "webservice/TraitementSvcW.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Measures one request, built afresh for each run, sent many times by client threads while the
// main thread runs the Qt event loop. For each pairing of processing and deferral, main sets up
// the module, starts the server, learns its port and launches a load thread, which runs a warm-up
// and then the measured run through Executer. That thread ends the event loop with a queued exit,
// and only after it is joined are the figures read and the server stopped. The expected version
// text ties the stub's answer to the success test in Appel.
const std::string EnveloppeVersion =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soap-env:Body><ns0:Version xmlns:ns0=\"urn:QzSvcWAdmin-PortAdmin\"/></soap-env:Body></soap-env:Envelope>";

const std::string ReponseVersion =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<SOAP-ENV:Body><NS1:VersionResponse xmlns:NS1=\"urn:QzSvcWAdmin-PortAdmin\">"
    "<return>Service web QUARZEL 2008 - 0.7.2</return></NS1:VersionResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";

class TraitementVersion : public ITraitementSvcW {
public:
    void PreparerServices(bool) override {}
    std::string Document(TDocumentSvcW, bool) override { return "<html/>"; }
    void TraiterSoap(const TRequeteHttp&, std::string& reponse) override { reponse += ReponseVersion; }
    std::string SimplifierTypesReponse(const std::string& r) override { return r; }
};

// One call: connect, send, read to the end. False on any failure.
bool Appel(std::uint16_t port, const std::string& requete)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int un = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
    // The chain stops at the first failure, so nothing is sent on an unconnected socket, and a
    // partial send counts as a failed call. MSG_NOSIGNAL makes a peer that closed early show up as
    // an error instead of a SIGPIPE that would end the process.
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::send(fd, requete.data(), requete.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(requete.size());
    std::string recu;
    char tampon[4096];
    while (ok) {
        // Zero means the server closed the connection and a negative value means an error; both
        // end the reading, and the check on the collected text decides whether the call succeeded.
        const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
        if (n <= 0)
            break;
        recu.append(tampon, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // rfind at position 0 is a "starts with" test. The version text must also be present, so a 200
    // answer carrying something else, such as another envelope, is counted as failed.
    return ok && recu.rfind("HTTP/1.1 200 OK", 0) == 0 && recu.find("0.7.2</return>") != std::string::npos;
}

struct Mesure {
    double appelsParSeconde;
    double medianeMs, p99Ms;
    int echecs;
};

// Shares the calls among the client threads and blocks until all are done. At least one call must
// be timed, since the percentiles index into the merged list.
Mesure Executer(std::uint16_t port, const std::string& requete, int appels, int clients)
{
    // One list per thread, sized before the threads start, lets each thread append without a lock;
    // the lists are read only after the joins.
    std::vector<std::vector<double>> durees(static_cast<std::size_t>(clients));
    std::atomic<int> suivant{0}, echecs{0};
    const auto debut = std::chrono::steady_clock::now();
    std::vector<std::thread> fils;
    for (int c = 0; c < clients; ++c)
        fils.emplace_back([&, c] {
            // fetch_add returns the value before the increment, so exactly the requested number of
            // calls is made however the threads interleave. With 20000 calls and 4 threads, the
            // counter ends at 20004 because each thread overshoots once.
            while (suivant.fetch_add(1) < appels) {
                const auto t0 = std::chrono::steady_clock::now();
                if (!Appel(port, requete))
                    ++echecs;
                // Failed calls are timed too, so they weigh in the rate and in the percentiles.
                durees[static_cast<std::size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
        });
    for (auto& f : fils)
        f.join();
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    std::vector<double> toutes;
    for (auto& d : durees)
        toutes.insert(toutes.end(), d.begin(), d.end());
    std::sort(toutes.begin(), toutes.end());
    // Picks from the sorted list by position: with 20000 samples, 0.5 gives index 10000 and 0.99
    // gives index 19800. The cap keeps the index within the list.
    auto rang = [&](double q) { return toutes[std::min(toutes.size() - 1, static_cast<std::size_t>(q * toutes.size()))]; };
    return {toutes.size() / total, rang(0.5), rang(0.99), echecs.load()};
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QCoreApplication, which chooses its event dispatcher when it is
    // constructed.
    setenv("QT_NO_GLIB", "1", 1);
    const int appels = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 4;
    QCoreApplication app(argc, argv);

    // The process id in the name keeps simultaneous runs from sharing a folder.
    const auto dossier = std::filesystem::temp_directory_path() / ("http_bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    platform::SettingsStore::setFolders(dossier.string(), dossier.string());

    TraitementVersion stub;
    TTraitementSvcW runtime(TableOperationsSvcW());
    TFicheSvcWPrincipal module(&stub);
    module.Journal = [](const std::string&) {};
    // The same string goes into the request header and is returned by the module's credentials
    // callback, so both sides agree.
    const std::string identifiants = "Basic " + EncoderBase64("ABC:secret");
    module.IdentifiantsHttp = [&] { return identifiants; };
    module.Parametres.AdresseIp = "127.0.0.1";
    // Port 0 lets the system choose a free port, which is why the port is read back after the
    // start and the request is built only then.
    module.Parametres.PortIp = 0;
    module.Parametres.ConnexionsMaximum = 1000;

    // The idle handler of the editing state: one deferred request per pass,
    // another pass at once while there was one.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
        bool done = true;
        module.TraiterRequetesDifferees(done);
        if (!done)
            QAbstractEventDispatcher::instance()->wakeUp();
    });

    std::printf("%d calls per run, %d client threads, one connection per call\n", appels, clients);
    std::printf("%-36s %12s %12s %12s %8s\n", "processing", "calls/s", "median ms", "p99 ms", "failed");
    for (ITraitementSvcW* traitement : {static_cast<ITraitementSvcW*>(&stub), static_cast<ITraitementSvcW*>(&runtime)})
        for (const bool differe : {false, true}) {
            module.SetTraitement(traitement);
            module.Parametres.DiffererTraitementSoap = differe;
            if (!module.DemarrerServeurHttp()) {
                std::fprintf(stderr, "cannot listen\n");
                return 1;
            }
            const std::uint16_t port = module.PortEcoute();
            const std::string requete = "POST /Admin HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                        "\r\nContent-Type: text/xml; charset=utf-8\r\n"
                                        "SOAPAction: \"urn:QzSvcWAdmin-PortAdmin#Version\"\r\n"
                                        "Authorization: " + identifiants + "\r\nContent-Length: " +
                                        std::to_string(EnveloppeVersion.size()) + "\r\n\r\n" + EnveloppeVersion;
            Mesure m{};
            std::thread charge([&] {
                Executer(port, requete, std::max(1, appels / 10), clients); // warm-up
                m = Executer(port, requete, appels, clients);
                // Queued so that the exit runs in the main thread's loop; if the load finished
                // before app.exec() was entered, the event would wait for it instead of being
                // lost.
                QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            });
            app.exec();
            // The join makes the thread's write to m visible here before it is printed.
            charge.join();
            module.ArreterServeurHttp();
            const std::string nom = std::string(traitement == &stub ? "stub" : "SOAP run time") +
                                    (differe ? ", from the idle pass" : ", at once");
            std::printf("%-36s %12.0f %12.3f %12.3f %8d\n", nom.c_str(), m.appelsParSeconde, m.medianeMs, m.p99Ms,
                        m.echecs);
        }
    platform::SettingsStore::setFolders("", "");
    std::filesystem::remove_all(dossier);
    return 0;
}
