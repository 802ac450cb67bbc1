#include "ui/OLSkinGroupBox.h"

#include "ui/OLSkinCheckBox.h"
#include "ui/OLbsSkinData.h"

#include <QEvent>

TOLSkinGroupBox::TOLSkinGroupBox(QWidget* parent) : TOLCustomGroupBox(parent), TOLSkinnableControle(this)
{
    SetSurChangementSkinData([this](TOLbsSkinData* d) {
        suivi_.Suivre(this, d, [this, d] { SurChangementSkin(d); });
        SurChangementSkin(d);
    });
    if (parent)
        OLSkinInformations.InitialiserSkinData();
}

void TOLSkinGroupBox::SurChangementSkin(TOLbsSkinData* donnees)
{
    if (!donnees)
        return;
    CouleurBordure().SetCouleurActive(donnees->SkinJeuxCouleurs().Nuance4);
    if (UseSkinFont())
        AppliquerPoliceSkin(this, donnees, 4);
}

void TOLSkinGroupBox::paintEvent(QPaintEvent* e)
{
    SkinDataPourPeindre();
    TOLCustomGroupBox::paintEvent(e);
}

bool TOLSkinGroupBox::event(QEvent* e)
{
    const bool resultat = TOLCustomGroupBox::event(e);
    if (e->type() == QEvent::ParentChange)
        OLSkinInformations.InitialiserSkinData();
    return resultat;
}
