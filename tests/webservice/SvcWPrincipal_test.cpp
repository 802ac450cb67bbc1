#include "webservice/SvcWPrincipal.h"

#include "platform/MessageLoop.h"
#include "platform/SettingsStore.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/EnvoiRegulier.h"
#include "tests/support/TestSupport.h"
#include "webservice/ControlesHttp.h"
#include "webservice/PortsSvcW.h"
#include "webservice/TraitementSvcW.h"
#include "localisation/Traduction.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <QXmlStreamReader>

#include <linux/inet_diag.h>
#include <linux/sockios.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>

// Qt's hooks on the objects made and destroyed (its private qhooks_p.h):
// entries 3 and 4, called with each QObject made, each destroyed.
extern Q_CORE_EXPORT quintptr qtHookData[];

using platform::MessageLoop;
using qztest::pumpUntil;
using qztest::RawHttpClient;

namespace {

class TraitementFactice : public ITraitementSvcW {
public:
    std::string manuel; // the manual's page when set
    bool documentsEnPanne = false; // the documents cannot be built
    int preparations = 0;
    bool dernierLiteral = false;
    std::vector<TRequeteHttp> requetes;
    std::function<std::string(const TRequeteHttp&)> surSoap;

    void PreparerServices(bool literal) override
    {
        ++preparations;
        dernierLiteral = literal;
    }
    std::string Document(TDocumentSvcW d, bool literal) override
    {
        if (documentsEnPanne)
            throw std::runtime_error("document en panne");
        switch (d) {
        case TDocumentSvcW::Wsdl:
            return std::string(literal ? "<lit" : "<enc") + " a=\"http://{RequestHost}/Admin\" b=\"{RequestHost}\"/>";
        case TDocumentSvcW::Manuel: return manuel.empty() ? "<html>manuel</html>" : manuel;
        case TDocumentSvcW::Appels: return "<html>appels \xE9</html>";
        case TDocumentSvcW::Accueil: return "<html>accueil</html>";
        }
        return {};
    }
    // The memory of the text each answer was written into.
    std::vector<std::size_t> capacites;

    void TraiterSoap(const TRequeteHttp& r, std::string& reponse) override
    {
        EXPECT_TRUE(reponse.empty());
        capacites.push_back(reponse.capacity());
        requetes.push_back(r);
        if (auto* lue = dynamic_cast<LectureFactice*>(r.Lecture.get())) {
            EXPECT_TRUE(r.Corps.empty());
            requetes.back().Corps = lue->Corps;
        }
        reponse += surSoap ? surSoap(requetes.back())
                           : "<r a=\"" + r.SoapAction + "\">" + requetes.back().Corps + "</r>";
    }

    // Reading ahead (off the main thread) when set: each reading waits for
    // `lectureLibre` when that is set, and counts itself in `lectures`.
    struct LectureFactice : TLectureAnticipee {
        std::string Corps;
    };
    bool lectureAnticipee = false;
    bool lectureEnPanne = false;
    std::shared_future<void> lectureLibre;
    mutable std::atomic<int> lectures{0};
    std::shared_ptr<TLectureAnticipee> LireSoap(const std::string&, const std::string&, std::string& corps) const override
    {
        if (!lectureAnticipee)
            return nullptr;
        if (lectureEnPanne)
            throw std::runtime_error("lecture en panne");
        if (lectureLibre.valid())
            lectureLibre.wait();
        auto lue = std::make_shared<LectureFactice>();
        lue->Corps = std::move(corps);
        ++lectures;
        return lue;
    }
    std::string SimplifierTypesReponse(const std::string& s) override { return "simple:" + s; }
    // The fake's reads are the actions that start with "lire".
    bool DemandeDeLecture(const TRequeteHttp& r) const override { return r.SoapAction.starts_with("lire"); }
};

std::string Reponse200(const std::string& type, const std::string& corps, const std::string& version = "HTTP/1.1")
{
    return version + " 200 OK\r\nContent-Type: " + type + "; charset=iso-8859-1\r\nContent-Length: " +
           std::to_string(corps.size()) + "\r\nConnection: Close\r\nProxy-Connection: Close\r\n\r\n" + corps;
}

// The listening queue the system holds for a TCP port of ours (asked of the
// kernel's socket diagnostics, as `ss -ltn` shows it), or with `enFile` the
// connections waiting in it now; -1 when not found.
int FileDAttenteEcoute(std::uint16_t port, bool enFile = false)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return -1;
    struct {
        nlmsghdr entete;
        inet_diag_req_v2 demande;
    } message{};
    message.entete.nlmsg_len = sizeof message;
    message.entete.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.entete.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.demande.sdiag_family = AF_INET;
    message.demande.sdiag_protocol = IPPROTO_TCP;
    message.demande.idiag_states = 1u << TCP_LISTEN;
    sockaddr_nl noyau{};
    noyau.nl_family = AF_NETLINK;
    int file = -1;
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&noyau), sizeof noyau) > 0) {
        alignas(nlmsghdr) char tampon[65536];
        for (bool fin = false; !fin;) {
            int n = static_cast<int>(::recv(fd, tampon, sizeof tampon, 0));
            if (n <= 0)
                break;
            for (auto* h = reinterpret_cast<nlmsghdr*>(tampon); NLMSG_OK(h, n); h = NLMSG_NEXT(h, n)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                    fin = true;
                    break;
                }
                const auto* d = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
                if (ntohs(d->id.idiag_sport) == port)
                    // For a listening socket: the queue's size, and the
                    // connections in it.
                    file = static_cast<int>(enFile ? d->idiag_rqueue : d->idiag_wqueue);
            }
        }
    }
    ::close(fd);
    return file;
}

std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

std::string Body(const std::string& answer)
{
    const auto p = answer.find("\r\n\r\n");
    return p == std::string::npos ? std::string() : answer.substr(p + 4);
}

// How long the machine held the test's thread, on which the server runs:
// the longest time between two looks (each turn of a wait), and the
// longest the machine kept the thread from running within one such
// silence (its wait for a processor, see qztest::tenueParLaMachine). A row
// whose rule is about time (a newcomer's 2 s wait for a place, a body's
// progress within the header's deadline) runs again when it went wrong
// while the machine held the server, or the thread of its clients, for
// `seuil` (half that time) or more, while the hang guard allows: a busy
// machine makes the row slower, not wrong; an idle one fails it at once.
// A silence of the server's own (a handler that blocks the loop, or runs
// half that time or more of its own work, an answer it sends late) is
// never the machine's: the row is judged.
class Veille {
public:
    explicit Veille(std::chrono::milliseconds seuil) : seuil_(seuil) {}

    void regarder()
    {
        const auto maintenant = std::chrono::steady_clock::now();
        const auto tenue = qztest::tenueParLaMachine();
        const auto travail = qztest::travailDuFil();
        if (derniere_ != std::chrono::steady_clock::time_point{}) {
            plusLong_ = std::max(plusLong_, maintenant - derniere_);
            if (travail - travailDernier_ < seuil_ / 2)
                plusLongueTenue_ = std::max(plusLongueTenue_, tenue - tenueDerniere_);
        }
        derniere_ = maintenant;
        tenueDerniere_ = tenue;
        travailDernier_ = travail;
    }
    std::chrono::milliseconds plusLongSilence() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(plusLong_);
    }
    // Of a silence, the longest the machine kept the thread from running.
    std::chrono::milliseconds plusLongueTenue() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(plusLongueTenue_);
    }
    // After a try: whether to try again. It went wrong, and the machine
    // held the loop, or the clients' thread (`clients`: the longest it kept
    // that thread from sending what it owed, measured as the loop's hold
    // is, see qztest::SteadySender::longestHeld), for `seuil` or more; or,
    // for a rule that forgives a piece late by `jeu` only (zero: none), the
    // two together for more than that. A piece sent late, or read late, of
    // the server's own (a socket it left full, a loop it held) is no hold.
    // The next try is watched afresh.
    bool reprendre(bool juste, std::chrono::milliseconds clients = {},
                   std::chrono::milliseconds jeu = std::chrono::milliseconds(0))
    {
        const auto boucle = plusLongueTenue();
        const auto silence = plusLongSilence();
        derniere_ = {};
        plusLong_ = {};
        plusLongueTenue_ = {};
        const bool tenu = std::max(boucle, clients) >= seuil_ || (jeu.count() > 0 && boucle + clients > jeu);
        if (juste || !tenu || std::chrono::steady_clock::now() >= fin_)
            return false;
        std::printf("the machine held the loop %lld ms and the clients' thread %lld ms (the loop silent %lld ms at "
                    "most): again\n",
                    static_cast<long long>(boucle.count()), static_cast<long long>(clients.count()),
                    static_cast<long long>(silence.count()));
        return true;
    }
    // Whether another try is still within the hang guard.
    bool avantLaGarde() const { return std::chrono::steady_clock::now() < fin_; }

private:
    std::chrono::milliseconds seuil_;
    std::chrono::steady_clock::time_point fin_ =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    std::chrono::steady_clock::time_point derniere_{};
    std::chrono::nanoseconds tenueDerniere_{}, travailDernier_{};
    std::chrono::steady_clock::duration plusLong_{};
    std::chrono::nanoseconds plusLongueTenue_{};
};

// The callers' coming, and how long the machine kept the test's thread
// (the server's loop) from running since (see qztest::tenueParLaMachine).
// A wait of theirs of `attente` found over tells nothing when the loop
// ran less than half of it of its own (and worked less than a quarter of
// it): without the machine's holds it could not have run out. A server
// that stalled its own loop, computed long, or answered them late of its
// own, spent that time itself: judged.
class Venue {
public:
    bool parLaMachine(std::chrono::milliseconds attente, bool dire = true) const
    {
        const auto ecoule = std::chrono::steady_clock::now() - quand_;
        const auto tenue = qztest::tenueParLaMachine() - tenue_;
        const auto travail = qztest::travailDuFil() - travail_;
        const bool machine = ecoule >= attente && ecoule - tenue < attente / 2 && travail < attente / 4;
        if (machine && dire)
            std::printf("the machine held the loop %lld ms of %lld ms: again\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(tenue).count()),
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(ecoule).count()));
        return machine;
    }

private:
    std::chrono::steady_clock::time_point quand_ = std::chrono::steady_clock::now();
    std::chrono::nanoseconds tenue_ = qztest::tenueParLaMachine();
    std::chrono::nanoseconds travail_ = qztest::travailDuFil();
};

// The rounds of a row, each run again while it tells nothing (the machine
// held the loop past a wait of the server's), go on up to the hang guard.
std::chrono::steady_clock::time_point FinDeGarde()
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
}
bool AvantLaGarde(std::chrono::steady_clock::time_point garde) { return std::chrono::steady_clock::now() < garde; }
// Every round up to the hang guard held past `quoi` by the machine, never
// by the server: nothing was judged, and the row fails so (a row stopped by
// a failure judged it): a row that judged nothing has shown nothing.
void RienJuge(bool rejouer, const char* quoi)
{
    if (rejouer && !::testing::Test::HasFatalFailure())
        ADD_FAILURE() << "nothing judged: the machine held the loop past " << quoi
                      << " in every round up to the hang guard";
}

// A wait with a short guard of `courtMs`: a wait never over is found
// within seconds on a machine that lets the loop run. One in which the
// machine held the loop half a second or more (a busy machine: a wait on
// the server's timers is as long as the holds make it) goes on to the
// hang guard: slower, not wrong. A loop the server holds itself is not
// waited for past the short guard.
bool AttendreCourt(const std::function<bool()>& condition, int courtMs)
{
    constexpr auto tenu = std::chrono::milliseconds(500);
    Veille veille(tenu);
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(courtMs);
    bool court = false;
    const bool vu = pumpUntil([&] {
        veille.regarder();
        if (condition())
            return true;
        court = std::chrono::steady_clock::now() > fin && veille.plusLongueTenue() < tenu;
        return court;
    });
    return vu && !court;
}

} // namespace

class RouteHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        platform::SettingsStore::setFolders((dossier.path() / "u").string(), (dossier.path() / "m").string());
        module = std::make_unique<TFicheSvcWPrincipal>(&traitement);
        module->Journal = [this](const std::string& l) { journal.push_back(l); };
        module->IdentifiantsHttp = [this] { return attendu; };
        module->Parametres.AdresseIp = "127.0.0.1";
        module->Parametres.PortIp = 0;
    }
    void TearDown() override
    {
        module.reset();
        platform::SettingsStore::setFolders("", "");
    }

    void Demarrer()
    {
        ASSERT_TRUE(module->DemarrerServeurHttp());
        if (rythmeSeul_) {
            auto limites = module->ServeurHttp().limits();
            limites.arrivingPlaces = limites.maxConnections;
            module->ServeurHttp().setLimits(limites);
        }
    }
    std::uint16_t Port() { return module->PortEcoute(); }

    // One idle pass; true when it processed a request.
    bool PasseInactive()
    {
        bool done = true;
        module->TraiterRequetesDifferees(done);
        return !done;
    }

    static std::string Post(const std::string& corps, const std::string& entetes, const std::string& version = "HTTP/1.1")
    {
        return "POST /Admin " + version + "\r\nHost: localhost\r\nContent-Type: text/xml\r\n" + entetes +
               "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps;
    }
    std::string Autorise() const { return "Authorization: " + attendu + "\r\n"; }
    // `n` callers (SOAPAction a0, a1, ...) whose whole requests wait for
    // the idle pass, each holding a place of the bound.
    // `entete`: header lines added to each call ("Connection: close\r\n": a
    // call whose client will not keep its connection, so that its place
    // cannot come free by its going idle once answered).
    void RetenirAppels(std::vector<std::unique_ptr<RawHttpClient>>& appels, int n, const std::string& entete = {});
    // A bound of `borne` open connections, and no deadline that closes a
    // slow one: only the bound's rule does.
    // `rythmeSeul`: the rules of the pace and of the waiting room alone, at
    // a bound that slow clients fill on purpose: requests still arriving may
    // hold every place (the share that whole requests keep has its rows in
    // tests/platform/Admission_test.cpp and RouteHttpPlaces).
    void BorneSansDelais(int borne = 3, bool rythmeSeul = true)
    {
        rythmeSeul_ = rythmeSeul;
        module->Parametres.ConnexionsMaximum = borne;
        module->Parametres.DelaiEnteteMs = TParametresSvcW::DelaiEnteteMaximumMs;
        module->Parametres.DelaiLectureMs = 600000;
    }
    bool rythmeSeul_ = false;
    // The header of a call whose body of 1000000 bytes comes slowly.
    std::string EnteteCorpsLent() const
    {
        return "POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() + "SOAPAction: a\r\nContent-Length: 1000000\r\n\r\n";
    }
    // Each caller it is given sends the next 512 bytes of its body every
    // 250 ms, from a thread of its own as a remote client does, whatever
    // this loop does meanwhile: a steady upload at four times the pace,
    // which keeps its place however long the test takes (the body's 1000000
    // bytes last 8 minutes). Declared after the callers, it ends before
    // them; a caller closed before it ends is let go first.
    class Allure {
    public:
        void suivre(const RawHttpClient& k) { envoi_.add(k.fd(), {2048, std::chrono::milliseconds(250)}); }
        void lacher(const RawHttpClient& k) { envoi_.remove(k.fd()); }

    private:
        qztest::SteadySender envoi_;
    };
    // One more caller in `corps` takes a place with that header and the
    // first `debut` bytes of its body: within its pace for 2 s at most,
    // whatever it sent (a burst is not banked); with an Allure, within it
    // as long as the test needs.
    void OccuperPlace(std::vector<std::unique_ptr<RawHttpClient>>& corps, std::size_t debut = 512,
                      Allure* allure = nullptr)
    {
        corps.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(corps.back()->send(EnteteCorpsLent() + std::string(debut, 'x')));
        if (allure)
            allure->suivre(*corps.back());
        ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == corps.size(); }));
    }

    std::string Echanger(const std::string& requete)
    {
        RawHttpClient c(Port());
        EXPECT_TRUE(c.send(requete));
        c.waitClosed();
        return c.received();
    }

    // The server's object of the only open connection, once it exists.
    std::shared_ptr<TSvcWConnexion> SeuleConnexion()
    {
        pumpUntil([this] { return module->ServeurHttp().connectionCount() == 1; });
        return std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(0));
    }

    qztest::TempDir dossier;
    TraitementFactice traitement;
    std::unique_ptr<TFicheSvcWPrincipal> module;
    std::vector<std::string> journal;
    std::string attendu = "Basic " + EncoderBase64("ABC:s\xE9" "cret");
};

TEST_F(RouteHttp, GetServesEachDocumentWithExactHeadersAndNeedsNoCredentials)
{
    Demarrer();
    const std::string hote = "127.0.0.1:" + std::to_string(Port());
    struct Cas {
        std::string chemin, type, corps;
    } cas[] = {
        {"/wsdl", "text/xml", "<enc a=\"http://svc.example:8080/Admin\" b=\"svc.example:8080\"/>"},
        {"/WSDL?x=1", "text/xml", "<enc a=\"http://svc.example:8080/Admin\" b=\"svc.example:8080\"/>"},
        {"/manuel", "text/html", "<html>manuel</html>"},
        {"/Appels", "text/html", "<html>appels \xE9</html>"},
        {"/", "text/html", "<html>accueil</html>"},
        {"/autre/chose", "text/html", "<html>accueil</html>"},
        // In absolute form, the same paths reach the same documents.
        {"http://svc.example:8080/wsdl", "text/xml", "<enc a=\"http://svc.example:8080/Admin\" b=\"svc.example:8080\"/>"},
        {"HTTP://svc.example:8080/WSDL?x=1", "text/xml",
         "<enc a=\"http://svc.example:8080/Admin\" b=\"svc.example:8080\"/>"},
        {"https://svc.example:8080/manuel", "text/html", "<html>manuel</html>"},
        {"http://svc.example:8080/Appels", "text/html", "<html>appels \xE9</html>"},
        {"http://svc.example:8080", "text/html", "<html>accueil</html>"},
        {"http://svc.example:8080?wsdl", "text/html", "<html>accueil</html>"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.chemin);
        EXPECT_EQ(Echanger("GET " + c.chemin + " HTTP/1.1\r\nHost: svc.example:8080\r\n\r\n"),
                  Reponse200(c.type, c.corps));
    }
    EXPECT_TRUE(traitement.requetes.empty());
}

TEST_F(RouteHttp, WsdlHostComesFromAValidHostHeaderOrElseTheLocalAddress)
{
    Demarrer();
    const std::string local = "127.0.0.1:" + std::to_string(Port());
    struct Cas {
        std::string entete, hote;
        std::string cible = "/wsdl";
    } cas[] = {
        {"", local},  // an HTTP/1.0 request without Host
        {"Host: [::1]:81\r\n", "[::1]:81"},
        {"Host: serveur\r\n", "serveur"},
        {"Host: 10.0.0.1:8080\r\n", "10.0.0.1:8080"},
        // A link-local address with its zone, as a URI writes it or with
        // the bare "%" most clients send: the caller's zone, named as the
        // caller wrote it (the server's own name for it may be another).
        {"Host: [fe80::1%25eth0]:81\r\n", "[fe80::1%25eth0]:81"},
        {"Host: [fe80::1%eth0]:81\r\n", "[fe80::1%eth0]:81"},
        {"Host: [fe80::1%3]\r\n", "[fe80::1%3]"},
        // Hosts as RFC 3986 writes them that a document does not take
        // (an escape in a zone, an empty port, a "~" or an escape):
        // answered, the WSDL naming the local address.
        {"Host: [fe80::1%25e%41]:81\r\n", local},
        {"Host: h:\r\n", local},
        {"Host: a~b\r\n", local},
        {"Host: a%41\r\n", local},
        // A target in absolute form names the host, whatever the Host field.
        {"Host: h\r\n", "svc:81", "http://svc:81/wsdl"},
        {"", "[::1]:81", "http://[::1]:81/wsdl"},
        {"", "[fe80::1%eth0]:81", "http://[fe80::1%eth0]:81/wsdl"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.entete + c.cible);
        const std::string corps = "<enc a=\"http://" + c.hote + "/Admin\" b=\"" + c.hote + "\"/>";
        EXPECT_EQ(Echanger("GET " + c.cible + " HTTP/1.0\r\n" + c.entete + "\r\n"),
                  Reponse200("text/xml", corps, "HTTP/1.0"));
    }
}

TEST_F(RouteHttp, ServerRefusesOtherMethodsDotDotPathsAndBrokenRequests)
{
    Demarrer();
    EXPECT_EQ(Echanger("HEAD /wsdl HTTP/1.1\r\nHost: h\r\n\r\n"),
              "HTTP/1.1 501 Unimplemented\r\nContent-Type: text/plain\r\nContent-Length: 17\r\nConnection: close\r\n\r\n"
              "501 Unimplemented");
    EXPECT_EQ(StatusLine(Echanger("PUT /wsdl HTTP/1.0\r\n\r\n")), "HTTP/1.0 501 Unimplemented");
    for (const char* chemin : {"/../etc/passwd", "/a/..", "\\..\\x", "\\\\serveur"}) {
        SCOPED_TRACE(chemin);
        const std::string a = Echanger(std::string("GET ") + chemin + " HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_EQ(StatusLine(a), "HTTP/1.0 404 Not Found");
        EXPECT_NE(a.find("Content-Type: text/html\r\n"), std::string::npos);
    }
    EXPECT_EQ(StatusLine(Echanger(Post("x", Autorise() + "SOAPAction: a\r\n").replace(0, 11, "POST /../x"))),
              "HTTP/1.0 404 Not Found");
    EXPECT_EQ(StatusLine(Echanger("GARBAGE\r\n\r\n")), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(StatusLine(Echanger("GET / HTTP/1.2\r\n\r\n")), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(StatusLine(Echanger("GET / HTTP/1.1\r\nX: " + std::string(40000, 'a') + "\r\n\r\n")),
              "HTTP/1.1 400 Bad Request");
    // The status line carries the parsed version, never the text as sent.
    EXPECT_EQ(StatusLine(Echanger("GET / HTTP/1.0\r\n\r\n")), "HTTP/1.0 200 OK");
    EXPECT_TRUE(traitement.requetes.empty());
}

TEST_F(RouteHttp, DuplicatedLengthOrCredentialsAreBadRequests)
{
    module->Parametres.DiffererTraitementSoap = false;
    Demarrer();
    const std::string faux = "Authorization: Basic " + EncoderBase64("ABC:faux") + "\r\n";
    const std::string action = "SOAPAction: a\r\n";
    struct Cas {
        const char* nom;
        std::string requete;
    } cas[] = {
        {"two lengths", Post("<e/>", Autorise() + action + "Content-Length: 5\r\n")},
        {"good credentials, then wrong ones", Post("<e/>", Autorise() + faux + action)},
        {"wrong credentials, then good ones", Post("<e/>", faux + Autorise() + action)},
        {"the same credentials twice", Post("<e/>", Autorise() + action + Autorise())},
        {"names in other cases", Post("<e/>", Autorise() + "AUTHORIZATION: " + attendu + "\r\n" + action)},
        {"HTTP/1.0", Post("<e/>", faux + Autorise() + action, "HTTP/1.0")},
        {"a document", "GET /wsdl HTTP/1.1\r\nHost: h\r\n" + Autorise() + faux + "\r\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(Echanger(c.requete), "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 15\r\n"
                                       "Connection: close\r\n\r\n400 Bad Request");
    }
    EXPECT_TRUE(traitement.requetes.empty());
    // One set of credentials is still served.
    EXPECT_EQ(StatusLine(Echanger(Post("<e/>", Autorise() + action))), "HTTP/1.1 200 OK");
}

// Framing the server does not read, refused and closed before the
// credentials are looked at: a transfer coding other than chunked alone
// (400 where chunked does not end the list, 501 for a coding it does not
// decode), any in HTTP/1.0; an HTTP/1.1 request without Host, any with
// two. The request behind the body never runs.
TEST_F(RouteHttp, FramingTheServerDoesNotReadIsRefusedAndClosedBeforeTheCredentials)
{
    module->Parametres.DiffererTraitementSoap = false;
    Demarrer();
    const std::string cachee = Post("<c/>", Autorise() + "SOAPAction: cachee\r\n");
    const std::string entete = "POST /Admin HTTP/1.1\r\nHost: h\r\nSOAPAction: a\r\n";
    const struct {
        const char* nom;
        std::string requete, statut;
    } cas[] = {
        {"gzip with a length", entete + "Transfer-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd",
         "HTTP/1.1 400 Bad Request"},
        {"identity with a length", entete + "Transfer-Encoding: identity\r\nContent-Length: 4\r\n\r\nabcd",
         "HTTP/1.1 400 Bad Request"},
        {"chunked, gzip", entete + "Transfer-Encoding: chunked, gzip\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"gzip, chunked", entete + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501 Unimplemented"},
        {"chunked twice in one field", entete + "Transfer-Encoding: chunked,chunked\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 501 Unimplemented"},
        {"gzip, then chunked in another field",
         entete + "Transfer-Encoding: gzip\r\ntransfer-encoding: Chunked\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 501 Unimplemented"},
        {"chunked in HTTP/1.0", "POST /Admin HTTP/1.0\r\nSOAPAction: a\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         "HTTP/1.0 400 Bad Request"},
        {"chunked alone: no length", entete + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 411 Length Required"},
        {"HTTP/1.1 without Host",
         "POST /Admin HTTP/1.1\r\n" + Autorise() + "SOAPAction: a\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"HTTP/1.1 with two Host", "GET /wsdl HTTP/1.1\r\nHost: h\r\nHOST: h\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"HTTP/1.0 with two Host", "GET /wsdl HTTP/1.0\r\nHost: h\r\nHost: i\r\n\r\n", "HTTP/1.0 400 Bad Request"},
        {"HTTP/1.0 without Host", "GET /wsdl HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK"},
        // A Host whose value is no host (RFC 3986), in a GET or a POST, in
        // HTTP/1.1 or 1.0; and a target in neither origin nor absolute form.
        {"Host with a blank", "GET /wsdl HTTP/1.1\r\nHost: a b\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"Host with a user", "GET /wsdl HTTP/1.1\r\nHost: u@h\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"Host with quotes and markup", "GET /wsdl HTTP/1.1\r\nHost: a\"><script>\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"Host with a path", "GET /wsdl HTTP/1.1\r\nHost: h/x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"Host with a port beyond 65535", "GET /wsdl HTTP/1.1\r\nHost: h:99999\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"Host with a port not a number", "GET /wsdl HTTP/1.1\r\nHost: h:8o\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"Host with two ports", "GET /wsdl HTTP/1.1\r\nHost: h:1:2\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"Host of an IPv6 address without brackets", "GET /wsdl HTTP/1.1\r\nHost: ::1\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"Host of a bracketed text that is no address", "GET /wsdl HTTP/1.1\r\nHost: [::g]\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        // A zone ("%25eth0" or "%eth0") is a name of unreserved characters
        // and escapes after an address.
        {"Host with an empty zone", "GET /wsdl HTTP/1.1\r\nHost: [fe80::1%]:81\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"Host with a zone and no address", "GET /wsdl HTTP/1.1\r\nHost: [%eth0]\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"Host with a zone with a bad escape", "GET /wsdl HTTP/1.1\r\nHost: [fe80::1%eth%4]\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"Host with a zone with a delimiter", "GET /wsdl HTTP/1.1\r\nHost: [fe80::1%eth0/x]\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"Host with a zone with a quote", "GET /wsdl HTTP/1.1\r\nHost: [fe80::1%a\"b]\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"Host with a zone with a blank", "GET /wsdl HTTP/1.1\r\nHost: [fe80::1%a b]\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"an absolute form with an empty zone", "GET http://[fe80::1%]/wsdl HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"Host with a bad escape", "GET /wsdl HTTP/1.1\r\nHost: a%4\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"Host empty", "GET /wsdl HTTP/1.1\r\nHost: \r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"Host empty in HTTP/1.0", "GET /wsdl HTTP/1.0\r\nHost:\r\n\r\n", "HTTP/1.0 400 Bad Request"},
        {"Host with a blank in a POST",
         "POST /Admin HTTP/1.1\r\nHost: a b\r\n" + Autorise() + "SOAPAction: a\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"the asterisk form", "GET * HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"the authority form", "GET h:80 HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"a relative path", "GET wsdl HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"an absolute form of another scheme", "GET ftp://h/wsdl HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"an absolute form without a host", "GET http:///wsdl HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"an absolute form naming a user",
         "POST http://u:p@h/Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() +
             "SOAPAction: a\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"the asterisk form of OPTIONS", "OPTIONS * HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 501 Unimplemented"},
        {"the authority form of CONNECT", "CONNECT h:80 HTTP/1.1\r\nHost: h:80\r\n\r\n",
         "HTTP/1.1 501 Unimplemented"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string reponse = Echanger(c.requete + cachee);
        EXPECT_EQ(StatusLine(reponse), c.statut);
        EXPECT_EQ(reponse.find("HTTP/", 1), std::string::npos) << "one answer, then the end: " << reponse;
    }
    EXPECT_TRUE(traitement.requetes.empty());
}

TEST_F(RouteHttp, PostHeaderChecksAnswerInTheirOrder)
{
    module->Parametres.DiffererTraitementSoap = false;
    module->Parametres.DiffererErreur401 = false;
    Demarrer();
    const std::string avecAction = Autorise() + "SOAPAction: \"urn:QzSvcWAdmin-PortAdmin#Version\"\r\n";
    struct Cas {
        const char* nom;
        std::string attendu;  // expected credentials of the logged-in user
        std::string requete;
        std::string statut;
        std::string action;   // SOAP action seen by the processing, when processed
    } cas[] = {
        {"no credentials, at once", attendu, Post("<e/>", "SOAPAction: a\r\n"), "HTTP/1.1 401 Unauthorized", ""},
        {"no user logged in, even wrong", "", Post("<e/>", "Authorization: Basic eDp5\r\nSOAPAction: a\r\n"),
         "HTTP/1.1 500 Internal Server Error", ""},
        {"wrong password", attendu, Post("<e/>", "Authorization: Basic " + EncoderBase64("ABC:faux") + "\r\nSOAPAction: a\r\n"),
         "HTTP/1.1 403 Forbidden", ""},
        {"not base64", attendu, Post("<e/>", "Authorization: Basic ***\r\nSOAPAction: a\r\n"), "HTTP/1.1 403 Forbidden", ""},
        {"other scheme", attendu, Post("<e/>", "Authorization: Bearer " + attendu.substr(6) + "\r\nSOAPAction: a\r\n"),
         "HTTP/1.1 403 Forbidden", ""},
        {"no SOAPAction", attendu, Post("<e/>", Autorise()), "HTTP/1.1 501 Not Implemented", ""},
        {"no length", attendu,
         "POST /Admin HTTP/1.1\r\nHost: h\r\n" + avecAction + "Transfer-Encoding: chunked\r\n\r\n4\r\n<e/>\r\n0\r\n\r\n",
         "HTTP/1.1 411 Length Required", ""},
        {"quoted action", attendu, Post("<e/>", avecAction), "HTTP/1.1 200 OK", "urn:QzSvcWAdmin-PortAdmin#Version"},
        {"empty action", attendu, Post("<e/>", Autorise() + "SOAPAction:\r\n"), "HTTP/1.1 200 OK", ""},
        {"blanks around credentials, lower-case header names", attendu,
         Post("<e/>", "authorization:   " + attendu + "  \r\nsoapaction: x#y\r\n"), "HTTP/1.1 200 OK", "x#y"},
        {"HTTP/1.0", attendu, Post("<e/>", avecAction, "HTTP/1.0"), "HTTP/1.0 200 OK",
         "urn:QzSvcWAdmin-PortAdmin#Version"},
        {"absolute form", attendu, "POST http://localhost/Admin" + Post("<e/>", avecAction).substr(11),
         "HTTP/1.1 200 OK", "urn:QzSvcWAdmin-PortAdmin#Version"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        attendu = c.attendu;
        traitement.requetes.clear();
        const std::string a = Echanger(c.requete);
        EXPECT_EQ(StatusLine(a), c.statut);
        EXPECT_NE(a.find("Connection: Close\r\n"), std::string::npos);
        if (c.statut.ends_with("200 OK")) {
            ASSERT_EQ(traitement.requetes.size(), 1u);
            EXPECT_EQ(traitement.requetes[0].SoapAction, c.action);
            EXPECT_EQ(traitement.requetes[0].Corps, "<e/>");
            EXPECT_EQ(Body(a), "<r a=\"" + c.action + "\"><e/></r>");
        } else {
            EXPECT_TRUE(traitement.requetes.empty());
            EXPECT_TRUE(Body(a).ends_with("\r\n"));
        }
        if (c.statut.ends_with("401 Unauthorized")) {
            EXPECT_NE(a.find("WWW-Authenticate: Basic Realm=QzSvcW\r\n"), std::string::npos);
        }
    }
    // Nothing of the credentials reaches the log.
    for (const auto& ligne : journal)
        EXPECT_EQ(ligne.find(EncoderBase64("ABC:s\xE9" "cret")), std::string::npos) << ligne;
}

TEST_F(RouteHttp, DeferredUnauthorizedReadsTheBodyKeepsAliveAndTheSameSocketCarriesTheRetry)
{
    Demarrer();
    RawHttpClient c(Port());
    auto connexion = SeuleConnexion();
    ASSERT_TRUE(connexion);
    const std::string corps(5000, 'x');
    ASSERT_TRUE(c.send(Post(corps, "SOAPAction: a\r\n")));
    ASSERT_TRUE(pumpUntil([&] { return connexion->EtatRequete == TSvcWConnexion::EtatCorpsRecu; }));
    EXPECT_EQ(connexion->bodyBytesRead(), corps.size());
    EXPECT_LE(connexion->CorpsRequete.capacity(), std::string().capacity()); // read, never kept
    EXPECT_FALSE(c.waitAnswer(50));                     // waits for the idle pass

    EXPECT_TRUE(PasseInactive());
    ASSERT_TRUE(c.waitAnswer());
    const std::string texte = TexteCle("EcrSvcWPrincipalErreur401") + "\r\n";
    EXPECT_EQ(c.takeAnswer(), "HTTP/1.1 401 Unauthorized\r\n"
                              "Content-Type: text/plain; charset=iso-8859-1\r\n"
                              "Content-Length: " + std::to_string(texte.size()) + "\r\n"
                              "Connection: keep-alive\r\n"
                              "Proxy-Connection: keep-alive\r\n"
                              "Keep-Alive: 10\r\n"
                              "WWW-Authenticate: Basic Realm=QzSvcW\r\n\r\n" + texte);
    EXPECT_FALSE(c.closedByPeer());
    EXPECT_EQ(connexion->EtatRequete, TSvcWConnexion::EtatLibre);
    EXPECT_FALSE(module->RequeteEnTraitement());
    EXPECT_TRUE(traitement.requetes.empty());

    ASSERT_TRUE(c.send(Post("<e/>", Autorise() + "SOAPAction: b\r\n")));
    ASSERT_TRUE(pumpUntil([&] { return connexion->EtatRequete == TSvcWConnexion::EtatCorpsRecu; }));
    EXPECT_TRUE(PasseInactive());
    ASSERT_TRUE(c.waitAnswer());
    EXPECT_EQ(c.takeAnswer(), Reponse200("text/xml", "<r a=\"b\"><e/></r>"));
    EXPECT_TRUE(c.waitClosed());
    EXPECT_FALSE(PasseInactive());
}

// The keep-alive 401 leaves the connection to the client's next request:
// one sent with the first, in the same write, or split across the 401, or
// larger than what is kept while the 401 is owed, is answered after it,
// in order, on the same connection.
TEST_F(RouteHttp, RequestsSentBehindAKeptAlive401AreAnsweredInOrder)
{
    Demarrer();
    const std::string corps(300 * 1024, 'y');
    struct Cas {
        const char* nom;
        std::string suivante; // the request sent behind the one without credentials
        std::size_t avant;    // how much of it goes in the first write
        std::string reponse;  // its answer's body
    };
    const std::string petite = Post("<e/>", Autorise() + "SOAPAction: b\r\n");
    const std::string grande = Post(corps, Autorise() + "SOAPAction: b\r\n");
    const std::vector<Cas> cas = {
        {"in one write", petite, petite.size(), "<r a=\"b\"><e/></r>"},
        {"split across the 401", petite, 40, "<r a=\"b\"><e/></r>"},
        {"split in its body", petite, petite.size() - 2, "<r a=\"b\"><e/></r>"},
        {"larger than what is kept", grande, grande.size(), "<r a=\"b\">" + corps + "</r>"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        traitement.requetes.clear();
        RawHttpClient client(Port());
        ASSERT_TRUE(client.send(Post("<x/>", "SOAPAction: a\r\n") + c.suivante.substr(0, c.avant)));
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            return client.completeAnswer() != 0 || client.closedByPeer();
        }));
        EXPECT_EQ(StatusLine(client.takeAnswer()), "HTTP/1.1 401 Unauthorized");
        ASSERT_TRUE(client.send(c.suivante.substr(c.avant)));
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            return client.closedByPeer();
        }));
        EXPECT_EQ(client.received(), Reponse200("text/xml", c.reponse));
        ASSERT_EQ(traitement.requetes.size(), 1u);
        EXPECT_EQ(traitement.requetes[0].SoapAction, "b");
    }

    // The same on a connection without a socket (the fuzz targets' road).
    auto detachee = module->ServeurHttp().openDetached();
    detachee->receive(Post("<x/>", "SOAPAction: a\r\n") + petite);
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return detachee->sentText().find("200 OK") != std::string::npos;
    }));
    const std::string envoye = detachee->sentText();
    EXPECT_EQ(StatusLine(envoye), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(envoye.substr(envoye.find("HTTP/1.1 200")), Reponse200("text/xml", "<r a=\"b\"><e/></r>"));
    detachee->close();
}

// A client that writes thousands of requests without credentials back to
// back, each answered by a kept-alive 401, is read as fast as it is
// answered: its connection holds its current request and at most 64 KiB
// behind it, whatever it sent (the rest waits in the sockets). While it
// lasts, another caller, from its address or another, is answered within a
// few passes of the loop, the pipeline answered no more than once a pass
// meanwhile; processed at once or from the idle pass. The other caller
// comes again every 250 answers, from the first to the last few hundred:
// between its calls the pipeline is alone and goes at its own speed, so
// that the work of a case is its passes, whatever the machine's load.
TEST_F(RouteHttp, APipelineOfRequestsHoldsABoundedMarginAndTakesOneTurnAPass)
{
    struct Cas {
        const char* nom;
        bool differe;       // processed from the idle pass
        const char* depuis; // the other caller's address
    } cas[] = {
        {"at once, the caller from the same address", false, nullptr},
        {"at once, the caller from another address", false, "127.0.0.2"},
        {"idle pass, the caller from the same address", true, nullptr},
        {"idle pass, the caller from another address", true, "127.0.0.2"},
    };
    constexpr int Requetes = 3000;
    // 1 KB each: a pass that finds no other connection reads 256 KiB of them.
    const std::string une = Post(std::string(1000, 'x'), "SOAPAction: a\r\n");
    std::string pipeline;
    for (int i = 0; i < Requetes; ++i)
        pipeline += une;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        traitement.requetes.clear();
        module->Parametres.DiffererTraitementSoap = c.differe;
        Demarrer();
        RawHttpClient p(Port());
        auto cp = SeuleConnexion();
        ASSERT_TRUE(cp);
        std::size_t envoye = 0;
        int reponses = 0, passes = 0, appels = 0, attente = 0, plusLongueAttente = 0, plusParPasse = 0;
        int prochainAppel = 1; // the answers after which the other caller comes again
        std::unique_ptr<RawHttpClient> autre;
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
        while (reponses < Requetes && std::chrono::steady_clock::now() < fin) {
            if (envoye < pipeline.size()) {
                const ssize_t n = ::send(p.fd(), pipeline.data() + envoye, pipeline.size() - envoye, MSG_NOSIGNAL);
                if (n > 0)
                    envoye += static_cast<std::size_t>(n);
            }
            if (!autre && reponses >= prochainAppel && reponses < Requetes - 300) {
                prochainAppel = reponses + 250;
                autre = std::make_unique<RawHttpClient>(Port(), c.depuis);
                ASSERT_TRUE(autre->send(Post("<v/>", Autorise() + "SOAPAction: v\r\n")));
                attente = 0;
            }
            const bool deux = module->ServeurHttp().connectionCount() >= 2;
            const int avant = reponses;
            QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents); // one pass, no wait
            PasseInactive();
            ++passes;
            p.drain();
            while (p.completeAnswer() != 0) {
                ASSERT_EQ(StatusLine(p.takeAnswer()), "HTTP/1.1 401 Unauthorized");
                ++reponses;
            }
            ASSERT_FALSE(p.closedByPeer()) << reponses;
            if (!autre)
                continue;
            ++attente;
            if (deux)
                plusParPasse = std::max(plusParPasse, reponses - avant);
            if (autre->closedByPeer()) {
                EXPECT_EQ(Body(autre->received()), "<r a=\"v\"><v/></r>");
                plusLongueAttente = std::max(plusLongueAttente, attente);
                ++appels;
                autre.reset();
            }
        }
        EXPECT_EQ(reponses, Requetes);
        EXPECT_GE(appels, 5);
        EXPECT_LE(plusLongueAttente, 4) << "passes another caller waited";
        EXPECT_LE(plusParPasse, 2) << "pipelined answers in one pass while another caller waited";
        EXPECT_LE(cp->peakInputBytes(), 64u * 1024) << "bytes held by the pipelining connection";
        module->ArreterServeurHttp();
    }
}

// A connection whose client sends its requests back to back, without
// waiting for the answers, is answered one request a pass of the loop
// while another connection is open, of its own address or another,
// whatever it holds ready; alone, it is answered as fast as it sends.
TEST_F(RouteHttp, APipeliningConnectionIsAnsweredOneRequestAPassWhileAnotherIsOpen)
{
    constexpr int Requetes = 40;
    std::string pipeline;
    for (int i = 0; i < Requetes; ++i)
        pipeline += Post("<e/>", "SOAPAction: a\r\n"); // 401s, kept alive, answered as they are read
    const struct {
        const char* nom;
        bool autre;         // another connection is open (and idle) meanwhile
        const char* depuis; // its address (null: the same)
    } cas[] = {
        {"another connection of the same address", true, nullptr},
        {"another connection of another address", true, "127.0.0.2"},
        {"alone", false, nullptr},
    };
    module->Parametres.DiffererTraitementSoap = false;
    module->Parametres.DelaiEnteteMs = TParametresSvcW::DelaiEnteteMaximumMs; // the idle one stays
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Demarrer();
        std::unique_ptr<RawHttpClient> autre;
        if (c.autre) {
            autre = std::make_unique<RawHttpClient>(Port(), c.depuis);
            ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == 1; }));
        }
        RawHttpClient p(Port());
        ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == (c.autre ? 2u : 1u); }));
        ASSERT_TRUE(p.send(pipeline));
        int reponses = 0, plusParPasse = 0;
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
        while (reponses < Requetes && !p.closedByPeer() && std::chrono::steady_clock::now() < fin) {
            QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents); // one pass, no wait
            p.drain();
            int n = 0;
            for (; p.completeAnswer() != 0; ++n)
                ASSERT_EQ(StatusLine(p.takeAnswer()), "HTTP/1.1 401 Unauthorized");
            reponses += n;
            plusParPasse = std::max(plusParPasse, n);
        }
        EXPECT_EQ(reponses, Requetes);
        EXPECT_EQ(module->ServeurHttp().connectionCount(), c.autre ? 2u : 1u) << "both still open";
        if (c.autre)
            EXPECT_LE(plusParPasse, 2) << "answers of the pipelining connection in one pass";
        else
            EXPECT_GT(plusParPasse, 2) << "alone, it waits for nobody";
        module->ArreterServeurHttp();
    }
}

