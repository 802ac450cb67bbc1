// The headless service stopped by SIGTERM, as a service manager stops it
// (`systemctl stop`), on the whole road (raw SOAP calls, the service and
// the loopback data server as processes): every caller it had accepted is
// answered whole and told its call was not run, none is reset, and none of
// their changes is in the data server's base (read by a second data client
// once the service has gone). The callers: behind a subject's creation
// that waits for the data server, a call waiting for its turn, one whose
// body is still coming, one that has sent nothing yet, a connection kept
// alive between two requests; at a bound of two open connections, callers
// waiting for a place and one in the system's listening queue; a call held
// while the base is read again. And when the stop's wait for a change the
// data server never answers takes the whole of the stop's limit
// (DelaiArretMs): a caller reading nothing of a large answer, one refused
// at the bound just before; the program ends within the limit all the same.
#include "messaging/Octets.h"
#include "platform/SettingsStore.h"
#include "tests/shell/RouteSvcW.h"
#include "tests/shell/SoapBrut.h"
#include "webservice/SvcWPrincipal.h"

#include <QElapsedTimer>
#include <QTimer>

#include <csignal>
#include <poll.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace arret_signal {

using namespace routesvcw;
using namespace soapbrut;

const char* const Publication = "Service web publi";
const std::string Occupe = "HTTP/1.1 503 Service Unavailable";

// The codes of the subjects in the server's base (a second data client's copy).
std::vector<std::string> codesMatieres(qztest::SondeDonnees& sonde)
{
    std::vector<std::string> codes;
    const auto lus = sonde.lister(".MAT");
    EXPECT_TRUE(lus) << sonde.journal();
    if (!lus)
        return codes;
    for (const qztest::EnregistrementSonde& e : *lus) {
        std::vector<std::uint8_t> r;
        for (std::size_t i = 0; i + 1 < e.reseau.size(); i += 2)
            r.push_back(static_cast<std::uint8_t>(std::stoi(e.reseau.substr(i, 2), nullptr, 16)));
        if (r.size() >= 129)
            codes.push_back(LireChaineCourte(r.data(), std::size_t{16}));
    }
    return codes;
}

std::string creation(const std::string& code)
{
    return postSoap("PortMatieres", "CreerMatiere", "<ALibelle>" + code + "</ALibelle><ACode>" + code + "</ACode>");
}

std::string ligneStatut(const std::string& reponse) { return reponse.substr(0, reponse.find("\r\n")); }

