/*
 * Checks how the web service's settings pass through the settings store, what replaces a missing
 * or refused value, and how texts typed for the port and the size limit, and the address of the
 * WSDL document, are worked out. The fixture points the store at a temporary directory before a
 * test and resets it afterwards, so its tests write real values through a TRegistre and read them
 * back with Lire. Two tests also install a report callback through a static method and must take
 * it away before the local vector it fills goes out of scope. The stop time test stands apart: it
 * reads the systemd unit template from the source tree and holds it against the largest wait the
 * setting accepts.
 */
#include "webservice/ParametresSvcW.h"

#include "platform/HttpServer.h"
#include "platform/SettingsStore.h"
#include "runtime/VCLRegis.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

class ParametresSvcW : public ::testing::Test {
protected:
    // The folders are set first, so that what a test reads or writes through registre lands in two
    // separate subfolders of its own temporary directory.
    void SetUp() override
    {
        platform::SettingsStore::setFolders((dossier.path() / "u").string(), (dossier.path() / "m").string());
        registre.Racine = RacineParametresSvcW;
    }
    // Google Test calls TearDown before it destroys the fixture, so the store leaves the two paths
    // before dossier, which holds the directory, goes away.
    void TearDown() override { platform::SettingsStore::setFolders("", ""); }

    qztest::TempDir dossier;
    TRegistre registre;
};

TEST_F(ParametresSvcW, DefaultsRoundTripAndOutOfRangeValues)
{
    TParametresSvcW p;
    // Differs from the default, so the 8080 expected below shows that Lire assigned the field when
    // nothing was stored.
    p.PortIp = 1;
    p.Lire(registre);
    EXPECT_EQ(p.PortIp, 8080);
    EXPECT_FALSE(p.RPCLiteral);
    EXPECT_EQ(p.TailleLimite, 100);
    EXPECT_FALSE(p.AppliquerTailleLimite);
    EXPECT_TRUE(p.DiffererTraitementSoap);
    EXPECT_TRUE(p.DiffererErreur401);
    EXPECT_FALSE(p.UniquementTypesSimples);
    EXPECT_EQ(p.AdresseIp, "0.0.0.0");

    // These values differ from the defaults checked above, so a field skipped by Ecrire or Lire
    // would show. Port 0 is a value in its own right: it must come back as 0 and not be taken for
    // an absent setting.
    p.PortIp = 0;
    p.RPCLiteral = true;
    p.TailleLimite = 7;
    p.AppliquerTailleLimite = true;
    p.DiffererTraitementSoap = false;
    p.DiffererErreur401 = false;
    p.UniquementTypesSimples = true;
    p.AdresseIp = "127.0.0.1";
    p.Ecrire(registre);
    TParametresSvcW relus;
    relus.Lire(registre);
    EXPECT_EQ(relus.PortIp, 0);
    EXPECT_TRUE(relus.RPCLiteral);
    EXPECT_EQ(relus.TailleLimite, 7);
    EXPECT_TRUE(relus.AppliquerTailleLimite);
    EXPECT_FALSE(relus.DiffererTraitementSoap);
    EXPECT_FALSE(relus.DiffererErreur401);
    EXPECT_TRUE(relus.UniquementTypesSimples);
    EXPECT_EQ(relus.AdresseIp, "127.0.0.1");
    // Looks at the stored number itself: true is written as 1, and the -1 passed as default would
    // come back if nothing had been written.
    EXPECT_EQ(registre.LireEntierUtilisateur("UniquementTypesSimples", -1), 1);

    // A boolean is any value other than 0; damaged values take the default.
    registre.EcrireEntierUtilisateur("RPCLiteral", 7);
    // 65536 is one past the last port, 0 is below the smallest size limit, and the text is no
    // number. relus held 0 and 7 for the first two, so the checks below also show that a refused
    // value is replaced by the default and does not leave the former one in place.
    registre.EcrireEntierUtilisateur("PortIp", 65536);
    registre.EcrireEntierUtilisateur("TailleLimite", 0);
    registre.EcrireChaineUtilisateur("ConnexionsMaximum", "beaucoup");
    relus.Lire(registre);
    EXPECT_TRUE(relus.RPCLiteral);
    EXPECT_EQ(relus.PortIp, 8080);
    EXPECT_EQ(relus.TailleLimite, 100);
    EXPECT_EQ(relus.ConnexionsMaximum, 2000);

    // The read time limit: zero, negative and absurd values take the default.
    for (int32_t stocke : {0, -30000, 2147483647}) {
        registre.EcrireEntierUtilisateur("DelaiLectureMs", stocke);
        relus.Lire(registre);
        EXPECT_EQ(relus.DelaiLectureMs, 30000) << stocke;
    }
    registre.EcrireEntierUtilisateur("DelaiLectureMs", 5000);
    relus.Lire(registre);
    EXPECT_EQ(relus.DelaiLectureMs, 5000);
}