// An answer that ends the connection, with requests pipelined behind its
// own (78 KB of them), goes out whole to a client that reads it slowly,
// and the connection then ends cleanly (its end of data, never a reset,
// which would discard what the client has not read yet); nothing behind
// the request is processed. On every road: documents, the server's own
// refusals, the module's, a call.
TEST_F(RouteHttp, AnAnswerThatClosesGoesOutWholeThenACleanEndWhateverCameBehind)
{
    module->Parametres.DiffererTraitementSoap = false;
    module->Parametres.DiffererErreur401 = false;
    traitement.manuel.assign(760 * 1024, 'm');
    for (std::size_t i = 0; i < traitement.manuel.size(); i += 1000)
        traitement.manuel[i] = static_cast<char>('a' + i / 1000 % 26);
    std::string grand(300 * 1024, 'r');
    traitement.surSoap = [&](const TRequeteHttp& r) { return r.SoapAction == "grand" ? grand : "<a/>"; };
    Demarrer();
    std::string derriere;
    while (derriere.size() < 78 * 1024)
        derriere += Post("<d/>", Autorise() + "SOAPAction: derriere\r\n");
    struct Cas {
        const char* nom;
        std::string requete, statut;
        std::size_t taille; // of the answer's body
    } cas[] = {
        {"a large document", "GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 200 OK", traitement.manuel.size()},
        {"the home page", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 200 OK", 20},
        {"501 of the server", "PUT / HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 501 Unimplemented", 17},
        {"404 of the server", "GET /a/../b HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.0 404 Not Found", 0},
        {"400 of the server", "GET / HTTP/1.1\r\nHost: h\r\n" + Autorise() + Autorise() + "\r\n",
         "HTTP/1.1 400 Bad Request", 15},
        {"401 at once", Post("<e/>", "SOAPAction: a\r\n"), "HTTP/1.1 401 Unauthorized", 0},
        {"a large call", Post("<e/>", Autorise() + "SOAPAction: grand\r\n"), "HTTP/1.1 200 OK", grand.size()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        traitement.requetes.clear();
        RawHttpClient client(Port());
        // A client that reads slowly: the answer waits in the server's
        // sockets while the rest is read out.
        const int petit = 64 * 1024;
        ::setsockopt(client.fd(), SOL_SOCKET, SO_RCVBUF, &petit, sizeof petit);
        ASSERT_TRUE(client.send(c.requete + derriere));
        ASSERT_TRUE(pumpUntil([&] {
            client.drain(32 * 1024);
            return client.ended();
        }));
        EXPECT_FALSE(client.resetByPeer()) << client.received().size() << " bytes received";
        EXPECT_EQ(StatusLine(client.received()), c.statut);
        EXPECT_EQ(client.completeAnswer(), client.received().size()) << "one whole answer, nothing more";
        if (c.taille != 0) {
            EXPECT_EQ(Body(client.received()).size(), c.taille);
        }
        for (const auto& r : traitement.requetes)
            EXPECT_NE(r.SoapAction, "derriere");
    }
}

// At the program's end, with the server stopped, an answer still being sent
// to its caller goes on within the limit given; one the limit cuts is said
// in the journal, with its caller and how much of it went, and its
// connection ends: its caller then reads what went, and the end.
TEST_F(RouteHttp, AtTheEndAnAnswerBeingSentGoesOutWithinTheLimitOrIsJournalledAsCut)
{
    module->Parametres.DiffererTraitementSoap = false;
    const std::string grand(8 * 1024 * 1024, 'r');
    traitement.surSoap = [&](const TRequeteHttp&) { return grand; };
    struct Cas {
        const char* nom;
        bool lit;
        int limiteMs;
    };
    const Cas cas[] = {
        {"its caller reads on", true, qztest::DelaiGardeMs},
        {"its caller reads no more", false, 300},
        // No turn of the loop at the end: requests it sent behind after
        // the stop wait unread in its socket.
        {"its caller reads no more, cut at once", false, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const bool lit = c.lit;
        Demarrer();
        journal.clear();
        RawHttpClient client(Port());
        const int petit = 64 * 1024;
        ::setsockopt(client.fd(), SOL_SOCKET, SO_RCVBUF, &petit, sizeof petit);
        ASSERT_TRUE(client.send(Post("<e/>", Autorise() + "SOAPAction: grand\r\n")));
        // The answer has begun, and waits for room in the caller's socket.
        ASSERT_TRUE(pumpUntil([&] {
            const auto c = module->ServeurHttp().connection(0);
            return c && c->answerBytesLeft().first > 0;
        }));
        module->ArreterServeurHttp();
        std::string derriere;
        for (int i = 0; c.limiteMs == 0 && i < 200; ++i)
            derriere += "GET /wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ASSERT_TRUE(client.send(derriere));
        // The caller reads on its own thread, the end waiting on this one.
        std::string recu = client.received();
        std::thread lecteur;
        if (lit)
            lecteur = std::thread([&recu, fd = client.fd()] {
                const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
                char tampon[64 * 1024];
                while (std::chrono::steady_clock::now() < garde) {
                    pollfd p{fd, POLLIN, 0};
                    ::poll(&p, 1, 100);
                    const ssize_t n = ::recv(fd, tampon, sizeof tampon, MSG_DONTWAIT);
                    if (n > 0)
                        recu.append(tampon, static_cast<std::size_t>(n));
                    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                        break;
                }
            });
        const std::size_t coupees = module->TerminerEnvois(c.limiteMs);
        // An answer cut leaves no reader waiting for the rest: its
        // connection has ended (else this reader stops).
        if (const auto connexion = module->ServeurHttp().connection(0);
            coupees != 0 && connexion && connexion->isOpen()) {
            ADD_FAILURE() << "the connection of an answer cut goes on past the end";
            ::shutdown(client.fd(), SHUT_RDWR);
        }
        if (lecteur.joinable())
            lecteur.join();
        if (lit) {
            EXPECT_EQ(coupees, 0u);
            EXPECT_EQ(StatusLine(recu), "HTTP/1.1 200 OK");
            EXPECT_EQ(Body(recu), grand) << recu.size() << " bytes received";
            for (const auto& l : journal)
                EXPECT_FALSE(l.starts_with("arr\xEAt : r\xE9ponse coup\xE9" "e")) << l;
            continue;
        }
        EXPECT_EQ(coupees, 1u);
        const std::string debut = "arr\xEAt : r\xE9ponse coup\xE9" "e pour 127.0.0.1 (grand), ";
        std::vector<std::string> lignes;
        for (const auto& l : journal)
            if (l.starts_with(debut))
                lignes.push_back(l);
        ASSERT_EQ(lignes.size(), 1u);
        const std::string& ligne = lignes[0];
        const std::size_t envoyes = std::stoul(ligne.substr(debut.size()));
        const std::size_t sur = ligne.rfind(" octets envoy\xE9s sur ");
        ASSERT_NE(sur, std::string::npos) << ligne;
        const std::size_t total = std::stoul(ligne.substr(sur + 20));
        EXPECT_GT(envoyes, 0u) << ligne;
        EXPECT_LT(envoyes, grand.size()) << ligne;
        EXPECT_GT(total, grand.size()) << ligne;
        EXPECT_LT(total, grand.size() + 1024) << ligne;
        // Its caller, reading now, gets what went, then the end (what it
        // sent read out first), never a reset.
        ASSERT_TRUE(pumpUntil([&] {
            client.drain();
            return client.ended();
        }));
        EXPECT_FALSE(client.resetByPeer()) << client.received().size() << " bytes received";
        EXPECT_FALSE(client.resetAfterEnd());
        EXPECT_EQ(client.received().size(), envoyes) << ligne;
    }
}

// At the program's end, the lingering close of a caller that does not
// close (its answer read, its requests sent behind it read and dropped; or
// told at the stop that the server is busy, its request not whole then)
// ends within the limit given, or by the moment the end was announced for
// when that comes first (nothing once it has passed), not at the linger's
// own 2 s: judged on the time this thread ran or waited, the machine's
// measured hold of it not counted. What the caller sent meanwhile is read
// out first: its connection ends, never reset, not even once its answer
// and its end came.
TEST_F(RouteHttp, AtTheEndALingeringCloseEndsWithinTheLimitOrByTheMomentAnnounced)
{
    struct Cas {
        const char* nom;
        int limiteMs;
        std::optional<int> annonceeMs; // from the end's beginning
        int dueMs;
    };
    const Cas cas[] = {
        {"within the limit", 300, std::nullopt, 300},
        {"by the moment announced", qztest::DelaiGardeMs, 300, 300},
        {"the moment announced past", qztest::DelaiGardeMs, -1000, 0},
    };
    // What this thread's own work at the end may take beyond: far below
    // the linger's 2 s.
    constexpr int MargeMs = 1000;
    std::string demandes;
    for (int i = 0; i < 200; ++i)
        demandes += "GET /wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (const bool refuse : {false, true})
        for (const Cas& c : cas) {
            SCOPED_TRACE(std::string(refuse ? "told 503 at the stop, " : "lingering after its answer, ") + c.nom);
            if (!module)
                SetUp();
            Demarrer();
            RawHttpClient lecteur(Port());
            if (refuse) {
                ASSERT_TRUE(lecteur.send("GET /wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
                ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() > 0; }));
            } else {
                ASSERT_TRUE(lecteur.send(demandes));
                ASSERT_TRUE(lecteur.waitAnswer()) << lecteur.received();
            }
            module->ArreterServeurHttp();
            // Sent once the loop no longer runs: read out at the end only.
            ASSERT_TRUE(lecteur.send(demandes));
            const auto debut = std::chrono::steady_clock::now();
            const auto tenueAvant = qztest::tenueParLaMachine();
            if (c.annonceeMs)
                module->FinAnnoncee = debut + std::chrono::milliseconds(*c.annonceeMs);
            module->TerminerEnvois(c.limiteMs);
            module.reset();
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - debut - (qztest::tenueParLaMachine() - tenueAvant))
                                .count();
            std::printf("[ end      ] %s%s: %lld ms\n", refuse ? "503, " : "", c.nom, static_cast<long long>(ms));
            EXPECT_LE(ms, c.dueMs + MargeMs);
            EXPECT_TRUE(lecteur.closedByPeer());
            EXPECT_FALSE(lecteur.resetByPeer()) << "reset under its answer";
            EXPECT_FALSE(lecteur.resetAfterEnd()) << "reset after its answer";
            EXPECT_EQ(lecteur.completeAnswer(), lecteur.received().size()) << lecteur.received().substr(0, 200);
            if (refuse) {
                EXPECT_EQ(StatusLine(lecteur.received()), "HTTP/1.1 503 Service Unavailable");
            }
        }
}

// The client's "Connection: close", and HTTP/1.0 without keep-alive, are
// honoured by every answer: it says that it closes, and the request sent
// behind it is never processed. HTTP/1.0 asking keep-alive keeps the 401's.
TEST_F(RouteHttp, ACloseAskedOrHttp10IsHonouredOnEveryAnswer)
{
    Demarrer();
    struct Forme {
        const char* nom;
        std::string version, entete;
    } formes[] = {
        {"HTTP/1.1 asking to close", "HTTP/1.1", "Connection: close\r\n"},
        {"HTTP/1.1 asking to close among other options", "HTTP/1.1", "Connection: TE, Close\r\n"},
        {"HTTP/1.0", "HTTP/1.0", ""},
    };
    struct Cas {
        const char* nom;
        std::string requete; // {V}: the version, {C}: the Connection header
        std::string statut;
    } cas[] = {
        {"401 after the body", "POST /Admin {V}\r\nHost: h\r\n{C}SOAPAction: a\r\nContent-Length: 4\r\n\r\n<e/>",
         "401 Unauthorized"},
        {"400", "GET / {V}\r\nHost: h\r\n{C}" + Autorise() + Autorise() + "\r\n", "400 Bad Request"},
        {"404", "GET /../x {V}\r\nHost: h\r\n{C}\r\n", "404 Not Found"},
        {"501 of the server", "DELETE / {V}\r\nHost: h\r\n{C}\r\n", "501 Unimplemented"},
        {"501 without SOAPAction", "POST /Admin {V}\r\nHost: h\r\n{C}" + Autorise() + "Content-Length: 4\r\n\r\n<e/>",
         "501 Not Implemented"},
        {"a document", "GET /wsdl {V}\r\nHost: h\r\n{C}\r\n", "200 OK"},
        {"a call", "POST /Admin {V}\r\nHost: h\r\n{C}" + Autorise() + "SOAPAction: a\r\nContent-Length: 4\r\n\r\n<e/>",
         "200 OK"},
    };
    const std::string derriere = Post("<d/>", Autorise() + "SOAPAction: derriere\r\n");
    for (const Forme& f : formes) {
        for (const Cas& c : cas) {
            SCOPED_TRACE(std::string(f.nom) + ", " + c.nom);
            traitement.requetes.clear();
            std::string requete = c.requete;
            requete.replace(requete.find("{V}"), 3, f.version);
            requete.replace(requete.find("{C}"), 3, f.entete);
            RawHttpClient client(Port());
            ASSERT_TRUE(client.send(requete + derriere));
            ASSERT_TRUE(pumpUntil([&] {
                PasseInactive();
                return client.closedByPeer();
            }));
            const std::string recu = client.received();
            EXPECT_NE(StatusLine(recu).find(c.statut), std::string::npos) << StatusLine(recu);
            EXPECT_EQ(client.completeAnswer(), recu.size()) << "one answer, nothing more";
            const std::string tete = recu.substr(0, recu.find("\r\n\r\n") + 2);
            EXPECT_TRUE(tete.find("\r\nConnection: Close\r\n") != std::string::npos ||
                        tete.find("\r\nConnection: close\r\n") != std::string::npos)
                << tete;
            EXPECT_EQ(tete.find("keep-alive"), std::string::npos) << tete;
            for (const auto& r : traitement.requetes)
                EXPECT_NE(r.SoapAction, "derriere");
        }
    }
    // HTTP/1.0 asking keep-alive: the 401 keeps the connection, the
    // request behind it is answered.
    RawHttpClient client(Port());
    ASSERT_TRUE(client.send("POST /Admin HTTP/1.0\r\nHost: h\r\nConnection: Keep-Alive\r\nSOAPAction: a\r\n"
                            "Content-Length: 4\r\n\r\n<e/>" + derriere));
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return client.closedByPeer();
    }));
    const std::string premiere = client.takeAnswer();
    EXPECT_EQ(StatusLine(premiere), "HTTP/1.0 401 Unauthorized");
    EXPECT_NE(premiere.find("\r\nConnection: keep-alive\r\n"), std::string::npos);
    EXPECT_EQ(client.received(), Reponse200("text/xml", "<r a=\"derriere\"><d/></r>"));
}

// A client that sends its requests and then shuts its sending side down
// (its end of data) waits for the answers: each request it sent in full
// is answered, whole and in order, then the connection ends cleanly
// (never a reset). In every state the end can find the connection in: its
// call processed at once or waiting for the idle pass, read ahead on the
// reader's thread, held while calls are suspended (a reload), requests
// sent back to back behind a kept-alive answer, a large answer going out a
// part per turn. A request cut short by the end can never be whole: the
// client is told (400), and a client that sent nothing just sees the end.
TEST_F(RouteHttp, AClientThatHasSentAllItWillIsAnsweredInFullThenTheConnectionEnds)
{
    bool suspendus = false;
    module->AppelsSuspendus = [&] { return suspendus; };
    const std::string grand(TFicheSvcWPrincipal::SeuilLectureAnticipee + 1000, 'g');
    std::string grandeReponse(3 * 1024 * 1024, 'x');
    for (std::size_t i = 0; i < grandeReponse.size(); i += 1000)
        grandeReponse[i] = static_cast<char>('a' + i / 1000 % 26);
    const std::string appel = Post("<e/>", Autorise() + "SOAPAction: a\r\n");
    const std::string sans = Post("<s/>", "SOAPAction: s\r\n"); // a 401 kept alive
    const std::string texte401 = TexteCle("EcrSvcWPrincipalErreur401") + "\r\n";
    const std::string statut401 = "HTTP/1.1 401 Unauthorized";
    const std::string mauvaise = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 15\r\n"
                                 "Connection: close\r\n\r\n400 Bad Request";
    enum class Etat { Aucun, Suspendu, LectureAnticipee };
    struct Cas {
        const char* nom;
        bool differe;      // processed from the idle pass
        Etat etat;         // where the end of data finds the call
        bool autreAdresse; // another address is connected: answers go a part per turn
        std::string requetes;
        std::vector<std::string> reponses; // the whole answers, in order
    } cas[] = {
        {"a call processed at once", false, Etat::Aucun, false, appel, {Reponse200("text/xml", "<r a=\"a\"><e/></r>")}},
        {"a call waiting for the idle pass", true, Etat::Aucun, false, appel,
         {Reponse200("text/xml", "<r a=\"a\"><e/></r>")}},
        // Held while the base is read again, its client's end read meanwhile:
        // not run (most likely its caller gave up), answered all the same.
        {"a call held while calls are suspended", true, Etat::Suspendu, false, appel,
         {Reponse200("text/xml",
                     TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteBaseRechargeeNonExecutee))}},
        {"a large call read ahead on its thread", true, Etat::LectureAnticipee, false,
         Post(grand, Autorise() + "SOAPAction: a\r\n"), {Reponse200("text/xml", "<r a=\"a\">" + grand + "</r>")}},
        {"a 401 kept alive, then calls behind it", true, Etat::Aucun, false, sans + sans + appel,
         {statut401, statut401, Reponse200("text/xml", "<r a=\"a\"><e/></r>")}},
        {"a 401 kept alive, then calls behind it, another address connected", true, Etat::Aucun, true,
         sans + appel, {statut401, Reponse200("text/xml", "<r a=\"a\"><e/></r>")}},
        {"a large answer going out a part per turn", false, Etat::Aucun, true,
         Post("<e/>", Autorise() + "SOAPAction: grand\r\n"), {Reponse200("text/xml", grandeReponse)}},
        {"a call asking to close, with a request behind it", true, Etat::Aucun, false,
         Post("<e/>", Autorise() + "SOAPAction: a\r\nConnection: close\r\n") + appel,
         {Reponse200("text/xml", "<r a=\"a\"><e/></r>")}},
        {"a header cut short", true, Etat::Aucun, false, "POST /Admin HTTP/1.1\r\nHost: h\r\n", {mauvaise}},
        {"a body cut short", true, Etat::Aucun, false, appel.substr(0, appel.size() - 2), {mauvaise}},
        {"a 401 kept alive, then a header cut short", true, Etat::Aucun, false, sans + "POST /Admin HTTP/1.1\r\n",
         {statut401, mauvaise}},
        {"nothing", true, Etat::Aucun, false, "", {}},
    };
    traitement.surSoap = [&](const TRequeteHttp& r) {
        return r.SoapAction == "grand" ? grandeReponse : "<r a=\"" + r.SoapAction + "\">" + r.Corps + "</r>";
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        traitement.requetes.clear();
        module->Parametres.DiffererTraitementSoap = c.differe;
        traitement.lectureAnticipee = c.etat == Etat::LectureAnticipee;
        std::promise<void> libre;
        traitement.lectureLibre = libre.get_future().share();
        if (c.etat != Etat::LectureAnticipee)
            libre.set_value();
        suspendus = c.etat == Etat::Suspendu;
        Demarrer();
        std::unique_ptr<RawHttpClient> autre;
        if (c.autreAdresse) {
            autre = std::make_unique<RawHttpClient>(Port(), "127.0.0.2");
            ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == 1; }));
        }
        RawHttpClient client(Port());
        ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == (c.autreAdresse ? 2u : 1u); }));
        const auto connexion = std::static_pointer_cast<TSvcWConnexion>(
            module->ServeurHttp().connection(c.autreAdresse ? 1 : 0));
        // A client that reads slowly: a large answer waits in the sockets.
        const int petit = 64 * 1024;
        ::setsockopt(client.fd(), SOL_SOCKET, SO_RCVBUF, &petit, sizeof petit);
        ASSERT_TRUE(client.send(c.requetes));
        ASSERT_EQ(::shutdown(client.fd(), SHUT_WR), 0);
        if (c.etat != Etat::Aucun) {
            // The end of data is read while the call waits: it still waits.
            ASSERT_TRUE(pumpUntil([&] {
                PasseInactive();
                return !connexion->isOpen() ||
                       (connexion->inputEnded() && (c.etat == Etat::Suspendu
                                                        ? connexion->EtatRequete == TSvcWConnexion::EtatCorpsRecu
                                                        : connexion->LectureEnCours));
            }));
            ASSERT_TRUE(connexion->isOpen()) << "closed under its call";
            EXPECT_TRUE(client.received().empty());
            suspendus = false;
            if (c.etat == Etat::LectureAnticipee)
                libre.set_value();
        }
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            client.drain(32 * 1024);
            return client.ended();
        })) << client.received().size() << " bytes received";
        EXPECT_FALSE(client.resetByPeer()) << client.received().size() << " bytes received";
        for (const std::string& attendue : c.reponses) {
            const std::string recue = client.takeAnswer();
            if (attendue.find("\r\n") == std::string::npos) {
                EXPECT_EQ(StatusLine(recue), attendue);
                EXPECT_EQ(Body(recue), texte401);
            } else {
                EXPECT_EQ(recue, attendue);
            }
        }
        EXPECT_EQ(client.received(), "") << "nothing more";
        EXPECT_FALSE(connexion->isOpen());
        autre.reset();
        module->ArreterServeurHttp();
    }

    // Calls of one address on several connections, while another address
    // is connected: those beyond the address's turn wait for the next
    // turns, their end of data read once their turn comes.
    module->Parametres.DiffererTraitementSoap = true;
    traitement.lectureAnticipee = false;
    traitement.requetes.clear();
    Demarrer();
    RawHttpClient autre(Port(), "127.0.0.2");
    ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == 1; }));
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(clients.back()->send(Post("<e/>", Autorise() + "SOAPAction: c" + std::to_string(i) + "\r\n")));
        ASSERT_EQ(::shutdown(clients.back()->fd(), SHUT_WR), 0);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        RawHttpClient& client = *clients[static_cast<std::size_t>(i)];
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            client.drain();
            return client.ended();
        }));
        EXPECT_FALSE(client.resetByPeer());
        EXPECT_EQ(client.received(),
                  Reponse200("text/xml", "<r a=\"c" + std::to_string(i) + "\"><e/></r>"));
    }
    EXPECT_EQ(traitement.requetes.size(), 3u);
}

// While the base is read again (calls suspended) no call is processed,
// whether calls are processed at once or from the idle pass, and whether
// they came during the reading or waited for their turn when it began.
// Once it is read, the held calls are processed in turn and answered,
// except those whose client went away meanwhile (it closed: its end of
// data read; or reset the connection): they are not run. The journal says
// when calls start to be held, with their number, and when they are
// released, with how many were dropped.
TEST_F(RouteHttp, CallsHeldWhileTheBaseIsReadAgainRunOnlyForTheCallersStillThere)
{
    bool suspendus = false;
    module->AppelsSuspendus = [&] { return suspendus; };
    // A caller that waits, closes, resets, shuts its sending side down
    // only (it reads the fault), or closes behind 70 KiB of requests sent
    // after its call (the connection holds 64 KiB of them unread, the
    // rest in its socket: its end is not read).
    enum class Client { Attend, Ferme, Reinitialise, DemiFerme, FermeDerriere };
    struct Cas {
        const char* nom;
        bool differe;      // processed from the idle pass
        bool avantLecture; // the calls wait for their turn when the reading begins
        std::vector<Client> clients;
    } cas[] = {
        {"processed at once, the callers wait", false, false, {Client::Attend, Client::Attend}},
        {"idle pass, the callers wait", true, false, {Client::Attend, Client::Attend}},
        {"processed at once, one caller closed, one reset, one waits", false, false,
         {Client::Ferme, Client::Reinitialise, Client::Attend}},
        {"idle pass, one caller closed, one reset, one waits", true, false,
         {Client::Ferme, Client::Reinitialise, Client::Attend}},
        {"waiting for the idle pass when the reading begins, one caller closed", true, true,
         {Client::Attend, Client::Ferme}},
        {"processed at once, one caller closed behind 70 KiB of requests, one half-closed, one waits", false, false,
         {Client::FermeDerriere, Client::DemiFerme, Client::Attend}},
        {"idle pass, one caller closed behind 70 KiB of requests, one reset, one half-closed, one waits", true, false,
         {Client::FermeDerriere, Client::Reinitialise, Client::DemiFerme, Client::Attend}},
    };
    std::string derriere;
    while (derriere.size() < 70 * 1024)
        derriere += Post("<d/>", Autorise() + "SOAPAction: derriere\r\n");
    const auto enAttente = [this] {
        std::size_t n = 0;
        for (std::size_t i = 0; i < module->ServeurHttp().connectionCount(); ++i)
            n += std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(i))->EtatRequete ==
                 TSvcWConnexion::EtatCorpsRecu;
        return n;
    };
    const auto lignes = [this](const std::string& debut) {
        std::vector<std::string> l;
        for (const std::string& ligne : journal)
            if (ligne.starts_with(debut))
                l.push_back(ligne);
        return l;
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        traitement.requetes.clear();
        journal.clear();
        module->Parametres.DiffererTraitementSoap = c.differe;
        suspendus = !c.avantLecture;
        Demarrer();
        const std::size_t n = c.clients.size();
        std::vector<std::unique_ptr<RawHttpClient>> clients;
        for (std::size_t i = 0; i < n; ++i) {
            clients.push_back(std::make_unique<RawHttpClient>(Port()));
            const std::string k = std::to_string(i);
            ASSERT_TRUE(clients.back()->send(Post("<e" + k + "/>", Autorise() + "SOAPAction: a" + k + "\r\n") +
                                             (c.clients[i] == Client::FermeDerriere ? derriere : "")));
        }
        // Every call waits (or, wrongly, was processed), the idle passes
        // run all the same.
        ASSERT_TRUE(pumpUntil([&] {
            if (suspendus)
                PasseInactive();
            return enAttente() + traitement.requetes.size() == n;
        }));
        ASSERT_TRUE(traitement.requetes.empty()) << "a call processed while the base is read";
        if (c.avantLecture)
            module->ApresTraitementEnCours([&] { suspendus = true; }); // what the base's reading does
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(PasseInactive());
        EXPECT_TRUE(traitement.requetes.empty()) << "a call processed while the base is read";
        const auto debut = lignes("appels retenus : ");
        ASSERT_EQ(debut.size(), 1u) << ::testing::PrintToString(journal);
        if (c.avantLecture) {
            EXPECT_NE(debut[0].find("(" + std::to_string(n) + " en attente)"), std::string::npos) << debut[0];
        }

        // The callers that go away, seen gone by the server.
        std::vector<std::shared_ptr<TSvcWConnexion>> connexions(n);
        for (std::size_t i = 0; i < module->ServeurHttp().connectionCount(); ++i) {
            const auto connexion = std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(i));
            for (std::size_t j = 0; j < n; ++j)
                if (connexion->peerPort() == clients[j]->localPort())
                    connexions[j] = connexion;
        }
        // Gone (reset: nobody to answer), or whose client ended its side
        // (answered with the fault).
        std::size_t partis = 0, fermes = 0;
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_TRUE(connexions[i]);
            switch (c.clients[i]) {
            case Client::Attend:
                continue;
            case Client::Reinitialise: {
                ++partis;
                const linger sansAttente{1, 0};
                ::setsockopt(clients[i]->fd(), SOL_SOCKET, SO_LINGER, &sansAttente, sizeof sansAttente);
                clients[i].reset();
                break;
            }
            case Client::DemiFerme:
                ++fermes;
                ASSERT_EQ(::shutdown(clients[i]->fd(), SHUT_WR), 0);
                break;
            case Client::FermeDerriere:
                // Once the connection holds all it may: it reads no more.
                ASSERT_TRUE(pumpUntil([&] { return connexions[i]->peakInputBytes() >= 64 * 1024; }));
                [[fallthrough]];
            case Client::Ferme:
                ++fermes;
                clients[i].reset();
                break;
            }
        }
        // Seen at once (the end behind unread bytes by asking the system):
        // a wait of 10 s finds one never seen.
        ASSERT_TRUE(AttendreCourt(
            [&] {
                for (std::size_t i = 0; i < n; ++i)
                    if (c.clients[i] == Client::Reinitialise
                            ? connexions[i]->isOpen()
                            : c.clients[i] != Client::Attend && connexions[i]->isOpen() && !connexions[i]->inputEnded())
                        return false;
                return true;
            },
            10000));
        EXPECT_TRUE(traitement.requetes.empty());

        // The base is read: the callers still there are answered.
        suspendus = false;
        std::vector<std::string> attendues;
        for (std::size_t i = 0; i < n; ++i) {
            if (c.clients[i] != Client::Attend)
                continue;
            const std::string k = std::to_string(i);
            attendues.push_back("a" + k);
            ASSERT_TRUE(pumpUntil([&] {
                PasseInactive();
                return clients[i]->closedByPeer();
            }));
            EXPECT_EQ(clients[i]->received(), Reponse200("text/xml", "<r a=\"a" + k + "\"><e" + k + "/></r>"));
        }
        std::vector<std::string> faites;
        for (const TRequeteHttp& r : traitement.requetes)
            faites.push_back(r.SoapAction);
        EXPECT_EQ(faites, attendues) << "only the calls of the callers still there ran, in their order";
        const auto fin = lignes("appels lib\xE9r\xE9s : ");
        ASSERT_EQ(fin.size(), 1u) << ::testing::PrintToString(journal);
        EXPECT_TRUE(fin[0].starts_with("appels lib\xE9r\xE9s : " + std::to_string(n) + " retenus pendant ")) << fin[0];
        // The calls not run, each counted once, as what became of it.
        const std::string abandon = ", dont " + std::to_string(partis) + " abandonn\xE9s par leur client, non ex\xE9" "cut\xE9s";
        EXPECT_EQ(fin[0].find(abandon) != std::string::npos, partis > 0) << fin[0];
        EXPECT_EQ(fin[0].find("abandonn") != std::string::npos, partis > 0) << fin[0];
        const std::string ferme = std::string(partis > 0 ? " et " : ", dont ") + std::to_string(fermes) +
                                  " non ex\xE9" "cut\xE9s, leur client ayant ferm\xE9 la connexion ou son envoi, "
                                  "r\xE9pondus par une faute";
        EXPECT_EQ(fin[0].find(ferme) != std::string::npos, fermes > 0) << fin[0];
        const std::string faute = TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteBaseRechargeeNonExecutee);
        for (std::size_t i = 0; i < n; ++i) {
            if (c.clients[i] == Client::Attend || c.clients[i] == Client::Reinitialise)
                continue;
            const std::string ligne = "faute pour 127.0.0.1 (a" + std::to_string(i) + ") : " +
                                      TFicheSvcWPrincipal::TexteBaseRechargeeNonExecutee;
            EXPECT_EQ(lignes(ligne).size(), 1u) << ::testing::PrintToString(journal);
            if (c.clients[i] == Client::DemiFerme) {
                ASSERT_TRUE(pumpUntil([&] {
                    PasseInactive();
                    return clients[i]->closedByPeer();
                }));
                EXPECT_EQ(clients[i]->received(), Reponse200("text/xml", faute)) << "the half-closed caller reads it";
            }
        }
        module->ArreterServeurHttp();
    }
}

TEST_F(RouteHttp, SizeLimitIsCheckedBeforeCredentialsAndNoBodyByteIsRead)
{
    module->Parametres.AppliquerTailleLimite = true;
    module->Parametres.TailleLimite = 100;
    module->Parametres.DiffererTraitementSoap = false;
    Demarrer();
    struct Cas {
        const char* nom;
        std::size_t longueur;
        std::string entetes;
        std::string statut;
    } cas[] = {
        {"at the limit", 102400, Autorise() + "SOAPAction: a\r\n", "HTTP/1.1 200 OK"},
        {"one over", 102401, Autorise() + "SOAPAction: a\r\n", "HTTP/1.1 413 Request Entity Too Large"},
        {"one over, no credentials", 102401, "SOAPAction: a\r\n", "HTTP/1.1 413 Request Entity Too Large"},
        {"one over, no user logged in", 102401, "Authorization: Basic eDp5\r\n", "HTTP/1.1 413 Request Entity Too Large"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        auto tenue = std::make_unique<RawHttpClient>(Port());
        RawHttpClient& client = *tenue;
        auto connexion = SeuleConnexion();
        ASSERT_TRUE(connexion);
        const std::string corps(c.longueur, 'b');
        const std::string requete = Post(corps, c.entetes);
        // The header alone: a refusal needs no body byte.
        ASSERT_TRUE(client.send(requete.substr(0, requete.size() - corps.size())));
        if (c.statut.ends_with("413 Request Entity Too Large")) {
            ASSERT_TRUE(client.waitAnswer());
            const std::string a = client.takeAnswer();
            EXPECT_EQ(StatusLine(a), c.statut);
            EXPECT_NE(Body(a).find("100"), std::string::npos);
            EXPECT_EQ(connexion->bodyBytesRead(), 0u);
            EXPECT_TRUE(client.waitClosed());
        } else {
            ASSERT_TRUE(client.send(corps));
            ASSERT_TRUE(client.waitAnswer());
            EXPECT_EQ(StatusLine(client.takeAnswer()), c.statut);
        }
        tenue.reset();
        pumpUntil([this] { return module->ServeurHttp().connectionCount() == 0; });
    }
}

TEST_F(RouteHttp, AnyBodyHasAHardCapEvenWithTheLimitOff)
{
    module->Parametres.TailleMaximale = 1; // KB
    Demarrer();
    const std::string a = Echanger(Post(std::string(1025, 'b'), "SOAPAction: a\r\n"));
    EXPECT_EQ(StatusLine(a), "HTTP/1.1 413 Request Entity Too Large");
}

TEST_F(RouteHttp, LargeUnauthenticatedBodyIsReadAndDroppedWithoutBeingHeld)
{
    Demarrer();
    RawHttpClient c(Port());
    auto connexion = SeuleConnexion();
    ASSERT_TRUE(connexion);
    const std::size_t taille = 50u * 1024 * 1024;
    ASSERT_TRUE(c.send("POST /Admin HTTP/1.1\r\nHost: h\r\nSOAPAction: a\r\nContent-Length: " + std::to_string(taille) +
                       "\r\n\r\n"));
    const std::string morceau(1024 * 1024, 'z');
    for (std::size_t envoye = 0; envoye < taille; envoye += morceau.size())
        ASSERT_TRUE(c.send(morceau, 60000));
    ASSERT_TRUE(pumpUntil([&] { return connexion->EtatRequete == TSvcWConnexion::EtatCorpsRecu; }, qztest::DelaiGardeMs));
    EXPECT_EQ(connexion->bodyBytesRead(), taille);
    EXPECT_LE(connexion->CorpsRequete.capacity(), std::string().capacity());
    EXPECT_LE(connexion->peakInputBytes(), 2u * 64 * 1024);
    EXPECT_TRUE(PasseInactive());
    ASSERT_TRUE(c.waitAnswer());
    EXPECT_EQ(StatusLine(c.takeAnswer()), "HTTP/1.1 401 Unauthorized");
}

TEST_F(RouteHttp, DeferredRequestsAreAnsweredOnePerIdlePassInConnectionOrder)
{
    Demarrer();
    RawHttpClient a(Port());
    ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 1; }));
    RawHttpClient b(Port());
    ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 2; }));
    auto ca = std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(0));
    auto cb = std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(1));
    // The second connection completes first; the order is the connections'.
    ASSERT_TRUE(b.send(Post("<b/>", Autorise() + "SOAPAction: b\r\n")));
    ASSERT_TRUE(pumpUntil([&] { return cb->EtatRequete == 1; }));
    ASSERT_TRUE(a.send(Post("<a/>", Autorise() + "SOAPAction: a\r\n")));
    ASSERT_TRUE(pumpUntil([&] { return ca->EtatRequete == 1; }));
    EXPECT_TRUE(traitement.requetes.empty());

    EXPECT_TRUE(PasseInactive());
    ASSERT_EQ(traitement.requetes.size(), 1u);
    EXPECT_EQ(traitement.requetes[0].SoapAction, "a");
    EXPECT_TRUE(a.waitAnswer());
    EXPECT_FALSE(b.waitAnswer(20));

    EXPECT_TRUE(PasseInactive());
    ASSERT_EQ(traitement.requetes.size(), 2u);
    EXPECT_EQ(traitement.requetes[1].SoapAction, "b");
    EXPECT_TRUE(b.waitAnswer());
    EXPECT_FALSE(PasseInactive());
}

