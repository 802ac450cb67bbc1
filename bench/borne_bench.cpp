// The callers' rate at the bound of open connections, alone and beside
// clients that burst and re-open: each of them sends a call's header with
// a 1 MiB length and 64 KiB of its body at once, then 1 KiB every 4.5 s
// (under half the pace), and opens a new connection as soon as the server
// closes its own or answers it 503. Or, KIND "header", clients that send a
// call's header a byte every 200 ms; "body", the header at once, then the
// 100,000-byte body a byte every 200 ms; "hold", the header with a 1 MiB
// length and 63 KiB of its body at once, then nothing; re-opened the same
// way. Or, KIND "storm", clients that all connect at once, each send a
// whole Version call with "Connection: close" in one write as soon as it
// is connected, read the answer, and connect again at once; printed apart
// for their calls: what they got (200, 503, another answer, or the
// connection closed without one), and how many 503s came sooner than the
// 2 s a whole request waits for a place, from the request sent whole.
// Or clients whose requests are still arriving: "trickle", 512 bytes (a
// header declaring a body of 100,000 and the body's first bytes), 512 more
// 0.5 to 0.6 s later, then a byte a second; "stall", the same with nothing
// after the second 512; "below", the header and 480 bytes of a 1 MiB body
// in the first write, then 480 bytes a second; "endless", the header and
// 600 bytes of a 60 MB body, then 600 bytes a second, coming half a second
// after the callers began, at the bound they hold with it (the callers'
// calls counted from a second after their start), or "endless-first" the
// same coming 3 s before the callers as the other shapes do; "upload", a 16 KiB
// call (a Version envelope padded with a comment, "Connection: close"), the
// header and 4 KiB at once, then 4 KiB a second, whole after 3 s, mostly
// while it waits in the room. Each re-opens at once when closed or
// answered, and what their connections got while the callers called is
// printed.
// Or "reopen-N": clients that send a call's header declaring a body of N
// bytes and 10 of them, close their connection 50 to 240 ms later and
// open another at once; beside them, while the callers call, two 8 KiB
// uploads at 1 KiB/s one after another (each a Version call padded with a
// comment, its header and 1 KiB at once, then 1 KiB a second, whole after
// 7 s), counted answered 200 of those sent. Or "stream": uploads whose
// header (287 bytes) and 3,000-byte body go as one stream, 600 bytes a
// second, each second's part on time, coming at the bound as "endless"
// does; counted answered 200 of those ended while the callers called and
// until each client's first ended (the callers alone beside them: no good
// calls or uploads). Or "endless-whole": the clients of
// "endless-first", and beside them, while the callers call, a Version call
// padded to 70 KiB sent whole in one write and a call sent with "Expect:
// 100-continue" (its header, then its body once told 100 Continue, or
// after a second if nothing came), one of each every 500 ms, each counted
// answered 200 of those sent.
// Eight callers (threads, each from an
// address of its own) call a Version-style request in a loop, a new
// connection per call, for the given seconds: first alone, then beside the
// bursting clients (from ten addresses of their own). The front end runs
// in this process, on its event loop, with a stub answering a fixed
// envelope. Prints each caller's calls per second alone and beside them,
// the ratio, and what the callers got instead of their answer; and the
// front end's processor beside them (its thread's), per connection of
// theirs closed or refused. Beside the callers too, while they call: good
// calls, one every 250 ms of four kinds in turn (whole; its header then its
// body 100 ms later; whole from an address nobody else uses; without
// credentials, answered 401, then with them), each on a connection of its
// own, counted answered 200 of those sent; and three uploads at 520 B/s,
// 1 KiB/s and 4 KiB/s (a Version call padded to four seconds of its pace,
// the header and a second's bytes at once, then a second's bytes each
// second; or in parts the last argument's milliseconds apart, the header
// and a part's bytes at once), each with what it got. A last line ("matrix: ...") sums the
// round up for bench/borne_matrix.py.
//
//   borne_bench [seconds per run (default 5)] [bursting clients (default 100)]
//               [bound (default 100)] [KIND: burst (default), header, body, hold, storm,
//                                      trickle, stall, below, endless, endless-first, upload,
//                                      reopen-N, stream, endless-whole]
//               [rounds (default 1)] [callers (default 8)]
//               [the three uploads' parts, ms apart (default 1000)]
//
// With no callers, the front end's processor beside the slow clients is
// the waiting room's own, per connection of theirs (no good calls or
// uploads then).
//
// With several rounds, the callers call alone then beside the slow clients
// in each round, in turn: each round's share (beside over alone) is taken
// a few seconds apart, so that a change of the machine's load between
// rounds weighs on both of its runs; then the median of the rounds' shares
// and of the front end's processor per connection of theirs.
//
// Or a flood of another server's port, for the given seconds: 100 bursting
// clients, 100 holding 63 KiB, and 1,000 bursting clients for a second
// every 5 s; prints the connections of theirs closed or refused.
//
//   borne_bench flood PORT SECONDS
#include "platform/SettingsStore.h"
#include "webservice/ControlesHttp.h"
#include "webservice/SvcWPrincipal.h"
#include "webservice/TraitementSvcW.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

const std::string EnveloppeBorne =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soap-env:Body><ns0:Version xmlns:ns0=\"urn:QzSvcWAdmin-PortAdmin\"/></soap-env:Body></soap-env:Envelope>";

const std::string ReponseBorne =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<SOAP-ENV:Body><NS1:VersionResponse xmlns:NS1=\"urn:QzSvcWAdmin-PortAdmin\">"
    "<return>0.7.2</return></NS1:VersionResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";

class TraitementBorne : public ITraitementSvcW {
public:
    void PreparerServices(bool) override {}
    std::string Document(TDocumentSvcW, bool) override { return "<html/>"; }
    void TraiterSoap(const TRequeteHttp&, std::string& reponse) override { reponse += ReponseBorne; }
    std::string SimplifierTypesReponse(const std::string& r) override { return r; }
};

