/*
 * Checks the check box, radio button and group box controls in two ways: the measuring functions
 * get plain numbers, and the controls themselves are driven by setters, clicks, keys, focus
 * changes and pixel reads. Tests that need real focus or a screenshot of the window build a
 * Fenetre, put their controls on its form and then call Montrer, which waits for the window to
 * become active. Handlers assigned to OnClick record what happened, so a test can tell a change
 * that reports itself from a silent one. The box geometry proved by number comes back as pixel
 * positions in the drawing tests.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLCheckBox.h"
#include "ui/controles/OLGroupBox.h"
#include "ui/controles/OLRadioButton.h"
#include "ui/controles/OLSkinCheckBox.h"
#include "ui/controles/OLSkinGroupBox.h"
#include "ui/controles/OLSkinPanel.h"
#include "ui/controles/OLSkinRadioButton.h"
#include "ui/style/OLbsSkinData.h"

#include <QCursor>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The application reference stands before the form because members are built in declaration order
// and a QWidget needs a QApplication. Tests declare the Fenetre before their controls, so these
// stack objects are destroyed first and the form never deletes them as its children.
struct Fenetre {
    Fenetre() { forme.resize(300, 200); }
    // The ASSERT returns from this method only: after a timeout the calling test runs on, with a
    // window that may not be active.
    void Montrer()
    {
        QCursor::setPos(1900, 1000);
        forme.show();
        forme.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&forme, qztest::DelaiGardeMs));
    }
    QApplication& application = qztest::applicationWidgets();
    QWidget forme;
};

} // namespace

TEST(OLCheckBox, AutomaticSize)
{
    // The flags mark a radio button, a caption and word wrapping; the numbers are text width, line
    // height, wrapped height and current width. With a text 40 wide, a check box takes 40 + 25 =
    // 65 and a radio button 40 + 23 = 63. The height is max(11, line + 2) + 4, so a line of 14
    // gives 20 and one of 6 gives 15. Wrapped, it is the wrapped height plus 6: 42 + 6 = 48.
    struct Cas {
        const char* nom;
        TMesureCBRB m;
        QSize attendu;
    } cas[] = {
        {"check box, no caption", {false, false, false, 0, 14, 0, 93}, {13, 20}},
        {"radio, no caption", {true, false, false, 0, 14, 0, 93}, {23, 20}},
        {"check box, caption", {false, true, false, 40, 14, 0, 93}, {65, 20}},
        {"radio, caption", {true, true, false, 40, 14, 0, 93}, {63, 20}},
        {"small font: the box decides", {false, true, false, 40, 6, 0, 93}, {65, 15}},
        // Word-wrapped: the width stays, the height follows the wrapped text.
        {"check box, wrapped", {false, true, true, 300, 14, 42, 120}, {120, 48}},
        {"radio, wrapped", {true, true, true, 300, 14, 28, 120}, {120, 34}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(TailleAutoCBRB(c.m), c.attendu);
    }
    EXPECT_EQ(LargeurCoupure({false, true, true, 0, 14, 0, 120}), 120 - 11 - 12 - 2);
    EXPECT_EQ(LargeurCoupure({true, true, true, 0, 14, 0, 120}), 120 - 11 - 12);
}

TEST(OLCheckBox, FocusRectangle)
{
    // c = max(11, 14 + 2) + 4 = 20 in a 20-high control: 2 .. 8; content 65 - 5.
    EXPECT_EQ(RectangleFocusCBRB({false, true, false, 40, 14, 0, 93}, {65, 20}), QRect(QPoint(0, 2), QPoint(59, 17)));
    // A check box without caption: content 13 + 1.
    EXPECT_EQ(RectangleFocusCBRB({false, false, false, 0, 14, 0, 13}, {13, 20}), QRect(QPoint(0, 2), QPoint(13, 17)));
    // A control lower than c: from 1 to H - 1; a narrower one: its width - 5.
    EXPECT_EQ(RectangleFocusCBRB({true, true, false, 40, 14, 0, 30}, {30, 12}), QRect(QPoint(0, 1), QPoint(24, 10)));
}

TEST(OLCheckBox, StatesClicksAndTheThreeStateCycle)
{
    Fenetre f;
    TOLCustomCheckBox boite(&f.forme);
    boite.SetCaption(QStringLiteral("&Cocher"));
    std::vector<TCheckBoxState> etats;
    boite.OnClick = [&](QObject*) { etats.push_back(boite.State()); };
    f.Montrer();

    // Setting the state the box already has raises no OnClick. The handler reads State(), so the
    // list also proves that the new state is in place before the event.
    boite.SetChecked(false);
    EXPECT_TRUE(etats.empty());
    boite.SetState(cbGrayed);
    boite.SetChecked(true);
    EXPECT_EQ(etats, (std::vector<TCheckBoxState>{cbGrayed, cbChecked}));
    EXPECT_TRUE(boite.Checked());
    boite.CocherSansEvenement(false);
    EXPECT_EQ(etats.size(), 2u);
    EXPECT_EQ(boite.State(), cbUnchecked);
    EXPECT_FALSE(boite.Checked());

    etats.clear();
    boite.SetAllowGrayed(true);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(&boite, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(etats, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
    EXPECT_TRUE(boite.hasFocus());

    // Space and the accelerator; a disabled box does not move.
    etats.clear();
    boite.SetAllowGrayed(false);
    QTest::keyClick(&boite, Qt::Key_Space);
    EXPECT_EQ(etats, std::vector<TCheckBoxState>{cbChecked});
    // A sibling takes the focus first, so Alt+C has to find the box through the & in its caption.
    // The accelerator both toggles the box and brings the focus back to it.
    QWidget autre(&f.forme);
    autre.setFocusPolicy(Qt::StrongFocus);
    autre.show();
    autre.setFocus();
    QTest::keyClick(&autre, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(etats.back(), cbUnchecked);
    EXPECT_TRUE(boite.hasFocus());
    boite.setEnabled(false);
    QTest::mouseClick(&boite, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(etats.size(), 2u);
}

TEST(OLRadioButton, GroupsPerParentAndGroupeIndex)
{
    Fenetre f;
    QWidget panneau(&f.forme), autrePanneau(&f.forme);
    // a and b share a parent and a group index. The other two differ from them in one thing each,
    // the index or the parent, so checking a must leave both alone.
    TOLCustomRadioButton a(&panneau), b(&panneau), autreGroupe(&panneau), ailleurs(&autrePanneau);
    autreGroupe.SetGroupeIndex(1);
    int clics = 0;
    a.OnClick = [&](QObject*) { ++clics; };
    b.SetChecked(true);
    autreGroupe.SetChecked(true);
    ailleurs.SetChecked(true);
    f.Montrer();

    a.SetChecked(true);
    EXPECT_EQ(clics, 1);
    EXPECT_FALSE(b.Checked());
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(a.focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(autreGroupe.Checked());
    EXPECT_TRUE(ailleurs.Checked());

    // A click never unchecks; Space does nothing on a radio button.
    QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(a.Checked());
    EXPECT_EQ(clics, 1);
    QTest::keyClick(&a, Qt::Key_Space);
    EXPECT_TRUE(a.Checked());
    EXPECT_EQ(clics, 1);
    // Silently checked: the group is left as it is.
    b.CocherSansEvenement(true);
    EXPECT_TRUE(a.Checked());
}

TEST(OLCheckBox, AnEmptyCaptionedBoxSizesItselfTo13AndARadioButtonTo23)
{
    qztest::applicationWidgets();
    TOLCustomCheckBox boite;
    TOLCustomRadioButton radio;
    boite.ensurePolished();
    radio.ensurePolished();
    EXPECT_EQ(boite.width(), 13);
    EXPECT_EQ(radio.width(), 23);
    boite.SetCaption(QStringLiteral("Texte"));
    EXPECT_EQ(boite.width(), QFontMetrics(boite.font()).horizontalAdvance(QStringLiteral("Texte")) + 25);
}

TEST(OLGroupBox, BorderWidthAndEnabledState)
{
    // The first argument is kept when large enough and otherwise raised to a minimum that grows
    // with the third: 3 for 8, 7 for 20. SetBorderWidth(1) below gives 3 in the same way, with a
    // RayonCourbure of 8.
    EXPECT_EQ(LargeurBordureGroupe(0, 1, 8), 3);
    EXPECT_EQ(LargeurBordureGroupe(10, 1, 8), 10);
    EXPECT_EQ(LargeurBordureGroupe(2, 1, 20), 7);

    qztest::applicationWidgets();
    TOLCustomGroupBox groupe;
    EXPECT_EQ(groupe.BorderWidth(), 10);
    EXPECT_EQ(groupe.RayonCourbure(), 8);
    EXPECT_EQ(groupe.CoinsArrondis(), CoinsArrondisParDefaut);
    groupe.SetBorderWidth(1);
    EXPECT_EQ(groupe.BorderWidth(), 3);
    QWidget enfant(&groupe);
    int activations = 0;
    groupe.SetSurActivation([&](QWidget*) { ++activations; });
    groupe.SetEnabled(false);
    EXPECT_FALSE(enfant.isEnabled());
    EXPECT_EQ(activations, 0);
    groupe.SetEnabled(true);
    EXPECT_TRUE(enfant.isEnabled());
    EXPECT_EQ(activations, 1);
}

TEST(OLCheckBox, ScreenshotsInTheSkinsColours)
{
    Fenetre f;
    // The skin data is declared before the widgets that use it, so it outlives them. Only the
    // panel is handed it; the controls inside must still show its colours.
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TOLSkinPanel panneau(&f.forme);
    panneau.setGeometry(0, 0, 300, 200);
    panneau.SetOLSkinData(&donnees);
    TOLSkinGroupBox groupe(&panneau);
    groupe.setGeometry(5, 5, 290, 190);
    groupe.SetCaption(QStringLiteral("Options"));
    TOLSkinCheckBox coche(&groupe), cocheInactive(&groupe), grise(&groupe);
    coche.SetCaption(QStringLiteral("Coch\u00E9e"));
    coche.move(15, 30);
    coche.SetChecked(true);
    cocheInactive.SetCaption(QStringLiteral("Inactive"));
    cocheInactive.move(15, 55);
    cocheInactive.SetChecked(true);
    cocheInactive.setEnabled(false);
    grise.SetAllowGrayed(true);
    grise.SetCaption(QStringLiteral("Gris\u00E9e"));
    grise.move(15, 80);
    grise.SetState(cbGrayed);
    TOLSkinRadioButton radio(&groupe), radioInactif(&groupe);
    radio.SetCaption(QStringLiteral("Choix"));
    radio.move(150, 30);
    radio.SetChecked(true);
    // An index of its own keeps this button from excluding radio, which has the same parent: both
    // must stay checked for the pixel reads.
    radioInactif.SetGroupeIndex(2);
    radioInactif.SetCaption(QStringLiteral("Inactif"));
    radioInactif.move(150, 55);
    radioInactif.SetChecked(true);
    radioInactif.setEnabled(false);
    f.Montrer();
    coche.setFocus();
    const QImage image = qztest::capturer(f.forme, "OLCheckBox-olive");
    const TJeuxCouleurs& jeu = JeuCouleursOlive();
    const QPoint o = groupe.pos();
    // b is the top row of the 11-pixel box, centred in the automatic height: with a font height of
    // 14 it is (20 - 11) / 2 = 4. The box starts in column 1, so its centre is (6, b + 5).
    const int b = (QFontMetrics(coche.font()).height() + 6 - 11) / 2;
    auto px = [&](const QWidget& w, int x, int y) { return qztest::pixel(image, o.x() + w.x() + x, o.y() + w.y() + y); };
    // Box frame in the grey set's Nuance4, the mark in the skin's Nuance6, the disabled mark in Nuance4.
    EXPECT_EQ(px(coche, 1, b + 5), JeuCouleursGris().Nuance4);
    EXPECT_EQ(px(coche, 6, b + 5), jeu.Nuance6);
    EXPECT_EQ(px(coche, 2, b + 1), 0xFFFFFFu);
    EXPECT_EQ(px(cocheInactive, 6, b + 5), JeuCouleursGris().Nuance4);
    // The focused box's dotted rectangle runs along its top.
    int points = 0;
    // Row 0 lies above the focus rectangle, whose top is row 2, and serves as the background to
    // compare with. A minimum count is enough, since a dotted line leaves gaps.
    for (int x = 0; x < coche.width() - 5; ++x)
        points += px(coche, x, 2) != px(coche, x, 0);
    EXPECT_GT(points, 5);
    // The radio dot at the circle's centre.
    EXPECT_EQ(px(radio, 6, b + 5), jeu.Nuance6);
    EXPECT_EQ(px(radioInactif, 6, b + 5), JeuCouleursGris().Nuance4);
    // The group box's frame in the skin's Nuance4, down its left side.
    EXPECT_EQ(qztest::pixel(image, o.x(), o.y() + 100), jeu.Nuance4);
    // The top line runs from behind the caption; the top right corner is rounded.
    const QFontMetrics fm(groupe.font());
    const int haut = fm.height() / 2 + 3;
    EXPECT_EQ(qztest::pixel(image, o.x() + fm.horizontalAdvance(groupe.Caption()) + 3, o.y() + haut), jeu.Nuance4);
    EXPECT_NE(qztest::pixel(image, o.x() + 3, o.y() + haut), jeu.Nuance4);
    EXPECT_NE(qztest::pixel(image, o.x() + groupe.width() - 1, o.y() + haut), jeu.Nuance4);
    EXPECT_EQ(qztest::pixel(image, o.x() + groupe.width() - 1, o.y() + 100), jeu.Nuance4);
    // A greyed box holds both mark and box-fill pixels.
    bool marque = false, fond = false;
    for (int x = 3; x < 10; ++x) {
        marque |= px(grise, x, b + 5) == jeu.Nuance6;
        fond |= px(grise, x, b + 5) == 0xFFFFFFu;
    }
    EXPECT_TRUE(marque && fond);
}

// A plain radio button taking the focus from another plain one clicks
// itself; taking it from a skinned one, or from a plain one the focus left
// for another widget before, it does not.
TEST(OLRadioButton, TakingTheFocusFromAPlainRadioButtonClicksIt)
{
    Fenetre f;
    QWidget panneau(&f.forme);
    panneau.resize(300, 200);
    TOLCustomRadioButton a(&panneau), b(&panneau);
    TOLSkinRadioButton habille(&panneau);
    TOLCustomCheckBox coche(&panneau);
    // Separate group indexes keep the buttons from unchecking one another, so a false Checked() on
    // b means that no click took place, not that another button cleared it.
    b.SetGroupeIndex(1);
    habille.SetGroupeIndex(2);
    int clicsB = 0, clicsHabille = 0;
    b.OnClick = [&](QObject*) { ++clicsB; };
    habille.OnClick = [&](QObject*) { ++clicsHabille; };
    f.Montrer();

    a.setFocus();
    b.setFocus();
    EXPECT_TRUE(b.Checked()) << "from a plain radio button";
    EXPECT_EQ(clicsB, 1);
    b.CocherSansEvenement(false);
    habille.setFocus();
    EXPECT_TRUE(habille.Checked()) << "a skinned button takes the click too";
    EXPECT_EQ(clicsHabille, 1);
    b.setFocus();
    EXPECT_FALSE(b.Checked()) << "from a skinned radio button";
    a.setFocus();
    coche.setFocus();
    QCoreApplication::processEvents();
    b.setFocus();
    EXPECT_FALSE(b.Checked()) << "from a check box, after a plain radio button";
    EXPECT_EQ(clicsB, 1);
}

// Reading right to left, the box goes to the right edge and the caption
// before it, right-aligned; left to right, the box is at the left edge.
TEST(OLCheckBox, RightToLeftReadingMirrorsTheDrawing)
{
    Fenetre f;
    for (const bool radio : {false, true}) {
        for (const bool rtl : {false, true}) {
            SCOPED_TRACE(std::string(radio ? "radio" : "check box") + (rtl ? ", right to left" : ""));
            std::unique_ptr<TOLCustomCBRB> c;
            if (radio)
                c = std::make_unique<TOLCustomRadioButton>(&f.forme);
            else
                c = std::make_unique<TOLCustomCheckBox>(&f.forme);
            c->SetCaption(QStringLiteral("MMMM"));
            // With automatic sizing off the width stays 200. The box then starts at column 1, or
            // at 200 - 12 = 188 when mirrored, and its centre is at column 6 or 193.
            c->SetAutoSize(false);
            c->resize(200, 21);
            c->SetCouleurMarque(0x00FF00);
            c->SetChecked(true);
            c->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            EXPECT_EQ(c->LectureDroiteAGauche(), rtl);
            const QImage image = c->grab().toImage();
            const int haut = (QFontMetrics(c->font()).height() + 6 - 11) / 2;
            const int gauche = rtl ? c->width() - 12 : 1;
            // The mark at the box's centre, none where the box would be
            // the other way.
            EXPECT_EQ(image.pixelColor(gauche + 5, haut + 5), QColor(0, 255, 0));
            EXPECT_NE(image.pixelColor((rtl ? 1 : c->width() - 12) + 5, haut + 5), QColor(0, 255, 0));
            // The caption's ink lies in the half of the box, off the box.
            const QColor fond = image.pixelColor(c->width() / 2, 1);
            // Columns gauche - 1 to gauche + 12 are left out as the box. Elsewhere (x < half) !=
            // rtl picks the box's side: at width 200, x = 50 counts for encreCote left to right
            // and for encreAutre right to left.
            int encreCote = 0, encreAutre = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) != fond && (x < gauche - 1 || x > gauche + 12))
                        ++((x < c->width() / 2) != rtl ? encreCote : encreAutre);
            EXPECT_GT(encreCote, 0);
            EXPECT_EQ(encreAutre, 0);
        }
    }
}
