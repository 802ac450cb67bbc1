// The endless gauge: a row of pictures (or of rounded blocks when it has
// no picture) slides one pixel per step from left to right across a band,
// and enters again from the left once past the right edge. The steps come
// from a timer of the user-interface thread every 10 ms while the gauge is
// shown; each step only asks for a repaint.
#pragma once

#include "ui/base/OLConstantes.h"

#include <QImage>
#include <QWidget>

class QTimer;

class TOLGaugeInfinie : public QWidget {
    Q_OBJECT
public:
    explicit TOLGaugeInfinie(QWidget* parent = nullptr);
    ~TOLGaugeInfinie() override;

    bool StartAuto() const { return startAuto_; }
    void SetStartAuto(bool v);
    TColor Couleur() const { return couleur_; }
    void SetCouleur(TColor c);
    TColor CouleurFond() const { return couleurFond_; }
    void SetCouleurFond(TColor c);
    int NbImage() const { return nbImage_; }
    void SetNbImage(int n);
    bool ChangeCouleurPicture() const { return changeCouleurPicture_; }
    // Recolours the picture to Couleur when the flag changes (and, while it
    // is on, when Couleur changes).
    void SetChangeCouleurPicture(bool v);
    TColor CouleurTransparente() const { return couleurTransparente_; }
    void SetCouleurTransparente(TColor c);

    // The animation picture; an empty one draws blocks. A picture makes
    // the gauge its height + 4 high.
    const QImage& Image() const { return image_; }
    void SetImage(const QImage& image);
    // NbImage copies of the picture side by side, 2 pixels apart.
    const QImage& Bande() const { return bande_; }

    // Takes the size of the band and starts the steps (once shown).
    void DemarrerAnimation();
    bool Anime() const;
    // One step: the row moves right by one pixel; past width - 2 it starts
    // again at PositionDepart.
    void Etape();
    int PositionX() const { return x_; }
    int PositionDepart() const;
    int LargeurBloc() const { return largeurBloc_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void construireBande();
    void recolorerImage();

    bool startAuto_ = true;
    bool demarree_ = false;
    TColor couleur_ = 0x0000FF;
    TColor couleurFond_ = 0xFFFFFF;
    TColor couleurTransparente_ = 0xFF00FF;
    int nbImage_ = 3;
    bool changeCouleurPicture_ = false;
    QImage image_;
    QImage bande_;
    QTimer* timer_;
    int x_ = 0;
    int largeurBloc_ = 0;
    int hauteurDessin_ = 0;
};