// The client gets one whole answer with this body, then a clean end of
// the connection (never a reset, which would discard what it had not read).
void FinitProprement(RawHttpClient& client, const std::string& corps)
{
    ASSERT_TRUE(pumpUntil([&] {
        client.drain();
        return client.ended();
    }));
    EXPECT_FALSE(client.resetByPeer());
    EXPECT_EQ(client.completeAnswer(), client.received().size());
    EXPECT_EQ(Body(client.received()), corps);
}

// Another idle pass is worth asking at once only while a request waits
// for one: after the last, the loop waits for what comes next.
TEST_F(RouteHttp, ARequestWaitingForAnIdlePassIsKnownUntilTheLastIsProcessed)
{
    Demarrer();
    EXPECT_FALSE(module->RequeteDiffereeEnAttente());
    RawHttpClient a(Port()), b(Port());
    ASSERT_TRUE(a.send(Post("<a/>", Autorise() + "SOAPAction: a\r\n")));
    ASSERT_TRUE(b.send(Post("<b/>", Autorise() + "SOAPAction: b\r\n")));
    ASSERT_TRUE(pumpUntil([this] {
        std::size_t recus = 0;
        for (std::size_t i = 0; i < module->ServeurHttp().connectionCount(); ++i)
            recus += std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(i))->EtatRequete ==
                     TSvcWConnexion::EtatCorpsRecu;
        return recus == 2;
    }));
    EXPECT_TRUE(module->RequeteDiffereeEnAttente());
    EXPECT_TRUE(PasseInactive());
    EXPECT_TRUE(module->RequeteDiffereeEnAttente()) << "the second still waits";
    EXPECT_TRUE(PasseInactive());
    EXPECT_FALSE(module->RequeteDiffereeEnAttente());
    EXPECT_TRUE(a.waitAnswer());
    EXPECT_TRUE(b.waitAnswer());
}

// The idle pass takes the requests waiting in the order their connections
// were accepted, from the one after the connection it served last while
// that one is open (kept alive after a 401), else from the first: three
// connections a, b, c accepted in that order, b served first.
TEST_F(RouteHttp, TheIdlePassGoesRoundTheConnectionsFromTheOneAfterTheLastServedOrElseFromTheFirst)
{
    const struct {
        const char* nom;
        bool bGardee;         // b's first request gets a 401 that keeps its connection
        const char* attendus; // the clients answered, pass after pass, once a, b (again, if kept) and c wait
    } cas[] = {
        {"b answered and closed: from the first", false, "ac"},
        {"b kept alive after its 401: from the one after it, b last", true, "cab"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Demarrer();
        std::map<char, std::unique_ptr<RawHttpClient>> clients;
        for (const char nom : {'a', 'b', 'c'}) {
            clients[nom] = std::make_unique<RawHttpClient>(Port());
            ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == clients.size(); }));
        }
        const auto appel = [&](char nom, bool autorise) {
            const std::string action(1, nom);
            return clients[nom]->send(Post("<" + action + "/>", (autorise ? Autorise() : "") + "SOAPAction: " + action +
                                                                   "\r\n"));
        };
        ASSERT_TRUE(appel('b', !c.bGardee));
        ASSERT_TRUE(pumpUntil([&] { return module->RequeteDiffereeEnAttente(); }));
        EXPECT_TRUE(PasseInactive());
        ASSERT_TRUE(clients['b']->waitAnswer());
        clients['b']->takeAnswer();
        if (c.bGardee) {
            EXPECT_EQ(module->ServeurHttp().connectionCount(), 3u) << "b kept";
        } else {
            clients.erase('b');
            ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == 2; })) << "b gone";
        }
        std::size_t attente = 0;
        for (const auto& entree : clients) {
            ASSERT_TRUE(appel(entree.first, entree.first != 'b'));
            ++attente;
            ASSERT_TRUE(pumpUntil([&] {
                std::size_t recus = 0;
                for (std::size_t i = 0; i < module->ServeurHttp().connectionCount(); ++i)
                    recus += std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(i))
                                 ->EtatRequete == TSvcWConnexion::EtatCorpsRecu;
                return recus == attente;
            }));
        }
        // After each pass, the client it answered (each client answered once).
        std::string servis;
        const auto repondus = [&] {
            std::string r;
            for (const auto& [nom, client] : clients) {
                client->drain();
                if (servis.find(nom) == std::string::npos && client->completeAnswer() != 0)
                    r += nom;
            }
            return r;
        };
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const bool passe = PasseInactive();
            EXPECT_TRUE(passe);
            if (passe)
                pumpUntil([&] { return !repondus().empty(); });
            servis += repondus();
        }
        EXPECT_EQ(servis, c.attendus);
        EXPECT_FALSE(PasseInactive());
        module->ArreterServeurHttp();
    }
}

// A request waiting for its turn whose client reset its connection is
// never run: the pass serves the one still there, whether the one gone
// came before it or after, and then none waits any more (the one gone is
// not counted).
TEST_F(RouteHttp, AWaitingRequestWhoseClientResetItsConnectionIsNeitherRunNorCounted)
{
    for (const bool partiPremier : {true, false}) {
        SCOPED_TRACE(partiPremier ? "the one gone accepted first" : "the one gone accepted second");
        traitement.requetes.clear();
        Demarrer();
        std::unique_ptr<RawHttpClient> parti, reste;
        for (auto* client : partiPremier ? std::array{&parti, &reste} : std::array{&reste, &parti}) {
            *client = std::make_unique<RawHttpClient>(Port());
            ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == (parti && reste ? 2u : 1u); }));
        }
        ASSERT_TRUE(parti->send(Post("<p/>", Autorise() + "SOAPAction: p\r\n")));
        ASSERT_TRUE(reste->send(Post("<r/>", Autorise() + "SOAPAction: r\r\n")));
        ASSERT_TRUE(pumpUntil([this] {
            std::size_t recus = 0;
            for (std::size_t i = 0; i < module->ServeurHttp().connectionCount(); ++i)
                recus += std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(i))->EtatRequete ==
                         TSvcWConnexion::EtatCorpsRecu;
            return recus == 2;
        }));
        const linger sansAttente{1, 0};
        ::setsockopt(parti->fd(), SOL_SOCKET, SO_LINGER, &sansAttente, sizeof sansAttente);
        parti.reset();
        ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 1; }));
        EXPECT_TRUE(PasseInactive());
        ASSERT_EQ(traitement.requetes.size(), 1u);
        EXPECT_EQ(traitement.requetes[0].SoapAction, "r");
        EXPECT_TRUE(reste->waitAnswer());
        EXPECT_FALSE(module->RequeteDiffereeEnAttente());
        EXPECT_FALSE(PasseInactive());
        EXPECT_EQ(traitement.requetes.size(), 1u);
        module->ArreterServeurHttp();
    }
}

// A connection whose request is processed at once, within the read that
// took it, does not see bytes that come while the processing pumps the
// loop: an answer that ends it then leaves by the lingering close, never
// by a reset that would discard the answer.
TEST_F(RouteHttp, BytesThatComeWhileTheReadThatTookTheRequestIsUnderWayEndTheConnectionCleanly)
{
    module->Parametres.DiffererTraitementSoap = false;
    Demarrer();
    RawHttpClient client(Port());
    std::unique_ptr<RawHttpClient> autre;
    const std::string derriere = Post("<d/>", Autorise() + "SOAPAction: derriere\r\n");
    traitement.surSoap = [&](const TRequeteHttp& r) {
        if (r.SoapAction == "a") {
            // Late bytes, then a pass of the loop that sees them: the one
            // that accepts another connection, made after they were sent.
            EXPECT_TRUE(client.send(derriere));
            autre = std::make_unique<RawHttpClient>(Port());
            EXPECT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == 2; }));
        }
        return "<" + r.SoapAction + "/>";
    };
    ASSERT_TRUE(client.send(Post("<a/>", Autorise() + "SOAPAction: a\r\nConnection: close\r\n")));
    FinitProprement(client, "<a/>");
    ASSERT_EQ(traitement.requetes.size(), 1u);
}

// An answer that ends its connection, given after the read that took its
// request found the socket empty but later than that read stands for (here
// at once: the bound set to 0), asks the system what came behind: bytes
// sent meanwhile, with no pass of the loop to read them, make it a
// lingering close, the answer whole and no reset.
TEST_F(RouteHttp, BytesBehindARequestAnsweredLaterThanItsReadMakeALingeringClose)
{
    Demarrer();
    auto limites = module->ServeurHttp().limits();
    limites.emptyReadMs = 0;
    module->ServeurHttp().setLimits(limites);
    RawHttpClient client(Port());
    ASSERT_TRUE(client.send(Post("<a/>", Autorise() + "SOAPAction: a\r\nConnection: close\r\n")));
    ASSERT_TRUE(pumpUntil([this] { return module->RequeteDiffereeEnAttente(); }));
    ASSERT_TRUE(client.send(Post("<d/>", Autorise() + "SOAPAction: derriere\r\n")));
    // Taken in by the server's socket (acknowledged), not read: the loop
    // does not run meanwhile.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    int enAttente = -1;
    while ((::ioctl(client.fd(), SIOCOUTQ, &enAttente) != 0 || enAttente != 0) && std::chrono::steady_clock::now() < fin)
        std::this_thread::yield();
    ASSERT_EQ(enAttente, 0);
    EXPECT_TRUE(PasseInactive());
    FinitProprement(client, "<r a=\"a\"><a/></r>");
    ASSERT_EQ(traitement.requetes.size(), 1u);
}

TEST_F(RouteHttp, RequestCompletedDuringANestedCallWaitsForTheNextIdlePass)
{
    module->Parametres.DiffererTraitementSoap = false; // processed at once when nothing else is
    Demarrer();
    RawHttpClient a(Port());
    ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 1; }));
    RawHttpClient b(Port());
    ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 2; }));
    auto cb = std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(1));

    bool nestedIdleProcessed = true;
    traitement.surSoap = [&](const TRequeteHttp& r) {
        if (r.SoapAction == "a") {
            // A synchronous request to the data server pumps the loop: B
            // arrives meanwhile, and so does an idle pass.
            EXPECT_TRUE(b.send(Post("<b/>", Autorise() + "SOAPAction: b\r\n")));
            EXPECT_TRUE(pumpUntil([&] { return cb->EtatRequete == 1; }));
            EXPECT_TRUE(module->RequeteEnTraitement());
            nestedIdleProcessed = PasseInactive();
        }
        return "<" + r.SoapAction + "/>";
    };
    ASSERT_TRUE(a.send(Post("<a/>", Autorise() + "SOAPAction: a\r\n")));
    ASSERT_TRUE(a.waitAnswer());
    EXPECT_FALSE(nestedIdleProcessed);
    EXPECT_EQ(traitement.requetes.size(), 1u);
    EXPECT_FALSE(module->RequeteEnTraitement());
    EXPECT_FALSE(b.waitAnswer(20));

    EXPECT_TRUE(PasseInactive());
    ASSERT_TRUE(b.waitAnswer());
    EXPECT_EQ(Body(b.takeAnswer()), "<b/>");
}

// The server stops while a call waits for the data server (its connection
// lost, or the base out of step): each caller is told what became of its
// call before its connection closes. The calls queued behind it were never
// executed (a read: the data could not be read); the call being processed
// keeps its own answer when every request it made was answered, and
// otherwise is told its change may or may not have been made when a
// request reached the server, or that it was not executed when none did.
// What waited for the end of the processing runs after the answer; a
// connection still sending its request is read on and told its call was
// not executed. Stopped with no cause, the call being processed keeps its
// own answer and the others close.
TEST_F(RouteHttp, AStopUnderACallTellsEachCallerWhatBecameOfItsCall)
{
    using Issue = TIssueDemandeServeur;
    using P = TFicheSvcWPrincipal;
    struct Cas {
        const char* nom;
        TCauseInterruption cause;
        std::string actionA;
        std::vector<Issue> avant, apres; // A's requests before and after the stop
        std::string reponseA;            // a fault's text, or A's own answer
        std::string fauteB, fauteL;      // queued: a change and a read
    };
    const std::string propre = "<a/>";
    const std::vector<Cas> cas = {
        {"change in flight, connection lost", TCauseInterruption::ConnexionPerdue, "a", {}, {Issue::SansReponse},
         P::TexteConnexionPerdue, P::TexteNonExecutee, P::TexteLectureImpossible},
        {"base reloaded, the answer came after", TCauseInterruption::BaseRechargee, "a", {}, {Issue::Repondue}, propre,
         P::TexteBaseRechargeeNonExecutee, P::TexteBaseRechargeeLectureImpossible},
        {"answer in hand, then connection lost", TCauseInterruption::ConnexionPerdue, "a", {Issue::Repondue}, {},
         propre, P::TexteNonExecutee, P::TexteLectureImpossible},
        {"one change answered, the next not sent", TCauseInterruption::ConnexionPerdue, "a", {Issue::Repondue},
         {Issue::NonEnvoyee}, P::TexteConnexionPerdue, P::TexteNonExecutee, P::TexteLectureImpossible},
        {"nothing sent", TCauseInterruption::ConnexionPerdue, "a", {}, {Issue::NonEnvoyee}, P::TexteNonExecutee,
         P::TexteNonExecutee, P::TexteLectureImpossible},
        {"a read in flight", TCauseInterruption::ConnexionPerdue, "lire-a", {}, {Issue::SansReponse},
         P::TexteLectureImpossible, P::TexteNonExecutee, P::TexteLectureImpossible},
        // The service's own stop: the call in flight keeps its answer, the
        // others were not run.
        {"the service's stop", TCauseInterruption::Arret, "a", {}, {Issue::SansReponse}, propre,
         P::TexteArretNonExecutee, P::TexteArretNonExecutee},
        {"no cause given", TCauseInterruption::Aucune, "a", {}, {Issue::SansReponse}, propre,
         P::TexteArretNonExecutee, P::TexteArretNonExecutee},
    };
    module->Parametres.DiffererTraitementSoap = false;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Demarrer();
        RawHttpClient a(Port());
        ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 1; }));
        RawHttpClient b(Port());
        ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 2; }));
        auto cb = std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(1));
        RawHttpClient l(Port());
        ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 3; }));
        auto cl = std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(2));
        RawHttpClient incomplet(Port());
        ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 4; }));
        ASSERT_TRUE(incomplet.send("POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() +
                                   "SOAPAction: c\r\nContent-Length: 100\r\n\r\n<c"));

        std::vector<std::string> ordre;
        traitement.surSoap = [&](const TRequeteHttp& r) {
            if (r.SoapAction == c.actionA) {
                // B and L complete while A waits for the data server; then
                // the server stops under A.
                EXPECT_TRUE(b.send(Post("<b/>", Autorise() + "SOAPAction: b\r\n")));
                EXPECT_TRUE(l.send(Post("<l/>", Autorise() + "SOAPAction: lire-l\r\n")));
                EXPECT_TRUE(pumpUntil([&] {
                    return cb->EtatRequete == TSvcWConnexion::EtatCorpsRecu &&
                           cl->EtatRequete == TSvcWConnexion::EtatCorpsRecu;
                }));
                for (Issue i : c.avant)
                    module->NoterDemandeServeur(i);
                module->ArreterServeurHttp(c.cause);
                for (Issue i : c.apres)
                    module->NoterDemandeServeur(i);
                module->ApresTraitementEnCours([&] { ordre.push_back("apres"); });
                EXPECT_TRUE(ordre.empty()) << "not while the call is processed";
            }
            ordre.push_back("traite " + r.SoapAction);
            return std::string("<a/>");
        };
        ASSERT_TRUE(a.send(Post("<a/>", Autorise() + "SOAPAction: " + c.actionA + "\r\n")));
        ASSERT_TRUE(a.waitClosed());
        EXPECT_EQ(ordre, (std::vector<std::string>{"traite " + c.actionA, "apres"}));
        EXPECT_EQ(StatusLine(a.received()), "HTTP/1.1 200 OK");
        EXPECT_EQ(Body(a.received()), c.reponseA == propre ? propre : TFicheSvcWPrincipal::FauteDeSecours(c.reponseA));
        for (auto [client, faute, action] : {std::tuple{&b, c.fauteB, "b"}, std::tuple{&l, c.fauteL, "lire-l"}}) {
            ASSERT_TRUE(client->waitClosed());
            EXPECT_FALSE(client->resetByPeer()) << action;
            EXPECT_EQ(StatusLine(client->received()), "HTTP/1.1 200 OK");
            EXPECT_EQ(Body(client->received()), TFicheSvcWPrincipal::FauteDeSecours(faute)) << action;
            EXPECT_NE(std::find(journal.begin(), journal.end(),
                                "faute pour 127.0.0.1 (" + std::string(action) + ") : " + faute),
                      journal.end())
                << action;
        }
        if (c.reponseA != propre) {
            EXPECT_NE(std::find(journal.begin(), journal.end(),
                                "faute pour 127.0.0.1 (" + c.actionA + ") : " + c.reponseA),
                      journal.end());
        }
        if (c.fauteB == P::TexteArretNonExecutee) {
            // Its body still coming: told at once, never reset under it.
            ASSERT_TRUE(incomplet.waitClosed());
            EXPECT_FALSE(incomplet.resetByPeer());
            EXPECT_EQ(StatusLine(incomplet.received()), "HTTP/1.1 503 Service Unavailable");
            EXPECT_EQ(Body(incomplet.received()), "503 Service Unavailable");
        } else {
            ASSERT_TRUE(incomplet.send(std::string(98, ' ')));
            ASSERT_TRUE(incomplet.waitClosed());
            EXPECT_EQ(Body(incomplet.received()), TFicheSvcWPrincipal::FauteDeSecours(c.fauteB));
        }
        EXPECT_EQ(traitement.requetes.size(), 1u) << "B and L were never processed";
        EXPECT_FALSE(module->ServeurActif());
        ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 0; }));
        traitement.requetes.clear();
        journal.clear();
    }
}

// At a loss of the data server, every connection made before the server
// stopped listening is answered, then ends cleanly: one whose request
// waited unread in its socket, one that had sent nothing yet, those the
// system still held in its queue (a call, a read, a document, a request
// without credentials); only the connection kept alive between two
// requests is closed, nothing of it lost.
TEST_F(RouteHttp, EveryConnectionMadeBeforeALossIsAnsweredThenEndsCleanly)
{
    module->Parametres.DiffererTraitementSoap = false;
    const std::string identifiants = attendu;
    // The login goes with the loss before the server stops (the session
    // leaves the logged-in state first): the requests read after the stop
    // cannot be checked against it, and are answered all the same.
    for (const bool sansLogin : {false, true}) {
        SCOPED_TRACE(sansLogin ? "the login gone with the loss" : "the login kept");
        attendu = identifiants;
        Demarrer();
        RawHttpClient garde(Port());
        ASSERT_TRUE(garde.send(Post("<g/>", "SOAPAction: g\r\n")));
        ASSERT_TRUE(garde.waitAnswer());
        EXPECT_NE(garde.takeAnswer().find("Connection: keep-alive"), std::string::npos);
        RawHttpClient muet(Port());
        ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 2; }));
        RawHttpClient nonLu(Port());
        ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 3; }));
        std::unique_ptr<RawHttpClient> appel, lecture, document, sansCles;
        traitement.surSoap = [&](const TRequeteHttp& r) {
            if (r.SoapAction == "a") {
                // While the call waits for the data server (the loop does not
                // run): a request written on an accepted connection, and
                // connections the system takes in its queue.
                EXPECT_TRUE(nonLu.send(Post("<n/>", Autorise() + "SOAPAction: n\r\n")));
                appel = std::make_unique<RawHttpClient>(Port());
                EXPECT_TRUE(appel->send(Post("<p/>", Autorise() + "SOAPAction: p\r\n")));
                lecture = std::make_unique<RawHttpClient>(Port());
                EXPECT_TRUE(lecture->send(Post("<l/>", Autorise() + "SOAPAction: lire-l\r\n")));
                document = std::make_unique<RawHttpClient>(Port());
                EXPECT_TRUE(document->send("GET / HTTP/1.1\r\nHost: h\r\n\r\n"));
                sansCles = std::make_unique<RawHttpClient>(Port());
                EXPECT_TRUE(sansCles->send(Post("<s/>", "SOAPAction: s\r\n")));
                if (sansLogin)
                    attendu.clear();
                module->ArreterServeurHttp(TCauseInterruption::ConnexionPerdue);
                module->NoterDemandeServeur(TIssueDemandeServeur::SansReponse);
            }
            return std::string("<a/>");
        };
        RawHttpClient a(Port());
        ASSERT_TRUE(a.send(Post("<a/>", Autorise() + "SOAPAction: a\r\n")));
        ASSERT_TRUE(a.waitClosed());
        EXPECT_EQ(Body(a.received()), TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteConnexionPerdue));
        EXPECT_FALSE(module->ServeurActif());
        ASSERT_TRUE(garde.waitClosed());
        EXPECT_TRUE(garde.received().empty());
        EXPECT_FALSE(garde.resetByPeer());
        ASSERT_TRUE(muet.send(Post("<m/>", Autorise() + "SOAPAction: m\r\n")));

        const std::string nonExecutee = TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteNonExecutee);
        struct Cas {
            const char* nom;
            RawHttpClient* client;
            std::string statut, corps;
        } cas[] = {
            {"its request unread in its socket", &nonLu, "HTTP/1.1 200 OK", nonExecutee},
            {"nothing sent before the stop", &muet, "HTTP/1.1 200 OK", nonExecutee},
            {"a call in the system's queue", appel.get(), "HTTP/1.1 200 OK", nonExecutee},
            {"a read in the system's queue", lecture.get(), "HTTP/1.1 200 OK",
             TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteLectureImpossible)},
            {"a document in the system's queue", document.get(), "HTTP/1.1 200 OK", "<html>accueil</html>"},
            {"no credentials, in the system's queue", sansCles.get(), "HTTP/1.1 401 Unauthorized",
             TexteCle("EcrSvcWPrincipalErreur401") + "\r\n"},
        };
        for (const Cas& c : cas) {
            SCOPED_TRACE(c.nom);
            ASSERT_TRUE(c.client);
            ASSERT_TRUE(c.client->waitClosed());
            EXPECT_FALSE(c.client->resetByPeer());
            EXPECT_EQ(StatusLine(c.client->received()), c.statut);
            EXPECT_NE(c.client->received().find("\r\nConnection: Close\r\n"), std::string::npos);
            EXPECT_EQ(Body(c.client->received()), c.corps);
        }
        ASSERT_EQ(traitement.requetes.size(), 1u) << "none but the call under way was processed";
        ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 0; }));
        traitement.requetes.clear();
    }
}

// At the bound, a caller waiting for a place when the data server is lost
// is answered as every connection made before the loss: taken beyond the
// bound, its call read and answered with the fault of a call not run.
// Callers waiting for a place when the server stops, as many as the bound
// allows, and one behind them still in the system's listening queue: each
// is answered, never reset, and none of their calls runs. At a loss of the
// data server with the fault that says so, as every connection made
// before it; at the service's own stop with the 503 of a busy server, the
// program's end too (the module goes at once, the loop never runs again),
// the journal giving the stop as the reason.
TEST_F(RouteHttp, ACallerWaitingForAPlaceAtALossIsAnsweredAsTheOthers)
{
    BorneSansDelais();
    const struct {
        const char* nom;
        TCauseInterruption cause;
        bool fin; // the program ends
    } arrets[] = {
        {"a loss of the data server", TCauseInterruption::ConnexionPerdue, false},
        {"the operator's stop", TCauseInterruption::Arret, false},
        {"the program's end", TCauseInterruption::Arret, true},
    };
    for (const auto& arret : arrets) {
        const TCauseInterruption cause = arret.cause;
        SCOPED_TRACE(arret.nom);
        // They wait 2 s at most: a round in which one was answered before
        // the stop, 2 s or more after they came while the machine held the
        // loop (see Venue), tells nothing, and is run again; one the server
        // answered early, or late of its own, is judged.
        bool rejouer = true;
        for (const auto garde = FinDeGarde(); rejouer && AvantLaGarde(garde) && !HasFatalFailure();) [&] {
            rejouer = false;
            if (!module) {
                module = std::make_unique<TFicheSvcWPrincipal>(&traitement);
                module->Journal = [this](const std::string& l) { journal.push_back(l); };
                module->IdentifiantsHttp = [this] { return attendu; };
                module->Parametres.AdresseIp = "127.0.0.1";
                module->Parametres.PortIp = 0;
                BorneSansDelais();
            }
            Demarrer();
            auto& serveur = module->ServeurHttp();
            // A room as deep as the bound.
            auto limites = serveur.limits();
            limites.waitingRoom = 3;
            serveur.setLimits(limites);
            std::vector<std::unique_ptr<RawHttpClient>> corps;
            Allure allure;
            for (int i = 0; i < 3; ++i)
                ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 512, &allure));
            std::vector<std::unique_ptr<RawHttpClient>> attente;
            const Venue venus;
            for (int i = 0; i < 4; ++i) {
                attente.push_back(std::make_unique<RawHttpClient>(Port()));
                ASSERT_TRUE(attente.back()->send(Post("<w/>", Autorise() + "SOAPAction: w\r\n")));
            }
            // As many wait as the bound allows open connections: the fourth is
            // left in the system's queue by passes of the loop that look at the
            // sockets (seen while the three still wait).
            ASSERT_TRUE(pumpUntil([&] { return FileDAttenteEcoute(Port(), true) <= 1; }));
            auto* boucle = QAbstractEventDispatcher::instance();
            for (int i = 0; i < 5; ++i)
                boucle->processEvents(QEventLoop::AllEvents);
            const int enFile = FileDAttenteEcoute(Port(), true);
            bool repondu = false;
            for (auto& k : attente) {
                k->drain();
                repondu = repondu || k->ended();
            }
            if (repondu && venus.parLaMachine(std::chrono::seconds(2))) {
                rejouer = true;
                module->ArreterServeurHttp();
                return;
            }
            ASSERT_FALSE(repondu) << "they wait for a place";
            EXPECT_EQ(enFile, 1) << "three wait, one is queued";
            ASSERT_EQ(serveur.connectionCount(), 3u);

            journal.clear();
            module->ArreterServeurHttp(cause);
            if (arret.fin)
                module.reset();
            for (std::size_t i = 0; i < attente.size(); ++i) {
                ASSERT_TRUE(attente[i]->waitClosed()) << i;
                EXPECT_FALSE(attente[i]->resetByPeer()) << i;
                if (cause == TCauseInterruption::Arret) {
                    EXPECT_EQ(StatusLine(attente[i]->received()), "HTTP/1.1 503 Service Unavailable") << i;
                    EXPECT_EQ(Body(attente[i]->received()), "503 Service Unavailable") << i;
                    continue;
                }
                EXPECT_EQ(StatusLine(attente[i]->received()), "HTTP/1.1 200 OK") << i;
                EXPECT_EQ(Body(attente[i]->received()),
                          TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteNonExecutee))
                    << i;
            }
            EXPECT_TRUE(traitement.requetes.empty());
            if (cause == TCauseInterruption::Arret) {
                // Those waiting for a place and in the queue, and the three
                // whose bodies were still coming.
                EXPECT_EQ(std::count(journal.begin(), journal.end(),
                                     "arr\xEAt du serveur : 7 connexion(s) refus\xE9" "e(s) (503), leurs demandes non "
                                     "ex\xE9" "cut\xE9" "es"),
                          1);
                for (const std::string& l : journal)
                    EXPECT_FALSE(l.find("connexions permises") != std::string::npos) << l;
                // (Still sending at their pace, after the end too.)
                for (auto& k : corps) {
                    ASSERT_TRUE(k->waitAnswer());
                    EXPECT_EQ(StatusLine(k->received()), "HTTP/1.1 503 Service Unavailable");
                }
            }
        }();
        RienJuge(rejouer, "their wait");
    }
}

// The answer of a connection beyond the bound while every open one holds a
// complete request.
const std::string Occupe = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                           "Content-Length: 23\r\nConnection: close\r\n\r\n503 Service Unavailable";

// A caller waiting for a place without a whole request (nothing sent yet,
// a part of its header, its header and a part of its body) is told at once
// that the server is busy when the service stops, at a loss of the data
// server as at the service's own stop: nothing of its request was read,
// and read on it would wait for a rest its client may never send, to be
// closed in silence at the read's time limit. The stop's line counts them.
TEST_F(RouteHttp, ACallerWaitingForAPlaceWithoutAWholeRequestIsToldAtOnceAtALossAsAtTheStop)
{
    BorneSansDelais();
    const struct {
        const char* nom;
        TCauseInterruption cause;
        // In the stop's line: the three waiting, and at the service's own
        // stop the three bodies still coming (at a loss they are read on).
        int refuses;
    } arrets[] = {
        {"a loss of the data server", TCauseInterruption::ConnexionPerdue, 3},
        {"the operator's stop", TCauseInterruption::Arret, 6},
    };
    const std::string envois[] = {"", "POST /Admin HTTP/1.1\r\nHo", EnteteCorpsLent() + std::string(100, 'x')};
    // A request not whole waits a second for a place: a round in which the
    // machine held the test half of that or more, and one of them was told
    // before the stop, tells nothing, and is run again.
    Veille veille(std::chrono::milliseconds(500));
    for (const auto& arret : arrets) {
        SCOPED_TRACE(arret.nom);
        bool rejouer = true;
        while (rejouer && !HasFatalFailure()) [&] {
            rejouer = false;
            Demarrer();
            auto& serveur = module->ServeurHttp();
            std::vector<std::unique_ptr<RawHttpClient>> corps;
            Allure allure;
            for (int i = 0; i < 3; ++i)
                ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 512, &allure));
            std::vector<std::unique_ptr<RawHttpClient>> attente;
            veille.regarder();
            for (const std::string& envoi : envois) {
                attente.push_back(std::make_unique<RawHttpClient>(Port()));
                if (!envoi.empty()) {
                    ASSERT_TRUE(attente.back()->send(envoi));
                }
            }
            const auto repondu = [&] {
                bool un = false;
                for (auto& k : attente) {
                    k->drain();
                    un = un || k->ended();
                }
                return un;
            };
            ASSERT_TRUE(pumpUntil([&] {
                veille.regarder();
                return serveur.waitingConnections() == attente.size() || repondu();
            }));
            veille.regarder();
            if (veille.reprendre(!repondu())) {
                rejouer = true;
                module->ArreterServeurHttp();
                return;
            }
            ASSERT_FALSE(repondu()) << "they wait for a place";
            ASSERT_EQ(serveur.connectionCount(), 3u);

            journal.clear();
            module->ArreterServeurHttp(arret.cause);
            // Told at once: a wait of 10 s finds one read on.
            EXPECT_TRUE(AttendreCourt(
                [&] {
                    bool tous = true;
                    for (auto& k : attente) {
                        k->drain();
                        tous = tous && k->ended();
                    }
                    return tous;
                },
                10000));
            for (std::size_t i = 0; i < attente.size(); ++i) {
                EXPECT_EQ(attente[i]->received(), Occupe) << i;
                EXPECT_FALSE(attente[i]->resetByPeer()) << i;
            }
            EXPECT_EQ(std::count(journal.begin(), journal.end(),
                                 "arr\xEAt du serveur : " + std::to_string(arret.refuses) +
                                     " connexion(s) refus\xE9" "e(s) (503), leurs demandes non ex\xE9" "cut\xE9" "es"),
                      1);
            EXPECT_TRUE(traitement.requetes.empty());
        }();
    }
}

// A caller that resets its connection while it waits for a place is gone,
// as one that resets while its call waits for its turn: its call is not
// run, and the place that comes free goes to the next caller waiting.
TEST_F(RouteHttp, ACallerThatResetsWhileWaitingForAPlaceIsNotRun)
{
    BorneSansDelais();
    // The callers still there wait 2 s at most: a round in which one was
    // told the server is busy, the place coming free 2 s or more after they
    // came while the machine held the loop (see Venue), tells nothing, and
    // is run again.
    bool rejouer = true;
    for (const auto garde = FinDeGarde(); rejouer && AvantLaGarde(garde) && !HasFatalFailure();) [&] {
        rejouer = false;
        traitement.requetes.clear();
        Demarrer();
        std::vector<std::unique_ptr<RawHttpClient>> corps;
        Allure allure;
        for (int i = 0; i < 3; ++i)
            ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 512, &allure));
        auto parti = std::make_unique<RawHttpClient>(Port());
        ASSERT_TRUE(parti->send(Post("<p/>", Autorise() + "SOAPAction: p\r\n")));
        ASSERT_TRUE(pumpUntil([&] { return FileDAttenteEcoute(Port(), true) == 0; }));
        RawHttpClient suivant(Port()), dernier(Port());
        const Venue venus;
        ASSERT_TRUE(suivant.send(Post("<s/>", Autorise() + "SOAPAction: s\r\n")));
        ASSERT_TRUE(dernier.send(Post("<d/>", Autorise() + "SOAPAction: d\r\n")));
        ASSERT_TRUE(pumpUntil([&] { return FileDAttenteEcoute(Port(), true) == 0; }));
        // Passes of the loop that look at the sockets: the room has seen both
        // requests whole (a request seen whole while a place is free takes it).
        auto* boucle = QAbstractEventDispatcher::instance();
        for (int i = 0; i < 5; ++i)
            boucle->processEvents(QEventLoop::AllEvents);
        const linger sansAttente{1, 0};
        ::setsockopt(parti->fd(), SOL_SOCKET, SO_LINGER, &sansAttente, sizeof sansAttente);
        parti.reset();
        // A body cut short: answered 400, its place comes free, and goes to the
        // first come of those still there; the next, to the other.
        allure.lacher(*corps[0]);
        corps[0].reset();
        for (RawHttpClient* k : {&suivant, &dernier})
            ASSERT_TRUE(pumpUntil([&] {
                PasseInactive();
                k->drain();
                return k->ended();
            }));
        if ((suivant.received() == Occupe || dernier.received() == Occupe) &&
            venus.parLaMachine(std::chrono::seconds(2))) {
            rejouer = true;
            module->ArreterServeurHttp();
            return;
        }
        EXPECT_EQ(suivant.received(), Reponse200("text/xml", "<r a=\"s\"><s/></r>"));
        EXPECT_EQ(dernier.received(), Reponse200("text/xml", "<r a=\"d\"><d/></r>"));
        std::vector<std::string> faites;
        for (const TRequeteHttp& r : traitement.requetes)
            faites.push_back(r.SoapAction);
        EXPECT_EQ(faites, (std::vector<std::string>{"s", "d"})) << "in the order of their coming, the reset one not run";
        module->ArreterServeurHttp();
    }();
    RienJuge(rejouer, "their wait");
}

// At the bound, a place that comes free goes to a caller whose request is
// whole in its socket before one that came earlier with part of its own:
// the whole one is answered at once, not after the part one has held the
// place a second of its pace.
TEST_F(RouteHttp, APlaceThatComesFreeGoesToAWholeRequestBeforeAnEarlierPartOfOne)
{
    BorneSansDelais();
    // Which took the place is read from the server's connections, not
    // from the clock. A round in which the loop was held past the whole
    // one's wait (told the server is busy) tells nothing, and is run again.
    Veille veille(std::chrono::milliseconds(300));
    bool rejouer = true;
    while (rejouer && !HasFatalFailure()) [&] {
        rejouer = false;
        Demarrer();
        auto& serveur = module->ServeurHttp();
        std::vector<std::unique_ptr<RawHttpClient>> corps;
        Allure allure;
        for (int i = 0; i < 3; ++i)
            ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 512, &allure));
        RawHttpClient partielle(Port());
        ASSERT_TRUE(partielle.send("GET /manuel HTTP/1.1\r\n"));
        ASSERT_TRUE(pumpUntil([&] { return FileDAttenteEcoute(Port(), true) == 0; }));
        RawHttpClient entiere(Port());
        ASSERT_TRUE(entiere.send("GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n"));
        ASSERT_TRUE(pumpUntil([&] { return FileDAttenteEcoute(Port(), true) == 0; }));
        // Passes of the loop that look at the sockets: the room has seen
        // what each sent.
        auto* boucle = QAbstractEventDispatcher::instance();
        for (int i = 0; i < 5; ++i)
            boucle->processEvents(QEventLoop::AllEvents);
        const auto placee = [&](const RawHttpClient& k) {
            for (std::size_t i = 0; i < serveur.connectionCount(); ++i)
                if (serveur.connection(i)->peerPort() == k.localPort())
                    return true;
            return false;
        };
        // A body cut short: answered 400, its place comes free. The part
        // one has a place only once the whole one has its answer (its
        // connection then gone, its place free again).
        allure.lacher(*corps[0]);
        corps[0].reset();
        bool partielleAvant = false;
        ASSERT_TRUE(AttendreCourt(
            [&] {
                veille.regarder();
                const bool avant = placee(partielle);
                entiere.drain();
                partielleAvant = avant && StatusLine(entiere.received()) != "HTTP/1.1 200 OK";
                return partielleAvant || entiere.ended();
            },
            20000));
        if (veille.reprendre(partielleAvant || entiere.received() != Occupe)) {
            rejouer = true;
            module->ArreterServeurHttp();
            return;
        }
        EXPECT_FALSE(partielleAvant) << "the part one took the place";
        ASSERT_TRUE(pumpUntil([&] {
            entiere.drain();
            return entiere.ended();
        }));
        EXPECT_EQ(StatusLine(entiere.received()), "HTTP/1.1 200 OK");
        module->ArreterServeurHttp();
    }();
}

