/*
 * Checks the text trace and the protocol trace, first through the exact bytes a trace object
 * writes, then through a network component that reports its activity. TraceReseau and
 * TraceProtocole hand out objects shared between tests, so a test that changes the level or the
 * file name puts it back, and the message list is emptied before and after use.
 */
#include "messaging/TraceSimple.h"

#include "messaging/CommunicationIp.h"
#include "platform/SettingsStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string lireTraceSimple(const std::filesystem::path& p)
{
    // Binary mode keeps "\r\n" as written, so line ends can be compared.
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Declares one message without a handler, enough for a received order to have a name in the
// traces. Its code 0x42 appears as 42 in the text trace and as 66 in the protocol trace.
class ComposantTraceSimple : public TCommunicationIp {
public:
    ComposantTraceSimple() : TCommunicationIp(TransportUdp) { DeclarerMessage(0x42, "CM_ESSAI", 0, 10, nullptr); }
    std::string TextePortDistant() const override { return "0"; }
};

} // namespace

TEST(TraceSimple, LevelsIndentationAndFile)
{
    qztest::TempDir dir;
    // The "absent" folder does not exist yet, so the first line written has to create it.
    const auto fichier = dir.path() / "absent" / "x.Reseau.traces";
    TTraceSimple t("Reseau", fichier.string(), true, 9, false);
    t.Tracer("rien", 1);   // level 0: nothing, not even the file
    EXPECT_FALSE(std::filesystem::exists(fichier));

    t.Activer(1);
    t.Activer(1);          // same level: nothing more
    t.Tracer("un", 1);
    t.Indenter();
    t.TracerFormat("deux %d", {2}, 1);
    t.Tracer("neuf", 9);
    t.Desindenter();
    t.Desindenter();       // never below 0
    t.Tracer("trois", 1);
    // Each indentation level adds two blanks. "neuf" is missing because 9 is above the active
    // level 1. The literal is split after \xE9 because the following "e" would be read as another
    // hex digit.
    EXPECT_EQ(lireTraceSimple(fichier), "Trace activ\xE9" "e (1).\r\nun\r\n  deux 2\r\ntrois\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(fichier.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);   // readable by its owner only

    TTraceSimple h("H", (dir.path() / "h.traces").string(), false, 0, true);
    h.Activer(9);
    h.Tracer("x", 9);
    // No activation line is expected from this object, so the file holds a single line of 25
    // bytes.
    const std::string ligne = lireTraceSimple(dir.path() / "h.traces");
    // "dd/mm/yyyy hh:nn:ss : x"
    ASSERT_EQ(ligne.size(), 19u + 3 + 1 + 2);
    EXPECT_EQ(ligne.substr(2, 1), "/");
    EXPECT_EQ(ligne.substr(19), " : x\r\n");
}

TEST(TraceSimple, NetworkTraceWritesActivationAtLevel1AndMessagesAt9)
{
    qztest::TempDir dir;
    TTraceSimple& t = TraceReseau();
    const std::string ancien = t.NomFichier();
    const std::int32_t niveau = t.Niveau();
    t.DefinirNomFichier((dir.path() / "r.traces").string());
    ComposantTraceSimple c;
    for (int n : {1, 9}) {
        // Starts each round with no file, so text from level 1 cannot satisfy the check for level
        // 9.
        std::filesystem::remove(dir.path() / "r.traces");
        t.Activer(n);
        c.Activer();
        c.TraiterOrdreReseau({}, {5, GP_Serveur}, 0x42, nullptr, 0);
        c.Desactiver(MDA_Aucun);
        const std::string texte = lireTraceSimple(dir.path() / "r.traces");
        EXPECT_NE(texte.find(".Activer () --->"), std::string::npos) << n;
        // Checks both directions at once: the order must be found at 9 and must not be found at 1.
        EXPECT_EQ(texte.find("TraiterOrdreReseau (Ordre : CM_ESSAI(42))") != std::string::npos, n == 9) << texte;
    }
    t.Desactiver();
    t.Activer(niveau);
    t.DefinirNomFichier(ancien);
}

TEST(TraceSimple, NetworkTraceLevelComesFromTheSettings)
{
    qztest::TempDir dir;
    // Points the settings at empty temporary folders, so the first reload finds no value.
    platform::SettingsStore::setFolders((dir.path() / "u").string(), (dir.path() / "m").string());
    TTraceSimple& t = TraceReseau();
    const std::int32_t niveau = t.Niveau();
    const char* cle = "Software\\Ostral Logiciels\\Traces";
    RechargerNiveauTraceReseau();
    EXPECT_EQ(t.Niveau(), 0);   // absent: off
    ASSERT_EQ(platform::SettingsStore::writeInteger(platform::SettingsScope::Machine, cle, "Reseau", 9),
              platform::SettingsStatus::Ok);
    RechargerNiveauTraceReseau();
    EXPECT_EQ(t.Niveau(), 9);
    platform::SettingsStore::setFolders("", "");
    t.Desactiver();
    t.Activer(niveau);
}

TEST(TraceProtocole, KeepsTheLast2000ReceivedMessages)
{
    ComposantTraceSimple c;
    TTraceProtocole& p = TraceProtocole();
    p.Vider();
    // The ids run from 0 to 2000, one more than the list holds. The entry with id 0 is pushed out,
    // which leaves 1 in front and 2000 at the back.
    for (int i = 0; i < 2001; ++i)
        c.TraiterOrdreReseau({0x7F000001, 49300}, {i, GP_Client}, 0x42, nullptr, 0);
    c.TraiterOrdreReseau({}, {}, 0x43, nullptr, 0);   // undeclared: not recorded
    ASSERT_EQ(p.Entrees().size(), 2000u);
    EXPECT_EQ(p.Entrees().front().IdDestinataire, 1);
    const auto cellules = TTraceProtocole::Cellules(p.Entrees().back());
    EXPECT_EQ(cellules[1], "CM_ESSAI (66)");
    EXPECT_EQ(cellules[2], "<--");
    EXPECT_EQ(cellules[3], "???");
    EXPECT_EQ(cellules[4], "127.0.0.1");
    EXPECT_EQ(cellules[5], "2000");
    p.Vider();
}
