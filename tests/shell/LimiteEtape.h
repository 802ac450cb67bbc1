// A test whose data server leaves one step of a connection unanswered gives
// that wait alone a short limit; the steps the server answers keep the
// limits of their kind (a minute and more), however long a busy machine
// makes them.
#pragma once

#include "messaging/ParametresClientServeur.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <string>

namespace qztest {

// In the settings folders in use: the first wait for `etape` (as the log's
// waiting line names it: "login (0x40001)") is limited to `ms`.
inline void limiterPremiereAttente(const std::string& etape, int ms)
{
    using platform::SettingsScope;
    using platform::SettingsStore;
    ASSERT_EQ(platform::SettingsStatus::Ok,
              SettingsStore::writeString(SettingsScope::User, ParametresClientServeur::CLE_REGISTRE, "Etape", etape));
    ASSERT_EQ(platform::SettingsStatus::Ok,
              SettingsStore::writeInteger(SettingsScope::User, ParametresClientServeur::CLE_REGISTRE, "DelaiEtape", ms));
}

} // namespace qztest
