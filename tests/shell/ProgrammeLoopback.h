// The whole program in this process against the loopback data server: its
// settings in folders of the test's own (the data server's address and
// port, the web service on any free local port), the application object
// built from a command line, then started. Shared by the real-road tests
// of the windowed program.
#pragma once

#include "platform/MessageLoop.h"
#include "platform/SettingsStore.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/Journal.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/ModulesProgramme.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qztest {

// The program's own kind of wait: a nested loop (runUntil), one level below
// the caller's, whose deadline a modal window left open under it does not
// hold off (GardeDelai).
inline bool attendreProgramme(const std::function<bool()>& condition, int ms = DelaiGardeMs)
{
    GardeDelai garde(ms, QThread::currentThread()->loopLevel() + 1);
    return platform::MessageLoop::runUntil(condition, ms);
}

// The time a row gives the program for what it waits for, looked at by a
// timer of the row's own (every 5 ms): `courtMs` of the time the loop's
// thread ran or waited for its events, so that a fault is found within
// seconds. The time the machine kept that thread from a processor while
// it was ready to run (a busy machine, as the scheduler counts it:
// tenueParLaMachine) is not counted: a busy machine makes the row slower,
// not wrong. A loop slow of its own doing (a handler that works long, a
// look that writes warnings) is the program's or the row's, never the
// machine's: it counts.
class DelaiLigne {
public:
    explicit DelaiLigne(int courtMs) : court_(courtMs), tenueAvant_(tenueParLaMachine()) { chrono_.start(); }
    // At each look: whether the row's time is over.
    bool echu() const
    {
        const auto tenue = std::chrono::duration_cast<std::chrono::milliseconds>(tenueParLaMachine() - tenueAvant_);
        return chrono_.elapsed() - tenue.count() >= court_;
    }

private:
    QElapsedTimer chrono_;
    int court_;
    std::chrono::nanoseconds tenueAvant_;
};

// A window of a row held open for what the row waits for: looked at
// every 5 ms from the window's own loop, until `venu` or the row's
// DelaiLigne of `courtMs`; then `ensuite(venu)`, once. The look ends with
// `fenetre`.
inline void suivreSousFenetre(QObject& fenetre, int courtMs, std::function<bool()> venu,
                              std::function<void(bool)> ensuite)
{
    auto delai = std::make_shared<DelaiLigne>(courtMs);
    auto* suivi = new QTimer(&fenetre);
    suivi->setInterval(5);
    QObject::connect(suivi, &QTimer::timeout,
                     [suivi, delai, venu = std::move(venu), ensuite = std::move(ensuite)] {
                         const bool fini = venu();
                         if (!fini && !delai->echu())
                             return;
                         suivi->stop();
                         ensuite(fini);
                     });
    suivi->start();
}

// The program's kind of wait for `condition`, within a DelaiLigne of
// `courtMs`.
inline bool attendreLigne(const std::function<bool()>& condition, int courtMs)
{
    DelaiLigne delai(courtMs);
    bool echu = false;
    QTimer regard;
    regard.setInterval(5);
    QObject::connect(&regard, &QTimer::timeout, [&] { echu = echu || delai.echu(); });
    regard.start();
    return attendreProgramme([&] { return condition() || echu; }) && condition();
}

// Runs `gestionnaire` as the program runs a control's or a screen's
// handler: under an event of the main loop, so that the loops it opens are
// nested ones; returns once it has.
inline void sousLaBouclePrincipale(const std::function<void()>& gestionnaire)
{
    bool fini = false;
    QTimer::singleShot(0, [&] {
        gestionnaire();
        fini = true;
    });
    ASSERT_TRUE(attendreProgramme([&] { return fini; }));
}

