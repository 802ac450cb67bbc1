#include "ui/OLSkinPanelArrondi.h"

#include "ui/OLbsSkinData.h"

TOLSkinPanelArrondi::TOLSkinPanelArrondi(QWidget* parent) : TOLCustomPanelArrondi(parent), TOLSkinnableControle(this)
{
    SetSurChangementSkinData([this](TOLbsSkinData* d) {
        suivi_.Suivre(this, d, [this, d] { SurChangementSkin(d); });
        SurChangementSkin(d);
    });
}

void TOLSkinPanelArrondi::SurChangementSkin(TOLbsSkinData* donnees)
{
    if (!donnees)
        return;
    const TJeuxCouleurs& jeu = donnees->SkinJeuxCouleurs();
    SetCouleur(jeu.Nuance1);
    CouleurBordure().SetCouleurActive(jeu.Nuance6);
    CouleurBordure().SetCouleurInactive(jeu.Nuance6);
    update();
}

void TOLSkinPanelArrondi::paintEvent(QPaintEvent* e)
{
    SkinDataPourPeindre();
    TOLCustomPanelArrondi::paintEvent(e);
}