TEST_F(ParametresSvcW, TheHeaderDeadlineFallsBackToItsDefaultWhenAbsentOrOutOfBounds)
{
    // A value stored as a number, as a text, or not at all; a value refused
    // is reported with the setting's own bounds.
    const std::string horsBornes = std::string("Key \"DelaiEnteteMs\" in path \"") + RacineParametresSvcW +
                                   "\" is not a time limit from 100 to 60000 ms";
    const std::string pasEntier =
        std::string("Key \"DelaiEnteteMs\" in path \"") + RacineParametresSvcW + "\" is not an integer";
    // The number is stored when there is one, otherwise the text, otherwise nothing; an empty
    // signale means that no report is expected. The rows share one registry and no row removes the
    // key, so the row for an absent value has to come first.
    struct Cas {
        std::optional<int32_t> nombre;
        const char* texte;
        int32_t lu;
        std::string signale;
    } cas[] = {
        {std::nullopt, nullptr, 5000, ""},     {0, nullptr, 5000, horsBornes},
        {-1, nullptr, 5000, horsBornes},       {60001, nullptr, 5000, horsBornes},
        {INT32_MAX, nullptr, 5000, horsBornes}, {std::nullopt, "abc", 5000, pasEntier},
        {99, nullptr, 5000, horsBornes},       {100, nullptr, 100, ""},
        {2000, nullptr, 2000, ""},             {60000, nullptr, 60000, ""},
    };
    std::vector<std::string> signales;
    // The callback refers to the local vector, so it is replaced by an empty one after the loop,
    // before the vector dies. The loop uses EXPECT checks, which do not return from the test and
    // so cannot skip that step.
    TRegistre::DefinirSignalement([&](const std::string& t) { signales.push_back(t); });
    for (const auto& c : cas) {
        if (c.nombre)
            registre.EcrireEntierUtilisateur("DelaiEnteteMs", *c.nombre);
        else if (c.texte)
            registre.EcrireChaineUtilisateur("DelaiEnteteMs", c.texte);
        TParametresSvcW p;
        // 7 is neither the default nor a stored value: it would show that Lire left the field
        // alone.
        p.DelaiEnteteMs = 7;
        signales.clear();
        p.Lire(registre);
        const std::string nom = c.nombre ? std::to_string(*c.nombre) : c.texte ? c.texte : "absent";
        EXPECT_EQ(p.DelaiEnteteMs, c.lu) << nom;
        // Comparing whole vectors checks the number of reports too: a refused value gives exactly
        // one, an accepted or absent value none.
        EXPECT_EQ(signales, c.signale.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.signale})
            << nom;
    }
    TRegistre::DefinirSignalement({});
    TParametresSvcW p;
    p.DelaiEnteteMs = 1234;
    p.Ecrire(registre);
    EXPECT_EQ(registre.LireEntierUtilisateur("DelaiEnteteMs", -1), 1234);
}

TEST_F(ParametresSvcW, TheStopsWaitFallsBackToItsDefaultWhenAbsentOrOutOfBounds)
{
    // A value refused is reported with the setting's own bounds, whichever
    // side it falls.
    const std::string horsBornes = std::string("Key \"DelaiArretMs\" in path \"") + RacineParametresSvcW +
                                   "\" is not a time limit from 100 to 60000 ms";
    // Works like the table for DelaiEnteteMs, with numbers alone and a default of 20000. One
    // message covers the refused rows, so a boolean is enough. The absent row comes first for the
    // same reason: later rows leave their value stored.
    struct Cas {
        std::optional<int32_t> nombre;
        int32_t lu;
        bool signale;
    } cas[] = {
        {std::nullopt, 20000, false}, {0, 20000, true},     {-1, 20000, true},     {99, 20000, true},
        {60001, 20000, true},         {3600000, 20000, true}, {INT32_MAX, 20000, true}, {100, 100, false},
        {5000, 5000, false},          {60000, 60000, false},
    };
    std::vector<std::string> signales;
    TRegistre::DefinirSignalement([&](const std::string& t) { signales.push_back(t); });
    for (const auto& c : cas) {
        if (c.nombre)
            registre.EcrireEntierUtilisateur("DelaiArretMs", *c.nombre);
        TParametresSvcW p;
        p.DelaiArretMs = 7;
        // Cleared just before Lire, so that what is compared comes from this reading.
        signales.clear();
        p.Lire(registre);
        const std::string nom = c.nombre ? std::to_string(*c.nombre) : "absent";
        EXPECT_EQ(p.DelaiArretMs, c.lu) << nom;
        EXPECT_EQ(signales, c.signale ? std::vector<std::string>{horsBornes} : std::vector<std::string>{}) << nom;
    }
    TRegistre::DefinirSignalement({});
    TParametresSvcW p;
    p.DelaiArretMs = 1234;
    p.Ecrire(registre);
    EXPECT_EQ(registre.LireEntierUtilisateur("DelaiArretMs", -1), 1234);
}