class ArretSignalRoute : public RouteSvcW {
protected:
    void commande(const std::string& c)
    {
        serveur->p.write((c + "\n").c_str());
        serveur->p.waitForBytesWritten(qztest::DelaiGardeMs);
    }
    // The data server with these switches, then the service (with that
    // bound of open connections, and that limit of the stop's wait,
    // DelaiArretMs; 0: the default) once it has published.
    // The callers opened before the stop that have sent nothing yet, or
    // part of a body, wait for it: the header's and the body's deadlines
    // are set at their longest, hang guards, so that a machine slow
    // between their opening and the stop does not drop them first.
    void lancer(const QStringList& options, int connexionsMaximum = 0, int delaiArretMs = 0)
    {
        serveur = demarrerDonnees(graineDemo(), QStringList{"--verbose", "--test-commands"} + options);
        platform::SettingsStore::setFolders((dossier.path() / "u").string(), (dossier.path() / "m").string());
        const auto ecrire = [](const char* nom, int valeur) {
            return platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                         "Software\\Ostral Logiciels\\Quarzel\\Vozevod are", nom,
                                                         valeur);
        };
        ASSERT_EQ(platform::SettingsStatus::Ok, ecrire("DelaiEnteteMs", TParametresSvcW::DelaiEnteteMaximumMs));
        ASSERT_EQ(platform::SettingsStatus::Ok, ecrire("DelaiLectureMs", qztest::DelaiGardeMs));
        if (connexionsMaximum > 0) {
            ASSERT_EQ(platform::SettingsStatus::Ok, ecrire("ConnexionsMaximum", connexionsMaximum));
        }
        if (delaiArretMs > 0) {
            ASSERT_EQ(platform::SettingsStatus::Ok, ecrire("DelaiArretMs", delaiArretMs));
        }
        platform::SettingsStore::setFolders("", "");
        svc = std::make_unique<Processus>(env);
        svc->p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
        ASSERT_TRUE(svc->attendre(Publication, 1, qztest::DelaiGardeMs)) << svc->sortie;
    }
    // How long the machine kept the service's main thread from a processor
    // while it was ready to run, since it began (what tenueParLaMachine
    // says of this test's thread); 0 where the system does not tell.
    std::chrono::milliseconds tenueDuService() const
    {
        std::ifstream f("/proc/" + std::to_string(svc->p.processId()) + "/schedstat");
        unsigned long long surUnProcesseur = 0, enAttente = 0;
        if (!(f >> surUnProcesseur >> enAttente))
            return {};
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(enAttente));
    }
    // SIGTERM; the service ends, with status 0, `dureeArretMs` after it,
    // the machine holding it or this test `tenueArretMs` of that time (the
    // service looked at every 5 ms until it goes).
    void arreter()
    {
        const auto avant = tenueDuService();
        const auto avantIci = qztest::tenueParLaMachine();
        auto tenue = avant;
        QTimer regard;
        QObject::connect(&regard, &QTimer::timeout, [&] { tenue = std::max(tenue, tenueDuService()); });
        regard.start(5);
        QElapsedTimer chrono;
        chrono.start();
        svc->p.terminate();
        ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc->p.state() == QProcess::NotRunning; },
                                                    qztest::DelaiGardeMs))
            << svc->sortie;
        dureeArretMs = chrono.elapsed();
        tenueArretMs = (tenue - avant).count() +
                       std::chrono::duration_cast<std::chrono::milliseconds>(qztest::tenueParLaMachine() - avantIci)
                           .count();
        EXPECT_EQ(svc->p.exitCode(), 0) << svc->sortie;
    }
    qint64 dureeArretMs = 0, tenueArretMs = 0;
    // Each caller reads the whole answer given, and none is reset.
    struct Attendu {
        const char* nom;
        qztest::RawHttpClient* client;
        std::string statut, corps;
    };
    void verifier(const std::vector<Attendu>& attendus)
    {
        for (const Attendu& a : attendus) {
            SCOPED_TRACE(a.nom);
            ASSERT_TRUE(a.client->waitClosed(qztest::DelaiGardeMs));
            EXPECT_FALSE(a.client->resetByPeer());
            EXPECT_EQ(ligneStatut(a.client->received()), a.statut) << a.client->received();
            EXPECT_EQ(corps(a.client->received()), a.corps);
        }
    }
    // None of these subjects is in the server's base.
    void absentes(const std::vector<std::string>& codes)
    {
        ASSERT_NO_FATAL_FAILURE(demarrerSonde());
        const std::vector<std::string> base = codesMatieres(sonde);
        EXPECT_FALSE(base.empty());
        for (const std::string& c : codes)
            EXPECT_EQ(std::count(base.begin(), base.end(), c), 0) << c;
    }
    const std::string arret = TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteArretNonExecutee);
};

// Behind a creation that waits for the data server (its answer held).
TEST_F(ArretSignalRoute, BehindACallInFlightEveryCallerIsAnsweredAndNoneIsRun)
{
    ASSERT_NO_FATAL_FAILURE(lancer({"--test-held-write", "0x800E0100"}));
    qztest::RawHttpClient garde(portHttp);
    ASSERT_TRUE(garde.send("POST /PortAdmin HTTP/1.1\r\nHost: h\r\nContent-Type: text/xml\r\nSOAPAction: x\r\n"
                           "Content-Length: 4\r\n\r\n<a/>"));
    ASSERT_TRUE(garde.waitAnswer(qztest::DelaiGardeMs)) << garde.received();
    const std::string quatreCentUn = garde.takeAnswer();
    ASSERT_TRUE(quatreCentUn.starts_with("HTTP/1.1 401")) << quatreCentUn;
    ASSERT_NE(quatreCentUn.find("Connection: keep-alive"), std::string::npos) << quatreCentUn;

    qztest::RawHttpClient vol(portHttp);
    ASSERT_TRUE(vol.send(creation("VOL")));
    ASSERT_TRUE(serveur->attendre("test: the answer of request 0x800e0100 is held", 1, qztest::DelaiGardeMs))
        << serveur->sortie;
    qztest::RawHttpClient attente(portHttp), corpsLent(portHttp), muet(portHttp);
    ASSERT_TRUE(attente.send(creation("ATT")));
    const std::string entier = creation("CRP");
    ASSERT_TRUE(corpsLent.send(entier.substr(0, entier.size() - 20)));
    ASSERT_NO_FATAL_FAILURE(barriere(portHttp)); // all of them read

    ASSERT_NO_FATAL_FAILURE(arreter());
    verifier({{"a call waiting for its turn", &attente, "HTTP/1.1 200 OK", arret},
              {"its body still coming", &corpsLent, Occupe, "503 Service Unavailable"},
              {"nothing sent yet", &muet, Occupe, "503 Service Unavailable"},
              {"kept alive between two requests", &garde, "", ""}});
    EXPECT_EQ(svc->compter(enUtf8("HTTP : faute pour 127.0.0.1 (urn:QzSvcWDonnees-PortMatieres#CreerMatiere) : " +
                                  std::string(TFicheSvcWPrincipal::TexteArretNonExecutee))),
              1)
        << svc->sortie;
    EXPECT_EQ(svc->compter(enUtf8("HTTP : arr\xEAt du serveur : 2 connexion(s) refus\xE9" "e(s) (503)")), 1)
        << svc->sortie;
    // (What became of the call in flight is the data server's: let it go.)
    commande("answer-held");
    ASSERT_NO_FATAL_FAILURE(absentes({"ATT", "CRP"}));
}

