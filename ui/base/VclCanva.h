// TRynCanvasDestination: where the program would draw a printed page: the
// printer's page, or a preview picture sized after the printer's page (by
// a zoom, or to fit a control: the whole page, or its width with room for
// a scroll bar). Echelle is then the ratio, in percent, between the
// printer's pixels and the picture's. Each change of a published property
// runs Recalculer.
//
// Main thread only.
#pragma once

#include <QSize>

class QLabel;
class QWidget;
class TRynPrinter;

class TRynCanvasDestination {
public:
    // `printer` gives the page (the program's printer by default).
    explicit TRynCanvasDestination(TRynPrinter* printer = nullptr);

    bool SurImprimante() const { return surImprimante_; }
    void SetSurImprimante(bool v);
    bool SurEmail() const { return surEmail_; }
    void SetSurEmail(bool v);
    bool AvecZoom() const { return avecZoom_; }
    void SetAvecZoom(bool v);
    bool PleinePage() const { return pleinePage_; }
    void SetPleinePage(bool v);
    int Zoom() const { return zoom_; }
    void SetZoom(int v);
    int Echelle() const { return echelle_; }

    // The preview picture and the control it fits in (not owned; null for none).
    void AttacherApercu(QLabel* image, QWidget* ajustement);

    void Recalculer();

    // The printer's page in its pixels and its resolution, read by
    // Recalculer (tests replace them).
    QSize PageImprimante;
    int ResolutionImprimante = 0;

private:
    TRynPrinter* printer_;
    QLabel* image_ = nullptr;
    QWidget* ajustement_ = nullptr;
    int echelle_ = 100;
    int zoom_ = 90;
    bool avecZoom_ = false, pleinePage_ = false, surImprimante_ = false, surEmail_ = false;
};
