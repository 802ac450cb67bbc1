// The skinned panel and frame take their colour from the Window role their
// holder gives them: it follows the colour set, an ancestor's palette does
// not reach it, and their users hear of new skin data after it is taken.
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/OLConstantes.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLFrame.h"
#include "ui/controles/OLSkinPanel.h"
#include "ui/style/OLbsSkinData.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct Conteneur {
    const char* nom;
    std::function<QWidget*(QWidget*)> creer;
    std::function<TColor(QWidget*)> couleur;
    std::function<TSurChangementSkinData&(QWidget*)> postInit;
    std::function<TOLSkinnableControle*(QWidget*)> skinnable;
};

QPalette paletteFenetre(TColor fond)
{
    QPalette p;
    p.setColor(QPalette::Window, VersQColor(fond));
    return p;
}

} // namespace

TEST(OLSkinCouleurPalette, PanelAndFrameFollowTheColourSetAndKeepItUnderAnAncestorsPalette)
{
    qztest::applicationWidgets();
    const Conteneur cas[] = {
        {"panneau", [](QWidget* p) -> QWidget* { return new TOLSkinPanel(p); },
         [](QWidget* w) { return static_cast<TOLSkinPanel*>(w)->Color(); },
         [](QWidget* w) -> TSurChangementSkinData& { return static_cast<TOLSkinPanel*>(w)->OnPostInitSkinData; },
         [](QWidget* w) -> TOLSkinnableControle* { return static_cast<TOLSkinPanel*>(w); }},
        {"cadre", [](QWidget* p) -> QWidget* { return new TOLSkinFrame(p); },
         [](QWidget* w) { return static_cast<TOLSkinFrame*>(w)->Color(); },
         [](QWidget* w) -> TSurChangementSkinData& { return static_cast<TOLSkinFrame*>(w)->OnPostInitSkinData; },
         [](QWidget* w) -> TOLSkinnableControle* { return static_cast<TOLSkinFrame*>(w); }},
    };
    for (const Conteneur& c : cas) {
        SCOPED_TRACE(c.nom);
        TOLbsSkinData donnees;
        donnees.SetSkinJeuxCouleurs(JeuCouleursMenthe());
        QWidget fenetre;
        QWidget* conteneur = c.creer(&fenetre);
        QWidget enfant(conteneur);
        std::vector<TColor> entendues;
        c.postInit(conteneur) = [&](TOLbsSkinData* d) {
            EXPECT_EQ(d, &donnees);
            // Heard after the colour is taken.
            entendues.push_back(c.couleur(conteneur));
        };

        // Without skin data, an ancestor's palette leaves the colour alone.
        const TColor propre = c.couleur(conteneur);
        fenetre.setPalette(paletteFenetre(0x123456));
        EXPECT_EQ(c.couleur(conteneur), propre);

        c.skinnable(conteneur)->SetOLSkinData(&donnees);
        EXPECT_EQ(c.couleur(conteneur), JeuCouleursMenthe().Nuance1);
        // The children read the container's colour from their palette.
        EXPECT_EQ(enfant.palette().color(QPalette::Window), VersQColor(JeuCouleursMenthe().Nuance1));

        // The window's palette changes: the container keeps the set's colour.
        fenetre.setPalette(paletteFenetre(0x654321));
        EXPECT_EQ(c.couleur(conteneur), JeuCouleursMenthe().Nuance1);
        EXPECT_EQ(enfant.palette().color(QPalette::Window), VersQColor(JeuCouleursMenthe().Nuance1));

        // A new colour set recolours it, and its users hear of it again.
        donnees.SetSkinJeuxCouleurs(JeuCouleursFraise());
        EXPECT_EQ(c.couleur(conteneur), JeuCouleursFraise().Nuance1);
        EXPECT_EQ(entendues, (std::vector<TColor>{JeuCouleursMenthe().Nuance1, JeuCouleursFraise().Nuance1}));
    }
}