// The service's own stop (the operator's, the program's end, a refused
// login): every caller it had accepted is answered whole, none of the calls
// run, and the journal counts them. A call waiting for its turn (held while
// the base is read again, or not) gets the stop's fault; a request whose
// header or body is still coming, or a connection that sent nothing yet,
// the 503 of a busy server, closed the lingering way; a connection kept
// alive between two requests is closed. Whether the event loop runs on
// after the stop (the windowed program's stops) or never again (the
// program ends: the module goes at once, as after SIGTERM or Quitter).
TEST_F(RouteHttp, AtTheServicesStopEveryCallerAcceptedIsAnsweredAndNoneIsRun)
{
    struct Cas {
        const char* nom;
        bool fin;     // the program ends: no loop after the stop
        bool retenue; // the base is being read again: the call waiting is held
    };
    const Cas cas[] = {
        {"the loop runs on", false, false},
        {"the loop runs on, the call held for a reload", false, true},
        {"the program ends", true, false},
        {"the program ends, the call held for a reload", true, true},
    };
    const std::string identifiants = attendu;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        if (!module) {
            module = std::make_unique<TFicheSvcWPrincipal>(&traitement);
            module->Journal = [this](const std::string& l) { journal.push_back(l); };
            module->IdentifiantsHttp = [this] { return attendu; };
            module->Parametres.AdresseIp = "127.0.0.1";
            module->Parametres.PortIp = 0;
        }
        bool suspendus = false;
        module->AppelsSuspendus = [&suspendus] { return suspendus; };
        Demarrer();
        auto& serveur = module->ServeurHttp();
        const auto connexion = [&](std::size_t i) {
            return std::static_pointer_cast<TSvcWConnexion>(serveur.connection(i));
        };
        // Kept alive between two requests (a 401 that keeps the connection).
        RawHttpClient garde(Port());
        ASSERT_TRUE(garde.send(Post("<g/>", "SOAPAction: g\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            garde.drain();
            return garde.completeAnswer() > 0;
        }));
        EXPECT_NE(garde.takeAnswer().find("Connection: keep-alive"), std::string::npos);
        // Waiting for its turn (the idle pass never comes), held when the
        // base is being read again; its next request begun behind it.
        suspendus = c.retenue;
        RawHttpClient attente(Port());
        ASSERT_TRUE(attente.send(Post("<w/>", Autorise() + "SOAPAction: w\r\n") + "POST /Admin HTTP/1.1\r\n"));
        ASSERT_TRUE(pumpUntil([&] {
            return serveur.connectionCount() == 2 && connexion(1)->EtatRequete == TSvcWConnexion::EtatCorpsRecu;
        }));
        EXPECT_EQ(connexion(1)->Retenue, c.retenue);
        // Its body still coming.
        RawHttpClient corps(Port());
        ASSERT_TRUE(corps.send(EnteteCorpsLent() + std::string(512, 'x')));
        ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 3 && connexion(2)->bodyBytesRead() == 512; }));
        // Its header still coming.
        RawHttpClient entete(Port());
        ASSERT_TRUE(entete.send("POST /Admin HTTP/1.1\r\nHost: h\r\n"));
        ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 4 && connexion(3)->peakInputBytes() > 0; }));
        // Nothing sent yet.
        RawHttpClient muet(Port());
        ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 5; }));
        journal.clear();

        module->ArreterServeurHttp();
        EXPECT_FALSE(module->ServeurActif());
        // Their clients send on, as they would before they read: what comes
        // is read and dropped, never left to reset the connection at its end.
        ASSERT_TRUE(corps.send(std::string(4096, 'x')));
        ASSERT_TRUE(attente.send("Host: h\r\n"));
        if (c.fin)
            module.reset(); // the loop does not run again before
        const std::string arret = TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteArretNonExecutee);
        const struct {
            const char* nom;
            RawHttpClient* client;
            std::string statut, corps;
        } appelants[] = {
            {"a call waiting for its turn", &attente, "HTTP/1.1 200 OK", arret},
            {"its body still coming", &corps, "HTTP/1.1 503 Service Unavailable", "503 Service Unavailable"},
            {"its header still coming", &entete, "HTTP/1.1 503 Service Unavailable", "503 Service Unavailable"},
            {"nothing sent yet", &muet, "HTTP/1.1 503 Service Unavailable", "503 Service Unavailable"},
            {"kept alive between two requests", &garde, "", ""},
        };
        for (const auto& a : appelants) {
            SCOPED_TRACE(a.nom);
            ASSERT_TRUE(a.client->waitClosed());
            EXPECT_FALSE(a.client->resetByPeer());
            EXPECT_EQ(StatusLine(a.client->received()), a.statut);
            EXPECT_EQ(Body(a.client->received()), a.corps);
            // No reset behind the end either (the server gone, at the
            // program's end): what it received was all read.
            int erreur = 0;
            socklen_t taille = sizeof erreur;
            ASSERT_EQ(::getsockopt(a.client->fd(), SOL_SOCKET, SO_ERROR, &erreur, &taille), 0);
            EXPECT_EQ(erreur, 0) << std::strerror(erreur);
        }
        EXPECT_TRUE(traitement.requetes.empty()) << "no call was run";
        const auto ligne = [&](const std::string& debut) {
            return std::count_if(journal.begin(), journal.end(),
                                 [&](const std::string& l) { return l.starts_with(debut); });
        };
        EXPECT_EQ(ligne("faute pour 127.0.0.1 (w) : " + std::string(TFicheSvcWPrincipal::TexteArretNonExecutee)), 1);
        EXPECT_EQ(ligne("arr\xEAt du serveur : 3 connexion(s) refus\xE9" "e(s) (503), leurs demandes non ex\xE9"
                        "cut\xE9" "es"),
                  1);
        EXPECT_EQ(ligne("connexions refus\xE9" "es (503) : "), 0) << "the stop is the reason, not the bound";
        EXPECT_EQ(ligne("appels lib\xE9r\xE9s \xE0 l'arr\xEAt du serveur : 1 retenus pendant "), c.retenue ? 1 : 0);
        if (module) {
            ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 0; }));
        }
        journal.clear();
    }
}

// What a call's requests to the data server were is its own: a call after
// it starts from none, and a request noted while no call is processed
// counts for nobody.
TEST_F(RouteHttp, TheRequestsOfACallAreCountedForItAlone)
{
    module->Parametres.DiffererTraitementSoap = false;
    Demarrer();
    module->NoterDemandeServeur(TIssueDemandeServeur::SansReponse);
    traitement.surSoap = [&](const TRequeteHttp& r) {
        if (r.SoapAction == "premier")
            module->NoterDemandeServeur(TIssueDemandeServeur::SansReponse);
        else
            module->ArreterServeurHttp(TCauseInterruption::ConnexionPerdue);
        return "<" + r.SoapAction + "/>";
    };
    EXPECT_EQ(Body(Echanger(Post("<p/>", Autorise() + "SOAPAction: premier\r\n"))), "<premier/>");
    RawHttpClient second(Port());
    ASSERT_TRUE(second.send(Post("<s/>", Autorise() + "SOAPAction: second\r\n")));
    ASSERT_TRUE(second.waitClosed());
    EXPECT_EQ(Body(second.received()), "<second/>") << "it made no request: its own answer";
}

TEST_F(RouteHttp, ProcessingFailureGivesAnEscapedFallbackFaultAndFreesTheRoad)
{
    module->Parametres.DiffererTraitementSoap = false;
    module->Parametres.UniquementTypesSimples = true;
    Demarrer();
    traitement.surSoap = [](const TRequeteHttp& r) -> std::string {
        if (r.SoapAction == "panne")
            throw std::runtime_error("a < b & \x80");
        return "<ok/>";
    };
    const std::string faute = Echanger(Post("<e/>", Autorise() + "SOAPAction: panne\r\n"));
    EXPECT_EQ(StatusLine(faute), "HTTP/1.1 200 OK");
    EXPECT_NE(faute.find("Content-Type: text/xml; charset=iso-8859-1\r\n"), std::string::npos);
    EXPECT_NE(Body(faute).find("<faultstring>a &lt; b &amp; &#8364;</faultstring>"), std::string::npos);
    EXPECT_TRUE(Body(faute).starts_with("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<soapenv:Envelope"));
    EXPECT_FALSE(module->RequeteEnTraitement());
    // The plain-types rewrite applies to answers.
    EXPECT_EQ(Body(Echanger(Post("<e/>", Autorise() + "SOAPAction: x\r\n"))), "simple:<ok/>");
}

// The server holds `n` connections, each with a whole request waiting for
// the idle pass.
bool AppelsEnAttente(TFicheSvcWPrincipal& module, std::size_t n)
{
    auto& serveur = module.ServeurHttp();
    if (serveur.connectionCount() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::static_pointer_cast<TSvcWConnexion>(serveur.connection(i))->EtatRequete !=
            TSvcWConnexion::EtatCorpsRecu)
            return false;
    return true;
}

void RouteHttp::RetenirAppels(std::vector<std::unique_ptr<RawHttpClient>>& appels, int n, const std::string& entete)
{
    for (int i = 0; i < n; ++i) {
        appels.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(
            appels.back()->send(Post("<a/>", Autorise() + "SOAPAction: a" + std::to_string(i) + "\r\n" + entete)));
    }
    ASSERT_TRUE(pumpUntil([this, n] { return AppelsEnAttente(*module, static_cast<std::size_t>(n)); }));
}

// At the bound, callers waiting for a place are told the server is busy
// as soon as none can come free: here when the last place reading a
// request has it whole, beside two calls held while the base is read
// again, none of whose clients keeps its connection (a kept-alive one
// would give its place once answered and idle). Calls only waiting for
// their turn give their places once answered: see RouteHttpPlaces.
TEST_F(RouteHttp, CallersWaitingForAPlaceAreToldAtOnceWhenNoneCanComeFree)
{
    BorneSansDelais();
    module->AppelsSuspendus = [] { return true; };
    // A round in which the loop was held between two looks of the test
    // tells nothing of when they were told, and is run again, while the
    // hang guard allows.
    Veille veille(std::chrono::milliseconds(300));
    bool rejouer = true;
    while (rejouer && !HasFatalFailure()) [&] {
        rejouer = false;
        Demarrer();
        std::vector<std::unique_ptr<RawHttpClient>> appels;
        ASSERT_NO_FATAL_FAILURE(RetenirAppels(appels, 2, "Connection: close\r\n"));
        RawHttpClient corps(Port());
        const std::string reste(88, 'x');
        ASSERT_TRUE(corps.send("POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() +
                               "SOAPAction: c\r\nConnection: close\r\nContent-Length: 600\r\n\r\n" +
                               std::string(512, 'x')));
        ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == 3; }));
        RawHttpClient attente(Port());
        ASSERT_TRUE(attente.send("GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n"));
        ASSERT_TRUE(pumpUntil([&] { return FileDAttenteEcoute(Port(), true) == 0; }));
        ASSERT_TRUE(corps.send(reste));
        const auto entier = std::chrono::steady_clock::now();
        veille.regarder();
        ASSERT_TRUE(AttendreCourt(
            [&] {
                veille.regarder();
                attente.drain();
                return attente.ended();
            },
            20000));
        const auto delai = std::chrono::steady_clock::now() - entier;
        if (veille.reprendre(delai < std::chrono::seconds(1))) {
            rejouer = true;
            module->ArreterServeurHttp();
            return;
        }
        EXPECT_EQ(attente.received(), Occupe);
        EXPECT_LT(delai, std::chrono::seconds(1)) << "told at the end of its wait";
        EXPECT_TRUE(AppelsEnAttente(*module, 3));
        module->ArreterServeurHttp();
    }();
}

// Whatever throws on the road of a request, before its answer has begun,
// leaves its caller neither waiting nor holding the road: a plain 500 that
// closes, the exception still in the operator's log, and the next request
// served. Through a handler of the server (a document that cannot be
// built), the idle pass (the fallback fault's own log line fails), and the
// end of a reading done ahead (its failure's log line fails).
TEST_F(RouteHttp, AFailureBeforeTheAnswerGivesA500ThatClosesAndTheNextRequestIsServed)
{
    const std::string erreur500 = "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\n"
                                  "Content-Length: 25\r\nConnection: close\r\n\r\n500 Internal Server Error";
    std::vector<std::string> vues;
    MessageLoop::setExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            vues.emplace_back(x.what());
        }
    });
    bool journalEnPanne = false;
    module->Journal = [&](const std::string& l) {
        if (journalEnPanne && l.starts_with("faute"))
            throw std::runtime_error("journal en panne");
        journal.push_back(l);
    };
    traitement.surSoap = [](const TRequeteHttp& r) -> std::string {
        if (r.SoapAction == "panne")
            throw std::runtime_error("panne");
        return "<ok/>";
    };
    Demarrer();

    traitement.documentsEnPanne = true;
    EXPECT_EQ(Echanger("GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n"), erreur500);
    EXPECT_EQ(vues, std::vector<std::string>{"document en panne"});
    traitement.documentsEnPanne = false;
    EXPECT_EQ(Body(Echanger("GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n")), "<html>manuel</html>");

    journalEnPanne = true;
    vues.clear();
    {
        RawHttpClient c(Port());
        ASSERT_TRUE(c.send(Post("<e/>", Autorise() + "SOAPAction: panne\r\n")));
        ASSERT_TRUE(pumpUntil([&] { return PasseInactive(); }));
        ASSERT_TRUE(c.waitClosed());
        EXPECT_EQ(c.received(), erreur500);
    }
    EXPECT_EQ(vues, std::vector<std::string>{"journal en panne"});
    EXPECT_FALSE(module->RequeteEnTraitement());
    journalEnPanne = false;

    // What waits for the end of a call fails after its answer: the idle
    // pass still counts the call, ends as any other, and the next call
    // waiting is processed at the next pass.
    vues.clear();
    int finsDePasse = 0;
    module->ApresRequetesDifferees = [&] { ++finsDePasse; };
    traitement.surSoap = [this](const TRequeteHttp& r) -> std::string {
        if (r.SoapAction == "suite")
            module->ApresTraitementEnCours([] { throw std::runtime_error("suite en panne"); });
        return "<ok/>";
    };
    {
        RawHttpClient c1(Port()), c2(Port());
        ASSERT_TRUE(c1.send(Post("<e/>", Autorise() + "SOAPAction: suite\r\n")));
        ASSERT_TRUE(c2.send(Post("<e/>", Autorise() + "SOAPAction: x\r\n")));
        ASSERT_TRUE(pumpUntil([&] { return AppelsEnAttente(*module, 2); }));
        EXPECT_TRUE(PasseInactive());
        EXPECT_EQ(finsDePasse, 1);
        EXPECT_EQ(vues, std::vector<std::string>{"suite en panne"});
        EXPECT_TRUE(PasseInactive());
        ASSERT_TRUE(c1.waitAnswer());
        ASSERT_TRUE(c2.waitAnswer());
        EXPECT_EQ(Body(c1.takeAnswer()), "<ok/>");
        EXPECT_EQ(Body(c2.takeAnswer()), "<ok/>");
    }
    module->ApresRequetesDifferees = nullptr;
    {
        RawHttpClient c(Port());
        ASSERT_TRUE(c.send(Post("<e/>", Autorise() + "SOAPAction: x\r\n")));
        ASSERT_TRUE(pumpUntil([&] { return PasseInactive(); }));
        ASSERT_TRUE(c.waitAnswer());
        EXPECT_EQ(Body(c.takeAnswer()), "<ok/>");
    }

    traitement.lectureAnticipee = true;
    traitement.lectureEnPanne = true;
    journalEnPanne = true;
    vues.clear();
    {
        RawHttpClient c(Port());
        ASSERT_TRUE(c.send(Post(std::string(TFicheSvcWPrincipal::SeuilLectureAnticipee, 'x'),
                                Autorise() + "SOAPAction: grand\r\n")));
        ASSERT_TRUE(c.waitClosed());
        EXPECT_EQ(c.received(), erreur500);
    }
    EXPECT_EQ(vues, std::vector<std::string>{"journal en panne"});
    ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == 0; }));
    MessageLoop::setExceptionHandler(nullptr);
}

// At the bound, while every place is held by a connection still within its
// pace, a newcomer waits for a place at most 1 s for its request to be
// whole, and 2 s with its request whole: then it is told the server is
// busy. Both come together: the one whose request is not whole is answered
// first, the other while it waits still.
TEST_F(RouteHttp, ACallerWaitsForAPlaceOneSecondForItsRequestAndTwoWithIt)
{
    BorneSansDelais();
    // Their answers come a second apart: seen together, they were told in
    // one look, unless the loop was held between two looks of the test (a
    // busy machine): such a round tells nothing of their order, and is run
    // again.
    Veille veille(std::chrono::milliseconds(500));
    bool rejouer = true;
    while (rejouer && !HasFatalFailure()) [&] {
        rejouer = false;
        journal.clear();
        Demarrer();
        auto& serveur = module->ServeurHttp();
        std::vector<std::unique_ptr<RawHttpClient>> corps;
        Allure allure;
        for (int i = 0; i < 3; ++i)
            ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 512, &allure));
        RawHttpClient entiere(Port()), partielle(Port());
        ASSERT_TRUE(entiere.send(Post("<w/>", Autorise() + "SOAPAction: w\r\n")));
        ASSERT_TRUE(partielle.send("GET /manuel HTTP/1.1\r\n"));
        // Each within seconds of its wait.
        veille.regarder();
        ASSERT_TRUE(AttendreCourt(
            [&] {
                veille.regarder();
                entiere.drain();
                partielle.drain();
                return entiere.ended() || partielle.ended();
            },
            10000));
        if (veille.reprendre(!(entiere.ended() && partielle.ended()))) {
            rejouer = true;
            module->ArreterServeurHttp();
            return;
        }
        EXPECT_TRUE(partielle.ended());
        EXPECT_FALSE(entiere.ended()) << "its wait is the longer";
        EXPECT_EQ(partielle.received(), Occupe);
        ASSERT_TRUE(AttendreCourt(
            [&] {
                entiere.drain();
                return entiere.ended();
            },
            10000));
        EXPECT_EQ(entiere.received(), Occupe);
        EXPECT_TRUE(traitement.requetes.empty());
        EXPECT_EQ(serveur.connectionCount(), 3u);
        // The journal says why each was refused: the request not whole
        // in its second, the bound for the whole one.
        const auto lignes = [this](const std::string& debut) {
            return std::count_if(journal.begin(), journal.end(),
                                 [&](const std::string& l) { return l.starts_with(debut); });
        };
        const std::string borne = "connexions refus\xE9" "es (503) : les 3 connexions permises sont ouvertes";
        EXPECT_EQ(lignes(borne + " ou r\xE9serv\xE9" "es un instant, leur requ\xEAte n'\xE9" "tait pas compl\xE8" "te dans "
                                 "le d\xE9lai accord\xE9"),
                  1);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), borne), 1);
        module->ArreterServeurHttp();
    }();
}

// At the bound, connections lingering after their answers (their clients
// still sending bodies the service did not read) give their places to
// newcomers at once, though they linger longer than a newcomer waits: each
// lingering client still reads its answer whole, and ends when it chooses.
TEST_F(RouteHttp, ConnectionsLingeringAfterTheirAnswersGiveTheirPlacesAtOnce)
{
    module->Parametres.ConnexionsMaximum = 3;
    Demarrer();
    auto& serveur = module->ServeurHttp();
    auto limites = serveur.limits();
    limites.lingerMs = qztest::DelaiGardeMs;
    serveur.setLimits(limites);
    // Refused at their header (no SOAPAction: 501), their bodies follow.
    std::vector<std::unique_ptr<RawHttpClient>> refuses;
    for (int i = 0; i < 3; ++i) {
        refuses.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(refuses.back()->send("POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() +
                                         "Content-Length: 100000\r\n\r\n" + std::string(1000, 'x')));
        ASSERT_TRUE(pumpUntil([&] { return refuses.back()->closedByPeer(); }));
        ASSERT_TRUE(refuses.back()->send(std::string(1000, 'x')));
    }
    ASSERT_EQ(serveur.connectionCount(), 3u);
    RawHttpClient k(Port());
    ASSERT_TRUE(k.send("GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_TRUE(AttendreCourt(
        [&] {
            k.drain();
            return k.ended();
        },
        10000));
    EXPECT_EQ(StatusLine(k.received()), "HTTP/1.1 200 OK");
    // Each sends more, then ends its side: read and dropped, then closed
    // (never closed on what they send, which would reset the connection).
    for (auto& r : refuses) {
        ASSERT_TRUE(r->send(std::string(1000, 'x')));
        EXPECT_TRUE(r->received().starts_with("HTTP/1.1 501 ")) << r->received();
        ::shutdown(r->fd(), SHUT_WR);
    }
    for (auto& r : refuses) {
        ASSERT_TRUE(pumpUntil([&] {
            tcp_info etat{};
            socklen_t n = sizeof etat;
            return ::getsockopt(r->fd(), IPPROTO_TCP, TCP_INFO, &etat, &n) == 0 && etat.tcpi_state == TCP_CLOSE;
        }));
        // A reset in its state (a peer that closed on bytes sent after its
        // end of data) leaves an error: a reset, or a broken pipe.
        int erreur = 0;
        socklen_t n = sizeof erreur;
        ::getsockopt(r->fd(), SOL_SOCKET, SO_ERROR, &erreur, &n);
        EXPECT_EQ(erreur, 0) << std::strerror(erreur);
    }
    refuses.clear();
    module->ArreterServeurHttp();
}

// At the bound, a call whose client waits for leave to send its body
// ("Expect: 100-continue") is whole for the waiting room with its header:
// it takes the place of a connection that falls behind its pace while it
// waits, is told "100 Continue" as off the bound, then sends its body and
// is answered.
TEST_F(RouteHttp, ACallerWaitingForLeaveToSendItsBodyTakesAPlaceAtTheBound)
{
    BorneSansDelais();
    Demarrer();
    auto& serveur = module->ServeurHttp();
    // Two bodies within their pace for longer than the test takes, and one
    // silent after its header: behind its pace a second after.
    std::vector<std::unique_ptr<RawHttpClient>> corps;
    Allure allure;
    ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 512, &allure));
    ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 512, &allure));
    ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 0));
    ASSERT_TRUE(pumpUntil([&] { return serveur.connection(2)->peakInputBytes() >= EnteteCorpsLent().size(); }));
    // It comes while every place is within its pace: it waits for one.
    RawHttpClient k(Port());
    const std::string corpsAppel = "<e/>";
    ASSERT_TRUE(k.send("POST /Admin HTTP/1.1\r\nHost: h\r\nContent-Type: text/xml\r\n" + Autorise() +
                       "SOAPAction: e\r\nExpect: 100-continue\r\nContent-Length: " +
                       std::to_string(corpsAppel.size()) + "\r\n\r\n"));
    const std::string continuer = "HTTP/1.1 100 Continue\r\n\r\n";
    ASSERT_TRUE(pumpUntil([&] {
        k.drain();
        return k.received().size() >= continuer.size() || k.ended();
    }));
    ASSERT_EQ(k.received(), continuer);
    ASSERT_TRUE(k.send(corpsAppel));
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        k.drain();
        return k.ended();
    }));
    EXPECT_EQ(k.received(), continuer + Reponse200("text/xml", "<r a=\"e\"><e/></r>"));
    // Its place was made before it was read: the one pushed out has its
    // answer by now, the silent one.
    ASSERT_TRUE(AttendreCourt([&] {
        return std::any_of(corps.begin(), corps.end(), [](const auto& b) { return b->closedByPeer(); });
    }, 20000));
    EXPECT_EQ(corps[2]->received(), Occupe) << "pushed out";
    EXPECT_FALSE(corps[0]->closedByPeer());
    EXPECT_FALSE(corps[1]->closedByPeer());
    module->ArreterServeurHttp();
}

// At the bound, the bytes of a body that came with its header count toward
// the body's pace: a body whose first KiB came with the header (2 s of the
// pace, the most a burst buys) keeps its place 2 s, though a newcomer that
// comes after 1 s waits for one; then it gives its place to the newcomer.
TEST_F(RouteHttp, BodyBytesThatCameWithTheHeaderCountTowardTheBodysPace)
{
    BorneSansDelais();
    Demarrer();
    auto& serveur = module->ServeurHttp();
    std::vector<std::unique_ptr<RawHttpClient>> corps;
    Allure allure;
    ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 512, &allure));
    ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 512, &allure));
    // Its pace is reckoned from when the server read it, after this.
    const auto envoi = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 1024));
    ASSERT_TRUE(pumpUntil([&] { return serveur.connection(2)->bodyBytesRead() >= 1024; }));
    ASSERT_TRUE(pumpUntil([&] { return std::chrono::steady_clock::now() - envoi >= std::chrono::milliseconds(1200); }));
    RawHttpClient k(Port());
    ASSERT_TRUE(k.send("GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n"));
    // It has its answer, or the 503, within the 2 s a newcomer waits.
    ASSERT_TRUE(AttendreCourt(
        [&] {
            k.drain();
            return k.ended();
        },
        20000));
    ASSERT_EQ(StatusLine(k.received()), "HTTP/1.1 200 OK");
    ASSERT_TRUE(AttendreCourt([&] {
        return std::any_of(corps.begin(), corps.end(), [](const auto& b) { return b->closedByPeer(); });
    }, 20000));
    const auto poussee = std::chrono::steady_clock::now() - envoi;
    EXPECT_EQ(corps[2]->received(), Occupe) << "pushed out";
    EXPECT_GE(poussee, std::chrono::seconds(2)) << "its burst bought it 2 s";
    EXPECT_FALSE(corps[0]->closedByPeer());
    EXPECT_FALSE(corps[1]->closedByPeer());
    module->ArreterServeurHttp();
}

// At the bound, a connection that reads its request within its pace, but
// without progress (a whole header, every KiB) for longer than the header's
// deadline, gives its place to a newcomer: here a body at 600 bytes a
// second, above the pace, a KiB every 1.7 s against a deadline of 1 s. The
// bodies that make progress keep their places.
TEST_F(RouteHttp, AtTheBoundABodyWithinItsPaceButWithoutProgressPastTheHeaderDeadlineGivesWay)
{
    BorneSansDelais();
    module->Parametres.DelaiEnteteMs = 1000;
    Demarrer();
    auto& serveur = module->ServeurHttp();
    Veille veille(std::chrono::milliseconds(500));
    for (int essai = 1;; ++essai) {
        SCOPED_TRACE(essai);
        std::vector<std::unique_ptr<RawHttpClient>> corps;
        // From a thread of their own, as remote clients: 2 KiB every 250 ms
        // for two, 30 bytes every 50 ms for the third.
        qztest::SteadySender regulier;
        for (int i = 0; i < 3; ++i) {
            ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 1024));
            regulier.add(corps.back()->fd(), i < 2 ? qztest::SteadySender::Pace{8192, std::chrono::milliseconds(250)}
                                                   : qztest::SteadySender::Pace{600, std::chrono::milliseconds(50)});
        }
        auto k = std::make_unique<RawHttpClient>(Port());
        ASSERT_TRUE(k->send("GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n"));
        // It has its answer, or the 503, within the 2 s a newcomer waits.
        ASSERT_TRUE(AttendreCourt(
            [&] {
                veille.regarder();
                k->drain();
                return k->ended();
            },
            20000));
        ASSERT_TRUE(AttendreCourt([&] {
            veille.regarder();
            return std::any_of(corps.begin(), corps.end(), [](const auto& b) { return b->closedByPeer(); });
        }, 20000));
        if (veille.reprendre(StatusLine(k->received()) == "HTTP/1.1 200 OK" && corps[2]->received() == Occupe &&
                                 !corps[0]->closedByPeer() && !corps[1]->closedByPeer(),
                             regulier.longestHeld())) {
            // The row again, on connections of its own.
            for (const auto& b : corps)
                regulier.remove(b->fd());
            corps.clear();
            k.reset();
            ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 0; }));
            continue;
        }
        ASSERT_EQ(StatusLine(k->received()), "HTTP/1.1 200 OK");
        EXPECT_EQ(corps[2]->received(), Occupe) << "pushed out";
        EXPECT_FALSE(corps[0]->closedByPeer());
        EXPECT_FALSE(corps[1]->closedByPeer());
        break;
    }
    module->ArreterServeurHttp();
}

// At the bound, of the connections behind their pace the one furthest
// behind gives its place, whatever their order: here one silent since it
// connected (1 s of pace), after one whose header came with a KiB of its
// body (2 s).
TEST_F(RouteHttp, AtTheBoundTheConnectionFurthestBehindItsPaceGivesWayFirst)
{
    BorneSansDelais();
    Demarrer();
    auto& serveur = module->ServeurHttp();
    std::vector<std::unique_ptr<RawHttpClient>> corps;
    Allure allure;
    ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 512, &allure));
    ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps, 1024));
    ASSERT_TRUE(pumpUntil([&] { return serveur.connection(1)->bodyBytesRead() >= 1024; }));
    const auto lu = std::chrono::steady_clock::now();
    auto muette = std::make_unique<RawHttpClient>(Port());
    ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 3; }));
    // Both behind their pace by then, the silent one the furthest.
    ASSERT_TRUE(pumpUntil([&] { return std::chrono::steady_clock::now() - lu > std::chrono::milliseconds(2100); }));
    RawHttpClient k(Port());
    ASSERT_TRUE(k.send("GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_TRUE(AttendreCourt(
        [&] {
            k.drain();
            return k.ended();
        },
        20000));
    ASSERT_EQ(StatusLine(k.received()), "HTTP/1.1 200 OK");
    ASSERT_TRUE(AttendreCourt(
        [&] { return muette->closedByPeer() || corps[0]->closedByPeer() || corps[1]->closedByPeer(); }, 20000));
    EXPECT_EQ(muette->received(), Occupe) << "pushed out";
    EXPECT_FALSE(corps[0]->closedByPeer());
    EXPECT_FALSE(corps[1]->closedByPeer());
    module->ArreterServeurHttp();
}

// At the bound, a kept-alive connection waiting for its next request, idle
// past the header's deadline with nothing of that request in its socket,
// gives its place to a newcomer: closed at once, without a 503 (its client
// opens another, as after any close of an idle connection), never reset.
TEST_F(RouteHttp, AtTheBoundAKeptAliveConnectionIdlePastTheHeaderDeadlineIsClosedWithoutA503)
{
    BorneSansDelais();
    Demarrer();
    auto& serveur = module->ServeurHttp();
    Veille veille(std::chrono::milliseconds(500));
    for (int essai = 1;; ++essai) {
        SCOPED_TRACE(essai);
        std::vector<std::unique_ptr<RawHttpClient>> corps;
        // From a thread of their own, as remote clients: progress every 125 ms.
        qztest::SteadySender regulier;
        for (int i = 0; i < 2; ++i) {
            ASSERT_NO_FATAL_FAILURE(OccuperPlace(corps));
            regulier.add(corps.back()->fd(), {8192, std::chrono::milliseconds(250)});
        }
        // Kept alive as long as the test takes; the deadline the bound reads
        // is a second.
        auto limites = serveur.limits();
        limites.keepAliveTimeoutMs = qztest::DelaiGardeMs;
        limites.headerTimeoutMs = 1000;
        serveur.setLimits(limites);
        auto garde = std::make_unique<RawHttpClient>(Port());
        ASSERT_TRUE(garde->send(Post("<g/>", "SOAPAction: g\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            veille.regarder();
            PasseInactive();
            garde->drain();
            return garde->completeAnswer() > 0 || garde->ended();
        }));
        ASSERT_EQ(StatusLine(garde->takeAnswer()), "HTTP/1.1 401 Unauthorized");
        const auto repondu = std::chrono::steady_clock::now();
        ASSERT_TRUE(pumpUntil([&] {
            veille.regarder();
            return std::chrono::steady_clock::now() - repondu > std::chrono::milliseconds(1200);
        }));
        auto servi = std::make_unique<RawHttpClient>(Port());
        ASSERT_TRUE(servi->send("GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n"));
        ASSERT_TRUE(AttendreCourt(
            [&] {
                veille.regarder();
                servi->drain();
                return servi->ended();
            },
            20000));
        ASSERT_TRUE(AttendreCourt(
            [&] {
                veille.regarder();
                return garde->closedByPeer() || corps[0]->closedByPeer() || corps[1]->closedByPeer();
            },
            20000));
        if (veille.reprendre(StatusLine(servi->received()) == "HTTP/1.1 200 OK" && garde->closedByPeer() &&
                                 !corps[0]->closedByPeer() && !corps[1]->closedByPeer(),
                             regulier.longestHeld())) {
            // The row again, on connections of its own.
            for (const auto& b : corps)
                regulier.remove(b->fd());
            corps.clear();
            garde.reset();
            servi.reset();
            ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 0; }));
            continue;
        }
        ASSERT_EQ(StatusLine(servi->received()), "HTTP/1.1 200 OK");
        EXPECT_EQ(garde->received(), "") << "closed without an answer";
        EXPECT_FALSE(garde->resetByPeer());
        EXPECT_FALSE(corps[0]->closedByPeer());
        EXPECT_FALSE(corps[1]->closedByPeer());
        break;
    }
    module->ArreterServeurHttp();
}

TEST_F(RouteHttp, StalledConnectionsCloseAndASurplusIsRefusedOnlyWhenEveryRequestIsComplete)
{
    module->Parametres.DelaiLectureMs = 100;
    module->Parametres.DelaiEnteteMs = 100;
    module->Parametres.ConnexionsMaximum = 2;
    bool suspendus = true;
    module->AppelsSuspendus = [&] { return suspendus; };
    Demarrer();
    // Two complete requests held while the base is read again fill the
    // server, their clients ending their connections with their answers: a
    // third connection is told so at once (503, then the end of the
    // connection, whether its request came before or after), and theirs
    // are still answered once let go. (Requests only waiting for their
    // turn give their places once answered: a newcomer waits for one.)
    RawHttpClient a(Port());
    ASSERT_TRUE(a.send(Post("<a/>", Autorise() + "SOAPAction: a\r\nConnection: close\r\n")));
    RawHttpClient b(Port());
    ASSERT_TRUE(b.send(Post("<b/>", Autorise() + "SOAPAction: b\r\nConnection: close\r\n")));
    ASSERT_TRUE(pumpUntil([this] { return AppelsEnAttente(*module, 2); }));
    RawHttpClient surplus(Port());
    EXPECT_TRUE(surplus.waitClosed());
    EXPECT_EQ(surplus.received(), Occupe);
    EXPECT_FALSE(surplus.resetByPeer());
    // Refused when taken, not kept waiting for a place: the places that
    // come free next are not its.
    RawHttpClient surplusAvecRequete(Port());
    ASSERT_TRUE(surplusAvecRequete.send(Post("<c/>", Autorise() + "SOAPAction: c\r\n")));
    ASSERT_TRUE(pumpUntil([&] { return FileDAttenteEcoute(Port(), true) == 0; }));
    suspendus = false;
    EXPECT_TRUE(PasseInactive());
    EXPECT_TRUE(PasseInactive());
    ASSERT_TRUE(a.waitAnswer());
    EXPECT_EQ(Body(a.takeAnswer()), "<r a=\"a\"><a/></r>");
    ASSERT_TRUE(b.waitAnswer());
    EXPECT_EQ(Body(b.takeAnswer()), "<r a=\"b\"><b/></r>");
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return surplusAvecRequete.closedByPeer();
    }));
    EXPECT_EQ(surplusAvecRequete.received(), Occupe);
    EXPECT_FALSE(surplusAvecRequete.resetByPeer());

    // A header that stops half-way and a connection that sends nothing are
    // told so at the header's deadline (408), then closed.
    RawHttpClient lent(Port());
    ASSERT_TRUE(lent.send("GET /wsdl HTTP/1.1\r\nHo"));
    RawHttpClient inactif(Port());
    EXPECT_TRUE(lent.waitClosed());
    EXPECT_TRUE(inactif.waitClosed());
    EXPECT_EQ(StatusLine(lent.received()), "HTTP/1.1 408 Request Timeout");
    EXPECT_EQ(StatusLine(inactif.received()), "HTTP/1.1 408 Request Timeout");
    ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 0; }));
    // A body that trickles in is dropped like a stalled one.
    RawHttpClient goutte(Port());
    ASSERT_TRUE(goutte.send("POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() +
                            "SOAPAction: a\r\nContent-Length: 100000\r\n\r\n"));
    EXPECT_TRUE(pumpUntil([&] { goutte.send("x"); qztest::pumpEvents(10); return goutte.closedByPeer(); }, qztest::DelaiGardeMs));
    // An open idle connection does not hold up another one. (Its header's
    // deadline may close it first on a machine that leaves this process
    // waiting: the road of the other one is the same.)
    RawHttpClient ouvert(Port());
    ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == 1 || ouvert.closedByPeer(); }));
    EXPECT_EQ(StatusLine(Echanger("GET / HTTP/1.1\r\nHost: h\r\n\r\n")), "HTTP/1.1 200 OK");
}

// Connections that wait together in the listening queue while the server
// has one place left: the first takes it, the others are told the server
// is busy. None is closed, unread, to make room for one that came with it
// (its request, already sent, would be lost without a word).
TEST_F(RouteHttp, ConnectionsTakenTogetherAtTheBoundAreNeverClosedUnreadForOneAnother)
{
    module->Parametres.ConnexionsMaximum = 3;
    Demarrer();
    // Two places taken by calls waiting for the idle pass.
    RawHttpClient a(Port()), b(Port());
    ASSERT_TRUE(a.send(Post("<a/>", Autorise() + "SOAPAction: a\r\n")));
    ASSERT_TRUE(b.send(Post("<b/>", Autorise() + "SOAPAction: b\r\n")));
    ASSERT_TRUE(pumpUntil([this] { return AppelsEnAttente(*module, 2); }));
    // The queue is taken whole at a signal once 10 ms have gone by since a
    // look found it empty (before, one connection a signal): the three
    // below then come in one look, as a burst does.
    const auto vu = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return std::chrono::steady_clock::now() - vu > std::chrono::milliseconds(20); }));
    std::vector<std::unique_ptr<RawHttpClient>> venus;
    for (int i = 0; i < 3; ++i) {
        venus.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(venus.back()->send(Post("<c/>", Autorise() + "SOAPAction: c" + std::to_string(i) + "\r\n")));
    }
    // Taken in one look: the last place to the first, and the two others
    // refused at once (no idle pass meanwhile: nobody's answer frees one).
    ASSERT_TRUE(pumpUntil([&] {
        int fins = 0;
        for (const auto& venu : venus) {
            venu->drain();
            fins += venu->ended();
        }
        return fins == 2 && module->ServeurHttp().connectionCount() == 3;
    }));
    EXPECT_EQ(venus[1]->received(), Occupe);
    EXPECT_EQ(venus[2]->received(), Occupe);
    // The calls holding a place are answered.
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        for (RawHttpClient* c : {&a, &b, venus[0].get()})
            c->drain();
        return a.ended() && b.ended() && venus[0]->ended();
    }));
    EXPECT_EQ(venus[0]->received(), Reponse200("text/xml", "<r a=\"c0\"><c/></r>"));
    EXPECT_EQ(Body(a.received()), "<r a=\"a\"><a/></r>");
    EXPECT_EQ(Body(b.received()), "<r a=\"b\"><b/></r>");
    EXPECT_EQ(traitement.requetes.size(), 3u);
}

