/*
 * Checks a skinned memo and the separate scroll bar attached to it, from plain arithmetic up to
 * real events. The bar's state is computed from numbers first, then the bar's own limits are
 * tried, then both widgets are joined by SetVScrollBar, after which text, typing and the wheel
 * move the bar and the bar moves the text. The last test reads the edit menu, whose enabled
 * actions depend on the memo's state when MenuParDefaut is called.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLSkinMemo.h"
#include "ui/controles/OLbsSkinCtrls.h"

#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

TEST(OLSkinMemo, ScrollBarRangeFromTheLinesInView)
{
    // The page is the whole lines in view plus one: 48 / 14 gives 3, so 4 lines need a bar with a
    // page of 4, while 3 lines fit and hide it. A line height of 0 counts as 1, hence 48 lines in
    // view and a page of 49; a client height of 0 leaves a page of 1.
    struct Cas {
        int client, ligne, lignes, premiere;
        TEtatBarreMemo attendu;
    } cas[] = {
        {48, 14, 3, 0, {false, 0, 0, 0, 0}},
        {48, 14, 4, 0, {true, 0, 4, 4, 0}},
        {48, 14, 10, 6, {true, 0, 10, 4, 6}},
        {48, 0, 49, 0, {true, 0, 49, 49, 0}},
        {48, 0, 48, 0, {false, 0, 0, 0, 0}},
        {0, 14, 1, 0, {true, 0, 1, 1, 0}},
    };
    for (const Cas& c : cas) {
        const TEtatBarreMemo e = CalculerBarreMemo(c.client, c.ligne, c.lignes, c.premiere);
        EXPECT_EQ(e.Visible, c.attendu.Visible);
        EXPECT_EQ(e.Max, c.attendu.Max);
        EXPECT_EQ(e.PageSize, c.attendu.PageSize);
        EXPECT_EQ(e.Position, c.attendu.Position);
    }
}

TEST(OLbsSkinScrollBar, ThePositionStopsAPageBeforeTheMaximum)
{
    qztest::applicationWidgets();
    TOLbsSkinScrollBar barre;
    int changements = 0;
    barre.OnChange = [&](QObject*) { ++changements; };
    barre.SetMax(10);
    barre.SetPageSize(4);
    // The limit is Max - PageSize + 1, so 50 becomes 10 - 4 + 1 = 7. The single change counted is
    // this move: setting the maximum and the page before it fired nothing.
    barre.SetPosition(50);
    EXPECT_EQ(barre.Position(), 7);
    EXPECT_EQ(changements, 1);
    // With a page of 0 the limit is Max itself, not 10 - 0 + 1 = 11.
    barre.SetPageSize(0);
    barre.SetPosition(50);
    EXPECT_EQ(barre.Position(), 10);
    barre.SetMin(3);
    barre.SetPosition(0);
    EXPECT_EQ(barre.Position(), 3);
}

TEST(OLSkinMemo, TheBarFollowsTheTextTheScrollingAndTheWheel)
{
    qztest::applicationWidgets();
    QWidget forme;
    forme.resize(300, 200);
    TOLSkinMemo memo(&forme);
    const int ligne = QFontMetrics(memo.font()).height();
    // The height comes from the font's line height, so three lines fit and a fourth brings the bar
    // whatever font the platform gives.
    memo.setGeometry(0, 0, 200, 3 * ligne + 6);
    TOLbsSkinScrollBar barre(Qt::Vertical, &forme);
    barre.setGeometry(200, 0, 16, memo.height());
    memo.SetVScrollBar(&barre);
    // A child of a hidden window is never visible, so the form must be shown before the bar's
    // visibility means anything.
    forme.show();

    memo.setPlainText(QStringLiteral("1\n2\n3"));
    EXPECT_FALSE(barre.isVisible());
    memo.setPlainText(QStringLiteral("1\n2\n3\n4"));
    EXPECT_TRUE(barre.isVisible());
    EXPECT_EQ(barre.Max(), 4);
    EXPECT_EQ(barre.PageSize(), 4);
    EXPECT_EQ(barre.Position(), 0);

    // Typing past the last line in view: the bar's position is the new first line.
    QTextCursor fin = memo.textCursor();
    fin.movePosition(QTextCursor::End);
    memo.setTextCursor(fin);
    QTest::keyClick(memo.viewport(), Qt::Key_Return);
    QTest::keyClicks(memo.viewport(), QStringLiteral("5"));
    QTest::keyClick(memo.viewport(), Qt::Key_Return);
    QTest::keyClicks(memo.viewport(), QStringLiteral("6"));
    EXPECT_EQ(memo.NombreLignes(), 6);
    EXPECT_EQ(barre.Max(), 6);
    EXPECT_GT(memo.PremiereLigneVisible(), 0);
    EXPECT_EQ(barre.Position(), memo.PremiereLigneVisible());

    // Moving the bar scrolls the memo to its line.
    barre.SetPosition(1);
    EXPECT_EQ(memo.PremiereLigneVisible(), 1);
    // One line per wheel message, whatever its size.
    QWheelEvent bas(QPointF(5, 5), memo.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -360), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    // The delta of -360 is three usual notches of 120, yet the first line only goes from 1 to 2.
    QApplication::sendEvent(memo.viewport(), &bas);
    EXPECT_EQ(memo.PremiereLigneVisible(), 2);
    EXPECT_EQ(barre.Position(), 2);
    QWheelEvent haut(QPointF(5, 5), memo.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo.viewport(), &haut);
    EXPECT_EQ(memo.PremiereLigneVisible(), 1);

    const QImage image = qztest::capturer(forme, "OLSkinMemo");
    EXPECT_EQ(qztest::pixel(image, 0, memo.height() / 2), JeuCouleursGris().Nuance4);

    // An empty text hides the bar; a hidden memo hides it too.
    memo.setPlainText(QString());
    EXPECT_FALSE(barre.isVisible());
    memo.setPlainText(QStringLiteral("1\n2\n3\n4\n5"));
    EXPECT_TRUE(barre.isVisible());
    memo.hide();
    EXPECT_FALSE(barre.isVisible());
}

TEST(OLSkinMemo, EditMenuAndItsHook)
{
    qztest::applicationWidgets();
    // The clipboard outlives the memo; text left in it could enable action 4.
    QGuiApplication::clipboard()->clear();
    TOLSkinMemo memo;
    QObject* annonce = nullptr;
    memo.OnPopup = [&](QObject* menu) { annonce = menu; };
    QMenu* menu = memo.MenuParDefaut();
    EXPECT_EQ(annonce, menu);
    // Actions are found by index and separators count too, so a new menu entry shifts these
    // numbers.
    auto actif = [](QMenu* m, int i) { return m->actions().at(i)->isEnabled(); };
    // Empty memo: all selected already; nothing to paste.
    EXPECT_FALSE(actif(menu, 7));
    EXPECT_FALSE(actif(menu, 4));
    memo.setPlainText(QStringLiteral("ligne 1\nligne 2"));
    EXPECT_TRUE(actif(memo.MenuParDefaut(), 7));
    memo.selectAll();
    menu = memo.MenuParDefaut();
    EXPECT_FALSE(actif(menu, 7));
    EXPECT_TRUE(actif(menu, 2));
    // The text is still selected, so read-only alone disables action 2, which was enabled just
    // before.
    memo.setReadOnly(true);
    menu = memo.MenuParDefaut();
    EXPECT_FALSE(actif(menu, 2));
    EXPECT_FALSE(actif(menu, 5));
    EXPECT_TRUE(actif(menu, 3));
}
