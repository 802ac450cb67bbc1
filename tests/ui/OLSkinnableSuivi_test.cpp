// What the holder of a skinned widget does on its own, when told to: follow
// the colour set of the skin data it holds, give the widget a palette of
// that set, and take its ancestors' skin data when the widget paints or
// moves to another parent.
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/OLConstantes.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLSkinnable.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

class Skinnable : public QWidget, public TOLSkinnableControle {
public:
    explicit Skinnable(QWidget* parent = nullptr) : QWidget(parent), TOLSkinnableControle(this)
    {
        SetSurChangementSkinData([this](TOLbsSkinData* d) { recues.push_back(d); });
    }
    std::vector<TOLbsSkinData*> recues;
};

} // namespace

TEST(SkinnableSuivi, TheColourSetIsFollowedWhileTheSkinDataAreHeld)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees, autres;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    autres.SetSkinJeuxCouleurs(JeuCouleursOlive());
    Skinnable suiveur, sourd;
    suiveur.OLSkinInformations.SetSuivreJeuCouleurs(true);
    suiveur.SetOLSkinData(&donnees);
    sourd.SetOLSkinData(&donnees);
    ASSERT_EQ(suiveur.recues.size(), 1u);

    donnees.SetSkinJeuxCouleurs(JeuCouleursGivre());
    ASSERT_EQ(suiveur.recues.size(), 2u);
    EXPECT_EQ(suiveur.recues.back(), &donnees);
    EXPECT_EQ(sourd.recues.size(), 1u);

    // Other skin data: only theirs are followed.
    suiveur.SetOLSkinData(&autres);
    ASSERT_EQ(suiveur.recues.size(), 3u);
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    EXPECT_EQ(suiveur.recues.size(), 3u);
    autres.SetSkinJeuxCouleurs(JeuCouleursGivre());
    EXPECT_EQ(suiveur.recues.size(), 4u);

    // Forgotten, with or without notice: nothing more is followed.
    suiveur.OublierSkinData(false);
    autres.SetSkinJeuxCouleurs(JeuCouleursOlive());
    EXPECT_EQ(suiveur.recues.size(), 4u);
    suiveur.SetOLSkinData(&autres);
    suiveur.OublierSkinData(true);
    autres.SetSkinJeuxCouleurs(JeuCouleursGivre());
    EXPECT_EQ(suiveur.recues.size(), 5u);
}

TEST(SkinnableSuivi, AWidgetTakesItsAncestorsSkinDataWhenItPaintsIfToldTo)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    Skinnable forme;
    forme.resize(40, 40);
    forme.SetOLSkinData(&donnees);
    QWidget intermediaire(&forme);
    intermediaire.resize(40, 40);
    // Made after the form got its skin data: the walk never reached them.
    Skinnable peintre(&intermediaire), autre(&intermediaire);
    peintre.resize(10, 10);
    autre.resize(10, 10);
    peintre.OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreALaPeinture);
    EXPECT_EQ(peintre.OLSkinData(), nullptr);

    forme.show();
    forme.grab();
    EXPECT_EQ(peintre.OLSkinData(), &donnees);
    EXPECT_EQ(peintre.recues, std::vector<TOLbsSkinData*>{&donnees});
    // Without being told, a widget keeps none (the skinned list stays in
    // its own colours so).
    EXPECT_EQ(autre.OLSkinData(), nullptr);
}

TEST(SkinnableSuivi, AWidgetTakesItsNewParentsSkinDataIfToldTo)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    Skinnable panneau;
    panneau.SetOLSkinData(&donnees);
    Skinnable deplace, autre;
    deplace.OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuChangementDeParent);

    deplace.setParent(&panneau);
    autre.setParent(&panneau);
    EXPECT_EQ(deplace.OLSkinData(), &donnees);
    EXPECT_EQ(autre.OLSkinData(), nullptr);
    // Skin data of its own are kept.
    TOLbsSkinData autres;
    Skinnable habille;
    habille.OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuChangementDeParent);
    habille.SetOLSkinData(&autres);
    habille.setParent(&panneau);
    EXPECT_EQ(habille.OLSkinData(), &autres);
}

TEST(SkinnableSuivi, AWidgetToldToCarriesItsColourSetInItsPalette)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    Skinnable controle, autre;
    controle.OLSkinInformations.SetPaletteDuJeu(true);
    const QPalette avant = autre.palette();

    controle.SetOLSkinData(&donnees);
    autre.SetOLSkinData(&donnees);
    EXPECT_EQ(controle.palette().color(QPalette::Window), VersQColor(JeuCouleursOlive().Nuance1));
    EXPECT_EQ(controle.palette().color(QPalette::Disabled, QPalette::Shadow), VersQColor(JeuCouleursOlive().Nuance6));
    EXPECT_EQ(JeuCouleursPalette(controle.palette()).Nuance7, JeuCouleursOlive().Nuance7);
    EXPECT_EQ(autre.palette(), avant);
    // Each change of set comes again, without the change handler unless
    // that is followed too.
    donnees.SetSkinJeuxCouleurs(JeuCouleursGivre());
    EXPECT_EQ(JeuCouleursPalette(controle.palette()).Nuance4, JeuCouleursGivre().Nuance4);
    EXPECT_EQ(controle.recues.size(), 1u);
}
