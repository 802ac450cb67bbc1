// What a pipeline of requests without credentials costs the other callers
// of the web service. The front end of the program (TFicheSvcWPrincipal
// with the SOAP run time and the program's own table of operations, its
// requests processed from the idle pass as in the program) serves, over
// loopback, one connection that writes N POST requests without
// credentials back to back (each answered by a kept-alive 401; written by
// one thread while another reads the answers), while a caller makes an
// authenticated Version call on a new connection every 50 ms. For each N:
// the time from the first byte written to the last 401 read, the caller's
// longest wait and its calls while the pipeline lasted, the most bytes the
// pipelining connection held unparsed, and the processor time of the
// server's thread.
//
//   pipeline_bench [counts (default 10000,20000,50000)] [caller's address (default 127.0.0.1)]
#include "ServiceWebEnProcessus.h"
#include "platform/SettingsStore.h"
#include "webservice/ControlesHttp.h"
#include "webservice/PortsSvcW.h"
#include "webservice/SvcWPrincipal.h"
#include "webservice/TraitementSvcW.h"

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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Horloge = std::chrono::steady_clock;

const std::string EnveloppeVersion =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soap-env:Body><ns0:Version xmlns:ns0=\"urn:QzSvcWAdmin-PortAdmin\"/></soap-env:Body></soap-env:Envelope>";

std::string Requete(std::uint16_t port, const std::string& autorisation)
{
    return "POST /Admin HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: text/xml; charset=utf-8\r\n"
           "SOAPAction: \"urn:QzSvcWAdmin-PortAdmin#Version\"\r\n" +
           autorisation + "Content-Length: " + std::to_string(EnveloppeVersion.size()) + "\r\n\r\n" +
           EnveloppeVersion;
}

int Connecter(std::uint16_t port, const char* depuis)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, depuis, &source.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
    const int un = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
    // A guard against a hang, far above any wait measured.
    timeval garde{300, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &garde, sizeof garde);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

