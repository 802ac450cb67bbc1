#include "model/ServicesModele.h"
#include "platform/SettingsStore.h"
#include "shell/ComposantsServiceWeb.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

// The model reads the exclusive-mode flag of the program's data client while
// the client lives, and never after it is gone.
TEST(ClientDonneesProgramme, LeModeleLitLeModeExclusifDuClient)
{
    qztest::ensureCoreApplication();
    qztest::TempDir reglages;
    platform::SettingsStore::setFolders((reglages.path() / "u").string(), (reglages.path() / "m").string());
    {
        auto client = CreerClientDonneesProgramme();
        EXPECT_TRUE(client->HorsModeExclusif());
        EXPECT_EQ(ServicesModele().HorsModeExclusif(), client->HorsModeExclusif());
    }
    EXPECT_TRUE(ServicesModele().HorsModeExclusif()) << "back to the default once the client is gone";
    platform::SettingsStore::setFolders("", "");
}