TEST_F(RouteHttp, AHeaderHasAShortDeadlineOfItsOwnFirstOrKeptAlive)
{
    // Bytes that keep coming do not extend it; the body's time limit is
    // another, longer one. Past it, the client is told so (408), then the
    // lingering close; the journal counts them with the other refusals.
    module->Parametres.DelaiEnteteMs = 50;
    module->Parametres.DelaiLectureMs = 600000;
    Demarrer();
    const std::string Delai = "HTTP/1.1 408 Request Timeout\r\nContent-Type: text/plain\r\nContent-Length: 19\r\n"
                              "Connection: close\r\n\r\n408 Request Timeout";
    for (const char* debut : {"", "GET /wsdl HTTP/1.1\r\nX-Long: "}) {
        SCOPED_TRACE(debut);
        RawHttpClient goutte(Port());
        ASSERT_TRUE(goutte.send(debut));
        EXPECT_TRUE(pumpUntil([&] {
            if (*debut)
                goutte.send("a");
            goutte.drain();
            return goutte.closedByPeer();
        }));
        ASSERT_EQ(goutte.received(), Delai) << "no 408: its line in the journal is not waited for";
        EXPECT_FALSE(goutte.resetByPeer());
    }
    ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 0; }));
    EXPECT_TRUE(pumpUntil([&] {
        return std::any_of(journal.begin(), journal.end(),
                           [](const std::string& l) { return l.find("(408)") != std::string::npos; });
    })) << ::testing::PrintToString(journal);

    // On a kept-alive connection the next header has the same deadline,
    // from its first byte. The first request goes with the connection: it
    // is read in the turn that accepts it, within its header's deadline
    // however busy the machine.
    RawHttpClient c(Port());
    ASSERT_TRUE(c.send(Post("<e/>", "SOAPAction: a\r\n")));
    auto connexion = SeuleConnexion();
    ASSERT_TRUE(connexion);
    ASSERT_TRUE(pumpUntil([&] { return connexion->EtatRequete == TSvcWConnexion::EtatCorpsRecu; }));
    EXPECT_TRUE(PasseInactive());
    ASSERT_TRUE(c.waitAnswer());
    EXPECT_EQ(StatusLine(c.takeAnswer()), "HTTP/1.1 401 Unauthorized");
    ASSERT_FALSE(c.closedByPeer());
    ASSERT_TRUE(c.send("POST /Admin HTTP/1.1\r\nX-Long: "));
    EXPECT_TRUE(pumpUntil([&] {
        c.send("a");
        c.drain();
        return c.closedByPeer();
    }));
    EXPECT_EQ(c.received(), Delai);
}

// After a 401, the connection is kept for the call with credentials for
// its whole limit (here DelaiLectureMs, 4 s, shorter than the 10 s it is
// otherwise), never less: counted from just before the request went (the
// server counts from its answer, later). The connections come 125 ms
// apart, so that a timer rounding its time to please the system (up to
// 5 % early) would close some of them early.
TEST_F(RouteHttp, AKeptAliveConnectionAfterA401IsNotClosedBeforeItsLimit)
{
    module->Parametres.DelaiLectureMs = 4000;
    Demarrer();
    const auto limite = std::chrono::milliseconds(4000);
    struct Garde {
        std::unique_ptr<RawHttpClient> client;
        std::chrono::steady_clock::time_point debut;
        std::chrono::steady_clock::duration fin{};
    };
    std::vector<Garde> gardes;
    for (int k = 0; k < 8; ++k) {
        const auto suivant = std::chrono::steady_clock::now() + std::chrono::milliseconds(125);
        pumpUntil([&] { return std::chrono::steady_clock::now() >= suivant; });
        Garde g{std::make_unique<RawHttpClient>(Port()), std::chrono::steady_clock::now()};
        ASSERT_TRUE(g.client->send(Post("<e/>", "SOAPAction: a\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            g.client->drain();
            return g.client->completeAnswer() > 0 || g.client->ended();
        }));
        ASSERT_EQ(StatusLine(g.client->takeAnswer()), "HTTP/1.1 401 Unauthorized");
        gardes.push_back(std::move(g));
    }
    ASSERT_TRUE(pumpUntil([&] {
        bool tous = true;
        for (Garde& g : gardes) {
            if (g.fin == std::chrono::steady_clock::duration{} && g.client->closedByPeer())
                g.fin = std::chrono::steady_clock::now() - g.debut;
            tous = tous && g.fin != std::chrono::steady_clock::duration{};
        }
        return tous;
    }));
    for (const Garde& g : gardes) {
        const double s = std::chrono::duration<double>(g.fin).count();
        EXPECT_GE(g.fin, limite) << "closed after " << s << " s";
        EXPECT_LE(g.fin, limite + std::chrono::seconds(20)) << "closed after " << s << " s";
        EXPECT_EQ(g.client->received(), "");
    }
}

// The keep-alive 401 names the wait its connection is kept for: 10 s, or
// the read limit (DelaiLectureMs) when shorter, in whole seconds, never
// more than the wait; under a second none can be promised, and the 401
// closes its connection.
TEST_F(RouteHttp, TheKeepAliveOfA401NamesTheWaitItsConnectionIsKeptFor)
{
    const struct {
        std::int32_t delaiLectureMs;
        const char* keepAlive; // nullptr: the 401 closes
    } cas[] = {
        {3600000, "10"}, {30000, "10"}, {10000, "10"}, {9999, "9"}, {4000, "4"},
        {2500, "2"},     {1000, "1"},   {999, nullptr}, {100, nullptr},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.delaiLectureMs);
        module->Parametres.DelaiLectureMs = c.delaiLectureMs;
        Demarrer();
        RawHttpClient k(Port());
        ASSERT_TRUE(k.send(Post("<e/>", "SOAPAction: a\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            k.drain();
            return k.completeAnswer() > 0 || k.ended();
        }));
        const std::string reponse = k.takeAnswer();
        SCOPED_TRACE(reponse);
        EXPECT_EQ(StatusLine(reponse), "HTTP/1.1 401 Unauthorized");
        if (c.keepAlive) {
            EXPECT_NE(reponse.find("\r\nConnection: keep-alive\r\n"), std::string::npos);
            EXPECT_NE(reponse.find("\r\nKeep-Alive: " + std::string(c.keepAlive) + "\r\n"), std::string::npos);
        } else {
            EXPECT_NE(reponse.find("\r\nConnection: Close\r\n"), std::string::npos);
            EXPECT_EQ(reponse.find("Keep-Alive:"), std::string::npos);
        }
        module->ArreterServeurHttp();
    }
}

// At the bound, a newcomer takes the place of a client that holds one
// without using it: here one reading its request that has made no progress
// for longer than the header's deadline (the one idle the longest; a
// trickle is no progress), which is told the server is busy. Otherwise the
// newcomer is told so, whole, and nobody is pushed out.
TEST_F(RouteHttp, AtTheBoundAConnectionIdlePastTheHeaderDeadlineGivesWayAndIsToldSo)
{
    // The bodies trickle for as long as the test needs; the deadline the
    // bound reads is shortened below.
    module->Parametres.DelaiEnteteMs = TParametresSvcW::DelaiEnteteMaximumMs;
    module->Parametres.DelaiLectureMs = 600000;
    module->Parametres.ConnexionsMaximum = 3;
    rythmeSeul_ = true; // the trickling bodies fill the bound on purpose
    Demarrer();
    auto& serveur = module->ServeurHttp();
    const std::string entete =
        "POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() + "SOAPAction: a\r\nContent-Length: 100000\r\n\r\n";
    std::vector<std::unique_ptr<RawHttpClient>> gouttes;
    std::vector<std::uint64_t> envoyes;
    // What a body sent is read (a body closed meanwhile fails at once).
    const auto lu = [&](std::size_t i) {
        bool fermee = false;
        ASSERT_TRUE(pumpUntil([&] {
            if (gouttes[i]->closedByPeer())
                return fermee = true;
            for (std::size_t k = 0; k < serveur.connectionCount(); ++k)
                if (serveur.connection(k)->peerPort() == gouttes[i]->localPort())
                    return serveur.connection(k)->bodyBytesRead() >= envoyes[i];
            return false;
        }));
        ASSERT_FALSE(fermee) << "body " << i << " closed";
    };
    // A body's next KiB, read: progress, and 2 s of its pace.
    const auto kilo = [&](std::size_t i) {
        ASSERT_TRUE(gouttes[i]->send(std::string(1024, 'x')));
        envoyes[i] += 1024;
        lu(i);
    };
    for (std::size_t i = 0; i < 3; ++i) {
        gouttes.push_back(std::make_unique<RawHttpClient>(Port()));
        envoyes.push_back(0);
        ASSERT_TRUE(gouttes.back()->send(entete));
        // Its header is read and its body has begun.
        ASSERT_NO_FATAL_FAILURE(kilo(i));
    }
    // The bodies keep within their pace while the newcomer waits, a KiB
    // each every 250 ms, sent from a thread of their own as remote clients
    // do, whatever this loop does meanwhile.
    const std::string manuel = "GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n";
    for (std::size_t i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(kilo(i));
    {
        qztest::SteadySender regulier;
        for (const auto& g : gouttes)
            regulier.add(g->fd(), {4096, std::chrono::milliseconds(250)});
        RawHttpClient refuse(Port());
        ASSERT_TRUE(refuse.send(manuel));
        // Told within the 2 s a newcomer waits.
        ASSERT_TRUE(AttendreCourt(
            [&] {
                refuse.drain();
                return refuse.ended();
            },
            20000));
        EXPECT_EQ(refuse.received(), Occupe);
        EXPECT_FALSE(refuse.resetByPeer());
        for (std::size_t i = 0; i < 3; ++i)
            envoyes[i] += regulier.remove(gouttes[i]->fd());
    }
    for (std::size_t i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(lu(i));
    for (const auto& g : gouttes)
        EXPECT_FALSE(g->closedByPeer());

    // A deadline they have all overstayed: the body idle the longest (the
    // others brought a KiB since) gives way, the others trickle on, and the
    // newcomer is served.
    auto limites = serveur.limits();
    limites.headerTimeoutMs = 1;
    serveur.setLimits(limites);
    for (std::size_t i = 1; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(kilo(i));
    const auto depuis = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return std::chrono::steady_clock::now() - depuis > std::chrono::milliseconds(5); }));
    for (std::size_t k = 1; k < gouttes.size(); ++k)
        ASSERT_TRUE(gouttes[k]->send("y"));
    RawHttpClient servi(Port());
    ASSERT_TRUE(servi.send(manuel));
    ASSERT_TRUE(servi.waitClosed());
    EXPECT_EQ(StatusLine(servi.received()), "HTTP/1.1 200 OK");
    EXPECT_EQ(Body(servi.received()), "<html>manuel</html>");
    EXPECT_TRUE(gouttes[0]->waitClosed());
    EXPECT_EQ(gouttes[0]->received(), Occupe);
    EXPECT_FALSE(gouttes[0]->resetByPeer());
    EXPECT_FALSE(gouttes[1]->closedByPeer());
    EXPECT_FALSE(gouttes[2]->closedByPeer());
}

// Many more clients than the bound connect at once and send their call a
// little later (0.02 to 0.5 s), as a burst of callers does: each gets its
// answer or the 503, whole; none is reset or closed without a word (a
// connection taken and not read yet is no free place).
TEST_F(RouteHttp, ManyMoreClientsThanTheBoundConnectingAtOnceEachGetTheirAnswerOrA503)
{
    struct Cas {
        int maximum, clients;
    } cas[] = {{100, 150}, {3, 10}};
    // The calls come late: no header's deadline closes them, on a busy
    // machine either.
    module->Parametres.DelaiEnteteMs = TParametresSvcW::DelaiEnteteMaximumMs;
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.clients) + " clients, bound " + std::to_string(c.maximum));
        module->Parametres.ConnexionsMaximum = c.maximum;
        Demarrer();
        std::vector<std::unique_ptr<RawHttpClient>> clients;
        for (int i = 0; i < c.clients; ++i) {
            clients.push_back(std::make_unique<RawHttpClient>(Port()));
            ASSERT_TRUE(clients.back()->connected()) << i;
        }
        const auto appel = [this](int i) {
            const std::string n = std::to_string(i);
            return std::pair{Post("<v" + n + "/>", Autorise() + "SOAPAction: v" + n + "\r\n"),
                             Reponse200("text/xml", "<r a=\"v" + n + "\"><v" + n + "/></r>")};
        };
        const auto debut = std::chrono::steady_clock::now();
        std::vector<bool> envoye(static_cast<std::size_t>(c.clients));
        ASSERT_TRUE(pumpUntil([&] {
            const auto ecoule = std::chrono::steady_clock::now() - debut;
            bool fini = true;
            for (int i = 0; i < c.clients; ++i) {
                RawHttpClient& k = *clients[static_cast<std::size_t>(i)];
                if (!envoye[static_cast<std::size_t>(i)] &&
                    ecoule >= std::chrono::milliseconds(20 + 480 * i / c.clients)) {
                    envoye[static_cast<std::size_t>(i)] = true;
                    EXPECT_TRUE(k.send(appel(i).first)) << i;
                }
                k.drain();
                fini = fini && envoye[static_cast<std::size_t>(i)] && k.ended();
            }
            PasseInactive();
            return fini;
        }));
        int servis = 0, occupes = 0;
        for (int i = 0; i < c.clients; ++i) {
            const RawHttpClient& k = *clients[static_cast<std::size_t>(i)];
            EXPECT_FALSE(k.resetByPeer()) << i;
            if (k.received() == Occupe) {
                ++occupes;
            } else {
                EXPECT_EQ(k.received(), appel(i).second) << i;
                ++servis;
            }
        }
        EXPECT_GE(servis, c.maximum);
        EXPECT_EQ(servis + occupes, c.clients);
        module->ArreterServeurHttp();
    }
}

// The bound 3, two calls waiting for the idle pass. A client connects (and
// sends its call, or not yet): taken alone while calls wait, its
// connection is read at the loop's next look at the sockets. Another
// client comes before that look, or before the first sends: the first
// keeps its place, unread as it is (its call is answered), and the second
// waits for a place; once the first's call is whole, none can come free
// (every place holds a call) and the second is told the server is busy.
TEST_F(RouteHttp, AConnectionTakenAloneAndNotReadYetKeepsItsPlaceAgainstTheNextNewcomer)
{
    module->Parametres.ConnexionsMaximum = 3;
    for (const bool envoiAvant : {false, true}) {
        SCOPED_TRACE(envoiAvant ? "call sent with the connection" : "call sent after the newcomer's refusal");
        // The first keeps its place for the second of its pace: a round
        // whose first was pushed out a second or more after it came while
        // the machine held the loop (see Venue) tells nothing, and is run
        // again.
        bool rejouer = true;
        for (const auto garde = FinDeGarde(); rejouer && AvantLaGarde(garde) && !HasFatalFailure();) [&] {
            rejouer = false;
            Demarrer();
            traitement.requetes.clear();
            RawHttpClient a(Port()), b(Port());
            ASSERT_TRUE(a.send(Post("<a/>", Autorise() + "SOAPAction: a\r\n")));
            ASSERT_TRUE(b.send(Post("<b/>", Autorise() + "SOAPAction: b\r\n")));
            ASSERT_TRUE(pumpUntil([this] { return AppelsEnAttente(*module, 2); }));
            // A pass that waits on the sockets, not told of a connection: the
            // queue is known empty, and the next connection is taken alone.
            auto* boucle = QAbstractEventDispatcher::instance();
            QTimer::singleShot(1, [] {});
            boucle->processEvents(QEventLoop::WaitForMoreEvents);
            const Venue venu;
            RawHttpClient premier(Port());
            const std::string appel = Post("<p/>", Autorise() + "SOAPAction: p\r\n");
            if (envoiAvant) {
                ASSERT_TRUE(premier.send(appel));
            }
            ASSERT_TRUE(pumpUntil([&] {
                boucle->processEvents(QEventLoop::AllEvents); // a pass at a time, as the loop's
                return module->ServeurHttp().connectionCount() == 3;
            }));
            RawHttpClient second(Port());
            ASSERT_TRUE(second.send(Post("<s/>", Autorise() + "SOAPAction: s\r\n")));
            if (!envoiAvant) {
                // The second taken from the listening queue, the first sends.
                ASSERT_TRUE(pumpUntil([&] { return FileDAttenteEcoute(Port(), true) == 0; }));
                ASSERT_TRUE(premier.send(appel));
            }
            ASSERT_TRUE(pumpUntil([&] { return second.closedByPeer() || premier.closedByPeer(); }));
            if (premier.closedByPeer() && venu.parLaMachine(std::chrono::seconds(1))) {
                rejouer = true;
                module->ArreterServeurHttp();
                return;
            }
            EXPECT_FALSE(premier.closedByPeer()) << "pushed out";
            EXPECT_EQ(second.received(), Occupe);
            EXPECT_FALSE(second.resetByPeer());
            ASSERT_TRUE(pumpUntil([&] {
                PasseInactive();
                return a.closedByPeer() && b.closedByPeer() && premier.closedByPeer();
            }));
            EXPECT_FALSE(premier.resetByPeer());
            EXPECT_EQ(premier.received(), Reponse200("text/xml", "<r a=\"p\"><p/></r>"));
            EXPECT_EQ(traitement.requetes.size(), 3u);
            module->ArreterServeurHttp();
        }();
        RienJuge(rejouer, "the pace");
    }
}

// Calls hold every place (held while the base is read again, say) and more
// callers come, each sending a call with a large body: each is told the
// server is busy, whole, and goes on sending its body after reading the
// answer (what it sends is read and dropped), never a broken pipe or a
// reset. The journal tells it once, with their number, not a line per
// caller.
TEST_F(RouteHttp, CallersBeyondTheBoundStillSendingGetThe503WholeAndTheJournalCountsThem)
{
    module->Parametres.ConnexionsMaximum = 3;
    Demarrer();
    auto& serveur = module->ServeurHttp();
    // Neither a quiet time nor a lingering close ends before the caller
    // does, however slow the machine: the episode ends with the server's
    // stop, and each refusal lingers until its client closes.
    auto limites = serveur.limits();
    limites.turnedAwayQuietMs = qztest::DelaiGardeMs;
    limites.lingerMs = qztest::DelaiGardeMs;
    serveur.setLimits(limites);
    std::vector<std::unique_ptr<RawHttpClient>> appels;
    ASSERT_NO_FATAL_FAILURE(RetenirAppels(appels, 3));
    const std::string partie(16 * 1024, 'x');
    const int parties = 16;
    const std::string requete = Post(std::string(partie.size() * parties, 'x'), Autorise() + "SOAPAction: s\r\n");
    const std::string entete = requete.substr(0, requete.find("\r\n\r\n") + 4);
    for (int i = 0; i < 6; ++i) {
        RawHttpClient surplus(Port());
        ASSERT_TRUE(surplus.send(entete)) << i;
        ASSERT_TRUE(surplus.waitClosed()) << i;
        EXPECT_EQ(surplus.received(), Occupe) << i;
        for (int k = 0; k < parties; ++k) {
            ASSERT_TRUE(surplus.send(partie)) << i << " " << k;
            qztest::pumpEvents(0);
        }
        surplus.drain();
        EXPECT_FALSE(surplus.resetByPeer()) << i;
    }
    const auto lignes = [this](const std::string& debut) {
        return std::count_if(journal.begin(), journal.end(),
                             [&](const std::string& l) { return l.starts_with(debut); });
    };
    ASSERT_EQ(lignes("connexions refus\xE9" "es (503) : les 3 connexions permises sont ouvertes"), 1);
    EXPECT_EQ(lignes("fin des refus"), 0);

    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return std::all_of(appels.begin(), appels.end(), [](const auto& c) { return c->closedByPeer(); });
    }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Body(appels[static_cast<std::size_t>(i)]->received()),
                  "<r a=\"a" + std::to_string(i) + "\"><a/></r>");
    module->ArreterServeurHttp();
    EXPECT_EQ(lignes("fin des refus : 6 connexion(s) refus\xE9" "e(s) (503)"), 1);
    EXPECT_EQ(lignes("fin des refus"), 1);
}

// As many refused connections linger at once as the room holds (here as
// deep as the bound): the next caller waits in the system's listening queue, not taken
// (a descriptor more) until one of them has ended, then is told the
// server is busy as the others.
TEST_F(RouteHttp, AtMostAsManyRefusalsLingerAsTheBoundAllowsOpenConnections)
{
    module->Parametres.ConnexionsMaximum = 3;
    Demarrer();
    auto& serveur = module->ServeurHttp();
    auto limites = serveur.limits();
    limites.lingerMs = qztest::DelaiGardeMs; // until their clients close
    limites.waitingRoom = 3;                 // as deep as the bound
    serveur.setLimits(limites);
    std::vector<std::unique_ptr<RawHttpClient>> appels;
    ASSERT_NO_FATAL_FAILURE(RetenirAppels(appels, 3));
    // Three refused callers read their answer and keep their connections.
    std::vector<std::unique_ptr<RawHttpClient>> refuses;
    for (int i = 0; i < 3; ++i) {
        refuses.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(refuses.back()->waitClosed()) << i;
        EXPECT_EQ(refuses.back()->received(), Occupe) << i;
    }
    RawHttpClient suivant(Port());
    ASSERT_TRUE(pumpUntil([&] { return FileDAttenteEcoute(Port(), true) == 1; }));
    // Passes of the loop that look at the sockets: the listening one is
    // not watched.
    auto* boucle = QAbstractEventDispatcher::instance();
    for (int i = 0; i < 5; ++i)
        boucle->processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(FileDAttenteEcoute(Port(), true), 1);
    EXPECT_FALSE(suivant.closedByPeer());
    EXPECT_TRUE(suivant.received().empty());
    refuses[0].reset();
    ASSERT_TRUE(suivant.waitClosed());
    EXPECT_EQ(suivant.received(), Occupe);
    EXPECT_FALSE(suivant.resetByPeer());
    EXPECT_EQ(FileDAttenteEcoute(Port(), true), 0);
    refuses.clear();
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return std::all_of(appels.begin(), appels.end(), [](const auto& c) { return c->closedByPeer(); });
    }));
}

// At the bound, the places held by connections that read their request
// too slowly (behind 1 s for a header or a body, and 1 s more for every
// 512 bytes of it) go to callers that send theirs at once, whether the
// slow ones come from one address or many, and whether their clients open
// new slow connections as fast as theirs are closed (a caller that comes
// while every slow one is still within its pace waits for the first place
// given up, before the slow newcomers); each slow one pushed out is told
// the server is busy (503, whole), and the journal counts them. The
// callers that use their places keep them: one just come, one whose
// request arrives in parts, one kept alive between two requests, one whose
// body comes steadily above the pace, and calls held while the base is
// read again.
// CorpsApresReponse: a call refused at its header (no SOAPAction: 501),
// whose body then comes a byte at a time: its connection lingers after its
// answer, read and dropped.
// A burst does not buy a place for long: what a body sent ahead of the
// pace buys it at most 2 s. RafaleGoutte: a body's first 4 KiB at once
// (8 s of the pace), then a byte at a time; RafaleMuette: the same burst,
// then silence. SousLeRythme: the burst, then the body at a steady 3/4 of
// the pace (384 bytes a second): it gives its place too. AuRythme: the
// burst, then the body at a steady 5/4 of the pace (640 bytes a second):
// it keeps its place, and its call is answered, while a caller waits.
enum class Lent {
    EnteteGoutte,
    CorpsGoutte,
    MuetApresConnexion,
    MuetApresEntete,
    GrosCorpsLent,
    CorpsApresReponse,
    RafaleGoutte,
    RafaleMuette,
    SousLeRythme,
    AuRythme
};
enum class Bon { ToutDeSuite, Sonde, EnvoisTardifs, GardeEntreDeux, Morceaux };
struct CasBorne {
    const char* nom;
    Lent lent;
    bool plusieursAdresses; // the slow ones (and the good callers) from several addresses
    bool retenu;            // a call held while the base is read again takes one place
    Bon bon;
    // The slow ones' clients open a new one as soon as one is closed, and
    // two more come beyond the bound; the good callers come before the
    // slow ones have fallen behind their pace.
    bool rouvertes = false;
    // The bound of open connections, all but the held call's taken by slow
    // ones; from several addresses, ten of them.
    int borne = 3;
};

class RouteHttpBorne : public RouteHttp, public ::testing::WithParamInterface<CasBorne> {};

TEST_P(RouteHttpBorne, SlowConnectionsGiveTheirPlacesAndEveryCallerGetsItsAnswerOrA503)
{
    const CasBorne& c = GetParam();
    bool suspendus = c.retenu;
    module->AppelsSuspendus = [&] { return suspendus; };
    BorneSansDelais(c.borne);
    Demarrer();
    auto& serveur = module->ServeurHttp();
    auto limites = serveur.limits();
    limites.turnedAwayQuietMs = qztest::DelaiGardeMs; // one episode, told at the stop
    serveur.setLimits(limites);
    const auto connexion = [&](const RawHttpClient& k, const char* de) -> std::shared_ptr<platform::HttpConnection> {
        for (std::size_t i = 0; i < serveur.connectionCount(); ++i) {
            auto x = serveur.connection(i);
            if (x->peerPort() == k.localPort() && x->peerAddress() == de)
                return x;
        }
        return nullptr;
    };
    const auto adresse = [&](int i) { return c.plusieursAdresses ? "127.0.0." + std::to_string(2 + i % 10) : std::string("127.0.0.1"); };
    const std::string bonne = c.plusieursAdresses ? "127.0.0.12" : "127.0.0.1";

    std::unique_ptr<RawHttpClient> retenu;
    if (c.retenu) {
        retenu = std::make_unique<RawHttpClient>(Port());
        ASSERT_TRUE(retenu->send(Post("<r/>", Autorise() + "SOAPAction: r\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            return AppelsEnAttente(*module, 1);
        }));
    }

    // The slow ones take the other places; each has begun the part it is
    // slow in by `lu` (the server read what it sent).
    const std::string corps = "POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() + "SOAPAction: a\r\nContent-Length: ";
    struct Lente {
        std::string de;
        std::string debut; // what it sends at once
        std::unique_ptr<RawHttpClient> k;
        std::uint64_t envoye = 0; // of the part it is slow in
        std::string recu;
        bool fermee = false, reinitialisee = false;
    };
    // A caller kept alive between two requests took its place before the
    // slow ones: its 401 went out below the bound (at the bound, a 401
    // closes its connection).
    std::unique_ptr<RawHttpClient> garde;
    if (c.bon == Bon::GardeEntreDeux) {
        garde = std::make_unique<RawHttpClient>(Port(), bonne.c_str());
        ASSERT_TRUE(garde->send(Post("<g/>", "SOAPAction: g\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            garde->drain();
            return garde->completeAnswer() > 0 || garde->ended();
        }));
        const std::string reponse = garde->takeAnswer();
        ASSERT_EQ(StatusLine(reponse), "HTTP/1.1 401 Unauthorized");
        ASSERT_NE(reponse.find("Connection: keep-alive\r\n"), std::string::npos) << reponse;
    }
    std::vector<Lente> lentes(static_cast<std::size_t>(c.borne - (c.retenu ? 1 : 0) - (garde ? 1 : 0)));
    // The steady ones send from a thread of their own, as remote clients
    // do: they keep their rate whatever this loop does.
    qztest::SteadySender regulier;
    // A body's first part sent at once, and the rest: steady ones at a
    // steady rate (bytes a second), answered with their connection closed.
    const bool rafale = c.lent == Lent::RafaleGoutte || c.lent == Lent::RafaleMuette ||
                        c.lent == Lent::SousLeRythme || c.lent == Lent::AuRythme;
    const std::size_t premiers = rafale ? 4096 : c.lent == Lent::GrosCorpsLent ? 512 : 0;
    const std::uint64_t debit = c.lent == Lent::AuRythme ? 640 : c.lent == Lent::SousLeRythme ? 384 : 0;
    // (A steady one below the pace is never whole before it is pushed out,
    // however long a busy machine makes the row: at 384 bytes a second,
    // its body would last 43 minutes.)
    const std::uint64_t longueur = c.lent == Lent::AuRythme      ? premiers + 2560
                                   : c.lent == Lent::SousLeRythme ? 1000000
                                                                  : 100000;
    auto lu = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < lentes.size(); ++i) {
        Lente& l = lentes[i];
        l.de = adresse(static_cast<int>(i));
        l.k = std::make_unique<RawHttpClient>(Port(), l.de.c_str());
        ASSERT_TRUE(l.k->connected());
        std::string entete;
        switch (c.lent) {
        case Lent::EnteteGoutte: entete = "GET /manuel HTTP/1.1\r\nX-Lent: "; break;
        case Lent::CorpsGoutte: entete = corps + "100000\r\n\r\n"; break;
        case Lent::MuetApresConnexion: break;
        case Lent::MuetApresEntete: entete = corps + "100\r\n\r\n"; break;
        case Lent::GrosCorpsLent: entete = corps + "1048576\r\n\r\n"; break;
        case Lent::CorpsApresReponse:
            entete = "POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() + "Content-Length: 100000\r\n\r\n";
            break;
        case Lent::RafaleGoutte:
        case Lent::RafaleMuette:
        case Lent::SousLeRythme:
        case Lent::AuRythme: entete = corps + std::to_string(longueur) + "\r\nConnection: close\r\n\r\n"; break;
        }
        ASSERT_TRUE(l.k->send(entete));
        l.debut = entete + (rafale ? std::string(premiers, 'x') : std::string());
        if (c.lent == Lent::EnteteGoutte)
            l.envoye = entete.size();
        ASSERT_TRUE(pumpUntil([&] {
            const auto x = connexion(*l.k, l.de.c_str());
            return x && x->peakInputBytes() >= entete.size();
        }));
        if (premiers > 0) {
            // A large body whose first part came at once, the rest slowly.
            ASSERT_TRUE(l.k->send(std::string(premiers, 'x')));
            l.envoye = premiers;
            ASSERT_TRUE(pumpUntil([&] { return connexion(*l.k, l.de.c_str())->bodyBytesRead() >= premiers; }));
        }
        lu = std::chrono::steady_clock::now();
        if (debit > 0)
            regulier.add(l.k->fd(), {debit, std::chrono::milliseconds(50), longueur - premiers});
    }
    // They fall behind their pace, a byte at a time for those that send;
    // or, re-opened when closed, two more come and the good callers come
    // at once.
    const bool goutte = c.lent == Lent::EnteteGoutte || c.lent == Lent::CorpsGoutte || c.lent == Lent::GrosCorpsLent ||
                        c.lent == Lent::CorpsApresReponse || c.lent == Lent::RafaleGoutte;
    // Behind their pace by then: 1 s, and 1 s more a 512 bytes (counted to
    // the byte), from the part's beginning, but a burst buys at most 2 s from its coming (a
    // byte now and then adds nothing to it); the steady ones below the pace
    // lose a quarter of a second each second from those 2 s. The steady
    // ones above it come to as many seconds past their burst, a little
    // more.
    const auto enRetard = [&](std::uint64_t plus) {
        return std::chrono::milliseconds(c.lent == Lent::SousLeRythme ? 8000
                                         : rafale                     ? 2000
                                                                      : 1000 + static_cast<std::int64_t>(plus) * 1000 / 512) +
               std::chrono::milliseconds(c.lent == Lent::AuRythme ? 500 : 100);
    };
    // What a slow one closed got: the 503, whole; or, lingering after its
    // own answer, that answer (moved out of its place, it is not closed:
    // it lingers on, and the journal does not count it).
    const bool repondues = c.lent == Lent::CorpsApresReponse;
    // The steady ones above the pace keep their places: each closed got
    // its call's answer.
    const bool gardent = c.lent == Lent::AuRythme;
    const auto attendu = [&](const std::string& recu) {
        if (gardent)
            return StatusLine(recu) == "HTTP/1.1 200 OK" &&
                   Body(recu) == "<r a=\"a\">" + std::string(longueur, 'x') + "</r>";
        return recu == Occupe || (repondues && recu.starts_with("HTTP/1.1 501 "));
    };
    if (c.rouvertes) {
        ASSERT_EQ(serveur.connectionCount(), static_cast<std::size_t>(c.borne));
        for (int i = 0; i < 2; ++i) {
            Lente& l = lentes.emplace_back();
            l.de = adresse(static_cast<int>(lentes.size() - 1));
            l.debut = lentes.front().debut;
            l.k = std::make_unique<RawHttpClient>(Port(), l.de.c_str());
            ASSERT_TRUE(l.k->send(l.debut));
        }
    }
    ASSERT_TRUE(c.rouvertes || pumpUntil([&] {
        std::uint64_t plus = 0;
        for (Lente& l : lentes) {
            if (goutte) {
                EXPECT_TRUE(l.k->send("x"));
                ++l.envoye;
            }
            plus = std::max(plus, l.envoye);
        }
        qztest::pumpEvents(20);
        return std::chrono::steady_clock::now() - lu > enRetard(plus);
    }));
    ASSERT_EQ(serveur.connectionCount(), static_cast<std::size_t>(c.borne));
    // A slow one is seen out once it has its answer and its end; it then
    // closes, as a client does (and opens another, while `rouvrir`).
    bool rouvrir = c.rouvertes;
    std::vector<std::pair<std::string, bool>> rouvertes; // what each closed one got, and a reset
    const auto suivre = [&] {
        std::size_t n = 0;
        for (Lente& l : lentes) {
            if (l.k) {
                l.k->drain();
                if (l.k->ended())
                    regulier.remove(l.k->fd());
                if (l.k->ended() && rouvrir) {
                    rouvertes.emplace_back(l.k->received(), l.k->resetByPeer());
                    l.k = std::make_unique<RawHttpClient>(Port(), l.de.c_str());
                    EXPECT_TRUE(l.k->send(l.debut));
                } else if (l.k->ended()) {
                    l.recu = l.k->received();
                    l.fermee = true;
                    l.reinitialisee = l.k->resetByPeer();
                    l.k.reset();
                }
            }
            n += l.fermee;
        }
        return n;
    };
    const std::string manuel = "GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n";
    const auto servi = [](const RawHttpClient& k) {
        return StatusLine(k.received()) == "HTTP/1.1 200 OK" && Body(k.received()) == "<html>manuel</html>";
    };
    // A caller has its answer, or the 503, within the 2 s a newcomer waits
    // for a place: a caller left without either fails in 20 s rather than
    // at the hang guard.
    const auto attendreFin = [&](RawHttpClient& k) {
        return AttendreCourt(
            [&] {
                suivre();
                PasseInactive();
                k.drain();
                return k.ended();
            },
            20000);
    };
    std::size_t poussees = 0; // slow ones that must have given their places
    std::size_t pousseesEnPlus = 0;
    switch (c.bon) {
    case Bon::ToutDeSuite: {
        RawHttpClient k(Port(), bonne.c_str());
        ASSERT_TRUE(k.send(manuel));
        ASSERT_TRUE(attendreFin(k));
        if (gardent) {
            // A place that came free, or none within its wait.
            EXPECT_TRUE(servi(k) || k.received() == Occupe) << k.received();
            EXPECT_FALSE(k.resetByPeer());
            poussees = lentes.size();
            break;
        }
        ASSERT_TRUE(servi(k)) << k.received();
        poussees = 1;
        break;
    }
    case Bon::Sonde: {
        // The request line, then a pause, in which another caller comes.
        Venue venue;
        RawHttpClient sonde(Port(), bonne.c_str());
        const std::string ligne = "GET /manuel HTTP/1.1\r\n";
        ASSERT_TRUE(sonde.send(ligne));
        if (c.rouvertes) {
            // Neither has a place yet: 200 ms of silence, then the rest. Its
            // request line waits 1 s at most for the rest: a round whose rest
            // was sent a second or more after it (the machine held the loop
            // that long), and found it answered 503, tells nothing: run
            // again.
            std::unique_ptr<RawHttpClient> nouvelle;
            RawHttpClient* enCours = &sonde;
            for (const auto garde = FinDeGarde();;) {
                RawHttpClient autre(Port(), bonne.c_str());
                ASSERT_TRUE(autre.send(manuel));
                const auto pause = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
                ASSERT_TRUE(pumpUntil([&] {
                    suivre();
                    return std::chrono::steady_clock::now() >= pause;
                }));
                const bool envoye = enCours->send("Host: h\r\n\r\n");
                const bool tard = venue.parLaMachine(std::chrono::seconds(1), false);
                ASSERT_TRUE(attendreFin(autre));
                ASSERT_TRUE(servi(autre)) << autre.received();
                ASSERT_TRUE(attendreFin(*enCours));
                if (tard && enCours->received() == Occupe && AvantLaGarde(garde)) {
                    std::printf("the machine held the loop past the request line's wait: again\n");
                    venue = Venue();
                    nouvelle = std::make_unique<RawHttpClient>(Port(), bonne.c_str());
                    enCours = nouvelle.get();
                    ASSERT_TRUE(enCours->send(ligne));
                    continue;
                }
                ASSERT_TRUE(envoye);
                ASSERT_TRUE(servi(*enCours)) << enCours->received();
                break;
            }
            break;
        }
        ASSERT_TRUE(pumpUntil([&] {
            suivre();
            const auto x = connexion(sonde, bonne.c_str());
            return (x && x->peakInputBytes() >= ligne.size()) || sonde.closedByPeer();
        }));
        RawHttpClient autre(Port(), bonne.c_str());
        ASSERT_TRUE(autre.send(manuel));
        ASSERT_TRUE(attendreFin(autre));
        ASSERT_TRUE(servi(autre)) << autre.received();
        ASSERT_TRUE(sonde.send("Host: h\r\n\r\n"));
        ASSERT_TRUE(attendreFin(sonde));
        ASSERT_TRUE(servi(sonde)) << sonde.received();
        poussees = 2;
        break;
    }
    case Bon::EnvoisTardifs: {
        // As many callers as places connect, and send their calls a little
        // later, after another caller has come: each its answer or a 503.
        std::vector<std::unique_ptr<RawHttpClient>> tardifs;
        for (int i = 0; i < 3; ++i) {
            tardifs.push_back(std::make_unique<RawHttpClient>(Port(), bonne.c_str()));
            RawHttpClient& k = *tardifs.back();
            ASSERT_TRUE(pumpUntil([&] {
                suivre();
                return connexion(k, bonne.c_str()) || k.closedByPeer();
            }));
        }
        // It waits for a place (taken from the listening queue, it has
        // none: the late ones are within their pace).
        tardifs.push_back(std::make_unique<RawHttpClient>(Port(), bonne.c_str()));
        ASSERT_TRUE(tardifs.back()->send(manuel));
        ASSERT_TRUE(pumpUntil([&] {
            suivre();
            tardifs.back()->drain();
            return tardifs.back()->ended() || connexion(*tardifs.back(), bonne.c_str()) ||
                   FileDAttenteEcoute(Port(), true) == 0;
        }));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(tardifs[static_cast<std::size_t>(i)]->send(manuel));
        int servis = 0, occupes = 0;
        for (std::size_t i = 0; i < tardifs.size(); ++i) {
            ASSERT_TRUE(attendreFin(*tardifs[i])) << i;
            EXPECT_FALSE(tardifs[i]->resetByPeer()) << i;
            servis += servi(*tardifs[i]);
            occupes += tardifs[i]->received() == Occupe;
        }
        // The last one is served in a place come free, or told the server
        // is busy once its wait is over; on a machine slow enough that a
        // late caller overstayed its pace meanwhile, it took its place.
        ASSERT_GE(servis, 3);
        EXPECT_EQ(servis + occupes, 4);
        for (std::size_t i = 0; i + 1 < tardifs.size(); ++i)
            pousseesEnPlus += tardifs[i]->received() == Occupe;
        poussees = 3;
        break;
    }
    case Bon::Morceaux: {
        // A call sent at once in chunks, with a trailer field: whole at its
        // last chunk and the end of its trailer, it has a place and is
        // answered (the service asks SOAP calls for their length).
        RawHttpClient k(Port(), bonne.c_str());
        ASSERT_TRUE(k.send("POST /Admin HTTP/1.1\r\nHost: h\r\nContent-Type: text/xml\r\n" + Autorise() +
                           "SOAPAction: m\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n<m\r\n2;x=y\r\n/>\r\n0\r\n"
                           "X-Fin: 1\r\n\r\n"));
        ASSERT_TRUE(attendreFin(k));
        EXPECT_EQ(StatusLine(k.received()), "HTTP/1.1 411 Length Required");
        poussees = 1;
        break;
    }
    case Bon::GardeEntreDeux: {
        // The call without credentials answered 401 and kept alive before
        // the slow ones came (above), idle since: another caller takes the
        // place of a slow one, not its own; then the call again on the same
        // connection.
        RawHttpClient autre(Port(), bonne.c_str());
        ASSERT_TRUE(autre.send(manuel));
        ASSERT_TRUE(attendreFin(autre));
        ASSERT_TRUE(servi(autre)) << autre.received();
        ASSERT_FALSE(garde->closedByPeer()) << garde->received() << ::testing::PrintToString(journal);
        ASSERT_TRUE(garde->send(Post("<g/>", Autorise() + "SOAPAction: g\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            suivre();
            PasseInactive();
            return garde->completeAnswer() > 0 || garde->closedByPeer();
        }));
        EXPECT_EQ(Body(garde->takeAnswer()), "<r a=\"g\"><g/></r>");
        poussees = 1;
        break;
    }
    }
    // The held call kept its place all along: released, it is answered.
    const auto libererRetenu = [&] {
        if (!c.retenu)
            return;
        suspendus = false;
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            return retenu->closedByPeer();
        }));
        EXPECT_EQ(retenu->received(), Reponse200("text/xml", "<r a=\"r\"><r/></r>"));
    };
    if (c.rouvertes) {
        // Each slow one closed got the 503, whole.
        rouvrir = false;
        for (const auto& [recu, reinitialisee] : rouvertes) {
            EXPECT_TRUE(attendu(recu)) << recu;
            EXPECT_FALSE(reinitialisee);
        }
        ASSERT_NO_FATAL_FAILURE(libererRetenu());
        module->ArreterServeurHttp();
        const auto nombre = [this](const std::string& debut) {
            for (const std::string& l : journal)
                if (l.starts_with(debut))
                    return std::stoi(l.substr(debut.size()));
            return 0;
        };
        const int fermees = nombre("fin des fermetures : ");
        EXPECT_GE(fermees, repondues ? 0 : 1) << ::testing::PrintToString(journal);
        EXPECT_GE(fermees + nombre("fin des refus : "),
                  std::count_if(rouvertes.begin(), rouvertes.end(), [](const auto& r) { return r.first == Occupe; }));
        return;
    }
    if (repondues)
        poussees = pousseesEnPlus = 0;
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return suivre() >= poussees;
    }));
    for (const Lente& l : lentes)
        if (l.fermee) {
            EXPECT_TRUE(attendu(l.recu)) << l.de << " " << l.recu;
            EXPECT_FALSE(l.reinitialisee) << l.de;
        }
    if (!repondues) {
        EXPECT_EQ(suivre(), poussees);
    }

    ASSERT_NO_FATAL_FAILURE(libererRetenu());
    module->ArreterServeurHttp();
    const auto lignes = [this](const std::string& debut) {
        return std::count_if(journal.begin(), journal.end(), [&](const std::string& l) { return l.starts_with(debut); });
    };
    if (repondues || gardent) {
        EXPECT_EQ(lignes("connexions lentes ferm\xE9" "es"), 0) << ::testing::PrintToString(journal);
        return;
    }
    EXPECT_EQ(lignes("connexions lentes ferm\xE9" "es pour faire de la place : les " + std::to_string(c.borne) +
                     " connexions permises sont ouvertes"),
              1)
        << ::testing::PrintToString(journal);
    EXPECT_EQ(lignes("fin des fermetures : " + std::to_string(poussees + pousseesEnPlus) +
                     " connexion(s) lente(s) ferm\xE9" "e(s) pour faire de la place"),
              1)
        << ::testing::PrintToString(journal);
}

