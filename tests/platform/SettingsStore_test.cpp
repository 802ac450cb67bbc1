// The settings store's file is replaced whole or not at all.
#include "platform/SettingsStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using platform::SettingsScope;
using platform::SettingsStatus;
using platform::SettingsStore;

namespace {

std::string contenu(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
}

} // namespace

TEST(SettingsStore, AWriteTheDiskRefusesKeepsTheOldFile)
{
    qztest::TempDir dossier;
    SettingsStore::setFolders((dossier.path() / "u").string(), (dossier.path() / "m").string());
    const std::string cle = "Software\\Ostral Logiciels\\Essai";
    ASSERT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::User, cle, "Nom", "ancien"));
    const fs::path fichier = SettingsStore::fileName(SettingsScope::User);
    const std::string avant = contenu(fichier);
    ASSERT_FALSE(avant.empty());
    {
        qztest::FileSizeLimit limite(avant.size() + 100);
        EXPECT_EQ(SettingsStatus::WriteFailed,
                  SettingsStore::writeString(SettingsScope::User, cle, "Long", std::string(1000, 'x')));
    }
    EXPECT_EQ(avant, contenu(fichier));
    std::string valeur;
    EXPECT_EQ(SettingsStatus::Ok, SettingsStore::readString(SettingsScope::User, cle, "Nom", valeur));
    EXPECT_EQ("ancien", valeur);
    for (const auto& e : fs::directory_iterator(fichier.parent_path()))
        EXPECT_TRUE(e.path() == fichier || e.path().extension() == ".lock") << e.path();

    // Removing a value takes the same road, and leaves the others.
    ASSERT_EQ(SettingsStatus::Ok, SettingsStore::writeString(SettingsScope::User, cle, "Autre", "garde"));
    EXPECT_EQ(SettingsStatus::Ok, SettingsStore::removeValue(SettingsScope::User, cle, "nom"));
    EXPECT_EQ(SettingsStatus::ValueNotFound, SettingsStore::readString(SettingsScope::User, cle, "Nom", valeur));
    EXPECT_EQ(SettingsStatus::Ok, SettingsStore::readString(SettingsScope::User, cle, "Autre", valeur));
    EXPECT_EQ("garde", valeur);
    EXPECT_EQ(SettingsStatus::Ok, SettingsStore::removeValue(SettingsScope::User, cle, "Absente"));
    SettingsStore::setFolders("", "");
}
