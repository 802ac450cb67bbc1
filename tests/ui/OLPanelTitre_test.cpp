/*
 * Checks the title band and its skinned variants: where buttons, picture and caption land, how the
 * height follows the text, what a click calls, when the hint bubble shows and which colours the
 * skin gives. A setter is called and the layout is read straight back from the child controls, so
 * the expected numbers spell out the layout rules: margins and gaps of 8 pixels, buttons 18 wide.
 * Timer handlers are called directly instead of being waited for.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLPanelTitre.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/style/OLbsSkinData.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

TEST(PanelTitre, ButtonsFromTheRightCaptionInTheRest)
{
    qztest::applicationWidgets();
    TOLPanelTitre bande;
    bande.resize(300, 22);
    bande.SetBoutonFermer(true);
    bande.SetBoutonAide(true);
    bande.SetCaption("Connexion");
    // Counted from the right edge: 300 - 8 - 18 = 274 for the close button, then 274 - 8 - 18 =
    // 248 for help. The caption starts at the left margin and runs right up to the help button,
    // 248 - 8 = 240.
    EXPECT_EQ(bande.BoutonFermerControle()->geometry(), QRect(274, 2, 18, 18));
    EXPECT_EQ(bande.BoutonAideControle()->x(), 248);
    EXPECT_EQ(bande.LabelCaption()->x(), 8);
    EXPECT_EQ(bande.LabelCaption()->width(), 240);
    EXPECT_EQ(bande.LabelCaption()->y(), 4);

    // A picture moves the caption right of it.
    QImage image(18, 18, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    bande.SetImage(image);
    EXPECT_EQ(bande.ImageAffichee()->geometry(), QRect(8, 2, 18, 18));
    // 8 of margin, 18 of picture and 8 of gap put the caption at 34; its right end stays at 248,
    // so the width drops to 214.
    EXPECT_EQ(bande.LabelCaption()->x(), 34);
    EXPECT_EQ(bande.LabelCaption()->width(), 214);

    bande.SetVerticalAlignment(TAlignementVertical::Bas);
    EXPECT_EQ(bande.BoutonFermerControle()->y(), bande.height() - 20);
    bande.SetVerticalAlignment(TAlignementVertical::Centre);
    EXPECT_EQ(bande.BoutonFermerControle()->y(), (bande.height() - 18) / 2);
}

TEST(PanelTitre, HeightFollowsTheCaption)
{
    qztest::applicationWidgets();
    TOLPanelTitre bande;
    bande.resize(120, 30);
    std::vector<std::pair<int, int>> changements;
    bande.SurHauteurChange = [&](TOLCustomPanelTitre*, int ancienne, int nouvelle) {
        changements.emplace_back(ancienne, nouvelle);
    };
    bande.SetCaption("");
    // 22 pixels hold an 18-pixel button with 2 above and 2 below. The callback gets the old height
    // first, then the new one, and runs once for the change.
    EXPECT_EQ(bande.height(), 22);
    ASSERT_EQ(changements.size(), 1u);
    EXPECT_EQ(changements[0], std::make_pair(30, 22));

    changements.clear();
    bande.SetCaption("Une longue phrase qui se coupe sur trois lignes");
    // Three lines of 13 pixels (Arial 8 bold, the tests' metric-compatible
    // font): 47 high.
    const int ligne = 13;
    EXPECT_EQ(bande.LabelCaption()->height(), 3 * ligne);
    EXPECT_EQ(bande.height(), 3 * ligne + 8);
    ASSERT_EQ(changements.size(), 1u);
    EXPECT_EQ(changements[0], std::make_pair(22, 3 * ligne + 8));

    // Without auto height the band keeps its height.
    bande.SetVertAutoSize(false);
    bande.SetCaption("Court");
    EXPECT_EQ(bande.height(), 3 * ligne + 8);
    EXPECT_EQ(changements.size(), 1u);
}

TEST(PanelTitre, ToggleAndExtraButtons)
{
    qztest::applicationWidgets();
    TOLPanelTitre bande;
    bande.resize(300, 22);
    bande.SetBasculeCours(true);
    int bascules = 0;
    bande.OnBasculeCoursClick = [&] { ++bascules; };
    // isHidden is asked rather than isVisible: the band is never shown here, so isVisible would be
    // false for both buttons whatever the toggle did.
    EXPECT_FALSE(bande.BoutonCoursSelection()->isHidden());
    EXPECT_TRUE(bande.BoutonCoursTous()->isHidden());
    // The two toggle buttons take turns. A click on the shown one flips the state, hides it,
    // brings out the other and calls OnBasculeCoursClick, so two clicks count 2 and end where they
    // began.
    bande.BoutonCoursSelection()->Click();
    EXPECT_FALSE(bande.AfficherCoursSelection());
    EXPECT_TRUE(bande.BoutonCoursSelection()->isHidden());
    EXPECT_FALSE(bande.BoutonCoursTous()->isHidden());
    EXPECT_EQ(bande.BoutonCoursTous()->x(), 274);
    bande.BoutonCoursTous()->Click();
    EXPECT_TRUE(bande.AfficherCoursSelection());
    EXPECT_EQ(bascules, 2);
    bande.SetBasculeCours(false);
    EXPECT_EQ(bande.BoutonCoursSelection(), nullptr);

    // The first argument is a place counted from the right. 5 is past the end, so B goes last,
    // while 0 pushes C in front of the two others: C, A, B at 274, 248 and 222.
    auto* a = bande.AjouterBouton(-1, "A");
    auto* b = bande.AjouterBouton(5, "B");
    auto* premier = bande.AjouterBouton(0, "C");
    EXPECT_EQ(premier->x(), 274);
    EXPECT_EQ(a->x(), 248);
    EXPECT_EQ(b->x(), 222);
    bande.RetirerBouton("A");
    // An unknown name is ignored. Taking A out closes the gap, so B moves from 222 to 248 and its
    // pointer stays usable.
    bande.RetirerBouton("inconnu");
    EXPECT_EQ(bande.NombreBoutonsSupplementaires(), 2);
    EXPECT_EQ(bande.BoutonSupplementaire("A"), nullptr);
    EXPECT_EQ(b->x(), 248);
}

TEST(PanelTitre, ButtonEventsAndHelpHint)
{
    qztest::applicationWidgets();
    TOLPanelTitre bande;
    bande.resize(300, 22);
    bande.SetBoutonFermer(true);
    bande.SetBoutonAide(true);
    bande.SetBoutonConfiguration(true);
    std::string evenements;
    bande.OnFermerClick = [&] { evenements += "F"; };
    bande.OnAideClick = [&] { evenements += "A"; };
    bande.OnConfigurationClick = [&] { evenements += "C"; };
    bande.BoutonConfigurationControle()->Click();
    bande.BoutonAideControle()->Click();
    bande.BoutonFermerControle()->Click();
    EXPECT_EQ(evenements, "CAF");
    // The configuration button goes between close and help although it was switched on last, which
    // moves help from 248 to 222.
    EXPECT_EQ(bande.BoutonConfigurationControle()->x(), 248);
    EXPECT_EQ(bande.BoutonAideControle()->x(), 222);

    bande.SetHintBoutonAide("Aide de la fiche");
    EXPECT_EQ(bande.BoutonAideControle()->toolTip(), "Aide de la fiche");
    bande.SetIdentifiantAide("");
    EXPECT_TRUE(bande.BoutonAideControle()->toolTip().isEmpty());
    bande.SetBoutonConfigurationEnabled(false);
    EXPECT_FALSE(bande.BoutonConfigurationEnabled());
    bande.SetBoutonAide(false);
    EXPECT_EQ(bande.BoutonAideControle(), nullptr);
}

TEST(PanelTitre, OwnHintBubbleForTheButtonUnderTheMouse)
{
    qztest::applicationWidgets();
    TOLPanelTitre bande;
    bande.setGeometry(100, 100, 300, 22);
    bande.SetBoutonFermer(true);
    bande.SetBoutonAide(true);
    bande.SetHintBoutonAide("Aide");
    bande.show();

    const QPoint surAide(bande.BoutonAideControle()->geometry().center());
    // ControleSousSouris returns true when the control under the mouse changes. The help button
    // covers x 248 to 265, so its centre 256 enters it and 257, still inside, gives false; 150, at
    // the end, leaves the buttons and gives true again.
    EXPECT_TRUE(bande.ControleSousSouris(surAide.x(), surAide.y()));
    EXPECT_FALSE(bande.ControleSousSouris(surAide.x() + 1, surAide.y()));
    EXPECT_TRUE(bande.TimerHint().isActive());
    QCursor::setPos(bande.mapToGlobal(surAide));
    bande.SurTimerHint();
    ASSERT_NE(bande.BulleAffichee(), nullptr);
    EXPECT_EQ(bande.BulleAffichee()->Texte(), "Aide");
    EXPECT_TRUE(bande.TimerMasquage().isActive());
    bande.SurTimerMasquage();
    EXPECT_EQ(bande.BulleAffichee(), nullptr);

    // The close button has no hint: no bubble.
    const QPoint surFermer(bande.BoutonFermerControle()->geometry().center());
    EXPECT_TRUE(bande.ControleSousSouris(surFermer.x(), surFermer.y()));
    QCursor::setPos(bande.mapToGlobal(surFermer));
    bande.SurTimerHint();
    EXPECT_EQ(bande.BulleAffichee(), nullptr);
    // Leaving the buttons stops the timers.
    EXPECT_TRUE(bande.ControleSousSouris(150, 10));
    EXPECT_FALSE(bande.TimerHint().isActive());
}

TEST(PanelTitre, DisablingTheBandDisablesWhatItHolds)
{
    qztest::applicationWidgets();
    TOLPanelTitre bande;
    bande.resize(300, 22);
    bande.SetBoutonFermer(true);
    // saisie is on the stack with the band as parent, so it has to be declared after it: it is
    // destroyed first and leaves the parent's list, where the other order would have the parent
    // delete it.
    QLineEdit saisie(&bande);
    bande.setEnabled(false);
    EXPECT_EQ(bande.BoutonFermerControle()->NumeroEtat(), 1);
    EXPECT_FALSE(saisie.isEnabled());
    bande.setEnabled(true);
    EXPECT_EQ(bande.BoutonFermerControle()->NumeroEtat(), 0);
    EXPECT_TRUE(saisie.isEnabled());
}

TEST(PanelTitre, GradientAcrossTheBand)
{
    qztest::applicationWidgets();
    TOLPanelTitre bande;
    bande.resize(300, 30);
    bande.SetCaption("D\xE9grad\xE9");
    bande.SetBoutonFermer(true);
    bande.SetCouleurDebutDegrade(0x000080);
    bande.SetCouleurFinDegrade(0x800000);
    const QImage image = qztest::capturer(bande, "bande-titre-degrade");
    const auto degrade = TOLDessinerObjet::CouleursDegrade(300, {0x000080, 0x800000});
    // The points avoid what is drawn over the gradient: column 0 lies left of the caption, row 1
    // above the text and the button, column 299 right of the button, which ends at 291.
    // CouleursDegrade gives one colour per column, hence the 300.
    EXPECT_EQ(qztest::pixel(image, 0, 15), 0x000080u);
    EXPECT_EQ(qztest::pixel(image, 150, 1), degrade[150]);
    EXPECT_EQ(qztest::pixel(image, 299, 15), degrade[299]);
    EXPECT_EQ(bande.Caption(), "D\xE9grad\xE9");
}

TEST(SkinPanelTitre, ColoursFromTheSkinData)
{
    qztest::applicationWidgets();
    TOLbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs& j = JeuCouleursOlive();

    TOLSkinPanelTitre principal;
    principal.SetOLSkinData(&skin);
    EXPECT_EQ(principal.Couleur(), j.Nuance6);
    EXPECT_EQ(principal.CouleurDebutDegrade(), j.Nuance6);
    EXPECT_EQ(principal.CouleurFinDegrade(), j.Nuance4);
    EXPECT_TRUE(principal.font().bold());
    EXPECT_EQ(principal.CouleurPolice(), skin.Police(3).Couleur);
    EXPECT_FALSE(principal.ParentRayonCourbure());

    // A secondary band is flat.
    principal.SetTypeTitre(EnumTypeTitre::TT_Secondaire);
    EXPECT_EQ(principal.CouleurDebutDegrade(), j.Nuance4);
    EXPECT_EQ(principal.CouleurFinDegrade(), j.Nuance4);
    EXPECT_EQ(principal.Couleur(), j.Nuance4);

    TOLSkinPanelTitreDlg dialogue;
    EXPECT_FALSE(dialogue.Degrade());
    dialogue.SetOLSkinData(&skin);
    EXPECT_EQ(dialogue.Couleur(), j.Nuance6);
    dialogue.SetActive(false);
    EXPECT_EQ(dialogue.Couleur(), j.Nuance4);
    EXPECT_EQ(dialogue.CouleurFinDegrade(), j.Nuance4);

    // A new colour set repaints the band in it.
    skin.SetSkinJeuxCouleurs(JeuCouleursFraise());
    // dialogue is inactive at this point, so it takes Nuance4 of the new set, without a second
    // SetOLSkinData.
    EXPECT_EQ(dialogue.Couleur(), JeuCouleursFraise().Nuance4);
    dialogue.SetActive(true);
    dialogue.resize(200, 22);
    const QImage image = qztest::capturer(dialogue, "bande-dialogue-fraise");
    EXPECT_EQ(qztest::pixel(image, 100, 11), JeuCouleursFraise().Nuance6);
}

TEST(SkinPanelTitre, TakesItsParentsSkinDataWhenItPaints)
{
    qztest::applicationWidgets();
    TOLbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursIris());
    TOLSkinPanelTitre racine;
    racine.resize(300, 60);
    // A plain widget stands between the two bands, so the search has to climb past a parent with
    // no skin data. It happens at paint time: before the capture the inner band has none,
    // afterwards it holds its grandparent's pointer.
    QWidget milieu(&racine);
    milieu.setGeometry(0, 0, 300, 60);
    racine.SetOLSkinData(&skin);
    TOLSkinPanelTitre bande(&milieu);
    bande.setGeometry(0, 0, 200, 22);
    EXPECT_FALSE(bande.ADesSkinData());
    qztest::capturer(racine, "bande-skin-parent");
    EXPECT_EQ(bande.OLSkinData(), &skin);
    EXPECT_EQ(bande.Couleur(), JeuCouleursIris().Nuance6);
}
