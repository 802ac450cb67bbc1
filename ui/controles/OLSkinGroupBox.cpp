/*
 * A group box whose border follows the skin: the constructor sets up the skin holder, and each
 * later palette change copies the active Mid colour into the border, provided skin data is
 * present.
 */
#include "ui/controles/OLSkinGroupBox.h"

#include "ui/base/UtilitairesCouleur.h"

#include <QEvent>

TOLSkinGroupBox::TOLSkinGroupBox(QWidget* parent) : TOLCustomGroupBox(parent), TOLSkinnableControle(this)
{
    OLSkinInformations.SetRolesDuJeu({QPalette::Mid});
    OLSkinInformations.SetPaletteDuJeu(true);
    OLSkinInformations.SetPoliceDuSkin(4);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuPolissage |
                                            TOLCustomSkinnable::PrendreAuChangementDeParent);
    // Built without a parent, the box takes its skin data later, at polishing or reparenting.
    if (parent)
        OLSkinInformations.InitialiserSkinData();
}

void TOLSkinGroupBox::changeEvent(QEvent* e)
{
    // Without skin data, the border keeps its own colour.
    if (e->type() == QEvent::PaletteChange && ADesSkinData())
        CouleurBordure().SetCouleurActive(DepuisQColor(palette().color(QPalette::Active, QPalette::Mid)));
    TOLCustomGroupBox::changeEvent(e);
}
