/*
 * Only sets options on the skin holder; painting and clicking stay those of the base class.
 */
#include "ui/OLSkinRadioButton.h"

TOLSkinRadioButton::TOLSkinRadioButton(QWidget* parent) : TOLCustomRadioButton(parent), TOLSkinnableControle(this)
{
    OLSkinInformations.SetPaletteDuJeu(true);
    OLSkinInformations.SetPoliceDuSkin(0);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreALaPeinture);
}