// LEC, password LECTURE, without the administration right, assigned to
// the planning in the group that may change but not delete.
inline void AjouterLecteur(loopback::Seed& graine)
{
    loopback::SeedUser lec;
    lec.number = 3;
    lec.code = "LEC";
    lec.password = "LECTURE";
    lec.display = "Louis E.";
    graine.users.push_back(lec);
    TypeAffectation a;
    a.Numero = 2;
    a.Profil = 1;
    a.Groupe = 2;
    a.Utilisateur = 3;
    a.Recu = true;
    graine.assignments.push_back(a);
}

struct ProgrammeLoopback : ::testing::Test {
    TempDir reglages, execution, identifiants;
    std::unique_ptr<loopback::Server> serveur;
    std::unique_ptr<TApplicationServiceWeb> application;
    // What the data server serves (set before preparer).
    loopback::Seed graine = loopback::demoSeed();

    // Skips the test when the windowed program is asked for in a process
    // that already holds a headless application object.
    void preparer(platform::ApplicationKind genre)
    {
        using platform::SettingsScope;
        using platform::SettingsStore;
        platform::MessageLoop::resetQuit();
        if (genre == platform::ApplicationKind::Windowed &&
            !platform::MessageLoop::createApplication({"essais"}, platform::ApplicationKind::Windowed) &&
            !platform::MessageLoop::windowed())
            GTEST_SKIP() << "a headless application object exists in this process";
        SettingsStore::setFolders((reglages.path() / "u").string(), (reglages.path() / "m").string());
        ::setenv("RUNTIME_DIRECTORY", execution.path().c_str(), 1);
        ::setenv("CREDENTIALS_DIRECTORY", identifiants.path().c_str(), 1);
        InitialiserModulesProgramme();
        serveur = std::make_unique<loopback::Server>(graine);
        ASSERT_TRUE(serveur->listen(0));
        const std::string cle = "Software\\Ostral Logiciels\\Quarzel\\Vozevod are";
        const std::pair<std::string, std::string> connexion[] = {{"Derniere Sauvegarde", "2030-01-01T00:00:00"},
                                                                 {"Adresse IP du Serveur", "127.0.0.1"},
                                                                 {"Port TCP du Serveur", std::to_string(serveur->port())}};
        for (const auto& [nom, valeur] : connexion)
            ASSERT_EQ(platform::SettingsStatus::Ok,
                      SettingsStore::writeString(SettingsScope::User, cle + "\\Connexion", nom, valeur));
        ASSERT_EQ(platform::SettingsStatus::Ok,
                  SettingsStore::writeString(SettingsScope::User, cle, "AdresseIp", "127.0.0.1"));
        ASSERT_EQ(platform::SettingsStatus::Ok, SettingsStore::writeInteger(SettingsScope::User, cle, "PortIp", 0));
    }

    // The application object makes its Qt application object, when none
    // exists, as its run mode wants it.
    void construire(std::vector<std::string> ligne)
    {
        TInstanceApplicationOstral::DefinirLigneCommande(std::move(ligne));
        application = std::make_unique<TApplicationServiceWeb>();
        application->AfterConstruction();
    }

    void demarrer()
    {
        application->Composants = CreerComposantsProgramme();
        application->Initialize();
        // Messages are logged, never left waiting for a click.
        InstallerInterfaceUtilisateur(nullptr);
    }

    // The windowed program as it runs: prepared, built and started; false
    // when the test was skipped or failed on the way. `avant` sets the data
    // server up before the program starts.
    bool demarrerFenetre(const std::function<void()>& avant = {})
    {
        preparer(platform::ApplicationKind::Windowed);
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
            return false;
        if (avant)
            avant();
        construire({"quarzel-svcw"});
        demarrer();
        return true;
    }

    // Once the identification form shows, logs in as `code` (no password)
    // and waits until the session is editing.
    void identifier(const char* code)
    {
        TEcranLicence* licence = application->EcranLicence();
        ASSERT_TRUE(licence);
        TSessionClient& session = application->Session();
        ASSERT_TRUE(attendreProgramme([&] { return licence->isVisible(); })) << int(session.EtatClient());
        QTest::keyClicks(licence->EditLogin, code);
        QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(attendreProgramme([&] { return session.EtatClient() == EnEdition; }))
            << int(session.EtatClient());
    }

