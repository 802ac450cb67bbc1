// What a flood of WSDL requests costs the callers of the web service. The
// front end of the program (TFicheSvcWPrincipal with the SOAP run time and
// the program's own table of operations, so the real 761 kB WSDL) serves, over
// loopback, one caller making authenticated Version calls (a new connection
// each, processed from the idle pass as in the program) from 127.0.0.1, and
// flooders looping on "GET /wsdl" without credentials from 127.0.0.2 (another
// address of the loopback network), or from that many addresses in turn
// (127.0.0.2, 127.0.0.3, ...). Three runs: the caller alone, the caller
// with the flood, the flood alone; each cut into slices taken in turn
// (alone, with the flood, flood alone, again), so that a machine whose
// load moves weighs on the three alike. Prints the caller's calls per second, the
// WSDL answers per second, and the processor time of the server's thread per
// WSDL answer in the flood alone (its thread's clock over the answers).
//
//   wsdl_bench [seconds per run (default 5)] [flooders (default 10)] [hosts (default 1)]
//              [flooders' addresses (default 1)] [slices (default 1)]
//
// hosts: the flooders name that many hosts in turn ("Host: h<n>.example"),
// more than the server keeps rendered, so that each answer renders anew.
#include "ServiceWebEnProcessus.h"
#include "platform/SettingsStore.h"
#include "webservice/ControlesHttp.h"
#include "webservice/PortsSvcW.h"
#include "webservice/SvcWPrincipal.h"
#include "webservice/TraitementSvcW.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string EnveloppeVersion =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soap-env:Body><ns0:Version xmlns:ns0=\"urn:QzSvcWAdmin-PortAdmin\"/></soap-env:Body></soap-env:Envelope>";

// One exchange from the address given; the bytes received when the answer
// is a 200, else 0.
std::size_t Echange(std::uint16_t port, const char* depuis, const std::string& requete, std::string& recu)
{
    recu = banc_service_web::Echanger(port, requete, depuis);
    return recu.rfind("HTTP/1.1 200 OK", 0) == 0 ? recu.size() : 0;
}

struct Resultat {
    double appelsParSeconde = 0, wsdlParSeconde = 0, cpuParWsdlMs = 0;
    int echecs = 0;
};

