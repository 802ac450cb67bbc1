/*
 * Checks the skinned buttons, fields, gauge, scroll bars and panels at three levels. Tables of
 * cases cover the functions that compute widths, positions, glyph numbers and regions without a
 * window. Live controls then get simulated mouse and key events, and the tests count handler calls
 * and read back focus, position and pressed state. Last, captured pictures are compared with the
 * skin's shades at chosen pixels. Tests that depend on focus must call Fenetre::Montrer() before
 * they set it, since a widget gets real focus in an active window.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/base/CouleursSysteme.h"
#include "ui/base/ToucheDialogue.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLSkinPanel.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/controles/OLbsUtils.h"
#include "ui/style/OLbsSkinData.h"

#include <QAction>
#include <QCursor>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A window holding controls, shown and active so that focus is real.
struct Fenetre {
    Fenetre() { forme.resize(400, 200); }
    // Must stay above forme: members are built in the order of their declaration, and a QWidget
    // needs the application object to exist.
    QApplication& application = qztest::applicationWidgets();
    // The ASSERT returns from this function alone: if the window does not become active the test
    // is marked as failed but goes on, and later focus checks will fail as well.
    void Montrer()
    {
        // Parks the pointer near the bottom right of a 1920 x 1080 screen; left over a control, it
        // could give that control its hover look.
        QCursor::setPos(1900, 1000);
        forme.show();
        forme.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&forme, qztest::DelaiGardeMs));
    }
    QWidget forme;
};

// Separators become "-", so one list comparison checks the items, their order and their grouping.
QStringList Textes(QMenu* menu)
{
    QStringList textes;
    for (QAction* a : menu->actions())
        textes << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return textes;
}

// A text that is not in the menu records a failure besides returning false; without that, an
// EXPECT_FALSE on a misspelt or missing item would pass.
bool Actif(QMenu* menu, const QString& texte)
{
    for (QAction* a : menu->actions())
        if (a->text() == texte)
            return a->isEnabled();
    ADD_FAILURE() << "no item " << texte.toStdString();
    return false;
}

} // namespace

TEST(OLbsSkinCtrls, LargeurCharteTakesTheTextPlus30OrPast25CharactersPlus60AndAtLeast75)
{
    // The cases sit on both sides of each limit: 45 + 30 = 75 just reaches the minimum and 46 + 30
    // = 76 passes it; at the same 150 pixels, 25 characters give 150 + 30 = 180 and 26 give 150 +
    // 60 = 210.
    struct Cas {
        int largeur, caracteres, attendu;
    } cas[] = {{10, 2, 75}, {45, 10, 75}, {46, 10, 76}, {150, 25, 180}, {150, 26, 210}, {0, 0, 75}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.largeur);
        EXPECT_EQ(LargeurCharte(c.largeur, c.caracteres), c.attendu);
    }
}

TEST(OLbsSkinCtrls, AlignmentGroupsCloseUpOnTheSideOfTheChangedButton)
{
    // Each pair is a left edge and a width, and the result holds left edges alone.
    // Right-justified, places are worked out leftwards from the changed button: 160 - 75 = 85,
    // then 85 - 75 = 10. Left-justified, they go rightwards: 10 + 95 = 105, then 105 + 75 = 180.
    struct Cas {
        const char* nom;
        std::vector<TBoutonAligne> boutons;
        int celuiCi;
        TLeftRight alignement;
        std::vector<int> attendu;
    } cas[] = {
        // The middle one grew by 20 and already moved left: the left one follows, the right one stays.
        {"right, middle grew", {{100, 75}, {155, 95}, {250, 75}}, 1, taRightJustify, {80, 155, 250}},
        // Given in another order than their places: the result follows the input.
        {"right, any order", {{250, 75}, {155, 95}, {100, 75}}, 1, taRightJustify, {250, 155, 80}},
        // The rightmost changed: all the others close up on it.
        {"right, last", {{0, 75}, {70, 75}, {160, 90}}, 2, taRightJustify, {10, 85, 160}},
        // The first changed: nothing on its right side moves... but left-justified, those right of it follow.
        {"left, first grew", {{10, 95}, {85, 75}, {160, 75}}, 0, taLeftJustify, {10, 105, 180}},
        {"left, middle", {{10, 75}, {85, 100}, {160, 75}}, 1, taLeftJustify, {10, 85, 185}},
        {"alone", {{40, 75}}, 0, taRightJustify, {40}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(AlignerGroupeBoutons(c.boutons, c.celuiCi, c.alignement), c.attendu);
    }
}

TEST(OLbsSkinCtrls, GlyphPictureByState)
{
    // Pictures are numbered from 1: 2 for disabled, 3 for pressed, 4 for hovered. When the glyph
    // has fewer pictures than the number wanted, picture 1 is used, as for a hovered button with
    // three.
    struct Cas {
        bool presse, dessus, desactive;
        int n, attendu;
    } cas[] = {{true, true, false, 3, 3}, {true, true, false, 2, 1},  {false, true, false, 4, 4},
               {false, true, false, 3, 1}, {false, false, true, 2, 2}, {false, false, true, 1, 1},
               {false, false, false, 4, 1}};
    for (const Cas& c : cas)
        EXPECT_EQ(NumeroGlyphe(c.presse, c.dessus, c.desactive, c.n), c.attendu);
}

TEST(OLbsSkinCtrls, GlyphAndCaptionLayout)
{
    const QRect zone(0, 0, 100, 30);
    // Centred pair: 16 + 4 + 40 = 60, margin (100 - 60 + 1) / 2 = 20.
    auto d = DisposerGlypheTexte(zone, {16, 16}, {40, 14}, TButtonLayout::blGlyphLeft, -1, 4);
    // Each part is centred in height by itself: (30 - 16) / 2 = 7 for the glyph, (30 - 14) / 2 = 8
    // for the caption. The caption starts at 20 + 16 + 4 = 40.
    EXPECT_EQ(d.Glyphe, QPoint(20, 7));
    EXPECT_EQ(d.Texte, QRect(40, 8, 40, 14));
    d = DisposerGlypheTexte(zone, {16, 16}, {40, 14}, TButtonLayout::blGlyphRight, 5, 4);
    // A margin of 5 is counted from the right edge here: 100 - 5 - 16 = 79 for the glyph, then 79
    // - 4 - 40 = 35 for the caption.
    EXPECT_EQ(d.Glyphe, QPoint(79, 7));
    EXPECT_EQ(d.Texte.left(), 35);
    // No glyph: the caption alone is centred, spacing dropped.
    d = DisposerGlypheTexte(QRect(3, 3, 69, 20), {}, {40, 14}, TButtonLayout::blGlyphLeft, -1, 0);
    // (69 - 40 + 1) / 2 = 15 across and (20 - 14) / 2 = 3 down, both added to the zone's own
    // origin of (3, 3).
    EXPECT_EQ(d.Texte, QRect(3 + 15, 3 + 3, 40, 14));
}

TEST(OLbsSkinCtrls, InnerRectangleOfTheEntryPanel)
{
    const QRect client(0, 0, 100, 17);
    // The two-point QRect includes both corners, so the client area itself ends at (99, 16). Kind
    // 0 takes 2 pixels off the left and top; kind 1 takes 2 off the left and 1 off the top and
    // right; the unknown kind 7 leaves the area whole.
    EXPECT_EQ(TOLbsSkinPanelEdit::RectangleInterieur(client, 0), QRect(QPoint(2, 2), QPoint(99, 16)));
    EXPECT_EQ(TOLbsSkinPanelEdit::RectangleInterieur(client, 1), QRect(QPoint(2, 1), QPoint(98, 16)));
    EXPECT_EQ(TOLbsSkinPanelEdit::RectangleInterieur(client, 7), client);
}

TEST(OLbsSkinCtrls, SkinnedOutlineIsRoundedOnlyWithAFace)
{
    EXPECT_TRUE(RegionControleSkin(80, 17, false).isEmpty());
    // The corner pixels fall outside, while the top row is already inside at x = 3 and both side
    // edges are inside at mid-height.
    const QRegion r = RegionControleSkin(80, 17, true);
    EXPECT_FALSE(r.contains(QPoint(0, 0)));
    EXPECT_FALSE(r.contains(QPoint(79, 16)));
    EXPECT_TRUE(r.contains(QPoint(3, 0)));
    EXPECT_TRUE(r.contains(QPoint(0, 8)));
    EXPECT_TRUE(r.contains(QPoint(79, 8)));
}

TEST(OLbsSkinButton, CaptionsSetTheWidthAndRightJustifiedButtonsKeepTheirRightEdge)
{
    Fenetre f;
    TOLbsSkinButton b(&f.forme);
    // The right edge is at 200 + 100 = 300. The short caption shrinks the button to the minimum of
    // 75, so its left edge has to move to 225 to keep it.
    b.setGeometry(200, 10, 100, 26);
    b.SetCaption(QStringLiteral("OK"));
    EXPECT_EQ(b.width(), 75);
    EXPECT_EQ(b.x() + b.width(), 300);
    const QString longue = QStringLiteral("Vingt-six caract\u00E8res ici");
    // 24 characters here and two more below make 26, the first length that takes the wider margin
    // of 60. The ASSERT guards that count if the text is edited.
    ASSERT_EQ(longue.size(), 26 - 2);
    const QString vingtSix = longue + QStringLiteral("!!");
    b.SetCaption(vingtSix);
    EXPECT_EQ(b.width(), std::max(75, QFontMetrics(b.font()).horizontalAdvance(vingtSix) + 60));
    EXPECT_EQ(b.x() + b.width(), 300);

    // Without the rule the width stays.
    TOLbsSkinButton libre(&f.forme);
    // Switched off before the caption is set, because setting the caption is what applies the
    // width rule.
    libre.SetCharteGraphique(false);
    libre.setGeometry(0, 0, 120, 26);
    libre.SetCaption(QStringLiteral("OK"));
    EXPECT_EQ(libre.width(), 120);
}

TEST(OLbsSkinButton, LengtheningTheMiddleButtonOfAGroupMovesItAndTheLeftOne)
{
    Fenetre f;
    TOLbsSkinButton gauche(&f.forme), milieu(&f.forme), droite(&f.forme);
    int left = 100;
    // Each button joins the group last, once its caption and place are set, so the preparation
    // does not push its neighbours about. With widths of 75 the left edges are 100, 175 and 250.
    for (TOLbsSkinButton* b : {&gauche, &milieu, &droite}) {
        b->SetCaption(QStringLiteral("OK"));
        b->move(left, 150);
        left += 75;
        b->SetGroupeAlignementIndex(1);
    }
    ASSERT_EQ(droite.x(), 250);
    milieu.SetCaption(QStringLiteral("Un libell\u00E9 bien plus long"));
    const int largeur = milieu.width();
    // Without real growth the position checks below would hold even if nothing had moved.
    ASSERT_GT(largeur, 75);
    EXPECT_EQ(droite.x(), 250);
    // The middle button's right edge stays at 250 against the third one, and the first, still 75
    // wide, closes up on its new left edge.
    EXPECT_EQ(milieu.x(), 250 - largeur);
    EXPECT_EQ(gauche.x(), 250 - largeur - 75);
    // The alignment is given to the whole group.
    gauche.SetGroupeAlignement(taLeftJustify);
    EXPECT_EQ(droite.GroupeAlignement(), taLeftJustify);
}

TEST(OLbsSkinButton, GroupsTakeNoFocusAndRaiseEachOther)
{
    Fenetre f;
    TOLbsSkinButton a(&f.forme), b(&f.forme), autre(&f.forme);
    EXPECT_TRUE(a.CanFocused());
    // An index other than 0 puts a button in a group; a and b share one, autre is alone in
    // another.
    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    autre.SetGroupIndex(2);
    EXPECT_FALSE(a.CanFocused());
    EXPECT_EQ(a.focusPolicy(), Qt::NoFocus);
    a.SetDown(true);
    autre.SetDown(true);
    b.SetDown(true);
    // Setting b down raised a, the other member of group 1; autre stays down because group 2 is
    // separate.
    EXPECT_FALSE(a.Down());
    EXPECT_TRUE(b.Down());
    EXPECT_TRUE(autre.Down());

    // A grouped button clicks on the press; pressed again without AllowAllUp it stays down.
    int clics = 0;
    a.OnClick = [&](QObject*) { ++clics; };
    QTest::mouseClick(&a, Qt::LeftButton);
    EXPECT_EQ(clics, 1);
    EXPECT_TRUE(a.Down());
    EXPECT_FALSE(b.Down());
    QTest::mouseClick(&a, Qt::LeftButton);
    // The second press on a button already down changes nothing, so it does not count as a click
    // either.
    EXPECT_EQ(clics, 1);
    EXPECT_TRUE(a.Down());
    a.SetAllowAllUp(true);
    QTest::mouseClick(&a, Qt::LeftButton);
    // With AllowAllUp the same press raises the button and counts as a click, and group 1 is left
    // with no button down.
    EXPECT_EQ(clics, 2);
    EXPECT_FALSE(a.Down());
}

TEST(OLbsSkinButton, PressedAndReleasedOutsideDoesNotClickAndComesBackUp)
{
    Fenetre f;
    TOLbsSkinButton b(&f.forme);
    f.Montrer();
    int clics = 0;
    b.OnClick = [&](QObject*) { ++clics; };
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(b.Down());
    // The release is sent to the button although its point lies 20 pixels past the right edge, as
    // happens when the mouse is dragged off while held.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(b.width() + 20, 10));
    EXPECT_EQ(clics, 0);
    EXPECT_FALSE(b.Down());
    // A normal click afterwards shows that the abandoned press left nothing behind that blocks the
    // next one.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clics, 1);
    EXPECT_TRUE(b.hasFocus());
}

TEST(OLbsSkinButton, KeyboardDefaultCancelAndAccelerator)
{
    Fenetre f;
    QLineEdit champ(&f.forme);
    TOLbsSkinButton ok(&f.forme), annuler(&f.forme), autre(&f.forme);
    ok.SetCaption(QStringLiteral("&Valider"));
    ok.SetDefault(true);
    // The two buttons carry different results, so the value read from the window tells which of
    // them was clicked last.
    ok.SetModalResult(1);
    annuler.SetCaption(QStringLiteral("Annuler"));
    annuler.SetCancel(true);
    annuler.SetModalResult(2);
    autre.SetCaption(QStringLiteral("Autre"));
    int clicsOk = 0, clicsAnnuler = 0, clicsAutre = 0;
    ok.OnClick = [&](QObject*) { ++clicsOk; };
    annuler.OnClick = [&](QObject*) { ++clicsAnnuler; };
    autre.OnClick = [&](QObject*) { ++clicsAutre; };
    f.Montrer();
    champ.setFocus();
    ASSERT_TRUE(champ.hasFocus());

    // Enter in a field: the default button.
    QTest::keyClick(&champ, Qt::Key_Return);
    EXPECT_EQ(clicsOk, 1);
    // No modal loop is running here: the click leaves the button's result on its window, where it
    // can be read afterwards.
    EXPECT_EQ(ModalResultFenetre(&f.forme), 1);
    // Escape: the cancel button, but not with Shift held.
    QTest::keyClick(&champ, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(clicsAnnuler, 0);
    QTest::keyClick(&champ, Qt::Key_Escape);
    EXPECT_EQ(clicsAnnuler, 1);
    EXPECT_EQ(ModalResultFenetre(&f.forme), 2);
    // Focus on another button: it answers Enter itself, the default one no longer does.
    autre.setFocus();
    // The default role follows the focus from button to button. While autre has it, ok gives it up
    // although SetDefault(true) still stands, and gets it back when the focus goes to a control
    // that is not a button.
    EXPECT_TRUE(autre.ActifParDefaut());
    EXPECT_FALSE(ok.ActifParDefaut());
    QTest::keyClick(&autre, Qt::Key_Return);
    EXPECT_EQ(clicsAutre, 1);
    EXPECT_EQ(clicsOk, 1);
    // Space: down on the press, click on the release.
    QTest::keyPress(&autre, Qt::Key_Space);
    EXPECT_TRUE(autre.Down());
    QTest::keyRelease(&autre, Qt::Key_Space);
    EXPECT_FALSE(autre.Down());
    // One click from Enter and one from Space.
    EXPECT_EQ(clicsAutre, 2);
    // The accelerator letter left by the focused control focuses and clicks.
    QTest::keyClick(&autre, Qt::Key_V, Qt::AltModifier);
    // The first click came from Enter in the field, the second from Alt+V, the letter marked by &
    // in the caption.
    EXPECT_EQ(clicsOk, 2);
    EXPECT_TRUE(ok.hasFocus());
    // Back in the field the default button answers Enter again.
    champ.setFocus();
    EXPECT_TRUE(ok.ActifParDefaut());
}

TEST(OLbsSkinButton, ModalResultEndsAModalDialog)
{
    qztest::applicationWidgets();
    QDialog dialogue;
    TOLbsSkinButton oui(&dialogue);
    oui.SetModalResult(6);
    // exec() blocks until the dialog closes, so the click has to be queued beforehand; the zero
    // timer fires once the dialog's own event loop runs.
    QTimer::singleShot(0, &oui, [&] { QTest::mouseClick(&oui, Qt::LeftButton); });
    EXPECT_EQ(dialogue.exec(), 6);
}

TEST(OLbsSkinGauge, TheSkinnedBarIsRecolouredOncePerNewColour)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TOLbsSkinGauge jauge;
    jauge.setGeometry(0, 0, 100, 17);
    jauge.SetValue(100);
    jauge.SetOLCouleur(clRed); // nothing to recolour yet
    jauge.SetOLSkinData(&donnees);
    QImage image = qztest::capturer(jauge, "OLbsSkinGauge-red");
    // The bar picture, drawn in the skin's bar colour, was recoloured into red once.
    EXPECT_EQ(jauge.NombreRecolorations(), 1);
    // Value 100 fills the bar far enough for the middle of its 100 pixels to show the bar colour.
    EXPECT_EQ(qztest::pixel(image, 50, 8), clRed);
    jauge.SetOLCouleur(clRed);
    // Giving the colour the bar already has does not recolour it again.
    EXPECT_EQ(jauge.NombreRecolorations(), 1);
    jauge.SetOLCouleur(0x33FF33);
    // Read before the next capture, so the recolouring is done by SetOLCouleur itself and does not
    // wait for painting.
    EXPECT_EQ(jauge.NombreRecolorations(), 2);
    image = qztest::capturer(jauge, "OLbsSkinGauge-green");
    EXPECT_EQ(qztest::pixel(image, 50, 8), 0x33FF33u);
}

TEST(OLbsSkinEdit, EditMenuStates)
{
    qztest::applicationWidgets();
    // The state of the paste item depends on the clipboard, which the whole program shares, so the
    // test puts its own text there first.
    QGuiApplication::clipboard()->setText(QStringLiteral("presse-papiers"));
    TOLbsSkinEdit champ;
    QMenu* menu = champ.MenuParDefaut();
    EXPECT_EQ(Textes(menu), (QStringList{"Annuler", "-", "Couper", "Copier", "Coller", "Supprimer", "-",
                                          QString::fromUtf8("S\u00e9lectionner tout")}));
    // Empty: everything is already selected.
    EXPECT_FALSE(Actif(menu, QString::fromUtf8("S\u00e9lectionner tout")));
    EXPECT_TRUE(Actif(menu, "Coller"));
    champ.setText(QStringLiteral("abcdef"));
    champ.setSelection(1, 2);
    // Asked for again after the field has changed. Since the field ends with a single menu, a
    // pointer from an earlier call must not be relied on once a new one is made.
    menu = champ.MenuParDefaut();
    EXPECT_TRUE(Actif(menu, "Couper"));
    EXPECT_TRUE(Actif(menu, "Copier"));
    EXPECT_TRUE(Actif(menu, QString::fromUtf8("S\u00e9lectionner tout")));
    champ.selectAll();
    EXPECT_FALSE(Actif(champ.MenuParDefaut(), QString::fromUtf8("S\u00e9lectionner tout")));
    // Read-only: no cut, paste or delete whatever the selection and the clipboard hold.
    champ.SetReadOnly(true);
    menu = champ.MenuParDefaut();
    // All the text is selected and the clipboard is filled at this point, so read-only is what
    // disables these items; copying changes nothing in the field and stays possible.
    EXPECT_FALSE(Actif(menu, "Couper"));
    EXPECT_FALSE(Actif(menu, "Coller"));
    EXPECT_FALSE(Actif(menu, "Supprimer"));
    EXPECT_TRUE(Actif(menu, "Copier"));
    // One menu at a time.
    EXPECT_EQ(champ.findChildren<QMenu*>().size(), 1);
}

TEST(OLbsSkinEdit, LeavingTheFieldShowsTheStartOfItsText)
{
    Fenetre f;
    TOLbsSkinEdit champ(&f.forme);
    QLineEdit autre(&f.forme);
    autre.move(0, 40);
    champ.setText(QStringLiteral("un texte plus long que le champ, bien plus long"));
    f.Montrer();
    champ.setFocus();
    champ.end(false);
    // The cursor must first be away from 0, or the check after the focus change would prove
    // nothing.
    ASSERT_GT(champ.cursorPosition(), 0);
    autre.setFocus();
    EXPECT_EQ(champ.cursorPosition(), 0);
}

TEST(OLSkinPanel, TakesTheSkinColourFromItsParentAndPassesItsEnabledState)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursMenthe());
    TOLSkinPanel forme;
    forme.SetOLSkinData(&donnees);
    QWidget intermediaire(&forme);
    TOLbsSkinData* recue = nullptr;
    TOLSkinPanel panneau;
    panneau.OnPostInitSkinData = [&](TOLbsSkinData* d) { recue = d; };
    // The panel is built without a parent and gets its handler first, so that the handler is there
    // when this call finds the skin data. The search passes over the plain widget in between and
    // reaches forme.
    panneau.setParent(&intermediaire);
    EXPECT_EQ(recue, &donnees);
    EXPECT_EQ(panneau.Color(), JeuCouleursMenthe().Nuance1);

    QWidget enfant(&panneau);
    // Set before the panel is disabled, so that both changes of state below go through the panel's
    // own activation handling.
    panneau.GestionActivation = true;
    panneau.SetEnabled(false);
    EXPECT_FALSE(enfant.isEnabled());
    int activations = 0;
    panneau.SetSurActivation([&](QWidget*) { ++activations; });
    panneau.SetEnabled(true);
    EXPECT_TRUE(enfant.isEnabled());
    // The handler was set while the panel was disabled, so the one call counted is that of the
    // enabling.
    EXPECT_EQ(activations, 1);

    std::vector<std::string> ordre;
    panneau.OnPreResize = [&](QObject*) { ordre.push_back("pre"); };
    panneau.OnPostResize = [&](QObject*) { ordre.push_back("post"); };
    // Qt holds back the resize events of hidden widgets, so the window is shown first; the list is
    // then cleared of whatever the showing added.
    forme.show();
    ordre.clear();
    panneau.resize(50, 50);
    EXPECT_EQ(ordre, (std::vector<std::string>{"pre", "post"}));
}

// A panel of the skin's colour holding each control, enabled, disabled and focused.
TEST(OLbsSkinCtrls, ScreenshotsOfTheControlsInTheirStates)
{
    Fenetre f;
    // Declared above the panel and its controls so that it outlives them.
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TOLSkinPanel panneau(&f.forme);
    panneau.setGeometry(0, 0, 400, 200);
    // The panel has no children yet, so nothing is passed down by this call; the controls made
    // below get the skin data from the panel as their ancestor.
    panneau.SetOLSkinData(&donnees);
    TOLbsSkinButton actif(&panneau), inactif(&panneau), focalise(&panneau);
    actif.SetCaption(QStringLiteral("Actif"));
    inactif.SetCaption(QStringLiteral("Inactif"));
    focalise.SetCaption(QStringLiteral("Focalis\u00E9"));
    actif.move(10, 10);
    inactif.move(100, 10);
    focalise.move(190, 10);
    inactif.setEnabled(false);
    TOLbsSkinEdit champ(&panneau), champInactif(&panneau);
    champ.setGeometry(10, 50, 120, 17);
    champ.setText(QStringLiteral("Texte"));
    champInactif.setGeometry(140, 50, 120, 17);
    champInactif.setEnabled(false);
    TOLbsSkinGauge jauge(&panneau);
    jauge.setGeometry(10, 80, 200, 17);
    jauge.SetOLCouleur(clRed);
    jauge.SetValue(50);
    TOLbsSkinScrollBar barre(Qt::Vertical, &panneau), barreInactive(Qt::Vertical, &panneau);
    barre.setGeometry(300, 10, 16, 150);
    barre.SetMax(20);
    barre.SetPageSize(5);
    barreInactive.setGeometry(330, 10, 16, 150);
    barreInactive.setEnabled(false);
    TOLbsSkinPanelEdit panneauChamp(&panneau);
    panneauChamp.setGeometry(10, 110, 200, 17);
    // The same button without skin data: the plain look.
    QWidget nu(&f.forme);
    // Covers the lower part of the panel, being created after it, but is a child of the window and
    // not of the panel, so its buttons have no ancestor with skin data.
    nu.setGeometry(0, 150, 300, 50);
    TOLbsSkinButton plat(&nu), platFocalise(&nu), platInactif(&nu);
    plat.move(10, 10);
    platFocalise.move(100, 10);
    platInactif.move(190, 10);
    platInactif.SetCaption(QStringLiteral("Gris"));
    platInactif.setEnabled(false);
    f.Montrer();

    focalise.setFocus();
    QImage image = qztest::capturer(f.forme, "OLbsSkinCtrls-olive");
    const TJeuxCouleurs& jeu = JeuCouleursOlive();
    // Panel background, button frames: enabled Nuance5, disabled Nuance4, focused (pressed look off) Nuance5.
    EXPECT_EQ(qztest::pixel(image, 395, 5), jeu.Nuance1);
    // Row 13 keeps clear of the rounded corners, so x = 0 falls on the frame itself.
    EXPECT_EQ(qztest::pixel(image, actif.x(), actif.y() + 13), jeu.Nuance5);
    EXPECT_EQ(qztest::pixel(image, inactif.x(), inactif.y() + 13), jeu.Nuance4);
    EXPECT_EQ(qztest::pixel(image, inactif.x() + 2, inactif.y() + 13), jeu.Nuance1);
    EXPECT_EQ(qztest::pixel(image, focalise.x(), focalise.y() + 13), jeu.Nuance5);
    // The focused button's dotted focus rectangle, in the caption's colour
    // (seen on the face), runs along the text rectangle grown by 1; an
    // unfocused button has none.
    int points = 0, pointsSansFocus = 0;
    // Starts and stops 2 pixels short of the sides to leave the frame out. The number of dots
    // depends on the width of the caption, hence a lower bound and not an exact count.
    for (int x = 2; x < focalise.width() - 2; ++x) {
        points += qztest::pixel(image, focalise.x() + x, focalise.y() + 2) == clBlack;
        pointsSansFocus += qztest::pixel(image, actif.x() + x, actif.y() + 2) == clBlack;
    }
    EXPECT_GT(points, 10);
    EXPECT_EQ(pointsSansFocus, 0);
    // Field frames, gauge bar, scroll bars.
    EXPECT_EQ(qztest::pixel(image, champ.x(), champ.y() + 8), jeu.Nuance5);
    EXPECT_EQ(qztest::pixel(image, champInactif.x(), champInactif.y() + 8), jeu.Nuance4);
    // Red is the low byte and green the next one. At value 50 the bar fills half of its 200
    // pixels, so x = 50 is in the coloured part and x = 150 on the empty background.
    const unsigned barreRouge = qztest::pixel(image, jauge.x() + 50, jauge.y() + 8);
    EXPECT_GT(barreRouge & 0xFF, 200u);
    EXPECT_LT((barreRouge >> 8) & 0xFF, 60u);
    EXPECT_EQ(qztest::pixel(image, jauge.x() + 150, jauge.y() + 8), jeu.Nuance1);
    EXPECT_EQ(qztest::pixel(image, barreInactive.x() + 8, barreInactive.y() + 75), jeu.Nuance1);
    EXPECT_EQ(qztest::pixel(image, barreInactive.x(), barreInactive.y() + 75), jeu.Nuance4);
    EXPECT_EQ(qztest::pixel(image, panneauChamp.x() + 50, panneauChamp.y() + 8), jeu.Nuance1);

    // Plain look: frame clBtnShadow on clBtnFace; focused: navy frame on 0xD2BDB6; disabled caption in clBtnShadow.
    platFocalise.setFocus();
    image = qztest::capturer(f.forme, "OLbsSkinCtrls-plain");
    // The capture is of the whole window while the buttons' places are relative to nu, so its
    // origin has to be added: plat, at (10, 10) in nu, is at (10, 160) in the picture.
    const QPoint o = nu.pos();
    EXPECT_EQ(qztest::pixel(image, o.x() + plat.x(), o.y() + plat.y() + 5), clBtnShadow);
    EXPECT_EQ(qztest::pixel(image, o.x() + plat.x() + 5, o.y() + plat.y() + 5), clBtnFace);
    EXPECT_EQ(qztest::pixel(image, o.x() + platFocalise.x(), o.y() + platFocalise.y() + 5), 0x800000u);
    EXPECT_EQ(qztest::pixel(image, o.x() + platFocalise.x() + 5, o.y() + platFocalise.y() + 5), 0xD2BDB6u);
    bool gris = false;
    for (int y = 0; y < platInactif.height() && !gris; ++y)
        for (int x = 20; x < platInactif.width() - 20 && !gris; ++x)
            gris = qztest::pixel(image, o.x() + platInactif.x() + x, o.y() + platInactif.y() + y) == clBtnShadow;
    EXPECT_TRUE(gris);

    // Pressed: the plain pressed look.
    QTest::mousePress(&plat, Qt::LeftButton, {}, QPoint(5, 5));
    // This capture is of the button alone, so the coordinates below are its own, without the
    // offset of nu.
    image = qztest::capturer(plat, "OLbsSkinCtrls-plain-pressed");
    EXPECT_EQ(qztest::pixel(image, 0, 5), 0x800000u);
    EXPECT_EQ(qztest::pixel(image, 5, 5), 0xB59385u);
    QTest::mouseRelease(&plat, Qt::LeftButton, {}, QPoint(5, 5));
}

// A click runs the button's own handler when it has one, else its action;
// an action given to a button without glyph lends it its icon.
TEST(OLbsSkinButton, AClickRunsItsOwnHandlerElseItsAction)
{
    Fenetre f;
    struct Cas {
        const char* quoi;
        bool gestionnaire, action;
        int clics, declenchements;
    } cas[] = {
        {"handler and action", true, true, 1, 0},
        {"action alone", false, true, 0, 1},
        {"handler alone", true, false, 1, 0},
        {"neither", false, false, 0, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        TOLbsSkinButton b(&f.forme);
        // Declared after the button and so destroyed before it: at the end of each turn the button
        // outlives the action it was given.
        QAction action;
        int clics = 0, declenchements = 0;
        QObject::connect(&action, &QAction::triggered, [&] { ++declenchements; });
        if (c.gestionnaire)
            b.OnClick = [&](QObject*) { ++clics; };
        if (c.action)
            b.SetAction(&action);
        b.Click();
        EXPECT_EQ(clics, c.clics);
        EXPECT_EQ(declenchements, c.declenchements);
    }

    // The icon becomes the glyph of a button that has none, over magenta.
    QImage icone(12, 10, QImage::Format_ARGB32);
    // Only the left half of the top row is painted, which leaves (8, 5) transparent; that pixel
    // shows below which colour stands for transparency in the glyph.
    icone.fill(Qt::transparent);
    for (int x = 0; x < 6; ++x)
        icone.setPixelColor(x, 0, Qt::red);
    QAction action{QIcon(QPixmap::fromImage(icone)), QStringLiteral("Ouvrir")};
    TOLbsSkinButton sansGlyphe(&f.forme), avecGlyphe(&f.forme);
    QImage propre(8, 8, QImage::Format_RGB32);
    propre.fill(Qt::blue);
    // Set before the action is given, so that the test can show that a glyph already present is
    // kept.
    avecGlyphe.SetGlyph(propre);
    sansGlyphe.SetAction(&action);
    avecGlyphe.SetAction(&action);
    ASSERT_EQ(sansGlyphe.Glyph().size(), QSize(12, 10));
    EXPECT_EQ(sansGlyphe.Glyph().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(sansGlyphe.Glyph().pixelColor(8, 5), QColor(255, 0, 255));
    EXPECT_EQ(avecGlyphe.Glyph(), propre);
    {
        // Destroyed at the closing brace while the button still refers to it. The button must drop
        // the pointer by itself, or Action() would return a dangling one.
        QAction passagere;
        sansGlyphe.SetAction(&passagere);
    }
    EXPECT_EQ(sansGlyphe.Action(), nullptr) << "an action gone is forgotten";
    int clics = 0;
    sansGlyphe.OnClick = [&](QObject*) { ++clics; };
    sansGlyphe.Click();
    // The button still works once its action is gone.
    EXPECT_EQ(clics, 1);
}
