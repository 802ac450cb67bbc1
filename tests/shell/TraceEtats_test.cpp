/*
 * Checks that a client session's state changes are written to a trace file only when the trace
 * level is set. Each test runs with temporary settings and log folders, so the machine's own are
 * not touched. The shared helper links a session to a trace, drives it through three state
 * settings, closes the trace and returns the file's bytes. The level has to be written before that
 * helper creates the trace.
 */
#include "messaging/TraceSimple.h"
#include "platform/SettingsStore.h"
#include "shell/SessionClient.h"
#include "shell/TraceEtats.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct TraceEtats : ::testing::Test {
    qztest::TempDir reglages, journaux;
    void SetUp() override
    {
        platform::SettingsStore::setFolders((reglages.path() / "u").string(), (reglages.path() / "m").string());
        ::setenv("LOGS_DIRECTORY", journaux.path().c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("LOGS_DIRECTORY");
        platform::SettingsStore::setFolders("", "");
    }
    // Two changes and a same-state change through a session.
    std::string tracer()
    {
        auto trace = CreerTraceEtats();
        TSessionClient session;
        session.TracerEtat = [&](const std::string& l) { trace->Tracer(l, 1); };
        session.SetEtatClient(DeconnecteDuControleur);
        session.SetEtatClient(ServeurSelectionne);
        session.SetEtatClient(ServeurSelectionne);
        // The trace is destroyed before the file is read, so nothing it still holds can be missing
        // from the text.
        trace.reset();
        // Binary mode keeps the carriage returns and the one-byte accented letters that the tests
        // look for.
        std::ifstream f(FichierTraceEtats(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

} // namespace

TEST_F(TraceEtats, RienSansNiveau)
{
    EXPECT_EQ(std::filesystem::path(FichierTraceEtats()).parent_path(), journaux.path());
    EXPECT_EQ(tracer(), "");
}

TEST_F(TraceEtats, UneLigneParChangement)
{
    ASSERT_EQ(platform::SettingsStatus::Ok,
              platform::SettingsStore::writeInteger(platform::SettingsScope::Machine,
                                                    "Software\\Ostral Logiciels\\Traces", "EtatsClient", 1));
    const std::string texte = tracer();
    EXPECT_NE(texte.find("Traces des changements d'\xE9tat :\r\n"), std::string::npos) << texte;
    EXPECT_NE(texte.find("de SuspendreRechercheControleur \xE0 DeconnecteDuControleur\r\n"), std::string::npos);
    EXPECT_NE(texte.find("de DeconnecteDuControleur \xE0 ServeurSelectionne\r\n"), std::string::npos);
    std::size_t lignes = 0;
    for (char c : texte)
        lignes += c == '\n';
    // The heading and two changes; setting ServeurSelectionne a second time adds no line.
    EXPECT_EQ(lignes, 3u);
}