int Connecter(std::uint16_t port, const std::string& depuis, bool bloquant)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | (bloquant ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        return -1;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, depuis.c_str(), &source.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
    const int un = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Issue { Repondu, Occupe, Autre };

// What an answer is, from its first bytes.
Issue Classer(std::string_view recu)
{
    if (recu.starts_with("HTTP/1.1 200 OK") && recu.find("0.7.2</return>") != std::string_view::npos)
        return Issue::Repondu;
    return recu.starts_with("HTTP/1.1 503") ? Issue::Occupe : Issue::Autre;
}

// One call: connect, send, read to the end.
Issue Appel(std::uint16_t port, const std::string& depuis, const std::string& requete)
{
    const int fd = Connecter(port, depuis, true);
    if (fd < 0)
        return Issue::Autre;
    timeval delai{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
    bool ok = ::send(fd, requete.data(), requete.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(requete.size());
    std::string recu;
    char tampon[4096];
    while (ok) {
        const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
        if (n <= 0)
            break;
        recu.append(tampon, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return Classer(recu);
}

struct Appelant {
    int repondus = 0, occupes = 0, autres = 0;
    int occupesTot = 0;      // 503s less than the wait for a place after the call began
    double plusTard503 = 0;  // the longest a 503 took, in seconds
};

// How long a whole request waits for a place before its 503.
constexpr double AttenteEntier = 2.0;

// The callers for `secondes`, after `avant` seconds of calls not counted.
std::vector<Appelant> Appeler(std::uint16_t port, const std::string& requete, int appelants, double secondes,
                              double avant = 0)
{
    std::vector<Appelant> resultats(static_cast<std::size_t>(appelants));
    const auto compte = std::chrono::steady_clock::now() + std::chrono::duration<double>(avant);
    const auto fin = compte + std::chrono::duration<double>(secondes);
    std::vector<std::thread> fils;
    if (appelants == 0)
        std::this_thread::sleep_until(fin); // the slow clients alone
    for (int i = 0; i < appelants; ++i)
        fils.emplace_back([&, i] {
            Appelant& r = resultats[static_cast<std::size_t>(i)];
            const std::string depuis = "127.0.1." + std::to_string(2 + i);
            for (auto debut = std::chrono::steady_clock::now(); debut < fin; debut = std::chrono::steady_clock::now())
                if (const Issue issue = Appel(port, depuis, requete); std::chrono::steady_clock::now() >= compte)
                    switch (issue) {
                    case Issue::Repondu: ++r.repondus; break;
                    case Issue::Occupe: {
                        ++r.occupes;
                        const double duree =
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
                        r.occupesTot += duree < AttenteEntier;
                        r.plusTard503 = std::max(r.plusTard503, duree);
                        break;
                    }
                    case Issue::Autre: ++r.autres; break;
                    }
        });
    for (auto& f : fils)
        f.join();
    return resultats;
}

// Reads one answer from a blocking `fd`: its header and as many bytes as
// its Content-Length gives, or up to the connection's end.
std::string LireUne(int fd)
{
    std::string recu;
    char tampon[4096];
    for (;;) {
        const std::size_t fin = recu.find("\r\n\r\n");
        if (fin != std::string::npos) {
            const std::size_t l = recu.find("Content-Length: ");
            const std::size_t longueur = l < fin ? std::strtoul(recu.c_str() + l + 16, nullptr, 10) : 0;
            if (recu.size() >= fin + 4 + longueur)
                return recu;
        }
        const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
        if (n <= 0)
            return recu;
        recu.append(tampon, static_cast<std::size_t>(n));
    }
}

// Reads to the connection's end.
std::string LireTout(int fd)
{
    std::string recu;
    char tampon[4096];
    for (ssize_t n; (n = ::recv(fd, tampon, sizeof tampon, 0)) > 0;)
        recu.append(tampon, static_cast<std::size_t>(n));
    return recu;
}

int ConnecterAppel(std::uint16_t port, const std::string& depuis)
{
    const int fd = Connecter(port, depuis, true);
    if (fd >= 0) {
        timeval delai{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
    }
    return fd;
}

// The body of a `Version` call padded with a comment to `longueur` bytes:
// whole, it is answered as the callers' calls are.
std::string CorpsBourre(std::size_t longueur)
{
    return "<!--" + std::string(longueur - EnveloppeBorne.size() - 7, 'c') + "-->" + EnveloppeBorne;
}

// The good calls made beside the hostile clients, one of each kind in
// turn: whole in one write; split, its header then its body 100 ms later;
// whole from an address no other client uses; and sent first without
// credentials, answered 401, then with them on the same connection (or a
// new one where the 401 closed it).
enum class Bon { Entier, Coupe, AutreAdresse, Apres401 };
constexpr int GenresBons = 4;

Issue AppelBon(std::uint16_t port, Bon genre, const std::string& requete, const std::string& sans)
{
    if (genre == Bon::Entier)
        return Appel(port, "127.0.3.2", requete);
    if (genre == Bon::AutreAdresse)
        return Appel(port, "127.0.4.2", requete);
    const std::string depuis = genre == Bon::Coupe ? "127.0.3.3" : "127.0.3.4";
    const int fd = ConnecterAppel(port, depuis);
    if (fd < 0)
        return Issue::Autre;
    std::string recu;
    if (genre == Bon::Coupe) {
        const std::size_t corps = requete.find("\r\n\r\n") + 4;
        bool ok = ::send(fd, requete.data(), corps, MSG_NOSIGNAL) == static_cast<ssize_t>(corps);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ok = ok && ::send(fd, requete.data() + corps, requete.size() - corps, MSG_NOSIGNAL) ==
                       static_cast<ssize_t>(requete.size() - corps);
        recu = LireTout(fd);
        ::close(fd);
        return Classer(recu);
    }
    if (::send(fd, sans.data(), sans.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sans.size())) {
        ::close(fd);
        return Issue::Autre;
    }
    recu = LireUne(fd);
    if (!recu.starts_with("HTTP/1.1 401")) {
        ::close(fd);
        return Classer(recu);
    }
    if (::send(fd, requete.data(), requete.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(requete.size()))
        recu = LireTout(fd);
    else
        recu.clear();
    ::close(fd);
    return recu.empty() ? Appel(port, depuis, requete) : Classer(recu);
}

struct BilanBons {
    std::array<std::atomic<int>, GenresBons> envoyes{}, repondus{}, occupes{};
};

// Good calls for `secondes`, one every 250 ms, of each kind in turn (one of
// each kind a second), each on a thread of its own so that one kept waiting
// holds none of the others back.
void BonsAppels(std::uint16_t port, const std::string& requete, const std::string& sans, double secondes,
                BilanBons& bilan)
{
    const auto debut = std::chrono::steady_clock::now();
    std::vector<std::thread> fils;
    for (int i = 0; std::chrono::steady_clock::now() - debut < std::chrono::duration<double>(secondes); ++i) {
        const int g = i % GenresBons;
        fils.emplace_back([&, g] {
            ++bilan.envoyes[static_cast<std::size_t>(g)];
            switch (AppelBon(port, static_cast<Bon>(g), requete, sans)) {
            case Issue::Repondu: ++bilan.repondus[static_cast<std::size_t>(g)]; break;
            case Issue::Occupe: ++bilan.occupes[static_cast<std::size_t>(g)]; break;
            case Issue::Autre: break;
            }
        });
        std::this_thread::sleep_until(debut + std::chrono::milliseconds(250 * (i + 1)));
    }
    for (auto& f : fils)
        f.join();
}

// An upload at `debit` bytes a second: a `Version` call padded to `taille`
// bytes (four seconds of it unless given), its header and first part's
// bytes at once, then a part's bytes each `partie` (a second unless given:
// a second's bytes), "Connection: close". What it got ("200", "503",
// another status, or "closed") and after how long from its connection.
struct Televersement {
    std::string issue = "-";
    double secondes = 0;
};

Televersement Televerser(std::uint16_t port, const std::string& depuis, const std::string& identifiants,
                         std::size_t debit, std::size_t taille = 0,
                         std::chrono::milliseconds partie = std::chrono::seconds(1))
{
    const std::string corps = CorpsBourre(taille > 0 ? taille : 4 * debit);
    const std::string requete = "POST /Admin HTTP/1.1\r\nHost: h\r\nAuthorization: " + identifiants +
                                "\r\nSOAPAction: t\r\nContent-Length: " + std::to_string(corps.size()) +
                                "\r\nConnection: close\r\n\r\n" + corps;
    const auto debut = std::chrono::steady_clock::now();
    Televersement t;
    const int fd = ConnecterAppel(port, depuis);
    if (fd < 0)
        return {"closed", 0};
    std::size_t envoye = 0;
    const std::size_t part = debit * static_cast<std::size_t>(partie.count()) / 1000;
    for (int k = 0; envoye < requete.size(); ++k) {
        std::this_thread::sleep_until(debut + partie * k);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0)
            break; // answered (or closed) before its end
        const std::size_t n = std::min(requete.size() - envoye, k == 0 ? requete.size() - corps.size() + part : part);
        const ssize_t e = ::send(fd, requete.data() + envoye, n, MSG_NOSIGNAL);
        if (e <= 0)
            break;
        envoye += static_cast<std::size_t>(e);
    }
    const std::string recu = LireTout(fd);
    ::close(fd);
    t.secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    t.issue = recu.empty() ? "closed" : recu.size() >= 12 && recu.starts_with("HTTP/1.") ? recu.substr(9, 3) : "other";
    return t;
}

// Calls of one kind made beside the callers: sent, answered 200, 503 (and
// the longest a 200 and a 503 took from the connection), told 100 Continue
// before their body, and what else they got.
struct BilanPropres {
    std::atomic<int> envoyes{0}, repondus{0}, occupes{0}, continues{0};
    std::atomic<long> plusTard200Ms{0}, plusTard503Ms{0};
    std::mutex m;
    std::vector<std::string> autres; // the uploads' other outcomes, with when
};

// A call sent with "Expect: 100-continue": its header, then its body once
// told 100 Continue, or after a second if nothing came (as toolkits do); an
// answer instead of the 100 Continue is its answer. Counts in `continues`
// the calls told 100 Continue before their body.
Issue AppelAttendu(std::uint16_t port, const std::string& depuis, const std::string& requete,
                   std::atomic<int>& continues)
{
    const int fd = ConnecterAppel(port, depuis);
    if (fd < 0)
        return Issue::Autre;
    const std::size_t corps = requete.find("\r\n\r\n") + 4;
    std::string recu;
    bool ok = ::send(fd, requete.data(), corps, MSG_NOSIGNAL) == static_cast<ssize_t>(corps);
    pollfd p{fd, POLLIN, 0};
    if (ok && ::poll(&p, 1, 1000) > 0) {
        char tampon[4096];
        const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
        if (n > 0)
            recu.assign(tampon, static_cast<std::size_t>(n));
        ok = n > 0;
    }
    const std::string_view suite = "HTTP/1.1 100 Continue\r\n\r\n";
    if (ok && (recu.empty() || recu.starts_with(suite))) {
        if (recu.starts_with(suite)) {
            recu.erase(0, suite.size());
            ++continues;
        }
        ok = ::send(fd, requete.data() + corps, requete.size() - corps, MSG_NOSIGNAL) ==
             static_cast<ssize_t>(requete.size() - corps);
    }
    if (ok || !recu.empty())
        recu += LireTout(fd);
    ::close(fd);
    // A 100 Continue that came after the body was sent precedes the answer.
    if (recu.starts_with(suite))
        recu.erase(0, suite.size());
    return Classer(recu);
}

// Calls made by `appel` for `secondes`, one every 500 ms, each on a thread
// of its own, counted in `bilan`.
template <typename Appel>
void AppelsPropres(double secondes, BilanPropres& bilan, Appel appel)
{
    const auto debut = std::chrono::steady_clock::now();
    std::vector<std::thread> fils;
    for (int i = 0; std::chrono::steady_clock::now() - debut < std::chrono::duration<double>(secondes); ++i) {
        fils.emplace_back([&] {
            ++bilan.envoyes;
            const auto t0 = std::chrono::steady_clock::now();
            const Issue issue = appel();
            const long ms = static_cast<long>(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            const auto plusTard = [ms](std::atomic<long>& a) {
                for (long v = a; v < ms && !a.compare_exchange_weak(v, ms);)
                    ;
            };
            switch (issue) {
            case Issue::Repondu: ++bilan.repondus; plusTard(bilan.plusTard200Ms); break;
            case Issue::Occupe: ++bilan.occupes; plusTard(bilan.plusTard503Ms); break;
            case Issue::Autre: break;
            }
        });
        std::this_thread::sleep_until(debut + std::chrono::milliseconds(500 * (i + 1)));
    }
    for (auto& f : fils)
        f.join();
}

// What the hostile clients' connections got, counted as each ends.
struct BilanFoule {
    std::atomic<long> repondus{0};   // 200
    std::atomic<long> occupes{0};    // 503
    std::atomic<long> autres{0};     // another answer
    std::atomic<long> sansReponse{0}; // closed or reset without an answer
};

// How a shape's client sends: `aussitot` bytes of its request as soon as it
// is connected, then `premier` bytes after `premierDelai` (or a moment
// drawn between `premierDelai` and `premierDelaiMax`), then `octets` bytes
// every `delai`, up to `limite` bytes in all; with `fermerMin`, it closes
// its connection itself at a moment drawn between `fermerMin` and
// `fermerMax` after it connected. Its request is `entete`, then `corps` if
// given, else a body of 'x' of the declared length.
struct Plan {
    std::size_t aussitot = 0;
    int premierDelai = 0, premierDelaiMax = 0; // ms
    std::size_t premier = 0;
    int delai = 0; // ms; 0: nothing after the first
    std::size_t octets = 0;
    std::size_t limite = 0;
    int fermerMin = 0, fermerMax = 0; // ms; 0: never closes itself
};

// A call's header as a toolkit sends it, padded to 287 bytes by its
// User-Agent, for a body of `longueur` bytes.
std::string EnteteOutil(const std::string& identifiants, std::size_t longueur)
{
    const auto avec = [&](const std::string& agent) {
        return "POST /Admin HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + agent +
               "\r\nAccept-Encoding: gzip, deflate\r\nAccept: */*\r\nConnection: close\r\n"
               "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"urn:QzSvcWAdmin-PortAdmin#Version\"\r\n"
               "Authorization: " +
               identifiants + "\r\nContent-Length: " + std::to_string(longueur) + "\r\n\r\n";
    };
    const std::size_t sans = avec("").size();
    return avec(std::string(sans < 287 ? 287 - sans : 1, 'a'));
}

// The hostile clients of the shape `genre`, on a thread of their own until
// `arret`, from ten addresses of their own; each connects again as soon as
// the server closes its connection or answers it 503.
void Rafales(std::uint16_t port, const std::string& identifiants, int nombre, const std::string& genre,
             const std::atomic<bool>& arret, std::atomic<long>& rouvertes, BilanFoule* bilan = nullptr)
{
    const bool premiere = genre == "trickle" || genre == "stall";
    const bool rouvreur = genre.starts_with("reopen-");
    const std::string declare = genre == "burst" || genre == "hold" || genre == "below" ? "1048576"
                                : genre.starts_with("endless")                         ? "60000000"
                                : genre == "upload"                                    ? "16384"
                                : genre == "stream"                                    ? "3000"
                                : rouvreur                                             ? genre.substr(7)
                                                                                       : "100000";
    const std::string corps = genre == "upload"   ? CorpsBourre(16384)
                              : genre == "stream" ? CorpsBourre(3000)
                                                  : "";
    const std::string entete = genre == "stream"
                                   ? EnteteOutil(identifiants, 3000)
                                   : "POST /Admin HTTP/1.1\r\nHost: h\r\nAuthorization: " + identifiants +
                                         "\r\nSOAPAction: a\r\nContent-Length: " + declare +
                                         (genre == "upload" ? "\r\nConnection: close" : "") + "\r\n\r\n";
    const std::size_t tout = entete.size() + std::stoul(declare);
    Plan plan;
    if (genre == "burst")
        plan = {entete.size() + 64 * 1024, 4500, 4500, 1024, 4500, 1024, tout};
    else if (genre == "header")
        plan = {0, 200, 200, 1, 200, 1, entete.size()};
    else if (genre == "body")
        plan = {entete.size(), 200, 200, 1, 200, 1, tout};
    else if (genre == "hold")
        plan = {entete.size() + 63 * 1024, 0, 0, 0, 0, 0, tout};
    else if (premiere)
        plan = {512, 500, 600, 512, genre == "trickle" ? 1000 : 0, 1, tout};
    else if (genre == "below")
        plan = {entete.size() + 480, 1000, 1000, 480, 1000, 480, tout};
    else if (genre.starts_with("endless"))
        plan = {entete.size() + 600, 1000, 1000, 600, 1000, 600, tout};
    else if (genre == "upload")
        plan = {entete.size() + 4096, 1000, 1000, 4096, 1000, 4096, tout};
    else if (genre == "stream")
        plan = {600, 1000, 1000, 600, 1000, 600, tout};
    else if (rouvreur)
        plan = {entete.size() + 10, 0, 0, 0, 0, 0, tout, 50, 240};
    // The request's bytes from `debut`, `n` of them.
    const auto octets = [&](std::size_t debut, std::size_t n) {
        std::string o;
        if (debut < entete.size())
            o = entete.substr(debut, n);
        const std::size_t d = debut + o.size() - entete.size(), reste = n - o.size();
        o += corps.empty() ? std::string(reste, 'x') : corps.substr(d, reste);
        return o;
    };
    struct Rafale {
        int fd = -1;
        std::string reste, recu;
        std::chrono::steady_clock::time_point suite;
        std::size_t prevu = 0; // bytes of the request given to `reste`
        bool premierFait = false;
        std::chrono::steady_clock::time_point fermeture; // with plan.fermerMin
    };
    std::vector<Rafale> rafales(static_cast<std::size_t>(nombre));
    unsigned hasard = 12345;
    // A moment drawn between `min` and `max` ms.
    const auto tirer = [&](int min, int max) {
        hasard = hasard * 1103515245 + 12345;
        return std::chrono::milliseconds(min + (max > min ? static_cast<int>((hasard >> 16) % (max - min + 1)) : 0));
    };
    const auto ouvrir = [&](Rafale& r, int i) {
        r.fd = Connecter(port, "127.0.2." + std::to_string(2 + i % 10), false);
        r.prevu = std::min(plan.aussitot, plan.limite);
        r.reste = octets(0, r.prevu);
        r.recu.clear();
        r.premierFait = false;
        const auto maintenant = std::chrono::steady_clock::now();
        r.suite = maintenant + tirer(plan.premierDelai, plan.premierDelaiMax);
        if (plan.fermerMin > 0)
            r.fermeture = maintenant + tirer(plan.fermerMin, plan.fermerMax);
    };
    const auto finir = [&](Rafale& r) {
        if (bilan == nullptr)
            return;
        const std::string_view recu(r.recu);
        ++(recu.empty()                          ? bilan->sansReponse
           : recu.starts_with("HTTP/1.1 200 OK") ? bilan->repondus
           : recu.starts_with("HTTP/1.1 503")    ? bilan->occupes
                                                 : bilan->autres);
    };
    for (int i = 0; i < nombre; ++i)
        ouvrir(rafales[static_cast<std::size_t>(i)], i);
    std::vector<pollfd> attente(rafales.size());
    while (!arret) {
        const auto maintenant = std::chrono::steady_clock::now();
        // Each part sent on time: the poll lasts until the next one due.
        auto prochain = maintenant + std::chrono::milliseconds(20);
        for (std::size_t i = 0; i < rafales.size(); ++i) {
            Rafale& r = rafales[i];
            const bool du = r.premierFait ? plan.delai > 0 : plan.premier > 0;
            if (du && maintenant >= r.suite && r.prevu < plan.limite) {
                const std::size_t n = std::min(r.premierFait ? plan.octets : plan.premier, plan.limite - r.prevu);
                r.reste += octets(r.prevu, n);
                r.prevu += n;
                r.suite += std::chrono::milliseconds(plan.delai);
                r.premierFait = true;
            }
            if (du && r.prevu < plan.limite)
                prochain = std::min(prochain, r.suite);
            if (plan.fermerMin > 0)
                prochain = std::min(prochain, r.fermeture);
            attente[i] = pollfd{r.fd, static_cast<short>(POLLIN | (r.reste.empty() ? 0 : POLLOUT)), 0};
        }
        ::poll(attente.data(), attente.size(),
               static_cast<int>(std::max<std::chrono::steady_clock::duration::rep>(
                   0, std::chrono::ceil<std::chrono::milliseconds>(prochain - maintenant).count())));
        const auto apresAttente = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < rafales.size(); ++i) {
            Rafale& r = rafales[i];
            // A client that closes its connection itself, before an answer.
            if (plan.fermerMin > 0 && r.fd >= 0 && apresAttente >= r.fermeture && r.recu.empty()) {
                ::close(r.fd);
                ++rouvertes;
                ouvrir(r, static_cast<int>(i));
                continue;
            }
            bool fermee = r.fd < 0 || (attente[i].revents & (POLLERR | POLLHUP)) != 0;
            if (!fermee && (attente[i].revents & POLLIN)) {
                char tampon[4096];
                const ssize_t n = ::recv(r.fd, tampon, sizeof tampon, MSG_DONTWAIT);
                if (n > 0 && r.recu.size() < 64)
                    r.recu.append(tampon, static_cast<std::size_t>(n));
                fermee = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ||
                         std::string_view(r.recu).starts_with("HTTP/1.1 503");
            }
            if (!fermee && (attente[i].revents & POLLOUT)) {
                const ssize_t n = ::send(r.fd, r.reste.data(), r.reste.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    r.reste.erase(0, static_cast<std::size_t>(n));
            }
            if (fermee) {
                if (r.fd >= 0)
                    ::close(r.fd);
                finir(r);
                ++rouvertes;
                ouvrir(r, static_cast<int>(i));
            }
        }
    }
    for (Rafale& r : rafales)
        if (r.fd >= 0)
            ::close(r.fd);
}

// What the storm's calls got. A call counts in the part of the run in
// which its request was sent whole.
struct BilanOrage {
    long repondus = 0;      // 200 with the answer's envelope
    long occupes = 0;       // 503
    long autres = 0;        // another answer
    long sansReponse = 0;   // closed or reset without an answer, or not connected
    long nonConnectes = 0;  // of those, the connection refused or failed
    long occupesTot = 0;    // 503 less than the wait after the request was whole
    std::vector<double> delais503; // seconds from the request whole to its 503
    double plusLong200 = 0; // the longest wait for a 200, in seconds
};

// The storm: `nombre` clients, on a thread of their own until `arret`,
// each sending `requete` whole as soon as it is connected and connecting
// again as soon as it has read the answer to the end. A call whose
// request was sent whole before `partage` counts in `bilans[0]`, the
// others in `bilans[1]`; calls still unanswered at the end in `enCours`.
void Orage(std::uint16_t port, const std::string& requete, int nombre, const std::atomic<bool>& arret,
           const std::atomic<bool>& partage, std::atomic<long>& rouvertes, std::array<BilanOrage, 2>& bilans,
           long& enCours)
{
    using Horloge = std::chrono::steady_clock;
    struct Client {
        int fd = -1;
        bool connecte = false;
        std::size_t envoye = 0;
        Horloge::time_point entier, premier; // the request whole; the answer's first bytes
        int part = 0;
        std::string recu;
    };
    std::vector<Client> clients(static_cast<std::size_t>(nombre));
    const auto ouvrir = [&](Client& c, int i) {
        c = Client{};
        c.part = partage ? 1 : 0;
        c.fd = Connecter(port, "127.0.2." + std::to_string(2 + i % 10), false);
    };
    const auto finir = [&](Client& c) {
        BilanOrage& b = bilans[static_cast<std::size_t>(c.part)];
        if (!c.connecte || c.envoye < requete.size()) {
            ++b.sansReponse;
            if (!c.connecte)
                ++b.nonConnectes;
        } else if (c.recu.empty()) {
            ++b.sansReponse;
        } else if (c.recu.starts_with("HTTP/1.1 200 OK") && c.recu.find("0.7.2</return>") != std::string::npos) {
            ++b.repondus;
            b.plusLong200 = std::max(b.plusLong200, std::chrono::duration<double>(c.premier - c.entier).count());
        } else if (c.recu.starts_with("HTTP/1.1 503")) {
            ++b.occupes;
            const double delai = std::chrono::duration<double>(c.premier - c.entier).count();
            b.delais503.push_back(delai);
            if (delai < AttenteEntier)
                ++b.occupesTot;
        } else {
            ++b.autres;
        }
        if (c.fd >= 0)
            ::close(c.fd);
        c.fd = -1;
        ++rouvertes;
    };
    // All of them at once.
    for (int i = 0; i < nombre; ++i)
        ouvrir(clients[static_cast<std::size_t>(i)], i);
    std::vector<pollfd> attente(clients.size());
    while (!arret) {
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const Client& c = clients[i];
            attente[i] = pollfd{c.fd, static_cast<short>(c.envoye < requete.size() ? POLLOUT : POLLIN), 0};
        }
        ::poll(attente.data(), attente.size(), 20);
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            const short ev = attente[i].revents;
            if (c.fd < 0) {
                finir(c);
                ouvrir(c, static_cast<int>(i));
                continue;
            }
            if (ev == 0)
                continue;
            bool fin = false;
            if (c.envoye < requete.size()) {
                if (!c.connecte) {
                    int erreur = 0;
                    socklen_t taille = sizeof erreur;
                    ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &erreur, &taille);
                    c.connecte = erreur == 0 && (ev & POLLOUT) != 0;
                }
                if (c.connecte && (ev & POLLOUT)) {
                    const ssize_t n = ::send(c.fd, requete.data() + c.envoye, requete.size() - c.envoye,
                                             MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n > 0)
                        c.envoye += static_cast<std::size_t>(n);
                    if (c.envoye == requete.size()) {
                        c.entier = Horloge::now();
                        c.part = partage ? 1 : 0;
                    }
                }
                fin = !c.connecte || (ev & (POLLERR | POLLHUP)) != 0;
            } else {
                char tampon[4096];
                for (;;) {
                    const ssize_t n = ::recv(c.fd, tampon, sizeof tampon, MSG_DONTWAIT);
                    if (n > 0) {
                        if (c.recu.empty())
                            c.premier = Horloge::now();
                        c.recu.append(tampon, static_cast<std::size_t>(n));
                        continue;
                    }
                    fin = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                    break;
                }
            }
            if (fin) {
                finir(c);
                ouvrir(c, static_cast<int>(i));
            }
        }
    }
    for (Client& c : clients)
        if (c.fd >= 0) {
            ++enCours;
            ::close(c.fd);
        }
}

// The processor time of a thread, in seconds.
double Processeur(pthread_t fil)
{
    clockid_t horloge;
    timespec t{};
    if (pthread_getcpuclockid(fil, &horloge) != 0 || clock_gettime(horloge, &t) != 0)
        return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The system's load average over the last minute.
double Charge()
{
    double charge[1] = {0};
    return ::getloadavg(charge, 1) == 1 ? charge[0] : 0;
}

// A flood of another server's port (see the head of this file).
int Inonder(std::uint16_t port, double secondes)
{
    const std::string identifiants = "Basic " + EncoderBase64("ABC:secret");
    std::atomic<bool> arret{false};
    std::atomic<long> compte{0};
    std::vector<std::thread> fils;
    fils.emplace_back([&] { Rafales(port, identifiants, 100, "burst", arret, compte); });
    fils.emplace_back([&] { Rafales(port, identifiants, 100, "hold", arret, compte); });
    const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(secondes);
    while (std::chrono::steady_clock::now() < fin) {
        std::atomic<bool> orage{false};
        std::thread t([&] { Rafales(port, identifiants, 1000, "burst", orage, compte); });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        orage = true;
        t.join();
        std::this_thread::sleep_for(std::min(std::chrono::duration<double>(4),
                                             std::chrono::duration<double>(fin - std::chrono::steady_clock::now())));
    }
    arret = true;
    for (auto& f : fils)
        f.join();
    std::printf("flood of %.0f s: %ld connections closed or refused\n", secondes, compte.load());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_NO_GLIB", "1", 1);
    if (argc > 3 && std::string_view(argv[1]) == "flood")
        return Inonder(static_cast<std::uint16_t>(std::atoi(argv[2])), std::atof(argv[3]));
    const double secondes = argc > 1 ? std::atof(argv[1]) : 5;
    const int nombre = argc > 2 ? std::atoi(argv[2]) : 100;
    const int borne = argc > 3 ? std::atoi(argv[3]) : 100;
    const std::string genre = argc > 4 ? argv[4] : "burst";
    const int tours = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
    const int appelants = argc > 6 ? std::max(0, std::atoi(argv[6])) : 8;
    const std::chrono::milliseconds parties(argc > 7 ? std::max(1, std::atoi(argv[7])) : 1000);
    QCoreApplication app(argc, argv);
    // A descriptor for each slow client and its connection in the server,
    // besides the bound's: the soft limit raised to the hard one.
    rlimit descripteurs{};
    if (::getrlimit(RLIMIT_NOFILE, &descripteurs) == 0 && descripteurs.rlim_cur < descripteurs.rlim_max) {
        descripteurs.rlim_cur = descripteurs.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &descripteurs);
    }
    if (::getrlimit(RLIMIT_NOFILE, &descripteurs) == 0 && descripteurs.rlim_cur != RLIM_INFINITY &&
        descripteurs.rlim_cur < static_cast<rlim_t>(2 * nombre + borne + 64))
        std::fprintf(stderr, "only %llu descriptors for %d slow clients at the bound of %d\n",
                     static_cast<unsigned long long>(descripteurs.rlim_cur), nombre, borne);

    const auto dossier = std::filesystem::temp_directory_path() / ("borne_bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    platform::SettingsStore::setFolders(dossier.string(), dossier.string());

    TraitementBorne stub;
    TFicheSvcWPrincipal module(&stub);
    // The journal's lines on the standard error with BORNE_JOURNAL set (why
    // connections were refused, say); dropped otherwise.
    const bool journal = std::getenv("BORNE_JOURNAL") != nullptr;
    module.Journal = [journal](const std::string& ligne) {
        if (journal)
            std::fprintf(stderr, "%s\n", ligne.c_str());
    };
    const std::string identifiants = "Basic " + EncoderBase64("ABC:secret");
    module.IdentifiantsHttp = [&] { return identifiants; };
    module.Parametres.AdresseIp = "127.0.0.1";
    module.Parametres.PortIp = 0;
    module.Parametres.ConnexionsMaximum = borne;
    // The idle handler of the editing state: one deferred request per pass,
    // another pass at once while there was one.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
        bool done = true;
        module.TraiterRequetesDifferees(done);
        if (!done)
            QAbstractEventDispatcher::instance()->wakeUp();
    });
    if (!module.DemarrerServeurHttp()) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    const std::uint16_t port = module.PortEcoute();
    const std::string requete = "POST /Admin HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nContent-Type: text/xml\r\nAuthorization: " + identifiants +
                                "\r\nSOAPAction: \"urn:QzSvcWAdmin-PortAdmin#Version\"\r\nContent-Length: " +
                                std::to_string(EnveloppeBorne.size()) + "\r\n\r\n" + EnveloppeBorne;
    // The same without credentials (answered 401).
    std::string sans = requete;
    {
        const std::size_t a = sans.find("Authorization: ");
        sans.erase(a, sans.find("\r\n", a) + 2 - a);
    }
    std::string requeteOrage = requete;
    requeteOrage.insert(requeteOrage.find("\r\n\r\n") + 2, "Connection: close\r\n");
    const bool orage = genre == "storm";
    // The shape's own calls beside the callers: 8 KiB uploads at 1 KiB/s
    // beside the re-openers; beside the endless senders, a call padded to
    // 70 KiB sent whole and a call sent with "Expect: 100-continue".
    const bool rouvreurs = genre.starts_with("reopen-");
    const bool entiers = genre == "endless-whole";
    std::string requeteLarge = requeteOrage;
    {
        const std::string corps = CorpsBourre(70 * 1024);
        const std::size_t l = requeteLarge.find("Content-Length: ") + 16;
        requeteLarge.replace(l, requeteLarge.find("\r\n", l) - l, std::to_string(corps.size()));
        requeteLarge.replace(requeteLarge.find("\r\n\r\n") + 4, std::string::npos, corps);
    }
    std::string requeteAttendue = requeteOrage;
    requeteAttendue.insert(requeteAttendue.find("\r\n\r\n") + 2, "Expect: 100-continue\r\n");

    struct Tour {
        std::vector<Appelant> seuls, aCote;
        long rouvertes = 0;
        double processeur = 0; // the front end's, beside the slow clients
        double charge = 0;     // the load average at the end of the round
        std::array<BilanOrage, 2> orage; // the storm's calls: before the callers came, beside them
        long orageEnCours = 0;
        BilanFoule foule;                     // the other shapes' connections, ended
        std::array<long, 4> fouleACote{};     // of them, ended while the callers called: 200, 503, other, none
        BilanBons bons;                       // the good calls beside them
        std::array<Televersement, 3> televersements; // the uploads beside them
        BilanPropres huitKo, large, attendu;          // the shape's own calls beside them
    };
    const std::array<std::size_t, 3> debits = {520, 1024, 4096};
    std::vector<Tour> faits(static_cast<std::size_t>(tours));
    const pthread_t principal = pthread_self();
    std::thread pilote([&] {
        for (Tour& t : faits) {
            t.seuls = Appeler(port, requete, appelants, secondes);
            std::atomic<bool> arret{false};
            std::atomic<long> compte{0};
            std::atomic<bool> appelantsVenus{false};
            // "endless" and "stream" come while the callers call, at the
            // bound they hold with it: half a second after them, and the
            // callers' calls counted from a second after their start, the
            // good calls and uploads begun then.
            const bool tardifs = genre == "endless" || genre == "stream";
            const double avantCompte = tardifs ? 1.0 : 0.0;
            std::thread rafales([&] {
                if (tardifs)
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                if (orage)
                    Orage(port, requeteOrage, nombre, arret, appelantsVenus, compte, t.orage, t.orageEnCours);
                else
                    Rafales(port, identifiants, nombre, genre, arret, compte, &t.foule);
            });
            // Every place taken, and the first of them pushed out, before the
            // callers come.
            if (!tardifs)
                std::this_thread::sleep_for(std::chrono::seconds(3));
            const long avant = compte;
            const auto fouleMaintenant = [&] {
                return std::array<long, 4>{t.foule.repondus, t.foule.occupes, t.foule.autres, t.foule.sansReponse};
            };
            const std::array<long, 4> fouleAvant = fouleMaintenant();
            appelantsVenus = true;
            // Beside the callers (when there are some), the good calls and
            // the three uploads, until each has its answer; "stream" has its
            // uploads and the callers alone.
            std::vector<std::thread> autres;
            const auto apres = std::chrono::steady_clock::now() + std::chrono::duration<double>(avantCompte);
            if (appelants > 0 && genre != "stream") {
                autres.emplace_back([&] {
                    std::this_thread::sleep_until(apres);
                    BonsAppels(port, requete, sans, secondes, t.bons);
                });
                for (std::size_t i = 0; i < debits.size(); ++i)
                    autres.emplace_back([&, i] {
                        std::this_thread::sleep_until(apres);
                        t.televersements[i] = Televerser(port, "127.0.5." + std::to_string(2 + i), identifiants, debits[i], 0,
                                                             parties);
                    });
                // Two 8 KiB uploads at 1 KiB/s one after another while the
                // callers call, the second half a second after the first.
                for (int i = 0; rouvreurs && i < 2; ++i)
                    autres.emplace_back([&, i] {
                        const auto debut = apres + std::chrono::milliseconds(500 * i);
                        const auto fin = apres + std::chrono::duration<double>(secondes);
                        std::this_thread::sleep_until(debut);
                        for (auto d = debut; d < fin; d = std::chrono::steady_clock::now()) {
                            ++t.huitKo.envoyes;
                            const Televersement u =
                                Televerser(port, "127.0.7." + std::to_string(2 + i), identifiants, 1024, 8192);
                            if (u.issue == "200")
                                ++t.huitKo.repondus;
                            else {
                                t.huitKo.occupes += u.issue == "503";
                                char quand[64];
                                std::snprintf(quand, sizeof quand, "%s after %.2f s", u.issue.c_str(), u.secondes);
                                const std::lock_guard verrou(t.huitKo.m);
                                t.huitKo.autres.emplace_back(quand);
                            }
                        }
                    });
                if (entiers) {
                    autres.emplace_back([&] {
                        std::this_thread::sleep_until(apres);
                        AppelsPropres(secondes, t.large, [&] { return Appel(port, "127.0.6.2", requeteLarge); });
                    });
                    autres.emplace_back([&] {
                        std::this_thread::sleep_until(apres + std::chrono::milliseconds(250));
                        AppelsPropres(secondes, t.attendu,
                                      [&] { return AppelAttendu(port, "127.0.6.3", requeteAttendue, t.attendu.continues); });
                    });
                }
            }
            // The streamed uploads counted until each client's first ended.
            if (genre == "stream")
                autres.emplace_back([&] {
                    const auto garde = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                    const long avant = fouleAvant[0] + fouleAvant[1] + fouleAvant[2] + fouleAvant[3];
                    while (std::chrono::steady_clock::now() < garde) {
                        const std::array<long, 4> f = fouleMaintenant();
                        if (f[0] + f[1] + f[2] + f[3] - avant >= nombre)
                            break;
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                });
            const double debut = Processeur(principal);
            t.aCote = Appeler(port, requete, appelants, secondes, avantCompte);
            t.processeur = Processeur(principal) - debut;
            t.rouvertes = compte - avant;
            t.charge = Charge();
            for (auto& f : autres)
                f.join();
            const std::array<long, 4> fouleApres = fouleMaintenant();
            for (std::size_t k = 0; k < 4; ++k)
                t.fouleACote[k] = fouleApres[k] - fouleAvant[k];
            arret = true;
            rafales.join();
            // Their refusals' lingering ends before the next round's callers call alone.
            if (&t != &faits.back())
                std::this_thread::sleep_for(std::chrono::seconds(3));
        }
        QMetaObject::invokeMethod(&app, [&] { app.quit(); }, Qt::QueuedConnection);
    });
    app.exec();
    pilote.join();
    module.ArreterServeurHttp();
    std::filesystem::remove_all(dossier);

    std::vector<double> parts, parConnexion;
    for (std::size_t k = 0; k < faits.size(); ++k) {
        const Tour& t = faits[k];
        const std::vector<Appelant>& seuls = t.seuls;
        const std::vector<Appelant>& aCote = t.aCote;
        const long rouvertes = t.rouvertes;
        const double processeur = t.processeur;
        std::printf("round %zu of %zu, load average %.1f\n", k + 1, faits.size(), t.charge);
        std::printf("bound %d, %d callers (a connection per call), %.0f s a run; beside %d slow clients, %s "
                    "(%ld connections of theirs closed or refused while the callers called)\n",
                    borne, appelants, secondes, nombre, genre.c_str(), rouvertes);
        std::printf("front end's processor beside them: %.2f s a second, %.3f ms per connection of theirs\n",
                    processeur / secondes, rouvertes > 0 ? 1000 * processeur / static_cast<double>(rouvertes) : 0.0);
        std::printf("%-8s %12s %12s %8s %10s %10s\n", "caller", "alone /s", "beside /s", "ratio", "503 beside",
                    "other");
        double totalSeul = 0, totalACote = 0;
        for (int i = 0; i < appelants; ++i) {
            const Appelant& s = seuls[static_cast<std::size_t>(i)];
            const Appelant& a = aCote[static_cast<std::size_t>(i)];
            const double rs = s.repondus / secondes, ra = a.repondus / secondes;
            totalSeul += rs;
            totalACote += ra;
            std::printf("%-8d %12.1f %12.1f %7.1f%% %10d %10d\n", i + 1, rs, ra, rs > 0 ? 100 * ra / rs : 0.0,
                        a.occupes, a.autres + s.autres + s.occupes);
        }
        std::printf("%-8s %12.1f %12.1f %7.1f%%\n", "all", totalSeul, totalACote,
                    totalSeul > 0 ? 100 * totalACote / totalSeul : 0.0);
        int occupesACote = 0, occupesTot = 0;
        double plusTard503 = 0;
        for (const Appelant& a : aCote) {
            occupesACote += a.occupes;
            occupesTot += a.occupesTot;
            plusTard503 = std::max(plusTard503, a.plusTard503);
        }
        if (occupesACote > 0)
            std::printf("callers' 503s beside them: %d, %d of them less than %.0f s after the call began (the "
                        "longest after %.2f s)\n",
                        occupesACote, occupesTot, AttenteEntier, plusTard503);
        if (orage) {
            const char* const quand[2] = {"first 3 s", "beside the callers"};
            for (std::size_t p = 0; p < 2; ++p) {
                const BilanOrage& b = t.orage[p];
                std::vector<double> d = b.delais503;
                std::sort(d.begin(), d.end());
                std::printf("storm's calls, %s: %ld answered 200 (longest %.2f s), %ld 503 (%ld of them less than "
                            "%.0f s after the request was whole",
                            quand[p], b.repondus, b.plusLong200, b.occupes, b.occupesTot, AttenteEntier);
                if (!d.empty())
                    std::printf("; 503 after %.3f / %.3f / %.3f s min / median / max", d.front(), d[d.size() / 2],
                                d.back());
                std::printf("), %ld other answers, %ld closed without an answer (%ld not connected)\n", b.autres,
                            b.sansReponse, b.nonConnectes);
            }
            std::printf("storm's calls unanswered at its end: %ld\n", t.orageEnCours);
        }
        if (!orage)
            std::printf("their connections ended beside the callers: %ld answered 200, %ld 503, %ld other answers, "
                        "%ld closed without an answer\n",
                        t.fouleACote[0], t.fouleACote[1], t.fouleACote[2], t.fouleACote[3]);
        int bonsEnvoyes = 0, bonsRepondus = 0;
        if (appelants > 0) {
            const char* const genres[GenresBons] = {"whole", "split", "another address", "after a 401"};
            std::printf("good calls beside them:");
            for (std::size_t g = 0; g < GenresBons; ++g) {
                std::printf(" %s %d/%d 200 (%d 503);", genres[g], t.bons.repondus[g].load(), t.bons.envoyes[g].load(),
                            t.bons.occupes[g].load());
                bonsEnvoyes += t.bons.envoyes[g];
                bonsRepondus += t.bons.repondus[g];
            }
            std::printf("\nuploads beside them:");
            for (std::size_t i = 0; i < debits.size(); ++i)
                std::printf(" %zu B/s %s after %.2f s;", debits[i], t.televersements[i].issue.c_str(),
                            t.televersements[i].secondes);
            std::printf("\n");
        }
        // The shape's own calls: answered 200 of those sent (for "stream",
        // its uploads ended while the callers called).
        std::string propres;
        const auto propre = [&](const char* nom, int repondus, long envoyes) {
            propres += (propres.empty() ? " own=" : ",") + std::string(nom) + ":" + std::to_string(repondus) + "/" +
                       std::to_string(envoyes);
        };
        if (rouvreurs) {
            std::printf("8 KiB uploads at 1 KiB/s beside them: %d/%d 200", t.huitKo.repondus.load(),
                        t.huitKo.envoyes.load());
            for (const std::string& a : t.huitKo.autres)
                std::printf("; %s", a.c_str());
            std::printf("\n");
            propre("upload8k", t.huitKo.repondus, t.huitKo.envoyes);
        }
        if (entiers) {
            for (const auto& [nom, b] : {std::pair<const char*, const BilanPropres*>{"70 KiB whole", &t.large},
                                         {"Expect: 100-continue", &t.attendu}})
                std::printf("%s calls beside them: %d/%d 200 (the longest after %.2f s), %d 503 (the longest after "
                            "%.2f s), %d told 100 Continue before their body\n",
                            nom, b->repondus.load(), b->envoyes.load(), static_cast<double>(b->plusTard200Ms) / 1000,
                            b->occupes.load(), static_cast<double>(b->plusTard503Ms) / 1000, b->continues.load());
            propre("large", t.large.repondus, t.large.envoyes);
            propre("expect", t.attendu.repondus, t.attendu.envoyes);
        }
        if (genre == "stream")
            propre("stream", static_cast<int>(t.fouleACote[0]),
                   t.fouleACote[0] + t.fouleACote[1] + t.fouleACote[2] + t.fouleACote[3]);
        // One line for bench/borne_matrix.py.
        const long fouleRepondus = orage ? t.orage[1].repondus : t.fouleACote[0];
        const long fouleOccupes = orage ? t.orage[1].occupes : t.fouleACote[1];
        std::printf("matrix: share=%.3f good=%d/%d uploads=%s,%s,%s crowd200=%ld crowd503=%ld callers503=%d "
                    "callers503early=%d%s\n",
                    totalSeul > 0 ? totalACote / totalSeul : 0.0, bonsRepondus, bonsEnvoyes,
                    t.televersements[0].issue.c_str(), t.televersements[1].issue.c_str(),
                    t.televersements[2].issue.c_str(), fouleRepondus, fouleOccupes, occupesACote, occupesTot,
                    propres.c_str());
        parts.push_back(totalSeul > 0 ? 100 * totalACote / totalSeul : 0.0);
        parConnexion.push_back(rouvertes > 0 ? 1000 * processeur / static_cast<double>(rouvertes) : 0.0);
    }
    if (faits.size() > 1) {
        const auto mediane = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        };
        std::printf("median of %zu rounds: share %.1f%% (%.1f%% to %.1f%%), front end %.3f ms per connection of "
                    "theirs\n",
                    faits.size(), mediane(parts), *std::min_element(parts.begin(), parts.end()),
                    *std::max_element(parts.begin(), parts.end()), mediane(parConnexion));
        if (orage) {
            BilanOrage s;
            for (const Tour& t : faits)
                for (const BilanOrage& b : t.orage) {
                    s.repondus += b.repondus;
                    s.occupes += b.occupes;
                    s.occupesTot += b.occupesTot;
                    s.autres += b.autres;
                    s.sansReponse += b.sansReponse;
                    s.nonConnectes += b.nonConnectes;
                }
            std::printf("storm's calls over the %zu rounds: %ld answered 200, %ld 503 (%ld of them less than %.0f s "
                        "after the request was whole), %ld other answers, %ld closed without an answer (%ld not "
                        "connected)\n",
                        faits.size(), s.repondus, s.occupes, s.occupesTot, AttenteEntier, s.autres, s.sansReponse,
                        s.nonConnectes);
        }
    }
    return 0;
}
