/*
 * Connects one data client to a loopback server in the same process and flips the exclusive mode
 * from the server side, reading the model through ServicesModele() after each flip. The flag is
 * inverted: HorsModeExclusif() is false while the mode is held. Each check waits for the client's
 * own flag first, since the announcement arrives asynchronously, and only then compares the model.
 */
#include "messaging/Trames.h"
#include "model/frame/ServicesModele.h"
#include "platform/SettingsStore.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/ModulesProgramme.h"
#include "shell/ParametresConnexion.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"

#include <gtest/gtest.h>

using qztest::attendreQue;

// The model reads the exclusive-mode flag of the program's data client while
// the client lives: the flag follows the server's announcements to the
// client, and the model is back to its default once the client is gone.
TEST(ClientDonneesProgramme, LeModeleSuitLeModeExclusifDuClient)
{
    qztest::ensureCoreApplication();
    qztest::TempDir reglages;
    // The settings folders point into the temporary directory before the modules start; the last
    // line of the test resets them.
    platform::SettingsStore::setFolders((reglages.path() / "u").string(), (reglages.path() / "m").string());
    InitialiserModulesProgramme();
    loopback::Server serveur;
    ASSERT_TRUE(serveur.listen(0));
    {
        auto client = CreerClientDonneesProgramme();
        TParametresConnexion p;
        p.AdresseIpServeur = "127.0.0.1";
        p.PortTcpServeur = std::to_string(serveur.port());
        client->DefinirParametres(p);
        client->ActiverTcp();
        // The wait must precede the read of connections()[0], which needs an accepted connection.
        ASSERT_TRUE(attendreQue([&] { return !serveur.connections().empty(); }));
        const std::int32_t id = serveur.connections()[0];
        EXPECT_TRUE(ServicesModele().HorsModeExclusif());

        serveur.announceExclusiveMode(id, GP_Client, true);
        ASSERT_TRUE(attendreQue([&] { return !client->HorsModeExclusif(); }));
        EXPECT_FALSE(ServicesModele().HorsModeExclusif()) << "the client holds the exclusive mode";

        serveur.announceExclusiveMode(id, GP_Client, false);
        ASSERT_TRUE(attendreQue([&] { return client->HorsModeExclusif(); }));
        EXPECT_TRUE(ServicesModele().HorsModeExclusif()) << "the client gave the exclusive mode back";

        // The client is destroyed while holding the mode; otherwise the flag would already be true
        // and the check after the block would prove nothing.
        serveur.announceExclusiveMode(id, GP_Client, true);
        ASSERT_TRUE(attendreQue([&] { return !client->HorsModeExclusif(); }));
        EXPECT_FALSE(ServicesModele().HorsModeExclusif());
    }
    EXPECT_TRUE(ServicesModele().HorsModeExclusif()) << "back to the default once the client is gone";
    serveur.close();
    FinaliserModulesProgramme();
    platform::SettingsStore::setFolders("", "");
}
