#include "ui/OLSkinRadioButton.h"

#include "ui/OLSkinCheckBox.h"
#include "ui/OLbsSkinData.h"

TOLSkinRadioButton::TOLSkinRadioButton(QWidget* parent) : TOLCustomRadioButton(parent), TOLSkinnableControle(this)
{
    SetSurChangementSkinData([this](TOLbsSkinData* d) { SurChangementSkin(d); });
    OLSkinInformations.SetSuivreJeuCouleurs(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreALaPeinture);
}

void TOLSkinRadioButton::SurChangementSkin(TOLbsSkinData* donnees)
{
    if (!donnees)
        return;
    const TJeuxCouleurs& jeu = donnees->SkinJeuxCouleurs();
    if (!ParentColor())
        SetColor(jeu.Nuance1);
    SetCouleurMarque(jeu.Nuance6);
    if (UseSkinFont())
        AppliquerPoliceSkin(this, donnees, 0);
}
