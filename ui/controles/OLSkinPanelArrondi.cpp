/*
 * A rounded panel that recolours itself at each palette change while it has skin data: the Window
 * colour becomes its background and the Shadow colour its border, the same for the active and
 * inactive border.
 */
#include "ui/controles/OLSkinPanelArrondi.h"

#include "ui/base/UtilitairesCouleur.h"

#include <QEvent>

TOLSkinPanelArrondi::TOLSkinPanelArrondi(QWidget* parent) : TOLCustomPanelArrondi(parent), TOLSkinnableControle(this)
{
    OLSkinInformations.SetRolesDuJeu({QPalette::Window, QPalette::Shadow});
    OLSkinInformations.SetPaletteDuJeu(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuPolissage |
                                            TOLCustomSkinnable::PrendreALAffichage);
}

void TOLSkinPanelArrondi::changeEvent(QEvent* e)
{
    // Without skin data, the panel keeps its own colours.
    if (e->type() == QEvent::PaletteChange && ADesSkinData()) {
        // The Active group is named so that a disabled panel or an inactive window still gets the
        // same colours.
        SetCouleur(DepuisQColor(palette().color(QPalette::Active, QPalette::Window)));
        const TColor bordure = DepuisQColor(palette().color(QPalette::Active, QPalette::Shadow));
        CouleurBordure().SetCouleurActive(bordure);
        CouleurBordure().SetCouleurInactive(bordure);
    }
    TOLCustomPanelArrondi::changeEvent(e);
}
