/*
 * Title bands coloured from their palette. The base class sets up the skin holder and, on a
 * palette change, calls PrendreCouleurs, which each band implements for its current look. Changing
 * the look selects the matching skin font and, when skin data is present, applies the colours at
 * once; otherwise they wait for a palette change.
 */
#include "ui/controles/OLSkinPanelTitre.h"

#include "ui/style/OLbsSkinData.h"

#include <QEvent>
#include <QPainter>

TOLSkinPanelTitreBase::TOLSkinPanelTitreBase(QWidget* parent)
    : TOLCustomPanelTitre(parent), TOLSkinnableControle(this)
{
    OLSkinInformations.SetRolesDuJeu({QPalette::Mid, QPalette::Shadow});
    OLSkinInformations.SetPaletteDuJeu(true);
    OLSkinInformations.SetPoliceDuSkin(3);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreALaPeinture);
    Arrondi.SetParentRayonCourbure(false);
    Arrondi.SetParentCoinsArrondis(false);
}

// Does nothing without skin data. It starts from the band's current font, so attributes not copied
// here, such as letter spacing, are kept.
void TOLSkinPanelTitreBase::PrendrePolice(int numero, bool avecCouleur)
{
    TOLbsSkinData* s = OLSkinData();
    if (!s)
        return;
    const TPoliceSkin& source = s->Police(numero);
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

void TOLSkinPanelTitreBase::changeEvent(QEvent* evenement)
{
    TOLCustomPanelTitre::changeEvent(evenement);
    // Without skin data, the band keeps its own colours. The look may set
    // the caption's colour, a palette change of its own: taken once.
    if (evenement->type() == QEvent::PaletteChange && ADesSkinData() && !enCouleurs_) {
        enCouleurs_ = true;
        PrendreCouleurs();
        enCouleurs_ = false;
    }
}

TOLSkinPanelTitre::TOLSkinPanelTitre(QWidget* parent) : TOLSkinPanelTitreBase(parent) {}

void TOLSkinPanelTitre::SetTypeTitre(EnumTypeTitre valeur)
{
    typeTitre_ = valeur;
    OLSkinInformations.SetPoliceDuSkin(valeur == EnumTypeTitre::TT_Principal ? 3 : 5);
    if (ADesSkinData())
        PrendreCouleurs();
}

void TOLSkinPanelTitre::PrendreCouleurs()
{
    const TColor ombre = DepuisQColor(palette().color(QPalette::Active, QPalette::Shadow));
    const TColor moyen = DepuisQColor(palette().color(QPalette::Active, QPalette::Mid));
    const bool principal = typeTitre_ == EnumTypeTitre::TT_Principal;
    SetCouleur(principal ? ombre : moyen);
    SetCouleurDebutDegrade(principal ? ombre : moyen);
    SetCouleurFinDegrade(moyen);
}

TOLSkinPanelTitreDlg::TOLSkinPanelTitreDlg(QWidget* parent) : TOLSkinPanelTitreBase(parent)
{
    // Replaces the two roles set by the base constructor, adding Window for the caption of the
    // inactive look.
    OLSkinInformations.SetRolesDuJeu({QPalette::Window, QPalette::Mid, QPalette::Shadow});
    SetDegrade(false);
}

void TOLSkinPanelTitreDlg::SetActive(bool valeur)
{
    active_ = valeur;
    // The inactive look takes font 6 without its colour (PrendreCouleurs).
    OLSkinInformations.SetPoliceDuSkin(valeur ? 3 : -1);
    if (ADesSkinData())
        PrendreCouleurs();
}

// Both callers test ADesSkinData() first; a new caller must do the same, since the inactive branch
// dereferences OLSkinData() untested.
void TOLSkinPanelTitreDlg::PrendreCouleurs()
{
    // A copy, because setting the font or the caption's colour below can change the band's own
    // palette while colours are still being read.
    const QPalette p = palette();
    if (active_) {
        SetCouleur(DepuisQColor(p.color(QPalette::Active, QPalette::Shadow)));
    } else {
        SetCouleur(DepuisQColor(p.color(QPalette::Active, QPalette::Mid)));
        PrendrePolice(6, false);
        if (OLSkinData()->Police(6).Couleur != CouleurPolice())
            SetCouleurPolice(DepuisQColor(p.color(QPalette::Active, QPalette::Window)));
    }
    // Both ends are read back from the band's colour, so this has to come after SetCouleur.
    SetCouleurDebutDegrade(Couleur());
    SetCouleurFinDegrade(Couleur());
}
