/*
 * Exercises TRegistre, which stores named values under a path in two scopes, user and machine,
 * backed here by temporary folders. A read that finds no usable value returns the caller's default
 * and leaves the reason in Erreur and MessageErreur, which describe the latest operation. The
 * fixture redirects the store before each test, so values written by one test do not reach
 * another. Later tests cover grouped writes, unwritable folders and the bounded reader for time
 * limits.
 */
#include "runtime/VCLRegis.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

const std::string kChemin = "Software\\Ostral Logiciels\\QUARZEL\\ServiceWeb";

class RegistreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders are set through a static call and apply to the whole process, not just to
        // reg. TearDown must reset them, or later tests would use a directory that no longer
        // exists.
        platform::SettingsStore::setFolders((dir.path() / "user").string(), (dir.path() / "machine").string());
        reg.Racine = kChemin;
    }
    void TearDown() override { platform::SettingsStore::setFolders("", ""); }

    qztest::TempDir dir;
    TRegistre reg;
};

TEST_F(RegistreTest, AbsentValueGivesDefaultAndErrorText)
{
    std::string r;
    reg.LireChaineUtilisateur("PortIp", "8080", r);
    EXPECT_EQ(r, "8080");
    EXPECT_TRUE(reg.Erreur());
    EXPECT_EQ(reg.MessageErreur(), "OpenKey failed for path \"" + kChemin + "\"");

    // Writing another value creates the path, so the next read of PortIp fails one step later and
    // the message names the key instead of the path.
    reg.EcrireChaineUtilisateur("Autre", "x");
    EXPECT_FALSE(reg.Erreur());
    reg.LireChaineUtilisateur("PortIp", "8080", r);
    EXPECT_EQ(r, "8080");
    EXPECT_TRUE(reg.Erreur());
    EXPECT_EQ(reg.MessageErreur(), "Key \"PortIp\" not found in path \"" + kChemin + "\"");
    EXPECT_EQ(reg.LireEntierUtilisateur("PortIp", 8080), 8080);
}

TEST_F(RegistreTest, PrecedenceOfUserAndMachineValues)
{
    std::string r;
    reg.EcrireChaineMachine("Serveur", "machine");
    // The last argument selects the order: 0 tries user then machine, 1 tries machine then user,
    // and 2 returns the default even though both values exist.
    reg.LireChaine("Serveur", "defaut", r, 0);
    EXPECT_EQ(r, "machine"); // only the machine value exists
    reg.EcrireChaineUtilisateur("Serveur", "utilisateur");
    reg.LireChaine("Serveur", "defaut", r, 0);
    EXPECT_EQ(r, "utilisateur");
    reg.LireChaine("Serveur", "defaut", r, 1);
    EXPECT_EQ(r, "machine");
    reg.LireChaine("Serveur", "defaut", r, 2);
    EXPECT_EQ(r, "defaut");

    reg.EcrireEntierUtilisateur("TailleLimite", 512);
    EXPECT_EQ(reg.LireEntier("TailleLimite", 100, 0), 512);
    EXPECT_EQ(reg.LireEntier("TailleLimite", 100, 1), 512); // no machine value
    reg.EcrireEntierMachine("TailleLimite", 64);
    EXPECT_EQ(reg.LireEntier("TailleLimite", 100, 1), 64);
    EXPECT_EQ(reg.LireEntier("TailleLimite", 100, 0), 512);
}

TEST_F(RegistreTest, CombinedWriteGoesToBothScopes)
{
    reg.EcrireEntier("PortIp", 8081);
    EXPECT_FALSE(reg.Erreur());
    // Reading each scope separately proves that the combined write reached both; a combined read
    // would be satisfied by one of them.
    EXPECT_EQ(reg.LireEntierUtilisateur("PortIp", 0), 8081);
    EXPECT_EQ(reg.LireEntierMachine("PortIp", 0), 8081);
    reg.EcrireChaine("Nom", "\xE9t\xE9"); // 1252 "été"
    std::string r;
    reg.LireChaineMachine("Nom", "", r);
    EXPECT_EQ(r, "\xE9t\xE9");
}

