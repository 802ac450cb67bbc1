/*
 * Colours title panels from the skin: background, gradient ends and font. The base class registers
 * the callback and copies fonts, while each derived class chooses shades and font in its
 * AppliquerSkin. Changing the title type or the active flag applies the skin again if there is
 * skin data.
 */
#include "ui/OLSkinPanelTitre.h"

#include "ui/OLbsSkinData.h"

#include <QPainter>

TOLSkinPanelTitreBase::TOLSkinPanelTitreBase(QWidget* parent)
    : TOLCustomPanelTitre(parent), TOLSkinnableControle(this)
{
    OLSkinInformations.SetSurChangementSkinData([this](TOLbsSkinData* s) { AppliquerSkin(s); });
    OLSkinInformations.SetSuivreJeuCouleurs(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreALaPeinture);
    Arrondi.SetParentRayonCourbure(false);
    Arrondi.SetParentCoinsArrondis(false);
}

void TOLSkinPanelTitreBase::PrendrePolice(int numero, bool avecCouleur)
{
    // Reads the holder's skin data, not AppliquerSkin's argument; the two agree in the callback
    // because SetOLSkinData stores the new pointer before calling it.
    TOLbsSkinData* s = OLSkinData();
    if (!s)
        return;
    const TPoliceSkin& source = s->Police(numero);
    // Starting from the panel's own font keeps the attributes that aren't copied below.
    QFont police = font();
    if (police.family() != source.Police.family())
        police.setFamily(source.Police.family());
    if (police.pointSize() != source.Police.pointSize())
        police.setPointSize(source.Police.pointSize());
    police.setBold(source.Police.bold());
    police.setItalic(source.Police.italic());
    police.setUnderline(source.Police.underline());
    police.setStrikeOut(source.Police.strikeOut());
    setFont(police);
    if (avecCouleur && CouleurPolice() != source.Couleur)
        SetCouleurPolice(source.Couleur);
}

TOLSkinPanelTitre::TOLSkinPanelTitre(QWidget* parent) : TOLSkinPanelTitreBase(parent) {}

void TOLSkinPanelTitre::SetTypeTitre(EnumTypeTitre valeur)
{
    typeTitre_ = valeur;
    // Before skin data arrives only the type is kept; the callback uses it later.
    if (OLSkinData())
        AppliquerSkin(OLSkinData());
}

void TOLSkinPanelTitre::AppliquerSkin(TOLbsSkinData* skinData)
{
    if (!skinData)
        return;
    const TJeuxCouleurs& j = skinData->SkinJeuxCouleurs();
    if (typeTitre_ == EnumTypeTitre::TT_Principal) {
        SetCouleur(j.Nuance6);
        SetCouleurDebutDegrade(j.Nuance6);
        SetCouleurFinDegrade(j.Nuance4);
        PrendrePolice(3, true);
    } else {
        SetCouleur(j.Nuance4);
        SetCouleurDebutDegrade(j.Nuance4);
        // Equal ends make the gradient a single colour.
        SetCouleurFinDegrade(j.Nuance4);
        PrendrePolice(5, true);
    }
}

TOLSkinPanelTitreDlg::TOLSkinPanelTitreDlg(QWidget* parent) : TOLSkinPanelTitreBase(parent)
{
    SetDegrade(false);
}

void TOLSkinPanelTitreDlg::SetActive(bool valeur)
{
    active_ = valeur;
    if (OLSkinData())
        AppliquerSkin(OLSkinData());
}

void TOLSkinPanelTitreDlg::AppliquerSkin(TOLbsSkinData* skinData)
{
    if (!skinData)
        return;
    const TJeuxCouleurs& j = skinData->SkinJeuxCouleurs();
    if (active_) {
        SetCouleur(j.Nuance6);
        PrendrePolice(3, true);
    } else {
        SetCouleur(j.Nuance4);
        PrendrePolice(6, false);
        // Font 6 comes without its colour: the text takes Nuance1, unless it already has the
        // colour of font 6.
        if (skinData->Police(6).Couleur != CouleurPolice())
            SetCouleurPolice(j.Nuance1);
    }
    // Must come after SetCouleur, since both ends copy the colour just chosen.
    SetCouleurDebutDegrade(Couleur());
    SetCouleurFinDegrade(Couleur());
}