double HorlogeFil(clockid_t horloge)
{
    timespec t{};
    ::clock_gettime(horloge, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Resultat Run(std::uint16_t port, bool appelant, int inondeurs, int hotes, int adresses, double secondes,
             clockid_t horlogeServeur, std::size_t tailleWsdl)
{
    const std::string version = "POST /Admin HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nContent-Type: text/xml; charset=utf-8\r\n"
                                "SOAPAction: \"urn:QzSvcWAdmin-PortAdmin#Version\"\r\n"
                                "Authorization: " + ("Basic " + EncoderBase64("ABC:secret")) +
                                "\r\nContent-Length: " + std::to_string(EnveloppeVersion.size()) + "\r\n\r\n" +
                                EnveloppeVersion;
    std::vector<std::string> wsdl;
    for (int h = 0; h < hotes; ++h)
        wsdl.push_back(hotes == 1 ? "GET /wsdl HTTP/1.1\r\nHost: svc.example:8080\r\n\r\n"
                                  : "GET /wsdl HTTP/1.1\r\nHost: h" + std::to_string(h) + ".example\r\n\r\n");
    std::atomic<unsigned> prochainHote{0};
    std::atomic<bool> fin{false};
    std::atomic<long> appels{0}, wsdls{0};
    std::atomic<int> echecs{0};
    std::vector<std::thread> fils;
    const double cpu0 = HorlogeFil(horlogeServeur);
    const auto debut = std::chrono::steady_clock::now();
    if (appelant)
        fils.emplace_back([&] {
            std::string recu;
            while (!fin) {
                if (Echange(port, "127.0.0.1", version, recu) && recu.find("</return>") != std::string::npos)
                    ++appels;
                else
                    ++echecs;
            }
        });
    for (int i = 0; i < inondeurs; ++i)
        fils.emplace_back([&, i] {
            const std::string depuis = "127.0.0." + std::to_string(2 + i % adresses);
            std::string recu;
            while (!fin) {
                if (Echange(port, depuis.c_str(), wsdl[prochainHote++ % wsdl.size()], recu) > tailleWsdl)
                    ++wsdls;
                else
                    ++echecs;
            }
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(secondes));
    fin = true;
    for (auto& f : fils)
        f.join();
    const double duree = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    const double cpu = HorlogeFil(horlogeServeur) - cpu0;
    Resultat r;
    r.appelsParSeconde = appels / duree;
    r.wsdlParSeconde = wsdls / duree;
    r.cpuParWsdlMs = wsdls ? cpu * 1000 / static_cast<double>(wsdls) : 0;
    r.echecs = echecs;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_NO_GLIB", "1", 1);
    const double secondes = argc > 1 ? std::atof(argv[1]) : 5;
    const int inondeurs = argc > 2 ? std::atoi(argv[2]) : 10;
    const int hotes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    const int adresses = argc > 4 ? std::clamp(std::atoi(argv[4]), 1, 250) : 1;
    const int tranches = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
    QCoreApplication app(argc, argv);

    const auto dossier = std::filesystem::temp_directory_path() / ("wsdl_bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    platform::SettingsStore::setFolders(dossier.string(), dossier.string());

    TTraitementSvcW runtime(TableOperationsSvcW());
    TFicheSvcWPrincipal module(&runtime);
    module.Parametres.ConnexionsMaximum = 1000;
    std::string identifiants;
    if (!banc_service_web::Demarrer(module, identifiants)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    const std::uint16_t port = module.PortEcoute();
    const std::size_t tailleWsdl = runtime.Documents().DocumentWsdlEncode.size();
    clockid_t horloge{};
    pthread_getcpuclockid(pthread_self(), &horloge);

    Resultat seul, inonde, inondation;
    std::thread charge([&] {
        Run(port, true, inondeurs, hotes, adresses, 1, horloge, tailleWsdl); // warm-up
        auto ajouter = [&](Resultat& total, const Resultat& r) {
            total.appelsParSeconde += r.appelsParSeconde / tranches;
            total.wsdlParSeconde += r.wsdlParSeconde / tranches;
            total.cpuParWsdlMs += r.cpuParWsdlMs / tranches;
            total.echecs += r.echecs;
        };
        const double tranche = secondes / tranches;
        for (int t = 0; t < tranches; ++t) {
            ajouter(seul, Run(port, true, 0, hotes, adresses, tranche, horloge, tailleWsdl));
            ajouter(inonde, Run(port, true, inondeurs, hotes, adresses, tranche, horloge, tailleWsdl));
            ajouter(inondation, Run(port, false, inondeurs, hotes, adresses, tranche, horloge, tailleWsdl));
        }
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    app.exec();
    charge.join();
    module.ArreterServeurHttp();

    std::printf("WSDL of %zu bytes, %d flooders from %d address(es) naming %d host(s), %.0f s per run\n", tailleWsdl,
                inondeurs, std::min(adresses, std::max(inondeurs, 1)), hotes, secondes);
    std::printf("%-28s %14s %14s %22s %8s\n", "run", "Version/s", "WSDL/s", "server CPU per WSDL ms", "failed");
    auto ligne = [](const char* nom, const Resultat& r) {
        std::printf("%-28s %14.0f %14.0f %22.3f %8d\n", nom, r.appelsParSeconde, r.wsdlParSeconde, r.cpuParWsdlMs,
                    r.echecs);
    };
    ligne("caller alone", seul);
    ligne("caller and flood", inonde);
    ligne("flood alone", inondation);
    std::printf("caller's rate under the flood: %.2f of its rate alone\n",
                seul.appelsParSeconde > 0 ? inonde.appelsParSeconde / seul.appelsParSeconde : 0.0);
    platform::SettingsStore::setFolders("", "");
    std::filesystem::remove_all(dossier);
    return 0;
}
