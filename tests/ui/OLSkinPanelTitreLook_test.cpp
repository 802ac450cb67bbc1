// The title bands take their colours from their palette and their skin font
// by look: the font chosen by the look stays with it when the skin data or
// their colour set change.
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/style/OLbsSkinData.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Fonts 3, 5 and 6 told apart by their size and colour.
void DistinguerPolices(TOLbsSkinData& donnees)
{
    donnees.Police(3).Police.setPointSize(11);
    donnees.Police(3).Couleur = 0x0000FF;
    donnees.Police(5).Police.setPointSize(13);
    donnees.Police(5).Couleur = 0x00FF00;
    donnees.Police(6).Police.setPointSize(15);
    donnees.Police(6).Couleur = 0xFF0000;
}

} // namespace

TEST(SkinPanelTitreLook, TheMainBandsFontFollowsItsKindThroughSkinChanges)
{
    qztest::applicationWidgets();
    TOLbsSkinData olive, givre;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    givre.SetSkinJeuxCouleurs(JeuCouleursGivre());
    DistinguerPolices(olive);
    DistinguerPolices(givre);

    // The kind chosen before any skin data.
    TOLSkinPanelTitre bande;
    bande.SetTypeTitre(EnumTypeTitre::TT_Secondaire);
    bande.SetOLSkinData(&olive);
    EXPECT_EQ(bande.font().pointSize(), 13);
    EXPECT_EQ(bande.CouleurPolice(), 0x00FF00u);
    EXPECT_EQ(bande.Couleur(), JeuCouleursOlive().Nuance4);

    // A change of set keeps the secondary font and takes the new colours.
    olive.SetSkinJeuxCouleurs(JeuCouleursFraise());
    EXPECT_EQ(bande.font().pointSize(), 13);
    EXPECT_EQ(bande.Couleur(), JeuCouleursFraise().Nuance4);
    EXPECT_EQ(bande.CouleurDebutDegrade(), JeuCouleursFraise().Nuance4);

    // Back to the main kind, then other skin data.
    bande.SetTypeTitre(EnumTypeTitre::TT_Principal);
    EXPECT_EQ(bande.font().pointSize(), 11);
    EXPECT_EQ(bande.CouleurPolice(), 0x0000FFu);
    EXPECT_EQ(bande.Couleur(), JeuCouleursFraise().Nuance6);
    bande.SetOLSkinData(&givre);
    EXPECT_EQ(bande.font().pointSize(), 11);
    EXPECT_EQ(bande.Couleur(), JeuCouleursGivre().Nuance6);
    EXPECT_EQ(bande.CouleurDebutDegrade(), JeuCouleursGivre().Nuance6);
    EXPECT_EQ(bande.CouleurFinDegrade(), JeuCouleursGivre().Nuance4);
}

TEST(SkinPanelTitreLook, TheInactiveDialogBandKeepsFontSixAndItsTextColourThroughAChangeOfSet)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    DistinguerPolices(donnees);
    TOLSkinPanelTitreDlg bande;
    bande.SetOLSkinData(&donnees);
    EXPECT_EQ(bande.font().pointSize(), 11);
    EXPECT_EQ(bande.CouleurPolice(), 0x0000FFu);

    // Font 6 without its colour: the text in Nuance1.
    bande.SetActive(false);
    EXPECT_EQ(bande.font().pointSize(), 15);
    EXPECT_EQ(bande.CouleurPolice(), JeuCouleursOlive().Nuance1);
    donnees.SetSkinJeuxCouleurs(JeuCouleursGivre());
    EXPECT_EQ(bande.font().pointSize(), 15);
    EXPECT_EQ(bande.CouleurPolice(), JeuCouleursGivre().Nuance1);
    EXPECT_EQ(bande.Couleur(), JeuCouleursGivre().Nuance4);

    // Font 6's colour stays when the text already has it.
    bande.SetCouleurPolice(0xFF0000);
    donnees.SetSkinJeuxCouleurs(JeuCouleursFraise());
    EXPECT_EQ(bande.CouleurPolice(), 0xFF0000u);
    EXPECT_EQ(bande.Couleur(), JeuCouleursFraise().Nuance4);

    bande.SetActive(true);
    EXPECT_EQ(bande.font().pointSize(), 11);
    EXPECT_EQ(bande.CouleurPolice(), 0x0000FFu);
    EXPECT_EQ(bande.Couleur(), JeuCouleursFraise().Nuance6);
}

TEST(SkinPanelTitreLook, ABandWithoutSkinDataKeepsItsColoursUnderAParentsPalette)
{
    qztest::applicationWidgets();
    QWidget parent;
    TOLSkinPanelTitre bande(&parent);
    const TColor couleur = bande.Couleur();
    const TColor fin = bande.CouleurFinDegrade();
    QPalette p = parent.palette();
    p.setColor(QPalette::Shadow, Qt::red);
    p.setColor(QPalette::Mid, Qt::green);
    parent.setPalette(p);
    ASSERT_EQ(bande.palette().color(QPalette::Mid), QColor(Qt::green));
    EXPECT_EQ(bande.Couleur(), couleur);
    EXPECT_EQ(bande.CouleurFinDegrade(), fin);
}