    // Once the identification form shows, logs in as `code` (lower case,
    // as typed; "lec" with LEC's password), the fields emptied first; waits
    // until the session is editing and the display buttons are placed.
    void connecter(const std::string& code)
    {
        TEcranLicence* licence = application->EcranLicence();
        ASSERT_TRUE(licence);
        TSessionClient& session = application->Session();
        ASSERT_TRUE(attendreProgramme([&] { return licence->isVisible() && licence->EditLogin->isEnabled(); }))
            << int(session.EtatClient());
        licence->EditLogin->clear();
        licence->EditMotDePasse->clear();
        QTest::keyClicks(licence->EditLogin, QString::fromStdString(code));
        if (code == "lec")
            QTest::keyClicks(licence->EditMotDePasse, "lecture");
        QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(attendreProgramme([&] { return session.EtatClient() == EnEdition; }))
            << int(session.EtatClient());
        ASSERT_TRUE(attendreProgramme([] { return !PlacementEnCours; }));
    }

    // How many requests of that code the data server received since the
    // start or the last clearing of its log.
    std::size_t requetes(std::uint32_t code) const
    {
        std::size_t n = 0;
        for (const auto& r : serveur->requestLog())
            n += r.code == code;
        return n;
    }

    void TearDown() override
    {
        QCoreApplication::processEvents();
        if (application)
            application->Finalize();
        if (serveur)
            serveur->close();
        serveur.reset();
        application.reset();
        FinaliserModulesProgramme();
        ::unsetenv("RUNTIME_DIRECTORY");
        ::unsetenv("CREDENTIALS_DIRECTORY");
        platform::SettingsStore::setFolders("", "");
        TInstanceApplicationOstral::DefinirLigneCommande(std::vector<std::string>{});
        platform::MessageLoop::resetQuit();
    }
};

// The data server's request that creates a subject: the write the route
// tests hold to make the program wait.
constexpr std::uint32_t CreationMatiere = 0x800E0100;

// The modal window that shows, null when none.
inline QWidget* modaleOuverte()
{
    QWidget* m = QApplication::activeModalWidget();
    return m && m->isVisible() ? m : nullptr;
}

// The windowed program as the operator meets it: started, its main window
// and its web service's module at hand, its messages shown as its dialogs.
// From then on guetter() runs every 5 ms, in whatever loop runs (a
// window's own included). What a fixture sets up beside the program (a
// watch of its own, a clock, a seed) is its own; what it shares with the
// others is here, so that a new table of windows is a row of a fixture.
struct FenetreLoopback : ProgrammeLoopback {
    TEcranClientNouveau* fenetre = nullptr;
    TModuleServiceWeb* serviceWeb = nullptr;
    // The journal's lines, when ouvrirProgramme() was asked to keep them.
    std::vector<std::string> journal;
    QTimer guetteur;
    // The screens are saved as build/test/captures/<captures><name>.png.
    std::string captures;

    static constexpr bool GarderJournal = true;

    void SetUp() override { ouvrirProgramme(); }

    // The program started (demarrerFenetre, `avant` first), the messages
    // as dialogs, the watch running; `garderJournal`: the journal's lines
    // kept in `journal` rather than written out. Returns with fenetre null
    // when the test was skipped or failed on the way.
    void ouvrirProgramme(bool garderJournal = false, const std::function<void()>& avant = {})
    {
        if (!demarrerFenetre(avant))
            return;
        serviceWeb = dynamic_cast<TModuleServiceWeb*>(application->ServiceWeb());
        ASSERT_TRUE(serviceWeb);
        ASSERT_TRUE(application->EcranClient());
        if (garderJournal)
            DefinirSortieJournal([this](NiveauJournal, const std::string& ligne) { journal.push_back(ligne); });
        InstallerInterfaceFenetree();
        QObject::connect(&guetteur, &QTimer::timeout, [this] { guetter(); });
        guetteur.start(5);
        fenetre = application->EcranClient();
    }