// The service manager kills a service that has not ended within the
// unit's TimeoutStopSec: it must outlast the longest stop's wait the
// setting allows, with room for what follows it (the call's answer, the
// lingering closes and answers still being sent, the program's end).
TEST(ParametresSvcWUnite, TheServiceManagersStopTimeOutOutlastsTheLongestStopsWait)
{
    std::ifstream unite(qztest::sourceDir() / "dist" / "quarzel-svcw@.service.in");
    ASSERT_TRUE(unite) << "dist/quarzel-svcw@.service.in";
    std::optional<long> secondes;
    for (std::string ligne; std::getline(unite, ligne);)
        if (ligne.starts_with("TimeoutStopSec=")) {
            ASSERT_FALSE(secondes) << "two TimeoutStopSec lines";
            // std::stol stops at the first character that is no digit, so the unit has to give a
            // plain number of seconds: "2min" would be read as 2.
            secondes = std::stol(ligne.substr(ligne.find('=') + 1));
        }
    ASSERT_TRUE(secondes) << "no TimeoutStopSec: the service manager's default (90 s, or less) applies";
    constexpr long MargeMs = 15000;
    // Both sides are in milliseconds. With the 60000 ms that the setting accepts at most, the unit
    // must allow at least 75 seconds.
    EXPECT_GE(*secondes * 1000, TParametresSvcW::DelaiArretMaximumMs + MargeMs);
}

TEST(ParametresSvcWSaisie, EditingRules)
{
    // One text goes through both validators, whose ranges differ: 0 is a port but no size limit,
    // 65536 a size limit but no port. Blanks around the digits are accepted.
    struct Cas {
        const char* texte;
        bool port, limite;
    } cas[] = {
        {"8080", true, true}, {"0", true, false}, {"65535", true, true}, {"65536", false, true},
        {"80a", false, false}, {"", false, false}, {"-1", false, false}, {" 42 ", true, true},
        {"99999999999", false, false},
    };
    for (const auto& c : cas) {
        // Neither starting value appears in the table, so a refused text that still wrote to its
        // output would be seen.
        int32_t port = 1234, limite = 55;
        EXPECT_EQ(ValiderPortIp(c.texte, port), c.port) << c.texte;
        EXPECT_EQ(ValiderTailleLimite(c.texte, limite), c.limite) << c.texte;
        if (!c.port) {
            EXPECT_EQ(port, 1234) << c.texte;
        }
        if (!c.limite) {
            EXPECT_EQ(limite, 55) << c.texte;
        }
    }
    // The address shown is one the server listens on: the listening
    // address, or for every interface the machine's first one.
    const std::string premiere = "http://" + platform::firstLocalAddress() + ":8081";
    const struct {
        const char* ecoute;
        // An IPv6 address goes between brackets, and the % before its zone is itself escaped:
        // fe80::1%eth0 becomes [fe80::1%25eth0].
        std::string url;
    } adresses[] = {{"0.0.0.0", premiere},
                    {"", premiere},
                    {"::", premiere},
                    {"127.0.0.1", "http://127.0.0.1:8081"},
                    {"192.168.4.7", "http://192.168.4.7:8081"},
                    {"::1", "http://[::1]:8081"},
                    {"fe80::1%eth0", "http://[fe80::1%25eth0]:8081"}};
    for (const auto& a : adresses)
        EXPECT_EQ(UrlDocumentWsdl(a.ecoute, 8081), a.url) << a.ecoute;
    EXPECT_TRUE(CaractereSaisieNombre('7'));
    // Backspace has to pass the key filter, or a typed digit could not be erased.
    EXPECT_TRUE(CaractereSaisieNombre('\b'));
    EXPECT_FALSE(CaractereSaisieNombre('a'));
    EXPECT_FALSE(CaractereSaisieNombre('-'));
}