INSTANTIATE_TEST_SUITE_P(
    RouteHttp, RouteHttpBorne,
    ::testing::Values(
        CasBorne{"header_a_byte_at_a_time", Lent::EnteteGoutte, false, false, Bon::ToutDeSuite},
        CasBorne{"header_a_byte_at_a_time_from_several", Lent::EnteteGoutte, true, false, Bon::ToutDeSuite},
        CasBorne{"body_a_byte_at_a_time", Lent::CorpsGoutte, false, false, Bon::ToutDeSuite},
        CasBorne{"body_a_byte_at_a_time_from_several", Lent::CorpsGoutte, true, false, Bon::ToutDeSuite},
        CasBorne{"silent_after_connecting", Lent::MuetApresConnexion, false, false, Bon::ToutDeSuite},
        CasBorne{"silent_after_connecting_from_several", Lent::MuetApresConnexion, true, false, Bon::ToutDeSuite},
        CasBorne{"silent_after_the_header", Lent::MuetApresEntete, false, false, Bon::ToutDeSuite},
        CasBorne{"silent_after_the_header_from_several", Lent::MuetApresEntete, true, false, Bon::ToutDeSuite},
        CasBorne{"large_body_sent_slowly", Lent::GrosCorpsLent, false, false, Bon::ToutDeSuite},
        CasBorne{"large_body_sent_slowly_from_several", Lent::GrosCorpsLent, true, false, Bon::ToutDeSuite},
        CasBorne{"header_a_byte_at_a_time_beside_a_call_held_for_a_reload", Lent::EnteteGoutte, true, true,
                 Bon::ToutDeSuite},
        CasBorne{"body_a_byte_at_a_time_beside_a_call_held_for_a_reload", Lent::CorpsGoutte, false, true,
                 Bon::ToutDeSuite},
        CasBorne{"a_request_in_two_parts_keeps_its_place", Lent::CorpsGoutte, true, false, Bon::Sonde},
        CasBorne{"callers_sending_a_little_after_connecting", Lent::MuetApresConnexion, true, false,
                 Bon::EnvoisTardifs},
        CasBorne{"a_kept_alive_caller_between_two_requests_keeps_its_place", Lent::EnteteGoutte, false, false,
                 Bon::GardeEntreDeux},
        CasBorne{"body_a_byte_at_a_time_after_its_answer", Lent::CorpsApresReponse, false, false, Bon::ToutDeSuite},
        CasBorne{"body_a_byte_at_a_time_after_its_answer_from_several", Lent::CorpsApresReponse, true, false,
                 Bon::Sonde},
        CasBorne{"header_a_byte_at_a_time_reopened", Lent::EnteteGoutte, false, false, Bon::ToutDeSuite, true},
        CasBorne{"body_a_byte_at_a_time_reopened_from_several", Lent::CorpsGoutte, true, false, Bon::ToutDeSuite,
                 true},
        CasBorne{"silent_after_connecting_reopened_from_several", Lent::MuetApresConnexion, true, false,
                 Bon::ToutDeSuite, true},
        CasBorne{"silent_after_the_header_reopened", Lent::MuetApresEntete, false, false, Bon::ToutDeSuite, true},
        CasBorne{"large_body_sent_slowly_reopened_from_several", Lent::GrosCorpsLent, true, false, Bon::ToutDeSuite,
                 true},
        CasBorne{"a_chunked_call_sent_at_once_beside_slow_ones_reopened", Lent::EnteteGoutte, true, false,
                 Bon::Morceaux, true},
        CasBorne{"a_request_in_two_parts_beside_slow_ones_reopened", Lent::CorpsGoutte, true, false, Bon::Sonde, true},
        CasBorne{"header_a_byte_at_a_time_reopened_beside_a_call_held_for_a_reload", Lent::EnteteGoutte, true, true,
                 Bon::ToutDeSuite, true}),
    [](const ::testing::TestParamInfo<CasBorne>& i) { return std::string(i.param.nom); });

// A burst buys no lasting place, nor a body that keeps up most of the pace
// after it; a steady body above the pace keeps its place. At the bound of
// 3, and of 100 taken by slow ones of one kind, from one address or ten.
// A suite of its own: its rows wait for the steady ones' seconds while the
// others run.
INSTANTIATE_TEST_SUITE_P(
    RouteHttpRafales, RouteHttpBorne,
    ::testing::Values(
        CasBorne{"banked_burst", Lent::RafaleGoutte, false, false, Bon::ToutDeSuite},
        CasBorne{"banked_burst_from_several", Lent::RafaleGoutte, true, false, Bon::ToutDeSuite},
        CasBorne{"banked_burst_at_the_bound_of_100", Lent::RafaleGoutte, false, false, Bon::ToutDeSuite, false, 100},
        CasBorne{"banked_burst_from_ten_at_the_bound_of_100", Lent::RafaleGoutte, true, false, Bon::ToutDeSuite,
                 false, 100},
        CasBorne{"burst_then_silence", Lent::RafaleMuette, false, false, Bon::ToutDeSuite},
        CasBorne{"burst_then_silence_from_several", Lent::RafaleMuette, true, false, Bon::ToutDeSuite},
        CasBorne{"burst_then_silence_at_the_bound_of_100", Lent::RafaleMuette, false, false, Bon::ToutDeSuite, false,
                 100},
        CasBorne{"burst_then_silence_from_ten_at_the_bound_of_100", Lent::RafaleMuette, true, false, Bon::ToutDeSuite,
                 false, 100},
        CasBorne{"burst_then_silence_reopened_from_several", Lent::RafaleMuette, true, false, Bon::ToutDeSuite, true},
        CasBorne{"burst_then_silence_reopened_from_ten_at_the_bound_of_100", Lent::RafaleMuette, true, false,
                 Bon::ToutDeSuite, true, 100},
        CasBorne{"body_steadily_just_below_the_pace", Lent::SousLeRythme, false, false, Bon::ToutDeSuite},
        CasBorne{"body_steadily_just_below_the_pace_from_several", Lent::SousLeRythme, true, false, Bon::ToutDeSuite},
        CasBorne{"body_steadily_just_below_the_pace_at_the_bound_of_100", Lent::SousLeRythme, false, false,
                 Bon::ToutDeSuite, false, 100},
        CasBorne{"body_steadily_just_below_the_pace_from_ten_at_the_bound_of_100", Lent::SousLeRythme, true, false,
                 Bon::ToutDeSuite, false, 100},
        CasBorne{"body_steadily_just_above_the_pace_keeps_its_place", Lent::AuRythme, false, false, Bon::ToutDeSuite},
        CasBorne{"body_steadily_just_above_the_pace_keeps_its_place_from_several", Lent::AuRythme, true, false,
                 Bon::ToutDeSuite},
        CasBorne{"body_steadily_just_above_the_pace_keeps_its_place_at_the_bound_of_100", Lent::AuRythme, false,
                 false, Bon::ToutDeSuite, false, 100},
        CasBorne{"body_steadily_just_above_the_pace_keeps_its_place_from_ten_at_the_bound_of_100", Lent::AuRythme,
                 true, false, Bon::ToutDeSuite, false, 100}),
    [](const ::testing::TestParamInfo<CasBorne>& i) { return std::string(i.param.nom); });

// At the bound, a body sent fast for 10 s (4 KiB a second), then steadily
// at `debit`: below the pace, it gives its place to a newcomer within
// seconds of slowing down, whatever it sent before; at the pace or above,
// it keeps it (the newcomer is told the server is busy once its wait is
// over). The newcomer comes 5 s after they slowed down, by the server's own
// count of what it read of them, not by the clock.
struct CasRalenti {
    const char* nom;
    std::uint64_t debit;     // bytes a second, once slowed down
    int borne;               // all places taken by them
    bool plusieursAdresses;  // from ten addresses, the newcomer from another
};

void PrintTo(const CasRalenti& c, std::ostream* os) { *os << c.nom; }

class RouteHttpRalenti : public RouteHttp, public ::testing::WithParamInterface<CasRalenti> {};

TEST_P(RouteHttpRalenti, ABodyThatSlowsDownBelowThePaceGivesWayWithinSecondsAtOrAboveItKeepsItsPlace)
{
    const CasRalenti& c = GetParam();
    BorneSansDelais(c.borne);
    Demarrer();
    auto& serveur = module->ServeurHttp();
    const bool cede = c.debit < 512;
    constexpr std::uint64_t vif = 10 * 4096;
    // An hour of the slower rate: never whole while the row runs.
    const std::uint64_t longueur = vif + c.debit * 3600;
    const std::string entete = "POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() +
                               "SOAPAction: a\r\nContent-Length: " + std::to_string(longueur) +
                               "\r\nConnection: close\r\n\r\n";
    const auto adresse = [&](int i) {
        return c.plusieursAdresses ? "127.0.0." + std::to_string(2 + i % 10) : std::string("127.0.0.1");
    };
    const std::string nouveau = c.plusieursAdresses ? "127.0.0.12" : "127.0.0.1";
    // The server held, or the senders' thread, for a second or more: the
    // round tells nothing (a sender below the pace, caught up after a hold,
    // looks above it for a while; a sender at it, held, looks below). A
    // sender just at the pace has 125 ms to spare over the window (the
    // server's slack for bytes read late): one whose bytes went out, or
    // were read, later than that was below the pace, rightly.
    constexpr auto jeu = std::chrono::milliseconds(125);
    Veille veille(cede ? std::chrono::milliseconds(1000) : jeu);
    for (int essai = 1;; ++essai) {
        SCOPED_TRACE(essai);
        std::vector<std::unique_ptr<RawHttpClient>> lents;
        std::vector<std::shared_ptr<platform::HttpConnection>> places;
        // From a thread of their own, as remote clients (declared after
        // them: it ends first).
        qztest::SteadySender regulier;
        for (int i = 0; i < c.borne; ++i) {
            const std::string de = adresse(i);
            lents.push_back(std::make_unique<RawHttpClient>(Port(), de.c_str()));
            RawHttpClient& k = *lents.back();
            ASSERT_TRUE(k.send(entete));
            std::shared_ptr<platform::HttpConnection> x;
            ASSERT_TRUE(pumpUntil([&] {
                veille.regarder();
                for (std::size_t j = 0; j < serveur.connectionCount() && !x; ++j)
                    if (serveur.connection(j)->peerPort() == k.localPort() && serveur.connection(j)->peerAddress() == de)
                        x = serveur.connection(j);
                return x && x->peakInputBytes() >= entete.size();
            }));
            places.push_back(x);
            regulier.add(k.fd(), {c.debit, std::chrono::milliseconds(250), longueur, vif, 4096});
        }
        // 5 s of the slower rate read by the server: the last 4 s hold none
        // of the fast bytes.
        ASSERT_TRUE(pumpUntil([&] {
            veille.regarder();
            return std::all_of(places.begin(), places.end(),
                               [&](const auto& x) { return x->bodyBytesRead() >= vif + 5 * c.debit; });
        }));
        ASSERT_EQ(serveur.connectionCount(), static_cast<std::size_t>(c.borne));
        auto k = std::make_unique<RawHttpClient>(Port(), nouveau.c_str());
        ASSERT_TRUE(k->send("GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n"));
        ASSERT_TRUE(pumpUntil([&] {
            veille.regarder();
            k->drain();
            return k->ended();
        }));
        // A closed one sends no more, as a client whose connection ended.
        const auto fermee = [&] {
            bool une = false;
            for (const auto& l : lents)
                if (l->closedByPeer()) {
                    regulier.remove(l->fd());
                    une = true;
                }
            return une;
        };
        // The one that gave its place is answered, and its lingering close
        // ends.
        if (StatusLine(k->received()) == "HTTP/1.1 200 OK") {
            ASSERT_TRUE(pumpUntil([&] {
                veille.regarder();
                return fermee();
            }));
        }
        const bool servi = StatusLine(k->received()) == "HTTP/1.1 200 OK" && fermee();
        const bool refuse = k->received() == Occupe && !fermee();
        // A sender at the pace whose piece was counted later than the
        // slack was below it over the window: the server was right to push
        // it out, the round tells nothing. A piece is counted as late as it
        // went out late plus as long as the machine held the loop before
        // reading it: the two together, not each alone. A piece goes out
        // late only by the machine: its thread woken late or kept from a
        // processor (the wait the thread's own count shows, and holds it
        // cannot show, a virtual processor the host kept), never by the
        // server, whose only hand on it, a socket it left full, is not
        // counted (SteadySender::longestLate). A loop the server held
        // itself is its own fault, not counted either.
        const auto retard = regulier.longestLate();
        const auto tenu = veille.plusLongueTenue();
        const auto tenueDesEnvois = regulier.longestHeld();
        if (veille.reprendre(cede ? servi : refuse, cede ? tenueDesEnvois : retard,
                             cede ? std::chrono::milliseconds(0) : jeu)) {
            if (!cede)
                std::printf("(the senders' pieces went out up to %lld ms late, their thread kept from a processor "
                            "%lld ms at most by its own count)\n",
                            static_cast<long long>(retard.count()), static_cast<long long>(tenueDesEnvois.count()));
            // The row again, on connections of its own.
            for (const auto& l : lents)
                regulier.remove(l->fd());
            places.clear();
            lents.clear();
            k.reset();
            ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 0; }));
            continue;
        }
        if (!cede) {
            EXPECT_EQ(k->received(), Occupe) << "no place made (sent late by " << retard.count()
                                             << " ms at most, loop held " << tenu.count() << " ms at most)";
            EXPECT_FALSE(fermee()) << "each kept its place";
            break;
        }
        ASSERT_EQ(StatusLine(k->received()), "HTTP/1.1 200 OK")
            << "a sender below the pace still held its place 5 s after slowing down";
        for (const auto& l : lents)
            if (l->ended()) {
                EXPECT_EQ(l->received(), Occupe);
                EXPECT_FALSE(l->resetByPeer());
            }
        break;
    }
    module->ArreterServeurHttp();
}

// A suite of its own: its rows wait for the senders' seconds while the
// others run.
INSTANTIATE_TEST_SUITE_P(
    RouteHttpRalenti, RouteHttpRalenti,
    ::testing::Values(CasRalenti{"fast_then_just_below_the_pace_gives_way", 480, 3, false},
                      CasRalenti{"fast_then_just_below_the_pace_from_ten_gives_way_at_the_bound_of_10", 480, 10, true},
                      CasRalenti{"fast_then_at_the_pace_keeps_its_place", 512, 3, false},
                      CasRalenti{"fast_then_above_the_pace_from_ten_keeps_its_place_at_the_bound_of_10", 640, 10,
                                 true}),
    [](const ::testing::TestParamInfo<CasRalenti>& i) { return std::string(i.param.nom); });

TEST_F(RouteHttp, ListensWithTheSystemsLargestQueue)
{
    // A burst of new connections waits in the system's queue, not for the
    // retry of a refused one.
    Demarrer();
    int systeme = SOMAXCONN;
    std::ifstream("/proc/sys/net/core/somaxconn") >> systeme;
    EXPECT_EQ(module->ServeurHttp().listenBacklog(), systeme);
    EXPECT_EQ(FileDAttenteEcoute(Port()), systeme);
    EXPECT_GT(systeme, 5);
}

TEST_F(RouteHttp, AnAnswerLargerThanTheSocketTakesIsSentWholeAsTheClientReads)
{
    module->Parametres.DiffererTraitementSoap = false;
    std::string grand(8 * 1024 * 1024, 'x');
    for (std::size_t i = 0; i < grand.size(); i += 4096)
        grand[i] = static_cast<char>('a' + i / 4096 % 26);
    traitement.surSoap = [&](const TRequeteHttp&) { return grand; };
    Demarrer();
    RawHttpClient c(Port());
    ASSERT_TRUE(c.send(Post("<e/>", Autorise() + "SOAPAction: a\r\n")));
    ASSERT_TRUE(c.waitClosed(qztest::DelaiGardeMs));
    EXPECT_EQ(c.received(), Reponse200("text/xml", grand));
}

// One address sending many requests at once gets one taken up per turn of
// the event loop; another address's request waiting behind them in the
// system's queue is accepted and taken up in the first turn. The requests
// held back keep their bodies and are answered in their turn.
TEST_F(RouteHttp, ManyRequestsOfOneAddressTakeOneTurnEachAndAnotherAddressIsServedInTheFirst)
{
    Demarrer();
    std::vector<std::unique_ptr<RawHttpClient>> autres;
    std::vector<std::string> attendues;
    const std::string wsdl = Reponse200("text/xml", "<enc a=\"http://h/Admin\" b=\"h\"/>");
    for (int i = 0; i < 8; ++i) {
        autres.push_back(std::make_unique<RawHttpClient>(Port(), "127.0.0.2"));
        ASSERT_TRUE(autres.back()->connected());
        const std::string corps = "<b" + std::to_string(i) + "/>";
        const bool appel = i % 4 == 3;
        ASSERT_TRUE(autres.back()->send(appel ? Post(corps, Autorise() + "SOAPAction: b\r\n")
                                              : "GET /wsdl HTTP/1.1\r\nHost: h\r\n\r\n"));
        attendues.push_back(appel ? Reponse200("text/xml", "<r a=\"b\">" + corps + "</r>") : wsdl);
    }
    RawHttpClient client(Port()); // from 127.0.0.1
    ASSERT_TRUE(client.send(Post("<a/>", Autorise() + "SOAPAction: a\r\n")));

    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents); // one turn, no wait
    std::shared_ptr<TSvcWConnexion> sienne;
    for (std::size_t i = 0; i < module->ServeurHttp().connectionCount(); ++i) {
        auto c = std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(i));
        if (c->peerPort() == client.localPort())
            sienne = c;
    }
    ASSERT_TRUE(sienne) << "accepted in the first turn";
    EXPECT_EQ(sienne->EtatRequete, TSvcWConnexion::EtatCorpsRecu);
    EXPECT_TRUE(PasseInactive());
    ASSERT_EQ(traitement.requetes.size(), 1u);
    EXPECT_EQ(traitement.requetes[0].SoapAction, "a");
    client.drain();
    EXPECT_EQ(Body(client.takeAnswer()), "<r a=\"a\"><a/></r>");
    std::size_t repondus = 0;
    for (auto& autre : autres)
        repondus += autre->closedByPeer();
    EXPECT_LE(repondus, 2u) << "the other address had no more than its turns";

    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return std::all_of(autres.begin(), autres.end(), [](auto& autre) { return autre->closedByPeer(); });
    }));
    for (std::size_t i = 0; i < autres.size(); ++i)
        EXPECT_EQ(autres[i]->received(), attendues[i]) << i;
}

// A flood of connections from one address keeps the listening socket
// signalled at every pass, so that no pass sees the queue empty: once the
// longest interval between looks (80 ms) has passed since the queue was
// last seen empty, the next signals take the whole queue, 64 connections a
// signal, and a connection of another address behind the flood is taken
// within a few passes, not behind the flood one connection a pass.
TEST_F(RouteHttp, AConnectionBehindAFloodIsTakenWithinTheLongestIntervalBetweenLooks)
{
    const std::string Document = "GET /wsdl HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n";
    Demarrer();
    // A lone client first: its connections come alone, the looks find no
    // backlog and come further apart.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Body(Echanger(Document)), "<enc a=\"http://h/Admin\" b=\"h\"/>");
    // Within the system's queue: a connection beyond it would wait for the
    // system to retry it.
    const int Flot = std::min(2000, module->ServeurHttp().listenBacklog() - 8);
    std::vector<std::unique_ptr<RawHttpClient>> flot;
    for (int i = 0; i < Flot; ++i) {
        flot.push_back(std::make_unique<RawHttpClient>(Port(), "127.0.0.2"));
        ASSERT_TRUE(flot.back()->connected());
        ASSERT_TRUE(flot.back()->send(Document));
    }
    RawHttpClient client(Port(), "127.0.0.3");
    ASSERT_TRUE(client.send(Post("<a/>", Autorise() + "SOAPAction: a\r\n")));
    const auto enFile = std::chrono::steady_clock::now();
    auto pris = [&] {
        for (std::size_t i = 0; i < module->ServeurHttp().connectionCount(); ++i)
            if (module->ServeurHttp().connection(i)->peerPort() == client.localPort())
                return true;
        return false;
    };
    const auto garde = enFile + std::chrono::milliseconds(qztest::DelaiGardeMs);
    int passesApresIntervalle = 0;
    while (!pris()) {
        ASSERT_LT(std::chrono::steady_clock::now(), garde);
        const bool intervallePasse = std::chrono::steady_clock::now() - enFile > std::chrono::milliseconds(80);
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents); // one pass, no wait
        if (intervallePasse)
            ++passesApresIntervalle;
        ASSERT_LE(passesApresIntervalle, Flot / 64 + 1) << "taken by the looks at the whole queue";
    }
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        client.drain();
        return client.closedByPeer();
    }));
    EXPECT_EQ(Body(client.takeAnswer()), "<r a=\"a\"><a/></r>");
}

// While another address is connected, a large answer goes out a part per
// turn of the event loop (128 KiB to an address), so that it holds the
// thread from the other no longer; only its first send, in the turn that
// wrote it (its bytes still in the processor's caches), may take up to
// 1 MiB. The rest follows at the next turns, whole.
TEST_F(RouteHttp, ALargeAnswerGoesOutAPartPerTurnAndTheRestFollowsWhole)
{
    module->Parametres.DiffererTraitementSoap = false;
    std::string grand(4 * 1024 * 1024, 'x');
    for (std::size_t i = 0; i < grand.size(); i += 1000)
        grand[i] = static_cast<char>('a' + i / 1000 % 26);
    traitement.surSoap = [&](const TRequeteHttp&) { return grand; };
    Demarrer();
    RawHttpClient autre(Port(), "127.0.0.2");
    ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == 1; }));
    RawHttpClient c(Port());
    ASSERT_TRUE(c.send(Post("<e/>", Autorise() + "SOAPAction: a\r\n")));
    // One turn at a time until the one that reads the request (the system
    // of a busy machine may hand the bytes over a turn or more later).
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    while (traitement.requetes.empty()) {
        ASSERT_LT(std::chrono::steady_clock::now(), garde);
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents); // one turn, no wait
    }
    ASSERT_EQ(traitement.requetes.size(), 1u);
    // What the server wrote to the socket, as it counts it (what the client
    // has read by then depends on when the system hands it over).
    ASSERT_EQ(module->ServeurHttp().connectionCount(), 2u);
    const auto connexion = module->ServeurHttp().connection(1);
    const auto envoyes = [&] {
        const auto [reste, tout] = connexion->answerBytesLeft();
        return tout - reste;
    };
    const std::size_t premier = envoyes();
    EXPECT_GT(premier, 0u);
    EXPECT_LE(premier, 1024u * 1024) << "the first send of the turn that wrote it";
    c.drain();
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents); // the next turn
    EXPECT_LE(envoyes() - premier, 128u * 1024) << "then a part per turn";
    ASSERT_TRUE(c.waitClosed(qztest::DelaiGardeMs));
    EXPECT_EQ(c.received(), Reponse200("text/xml", grand));
}

// Documents (the answers to GET, which anyone may ask for) share one part
// per turn, 64 KiB, whatever the addresses that ask: many addresses take
// no more of the thread than one. Each arrives whole.
TEST_F(RouteHttp, DocumentsAskedFromManyAddressesShareOnePartPerTurn)
{
    traitement.manuel.assign(512 * 1024, 'm');
    for (std::size_t i = 0; i < traitement.manuel.size(); i += 1000)
        traitement.manuel[i] = static_cast<char>('a' + i / 1000 % 26);
    Demarrer();
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(Port(), ("127.0.0." + std::to_string(2 + i)).c_str()));
        ASSERT_TRUE(clients.back()->send("GET /manuel HTTP/1.1\r\nHost: h\r\n\r\n"));
    }
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents); // one turn, no wait
    std::size_t recus = 0;
    for (auto& c : clients) {
        c->drain();
        recus += c->received().size();
    }
    EXPECT_GT(recus, 0u);
    EXPECT_LE(recus, 64u * 1024 + 4 * 200) << "one part for all of them, heads aside";
    ASSERT_TRUE(pumpUntil([&] {
        return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->closedByPeer(); });
    }));
    for (auto& c : clients)
        EXPECT_EQ(c->received(), Reponse200("text/html", traitement.manuel));
}

// A lone address has nobody to give way to: the requests of its many
// connections all go to the processing in the turn that reads them (a pool
// of connections, or every caller behind one proxy).
TEST_F(RouteHttp, TheRequestsOfALoneAddressAreAllTakenUpInTheTurnThatReadsThem)
{
    Demarrer();
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(Port(), "127.0.0.2"));
        ASSERT_TRUE(clients.back()->send(Post("<b" + std::to_string(i) + "/>", Autorise() + "SOAPAction: b\r\n")));
    }
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents); // one turn, no wait
    ASSERT_EQ(module->ServeurHttp().connectionCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(i))->EtatRequete,
                  TSvcWConnexion::EtatCorpsRecu)
            << i;
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->closedByPeer(); });
    }));
    for (std::size_t i = 0; i < clients.size(); ++i)
        EXPECT_EQ(Body(clients[i]->received()), "<r a=\"b\"><b" + std::to_string(i) + "/></r>") << i;
}

// A connection that comes alone while another's request waits for the
// idle pass may be read at the loop's next look at the sockets rather than
// at once: its request is read all the same, without an idle pass or
// another client's bytes to wake the loop, and both are answered.
TEST_F(RouteHttp, AConnectionThatComesWhileARequestWaitsIsReadAndAnswered)
{
    Demarrer();
    RawHttpClient premier(Port());
    ASSERT_TRUE(premier.send(Post("<a/>", Autorise() + "SOAPAction: a\r\n")));
    auto recue = [&](const RawHttpClient& client) {
        for (std::size_t i = 0; i < module->ServeurHttp().connectionCount(); ++i) {
            auto c = std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(i));
            if (c->peerPort() == client.localPort())
                return c->EtatRequete == TSvcWConnexion::EtatCorpsRecu;
        }
        return false;
    };
    ASSERT_TRUE(pumpUntil([&] { return recue(premier); }));
    RawHttpClient second(Port());
    ASSERT_TRUE(second.send(Post("<b/>", Autorise() + "SOAPAction: b\r\n")));
    ASSERT_TRUE(pumpUntil([&] { return recue(second); }));
    EXPECT_TRUE(recue(premier)) << "not processed: no idle pass ran";
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return premier.closedByPeer() && second.closedByPeer();
    }));
    EXPECT_EQ(Body(premier.received()), "<r a=\"a\"><a/></r>");
    EXPECT_EQ(Body(second.received()), "<r a=\"b\"><b/></r>");
}

// A large body is read a part per turn (256 KiB, give or take a read), so
// that the other connections are served in between, however fast it comes;
// it arrives whole.
TEST_F(RouteHttp, ALargeBodyIsReadAPartPerTurnAndArrivesWhole)
{
    // No deadline ends it however long a busy machine takes to read it.
    module->Parametres.DelaiEnteteMs = TParametresSvcW::DelaiEnteteMaximumMs;
    module->Parametres.DelaiLectureMs = 600000;
    Demarrer();
    std::string grand(8 * 1024 * 1024, 'x');
    for (std::size_t i = 0; i < grand.size(); i += 1000)
        grand[i] = static_cast<char>('a' + i / 1000 % 26);
    const std::string requete = Post(grand, Autorise() + "SOAPAction: a\r\n");
    RawHttpClient c(Port());
    auto connexion = SeuleConnexion();
    ASSERT_TRUE(connexion);
    std::atomic<bool> abandon = false;
    std::thread envoi([&] { // as fast as the socket takes it
        for (std::size_t envoye = 0; envoye < requete.size() && !abandon;) {
            pollfd p{c.fd(), POLLOUT, 0};
            ::poll(&p, 1, 1000);
            const ssize_t n = ::send(c.fd(), requete.data() + envoye, requete.size() - envoye, MSG_NOSIGNAL);
            if (n > 0)
                envoye += static_cast<std::size_t>(n);
            else if (errno != EAGAIN && errno != EWOULDBLOCK)
                break;
        }
    });
    // Turn after turn, each waiting for the next event (a tick shows the
    // deadline), until the body is whole; the most read in one turn.
    QTimer tic;
    tic.start(10);
    std::uint64_t plusParTour = 0;
    const auto garde = std::chrono::steady_clock::now() + std::chrono::milliseconds(qztest::DelaiGardeMs);
    while (connexion->EtatRequete != TSvcWConnexion::EtatCorpsRecu && connexion->isOpen() &&
           std::chrono::steady_clock::now() < garde) {
        const std::uint64_t avant = connexion->bodyBytesRead();
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        plusParTour = std::max(plusParTour, connexion->bodyBytesRead() - avant);
    }
    tic.stop();
    abandon = true;
    envoi.join();
    ASSERT_EQ(connexion->EtatRequete, TSvcWConnexion::EtatCorpsRecu)
        << connexion->bodyBytesRead() << " bytes read, " << (connexion->isOpen() ? "open" : "closed");
    EXPECT_LE(plusParTour, 320u * 1024);
    EXPECT_TRUE(PasseInactive());
    ASSERT_TRUE(c.waitAnswer());
    EXPECT_EQ(Body(c.takeAnswer()), "<r a=\"a\">" + grand + "</r>");
}

// A large body is read off the main thread: a small call that comes
// meanwhile is answered first; the large one is then processed in its turn,
// its body whole. A stop with a fault answers one still being read.
TEST_F(RouteHttp, ALargeBodyIsReadAheadWhileASmallCallIsAnsweredAndThenProcessedWhole)
{
    traitement.lectureAnticipee = true;
    std::promise<void> libre;
    traitement.lectureLibre = libre.get_future().share();
    Demarrer();
    std::string grand(TFicheSvcWPrincipal::SeuilLectureAnticipee + 1000, 'x');
    for (std::size_t i = 0; i < grand.size(); i += 1000)
        grand[i] = static_cast<char>('a' + i / 1000 % 26);
    RawHttpClient l(Port());
    ASSERT_TRUE(l.send(Post(grand, Autorise() + "SOAPAction: grand\r\n")));
    auto cl = SeuleConnexion();
    ASSERT_TRUE(pumpUntil([&] { return cl->LectureEnCours; }));
    EXPECT_EQ(cl->EtatRequete, TSvcWConnexion::EtatLibre) << "not in the queue while it is read";

    RawHttpClient p(Port());
    ASSERT_TRUE(p.send(Post("<p/>", Autorise() + "SOAPAction: petit\r\n")));
    ASSERT_TRUE(pumpUntil([&] { return PasseInactive(); }));
    ASSERT_TRUE(p.waitAnswer());
    EXPECT_EQ(Body(p.takeAnswer()), "<r a=\"petit\"><p/></r>");
    EXPECT_FALSE(l.waitAnswer(20));

    libre.set_value();
    ASSERT_TRUE(pumpUntil([&] { return cl->EtatRequete == TSvcWConnexion::EtatCorpsRecu; }));
    EXPECT_FALSE(cl->LectureEnCours);
    EXPECT_TRUE(PasseInactive());
    ASSERT_TRUE(l.waitAnswer());
    EXPECT_EQ(Body(l.takeAnswer()), "<r a=\"grand\">" + grand + "</r>");
    EXPECT_EQ(traitement.lectures.load(), 1);
    ASSERT_EQ(traitement.requetes.size(), 2u);
    EXPECT_EQ(traitement.requetes[1].SoapAction, "grand");
    EXPECT_TRUE(traitement.requetes[1].Lecture);

    // The connection lost while a body is being read: that call was never
    // processed, its caller is told it was not executed.
    std::promise<void> libre2;
    traitement.lectureLibre = libre2.get_future().share();
    RawHttpClient l2(Port());
    ASSERT_TRUE(l2.send(Post(grand, Autorise() + "SOAPAction: grand\r\n")));
    auto cl2 = SeuleConnexion();
    ASSERT_TRUE(pumpUntil([&] { return cl2->LectureEnCours; }));
    module->ArreterServeurHttp(TCauseInterruption::ConnexionPerdue);
    libre2.set_value();
    ASSERT_TRUE(l2.waitAnswer());
    EXPECT_EQ(Body(l2.takeAnswer()), TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteNonExecutee));
    // The reading's end finds its call answered.
    ASSERT_TRUE(pumpUntil([&] { return !cl2->LectureEnCours; }));
    EXPECT_EQ(traitement.requetes.size(), 2u);
}

// The bodies waiting for the reader belong to their connections: those of
// callers that went away meanwhile (a reset) are neither kept nor read,
// however many come while the reader is busy; the calls still there are
// read and answered in their order.
TEST_F(RouteHttp, ABodyWaitingToBeReadAheadGoesWithItsConnection)
{
    traitement.lectureAnticipee = true;
    std::promise<void> libre;
    traitement.lectureLibre = libre.get_future().share();
    Demarrer();
    const std::string grand(TFicheSvcWPrincipal::SeuilLectureAnticipee + 1000, 'g');
    RawHttpClient premier(Port());
    ASSERT_TRUE(premier.send(Post(grand, Autorise() + "SOAPAction: premier\r\n")));
    const auto cp = SeuleConnexion();
    ASSERT_TRUE(pumpUntil([&] { return cp->LectureEnCours; })); // the reader is busy with it

    constexpr int Partis = 8;
    for (int i = 0; i < Partis; ++i) {
        auto parti = std::make_unique<RawHttpClient>(Port());
        ASSERT_TRUE(parti->send(Post(grand, Autorise() + "SOAPAction: parti\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            const std::size_t n = module->ServeurHttp().connectionCount();
            const auto c = std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(n - 1));
            return n == 2 && c->LectureEnCours;
        }));
        // Gone at once: a reset, not an end of data.
        const linger sansAttente{1, 0};
        ::setsockopt(parti->fd(), SOL_SOCKET, SO_LINGER, &sansAttente, sizeof sansAttente);
        parti.reset();
        ASSERT_TRUE(pumpUntil([&] { return module->ServeurHttp().connectionCount() == 1; }));
    }
    RawHttpClient dernier(Port());
    ASSERT_TRUE(dernier.send(Post(grand, Autorise() + "SOAPAction: dernier\r\n")));
    libre.set_value();
    for (RawHttpClient* c : {&premier, &dernier}) {
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            return c->completeAnswer() != 0 || c->closedByPeer();
        }));
    }
    EXPECT_EQ(StatusLine(premier.received()), "HTTP/1.1 200 OK");
    EXPECT_EQ(StatusLine(dernier.received()), "HTTP/1.1 200 OK");
    // The last call's reading came after those of the callers gone.
    EXPECT_EQ(traitement.lectures.load(), 2) << "readings made";
    ASSERT_EQ(traitement.requetes.size(), 2u);
    EXPECT_EQ(traitement.requetes[0].SoapAction, "premier");
    EXPECT_EQ(traitement.requetes[1].SoapAction, "dernier");
}

