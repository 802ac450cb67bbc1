/*
 * Passes the skin's shades to a rounded panel through the holder's callback; the constructor
 * itself looks for no parent skin data.
 */
#include "ui/OLSkinPanelArrondi.h"

#include "ui/OLbsSkinData.h"

TOLSkinPanelArrondi::TOLSkinPanelArrondi(QWidget* parent) : TOLCustomPanelArrondi(parent), TOLSkinnableControle(this)
{
    SetSurChangementSkinData([this](TOLbsSkinData* d) { SurChangementSkin(d); });
    OLSkinInformations.SetSuivreJeuCouleurs(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreALaPeinture);
}

void TOLSkinPanelArrondi::SurChangementSkin(TOLbsSkinData* donnees)
{
    if (!donnees)
        return;
    const TJeuxCouleurs& jeu = donnees->SkinJeuxCouleurs();
    SetCouleur(jeu.Nuance1);
    // Both states get one shade, so the border looks the same active or inactive.
    CouleurBordure().SetCouleurActive(jeu.Nuance6);
    CouleurBordure().SetCouleurInactive(jeu.Nuance6);
    update();
}