TEST_F(RegistreTest, NamesAndPathsIgnoreCase)
{
    reg.EcrireChaineUtilisateur("RPCLiteral", "1");
    // A second object with its own spelling of the path shows that case is ignored in the store
    // itself, not in state kept by reg.
    TRegistre autre;
    autre.Racine = "software\\OSTRAL LOGICIELS\\quarzel\\servicEweb";
    std::string r;
    autre.LireChaineUtilisateur("rpcliteral", "0", r);
    EXPECT_FALSE(autre.Erreur());
    EXPECT_EQ(r, "1");
    autre.EcrireChaineUtilisateur("RPCLITERAL", "2"); // same value, no second entry
    reg.LireChaineUtilisateur("RPCLiteral", "0", r);
    EXPECT_EQ(r, "2");
}

TEST_F(RegistreTest, ValuesThatDoNotParseFallBackToTheDefault)
{
    reg.EcrireChaineUtilisateur("PortIp", "huit mille");
    EXPECT_EQ(reg.LireEntierUtilisateur("PortIp", 8080), 8080);
    EXPECT_TRUE(reg.Erreur());
    EXPECT_EQ(reg.MessageErreur(), "Key \"PortIp\" in path \"" + kChemin + "\" is not an integer");
    // These cover empty text, trailing characters, values beyond both ends of the accepted range
    // and a sign without digits.
    for (const char* bad : {"", "12x", "99999999999", "-2147483649", "+"}) {
        reg.EcrireChaineUtilisateur("N", bad);
        EXPECT_EQ(reg.LireEntierUtilisateur("N", 7), 7) << bad;
    }
    // Surrounding spaces are accepted, and this is the lowest number that fits 32 bits.
    reg.EcrireChaineUtilisateur("N", " -2147483648 ");
    EXPECT_EQ(reg.LireEntierUtilisateur("N", 7), INT32_MIN);
    reg.EcrireChaineUtilisateur("N", "4294967295"); // a DWORD read as its 32 bits
    EXPECT_EQ(reg.LireEntierUtilisateur("N", 7), -1);
}

TEST_F(RegistreTest, LongValuesReadBackWhole)
{
    // 300 characters exceed the 255 a short string can hold, so a fixed buffer of that size would
    // cut the value.
    std::string longue(300, 'x');
    reg.EcrireChaineUtilisateur("Long", longue);
    std::string r;
    reg.LireChaineUtilisateur("Long", "", r);
    EXPECT_EQ(r, longue);
}

TEST_F(RegistreTest, UnwritableStoreReportsCreateKeyFailure)
{
    // The machine folder cannot be created: a file stands in its way.
    std::ofstream(dir.path() / "bloque") << "x";
    platform::SettingsStore::setFolders((dir.path() / "user").string(), (dir.path() / "bloque" / "m").string());
    reg.EcrireChaineMachine("PortIp", "1");
    EXPECT_TRUE(reg.Erreur());
    EXPECT_EQ(reg.MessageErreur(), "CreateKey failed for path \"" + kChemin + "\"");
    reg.EcrireChaine("PortIp", "1"); // the flag tells the second (machine) write
    EXPECT_TRUE(reg.Erreur());
    // The user write came first and succeeded, so its value is there although the combined write
    // reported an error.
    EXPECT_EQ(reg.LireEntierUtilisateur("PortIp", 0), 1);
}