// At a bound of two open connections, both taken (the call in flight, and
// a caller whose body comes at a steady pace, which may give its place):
// callers waiting for a place, and one in the system's listening queue
// behind them (as many wait as the bound allows open connections).
TEST_F(ArretSignalRoute, CallersWaitingForAPlaceOrInTheQueueAreAnsweredAndNoneIsRun)
{
    ASSERT_NO_FATAL_FAILURE(lancer({"--test-held-write", "0x800E0100"}, 2));
    qztest::RawHttpClient vol(portHttp);
    ASSERT_TRUE(vol.send(creation("VOL")));
    ASSERT_TRUE(serveur->attendre("test: the answer of request 0x800e0100 is held", 1, qztest::DelaiGardeMs))
        << serveur->sortie;
    // 512 bytes every 250 ms: four times the pace that keeps its place.
    qztest::RawHttpClient lent(portHttp);
    const std::string entete = creation("LNT");
    ASSERT_TRUE(lent.send(entete.substr(0, entete.find("Content-Length: ")) + "Content-Length: 100000\r\n\r\n" +
                          std::string(512, ' ')));
    QTimer allure;
    QObject::connect(&allure, &QTimer::timeout, [&] { lent.send(std::string(512, ' '), 0); });
    allure.start(250);
    platform::MessageLoop::runUntil([] { return false; }, 300);
    std::vector<std::unique_ptr<qztest::RawHttpClient>> venus;
    for (const char* code : {"SA1", "SA2", "FIL"}) {
        venus.push_back(std::make_unique<qztest::RawHttpClient>(portHttp));
        ASSERT_TRUE(venus.back()->send(creation(code)));
    }
    // Seen by the service (a caller waits 2 s for a place at most: the
    // stop comes well before).
    platform::MessageLoop::runUntil([] { return false; }, 300);
    for (auto& v : venus)
        EXPECT_FALSE(v->closedByPeer()) << "turned away before the stop: " << v->received();

    ASSERT_NO_FATAL_FAILURE(arreter());
    allure.stop();
    verifier({{"waiting for a place", venus[0].get(), Occupe, "503 Service Unavailable"},
              {"waiting for a place, the second", venus[1].get(), Occupe, "503 Service Unavailable"},
              {"in the listening queue", venus[2].get(), Occupe, "503 Service Unavailable"}});
    ASSERT_TRUE(lent.waitAnswer(qztest::DelaiGardeMs));
    EXPECT_EQ(ligneStatut(lent.received()), Occupe);
    EXPECT_EQ(svc->compter(enUtf8(" connexions permises sont ouvertes")), 0)
        << "the stop is the reason, not the bound" << svc->sortie;
    EXPECT_EQ(svc->compter(enUtf8("HTTP : arr\xEAt du serveur : 4 connexion(s) refus\xE9" "e(s) (503)")), 1)
        << svc->sortie;
    commande("answer-held");
    ASSERT_NO_FATAL_FAILURE(absentes({"LNT", "SA1", "SA2", "FIL"}));
}

