/*
 * Checks by captured pixels that a rounded panel created without skin data has its parent frame's
 * once painted, and that a later change of colour set recolours it. The frame holds the skin data;
 * the panel and a button are its children, and each capture is compared with the shades of the set
 * then in force.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLFrame.h"
#include "ui/controles/OLSkinPanelArrondi.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLbsSkinData.h"

#include <gtest/gtest.h>

TEST(OLSkinPanelArrondi, TakesItsParentsSkinAtItsFirstPaintAndFollowsTheSet)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TOLSkinFrame forme(nullptr, &donnees);
    forme.resize(200, 120);
    TOLSkinPanelArrondi panneau;
    // The panel is declared after the frame, so it is destroyed first and the frame never tries to
    // delete a stack object.
    panneau.setParent(&forme);
    panneau.setGeometry(10, 10, 150, 80);
    panneau.SetBordure(true);
    TOLbsSkinButton bouton(&forme);
    bouton.move(10, 92);
    // Having the frame as parent is not enough: the panel is still without skin data until it is
    // painted.
    EXPECT_FALSE(panneau.ADesSkinData());
    forme.show();
    QImage image = qztest::capturer(forme, "OLSkinPanelArrondi-olive");
    EXPECT_EQ(panneau.OLSkinData(), &donnees);
    // Background Nuance1 inside, border Nuance6 down the left side.
    EXPECT_EQ(qztest::pixel(image, 10 + 75, 10 + 40), JeuCouleursOlive().Nuance1);
    EXPECT_EQ(qztest::pixel(image, 10, 10 + 40), JeuCouleursOlive().Nuance6);
    EXPECT_EQ(qztest::pixel(image, bouton.x(), bouton.y() + 10), JeuCouleursOlive().Nuance5);

    // A new colour set: background and border at once, the frame and the button too.
    donnees.SetSkinJeuxCouleurs(JeuCouleursFraise());
    image = qztest::capturer(forme, "OLSkinPanelArrondi-fraise");
    EXPECT_EQ(qztest::pixel(image, 10 + 75, 10 + 40), JeuCouleursFraise().Nuance1);
    EXPECT_EQ(qztest::pixel(image, 10, 10 + 40), JeuCouleursFraise().Nuance6);
    // This point lies right of the panel, which ends before x = 160, so it shows the frame's own
    // background.
    EXPECT_EQ(qztest::pixel(image, 195, 5), JeuCouleursFraise().Nuance1);
    EXPECT_EQ(qztest::pixel(image, bouton.x(), bouton.y() + 10), JeuCouleursFraise().Nuance5);
}
