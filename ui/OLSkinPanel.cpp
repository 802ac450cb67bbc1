/*
 * Paints a plain panel in the skin's colour and offers hooks around skin changes, painting and
 * resizing. Skin data reaches SurChangementSkin, whose SetColor stores the colour for painting and
 * puts it in the palette.
 */
#include "ui/OLSkinPanel.h"

#include "ui/CouleursSysteme.h"
#include "ui/OLbsSkinData.h"
#include "ui/UtilitairesCouleur.h"

#include <QPainter>

TOLCustomSkinPanel::TOLCustomSkinPanel(QWidget* parent)
    : QWidget(parent), TOLSkinnableControle(this), transmetteur_(this), couleur_(clBtnFace)
{
    // Set before InitialiserSkinData, which can call it during construction.
    SetSurChangementSkinData([this](TOLbsSkinData* d) { SurChangementSkin(d); });
    OLSkinInformations.SetSuivreJeuCouleurs(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreALaPeinture |
                                            TOLCustomSkinnable::PrendreAuChangementDeParent);
    if (parent)
        OLSkinInformations.InitialiserSkinData();
}

void TOLCustomSkinPanel::SurChangementSkin(TOLbsSkinData* donnees)
{
    if (donnees)
        SetColor(donnees->SkinJeuxCouleurs().Nuance1);
    // Runs after SetColor, so a handler can replace the skin's colour.
    if (OnPostInitSkinData)
        OnPostInitSkinData(donnees);
}

void TOLCustomSkinPanel::SetColor(TColor c)
{
    couleur_ = c;
    // The children that take their parent's colour read it from the palette.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VersQColor(c));
    setPalette(palette);
    update();
}

void TOLCustomSkinPanel::SetEnabled(bool actif)
{
    setEnabled(actif);
    if (GestionActivation)
        Transmettre(actif);
}

void TOLCustomSkinPanel::paintEvent(QPaintEvent*)
{
    {
        // The block ends this painter before OnPaint runs, because a widget can have only one
        // active painter and the handler may open its own.
        QPainter p(this);
        p.fillRect(rect(), VersQColor(couleur_));
    }
    if (OnPaint)
        OnPaint(this);
}

void TOLCustomSkinPanel::resizeEvent(QResizeEvent* e)
{
    if (OnPreResize)
        OnPreResize(this);
    QWidget::resizeEvent(e);
    if (OnPostResize)
        OnPostResize(this);
}
