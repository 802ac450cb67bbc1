#include "ui/OLSkinCheckBox.h"

#include "ui/OLbsSkinData.h"
#include "ui/UtilitairesCouleur.h"

void AppliquerPoliceSkin(QWidget* controle, TOLbsSkinData* donnees, int numero)
{
    if (!donnees || numero >= donnees->NombrePolices())
        return;
    const TPoliceSkin& skin = donnees->Police(numero);
    QFont police = controle->font();
    police.setFamily(skin.Police.family());
    if (skin.Police.pointSize() > 0)
        police.setPointSize(skin.Police.pointSize());
    police.setBold(skin.Police.bold());
    police.setItalic(skin.Police.italic());
    police.setUnderline(skin.Police.underline());
    police.setStrikeOut(skin.Police.strikeOut());
    if (police != controle->font())
        controle->setFont(police);
    QPalette palette = controle->palette();
    if (palette.color(QPalette::WindowText) != VersQColor(skin.Couleur)) {
        palette.setColor(QPalette::WindowText, VersQColor(skin.Couleur));
        controle->setPalette(palette);
    }
}

TOLSkinCheckBox::TOLSkinCheckBox(QWidget* parent) : TOLCustomCheckBox(parent), TOLSkinnableControle(this)
{
    SetSurChangementSkinData([this](TOLbsSkinData* d) { SurChangementSkin(d); });
    OLSkinInformations.SetSuivreJeuCouleurs(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreALaPeinture);
}

void TOLSkinCheckBox::SurChangementSkin(TOLbsSkinData* donnees)
{
    if (!donnees)
        return;
    const TJeuxCouleurs& jeu = donnees->SkinJeuxCouleurs();
    if (!ParentColor())
        SetColor(jeu.Nuance1);
    SetCouleurMarque(jeu.Nuance6);
    SetCouleurFondEnfonce(jeu.Nuance4);
    if (UseSkinFont())
        AppliquerPoliceSkin(this, donnees, 1);
}
