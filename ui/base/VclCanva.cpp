/*
 * Sizes a page preview on screen and keeps the scale between printer dots and preview pixels, in
 * percent. Setters that change a value call Recalculer, which converts the printer's page to
 * screen size, applies either the zoom or a fit to the available space, resizes the image and
 * derives the scale from the result. For the printer itself the scale is fixed at 100 and the
 * preview is left alone.
 */
#include "ui/base/VclCanva.h"

#include "ui/base/VclPrint.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cmath>

TRynCanvasDestination::TRynCanvasDestination(TRynPrinter* printer) : printer_(printer) {}

void TRynCanvasDestination::SetSurImprimante(bool v)
{
    if (v != surImprimante_) {
        surImprimante_ = v;
        Recalculer();
    }
}

void TRynCanvasDestination::SetSurEmail(bool v)
{
    if (v != surEmail_) {
        surEmail_ = v;
        Recalculer();
    }
}

void TRynCanvasDestination::SetAvecZoom(bool v)
{
    if (v != avecZoom_) {
        avecZoom_ = v;
        Recalculer();
    }
}

void TRynCanvasDestination::SetPleinePage(bool v)
{
    if (v != pleinePage_) {
        pleinePage_ = v;
        Recalculer();
    }
}

void TRynCanvasDestination::SetZoom(int v)
{
    if (v != zoom_) {
        zoom_ = v;
        Recalculer();
    }
}

void TRynCanvasDestination::AttacherApercu(QLabel* image, QWidget* ajustement)
{
    // Only stores the widgets; the image keeps its size until Recalculer runs.
    image_ = image;
    ajustement_ = ajustement;
}

void TRynCanvasDestination::Recalculer()
{
    if (surImprimante_) {
        echelle_ = 100;
        return;
    }
    if (!image_)
        return;
    if (!ajustement_) {
        echelle_ = 100;
        zoom_ = 100;
        return;
    }
    // Page size and resolution are kept once read; emptying PageImprimante makes the next
    // calculation ask the printer again.
    if (PageImprimante.isEmpty() || ResolutionImprimante <= 0) {
        TRynPrinter& p = printer_ ? *printer_ : Printer();
        PageImprimante = QSize(p.PageWidth(), p.PageHeight());
        ResolutionImprimante = p.Resolution();
    }
    // The page at the screen's 96 dots per inch.
    const double largeurEcran = PageImprimante.width() * 96.0 / ResolutionImprimante;
    const double hauteurEcran = PageImprimante.height() * 96.0 / ResolutionImprimante;
    double facteur;
    if (avecZoom_) {
        facteur = zoom_ / 100.0;
    } else {
        const QSize place = ajustement_->contentsRect().size();
        const int barre = QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
        facteur = pleinePage_ ? std::min(place.width() / largeurEcran, place.height() / hauteurEcran)
                              : (place.width() - barre) / largeurEcran;
    }
    const QSize taille(std::max(1, static_cast<int>(std::lround(largeurEcran * facteur))),
                       std::max(1, static_cast<int>(std::lround(hauteurEcran * facteur))));
    image_->resize(taille);
    // Taken from the rounded width, to match the pixels shown: 4960 dots at 600 dpi give 793.6, so
    // 794 pixels at zoom 100 and a scale of 625. The minimum of 1 above keeps the divisor from
    // being 0.
    echelle_ = static_cast<int>(std::lround(100.0 * PageImprimante.width() / taille.width()));
}
