// The main window's command over every service unit of the product: it
// shows which units would be removed and how, and removes nothing itself.
#include "localisation/Traduction.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "platform/Systemd.h"
#include "runtime/ChainesRessources.h"
#include "runtime/SautsDeLigne.h"
#include "runtime/ServiceControlManager.h"
#include "runtime/SysUtils.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/TestSupport.h"

#include <QAction>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Runs the main window's command that lists the product's service units, with the unit folder, the
// credentials folder and systemctl all redirected into a temporary directory. A test writes unit
// files with unite, opens the window with creer, runs the command, then compares the retained
// messages, the files left on disk and the log of systemctl calls. The paths must be set before
// the window exists, and the window goes before they are cleared. The user base is shared by the
// whole process, so it is emptied at both ends.
struct SuppressionServices : ::testing::Test {
    qztest::TempDir dossier;
    qztest::MessagesRetenus messages;
    // Declared before the window, which is given its address, so that it is destroyed after it.
    TSessionClient session;
    std::unique_ptr<TEcranClientNouveau> fenetre;

    void SetUp() override
    {
        qztest::applicationWidgets();
        platform::MessageLoop::resetQuit();
        BaseUtilisateurs().Vider();
        fs::create_directories(dossier.path() / "units");
        const fs::path systemctl = dossier.path() / "systemctl";
        std::ofstream(systemctl) << "#!/bin/sh\n"
                                    "echo \"$*\" >> \"$(dirname \"$0\")/appels.log\"\n"
                                    "if [ \"$1\" = show ]; then\n"
                                    "  echo LoadState=loaded; echo ActiveState=active; echo SubState=running\n"
                                    "fi\n"
                                    "exit 0\n";
        // Includes the execute permission, without which the script could not be started.
        fs::permissions(systemctl, fs::perms::owner_all);
        platform::setSystemdPaths({(dossier.path() / "units").string(), (dossier.path() / "credentials").string(),
                                   systemctl.string()});
        // Comes after the new paths, so that the manager starts again with them in place.
        TServiceControlManager::Reinitialiser();
    }
    void TearDown() override
    {
        // The window goes first, while the session and the test's paths it was created with are
        // still there.
        fenetre.reset();
        platform::setSystemdPaths({});
        TServiceControlManager::Reinitialiser();
        BaseUtilisateurs().Vider();
        platform::MessageLoop::resetQuit();
    }
    void unite(const std::string& nom, const std::string& description)
    {
        // The description matters most here: it is what separates the product's units from the
        // others in the tests below.
        std::ofstream(dossier.path() / "units" / (nom + ".service"))
            << "[Unit]\nDescription=" << description << "\n[Service]\nExecStart=/opt/q/quarzel-svcw \"P\" -svc\n";
    }
    void creer(bool modeService)
    {
        TEcranClientNouveau::TLiens liens;
        liens.Session = &session;
        liens.ModeService = modeService;
        fenetre = std::make_unique<TEcranClientNouveau>(liens);
    }
    std::string appels() const
    {
        // When systemctl was never called the log does not exist, the stream fails to open and the
        // result is an empty string.
        std::ifstream in(dossier.path() / "appels.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST_F(SuppressionServices, ShowsTheProductsUnitsAndTheCommandsWithoutRemovingThem)
{
    // Written in the opposite order to the one expected in the message, which lists
    // SVCWEBQZ60Service before SVCWEBQZ60Service1.
    unite("SVCWEBQZ60Service1", "Ostral - Vozevod Are QZ60 UFR");
    unite("SVCWEBQZ60Service", "Ostral - Vozevod Are QZ60");
    // This unit and the next must be left out: one has the "Ostral - " prefix but another
    // program's name, the other the product's name without the prefix.
    unite("autre", "Ostral - Autre programme");
    // The literal is split because a hexadecimal escape takes every hex digit that follows, and
    // the "f" of "fixe" would be read as part of \xA9.
    unite("etranger", "Vozevod Are QZ60 sans le pr\xC3\xA9" "fixe");
    creer(false);
    EXPECT_TRUE(fenetre->CmdDesenregistrerServicesNTQZ->isEnabled());

    fenetre->CmdDesenregistrerServicesNTQZ->trigger();
    ASSERT_EQ(messages.Textes.size(), 1u);
    const std::string& texte = messages.Textes[0];
    // One state text serves both units, since the script gives the same answer for each.
    const std::string etat = TexteCle("EcrSvcWPrincipalEtatServiceSystemd4");
    const std::string unites = (dossier.path() / "units").string();
    const std::string credentiels = (dossier.path() / "credentials").string();
    // The dictionary's line-break markers reach the message as line feeds.
    EXPECT_EQ(texte,
              AvecSautsDeLigne(Format(TexteCle("EcrSvcWPrincipalFormatServiceASupprimer"),
                     {std::string("SVCWEBQZ60Service"), std::string("Ostral - Vozevod Are QZ60"), etat,
                      unites + "/SVCWEBQZ60Service.service", credentiels + "/SVCWEBQZ60Service.login"}) +
                  "\n" +
                  Format(TexteCle("EcrSvcWPrincipalFormatServiceASupprimer"),
                         {std::string("SVCWEBQZ60Service1"), std::string("Ostral - Vozevod Are QZ60 UFR"), etat,
                          unites + "/SVCWEBQZ60Service1.service", credentiels + "/SVCWEBQZ60Service1.login"}) +
                  "\n\n" +
                  Format(TexteCle("EcrSvcWPrincipalFormatCommandesSuppressionServices"),
                         {std::string("SVCWEBQZ60Service.service SVCWEBQZ60Service1.service"),
                          unites + "/SVCWEBQZ60Service.service " + credentiels + "/SVCWEBQZ60Service.login " +
                              unites + "/SVCWEBQZ60Service1.service " + credentiels +
                              "/SVCWEBQZ60Service1.login"})));
    // Nothing was touched: the units are there, systemctl was only asked.
    EXPECT_TRUE(fs::exists(dossier.path() / "units" / "SVCWEBQZ60Service1.service"));
    EXPECT_TRUE(fs::exists(dossier.path() / "units" / "SVCWEBQZ60Service.service"));
    // A removal would have to go through the script, which logs every call, so the missing words
    // show that neither command was issued.
    EXPECT_EQ(appels().find("disable"), std::string::npos) << appels();
    EXPECT_EQ(appels().find("daemon-reload"), std::string::npos) << appels();

    // Once the units are gone the command says so and is disabled.
    fs::remove(dossier.path() / "units" / "SVCWEBQZ60Service1.service");
    fs::remove(dossier.path() / "units" / "SVCWEBQZ60Service.service");
    // Emptied so that the comparison below sees the second run's message alone. The units autre
    // and etranger are still in the folder, so that message also shows they do not count.
    messages.Textes.clear();
    fenetre->CmdDesenregistrerServicesNTQZClick();
    EXPECT_EQ(messages.Textes, std::vector<std::string>{TexteCle("EcrSvcWPrincipalAucunServiceSystemd")});
    EXPECT_FALSE(fenetre->CmdDesenregistrerServicesNTQZ->isEnabled());
}

TEST_F(SuppressionServices, RefusedWhenRunningAsAServiceAndTheProfileTableKeepsItsPlace)
{
    // Two profiles, numbered 1 and 2 with ports 49201 and 49202, so that the table has a position
    // that can be lost.
    for (std::uint32_t n : {1u, 2u}) {
        TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
        p.DefinirNumero(n);
        p.DefinirNom("P" + std::to_string(n));
        p.DefinirPort(std::to_string(49200 + n));
        ASSERT_TRUE(BaseUtilisateurs().InsererProfilServeur(p));
    }
    // A matching unit exists, so the refusal below comes from the service mode and not from an
    // empty list.
    unite("SVCWEBQZ60Service1", "Ostral - Vozevod Are QZ60 UFR");
    creer(true);
    // The session's planning is 1 while the table is placed on 2: a command that moved the table
    // to the session's planning and left it there would fail the check on the current number.
    session.NumeroPlanningCourant = 1;
    ASSERT_TRUE(BaseUtilisateurs().TrouverProfilServeurParNumero(2));
    fenetre->CmdDesenregistrerServicesNTQZClick();
    EXPECT_EQ(messages.Textes,
              std::vector<std::string>{
                  Format(LoadResString(ServiceControlManager_RS_ErreurDesinstallationServiceNTImpossibleLanceEnService_S),
                         {std::string("Vozevod are QUARZEL")})});
    EXPECT_TRUE(fs::exists(dossier.path() / "units" / "SVCWEBQZ60Service1.service"));
    EXPECT_EQ(BaseUtilisateurs().ProfilsServeurs.Courant()->Numero(), 2u);
    // Unlike the case with no unit left, a refusal leaves the command enabled.
    EXPECT_TRUE(fenetre->CmdDesenregistrerServicesNTQZ->isEnabled());
}
