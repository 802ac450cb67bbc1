/*
 * A filled panel whose colour comes from SetColor or, with skin data, from the Window role of its
 * palette. Both routes store it in couleur_, which paintEvent uses for the fill. Callbacks run
 * before and after the base resize handling, and after the painting.
 */
#include "ui/controles/OLSkinPanel.h"

#include "ui/base/CouleursSysteme.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QEvent>
#include <QPainter>

TOLCustomSkinPanel::TOLCustomSkinPanel(QWidget* parent)
    : QWidget(parent), TOLSkinnableControle(this),
      OnPostInitSkinData(OLSkinInformations.GestionnaireSurChangement()), transmetteur_(this), couleur_(clBtnFace)
{
    OLSkinInformations.SetRolesDuJeu({QPalette::Window});
    OLSkinInformations.SetPaletteDuJeu(true);
    OLSkinInformations.SetSuivreJeuCouleurs(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuPolissage |
                                            TOLCustomSkinnable::PrendreAuChangementDeParent);
    if (parent)
        OLSkinInformations.InitialiserSkinData();
}

void TOLCustomSkinPanel::changeEvent(QEvent* e)
{
    // Without skin data, the panel keeps its own colour.
    if (e->type() == QEvent::PaletteChange && ADesSkinData()) {
        couleur_ = DepuisQColor(palette().color(QPalette::Active, QPalette::Window));
        update();
    }
    QWidget::changeEvent(e);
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
    // Qt's own setEnabled() called directly changes the panel's state without going through
    // Transmettre.
    setEnabled(actif);
    if (GestionActivation)
        Transmettre(actif);
}

void TOLCustomSkinPanel::paintEvent(QPaintEvent*)
{
    {
        // The painter's scope closes before OnPaint runs, because Qt allows one active painter per
        // widget and a handler may open its own.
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
