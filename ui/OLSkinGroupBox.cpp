/*
 * Links a group box to its skin holder, which calls SurChangementSkin when new skin data arrives.
 */
#include "ui/OLSkinGroupBox.h"

#include "ui/OLbsSkinData.h"

TOLSkinGroupBox::TOLSkinGroupBox(QWidget* parent) : TOLCustomGroupBox(parent), TOLSkinnableControle(this)
{
    // Must precede InitialiserSkinData, which may find a parent's skin data at once and call this
    // function.
    SetSurChangementSkinData([this](TOLbsSkinData* d) { SurChangementSkin(d); });
    OLSkinInformations.SetSuivreJeuCouleurs(true);
    OLSkinInformations.SetPoliceDuSkin(4);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreALaPeinture |
                                            TOLCustomSkinnable::PrendreAuChangementDeParent);
    if (parent)
        OLSkinInformations.InitialiserSkinData();
}

void TOLSkinGroupBox::SurChangementSkin(TOLbsSkinData* donnees)
{
    if (!donnees)
        return;
    CouleurBordure().SetCouleurActive(donnees->SkinJeuxCouleurs().Nuance4);
}
