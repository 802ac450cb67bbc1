/*
 * Paints the panel's background, then its rounded outline, both over the full rectangle. The
 * colour is an optional value with the parent's palette as fallback, so the parent's colour is
 * read afresh at each paint until one is set. Resizing marks the outline for recalculation, and
 * the next paint hands region_ to the outline drawing.
 */
#include "ui/controles/OLPanelArrondi.h"

#include "ui/style/OLStyle.h"

#include <QPainter>
#include <QResizeEvent>

TOLCustomPanelArrondi::TOLCustomPanelArrondi(QWidget* parent) : QWidget(parent), TOLArrondiControle(this)
{
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(8);
    setFont(police);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    Arrondi.SetChargement(true);
    Arrondi.SetRayonCourbure(8);
    Arrondi.SetCoinsArrondis(CoinsArrondisParDefaut);
    Arrondi.SetParentRayonCourbure(true);
    Arrondi.SetParentCoinsArrondis(true);
    Arrondi.SetBordure(false);
    Arrondi.SetLargeurBordure(1);
    Arrondi.CouleurBordure().SetCouleurActive(CouleurJeu(JeuCouleursGris(), QPalette::Mid));
    Arrondi.CouleurBordure().SetCouleurInactive(CouleurJeu(JeuCouleursGris(), QPalette::Mid));
    Arrondi.SetARecalculer(true);
    Arrondi.SetChargement(false);
}

TColor TOLCustomPanelArrondi::Couleur() const
{
    if (couleur_)
        return *couleur_;
    const QWidget* p = parentWidget();
    return DepuisQColor((p ? p : this)->palette().color(QPalette::Window));
}

void TOLCustomPanelArrondi::SetCouleur(TColor c)
{
    couleur_ = c;
    update();
}

// Passing false when no colour was given freezes the one shown now, so later changes in the parent
// no longer reach the panel; a colour already given is kept.
void TOLCustomPanelArrondi::SetParentCouleur(bool valeur)
{
    if (valeur)
        couleur_.reset();
    else if (!couleur_)
        couleur_ = Couleur();
    update();
}

void TOLCustomPanelArrondi::PeindreFond(QPainter& peintre)
{
    peintre.fillRect(rect(), VersQColor(Couleur()));
}

void TOLCustomPanelArrondi::paintEvent(QPaintEvent*)
{
    QPainter peintre(this);
    PeindreFond(peintre);
    Arrondi.DessinerContour(true, peintre, rect(), region_);
}

void TOLCustomPanelArrondi::resizeEvent(QResizeEvent* evenement)
{
    Arrondi.SetARecalculer(true);
    QWidget::resizeEvent(evenement);
}
