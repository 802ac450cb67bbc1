#include "shell/fenetres/FicheProtocole.h"

#include "messaging/CommunicationIp.h"
#include "messaging/TraceSimple.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A component declaring one message, to feed the trace as reception does.
class ComposantFicheProtocole : public TCommunicationIp {
public:
    ComposantFicheProtocole() : TCommunicationIp(TransportTcp) { DeclarerMessage(0x40101, "CM_ESSAI", 0, 100, nullptr); }
    std::string TextePortDistant() const override { return "0"; }
    void Recevoir(std::int32_t destinataire) { TraceProtocole().EnregistrerMessageRecu(*this, {0xC0A80A05, 49300}, destinataire, 0x40101); }
};

struct FicheProtocoleTest : ::testing::Test {
    void SetUp() override
    {
        qztest::applicationWidgets();
        TraceProtocole().Vider();
        DefinirFenetreTraceProtocole(&AfficherFicheProtocole);
    }
    void TearDown() override
    {
        DefinirFenetreTraceProtocole(nullptr);
        LibererFicheProtocole();
        TraceProtocole().Vider();
    }

    static int lignes() { return FicheProtocole()->Liste->model()->rowCount(); }
    static std::vector<QString> ligne(int n)
    {
        std::vector<QString> v;
        QAbstractItemModel* m = FicheProtocole()->Liste->model();
        for (int c = 0; c < m->columnCount(); ++c)
            v.push_back(m->data(m->index(n, c)).toString());
        return v;
    }

    ComposantFicheProtocole composant;
};

} // namespace

TEST_F(FicheProtocoleTest, MadeOnFirstUseThenShownAgainWithTheTraceAsItIs)
{
    composant.Recevoir(7);
    EXPECT_EQ(FicheProtocole(), nullptr);
    AfficherTraceProtocole();
    TFicheProtocole* fiche = FicheProtocole();
    ASSERT_TRUE(fiche);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fiche, qztest::DelaiGardeMs));
    EXPECT_EQ(fiche->windowTitle(), "Trace protocole de communication");

    // Six columns with their titles and widths; the window as wide as they
    // are, plus 10, whatever size it is given.
    const std::vector<std::pair<QString, int>> colonnes = {
        {"Heure", 50}, {"Ordre", 220}, {"Sens", 50}, {"Proto.", 70}, {"IP", 100}, {"Processus", 100}};
    QAbstractItemModel* m = fiche->Liste->model();
    ASSERT_EQ(m->columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), colonnes[c].first);
        EXPECT_EQ(fiche->Liste->header()->sectionSize(c), colonnes[c].second);
    }
    EXPECT_EQ(fiche->width(), 600);
    fiche->resize(900, 300);
    EXPECT_EQ(fiche->width(), 600);
    EXPECT_EQ(fiche->height(), 300);

    // The entry received before the window was made, in the trace's cells.
    ASSERT_EQ(lignes(), 1);
    const std::vector<std::string> cellules = TTraceProtocole::Cellules(TraceProtocole().Entrees()[0]);
    const std::vector<QString> attendue = {QString::fromStdString(cellules[0]), "CM_ESSAI (262401)", "<--", "???",
                                           "192.168.10.5", "7"};
    EXPECT_EQ(ligne(0), attendue);
    EXPECT_EQ(ligne(0)[0].size(), 8) << "hh:nn:ss";

    // Visible, each new entry is a new row, at the end.
    composant.Recevoir(8);
    ASSERT_EQ(lignes(), 2);
    EXPECT_EQ(ligne(1)[5], "8");
    qztest::capturer(*fiche, "fiche-protocole");

    // The button only hides the window: hidden, the rows stay as they were,
    // until it is shown again, by the same window.
    QTest::mouseClick(fiche->BtnFermer, Qt::LeftButton);
    EXPECT_FALSE(fiche->isVisible());
    composant.Recevoir(9);
    EXPECT_EQ(lignes(), 2);
    AfficherTraceProtocole();
    EXPECT_EQ(FicheProtocole(), fiche);
    EXPECT_TRUE(fiche->isVisible());
    EXPECT_EQ(lignes(), 3);
    int fiches = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        fiches += qobject_cast<TFicheProtocole*>(w) != nullptr;
    EXPECT_EQ(fiches, 1);

    // Closing it as a window does hides it as well.
    fiche->close();
    EXPECT_EQ(FicheProtocole(), fiche);
    EXPECT_FALSE(fiche->isVisible());
}

TEST_F(FicheProtocoleTest, ARowOfAnEntryGoneSinceTheLastRefreshIsBlank)
{
    composant.Recevoir(1);
    composant.Recevoir(2);
    AfficherTraceProtocole();
    ASSERT_EQ(lignes(), 2);
    FicheProtocole()->hide();
    TraceProtocole().Vider();
    EXPECT_EQ(ligne(1), std::vector<QString>(6));
    AfficherTraceProtocole();
    EXPECT_EQ(lignes(), 0);
}

TEST_F(FicheProtocoleTest, WithoutTheWindowedProgramNothingIsMade)
{
    DefinirFenetreTraceProtocole(nullptr);
    composant.Recevoir(1);
    AfficherTraceProtocole();
    EXPECT_EQ(FicheProtocole(), nullptr);
}