    // The fixture's watch: the windows that show, what the row waits for.
    virtual void guetter() {}

    void TearDown() override
    {
        guetteur.stop();
        // The data server's hooks may hold the test's own variables.
        if (serveur) {
            serveur->setAnswerDelay({});
            serveur->setLog({});
        }
        DefinirSortieJournal({});
        InstallerInterfaceUtilisateur(nullptr);
        ProgrammeLoopback::TearDown();
    }

    bool actif() const { return serviceWeb->Module().ServeurActif(); }
    TypeEtatClient etat() const { return application->Session().EtatClient(); }

    // Logs in as `code` (connecter) and waits until the web service runs.
    void publier(const std::string& code)
    {
        ASSERT_NO_FATAL_FAILURE(connecter(code));
        ASSERT_TRUE(attendreProgramme([&] { return actif(); }));
    }

    // The journal's lines from the n-th on that hold `texte`.
    int lignes(const std::string& texte, std::size_t depuis = 0) const
    {
        int n = 0;
        for (std::size_t i = depuis; i < journal.size(); ++i)
            n += journal[i].find(texte) != std::string::npos;
        return n;
    }
    // The journal's last lines, for a failure's message.
    std::string dernieresLignes(std::size_t combien = 10) const
    {
        std::string t;
        for (std::size_t i = journal.size() > combien ? journal.size() - combien : 0; i < journal.size(); ++i)
            t += "\n  " + journal[i];
        return t;
    }

    // The data server holds its answer to a subject's creation; `sousLAttente`
    // runs from the program's wait for it (queued to the main window), and
    // the data server answers once the test says (answerHeld).
    void tenirCreation(std::function<void()> sousLAttente)
    {
        serveur->setAnswerDelay([this, sousLAttente = std::move(sousLAttente)](const loopback::Request& r) {
            if (r.code != CreationMatiere)
                return 0;
            QMetaObject::invokeMethod(fenetre, sousLAttente, Qt::QueuedConnection);
            return -1;
        });
    }

    // Another client's exclusive mode ends with its changes kept: the base
    // is read again, the data server holding its answer to the base's
    // closing (the program waits for it once the data server holds it);
    // `sousLAttente` runs once from that wait, and the data server answers
    // once the test says (answerHeld).
    void tenirRechargement(std::function<void()> sousLAttente)
    {
        serveur->setBaseClosingDelay(-1);
        serveur->setLog([this, sousLAttente = std::move(sousLAttente), poste = false](const std::string& ligne) mutable {
            if (poste || ligne.find("base-closing answer held") == std::string::npos)
                return;
            poste = true;
            QMetaObject::invokeMethod(fenetre, sousLAttente, Qt::QueuedConnection);
        });
        serveur->announceValidatedRelease();
    }

    // The screen as the user sees it, saved under `nom`: the main window,
    // the identification form, the other windows, the modal ones and last
    // the one that has the input (shown last) over them; `legende`, when
    // given, in a band under it (what a capture cannot show: the calls'
    // answers).
    void capturerEcran(const std::string& nom, const std::string& legende = {})
    {
        const QImage fond = fenetre->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int bande = legende.empty() ? 0 : 24;
        QImage ecran(fond.width(), fond.height() + bande, QImage::Format_RGB32);
        ecran.fill(Qt::white);
        QPainter p(&ecran);
        p.drawImage(0, 0, fond);
        if (bande) {
            p.setPen(Qt::black);
            p.drawText(QRect(6, fond.height(), fond.width() - 12, bande), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::fromStdString(legende));
        }
        std::vector<QWidget*> dessus;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != fenetre && w->windowType() != Qt::ToolTip)
                dessus.push_back(w);
        const auto rang = [this](QWidget* w) {
            return w == application->EcranLicence() ? 0 : w == modaleOuverte() ? 3 : w->isModal() ? 2 : 1;
        };
        std::stable_sort(dessus.begin(), dessus.end(), [&](QWidget* a, QWidget* b) { return rang(a) < rang(b); });
        for (QWidget* w : dessus)
            p.drawPixmap(w->mapToGlobal(QPoint()) - fenetre->mapToGlobal(QPoint()), w->grab());
        p.end();
        const auto dossier = binaryDir() / "captures";
        std::filesystem::create_directories(dossier);
        ecran.save(QString::fromStdString((dossier / (captures + nom + ".png")).string()));
    }
};

