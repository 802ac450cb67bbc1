// The whole program in this process against the loopback data server: its
// settings in folders of the test's own (the data server's address and
// port, the web service on any free local port), the application object
// built from a command line, then started. Shared by the real-road tests
// of the windowed program.
#pragma once

#include "platform/MessageLoop.h"
#include "platform/SettingsStore.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/ModulesProgramme.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrLicences.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLbsSkinCtrls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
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
    // when the test was skipped or failed on the way.
    bool demarrerFenetre()
    {
        preparer(platform::ApplicationKind::Windowed);
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
            return false;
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

} // namespace qztest