// A large answer is written into memory kept from the one before (no
// allocation, no fresh pages of the system), and that memory is given back
// once no answer has been sent for a second.
TEST_F(RouteHttp, ALargeAnswersMemoryServesTheNextOnesAndIsGivenBackAfterAPause)
{
    module->Parametres.DiffererTraitementSoap = false;
    std::string grand(300 * 1024, 'x');
    for (std::size_t i = 0; i < grand.size(); i += 1000)
        grand[i] = static_cast<char>('a' + i / 1000 % 26);
    traitement.surSoap = [&](const TRequeteHttp&) { return grand; };
    Demarrer();
    const std::string requete = Post("<e/>", Autorise() + "SOAPAction: a\r\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Echanger(requete), Reponse200("text/xml", grand));
    ASSERT_EQ(traitement.capacites.size(), 3u);
    EXPECT_LT(traitement.capacites[0], grand.size());
    EXPECT_GE(traitement.capacites[1], grand.size());
    EXPECT_GE(traitement.capacites[2], grand.size());

    // A pause: the server gives the memory back once a second has passed
    // without an answer, however late its timer fires on a busy machine.
    EXPECT_GE(module->ServeurHttp().spareBodyBytes(), grand.size());
    ASSERT_TRUE(qztest::pumpUntil([&] { return module->ServeurHttp().spareBodyBytes() == 0; }));
    EXPECT_EQ(Echanger(requete), Reponse200("text/xml", grand));
    ASSERT_EQ(traitement.capacites.size(), 4u);
    EXPECT_LT(traitement.capacites[3], grand.size()) << "the memory was given back";
}

TEST_F(RouteHttp, StartAndStop)
{
    module->DroitActivationServiceWeb = [] { return false; };
    EXPECT_FALSE(module->DemarrerServeurHttp());
    EXPECT_FALSE(module->ServeurActif());
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0], TexteCle("SupRessourceSuppressionImpossibleDroitUtilisateur"));

    module->DroitActivationServiceWeb = nullptr;
    int demarrages = 0, arrets = 0;
    module->SurServeurDemarre = [&] { ++demarrages; };
    module->SurServeurArrete = [&] { ++arrets; };
    module->NomProfilServeur = [] { return std::string(40, 'p'); };
    module->Parametres.RPCLiteral = true;
    Demarrer();
    EXPECT_TRUE(module->ServeurActif());
    EXPECT_EQ(demarrages, 1);
    EXPECT_EQ(traitement.preparations, 1);
    EXPECT_TRUE(traitement.dernierLiteral);
    EXPECT_EQ(module->NomPlanning, std::string(32, 'p'));
    const std::uint16_t port = Port();
    EXPECT_TRUE(Body(Echanger("GET /wsdl HTTP/1.1\r\nHost: h\r\n\r\n")).starts_with("<lit "));
    // A setting changed while running takes effect at the next start.
    module->Parametres.RPCLiteral = false;
    EXPECT_TRUE(Body(Echanger("GET /wsdl HTTP/1.1\r\nHost: h\r\n\r\n")).starts_with("<lit "));

    RawHttpClient ouvert(port);
    ASSERT_TRUE(pumpUntil([this] { return module->ServeurHttp().connectionCount() == 1; }));
    module->ArreterServeurHttp();
    EXPECT_FALSE(module->ServeurActif());
    EXPECT_EQ(arrets, 1);
    EXPECT_TRUE(ouvert.waitClosed());
    RawHttpClient refuse(port);
    EXPECT_FALSE(refuse.connected());

    // The settings were written at start.
    TParametresSvcW relus;
    relus.Lire(module->RegistreWindows);
    EXPECT_TRUE(relus.RPCLiteral);
    EXPECT_EQ(relus.PortIp, 0);
    EXPECT_EQ(relus.AdresseIp, "127.0.0.1");
}

TEST_F(RouteHttp, ListeningOnABadAddressFailsWithAClearLog)
{
    module->Parametres.AdresseIp = "300.1.1.1";
    EXPECT_FALSE(module->DemarrerServeurHttp());
    EXPECT_FALSE(module->ServeurActif());
    ASSERT_FALSE(journal.empty());
    EXPECT_NE(journal.back().find("300.1.1.1"), std::string::npos);
}

namespace {

// `adresse` (IPv4 or IPv6) and `port` as the system takes them; its length.
socklen_t AdresseSocket(const std::string& adresse, std::uint16_t port, sockaddr_storage& a)
{
    a = {};
    if (adresse.find(':') != std::string::npos) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&a);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        ::inet_pton(AF_INET6, adresse.c_str(), &in6->sin6_addr);
        return sizeof *in6;
    }
    auto* in = reinterpret_cast<sockaddr_in*>(&a);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    ::inet_pton(AF_INET, adresse.c_str(), &in->sin_addr);
    return sizeof *in;
}

// A socket of this machine connected to `adresse` (IPv4 or IPv6) and
// `port` at once by the system, or bound there (`lier`: held, not
// listening); -1 when refused, or held by another socket.
int Socket(const std::string& adresse, std::uint16_t port, bool lier = false)
{
    sockaddr_storage a;
    const socklen_t longueur = AdresseSocket(adresse, port, a);
    const int fd = ::socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && (lier ? ::bind(fd, reinterpret_cast<sockaddr*>(&a), longueur)
                         : ::connect(fd, reinterpret_cast<sockaddr*>(&a), longueur)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

int Connecter(const std::string& adresse, std::uint16_t port) { return Socket(adresse, port); }

// `adresse` and `port` held by a socket of this test that does not listen,
// so that a connection there is refused whatever other programs of the
// machine do (the system gives a port number free on one address only);
// -1 when a socket holds them already.
int Reserver(const std::string& adresse, std::uint16_t port) { return Socket(adresse, port, true); }

// Whether a socket of this process listens where a caller on `adresse`
// and `port` reaches it: on that address, or on every address of its
// family (and on every IPv6 address taking IPv4 callers too).
bool EcouteDansCeProcessus(const std::string& adresse, std::uint16_t port)
{
    sockaddr_storage voulue;
    AdresseSocket(adresse, port, voulue);
    std::error_code e;
    for (const auto& f : std::filesystem::directory_iterator("/proc/self/fd", e)) {
        int fd = -1;
        try {
            fd = std::stoi(f.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        sockaddr_storage vue{};
        socklen_t n = sizeof vue;
        int ecoute = 0;
        socklen_t m = sizeof ecoute;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&vue), &n) != 0 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &ecoute, &m) != 0 || ecoute == 0)
            continue;
        if (vue.ss_family == AF_INET && voulue.ss_family == AF_INET) {
            const auto& x = reinterpret_cast<const sockaddr_in&>(vue);
            const auto& y = reinterpret_cast<const sockaddr_in&>(voulue);
            if (x.sin_port == y.sin_port && (x.sin_addr.s_addr == y.sin_addr.s_addr || x.sin_addr.s_addr == INADDR_ANY))
                return true;
        } else if (vue.ss_family == AF_INET6) {
            const auto& x = reinterpret_cast<const sockaddr_in6&>(vue);
            if (x.sin6_port != htons(port))
                continue;
            const bool toutes = std::memcmp(&x.sin6_addr, &in6addr_any, sizeof x.sin6_addr) == 0;
            if (voulue.ss_family == AF_INET6) {
                const auto& y = reinterpret_cast<const sockaddr_in6&>(voulue);
                if (toutes || std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0)
                    return true;
            } else {
                int seul6 = 1;
                socklen_t k = sizeof seul6;
                if (toutes && ::getsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &seul6, &k) == 0 && seul6 == 0)
                    return true;
            }
        }
    }
    return false;
}

// What the server sent on `fd` until it closed, `requete` sent first.
std::string EchangerSur(int fd, const std::string& requete)
{
    EXPECT_EQ(::send(fd, requete.data(), requete.size(), MSG_NOSIGNAL), static_cast<ssize_t>(requete.size()));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string recu;
    EXPECT_TRUE(pumpUntil([&] {
        char tampon[4096];
        const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
        if (n > 0)
            recu.append(tampon, static_cast<std::size_t>(n));
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }));
    return recu;
}

} // namespace

// The listening address (AdresseIp) takes the callers it names: "::" every
// one, IPv6 and IPv4; a link-local zone is given by name or by index. The
// journal names the address as a URL writes it, and a caller without Host
// gets a WSDL naming the address it reached, as it reached it.
// A machine without IPv6 runs the rows of IPv4 addresses, and skips the
// others (saying so) once they have run.
TEST_F(RouteHttp, EachListeningAddressTakesTheCallersItNamesAndTheJournalSaysWhere)
{
    const std::string sansIPv6 = qztest::sansIPv6Bouclage();
    const auto ipv6 = [&](const std::string& adresse) {
        return sansIPv6.empty() || adresse.find(':') == std::string::npos;
    };
    const unsigned indexLo = ::if_nametoindex("lo");
    ASSERT_NE(indexLo, 0u) << "this machine has no loopback interface named lo: the rows of zones cannot run";
    const std::string lo = std::to_string(indexLo);
    const struct {
        std::string adresse, ecoute; // the setting, the journal's address
        bool ipv4, ipv6;             // a caller on 127.0.0.1, on ::1 is taken
    } cas[] = {
        {"127.0.0.1", "127.0.0.1", true, false},
        {"0.0.0.0", "0.0.0.0", true, false},
        {"::", "[::]", true, true},
        {"::1", "[::1]", false, true},
        {"::1%lo", "[::1%25lo]", false, true},
        {"::1%" + lo, "[::1%25" + lo + "]", false, true},
    };
    for (const auto& c : cas) {
        if (!ipv6(c.adresse))
            continue;
        SCOPED_TRACE(c.adresse);
        module->Parametres.AdresseIp = c.adresse;
        journal.clear();
        if (!module->DemarrerServeurHttp()) {
            ADD_FAILURE() << "not listening: " << (journal.empty() ? "" : journal.back());
            continue;
        }
        const std::string port = std::to_string(Port());
        EXPECT_TRUE(std::find(journal.begin(), journal.end(), "\xE0 l'\xE9" "coute sur " + c.ecoute + ":" + port) !=
                    journal.end())
            << "journal: " << (journal.empty() ? "" : journal.back());
        for (const auto& [appelant, pris, hote] : {std::tuple{"127.0.0.1", c.ipv4, "127.0.0.1:" + port},
                                                   std::tuple{"::1", c.ipv6, "[::1]:" + port}}) {
            SCOPED_TRACE(appelant);
            // Not taken: the address held meanwhile. Held already by a
            // socket of another program of the machine (listening there on
            // the same number), there is nothing to tell; by this server's,
            // it listens where it should not.
            const int garde = pris ? -1 : Reserver(appelant, Port());
            if (!pris && garde < 0) {
                EXPECT_FALSE(EcouteDansCeProcessus(appelant, Port())) << "listening on " << appelant;
                continue;
            }
            const int fd = Connecter(appelant, Port());
            if (garde >= 0)
                ::close(garde);
            EXPECT_EQ(fd >= 0, pris);
            if (fd < 0)
                continue;
            const std::string corps = "<enc a=\"http://" + hote + "/Admin\" b=\"" + hote + "\"/>";
            EXPECT_EQ(EchangerSur(fd, "GET /wsdl HTTP/1.0\r\n\r\n"), Reponse200("text/xml", corps, "HTTP/1.0"));
            ::close(fd);
        }
        module->ArreterServeurHttp();
    }

    // A link-local address this machine does not have, its zone on lo by
    // name or by index: the system looks for it there. An interface that
    // does not exist is named.
    const struct {
        std::string adresse, ecoute, erreur;
    } echecs[] = {
        {"fe80::1%lo", "[fe80::1%25lo]", std::strerror(EADDRNOTAVAIL)},
        {"fe80::1%" + lo, "[fe80::1%25" + lo + "]", std::strerror(EADDRNOTAVAIL)},
        {"fe80::1%qz-absent0", "[fe80::1%25qz-absent0]", "no network interface named \"qz-absent0\""},
    };
    for (const auto& c : echecs) {
        if (!sansIPv6.empty() && c.erreur == std::strerror(EADDRNOTAVAIL))
            continue; // the system's own answer, for a machine with IPv6
        SCOPED_TRACE(c.adresse);
        module->Parametres.AdresseIp = c.adresse;
        journal.clear();
        EXPECT_FALSE(module->DemarrerServeurHttp());
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back(), "impossible d'\xE9" "couter sur " + c.ecoute + ":0 : " + c.erreur);
    }
    if (!sansIPv6.empty())
        GTEST_SKIP() << sansIPv6 << ": the rows of IPv6 addresses did not run";
}

// A caller that reached a link-local address of this machine without a
// Host the WSDL repeats (HTTP/1.0 without one, or a zone written another
// way) gets a WSDL naming the address it reached with its zone, after
// "%25" as a URI writes it: without it, its client could not call back.
TEST_F(RouteHttp, AWsdlNamingALinkLocalAddressGivesItsZone)
{
    // A link-local address of one of this machine's interfaces.
    sockaddr_in6 lien{};
    std::string nom;
    if (ifaddrs* liste = nullptr; ::getifaddrs(&liste) == 0) {
        for (const ifaddrs* i = liste; i && nom.empty(); i = i->ifa_next)
            if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET6 &&
                IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr)) {
                lien = *reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
                nom = i->ifa_name;
            }
        ::freeifaddrs(liste);
    }
    // (The zone's writing itself: HttpServerAdresse.WrittenAsAUrlWritesIt.)
    if (nom.empty())
        GTEST_SKIP() << qztest::SansIPv6 << " link-local address (ip -6 addr show scope link): the test cannot run";
    char texte[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET6, &lien.sin6_addr, texte, sizeof texte);
    module->Parametres.AdresseIp = "::";
    Demarrer();
    const std::string hote = "[" + std::string(texte) + "%25" + nom + "]:" + std::to_string(Port());
    for (const std::string entete : {"", "Host: [fe80::1%25e%41]:81\r\n"}) {
        SCOPED_TRACE(entete);
        lien.sin6_port = htons(Port());
        const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&lien), sizeof lien), 0) << std::strerror(errno);
        const std::string corps = "<enc a=\"http://" + hote + "/Admin\" b=\"" + hote + "\"/>";
        EXPECT_EQ(EchangerSur(fd, "GET /wsdl HTTP/1.0\r\n" + entete + "\r\n"), Reponse200("text/xml", corps, "HTTP/1.0"));
        ::close(fd);
    }
}

TEST_F(RouteHttp, ClientWaitingForLeaveGetsItOnlyWhenTheBodyIsWanted)
{
    module->Parametres.DiffererTraitementSoap = false;
    module->Parametres.AppliquerTailleLimite = true;
    module->Parametres.TailleLimite = 1;
    Demarrer();
    const std::string entete = "POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() +
                               "SOAPAction: a\r\nExpect: 100-continue\r\nContent-Length: ";
    RawHttpClient accepte(Port());
    ASSERT_TRUE(accepte.send(entete + "4\r\n\r\n"));
    ASSERT_TRUE(pumpUntil([&] { accepte.drain(); return accepte.received().size() >= 25; }));
    EXPECT_EQ(accepte.received(), "HTTP/1.1 100 Continue\r\n\r\n");
    accepte.clearReceived();
    ASSERT_TRUE(accepte.send("<e/>"));
    ASSERT_TRUE(accepte.waitAnswer());
    EXPECT_EQ(Body(accepte.takeAnswer()), "<r a=\"a\"><e/></r>");

    RawHttpClient refuse(Port());
    ASSERT_TRUE(refuse.send(entete + "2000\r\n\r\n"));
    ASSERT_TRUE(refuse.waitAnswer());
    EXPECT_EQ(StatusLine(refuse.takeAnswer()), "HTTP/1.1 413 Request Entity Too Large");
}

TEST_F(RouteHttp, DeferredRoadWithTheIdlePassAndAClientThatRetriesOnANewConnection)
{
    // The program's defaults: the 401 after the body and every request from
    // the idle pass, run here as the program runs it, when the loop is idle.
    Demarrer();
    const auto lien = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                       [this] {
                                           bool done = true;
                                           module->TraiterRequetesDifferees(done);
                                           if (!done)
                                               QAbstractEventDispatcher::instance()->wakeUp();
                                       });
    attendu = "Basic " + EncoderBase64("ABC:secret");
    // Python's urllib answers the challenge on a new connection, as suds does.
    const std::string script =
        "import sys, urllib.request\n"
        "url = 'http://127.0.0.1:%d/Admin' % int(sys.argv[1])\n"
        "pm = urllib.request.HTTPPasswordMgrWithDefaultRealm()\n"
        "pm.add_password(None, url, 'ABC', 'secret')\n"
        "op = urllib.request.build_opener(urllib.request.HTTPBasicAuthHandler(pm))\n"
        "rq = urllib.request.Request(url, data=b'<e/>', headers={'SOAPAction': '\"urn:x#Version\"',"
        " 'Content-Type': 'text/xml'})\n"
        "r = op.open(rq, timeout=170)\n"
        "sys.stdout.write('%d %s' % (r.status, r.read().decode('latin-1')))\n";
    QProcess p;
    QEventLoop boucle; // a loop that blocks when idle, as the program's does
    QObject::connect(&p, &QProcess::finished, &boucle, &QEventLoop::quit);
    QTimer::singleShot(qztest::DelaiGardeMs, &boucle, &QEventLoop::quit);
    p.start("/usr/bin/python3", {"-c", QString::fromStdString(script), QString::number(Port())});
    boucle.exec();
    QObject::disconnect(lien);
    EXPECT_EQ(p.state(), QProcess::NotRunning);
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), "200 <r a=\"urn:x#Version\"><e/></r>")
        << p.readAllStandardError().toStdString();
    ASSERT_EQ(traitement.requetes.size(), 1u);
}

TEST_F(RouteHttp, BodyInPiecesIsCollectedToItsLengthAndBytesBeyondItAreDropped)
{
    module->Parametres.DiffererTraitementSoap = false;
    Demarrer();
    RawHttpClient c(Port());
    const std::string requete = Post("<un>deux</un>", Autorise() + "SOAPAction: a\r\n");
    const std::size_t entete = requete.size() - 13;
    // Each piece read before the next is sent.
    ASSERT_TRUE(c.send(requete.substr(0, entete + 2)));
    const auto connexion = SeuleConnexion();
    ASSERT_TRUE(pumpUntil([&] { return connexion->bodyBytesRead() == 2; }));
    ASSERT_TRUE(c.send(requete.substr(entete + 2, 5)));
    ASSERT_TRUE(pumpUntil([&] { return connexion->bodyBytesRead() == 7; }));
    ASSERT_TRUE(c.send(requete.substr(entete + 7) + "SURPLUS"));
    ASSERT_TRUE(c.waitAnswer());
    EXPECT_EQ(Body(c.takeAnswer()), "<r a=\"a\"><un>deux</un></r>");
    ASSERT_EQ(traitement.requetes.size(), 1u);
    EXPECT_EQ(traitement.requetes[0].Corps, "<un>deux</un>");
}

TEST_F(RouteHttp, ARequestAlreadySentIsReadInTheTurnThatAcceptsItsConnection)
{
    // Clients send their request as soon as they are connected: it is read
    // with the connection's accept, not after another wait of the loop.
    Demarrer();
    RawHttpClient c(Port());
    ASSERT_TRUE(c.send(Post("<a/>", Autorise() + "SOAPAction: a\r\n")));
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents); // one turn, no wait
    ASSERT_EQ(module->ServeurHttp().connectionCount(), 1u);
    EXPECT_EQ(std::static_pointer_cast<TSvcWConnexion>(module->ServeurHttp().connection(0))->EtatRequete,
              TSvcWConnexion::EtatCorpsRecu);
    EXPECT_TRUE(PasseInactive());
    ASSERT_TRUE(c.waitAnswer());
    EXPECT_EQ(Body(c.takeAnswer()), "<r a=\"a\"><a/></r>");
}

// The process out of descriptors: the system refuses to give the server
// the connection waiting in its queue, and the listening socket, readable
// all the while, is left alone for a while after each refusal rather than
// asked again at every pass of the loop. The connection already open is
// served meanwhile; the waiting one is taken once descriptors are free.
TEST_F(RouteHttp, OutOfDescriptorsTheQueueIsLeftAloneAWhileAndTakenOnceTheyAreFree)
{
    Demarrer();
    auto& serveur = module->ServeurHttp();
    auto limites = serveur.limits();
    limites.turnedAwayQuietMs = 1000;
    serveur.setLimits(limites);
    // One call first: what runs on the road of a call is run once before
    // the descriptors are short (the sanitizers' checks of a type seen for
    // the first time ask the system for some).
    {
        RawHttpClient premier(Port());
        ASSERT_TRUE(premier.send(Post("<p/>", Autorise() + "SOAPAction: p\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            return premier.closedByPeer() && serveur.connectionCount() == 0;
        }));
    }
    RawHttpClient ouvert(Port());
    ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 1; }));
    RawHttpClient enAttente(Port()); // in the listening queue until the loop runs
    ASSERT_TRUE(enAttente.connected());

    // No descriptor left: the limit at the lowest free one.
    struct Limite {
        rlimit avant{};
        bool posee = false;
        Limite()
        {
            const int libre = ::dup(0);
            if (libre < 0 || ::getrlimit(RLIMIT_NOFILE, &avant) != 0)
                return;
            ::close(libre);
            rlimit basse = avant;
            basse.rlim_cur = static_cast<rlim_t>(libre);
            posee = ::setrlimit(RLIMIT_NOFILE, &basse) == 0;
        }
        void lever()
        {
            if (std::exchange(posee, false))
                ::setrlimit(RLIMIT_NOFILE, &avant);
        }
        ~Limite() { lever(); }
    } limite;
    ASSERT_TRUE(limite.posee);

    std::uint64_t passes = 0;
    const auto lien = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                                       [&] { ++passes; });
    ASSERT_TRUE(pumpUntil([&] { return serveur.refusedAccepts() >= 1; }));
    // A pass that asks for the connection is followed by passes that do
    // not (a busy loop asks at every one).
    const std::uint64_t passes0 = passes, refus0 = serveur.refusedAccepts();
    ASSERT_TRUE(pumpUntil([&] { return serveur.refusedAccepts() >= refus0 + 3; }));
    QObject::disconnect(lien);
    EXPECT_GT(passes - passes0, serveur.refusedAccepts() - refus0);
    EXPECT_EQ(serveur.connectionCount(), 1u);

    ASSERT_TRUE(ouvert.send(Post("<a/>", Autorise() + "SOAPAction: a\r\n")));
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return ouvert.closedByPeer();
    }));
    EXPECT_EQ(Body(ouvert.received()), "<r a=\"a\"><a/></r>");

    limite.lever();
    ASSERT_TRUE(enAttente.send(Post("<b/>", Autorise() + "SOAPAction: b\r\n")));
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return enAttente.closedByPeer();
    }));
    EXPECT_EQ(Body(enAttente.received()), "<r a=\"b\"><b/></r>");
    EXPECT_FALSE(serveur.acceptPaused());

    // The journal: a line when the system began to refuse, one when it
    // ended, with the number of refusals, never a line per refusal. They
    // are tries to accept (one a pause), not callers: one caller waited.
    const auto lignes = [this](const std::string& debut) {
        return std::count_if(journal.begin(), journal.end(),
                             [&](const std::string& l) { return l.starts_with(debut); });
    };
    ASSERT_EQ(lignes("le syst\xE8me refuse de nouvelles connexions"), 1);
    ASSERT_TRUE(pumpUntil([&] { return lignes("connexions de nouveau accept") > 0; }));
    EXPECT_EQ(lignes("connexions de nouveau accept\xE9" "es apr\xE8s " + std::to_string(serveur.refusedAccepts()) +
                     " essais d'acceptation refus\xE9s par le syst\xE8me"),
              1);
}

// A read is an operation with a result that creates nothing, named by the
// SOAP action or, without one, by the body; an operation the run time does
// not know is not a read.
TEST(TraitementSvcW, DemandeDeLectureParLActionOuParLeCorps)
{
    TTraitementSvcW traitement(TableOperationsSvcW());
    const auto corps = [](const std::string& operation) {
        return "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body><m:" + operation +
               " xmlns:m=\"urn:QzSvcWDonnees-PortMatieres\"/></E:Body></E:Envelope>";
    };
    struct Cas {
        std::string action, corps;
        bool lecture;
    } cas[] = {
        {"urn:QzSvcWDonnees-PortMatieres#NombreMatieres", "", true},
        {"urn:QzSvcWAdmin-PortAdmin#Version", "", true},
        {"urn:QzSvcWDonnees-PortMatieres#LibellesTableauDeMatieres", "", true},
        {"urn:QzSvcWDonnees-PortMatieres#CreerMatiere", "", false},
        {"urn:QzSvcWDonnees-PortMatieres#ModifierLibelleMatiere", "", false},
        {"urn:QzSvcWDonnees-PortMatieres#SupprimerMatiere", "", false},
        {"urn:QzSvcWDonnees-PortModulesCursus#AjouterUneMatiereTypeDureeAUnModule", "", false},
        {"urn:QzSvcWDonnees-PortMatieres#Inconnue", "", false},
        {"", corps("NombreMatieres"), true},
        {"", corps("CreerMatiere"), false},
        {"", "<pas du xml", false},
    };
    for (const Cas& c : cas) {
        TRequeteHttp r;
        r.SoapAction = c.action;
        r.Corps = c.corps;
        EXPECT_EQ(traitement.DemandeDeLecture(r), c.lecture) << c.action << c.corps;
    }
}

// The charset of the request's Content-Type reaches the reading on both
// roads: read ahead of its turn, and in its turn.
TEST(TraitementSvcW, TheContentTypesCharsetReachesTheReadingOnBothRoads)
{
    TTraitementSvcW traitement(TableOperationsSvcW());
    const std::string corps = "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
                              "<m:Version xmlns:m=\"urn:QzSvcWAdmin-PortAdmin\"/></E:Body></E:Envelope>";
    const std::string faute = "Encodage non pris en charge : ibm037";
    for (const bool enAvance : {true, false}) {
        SCOPED_TRACE(enAvance ? "read ahead" : "in its turn");
        TRequeteHttp r;
        r.Entetes = {{"content-type", "text/xml; charset=IBM037"}};
        r.Corps = corps;
        if (enAvance) {
            std::string aLire = corps;
            r.Lecture = traitement.LireSoap("", "text/xml; charset=IBM037", aLire);
            r.Corps.clear();
        }
        std::string reponse;
        traitement.TraiterSoap(r, reponse);
        EXPECT_NE(reponse.find("<faultstring>" + faute + "</faultstring>"), std::string::npos) << reponse;
    }
}

// Clients that hold the bound's places, driven from a thread of their own
// (as remote clients are), whatever the test's loop does: kept-alive
// connections waiting for their next request, or clients that burst and
// re-open. Each connection the server closes, or answers 503, is opened
// again at once.
namespace {

enum class GenreAssaillant {
    // A call without credentials, answered 401 and kept alive, then idle.
    // Without credentials, the same call every 4 s on the same connection;
    // with them, a connection closed while idle is followed by the call with
    // credentials on a new one (answered, closed), then a new idle one.
    Inactives,
    // A call's header with a 1 MiB length and 64 KiB of its body at once,
    // then nothing.
    Rafales
};

class AssaillantsBorne {
public:
    AssaillantsBorne(std::uint16_t port, GenreAssaillant genre, int nombre, bool plusieursAdresses,
                     std::string sansIdentifiants, std::string avecIdentifiants)
        : port_(port), genre_(genre), plusieurs_(plusieursAdresses), sans_(std::move(sansIdentifiants)),
          avec_(std::move(avecIdentifiants)), connexions_(static_cast<std::size_t>(nombre))
    {
        for (std::size_t i = 0; i < connexions_.size(); ++i)
            ouvrir(i, false);
        fil_ = std::thread([this] { conduire(); });
    }
    ~AssaillantsBorne()
    {
        arret_ = true;
        fil_.join();
        for (const Connexion& c : connexions_)
            if (c.fd >= 0)
                ::close(c.fd);
    }
    AssaillantsBorne(const AssaillantsBorne&) = delete;
    AssaillantsBorne& operator=(const AssaillantsBorne&) = delete;

    std::atomic<long> reponses401{0}, servis{0}, occupes{0}, autres{0};
    // Closed by the server while idle (nothing of a request sent), and
    // closed or reset with a request sent and no answer.
    std::atomic<long> fermeesInactives{0}, perdus{0}, fermees{0};

private:
    struct Connexion {
        int fd = -1;
        std::string aEnvoyer, recu;
        bool enCours = false; // a request sent, its answer not read
        bool inactive = false;
        std::chrono::steady_clock::time_point prochaine;
    };

    void ouvrir(std::size_t i, bool appel)
    {
        Connexion& c = connexions_[i];
        c = Connexion{};
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        const std::string de = plusieurs_ ? "127.0.0." + std::to_string(2 + i % 10) : "127.0.0.1";
        ::inet_pton(AF_INET, de.c_str(), &source.sin_addr);
        ::bind(c.fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(c.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        c.aEnvoyer = genre_ == GenreAssaillant::Rafales
                         ? sans_ + std::string(64 * 1024, 'x')
                         : (appel ? avec_ : sans_);
        c.enCours = true;
    }

    // The length of the first complete answer in `recu`, or 0.
    static std::size_t reponseComplete(const std::string& recu)
    {
        const auto fin = recu.find("\r\n\r\n");
        if (fin == std::string::npos)
            return 0;
        std::size_t longueur = 0;
        const auto p = recu.find("Content-Length: ");
        if (p != std::string::npos && p < fin)
            longueur = std::stoul(recu.substr(p + 16));
        return recu.size() >= fin + 4 + longueur ? fin + 4 + longueur : 0;
    }

    void conduire()
    {
        std::vector<pollfd> attente(connexions_.size());
        while (!arret_) {
            const auto maintenant = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < connexions_.size(); ++i) {
                Connexion& c = connexions_[i];
                if (genre_ == GenreAssaillant::Inactives && avec_.empty() && c.inactive && maintenant >= c.prochaine) {
                    c.aEnvoyer = sans_;
                    c.inactive = false;
                    c.enCours = true;
                }
                attente[i] = pollfd{c.fd, static_cast<short>(POLLIN | (c.aEnvoyer.empty() ? 0 : POLLOUT)), 0};
            }
            ::poll(attente.data(), attente.size(), 10);
            for (std::size_t i = 0; i < connexions_.size(); ++i)
                servir(i, attente[i].revents);
        }
    }

    void servir(std::size_t i, short evenements)
    {
        Connexion& c = connexions_[i];
        if ((evenements & POLLOUT) && !c.aEnvoyer.empty()) {
            const ssize_t n = ::send(c.fd, c.aEnvoyer.data(), c.aEnvoyer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                c.aEnvoyer.erase(0, static_cast<std::size_t>(n));
        }
        bool fin = false;
        if (evenements & (POLLIN | POLLHUP | POLLERR))
            for (char tampon[16 * 1024];;) {
                const ssize_t n = ::recv(c.fd, tampon, sizeof tampon, MSG_DONTWAIT);
                if (n > 0) {
                    c.recu.append(tampon, static_cast<std::size_t>(n));
                    continue;
                }
                fin = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
                break;
            }
        bool appel = false; // the next connection carries the call with credentials
        while (const std::size_t n = reponseComplete(c.recu)) {
            const std::string reponse = c.recu.substr(0, n);
            c.recu.erase(0, n);
            c.enCours = false;
            if (reponse.starts_with("HTTP/1.1 401 ")) {
                ++reponses401;
                c.inactive = true;
                c.prochaine = std::chrono::steady_clock::now() + std::chrono::seconds(4);
            } else if (reponse.starts_with("HTTP/1.1 200 ")) {
                ++servis;
            } else if (reponse.starts_with("HTTP/1.1 503 ")) {
                ++occupes;
                fin = true;
            } else {
                ++autres;
            }
        }
        if (!fin)
            return;
        ++fermees;
        if (c.enCours)
            ++perdus;
        else if (c.inactive) {
            ++fermeesInactives;
            appel = !avec_.empty();
        }
        ::close(c.fd);
        ouvrir(i, appel);
    }

    std::uint16_t port_;
    GenreAssaillant genre_;
    bool plusieurs_;
    std::string sans_, avec_;
    std::vector<Connexion> connexions_;
    std::atomic<bool> arret_{false};
    std::thread fil_;
};

struct CasAssaillants {
    const char* nom;
    GenreAssaillant genre;
    bool identifiants; // the idle ones' clients hold the credentials
    bool plusieursAdresses;
    int borne;
    int nombre;
};

} // namespace

class RouteHttpAssaillants : public RouteHttp, public ::testing::WithParamInterface<CasAssaillants> {};

// At the bound, kept-alive connections waiting for their next request give
// their places to callers once idle for more than a moment (closed, their
// clients open new ones, nothing they sent is lost; those clients' next
// 401s close their connections, at the bound), and clients that burst and
// re-open leave a
// caller sending its call at once a place within its wait: each of ten
// callers, one after the other, has its answer.
TEST_P(RouteHttpAssaillants, CallersGetTheirAnswersBesideClientsHoldingThePlaces)
{
    const CasAssaillants& c = GetParam();
    BorneSansDelais(c.borne, false);
    Demarrer();
    auto& serveur = module->ServeurHttp();
    const std::string sans = c.genre == GenreAssaillant::Rafales
                                 ? "POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() +
                                       "SOAPAction: a\r\nContent-Length: 1048576\r\n\r\n"
                                 : Post("<i/>", "SOAPAction: i\r\n");
    // The idle ones kept alive: their 401s went out below the bound (at
    // the bound, a 401 closes its connection), which then comes down to
    // its row's, every connection of theirs still open.
    const bool inactives = c.genre == GenreAssaillant::Inactives;
    if (inactives) {
        auto limites = serveur.limits();
        limites.maxConnections = c.nombre + 1;
        serveur.setLimits(limites);
    }
    AssaillantsBorne assaillants(Port(), c.genre, c.nombre, c.plusieursAdresses, sans,
                                 c.identifiants ? Post("<i/>", Autorise() + "SOAPAction: i\r\n") : std::string());
    // Every place held: by idle ones, each answered once; or by bursts,
    // the first of them pushed out already.
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        return serveur.connectionCount() == static_cast<std::size_t>(inactives ? c.nombre : c.borne) &&
               (inactives ? assaillants.reponses401 >= c.nombre : assaillants.occupes >= c.borne);
    }));
    if (inactives) {
        auto limites = serveur.limits();
        limites.maxConnections = c.borne;
        serveur.setLimits(limites);
    }
    const std::string bonne = c.plusieursAdresses ? "127.0.0.12" : "127.0.0.1";
    // The places the server gives, counted as it gives them (each makes a
    // connection of its own; the server may make more after the test,
    // at its stop).
    const auto places = std::make_shared<long>(0);
    serveur.setConnectionFactory([places] {
        ++*places;
        return std::make_shared<TSvcWConnexion>();
    });
    // The most connections that may come before a caller in the waiting
    // room: each idle one's client holds one connection at a time, its
    // request whole by its length like the caller's; a burst is taken as
    // whole only at the look, after the caller.
    const long devant = c.genre == GenreAssaillant::Inactives ? c.nombre : 0;
    // (A caller turned away while the machine held the server a second
    // of its wait or more is followed by another; so is one turned away
    // when the server gave, in its wait, places to no more connections
    // than may come before it: a machine too slow to serve all of them
    // within the caller's wait, not a caller passed over; and, beside idle
    // ones, one turned away with no place given when, in its wait but its
    // last second, every place stayed taken and no connection had been idle
    // past its moment: each held a call waiting for its turn, of which a
    // starved machine may answer too few within 2 s. None given at all
    // otherwise, or more, fails the row.)
    Veille veille(std::chrono::seconds(1));
    const auto moment = std::chrono::milliseconds(serveur.limits().idleGraceMs);
    // The connections seen idle, since when (seen so at every look since).
    std::map<std::shared_ptr<platform::HttpConnection>, std::chrono::steady_clock::time_point> inactivesDepuis;
    for (int i = 0; i < 10; ++i) {
        const long avant = *places;
        RawHttpClient k(Port(), bonne.c_str());
        ASSERT_TRUE(k.send(Post("<b/>", Autorise() + "SOAPAction: b\r\n")));
        // As the wait goes on: whether a place was free, or a connection
        // idle past its moment (a place to be made).
        std::vector<std::pair<std::chrono::steady_clock::time_point, bool>> placeDue;
        // Its answer, or the 503 once the 2 s a caller waits for a place
        // are over (a hang guard only: on a busy machine the server may
        // take the caller from the listening queue late).
        ASSERT_TRUE(pumpUntil([&] {
            veille.regarder();
            PasseInactive();
            const auto maintenant = std::chrono::steady_clock::now();
            bool due = serveur.connectionCount() < static_cast<std::size_t>(c.borne);
            std::map<std::shared_ptr<platform::HttpConnection>, std::chrono::steady_clock::time_point> vues;
            for (std::size_t j = 0; j < serveur.connectionCount(); ++j)
                if (const auto connexion = serveur.connection(j); connexion->betweenRequests()) {
                    const auto depuis = inactivesDepuis.find(connexion);
                    const auto t = depuis == inactivesDepuis.end() ? maintenant : depuis->second;
                    vues.emplace(connexion, t);
                    due = due || maintenant - t >= moment;
                }
            inactivesDepuis = std::move(vues);
            placeDue.emplace_back(maintenant, due);
            k.drain();
            return k.ended();
        })) << i;
        // A place due a second before the end was made within it: the
        // room was looked at, the loop not held that long (veille).
        const bool aucuneDue = std::none_of(placeDue.begin(), placeDue.end(), [&](const auto& p) {
            return p.second && p.first <= placeDue.back().first - std::chrono::seconds(1);
        });
        const bool refuse = StatusLine(k.received()) == "HTTP/1.1 503 Service Unavailable";
        const long donnees = *places - avant;
        if (veille.reprendre(!refuse)) {
            --i;
            continue;
        }
        if (refuse && donnees > 0 && donnees <= devant && veille.avantLaGarde()) {
            std::printf("the server gave %ld places in the caller's wait, no more than may come before it: again\n",
                        donnees);
            --i;
            continue;
        }
        if (refuse && inactives && donnees == 0 && aucuneDue && veille.avantLaGarde()) {
            std::printf("every place held by a call in the caller's wait but its last second, none idle past its "
                        "%lld ms: again\n",
                        static_cast<long long>(moment.count()));
            --i;
            continue;
        }
        ASSERT_EQ(StatusLine(k.received()), "HTTP/1.1 200 OK")
            << i << " (" << donnees << " places given in its wait) " << k.received();
        EXPECT_EQ(Body(k.received()), "<r a=\"b\"><b/></r>") << i;
    }
    if (c.genre == GenreAssaillant::Inactives) {
        // Each caller took an idle one's place, closed: its client sees the
        // close when its thread next looks.
        EXPECT_TRUE(pumpUntil([&] {
            PasseInactive();
            return assaillants.fermeesInactives >= 10;
        })) << assaillants.fermeesInactives;
        // Clients that send nothing on an idle connection lose nothing.
        if (c.identifiants) {
            EXPECT_EQ(assaillants.perdus, 0);
            EXPECT_EQ(assaillants.autres, 0);
        }
    }
    module->ArreterServeurHttp();
}