// The stop's limit (DelaiArretMs) in the rows whose change the data server
// never answers: the stop's wait for it takes the whole limit, and nothing
// of it is left for the lingering closes. Well below the linger's own 2 s,
// which an end that forgot the limit would wait out.
constexpr int LimiteArretMs = 500;
// What the end takes past the limit, the machine's measured hold of the
// service and of this test not counted: the call in flight answered, the
// modules freed, the process gone and its end seen here (0.1 to 0.3 s
// pinned to two busy processors). An end that waits out a linger's 2 s
// comes well after.
constexpr int MargeFinMs = 700;

// A caller beside a change the data server never answers, when the stop
// comes.
struct CasLimite {
    int connexionsMaximum; // the bound of open connections (0: the default)
    std::string demande;   // what it sends, then reads nothing
    std::string statut;    // of the answer it reads once the service has gone
    std::string appel;     // its answer's name in the journal's line of a cut
};

struct ArretSignalALaLimite : ArretSignalRoute {
    // The stop waits for the change the whole limit: the caller's lingering
    // close has nothing of it left, and does not hold the end past it
    // (closed at once, what its client sent read out first): the program
    // ends within the limit of the signal. The caller then reads what it
    // was sent whole: its answer to its length, or as much of it as the
    // journal says went when the limit cut it; then the end of data, never
    // a reset.
    void finALaLimite(const CasLimite& c)
    {
        ASSERT_NO_FATAL_FAILURE(lancer({"--test-held-write", "0x800E0100"}, c.connexionsMaximum, LimiteArretMs));
        qztest::RawHttpClient vol(portHttp);
        ASSERT_TRUE(vol.send(creation("VOL")));
        ASSERT_TRUE(serveur->attendre("test: the answer of request 0x800e0100 is held", 1, qztest::DelaiGardeMs))
            << serveur->sortie;
        qztest::RawHttpClient appelant(portHttp);
        ASSERT_TRUE(appelant.send(c.demande));
        // Its answer has begun to come (nothing of it read).
        ASSERT_TRUE(qztest::pumpUntil([&] {
            pollfd p{appelant.fd(), POLLIN, 0};
            return ::poll(&p, 1, 0) > 0;
        }));

        ASSERT_NO_FATAL_FAILURE(arreter());
        ASSERT_TRUE(appelant.waitClosed(qztest::DelaiGardeMs));
        const std::string& recu = appelant.received();
        // What it was sent: its answer whole, unless the journal says the
        // limit cut it, and how much of it went.
        const auto entete = recu.find("\r\n\r\n");
        const auto longueur = recu.find("Content-Length: ");
        ASSERT_TRUE(entete != std::string::npos && longueur < entete) << recu.substr(0, 200);
        const std::size_t entiere = entete + 4 + std::stoul(recu.substr(longueur + 16));
        std::size_t envoyee = entiere;
        const std::string coupe = enUtf8("arr\xEAt : r\xE9ponse coup\xE9" "e pour 127.0.0.1 (" + c.appel + "), ");
        const std::string sur = enUtf8(" octets envoy\xE9s sur ");
        if (const auto ligne = svc->sortie.find(coupe); ligne != std::string::npos && !c.appel.empty()) {
            envoyee = std::stoul(svc->sortie.substr(ligne + coupe.size()));
            const auto total = svc->sortie.find(sur, ligne);
            ASSERT_NE(total, std::string::npos) << svc->sortie;
            EXPECT_EQ(std::stoul(svc->sortie.substr(total + sur.size())), entiere) << svc->sortie;
        }
        std::printf("[ mesure ] fin du service %lld ms apr\xC3\xA8s SIGTERM (limite %d ms), la machine le tenant %lld ms ; "
                    "%zu octets envoy\xC3\xA9s sur %zu\n",
                    static_cast<long long>(dureeArretMs), LimiteArretMs, static_cast<long long>(tenueArretMs), envoyee,
                    entiere);
        EXPECT_LE(dureeArretMs - tenueArretMs, LimiteArretMs + MargeFinMs)
            << "the end was held past the stop's limit (the machine held it " << tenueArretMs << " ms)";
        EXPECT_EQ(svc->compter(enUtf8("Arr\xEAt : limite de " + std::to_string(LimiteArretMs) + " ms pass\xE9" "e")), 1)
            << svc->sortie;
        EXPECT_FALSE(appelant.resetByPeer());
        EXPECT_FALSE(appelant.resetAfterEnd());
        EXPECT_EQ(ligneStatut(recu), c.statut) << recu.substr(0, 200);
        EXPECT_EQ(recu.size(), envoyee) << recu.substr(0, entete);
        if (c.statut == Occupe) {
            EXPECT_EQ(corps(recu), "503 Service Unavailable");
            EXPECT_EQ(svc->compter(enUtf8(" connexions permises sont ouvertes")), 1) << "not refused at the bound\n"
                                                                                     << svc->sortie;
        }
        commande("answer-held");
    }
};

