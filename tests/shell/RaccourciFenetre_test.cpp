// The main window's shortcut command: offered once a planning is open, it
// puts the planning's launcher on the desktop.
#include "localisation/Traduction.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "platform/ShellFolders.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/TestSupport.h"

#include <QAction>

#include <gtest/gtest.h>

#include <filesystem>

// Inserts a server profile numbered 3, opens the main window on a fresh session, then makes that
// planning current and checks that the command becomes enabled and that triggering it gives one
// message and one desktop entry.
TEST(RaccourciFenetre, OfferedWithAPlanningOpenAndWrittenOnTheDesktop)
{
    qztest::applicationWidgets();
    platform::MessageLoop::resetQuit();
    qztest::TempDir bureau;
    // Redirected before the command runs, so the launcher lands in the temporary folder and not on
    // the real desktop.
    platform::setShellFolder(platform::ShellFolder::Desktop, bureau.path().string());
    qztest::MessagesRetenus messages;
    BaseUtilisateurs().Vider();
    TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
    p.DefinirNumero(3);
    p.DefinirNom("UFR");
    p.DefinirPort("49300");
    ASSERT_TRUE(BaseUtilisateurs().InsererProfilServeur(p));

    TSessionClient session;
    TEcranClientNouveau::TLiens liens;
    liens.Session = &session;
    {
        // The window works through a pointer to the session, so the inner scope destroys it while
        // the session still exists.
        TEcranClientNouveau fenetre(liens);
        EXPECT_TRUE(fenetre.CmdCreerRaccourci->isVisible());
        EXPECT_FALSE(fenetre.CmdCreerRaccourci->isEnabled());
        // Must equal the number of the profile inserted above.
        session.NumeroPlanningCourant = 3;
        fenetre.ActualiserEcran();
        ASSERT_TRUE(fenetre.CmdCreerRaccourci->isEnabled());
        fenetre.CmdCreerRaccourci->trigger();
    }
    EXPECT_EQ(messages.Textes,
              std::vector<std::string>{TexteCle("ProfilServeurListeSimpleProfilsServeurRaccourciOK")});
    // A default-constructed iterator marks the end, so the distance counts entries: a second file
    // would give 2 and fail.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(bureau.path()), {}), 1);
    platform::setShellFolder(platform::ShellFolder::Desktop, "");
    BaseUtilisateurs().Vider();
    platform::MessageLoop::resetQuit();
}
