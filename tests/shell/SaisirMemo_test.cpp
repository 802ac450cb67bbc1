// The memo dialog: its minimum size, where it shows, Enter and Shift+Enter,
// the maximum length, the disabled memo, and the size kept from one showing
// to the next.
#include "shell/fenetres/SaisirMemo.h"

#include "runtime/InterfaceUtilisateur.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/base/OLConstantes.h"
#include "ui/controles/OLSkinMemo.h"
#include "ui/controles/OLbsSkinCtrls.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextCursor>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Tests the memo dialog, from pure geometry up to real key strokes. Two tests call the size and
// position functions alone; the others go through saisir, which starts a timer, opens the modal
// dialog and lets the timer run the test's steps inside it. The size read by TailleFicheMemo
// outlives a showing, so the test that resizes the dialog comes last.
TEST(Memo, MinimumSizeKeepsFortyPixelsOfMemoAndTheHelpLabel)
{
    // Width is form plus label plus 16 minus panel, height is form minus memo plus 40: the second
    // row gives 174 by 140. In the third the memo is only 10 high, so the minimum height, 130,
    // exceeds the form's 100.
    struct Cas {
        QSize forme;
        int memo, libelle, panneau, bordure;
        QSize attendue;
    } const cas[] = {
        {{539, 155}, 60, 200, 531, 8, {539 + 200 + 16 - 531, 155 - 60 + 40}},
        {{800, 400}, 300, 150, 792, 8, {800 + 150 + 16 - 792, 140}},
        {{300, 100}, 10, 250, 292, 8, {300 + 250 + 16 - 292, 130}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(TailleMinimaleMemo(c.forme, c.memo, c.libelle, c.panneau, c.bordure), c.attendue)
            << c.forme.width() << "x" << c.forme.height();
}

TEST(Memo, CentredOnTheReference)
{
    // Half the spare room goes on each side: 100 + (800 - 200) / 2 = 400. A window wider than the
    // reference gets a negative offset, -50, and is not clamped.
    EXPECT_EQ(PositionCentree(QRect(100, 50, 800, 600), QSize(200, 100)), QPoint(400, 300));
    EXPECT_EQ(PositionCentree(QRect(0, 0, 100, 100), QSize(200, 100)), QPoint(-50, 0));
}

// Runs `pendant` once the dialog shows, then SaisirTexteMemo's answer.
bool saisir(int gauche, int haut, std::string& texte, bool editable, const std::function<void(TFicheMemo&)>& pendant,
            int longueurMax = 100)
{
    QTimer minuterie;
    minuterie.setInterval(1);
    bool fait = false;
    QObject::connect(&minuterie, &QTimer::timeout, [&] {
        auto* fiche = qobject_cast<QWidget*>(QApplication::activeModalWidget());
        auto* memo = dynamic_cast<TFicheMemo*>(fiche);
        if (fait || !memo || !memo->isVisible())
            return;
        // Set before pendant runs, so that a tick during or after it cannot start the steps twice.
        // pendant must therefore close the dialog itself, or SaisirTexteMemo does not return.
        fait = true;
        pendant(*memo);
    });
    // Started before the call below, which blocks until the dialog closes; the ticks arrive
    // through the dialog's own event loop.
    minuterie.start();
    return SaisirTexteMemo("Titre", "Libell\xE9", gauche, haut, longueurMax, texte, editable);
}

TEST(Memo, EnterValidatesShiftEnterBreaksTheLineAndTheTextIsCut)
{
    qztest::applicationWidgets();
    std::string texte = "ab";
    QPoint position;
    const bool valide = saisir(120, 80, texte, true, [&](TFicheMemo& f) {
        position = f.pos();
        EXPECT_EQ(f.LabelMemo->text(), QString::fromUtf8("Libell\u00e9"));
        EXPECT_EQ(f.focusWidget(), f.MemoTexte);
        f.MemoTexte->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.MemoTexte, "cd");
        QTest::keyClick(f.MemoTexte, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(f.MemoTexte, "efghij");
        {
            // The grip's magenta is transparent; the outline in Nuance6.
            const QImage image = qztest::capturer(f, "memo");
            const QPoint grip = f.ImageResize->mapTo(&f, QPoint(0, 0));
            EXPECT_NE(qztest::pixel(image, grip.x() + 11, grip.y()), 0xFF00FFu);
            EXPECT_EQ(qztest::pixel(image, 1, f.height() / 2), JeuCouleursGris().Nuance6);
        }
        QTest::keyClick(f.MemoTexte, Qt::Key_Return);
    }, 8);
    EXPECT_TRUE(valide);
    // The limit of 8 counts the line break: abcd, the break and efg fill it, and hij is dropped.
    EXPECT_EQ(texte, "abcd\nefg");
    EXPECT_EQ(position, QPoint(120, 80));
}

TEST(Memo, DisabledMemoLeavesTheFocusOnCancelAndKeepsTheText)
{
    qztest::applicationWidgets();
    std::string texte = "fixe";
    const bool valide = saisir(10, 10, texte, false, [](TFicheMemo& f) {
        EXPECT_FALSE(f.MemoTexte->isEnabled());
        EXPECT_FALSE(f.BtnValider->isEnabled());
        EXPECT_EQ(f.focusWidget(), f.BtnAnnule);
        QTest::keyClick(&f, Qt::Key_Return);
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_FALSE(valide);
    EXPECT_EQ(texte, "fixe");
}

TEST(Memo, KeepsItsSizeAndNeverGoesBelowItsMinimum)
{
    qztest::applicationWidgets();
    // Holds only while no earlier showing in this process has resized the dialog.
    EXPECT_EQ(TailleFicheMemo(), QSize(539, 155));
    std::string texte;
    QSize minimum;
    saisir(0, 0, texte, true, [&](TFicheMemo& f) {
        EXPECT_EQ(f.size(), QSize(539, 155));
        const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(f.pos(), PositionCentree(ecran, f.size())) << "no main form: centred on the screen";
        minimum = f.TailleMinimale();
        f.resize(10, 10);
        EXPECT_GE(f.width(), minimum.width());
        EXPECT_GE(f.height(), minimum.height());
        f.resize(700, 300);
        // Cancelling must keep the new size too, as the check after saisir shows.
        f.done(mrCancel);
    });
    EXPECT_EQ(TailleFicheMemo(), QSize(700, 300));
}

} // namespace
