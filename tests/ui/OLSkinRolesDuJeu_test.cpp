// A container's holder gives it only some roles of the colour-set palette;
// the containers read their colours from those roles when their palette
// changes, without a change handler.
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/OLConstantes.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLSkinGroupBox.h"
#include "ui/controles/OLSkinPanelArrondi.h"
#include "ui/style/OLbsSkinData.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class ConteneurRoles : public QWidget, public TOLSkinnableControle {
public:
    explicit ConteneurRoles(QWidget* parent = nullptr) : QWidget(parent), TOLSkinnableControle(this) {}
};

TColor Role(const QWidget& w, QPalette::ColorRole role) { return DepuisQColor(w.palette().color(role)); }

} // namespace

TEST(SkinRolesDuJeu, OnlyTheGivenRolesAreTakenAndTheOthersStayInherited)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    QWidget parent;
    QPalette rouge = parent.palette();
    rouge.setColor(QPalette::Window, Qt::red);
    rouge.setColor(QPalette::Shadow, Qt::red);
    parent.setPalette(rouge);
    ConteneurRoles conteneur(&parent), complet(&parent);
    QWidget enfant(&conteneur);
    conteneur.OLSkinInformations.SetRolesDuJeu({QPalette::Mid});
    conteneur.OLSkinInformations.SetPaletteDuJeu(true);
    complet.OLSkinInformations.SetPaletteDuJeu(true);
    conteneur.SetOLSkinData(&donnees);
    complet.SetOLSkinData(&donnees);

    EXPECT_EQ(Role(conteneur, QPalette::Mid), JeuCouleursOlive().Nuance4);
    EXPECT_EQ(Role(enfant, QPalette::Mid), JeuCouleursOlive().Nuance4);
    EXPECT_EQ(Role(conteneur, QPalette::Window), 0x0000FFu) << "the parent's";
    EXPECT_EQ(Role(enfant, QPalette::Shadow), 0x0000FFu) << "the parent's";
    EXPECT_EQ(DepuisQColor(conteneur.palette().color(QPalette::Disabled, QPalette::Mid)), JeuCouleursOlive().Nuance4);
    // Without roles given, all seven.
    EXPECT_EQ(Role(complet, QPalette::Window), JeuCouleursOlive().Nuance1);
    EXPECT_EQ(Role(complet, QPalette::Shadow), JeuCouleursOlive().Nuance6);

    // A change of set reaches the role; the parent's later colours still
    // reach the roles not taken.
    donnees.SetSkinJeuxCouleurs(JeuCouleursGivre());
    EXPECT_EQ(Role(enfant, QPalette::Mid), JeuCouleursGivre().Nuance4);
    rouge.setColor(QPalette::Window, Qt::green);
    parent.setPalette(rouge);
    EXPECT_EQ(Role(enfant, QPalette::Window), 0x00FF00u);
    EXPECT_EQ(Role(conteneur, QPalette::Mid), JeuCouleursGivre().Nuance4);
}

// The skinned group box and rounded panel take their border and colour
// from the roles given, at each skin data and change of set, and keep
// their own without skin data.
TEST(SkinRolesDuJeu, TheSkinnedContainersTakeTheirColoursFromTheirRoles)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees, autres;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    autres.SetSkinJeuxCouleurs(JeuCouleursFraise());
    QWidget parent;
    QPalette rouge = parent.palette();
    rouge.setColor(QPalette::Window, Qt::red);
    parent.setPalette(rouge);
    TOLSkinGroupBox groupe(&parent);
    TOLSkinPanelArrondi panneau(&parent);
    QWidget dansLePanneau(&panneau);
    const TColor bordureGroupe = groupe.CouleurBordure().CouleurActive();
    const TColor bordurePanneau = panneau.CouleurBordure().CouleurActive();

    // A palette change without skin data leaves their colours.
    rouge.setColor(QPalette::Mid, Qt::blue);
    rouge.setColor(QPalette::Shadow, Qt::blue);
    parent.setPalette(rouge);
    EXPECT_EQ(groupe.CouleurBordure().CouleurActive(), bordureGroupe);
    EXPECT_EQ(panneau.CouleurBordure().CouleurActive(), bordurePanneau);
    EXPECT_TRUE(panneau.ParentCouleur());

    for (TOLbsSkinData* d : {&donnees, &autres}) {
        const TJeuxCouleurs& jeu = d->SkinJeuxCouleurs();
        SCOPED_TRACE(jeu.Nom);
        groupe.SetOLSkinData(d);
        panneau.SetOLSkinData(d);
        EXPECT_EQ(groupe.CouleurBordure().CouleurActive(), jeu.Nuance4);
        EXPECT_EQ(Role(groupe, QPalette::Window), 0x0000FFu) << "the group box fills with its parent's colour";
        EXPECT_EQ(panneau.Couleur(), jeu.Nuance1);
        EXPECT_EQ(panneau.CouleurBordure().CouleurActive(), jeu.Nuance6);
        EXPECT_EQ(panneau.CouleurBordure().CouleurInactive(), jeu.Nuance6);
        EXPECT_EQ(Role(dansLePanneau, QPalette::Window), jeu.Nuance1) << "the panel's children see its colour";
    }
    autres.SetSkinJeuxCouleurs(JeuCouleursGivre());
    EXPECT_EQ(groupe.CouleurBordure().CouleurActive(), JeuCouleursGivre().Nuance4);
    EXPECT_EQ(panneau.Couleur(), JeuCouleursGivre().Nuance1);
    EXPECT_EQ(panneau.CouleurBordure().CouleurActive(), JeuCouleursGivre().Nuance6);
}