// Many "GET /wsdl" on one connection: its answer (760 KB) goes on at the
// stop, and its connection lingers after it.
TEST_F(ArretSignalALaLimite, ACallerReadingNothingDoesNotHoldTheEndPastTheLimit)
{
    std::string demandes;
    for (int i = 0; i < 200; ++i)
        demandes += "GET /wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    finALaLimite({0, demandes, "HTTP/1.1 200 OK", "GET /wsdl"});
}

// At a bound of one open connection, which the change holds: told at once
// that the server is busy, just before the stop, its connection lingering.
TEST_F(ArretSignalALaLimite, ACallerRefusedAtTheBoundJustBeforeReadsIts503Whole)
{
    finALaLimite({1, creation("REF"), Occupe, ""});
}

// A call held while the base is read again (another client's exclusive
// mode ended, the base-closing signal's answer held).
TEST_F(ArretSignalRoute, ACallHeldForAReloadIsAnsweredAndNotRun)
{
    ASSERT_NO_FATAL_FAILURE(lancer({"--test-late-base-closing", "-1"}));
    commande("release-validated");
    ASSERT_TRUE(serveur->attendre("base-closing answer held (test)", 1, qztest::DelaiGardeMs)) << serveur->sortie;
    qztest::RawHttpClient retenue(portHttp);
    ASSERT_TRUE(retenue.send(creation("RET")));
    ASSERT_TRUE(svc->attendre("HTTP : appels retenus : ", 1, qztest::DelaiGardeMs)) << svc->sortie;

    ASSERT_NO_FATAL_FAILURE(arreter());
    verifier({{"held for the reload", &retenue, "HTTP/1.1 200 OK", arret}});
    EXPECT_EQ(svc->compter(enUtf8("HTTP : appels lib\xE9r\xE9s \xE0 l'arr\xEAt du serveur : 1 retenus pendant ")), 1)
        << svc->sortie;
    commande("answer-held");
    ASSERT_NO_FATAL_FAILURE(absentes({"RET"}));
}

// The journal's lines of the service from the first that holds `depuis`
// on, without it.
std::vector<std::string> lignesJournalApres(const std::string& sortie, const std::string& depuis)
{
    std::vector<std::string> lignes;
    const auto debut = sortie.find(depuis);
    if (debut == std::string::npos)
        return lignes;
    for (auto at = sortie.find('\n', debut); at != std::string::npos && at + 1 < sortie.size();) {
        const auto fin = sortie.find('\n', at + 1);
        const std::string ligne = sortie.substr(at + 1, fin == std::string::npos ? std::string::npos : fin - at - 1);
        if (ligne.starts_with("quarzel-svcw ["))
            lignes.push_back(ligne);
        at = fin;
    }
    return lignes;
}

