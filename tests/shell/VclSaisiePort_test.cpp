/*
 * Checks port entry at three levels: the parser that classifies a text, the check that strips
 * blanks and chooses a message, and the editor opened on a list cell. Each level runs through a
 * table of cases that lie on both sides of its limits. The two upper levels collect the messages
 * in MessagesRetenus, which is emptied before each case so that one case's message cannot count
 * for the next. The cell test types real keys, so it first needs the application's widgets and an
 * active window.
 */
#include "localisation/Traduction.h"
#include "runtime/SysUtils.h"
#include "shell/fenetres/VclSaisiePort.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/support/ApplicationWidgets.h"
#include "ui/grille/RynCustomList.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <netdb.h>

// Walks the limits of the ranges: 49151 is the last reserved port and 49152 the first dynamic one,
// while 0 and 65536 lie just outside the valid 1 to 65535.
TEST(VclSaisiePort, AnalyserPort)
{
    struct Cas {
        const char* texte;
        std::uint8_t resultat;
        int port;
    } cas[] = {
        {"49152", PortDynamique, 49152}, {"65535", PortDynamique, 65535}, {"49151", PortReserve, 49151},
        {"1", PortReserve, 1},           {"0", PortInvalide, 0},          {"65536", PortInvalide, 65536},
        {"-1", PortInvalide, -1},        {"pas-un-service-connu", ServiceInconnu, 1234},
    };
    for (const Cas& c : cas) {
        // 1234 is a marker: an unknown service must leave port untouched, whereas an invalid
        // number such as 65536 is still written to it.
        int port = 1234;
        EXPECT_EQ(AnalyserPort(c.texte, "tcp", 6, port), c.resultat) << c.texte;
        EXPECT_EQ(port, c.port) << c.texte;
    }
    // A service of the system's database: its port, a reserved one.
    if (getservbyname("ssh", "tcp")) {
        int port = 0;
        EXPECT_EQ(AnalyserPort("ssh", "tcp", 6, port), PortReserve);
        EXPECT_EQ(port, 22);
        // The second look-up names the protocol by its number, which the
        // services database does not know; without a protocol name any name
        // is unknown.
        port = 0;
        EXPECT_EQ(AnalyserPort("ssh", "", 6, port), ServiceInconnu);
        EXPECT_EQ(AnalyserPort("ssh", "", 0, port), ServiceInconnu);
        EXPECT_EQ(port, 0);
    }
}

// The text is rewritten without its blanks even when it is refused: " 0" comes back as "0" with
// false. A reserved port or an unknown service gives a message but is accepted.
TEST(VclSaisiePort, PortSaisiSansBlancsAvecSonMessage)
{
    qztest::MessagesRetenus messages;
    struct Cas {
        std::string texte;
        std::uint8_t protocole;
        bool accepte;
        std::string resultat;
        std::string message;
    } cas[] = {
        {"6 5 0 0 0", ProtocoleTcp, true, "65000", ""},
        {"49151", ProtocoleTcp, true, "49151", Format(TexteCle("VclSaisiePortFormatPortReserve"), {49151})},
        {" 0", ProtocoleUdp, false, "0", Format(TexteCle("VclSaisiePortFormatPortInvalide"), {0})},
        {"pas un service", ProtocoleTcp, true, "pasunservice",
         Format(TexteCle("VclSaisiePortFormatServiceNonTrouve"), {std::string("pasunservice")})},
        // Another protocol has no services: a name is unknown.
        {"ssh", 7, true, "ssh", Format(TexteCle("VclSaisiePortFormatServiceNonTrouve"), {std::string("ssh")})},
    };
    for (Cas& c : cas) {
        messages.Textes.clear();
        std::string texte = c.texte;
        EXPECT_EQ(VerifierPortSaisi(texte, c.protocole), c.accepte) << c.texte;
        EXPECT_EQ(texte, c.resultat);
        // Comparing the whole list also catches a second message, or one shown where the case's
        // empty string expects none.
        EXPECT_EQ(messages.Textes, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.texte;
    }
}

TEST(VclSaisiePort, PortEnteredInAListCell)
{
    qztest::applicationWidgets();
    qztest::MessagesRetenus messages;
    TRynCustomList liste;
    liste.setGeometry(0, 0, 300, 140);
    liste.show();
    liste.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&liste, qztest::DelaiGardeMs));
    struct Cas {
        const char* tape;
        int touche;
        bool accepte;
        const char* texte;
        std::size_t messages;
    } const cas[] = {
        {"6 5 0 0 1", Qt::Key_Return, true, "65001", 0},
        {"0", Qt::Key_Return, false, "0", 1},      // refused after its message
        {"80", Qt::Key_Return, true, "80", 1},     // reserved: warned, accepted
        {"50000", Qt::Key_Escape, false, "49200", 0}, // cancelled: unchanged
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.tape);
        messages.Textes.clear();
        // No case types this starting value, so finding it again after Escape shows that the typed
        // 50000 was dropped.
        std::string texte = "49200";
        TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
        QWidget* champ = nullptr;
        // The timer is set before the call below because that call returns only once the entry has
        // ended; the keys must arrive from the event loop while the field is open.
        QTimer::singleShot(0, [&] {
            champ = ChampSaisieSimpleOuvert();
            if (!champ)
                return;
            QTest::keyClicks(champ, c.tape); // the whole text is selected: typing replaces it
            QTest::keyClick(champ, static_cast<Qt::Key>(c.touche));
        });
        EXPECT_EQ(SaisirPortCellule(texte, ProtocoleTcp, &liste, 1, 1, touche, false), c.accepte);
        // Still null if the timer found no open field, in which case the checks that follow would
        // say nothing about typing.
        ASSERT_NE(champ, nullptr);
        EXPECT_EQ(texte, c.texte);
        EXPECT_EQ(messages.Textes.size(), c.messages);
        // Return is reported as the validation key even for the refused "0".
        if (c.touche == Qt::Key_Return) {
            EXPECT_EQ(touche, TypeToucheDeValidation::tvRetour);
        }
    }
}
