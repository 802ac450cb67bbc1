/*
 * Tests the frame, the panel, the text drawing helpers and the set of skinned controls. Skin data
 * is set on a container or given at construction, and frames and controls below it take their
 * colours from there, which the tests read back as properties or as pixels of a captured image.
 * The layout helpers are checked with tables of numbers and need no widget. The last test puts
 * every kind of control in one frame, in three columns of states, and moves the focus from row to
 * row between captures. Skin data is declared before the widgets that point to it, so that it
 * outlives them.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/base/CouleursSysteme.h"
#include "ui/base/OLDessinTexte.h"
#include "ui/controles/OLFrame.h"
#include "ui/style/OLbsSkinData.h"
#include "ui/controles/RynPanel.h"
#include "ui/controles/OLSkinCheckBox.h"
#include "ui/controles/OLSkinMemo.h"
#include "ui/controles/OLSkinRadioButton.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/controles/VCLBtns.h"

#include <QCursor>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A skinned container standing for a form that has skin data.
class Forme : public QWidget, public TOLSkinnableControle {
public:
    // QWidget is the first base and so already built when its pointer is handed to the skinnable
    // part.
    Forme() : TOLSkinnableControle(this) {}
};

} // namespace

TEST(OLFrame, ABareFrameIs320By240AndASkinnedOneAdoptsItsParentsSkin)
{
    qztest::applicationWidgets();
    TOLFrame nu;
    EXPECT_EQ(nu.size(), QSize(320, 240));

    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursIris());
    Forme forme;
    forme.SetOLSkinData(&donnees);
    // Lives outside the block below because the frame's destructor still writes to it, through
    // OnDestroy.
    std::vector<std::string> evenements;
    {
        TOLSkinFrame cadre;
        EXPECT_EQ(cadre.size(), QSize(320, 240));
        cadre.OnPostInitSkinData = [&](TOLbsSkinData* d) {
            evenements.push_back(d == &donnees ? "skin" : "autre skin");
        };
        cadre.OnShowingChanged = [&] { evenements.push_back(cadre.isVisible() ? "montre" : "cache"); };
        cadre.OnDestroy = [&] { evenements.push_back("detruit"); };
        EXPECT_FALSE(cadre.ADesSkinData());
        // Being given a skinned parent is enough for the frame to take its skin; no SetOLSkinData
        // call is made on it.
        cadre.setParent(&forme);
        EXPECT_EQ(cadre.OLSkinData(), &donnees);
        EXPECT_EQ(cadre.Color(), JeuCouleursIris().Nuance1);
        // isVisible() also requires the parent to be on screen, so the form is shown before the
        // frame.
        forme.show();
        cadre.show();
        cadre.hide();
    }
    EXPECT_EQ(evenements, (std::vector<std::string>{"skin", "montre", "cache", "detruit"}));

    // Given skin data at construction.
    TOLSkinFrame habille(nullptr, &donnees);
    EXPECT_EQ(habille.Color(), JeuCouleursIris().Nuance1);
    EXPECT_TRUE(habille.objectName().isEmpty());
}

TEST(RynPanel, AlignmentMarginsAndCaptionPlace)
{
    // The margin is the border width plus the bevel width once for each bevel that is not bvNone:
    // lowered and raised with 2 and 3 give 3 + 2 + 2 = 7, while two bvNone leave only the border,
    // 2.
    struct Cas {
        TBevelCut interieur, exterieur;
        int biseau, bordure, attendu;
    } cas[] = {{bvNone, bvRaised, 1, 0, 1}, {bvLowered, bvRaised, 2, 3, 7}, {bvNone, bvNone, 4, 2, 2},
               {bvRaised, bvNone, 3, 0, 3}};
    for (const Cas& c : cas)
        EXPECT_EQ(MargeAlignement(c.interieur, c.exterieur, c.biseau, c.bordure), c.attendu);
    // (top + bottom - h) / 2: (1 + 40 - 14) / 2 = 13.
    EXPECT_EQ(RectangleLegende(QRect(1, 1, 183, 39), 14), QRect(1, 13, 183, 14));
    // Too high a text keeps the rectangle.
    EXPECT_EQ(RectangleLegende(QRect(0, 0, 50, 10), 14), QRect(0, 0, 50, 10));
}

TEST(RynPanel, DisablingDisablesTheChildrenAndPaintsTheDisabledColour)
{
    qztest::applicationWidgets();
    TRynPanel panneau;
    EXPECT_EQ(panneau.size(), QSize(185, 41));
    panneau.SetColor(0x00CCEE);
    panneau.SetDisabledColor(0x998877);
    // The last two colours are those of the outer bevel, light then shadow; they are read back
    // below at columns 0 and 184, the panel's first and last.
    panneau.SetBevelColors(clWhite, clBtnShadow, 0x0000FF, 0x00FF00);
    QWidget enfant(&panneau);
    // Placed from x = 50, clear of the point (20, 20) where the panel's face is sampled.
    enfant.setGeometry(50, 5, 10, 10);
    panneau.show();
    QImage image = qztest::capturer(panneau, "RynPanel-enabled");
    // Raised outer bevel: light at top and left, shadow at bottom and right.
    EXPECT_EQ(qztest::pixel(image, 0, 20), 0x0000FFu);
    EXPECT_EQ(qztest::pixel(image, 184, 20), 0x00FF00u);
    EXPECT_EQ(qztest::pixel(image, 20, 20), 0x00CCEEu);
    std::vector<int> tailles;
    // Installed after the panel is shown, so only the resize to 100 at the end may be recorded;
    // enabling and disabling must not add an entry.
    panneau.OnPostResize = [&](QObject*) { tailles.push_back(panneau.width()); };
    // The panel's own SetEnabled, not Qt's setEnabled: it must reach the child as well as change
    // the colour painted.
    panneau.SetEnabled(false);
    EXPECT_FALSE(enfant.isEnabled());
    image = qztest::capturer(panneau, "RynPanel-disabled");
    EXPECT_EQ(qztest::pixel(image, 20, 20), 0x998877u);
    // clNone stands for no special colour: a disabled panel then keeps its normal face.
    panneau.SetDisabledColor(clNone);
    image = qztest::capturer(panneau, "RynPanel-disabled-none");
    EXPECT_EQ(qztest::pixel(image, 20, 20), 0x00CCEEu);
    panneau.SetEnabled(true);
    EXPECT_TRUE(enfant.isEnabled());
    panneau.resize(100, 41);
    EXPECT_EQ(tailles, std::vector<int>{100});
}

TEST(OLDessinTexte, CentredTextTooWideIsLeftAlignedThreePixelsIn)
{
    // The limit is the cell width less 3: a text of 47 still fits in 50 and stays centred, 48 does
    // not. Too wide a text gets 3 pixels taken off each side and loses DT_CENTER, unless
    // DT_WORDBREAK is set, since wrapped lines can still be centred. DT_RIGHT leaves the rectangle
    // alone.
    const QRect cellule(0, 0, 50, 16);
    struct Cas {
        int largeurTexte;
        unsigned drapeaux;
        QRect rectangle;
        unsigned attendus;
    } cas[] = {
        {40, DT_CENTER, cellule, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX},
        {47, DT_CENTER, cellule, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX},
        {48, DT_CENTER, cellule.adjusted(3, 0, -3, 0), DT_SINGLELINE | DT_NOPREFIX},
        {80, DT_CENTER | DT_WORDBREAK, cellule.adjusted(3, 0, -3, 0), DT_CENTER | DT_WORDBREAK | DT_NOPREFIX},
        {80, DT_RIGHT, cellule, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.largeurTexte);
        const TDessinTexte d = PreparerDessinTexte(c.largeurTexte, cellule, c.drapeaux);
        EXPECT_EQ(d.Rectangle, c.rectangle);
        EXPECT_EQ(d.Drapeaux, c.attendus);
    }

    // In a cell with margin 3 the text starts 3 pixels after the margin.
    qztest::applicationWidgets();
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter p(&image);
        p.setBrush(QColor(Qt::white));
        p.setPen(Qt::black);
        DessinerTexteCellule(p, QRect(0, 0, 60, 20), 3, DT_CENTER | DT_VCENTER,
                             QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMM"), 0);
    }
    int premiere = -1;
    // Scans column by column for the first dark pixel. The break leaves only the inner loop; the
    // test on premiere ends the outer one. With nothing drawn it stays at -1 and fails the check
    // below.
    for (int x = 0; x < 60 && premiere < 0; ++x)
        for (int y = 0; y < 20; ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                premiere = x;
                break;
            }
    EXPECT_GE(premiere, 6);
    // Margin 3 plus inset 3 gives 6; two more pixels allow for the blank space at the left of the
    // first glyph.
    EXPECT_LE(premiere, 8);
}

TEST(OLDessinTexte, CentredTextRectangle)
{
    struct Cas {
        QSize texte;
        bool actif;
        QRect attendu;
    } cas[] = {
        // Spare 100 - 40 - 4 = 56: 28 each side; heights 30 - 14 = 16: 8.
        {{40, 14}, false, QRect(28, 8, 44, 14)},
        // Active: (56 - 1) / 2 = 27, (16 - 1) / 2 = 7.
        {{40, 14}, true, QRect(27, 7, 46, 16)},
        // No spare: unchanged.
        {{98, 30}, false, QRect(0, 0, 100, 30)},
    };
    // The text width gets 4 pixels of padding, 40 + 4 = 44. The active rectangle is one pixel
    // larger on every side: columns 27 to 72 instead of 28 to 71. In the last case 100 - 98 - 4 is
    // negative, so the rectangle is returned as given.
    for (const Cas& c : cas)
        EXPECT_EQ(RectangleTexteCentre(QRect(0, 0, 100, 30), c.texte, c.actif), c.attendu);
}

TEST(OLDessinTexte, CustomColoursList)
{
    std::array<TColor, 16> couleurs{};
    auto lignes = ListeCouleursPersonnalisees(couleurs);
    ASSERT_EQ(lignes.size(), 16u);
    EXPECT_EQ(lignes.front(), "ColorA=000000");
    EXPECT_EQ(lignes.back(), "ColorP=000000");
    couleurs[1] = 0xABCDEF;
    // Values are padded to six hexadecimal digits but not cut: a seventh digit is kept.
    couleurs[2] = 0x1234567;
    lignes = ListeCouleursPersonnalisees(couleurs);
    EXPECT_EQ(lignes[1], "ColorB=abcdef");
    EXPECT_EQ(lignes[2], "ColorC=1234567");
}

// A skinned frame holding each control, enabled, disabled and focused.
TEST(OLFrame, EachControlEnabledDisabledAndFocused)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursMandarine());
    const TJeuxCouleurs& jeu = JeuCouleursMandarine();
    TOLSkinFrame cadre(nullptr, &donnees);
    cadre.resize(420, 330);
    const char* etats[] = {"Actif", "Inactif", "Focalis\xC3\xA9"};
    std::vector<TOLbsSkinButton*> boutons;
    std::vector<TOLbsSkinEdit*> champs;
    std::vector<TOLSkinCheckBox*> cases;
    std::vector<TOLSkinRadioButton*> radios;
    std::vector<TOLSkinMemo*> memos;
    // Columns start at 10, 145 and 280: enabled, disabled, and the one that will get the focus.
    // The frame is the parent of every control and deletes them; the vectors only keep pointers.
    for (int i = 0; i < 3; ++i) {
        const QString texte = QString::fromUtf8(etats[i]);
        const int x = 10 + i * 135;
        auto* b = new TOLbsSkinButton(&cadre);
        b->SetCaption(texte);
        b->move(x, 10);
        boutons.push_back(b);
        auto* e = new TOLbsSkinEdit(&cadre);
        e->setGeometry(x, 45, 125, 17);
        e->setText(texte);
        champs.push_back(e);
        auto* m = new TOLbsSkinPasswordEdit(&cadre);
        m->setGeometry(x, 70, 125, 17);
        m->setText(QStringLiteral("secret"));
        auto* c = new TOLSkinCheckBox(&cadre);
        c->SetCaption(texte);
        c->move(x, 95);
        c->SetChecked(true);
        cases.push_back(c);
        auto* r = new TOLSkinRadioButton(&cadre);
        // One group per column, so that checking a radio button does not uncheck the others.
        r->SetGroupeIndex(i);
        r->SetCaption(texte);
        r->move(x, 120);
        r->SetChecked(true);
        radios.push_back(r);
        auto* j = new TOLbsSkinGauge(&cadre);
        j->setGeometry(x, 150, 125, 17);
        j->SetValue(30 * (i + 1));
        auto* memo = new TOLSkinMemo(&cadre);
        memo->setGeometry(x, 175, 109, 60);
        memo->setPlainText(QStringLiteral("une\ndeux\ntrois\nquatre\ncinq"));
        auto* barre = new TOLbsSkinScrollBar(Qt::Vertical, &cadre);
        // The memo's 109 pixels and the bar's 16 fill the column's 125.
        barre->setGeometry(x + 109, 175, 16, 60);
        memo->SetVScrollBar(barre);
        memos.push_back(memo);
        auto* vitesse = new TRynSpeedButton(&cadre);
        vitesse->setGeometry(x, 245, 125, 26);
        vitesse->SetCaption(texte);
        auto* panneau = new TRynPanel(&cadre);
        panneau->setGeometry(x, 280, 125, 40);
        panneau->SetCaption(texte);
        // The list type is spelled out because the pointers have different classes. The panel is
        // left out of it and goes through its own SetEnabled below.
        if (i == 1)
            for (QWidget* w : std::initializer_list<QWidget*>{b, e, m, c, r, j, memo, barre, vitesse})
                w->setEnabled(false);
        if (i == 1)
            panneau->SetEnabled(false);
    }
    // Moves the pointer away from the controls, so that no hover look gets into the captures.
    QCursor::setPos(1900, 1000);
    cadre.show();
    cadre.activateWindow();
    // Keyboard focus, and the rectangle that shows it, need an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&cadre, qztest::DelaiGardeMs));

    // Reads a pixel by its position inside a control. Adding x() and y() is enough because the
    // controls are direct children of the captured frame.
    auto px = [](const QImage& image, const QWidget* w, int x, int y) { return qztest::pixel(image, w->x() + x, w->y() + y); };
    // Buttons: frames Nuance5 / Nuance4; the focused one's dotted rectangle
    // in the caption's colour.
    boutons[2]->setFocus();
    QImage image = qztest::capturer(cadre, "Controles-boutons");
    EXPECT_EQ(px(image, boutons[0], 0, 13), jeu.Nuance5);
    EXPECT_EQ(px(image, boutons[1], 0, 13), jeu.Nuance4);
    int pointsNoirs = 0;
    // Walks along row 2, where the focus rectangle's top side runs. It is dotted, so a minimum
    // number of black pixels is asked for, not an exact one.
    for (int x = 2; x < boutons[2]->width() - 2; ++x)
        pointsNoirs += px(image, boutons[2], x, 2) == 0u;
    EXPECT_GT(pointsNoirs, 10);
    // Edit fields: frames Nuance5 / Nuance4.
    champs[2]->setFocus();
    image = qztest::capturer(cadre, "Controles-champs");
    EXPECT_EQ(px(image, champs[0], 0, 8), jeu.Nuance5);
    EXPECT_EQ(px(image, champs[1], 0, 8), jeu.Nuance4);
    EXPECT_EQ(px(image, champs[2], 0, 8), jeu.Nuance5);
    // Check boxes and radio buttons: marks Nuance6, greyed when disabled; the focus rectangle.
    cases[2]->setFocus();
    image = qztest::capturer(cadre, "Controles-cases");
    // Top of an 11-pixel box centred in a control as high as its font plus 6; b + 5 is its middle
    // row. A font height of 16 would give (16 + 6 - 11) / 2 = 5, so row 10.
    const int b = (QFontMetrics(cases[0]->font()).height() + 6 - 11) / 2;
    EXPECT_EQ(px(image, cases[0], 6, b + 5), jeu.Nuance6);
    EXPECT_EQ(px(image, cases[1], 6, b + 5), JeuCouleursGris().Nuance4);
    EXPECT_EQ(px(image, radios[0], 6, b + 5), jeu.Nuance6);
    EXPECT_EQ(px(image, radios[1], 6, b + 5), JeuCouleursGris().Nuance4);
    int points = 0;
    // Compares with the same row of the unfocused box, so the rectangle is found without knowing
    // its colour.
    for (int x = 0; x < cases[2]->width() - 5; ++x)
        points += px(image, cases[2], x, 2) != px(image, cases[0], x, 2);
    EXPECT_GT(points, 5);
    // Memos framed in the grey set's Nuance4 whatever the skin.
    memos[2]->setFocus();
    image = qztest::capturer(cadre, "Controles");
    EXPECT_EQ(px(image, memos[0], 0, 30), JeuCouleursGris().Nuance4);
    EXPECT_EQ(px(image, memos[1], 0, 30), JeuCouleursGris().Nuance4);
    // The frame itself in Nuance1.
    EXPECT_EQ(qztest::pixel(image, 415, 5), jeu.Nuance1);
}