// A stop while the service waits for the data server at a step of its
// connection, before anything is published: the service ends at once
// (status 0) and its journal has only the stop's own lines from then on;
// the connection it closes is no loss (neither a list said lost, nor a
// disconnection, nor a new attempt).
TEST_F(ArretSignalRoute, AStopWhileAStepWaitsLogsOnlyTheStop)
{
    struct Cas {
        const char* etape;   // where the loopback falls silent
        const char* attente; // the service's name of the wait
        int signal;
    };
    const Cas cas[] = {
        {"accepted", "identifiant de connexion (0x110002)", SIGTERM},
        {"host", "fiche du serveur (0x6)", SIGINT},
        {"identification", "identification (0x40101)", SIGTERM},
        {"authentication", "authentification (0x40103)", SIGINT},
        {"login", "login (0x40001)", SIGTERM},
        {"profiles", "liste des profils serveur (0xD0001)", SIGINT},
        {"users", "informations utilisateurs (0x10002)", SIGTERM},
        {"users", "informations utilisateurs (0x10002)", SIGINT},
        {"base-stream", "flux de la base (0x50001)", SIGTERM},
        {"user-stream", "flux des informations utilisateur (0x50001)", SIGINT},
    };
    const std::vector<std::string> lignesDeLArret = {"quarzel-svcw [info] Fin du programme."};
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.etape) + (c.signal == SIGTERM ? ", SIGTERM" : ", SIGINT"));
        svc.reset();
        serveur.reset();
        serveur = demarrerDonnees(graineDemo(), {"--verbose", "--test-mute-at", c.etape});
        svc = std::make_unique<Processus>(env);
        svc->p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
        const std::string attente = enUtf8("En attente du serveur de donn\xE9" "es : ") + c.attente;
        ASSERT_TRUE(serveur->attendre("falls silent", 1, qztest::DelaiGardeMs)) << serveur->sortie;
        ASSERT_TRUE(svc->attendre(attente, 1, qztest::DelaiGardeMs)) << svc->sortie;

        ::kill(static_cast<pid_t>(svc->p.processId()), c.signal);
        ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc->p.state() == QProcess::NotRunning; },
                                                    qztest::DelaiGardeMs))
            << svc->sortie;
        svc->lireSortie();
        EXPECT_EQ(svc->p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(svc->p.exitCode(), 0) << svc->sortie;
        const std::vector<std::string> apres = lignesJournalApres(svc->sortie, attente);
        EXPECT_EQ(apres, lignesDeLArret) << svc->sortie;
    }
}

// A reload of the base that waits for the call in flight when the stop
// comes (another client's exclusive mode ended with its changes kept, or
// an order the service refuses put its base out of step): the call ends
// with the data server's answer, and the program ends without asking for
// the base again.
TEST_F(ArretSignalRoute, AReloadPendingAtTheStopIsDropped)
{
    struct Cas {
        const char* nom;
        const char* commande;   // of the loopback, once the call waits
        std::string rechargement; // the service's line: the reload is asked
    };
    const Cas cas[] = {
        {"exclusive mode ended", "release-validated",
         enUtf8("Fin du mode exclusif : la base est recharg\xE9" "e.")},
        {"a refused order", "refused-order",
         enUtf8("La base ne correspond plus \xE0 celle du serveur de donn\xE9" "es : elle est recharg\xE9" "e.")},
    };
    const std::string fluxBase = enUtf8("En attente du serveur de donn\xE9" "es : flux de la base (0x50001)");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        svc.reset();
        serveur.reset();
        ASSERT_NO_FATAL_FAILURE(lancer({"--test-held-write", "0x800E0100"}));
        qztest::RawHttpClient vol(portHttp);
        ASSERT_TRUE(vol.send(creation("VOL")));
        ASSERT_TRUE(serveur->attendre("test: the answer of request 0x800e0100 is held", 1, qztest::DelaiGardeMs))
            << serveur->sortie;
        commande(c.commande);
        ASSERT_TRUE(svc->attendre(c.rechargement, 1, qztest::DelaiGardeMs)) << svc->sortie;
        serveur->lireSortie();
        const int demandesFlux = serveur->compter(" <- 0x50001 ");
        const int attentesFlux = svc->compter(fluxBase);

        svc->p.terminate();
        ASSERT_TRUE(svc->attendre(enUtf8("Arr\xEAt demand\xE9 pendant un appel"), 1, qztest::DelaiGardeMs))
            << svc->sortie;
        commande("answer-held");
        ASSERT_TRUE(vol.waitClosed(qztest::DelaiGardeMs)) << svc->sortie;
        EXPECT_TRUE(estCle(valeurRetour(corps(vol.received())))) << vol.received();
        ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return svc->p.state() == QProcess::NotRunning; },
                                                    qztest::DelaiGardeMs))
            << svc->sortie;
        svc->lireSortie();
        EXPECT_EQ(svc->p.exitCode(), 0) << svc->sortie;
        EXPECT_EQ(svc->compter(fluxBase), attentesFlux) << "a reload begun at the stop\n" << svc->sortie;
        // What the data server received of the service's connection, once
        // it has seen that connection close.
        ASSERT_TRUE(serveur->attendre(" closed", 1, qztest::DelaiGardeMs)) << serveur->sortie;
        EXPECT_EQ(serveur->compter(" <- 0x50001 "), demandesFlux) << serveur->sortie;
    }
}

} // namespace arret_signal