double HorlogeFil(clockid_t horloge)
{
    timespec t{};
    ::clock_gettime(horloge, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Resultat {
    double secondes = 0;           // first byte written to last 401 read
    int recues = 0;                // 401 answers read
    double attenteMax = 0;         // the caller's longest wait, seconds
    double attenteMaxSeul = 0;     // the same before the pipeline
    int appels = 0, echecs = 0;    // the caller's calls while the pipeline lasted
    std::size_t tenus = 0;         // most bytes held unparsed by a connection
    double cpu = 0;                // the server thread's processor time, seconds
};

// One run: the pipeline of `n` requests and the caller beside it.
Resultat Run(QCoreApplication& app, TFicheSvcWPrincipal& module, int n, const char* depuis, clockid_t horloge)
{
    const std::uint16_t port = module.PortEcoute();
    const std::string appel = Requete(port, "Authorization: Basic " + EncoderBase64("ABC:secret") + "\r\n");
    const std::string une = Requete(port, "");
    std::string pipeline;
    pipeline.reserve(une.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        pipeline += une;

    Resultat r;
    std::atomic<bool> enCours{false}, fini{false};
    auto appeler = [&](double& attente) {
        const auto debut = Horloge::now();
        std::string recu;
        const int fd = Connecter(port, depuis);
        if (fd >= 0) {
            if (::send(fd, appel.data(), appel.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(appel.size())) {
                char tampon[65536];
                for (ssize_t k; (k = ::recv(fd, tampon, sizeof tampon, 0)) > 0;)
                    recu.append(tampon, static_cast<std::size_t>(k));
            }
            ::close(fd);
        }
        attente = std::chrono::duration<double>(Horloge::now() - debut).count();
        return recu.rfind("HTTP/1.1 200 OK", 0) == 0 && recu.find("</return>") != std::string::npos;
    };
    // The caller alone first, then beside the pipeline until it ends.
    std::thread appelant([&] {
        for (int i = 0; i < 10; ++i) {
            double attente = 0;
            appeler(attente);
            r.attenteMaxSeul = std::max(r.attenteMaxSeul, attente);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        enCours = true;
        while (!fini) {
            double attente = 0;
            const bool bon = appeler(attente);
            if (fini && !bon)
                break;
            r.attenteMax = std::max(r.attenteMax, attente);
            ++r.appels;
            r.echecs += !bon;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    while (!enCours)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const double cpu0 = HorlogeFil(horloge);
    const int fd = Connecter(port, "127.0.0.1");
    const auto debut = Horloge::now();
    std::thread ecrivain([&] {
        std::size_t envoye = 0;
        while (fd >= 0 && envoye < pipeline.size()) {
            const ssize_t k = ::send(fd, pipeline.data() + envoye, pipeline.size() - envoye, MSG_NOSIGNAL);
            if (k <= 0)
                break;
            envoye += static_cast<std::size_t>(k);
        }
    });
    // The answers, counted by their status lines (one may straddle two reads).
    const std::string statut = "HTTP/1.1 401 ";
    std::string reste;
    char tampon[65536];
    while (fd >= 0 && r.recues < n) {
        const ssize_t k = ::recv(fd, tampon, sizeof tampon, 0);
        if (k <= 0)
            break;
        reste.append(tampon, static_cast<std::size_t>(k));
        for (std::size_t p = 0; (p = reste.find(statut, p)) != std::string::npos; p += statut.size())
            ++r.recues;
        reste.erase(0, reste.size() - std::min(reste.size(), statut.size() - 1));
    }
    r.secondes = std::chrono::duration<double>(Horloge::now() - debut).count();
    r.cpu = HorlogeFil(horloge) - cpu0; // read off its thread: the server is idle but for the caller
    fini = true;
    ecrivain.join();
    appelant.join();
    // What the connections held, asked on the server's thread.
    QMetaObject::invokeMethod(
        &app,
        [&] {
            for (std::size_t i = 0; i < module.ServeurHttp().connectionCount(); ++i)
                r.tenus = std::max(r.tenus, module.ServeurHttp().connection(i)->peakInputBytes());
        },
        Qt::BlockingQueuedConnection);
    if (fd >= 0)
        ::close(fd);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_NO_GLIB", "1", 1);
    std::vector<int> nombres;
    {
        std::stringstream liste(argc > 1 ? argv[1] : "10000,20000,50000");
        for (std::string mot; std::getline(liste, mot, ',');)
            if (std::atoi(mot.c_str()) > 0)
                nombres.push_back(std::atoi(mot.c_str()));
    }
    const char* depuis = argc > 2 ? argv[2] : "127.0.0.1";
    QCoreApplication app(argc, argv);

    const auto dossier = std::filesystem::temp_directory_path() / ("pipeline_bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    platform::SettingsStore::setFolders(dossier.string(), dossier.string());

    TTraitementSvcW runtime(TableOperationsSvcW());
    TFicheSvcWPrincipal module(&runtime);
    std::string identifiants;
    if (!banc_service_web::Demarrer(module, identifiants)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    clockid_t horloge{};
    pthread_getcpuclockid(pthread_self(), &horloge);

    std::vector<Resultat> resultats;
    std::thread charge([&] {
        for (int n : nombres)
            resultats.push_back(Run(app, module, n, depuis, horloge));
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    app.exec();
    charge.join();
    const std::size_t taille = Requete(module.PortEcoute(), "").size();
    module.ArreterServeurHttp();

    std::printf("pipeline of POST requests without credentials (%zu bytes each) from 127.0.0.1; "
                "a Version call every 50 ms from %s\n",
                taille, depuis);
    std::printf("%8s %10s %12s %10s %16s %12s %8s %14s %14s\n", "N", "401 read", "pipeline s", "us per req",
                "caller max wait s", "alone max s", "calls", "held bytes", "server CPU s");
    for (std::size_t i = 0; i < resultats.size(); ++i) {
        const Resultat& r = resultats[i];
        std::printf("%8d %10d %12.2f %10.1f %16.3f %12.3f %5d/%-2d %14zu %14.2f\n", nombres[i], r.recues, r.secondes,
                    r.recues ? r.secondes * 1e6 / r.recues : 0.0, r.attenteMax, r.attenteMaxSeul, r.appels,
                    r.echecs, r.tenus, r.cpu);
    }
    platform::SettingsStore::setFolders("", "");
    std::filesystem::remove_all(dossier);
    return 0;
}
