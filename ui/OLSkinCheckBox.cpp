/*
 * Configures the check box's skin holder once, in the constructor, including the parent search
 * when painting.
 */
#include "ui/OLSkinCheckBox.h"

TOLSkinCheckBox::TOLSkinCheckBox(QWidget* parent) : TOLCustomCheckBox(parent), TOLSkinnableControle(this)
{
    OLSkinInformations.SetPaletteDuJeu(true);
    OLSkinInformations.SetPoliceDuSkin(1);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreALaPeinture);
}