// What waits for the data server while a window opens over the program.
enum class Attente {
    Ecriture,     // a subject's creation waits for its answer
    Lecture,      // ... and a read waits for its turn behind it
    Rechargement, // the base's closing before it is read again (both calls held)
};

inline const char* nomAttente(Attente a)
{
    switch (a) {
    case Attente::Ecriture: return "Write";
    case Attente::Lecture: return "Read";
    case Attente::Rechargement: return "Reload";
    }
    return "?";
}

// A window met while two calls wait for the data server: the first, the
// write it holds (tenirCreation); the second, a call behind it. Each is
// timed from the data server's answer, once the row lets it go.
struct FenetreSousAttente : FenetreLoopback {
    std::unique_ptr<RawHttpClient> premier, second;
    QElapsedTimer depuisLaReponse; // since the data server answered
    std::chrono::nanoseconds tenueALaReponse{}; // the machine's hold of the loop's thread then
    qint64 delaiPremier = -1, delaiSecond = -1;
    bool attenteLevee = false;

    // Both calls' connections, opened on the web service's port.
    void ouvrirAppels()
    {
        const std::uint16_t port = serviceWeb->Module().PortEcoute();
        premier = std::make_unique<RawHttpClient>(port);
        second = std::make_unique<RawHttpClient>(port);
        ASSERT_TRUE(premier->connected() && second->connected());
    }

    // A call sent on a connection opened for it: opened at the start of
    // the row, it would wait for the wait under the window, which a busy
    // machine may bring past the header's deadline.
    bool envoyer(std::unique_ptr<RawHttpClient>& client, const std::string& requete)
    {
        client = std::make_unique<RawHttpClient>(serviceWeb->Module().PortEcoute());
        return client->connected() && client->send(requete);
    }

    // The data server lets the held answer (or the base's closing) go.
    void leverAttente()
    {
        if (attenteLevee)
            return;
        attenteLevee = true;
        tenueALaReponse = tenueParLaMachine();
        depuisLaReponse.start();
        serveur->answerHeld();
    }

    // Follows the calls: the time each took from the data server's answer.
    void suivre()
    {
        for (auto [client, delai] : {std::pair{premier.get(), &delaiPremier}, std::pair{second.get(), &delaiSecond}}) {
            if (!client || *delai >= 0)
                continue;
            client->drain();
            if ((client->completeAnswer() > 0 || client->ended()) && depuisLaReponse.isValid())
                *delai = depuisLaReponse.elapsed();
        }
    }
    bool repondus()
    {
        suivre();
        return delaiPremier >= 0 && delaiSecond >= 0;
    }

    // Both answered whole: 200, no fault, the write's return given.
    void verifierReponses() const
    {
        EXPECT_TRUE(premier->received().starts_with("HTTP/1.1 200 OK")) << premier->received();
        EXPECT_NE(soapbrut::valeurRetour(soapbrut::corps(premier->received())), "") << premier->received();
        EXPECT_EQ(premier->received().find("Fault>"), std::string::npos) << premier->received();
        EXPECT_TRUE(second->received().starts_with("HTTP/1.1 200 OK")) << second->received();
        EXPECT_EQ(second->received().find("Fault>"), std::string::npos) << second->received();
    }
};

} // namespace qztest