INSTANTIATE_TEST_SUITE_P(
    RouteHttpAssaillants, RouteHttpAssaillants,
    ::testing::Values(
        CasAssaillants{"idle_kept_alive", GenreAssaillant::Inactives, false, false, 100, 100},
        CasAssaillants{"idle_kept_alive_from_ten", GenreAssaillant::Inactives, false, true, 100, 100},
        CasAssaillants{"idle_kept_alive_at_the_bound_of_10", GenreAssaillant::Inactives, false, false, 10, 100},
        CasAssaillants{"idle_kept_alive_from_ten_at_the_bound_of_10", GenreAssaillant::Inactives, false, true, 10,
                       100},
        CasAssaillants{"idle_kept_alive_with_credentials", GenreAssaillant::Inactives, true, false, 100, 100},
        CasAssaillants{"idle_kept_alive_with_credentials_from_ten", GenreAssaillant::Inactives, true, true, 100, 100},
        CasAssaillants{"idle_kept_alive_with_credentials_at_the_bound_of_10", GenreAssaillant::Inactives, true, false,
                       10, 100},
        CasAssaillants{"idle_kept_alive_with_credentials_from_ten_at_the_bound_of_10", GenreAssaillant::Inactives,
                       true, true, 10, 100},
        CasAssaillants{"bursting_and_reopening_300_at_the_bound_of_100", GenreAssaillant::Rafales, false, true, 100,
                       300},
        CasAssaillants{"bursting_and_reopening_100_at_the_bound_of_10", GenreAssaillant::Rafales, false, true, 10,
                       100}),
    [](const ::testing::TestParamInfo<CasAssaillants>& i) { return std::string(i.param.nom); });

// The bound's admission beside other clients, driven from threads of their
// own (as remote clients are): three uploads that keep the pace or more
// (their header and first piece at once, then a piece each second) start
// beside a crowd: callers that call again and again, each call on a new
// connection that their "Connection: close" ends (a few, a hundred, or a
// storm of a thousand all connecting at once), or senders below the pace
// that connect again whenever they are turned away. Below the bound every
// newcomer has a place at once, whole or not: nobody is answered 503. At
// the bound the others may be told the server is busy; an upload at the
// pace never is, and no caller's connection ends without its answer.
namespace {

// What the crowd beside the uploads does.
enum class Foule {
    Appels,    // each sends its call whole, reads its answer, calls again
    Tempete,   // the same, as many as a storm, all connecting at once
    Emetteurs, // each sends a long request 480 bytes a second, header
               // included, and connects again once closed or told 503
};

class ClientsPlaces {
public:
    // `nombre` clients of the crowd, each sending `requete` on each of its
    // connections: whole at once (`piece` 0), or its first `piece` bytes at
    // once then as many each second.
    ClientsPlaces(std::uint16_t port, int nombre, std::string requete, std::size_t piece = 0)
        : port_(port), requete_(std::move(requete)), foule_(static_cast<std::size_t>(nombre))
    {
        for (Client& c : foule_) {
            c.requete = &requete_;
            c.premier = piece == 0 ? requete_.size() : piece;
            c.piece = piece;
            ouvrir(c);
        }
        filFoule_ = std::thread([this] { conduire(foule_); });
    }
    ~ClientsPlaces()
    {
        arreter();
        for (const auto* clients : {&foule_, &televersements_})
            for (const Client& c : *clients)
                if (c.fd >= 0)
                    ::close(c.fd);
    }
    ClientsPlaces(const ClientsPlaces&) = delete;
    ClientsPlaces& operator=(const ClientsPlaces&) = delete;

    // Uploads start, on a thread of their own (a crowd that keeps its
    // thread busy does not hold their pieces back): each request's header
    // and the first `pieces[i]` bytes of its body at once, then as many
    // each second to the body's end. Once only.
    void televerser(const std::vector<std::string>& entetes, const std::vector<std::string>& corps,
                    const std::vector<std::size_t>& pieces)
    {
        for (std::size_t i = 0; i < entetes.size(); ++i)
            requetesTeleversees_.push_back(entetes[i] + corps[i]);
        televersements_.resize(entetes.size());
        for (std::size_t i = 0; i < entetes.size(); ++i) {
            Client& c = televersements_[i];
            c.televersement = true;
            c.requete = &requetesTeleversees_[i];
            c.premier = entetes[i].size() + pieces[i];
            c.piece = pieces[i];
            ouvrir(c);
        }
        avant_ = {servis, refus401, occupes};
        filTeleversements_ = std::thread([this] { conduire(televersements_); });
    }
    struct Reponse {
        std::string texte;
        double secondes; // from its connection
    };
    // The uploads' answers, as they come.
    std::vector<Reponse> reponses() const
    {
        std::lock_guard<std::mutex> verrou(mutex_);
        return reponses_;
    }
    // Every client stops where it is (its counts final).
    void arreter()
    {
        arret_ = true;
        for (std::thread* f : {&filFoule_, &filTeleversements_})
            if (f->joinable())
                f->join();
    }
    // What the crowd and the uploads got, for a failure's message.
    std::string bilan() const
    {
        std::string b = "the crowd's connections: " + std::to_string(servis) + " 200, " + std::to_string(refus401) +
                        " 401, " + std::to_string(occupes) + " 503, " + std::to_string(autres) + " other, " +
                        std::to_string(fermees) + " closed unread, " + std::to_string(nonOuvertes) +
                        " sockets not made (since the uploads began: " + std::to_string(servis - avant_[0]) +
                        " 200, " + std::to_string(refus401 - avant_[1]) + " 401, " +
                        std::to_string(occupes - avant_[2]) + " 503); the uploads (pieces up to " + std::to_string(retardMs_.load()) +
                        " ms late):";
        char s[32];
        for (const Reponse& r : reponses()) {
            std::snprintf(s, sizeof s, " after %.2f s", r.secondes);
            b += " " + (r.texte.empty() ? std::string("closed unread") : StatusLine(r.texte)) + s + ";";
        }
        return b;
    }

    // The latest an upload's piece went out after its second.
    std::chrono::milliseconds retardPieces() const { return std::chrono::milliseconds(retardMs_.load()); }
    // Of that, the longest the machine kept the uploads' thread from
    // running while a piece was owed (see qztest::tenueParLaMachine): a
    // piece its socket did not take (the server not reading), or whose
    // connection the server had not taken, is late of the server's own.
    std::chrono::milliseconds tenuePieces() const { return std::chrono::milliseconds(tenueMs_.load()); }

    std::atomic<long> servis{0}, refus401{0}, occupes{0}, autres{0}, fermees{0}, nonOuvertes{0};
    // The crowd's connections ended, and those that sent more than their
    // first piece.
    std::atomic<long> appelsFinis{0}, relances{0};

private:
    struct Client {
        bool televersement = false;
        const std::string* requete = nullptr;
        std::size_t premier = 0, piece = 0; // bytes at once, then each second
        int fd = -1;
        std::size_t envoye = 0, du = 0;
        std::string recu;
        std::chrono::steady_clock::time_point debut;
        bool fini = false;
        // The thread's wait for a processor when it last saw the upload
        // owing nothing.
        std::optional<std::chrono::nanoseconds> tenueVue{};
    };

    void ouvrir(Client& c)
    {
        if (c.fd >= 0)
            ::close(c.fd);
        c.recu.clear();
        c.envoye = 0;
        c.debut = std::chrono::steady_clock::now();
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (c.fd < 0) {
            ++nonOuvertes; // made again at the next turn
            return;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(c.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

    void conduire(std::vector<Client>& clients)
    {
        std::vector<pollfd> attente;
        auto tenueAvant = qztest::tenueParLaMachine(); // as the thread last began to wait
        while (!arret_) {
            const auto maintenant = std::chrono::steady_clock::now();
            const auto tenue = qztest::tenueParLaMachine();
            attente.assign(clients.size(), pollfd{-1, 0, 0});
            for (std::size_t i = 0; i < clients.size(); ++i) {
                Client& c = clients[i];
                if (c.fini)
                    continue;
                if (c.fd < 0)
                    ouvrir(c);
                if (c.fd < 0)
                    continue;
                // A piece each second, from the first one's instant (late
                // pieces do not push the next ones back).
                c.du = c.requete->size();
                if (c.piece > 0)
                    c.du = std::min(c.du, c.premier + c.piece * static_cast<std::size_t>(
                                                                    (maintenant - c.debut) / std::chrono::seconds(1)));
                if (c.televersement && c.envoye < c.du) {
                    // Its first piece not gone whole yet, due at its second.
                    const std::size_t k = c.envoye < c.premier ? 0 : (c.envoye - c.premier) / c.piece + 1;
                    const auto retard = std::chrono::duration_cast<std::chrono::milliseconds>(
                        maintenant - c.debut - std::chrono::seconds(k));
                    retardMs_ = std::max<long>(retardMs_, static_cast<long>(retard.count()));
                    if (!c.tenueVue)
                        c.tenueVue = tenueAvant;
                    const auto tenu = std::chrono::duration_cast<std::chrono::milliseconds>(tenue - *c.tenueVue);
                    tenueMs_ = std::max<long>(tenueMs_, static_cast<long>(std::min(retard, tenu).count()));
                } else if (c.televersement) {
                    c.tenueVue = tenue;
                }
                attente[i] = pollfd{c.fd, static_cast<short>(POLLIN | (c.envoye < c.du ? POLLOUT : 0)), 0};
            }
            tenueAvant = qztest::tenueParLaMachine();
            ::poll(attente.data(), attente.size(), 10);
            for (std::size_t i = 0; i < clients.size(); ++i)
                if (attente[i].revents != 0)
                    servir(clients[i], attente[i].revents);
        }
    }

    void servir(Client& c, short evenements)
    {
        if ((evenements & POLLOUT) && c.envoye < c.du) {
            const ssize_t n =
                ::send(c.fd, c.requete->data() + c.envoye, c.du - c.envoye, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                if (!c.televersement && c.envoye <= c.premier && c.envoye + static_cast<std::size_t>(n) > c.premier)
                    ++relances;
                c.envoye += static_cast<std::size_t>(n);
            }
        }
        bool fin = false;
        if (evenements & (POLLIN | POLLHUP | POLLERR))
            for (char tampon[16 * 1024];;) {
                const ssize_t n = ::recv(c.fd, tampon, sizeof tampon, MSG_DONTWAIT);
                if (n > 0) {
                    c.recu.append(tampon, static_cast<std::size_t>(n));
                    continue;
                }
                fin = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
                break;
            }
        const std::string ligne = StatusLine(c.recu);
        // A sender told the server is busy connects again at once, rather
        // than wait for the end of the lingering close its sending prolongs.
        fin = fin || (!c.televersement && c.piece > 0 && ligne == "HTTP/1.1 503 Service Unavailable" &&
                      c.recu.find("\r\n\r\n") != std::string::npos);
        if (!fin)
            return;
        if (c.televersement) {
            c.fini = true;
            ::close(c.fd);
            c.fd = -1;
            std::lock_guard<std::mutex> verrou(mutex_);
            reponses_.push_back(
                {c.recu, std::chrono::duration<double>(std::chrono::steady_clock::now() - c.debut).count()});
            return;
        }
        ++(c.recu.empty()                                  ? fermees
           : ligne == "HTTP/1.1 200 OK"                    ? servis
           : ligne == "HTTP/1.1 401 Unauthorized"          ? refus401
           : ligne == "HTTP/1.1 503 Service Unavailable"   ? occupes
                                                           : autres);
        ++appelsFinis;
        ouvrir(c);
    }

    std::uint16_t port_;
    std::string requete_;
    std::vector<Client> foule_, televersements_;
    std::deque<std::string> requetesTeleversees_;
    mutable std::mutex mutex_;
    std::vector<Reponse> reponses_;
    std::atomic<bool> arret_{false};
    std::atomic<long> retardMs_{0}, tenueMs_{0};
    std::array<long, 3> avant_{}; // 200, 401 and 503 when the uploads began
    std::thread filFoule_, filTeleversements_;
};

// The soft limit of descriptors raised to the hard one for a row's time
// (`lever`): both ends of each of its connections are in this process.
class DescripteursAuPlafond {
public:
    explicit DescripteursAuPlafond(bool lever)
    {
        if (lever && ::getrlimit(RLIMIT_NOFILE, &avant_) == 0) {
            rlimit plafond = avant_;
            plafond.rlim_cur = plafond.rlim_max;
            pose_ = ::setrlimit(RLIMIT_NOFILE, &plafond) == 0;
        }
    }
    ~DescripteursAuPlafond()
    {
        if (pose_)
            ::setrlimit(RLIMIT_NOFILE, &avant_);
    }
    DescripteursAuPlafond(const DescripteursAuPlafond&) = delete;
    DescripteursAuPlafond& operator=(const DescripteursAuPlafond&) = delete;

private:
    rlimit avant_{};
    bool pose_ = false;
};

// A storm of a thousand clients, or as many as the hard limit of
// descriptors leaves room for beside the server's ends (the server keeps
// to half the limit, its waiting room included) and the test's own.
int TailleTempete()
{
    rlimit limite{};
    if (::getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_max == RLIM_INFINITY)
        return 1000;
    const long long place = static_cast<long long>(limite.rlim_max) / 2 - 128;
    return static_cast<int>(std::clamp<long long>(place, 1, 1000));
}

struct CasPlaces {
    std::string nom;
    Foule foule;
    int nombre;
    bool identifiants; // the crowd's
    int borne;
};

void PrintTo(const CasPlaces& c, std::ostream* os) { *os << c.nom; }

} // namespace

class RouteHttpPlaces : public RouteHttp, public ::testing::WithParamInterface<CasPlaces> {};

// Three uploads of a `Version` call padded with a comment, at 520 bytes, 1
// KiB and 4 KiB a second, for 6 s, beside the row's crowd: each upload is
// answered 200. Beside 1, 2 or 5 callers (the callers and the uploads
// fewer than the bound's places) nobody is answered 503 and nobody waits
// for a place: a place that came free is kept a moment for a caller's next
// call only at the bound. Beside a crowd at the bound, the crowd may be
// told the server is busy; a caller's connection never ends unanswered.
TEST_P(RouteHttpPlaces, EveryUploadAtThePaceHasItsAnswerBesideOtherClients)
{
    const CasPlaces& c = GetParam();
    const DescripteursAuPlafond plafond(c.foule == Foule::Tempete);
    module->Parametres.ConnexionsMaximum = c.borne;
    const bool sousLaBorne = c.foule == Foule::Appels && c.nombre + 3 < c.borne;
    const std::string version = "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                "<soap-env:Body><ns0:Version xmlns:ns0=\"urn:QzSvcWAdmin-PortAdmin\"/>"
                                "</soap-env:Body></soap-env:Envelope>";
    // The call padded with a comment to `longueur` bytes.
    const auto bourre = [&](std::size_t longueur) {
        return "<!--" + std::string(longueur - version.size() - 7, 'c') + "-->" + version;
    };
    const std::string entetes =
        (c.identifiants ? Autorise() : std::string()) + "SOAPAction: v\r\nConnection: close\r\n";
    // Six seconds of each upload.
    constexpr std::size_t secondes = 6;
    const std::vector<std::size_t> debits = {520, 1024, 4096};
    std::vector<std::string> enTetes, corps;
    for (const std::size_t debit : debits) {
        corps.push_back(bourre(debit * secondes));
        const std::string requete = Post(corps.back(), Autorise() + "SOAPAction: t\r\nConnection: close\r\n");
        enTetes.push_back(requete.substr(0, requete.size() - corps.back().size()));
    }
    // An upload refused while the machine held the server half its wait
    // or more tells nothing: the row again. Nor one whose piece the machine
    // kept from going out, or from being read by the loop, longer than the
    // server forgives a late piece (the two holds together, as the server
    // reads the piece): 125 ms once placed, about 94 ms in the waiting room
    // (48 bytes of the pace, though the room judges a part by when it came
    // where the system tells it): below the pace then, rightly. Only what
    // was measured of the machine counts: a piece late of the server's own
    // (a loop it held, a socket it did not read) fails the row.
    constexpr auto jeu = std::chrono::milliseconds(90);
    Veille veille(std::chrono::milliseconds(500));
    for (int essai = 1;; ++essai) {
        SCOPED_TRACE(essai);
        Demarrer();
        auto& serveur = module->ServeurHttp();
        // Below the bound nobody waits for a place, not even a moment: the
        // most seen waiting at any look.
        std::size_t attente = 0;
        const auto regarder = [&] { attente = std::max(attente, serveur.waitingConnections()); };
        std::unique_ptr<ClientsPlaces> foule;
        if (c.foule == Foule::Emetteurs) {
            // A mebibyte: never whole within the row.
            foule = std::make_unique<ClientsPlaces>(Port(), c.nombre, Post(bourre(1 << 20), entetes), 480);
            // Each under way, past its first piece, and the senders at it
            // for longer than the pace's window of 4 s: those holding
            // places have fallen behind the pace, as where such senders
            // have been at it a while (at the bound of 10 the others have
            // been told 503 and have connected again).
            const auto debut = std::chrono::steady_clock::now();
            ASSERT_TRUE(pumpUntil([&] {
                PasseInactive();
                regarder();
                return foule->relances >= c.nombre &&
                       std::chrono::steady_clock::now() - debut >= std::chrono::seconds(5);
            })) << foule->bilan();
        } else {
            foule = std::make_unique<ClientsPlaces>(Port(), c.nombre, Post(version, entetes));
            // The callers under way, answered a few times each (a storm at
            // its height).
            ASSERT_TRUE(pumpUntil([&] {
                PasseInactive();
                regarder();
                return foule->appelsFinis >= std::min(3 * c.nombre, 300);
            })) << foule->bilan();
        }
        foule->televerser(enTetes, corps, debits);
        veille.reprendre(true); // watched from the uploads' start
        ASSERT_TRUE(pumpUntil([&] {
            veille.regarder();
            PasseInactive();
            regarder();
            return foule->reponses().size() == debits.size();
        })) << foule->bilan();
        foule->arreter();
        const std::string bilan = foule->bilan() + " (the loop silent " +
                                  std::to_string(veille.plusLongSilence().count()) + " ms at most, held by the machine " +
                                  std::to_string(veille.plusLongueTenue().count()) + " ms; the uploads' thread held " +
                                  std::to_string(foule->tenuePieces().count()) + " ms)";
        std::vector<std::string> lignes;
        for (const auto& r : foule->reponses())
            lignes.push_back(StatusLine(r.texte));
        const bool servies = lignes == std::vector<std::string>(debits.size(), "HTTP/1.1 200 OK");
        if (veille.reprendre(servies, foule->tenuePieces(), jeu)) {
            std::printf("%s\n", bilan.c_str());
            foule.reset();
            module->ArreterServeurHttp();
            continue;
        }
        EXPECT_TRUE(servies) << bilan;
        if (sousLaBorne) {
            EXPECT_EQ(foule->occupes, 0) << "answered 503 below the bound; " << bilan;
            EXPECT_EQ(attente, 0u) << "a newcomer waited for a place below the bound";
        }
        if (c.foule != Foule::Emetteurs) {
            EXPECT_EQ(foule->fermees, 0) << "a call's connection ended without its answer; " << bilan;
            EXPECT_EQ(foule->autres, 0) << bilan;
        }
        EXPECT_EQ(foule->nonOuvertes, 0) << "the test ran out of descriptors; " << bilan;
        break;
    }
    module->ArreterServeurHttp();
}

// At the bounds of 10 and 100: 1, 2, 5 and 100 callers, with and without
// credentials (without, each is answered 401); a storm of a thousand
// callers with credentials (fewer where the hard limit of descriptors is
// too low for both ends of a thousand connections: named so); a hundred
// senders at 480 bytes a second.
std::vector<CasPlaces> LignesPlaces()
{
    std::vector<CasPlaces> lignes;
    const int tempete = TailleTempete();
    for (const int borne : {10, 100}) {
        const std::string a = "_at_the_bound_of_" + std::to_string(borne);
        for (const int n : {1, 2, 5, 100})
            for (const bool avec : {true, false})
                lignes.push_back({std::to_string(n) + "_callers_back_to_back" +
                                      (avec ? "_with_credentials" : "_without_credentials") + a,
                                  Foule::Appels, n, avec, borne});
        lignes.push_back({"a_storm_of_" + std::to_string(tempete) + "_clients_connecting_at_once" +
                              (tempete < 1000 ? "_as_many_as_the_hard_limit_of_descriptors_allows" : "") + a,
                          Foule::Tempete, tempete, true, borne});
        lignes.push_back({"100_senders_at_480_bytes_a_second_connecting_again" + a, Foule::Emetteurs, 100, true, borne});
    }
    return lignes;
}

// A suite of its own: its rows wait for the uploads' seconds while the
// others run.
INSTANTIATE_TEST_SUITE_P(RouteHttpPlaces, RouteHttpPlaces, ::testing::ValuesIn(LignesPlaces()),
                         [](const ::testing::TestParamInfo<CasPlaces>& i) { return i.param.nom; });

// At the bound, of the kept-alive connections waiting for their next
// request, the one idle longest gives its place to a newcomer once idle for
// more than a moment, closed at once (its client read its answer, nothing
// more); the others keep theirs. (Kept alive after their 401 below the
// bound: at the bound, a 401 closes.)
TEST_F(RouteHttp, AtTheBoundTheConnectionIdleLongestGivesItsPlaceClosedAtOnce)
{
    BorneSansDelais();
    Demarrer();
    auto& serveur = module->ServeurHttp();
    auto limites = serveur.limits();
    limites.maxConnections = 4;
    serveur.setLimits(limites);
    std::vector<std::unique_ptr<RawHttpClient>> gardees;
    for (int i = 0; i < 3; ++i) {
        gardees.push_back(std::make_unique<RawHttpClient>(Port()));
        RawHttpClient& k = *gardees.back();
        ASSERT_TRUE(k.send(Post("<g/>", "SOAPAction: g\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            k.drain();
            return k.completeAnswer() > 0 || k.ended();
        }));
        ASSERT_EQ(StatusLine(k.takeAnswer()), "HTTP/1.1 401 Unauthorized") << i;
    }
    ASSERT_EQ(serveur.connectionCount(), 3u);
    limites.maxConnections = 3;
    serveur.setLimits(limites);
    RawHttpClient k(Port());
    ASSERT_TRUE(k.send(Post("<n/>", Autorise() + "SOAPAction: n\r\n")));
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        k.drain();
        return k.ended();
    }));
    EXPECT_EQ(Body(k.received()), "<r a=\"n\"><n/></r>");
    EXPECT_TRUE(gardees[0]->closedByPeer());
    EXPECT_FALSE(gardees[0]->resetByPeer());
    EXPECT_TRUE(gardees[0]->received().empty()) << gardees[0]->received();
    EXPECT_FALSE(gardees[1]->closedByPeer());
    EXPECT_FALSE(gardees[2]->closedByPeer());
    module->ArreterServeurHttp();
}

// Below the bound a 401 keeps its connection for the call with
// credentials; at the bound (its own connection the last place, or callers
// waiting for one) it closes it, and that call takes a new connection,
// through the waiting room, rather than a place a newcomer may close as
// idle while the call is on its way.
TEST_F(RouteHttp, A401KeepsItsConnectionBelowTheBoundAndClosesItAtTheBound)
{
    struct Cas {
        const char* nom;
        int borne;
        int autres; // places taken by connections that sent nothing yet
        bool garde;
    };
    const Cas cas[] = {
        {"below_the_bound", 3, 1, true},
        {"in_the_last_place", 3, 2, false},
        {"at_a_bound_of_one", 1, 0, false},
        {"below_a_large_bound", 100, 2, true},
    };
    BorneSansDelais();
    Demarrer();
    auto& serveur = module->ServeurHttp();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        auto limites = serveur.limits();
        limites.maxConnections = c.borne;
        serveur.setLimits(limites);
        std::vector<std::unique_ptr<RawHttpClient>> autres;
        for (int i = 0; i < c.autres; ++i)
            autres.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == autres.size(); }));
        RawHttpClient k(Port());
        ASSERT_TRUE(k.send(Post("<g/>", "SOAPAction: g\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            k.drain();
            return k.completeAnswer() > 0 || k.ended();
        }));
        const std::string reponse = k.takeAnswer();
        SCOPED_TRACE(reponse);
        EXPECT_EQ(StatusLine(reponse), "HTTP/1.1 401 Unauthorized");
        EXPECT_EQ(reponse.find("Connection: Close\r\n") != std::string::npos, !c.garde);
        // (A connection kept where it should close would wait for its
        // keep-alive time below.)
        ASSERT_EQ(reponse.find("Connection: keep-alive\r\n") != std::string::npos, c.garde);
        if (c.garde) {
            // The call with credentials on the same connection.
            ASSERT_TRUE(k.send(Post("<g/>", Autorise() + "SOAPAction: g\r\n")));
        }
        ASSERT_TRUE(pumpUntil([&] {
            PasseInactive();
            k.drain();
            return k.ended();
        }));
        EXPECT_EQ(k.received(), c.garde ? Reponse200("text/xml", "<r a=\"g\"><g/></r>") : std::string());
        EXPECT_FALSE(k.resetByPeer());
        autres.clear();
        ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 0; }));
    }
    module->ArreterServeurHttp();
}

// At the bound, a kept-alive caller whose next request (its call with
// credentials, after a 401 kept alive below the bound) comes just after a
// newcomer took the service's look for a place is answered: a connection
// idle only a moment is not the one closed, and the newcomer waits for the
// place that call's answer frees. Its moment here outlasts any machine's
// delay, so that the request comes within it.
TEST_F(RouteHttp, AKeptAliveCallersNextRequestComingAsANewcomerNeedsAPlaceIsAnswered)
{
    BorneSansDelais();
    Demarrer();
    auto& serveur = module->ServeurHttp();
    auto limites = serveur.limits();
    limites.idleGraceMs = qztest::DelaiGardeMs;
    serveur.setLimits(limites);
    RawHttpClient garde(Port());
    ASSERT_TRUE(garde.send(Post("<g/>", "SOAPAction: g\r\n")));
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        garde.drain();
        return garde.completeAnswer() > 0 || garde.ended();
    }));
    const std::string reponse = garde.takeAnswer();
    ASSERT_EQ(StatusLine(reponse), "HTTP/1.1 401 Unauthorized");
    ASSERT_NE(reponse.find("Connection: keep-alive\r\n"), std::string::npos) << reponse;
    // The other places taken by uploads within their pace.
    std::vector<std::unique_ptr<RawHttpClient>> corps;
    Allure allure;
    for (int i = 0; i < 2; ++i) {
        corps.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(corps.back()->send(EnteteCorpsLent() + std::string(512, 'x')));
        allure.suivre(*corps.back());
        ASSERT_TRUE(pumpUntil([&] { return serveur.connectionCount() == 1 + corps.size(); }));
    }
    RawHttpClient nouveau(Port());
    ASSERT_TRUE(nouveau.send(Post("<n/>", Autorise() + "SOAPAction: n\r\n")));
    ASSERT_TRUE(pumpUntil([&] {
        garde.drain();
        nouveau.drain();
        return serveur.waitingConnections() == 1 || garde.ended() || nouveau.ended();
    }));
    // The call with credentials on the kept connection.
    EXPECT_TRUE(garde.send(Post("<g/>", Autorise() + "SOAPAction: g\r\n")));
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        garde.drain();
        return garde.ended();
    }));
    EXPECT_EQ(garde.received(), Reponse200("text/xml", "<r a=\"g\"><g/></r>")) << "closed as idle, unanswered";
    EXPECT_FALSE(garde.resetByPeer());
    // The newcomer took the place that answer freed (or, on a machine that
    // held it past its wait, was told the server is busy): answered.
    ASSERT_TRUE(pumpUntil([&] {
        PasseInactive();
        nouveau.drain();
        return nouveau.ended();
    }));
    EXPECT_TRUE(nouveau.received() == Reponse200("text/xml", "<r a=\"n\"><n/></r>") || nouveau.received() == Occupe)
        << nouveau.received();
    EXPECT_FALSE(nouveau.resetByPeer());
    module->ArreterServeurHttp();
}

// Every place held by a call waiting for its turn: a call whose request is
// whole by its length takes the first place that comes free before one
// that came earlier, taken as whole at 64 KiB of a larger body, or whole
// only by its header (it asks leave to send its body); that one takes the
// next.
TEST_F(RouteHttp, AWaitingRequestWholeByItsLengthGoesBeforeOneTakenAsWholeAt64KiB)
{
    BorneSansDelais();
    const struct {
        const char* nom;
        std::string avant; // the request that came first
    } cas[] = {
        {"64 KiB of a larger body", "POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() +
                                        "SOAPAction: g\r\nContent-Length: 1048576\r\n\r\n" +
                                        std::string(64 * 1024, 'x')},
        {"a header asking leave to send its body",
         "POST /Admin HTTP/1.1\r\nHost: h\r\n" + Autorise() +
             "SOAPAction: g\r\nExpect: 100-continue\r\nContent-Length: 1048576\r\n\r\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        bool rejouer = true;
        for (const auto garde = FinDeGarde(); rejouer && AvantLaGarde(garde) && !HasFatalFailure();) [&] {
            rejouer = false;
            Demarrer();
            auto& serveur = module->ServeurHttp();
            std::vector<std::unique_ptr<RawHttpClient>> appels;
            ASSERT_NO_FATAL_FAILURE(RetenirAppels(appels, 3));
            const Venue venus;
            RawHttpClient grosse(Port());
            ASSERT_TRUE(grosse.send(c.avant));
            RawHttpClient entiere(Port());
            ASSERT_TRUE(entiere.send(Post("<e/>", Autorise() + "SOAPAction: e\r\n")));
            ASSERT_TRUE(pumpUntil([&] { return serveur.wholeWaitingConnections() == 2 || grosse.closedByPeer(); }));
            // One place comes free.
            EXPECT_TRUE(PasseInactive());
            ASSERT_TRUE(pumpUntil([&] {
                appels[0]->drain();
                return serveur.waitingConnections() < 2 && appels[0]->ended();
            }));
            bool entierePlacee = false, grossePlacee = false;
            for (std::size_t i = 0; i < serveur.connectionCount(); ++i) {
                entierePlacee = entierePlacee || serveur.connection(i)->peerPort() == entiere.localPort();
                grossePlacee = grossePlacee || serveur.connection(i)->peerPort() == grosse.localPort();
            }
            if (!entierePlacee && venus.parLaMachine(std::chrono::seconds(2))) {
                // Their wait was over before the place came free (the
                // machine held the loop that long): run again.
                rejouer = true;
                module->ArreterServeurHttp();
                return;
            }
            EXPECT_TRUE(entierePlacee);
            EXPECT_FALSE(grossePlacee);
            ASSERT_TRUE(pumpUntil([&] {
                PasseInactive();
                entiere.drain();
                return entiere.ended();
            }));
            EXPECT_EQ(Body(entiere.received()), "<r a=\"e\"><e/></r>");
            module->ArreterServeurHttp();
        }();
        RienJuge(rejouer, "their wait");
    }
}

// The waiting room sees past a small bound: ten callers come while three
// calls hold the places; all of them wait for a place, taken from the
// listening queue and looked at, none left there unseen.
TEST_F(RouteHttp, TheWaitingRoomHoldsMoreThanASmallBound)
{
    BorneSansDelais();
    bool rejouer = true;
    std::size_t vus = 0; // the most seen waiting at once
    for (const auto garde = FinDeGarde(); rejouer && AvantLaGarde(garde) && !HasFatalFailure();) [&] {
        rejouer = false;
        Demarrer();
        auto& serveur = module->ServeurHttp();
        std::vector<std::unique_ptr<RawHttpClient>> appels;
        ASSERT_NO_FATAL_FAILURE(RetenirAppels(appels, 3));
        const Venue venus;
        std::vector<std::unique_ptr<RawHttpClient>> attente;
        for (int i = 0; i < 10; ++i) {
            attente.push_back(std::make_unique<RawHttpClient>(Port()));
            ASSERT_TRUE(attente.back()->send(Post("<w/>", Autorise() + "SOAPAction: w\r\n")));
        }
        const auto refusee = [&] {
            return std::any_of(attente.begin(), attente.end(), [](const auto& k) { return k->closedByPeer(); });
        };
        ASSERT_TRUE(pumpUntil([&] {
            vus = std::max(vus, serveur.waitingConnections());
            return vus == 10 || refusee();
        }));
        if (refusee() && venus.parLaMachine(std::chrono::seconds(2))) {
            // Their wait was over first (the machine held the loop that
            // long): run again.
            rejouer = true;
            module->ArreterServeurHttp();
            return;
        }
        EXPECT_EQ(vus, 10u);
        EXPECT_EQ(FileDAttenteEcoute(Port(), true), 0);
        module->ArreterServeurHttp();
        for (auto& k : attente) {
            ASSERT_TRUE(k->waitClosed());
            EXPECT_EQ(k->received(), Occupe);
        }
    }();
    RienJuge(rejouer, "their wait");
}

// The loop's socket notifiers alive and watching, counted through Qt's
// hooks on the objects made and destroyed while one of these lives.
class NotificateursActifs {
public:
    NotificateursActifs()
    {
        qtHookData[3] = reinterpret_cast<quintptr>(&ajouter);
        qtHookData[4] = reinterpret_cast<quintptr>(&retirer);
    }
    ~NotificateursActifs()
    {
        qtHookData[3] = 0;
        qtHookData[4] = 0;
        objets().clear();
    }
    NotificateursActifs(const NotificateursActifs&) = delete;
    NotificateursActifs& operator=(const NotificateursActifs&) = delete;
    std::size_t compter() const
    {
        std::size_t n = 0;
        for (QObject* o : objets())
            if (auto* s = qobject_cast<QSocketNotifier*>(o); s && s->isEnabled())
                ++n;
        return n;
    }

private:
    static std::set<QObject*>& objets()
    {
        static std::set<QObject*> o;
        return o;
    }
    static void ajouter(QObject* o) { objets().insert(o); }
    static void retirer(QObject* o) { objets().erase(o); }
};

// Newcomers waiting for a place at the bound, and those refused lingering
// after their 503, are watched by the loop through one notifier however
// many they are: the loop's table of notifiers, looked through at every
// pass, does not grow with the room (it would keep that size once the
// room has emptied).
TEST_F(RouteHttp, TheWaitingRoomIsWatchedThroughOneNotifierHoweverManyWait)
{
    BorneSansDelais();
    NotificateursActifs notificateurs;
    Demarrer();
    auto& serveur = module->ServeurHttp();
    std::vector<std::unique_ptr<RawHttpClient>> appels;
    ASSERT_NO_FATAL_FAILURE(RetenirAppels(appels, 3));
    const std::size_t avant = notificateurs.compter();
    // Twenty newcomers that send nothing: in the waiting room, then refused
    // (lingering after their 503) once behind their pace.
    std::vector<std::unique_ptr<RawHttpClient>> attente;
    for (int i = 0; i < 20; ++i)
        attente.push_back(std::make_unique<RawHttpClient>(Port()));
    ASSERT_TRUE(pumpUntil([&] {
        const auto refusees = std::count_if(attente.begin(), attente.end(), [](const auto& k) { return k->closedByPeer(); });
        return serveur.waitingConnections() + static_cast<std::size_t>(refusees) == attente.size();
    }));
    EXPECT_EQ(notificateurs.compter(), avant);
    module->ArreterServeurHttp();
}

// Whole requests waiting for a place take the places that come free in
// their order of coming: one whose request comes whole just as a place
// comes free, after another whole one waits already, waits behind it.
TEST_F(RouteHttp, AWholeRequestComingAsAPlaceComesFreeWaitsBehindTheOnesBeforeIt)
{
    BorneSansDelais();
    bool rejouer = true;
    for (const auto garde = FinDeGarde(); rejouer && AvantLaGarde(garde) && !HasFatalFailure();) [&] {
        rejouer = false;
        Demarrer();
        auto& serveur = module->ServeurHttp();
        std::vector<std::unique_ptr<RawHttpClient>> appels;
        ASSERT_NO_FATAL_FAILURE(RetenirAppels(appels, 3));
        const Venue venus;
        RawHttpClient premiere(Port()), tardive(Port());
        ASSERT_TRUE(premiere.send(Post("<p/>", Autorise() + "SOAPAction: p\r\n")));
        ASSERT_TRUE(pumpUntil([&] {
            return (serveur.waitingConnections() == 2 && serveur.wholeWaitingConnections() == 1) ||
                   premiere.closedByPeer();
        }));
        // A place comes free, and the late one's request comes, before the
        // loop looks again.
        EXPECT_TRUE(PasseInactive());
        ASSERT_TRUE(tardive.send(Post("<t/>", Autorise() + "SOAPAction: t\r\n")));
        ASSERT_TRUE(pumpUntil([&] { return serveur.waitingConnections() < 2 || premiere.closedByPeer(); }));
        bool premierePlacee = false, tardivePlacee = false;
        for (std::size_t i = 0; i < serveur.connectionCount(); ++i) {
            premierePlacee = premierePlacee || serveur.connection(i)->peerPort() == premiere.localPort();
            tardivePlacee = tardivePlacee || serveur.connection(i)->peerPort() == tardive.localPort();
        }
        if (!premierePlacee && venus.parLaMachine(std::chrono::seconds(2))) {
            rejouer = true; // the machine held the loop past the first one's wait: run again
            module->ArreterServeurHttp();
            return;
        }
        EXPECT_TRUE(premierePlacee);
        EXPECT_FALSE(tardivePlacee);
        module->ArreterServeurHttp();
    }();
    RienJuge(rejouer, "their wait");
}

// The stop's faults as their callers read them: the fault's text, the body
// decoded as any SOAP client decodes it (its encoding declared, its
// references resolved).
TEST(SvcWPrincipalFautesDArret, LeTexteQueLitLAppelant)
{
    const struct {
        const char* constante;
        const char* lu; // UTF-8
    } cas[] = {
        {TFicheSvcWPrincipal::TexteArretModificationIncertaine,
         "Le service web s'arr\xC3\xAAte sans la r\xC3\xA9ponse du serveur de donn\xC3\xA9" "es : la modification "
         "demand\xC3\xA9" "e a pu \xC3\xAAtre faite ou non."},
        {TFicheSvcWPrincipal::TexteArretNonExecutee,
         "Le service web est arr\xC3\xAAt\xC3\xA9 : la demande n'a pas \xC3\xA9t\xC3\xA9 ex\xC3\xA9" "cut\xC3\xA9"
         "e, elle peut \xC3\xAAtre envoy\xC3\xA9" "e de nouveau."},
    };
    for (const auto& c : cas) {
        QXmlStreamReader xml(QByteArray::fromStdString(TFicheSvcWPrincipal::FauteDeSecours(c.constante)));
        QString texte;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"faultstring")
                texte = xml.readElementText();
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_EQ(texte.toStdString(), c.lu);
    }
}
