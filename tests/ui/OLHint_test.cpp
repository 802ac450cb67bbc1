/*
 * Tests the hint windows and the manager that chooses and shows them. Size, placement and outline
 * are static functions checked with numbers: a corner number given by the placement tells the
 * outline where the pointer goes. The manager's tests then follow a hint from the choice of its
 * class, through a tooltip event sent to a control, to the bubble painted on screen and its
 * removal on a mouse press.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLHint.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

class ListeChaines : public QWidget {};
// Adds nothing; it exists to have a type of its own, different from its base for typeid.
class ListeChainesDerivee : public ListeChaines {};

} // namespace

TEST(HintBulle, SizeAndRadiusFromTheTextsRectangle)
{
    struct Cas {
        QSize texte, bulle, arrondi;
        int rayon;
    };
    // The radius is half the text height, at most 8: 16 gives 8, 6 gives 3, 40 is held at 8. The
    // rounded hint widens the text by two radii, 120 + 16 = 136; the bubble adds 10 more each way,
    // 146 by 26.
    for (const Cas& c : {Cas{{120, 16}, {146, 26}, {136, 16}, 8}, Cas{{10, 6}, {26, 16}, {16, 6}, 3},
                         Cas{{40, 40}, {66, 50}, {56, 40}, 8}}) {
        SCOPED_TRACE(c.texte.width());
        int rayon = 0;
        EXPECT_EQ(TOLHintBulle::TailleBulle(QRect(QPoint(0, 0), c.texte), rayon).size(), c.bulle);
        EXPECT_EQ(rayon, c.rayon);
        // The radius is an output, cleared so that the first call's value cannot satisfy the
        // second check.
        rayon = 0;
        EXPECT_EQ(TOLHintArrondi::TailleArrondi(QRect(QPoint(0, 0), c.texte), rayon).size(), c.arrondi);
        EXPECT_EQ(rayon, c.rayon);
    }
}

TEST(HintBulle, PlacedNextToItsControlInsideTheDesktop)
{
    const QRect bureau(0, 0, 1920, 1080);
    struct Cas {
        const char* nom;
        QRect controle, bulle;
        QRect attendu;
        int coin;
    };
    // The corner number adds 1 for a pointer on the right and 2 for one at the bottom. Turned to
    // the left, the bubble ends at the control's middle: 1800 + 40 - 146 = 1694. Raised from the
    // bottom edge, it ends at mid-height: 1060 + 8 - 26 = 1042.
    const Cas cas[] = {
        {"below and to the right", QRect(100, 100, 80, 20), QRect(120, 130, 146, 26), QRect(120, 120, 146, 26), 0},
        {"above a control whose bubble ended above it", QRect(100, 100, 80, 20), QRect(120, 40, 146, 26),
         QRect(120, 74, 146, 26), 0},
        {"near the right and bottom edges: above, to the left", QRect(1800, 1060, 80, 16),
         QRect(1820, 1090, 146, 26), QRect(1694, 1042, 146, 26), 3},
        {"near the right edge only: below, to the left", QRect(1800, 500, 80, 16), QRect(1820, 530, 146, 26),
         QRect(1694, 516, 146, 26), 1},
        {"near the bottom edge only: above, to the right", QRect(100, 1060, 80, 16), QRect(120, 1090, 146, 26),
         QRect(120, 1042, 146, 26), 2},
        {"wider than its control, across it: ends at its middle", QRect(100, 100, 40, 20), QRect(90, 130, 146, 26),
         QRect(-26, 120, 146, 26), 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Not a valid corner, so a call that leaves it unset is noticed.
        int coin = -1;
        EXPECT_EQ(TOLHintBulle::PlacerBulle(c.controle, c.bulle, bureau, coin), c.attendu);
        EXPECT_EQ(coin, c.coin);
    }
}

TEST(HintBulle, OutlineCarriesThePointerOnItsCorner)
{
    struct Cas {
        int coin;
        QPoint pointe, corps, horsCorps;
    };
    // horsCorps is the other corner on the pointer's side: the strip beside the pointer must stay
    // outside the region.
    for (const Cas& c : {Cas{0, {2, 2}, {70, 20}, {143, 2}}, Cas{1, {143, 2}, {70, 20}, {2, 2}},
                         Cas{2, {2, 23}, {70, 5}, {143, 23}}, Cas{3, {143, 23}, {70, 5}, {2, 23}}}) {
        SCOPED_TRACE(c.coin);
        const QRegion r = TOLHintBulle::RegionBulle(146, 26, 8, c.coin);
        EXPECT_TRUE(r.contains(c.pointe));
        EXPECT_TRUE(r.contains(c.corps));
        EXPECT_FALSE(r.contains(c.horsCorps));
    }
}

TEST(HintManager, WindowKindByTheControlsExactClass)
{
    qztest::applicationWidgets();
    THintManager gestionnaire;
    gestionnaire.ClasseParDefaut = TClasseHint::OLHintBulle;
    gestionnaire.Associer(typeid(ListeChaines), TClasseHint::OLHintArrondiBlanc);
    ListeChaines liste;
    ListeChainesDerivee derivee;
    QWidget autre;
    struct Cas {
        QWidget* controle;
        TClasseHint attendu;
    };
    // The association holds for the exact class only, so the derived list gets the default kind.
    for (const Cas& c : {Cas{&liste, TClasseHint::OLHintArrondiBlanc}, Cas{&derivee, TClasseHint::OLHintBulle},
                         Cas{&autre, TClasseHint::OLHintBulle}}) {
        std::string texte = "Un conseil";
        TInfosHint infos;
        infos.Controle = c.controle;
        gestionnaire.PreparerHint(texte, infos);
        EXPECT_EQ(infos.Classe, c.attendu);
        ASSERT_TRUE(infos.Donnees);
        EXPECT_EQ(infos.Donnees->Controle, c.controle);
        EXPECT_EQ(infos.Donnees->Proprietes, &gestionnaire.Proprietes());
    }
    std::string vide;
    TInfosHint infos;
    infos.Controle = &autre;
    gestionnaire.PreparerHint(vide, infos);
    // An empty text prepares nothing, even for a control whose hint was prepared just before.
    EXPECT_FALSE(infos.Donnees);
}

TEST(HintManager, ShowsTheBubbleForATooltipAndHidesItOnInput)
{
    qztest::applicationWidgets();
    THintManager gestionnaire;
    gestionnaire.ClasseParDefaut = TClasseHint::OLHintBulle;
    gestionnaire.Installer();
    QWidget fenetre;
    fenetre.setGeometry(300, 300, 200, 100);
    QWidget controle(&fenetre);
    controle.setGeometry(20, 20, 60, 20);
    controle.setToolTip(QString::fromUtf8("Fermer la fen\xC3\xAAtre"));
    fenetre.show();
    QApplication::setEffectEnabled(Qt::UI_General, true);
    // Both effects are turned on so that the later check can tell whether showing the bubble left
    // them on.
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, true);
    QCursor::setPos(controle.mapToGlobal(QPoint(5, 5)));

    QHelpEvent aide(QEvent::ToolTip, QPoint(5, 5), controle.mapToGlobal(QPoint(5, 5)));
    // Sent directly, so the bubble is there when the call returns, without waiting for the hover
    // delay.
    QApplication::sendEvent(&controle, &aide);
    auto* bulle = dynamic_cast<TOLHintBulle*>(gestionnaire.HintAffiche());
    ASSERT_NE(bulle, nullptr);
    // The tooltip was given in UTF-8, but the bubble's text holds one byte per accented letter.
    EXPECT_EQ(bulle->Texte(), "Fermer la fen\xEAtre");
    EXPECT_EQ(bulle->CoinPointe, 0);
    EXPECT_EQ(bulle->geometry().top(), controle.mapToGlobal(QPoint(0, controle.height())).y());
    // The application's tooltip animation is as it was.
    EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateTooltip));

    // Pixels read back have blue in the high byte, so this colour is compared as 0xE1FFFF.
    bulle->Couleur = QColor(0xFF, 0xFF, 0xE1);
    const QImage image = qztest::capturer(*bulle, "bulle");
    // Framed in black along the body's top and bottom edges, filled with
    // the hint colour, the pointer at the top left.
    EXPECT_EQ(qztest::pixel(image, bulle->width() / 2, 10), 0x000000u);
    EXPECT_EQ(qztest::pixel(image, bulle->width() / 2, bulle->height() - 1), 0x000000u);
    EXPECT_EQ(qztest::pixel(image, bulle->width() - 20, bulle->height() - 3), 0xE1FFFFu);
    EXPECT_EQ(qztest::pixel(image, 4, 5), 0xE1FFFFu);
    EXPECT_NE(qztest::pixel(image, bulle->width() - 5, 5), 0xE1FFFFu);

    QMouseEvent clic(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, {});
    // The press goes to the window, not to the control or the bubble: input elsewhere hides the
    // hint too. The bulle pointer is not used after this.
    QApplication::sendEvent(&fenetre, &clic);
    EXPECT_EQ(gestionnaire.HintAffiche(), nullptr);
}