// Writes gathered into one go reach each file in one replacement; a file
// that cannot be written keeps its old values and sets the error.
TEST_F(RegistreTest, WritesInOneGoReachEachFileOrReportTheFailure)
{
    EXPECT_TRUE(reg.EcrireEnUneFois([&] {
        reg.EcrireChaine("Adresse", "10.0.0.1");
        reg.EcrireEntier("Port", 7);
        // Reads inside the callback see the pending value before the files are replaced.
        EXPECT_EQ(reg.LireEntierUtilisateur("Port", 0), 7); // read back inside
    }));
    EXPECT_FALSE(reg.Erreur());
    EXPECT_EQ(reg.LireEntierUtilisateur("Port", 0), 7);
    EXPECT_EQ(reg.LireEntierMachine("Port", 0), 7);
    std::string r;
    reg.LireChaineMachine("Adresse", "", r);
    EXPECT_EQ(r, "10.0.0.1");

    std::ofstream(dir.path() / "bloque") << "x";
    platform::SettingsStore::setFolders((dir.path() / "user").string(), (dir.path() / "bloque" / "m").string());
    // The scopes are separate files, so a grouped write is not all or nothing across them: false
    // means that at least one file failed, not that nothing changed.
    EXPECT_FALSE(reg.EcrireEnUneFois([&] {
        reg.EcrireChaine("Adresse", "10.0.0.2");
        reg.EcrireEntier("Port", 8);
    }));
    EXPECT_TRUE(reg.Erreur());
    EXPECT_EQ(reg.MessageErreur(), "CreateKey failed for path \"" + kChemin + "\"");
    EXPECT_EQ(reg.LireEntierUtilisateur("Port", 0), 8); // the user's file is written

    // A failure inside keeps nothing of what was written.
    EXPECT_THROW(reg.EcrireEnUneFois([&] {
        // The exception reaches the caller and the pending 9 is dropped, so the port keeps the 8
        // stored by the previous group.
        reg.EcrireEntierUtilisateur("Port", 9);
        throw std::runtime_error("interrompu");
    }),
                 std::runtime_error);
    EXPECT_EQ(reg.LireEntierUtilisateur("Port", 0), 8);
}

} // namespace

// Every time limit is read by one reader: zero, negative, absurd or
// unreadable values keep the default, with the error's text reported; an
// absent value is not reported.
TEST_F(RegistreTest, TimeLimitsOutsideTheirRangeKeepTheDefault)
{
    std::vector<std::string> signales;
    // The callback is set for the class, not for reg, and captures signales by reference.
    TRegistre::DefinirSignalement([&](const std::string& t) { signales.push_back(t); });
    EXPECT_EQ(reg.LireDelaiUtilisateur("Delai", 30000), 30000);
    EXPECT_TRUE(signales.empty());

    const std::string horsLimites = "Key \"Delai\" in path \"" + kChemin + "\" is not a time limit from 100 to 3600000 ms";
    const std::string pasEntier = "Key \"Delai\" in path \"" + kChemin + "\" is not an integer";
    // An empty texte marks an accepted value. Both bounds, 100 and 3600000, are accepted, while 99
    // and 3600001 are not. "4294967295" counts as out of range rather than as a non-integer,
    // because the integer reader turns it into -1.
    struct Cas {
        const char* stocke;
        int32_t lu;
        std::string texte;
    } cas[] = {
        {"0", 30000, horsLimites},          {"-1", 30000, horsLimites},         {"99", 30000, horsLimites},
        {"3600001", 30000, horsLimites},    {"2147483647", 30000, horsLimites}, {"4294967295", 30000, horsLimites},
        {"cinq", 30000, pasEntier},         {"100", 100, ""},                   {"3600000", 3600000, ""},
        {"1500", 1500, ""},
    };
    for (const Cas& c : cas) {
        // Clearing first means the list holds the reports of this case alone, so the comparison
        // below also proves that a bad value is reported exactly once.
        signales.clear();
        reg.EcrireChaineUtilisateur("Delai", c.stocke);
        EXPECT_EQ(reg.LireDelaiUtilisateur("Delai", 30000), c.lu) << c.stocke;
        EXPECT_EQ(reg.Erreur(), !c.texte.empty()) << c.stocke;
        if (c.texte.empty()) {
            EXPECT_TRUE(signales.empty()) << c.stocke;
        } else {
            EXPECT_EQ(reg.MessageErreur(), c.texte) << c.stocke;
            EXPECT_EQ(signales, std::vector<std::string>{c.texte}) << c.stocke;
        }
    }
    // The callback must be removed before signales goes out of scope, or a later report would
    // write to a destroyed vector.
    TRegistre::DefinirSignalement({});
}
