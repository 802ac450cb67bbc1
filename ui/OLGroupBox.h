// A group box whose caption stands in a band above its client area and
// whose frame is rounded at three corners (the top-left one, where the
// caption stands, stays square). It can pass its enabled state to its
// children.
#pragma once

#include "ui/OLConstantes.h"
#include "ui/OLSkinnable.h"

#include <QPainterPath>
#include <QWidget>

// The frame's outline in a rectangle: rounded with that radius at the
// bottom-left, top-right and bottom-right corners.
QPainterPath ContourGroupe(const QRectF& rectangle, double rayon);
// The border width the group box keeps: at least the border line plus
// 0.3 of the radius, rounded.
int LargeurBordureGroupe(int valeur, int largeurBordure, int rayonCourbure);

class TOLCustomGroupBox : public QWidget, public ITransmetteurActivation {
public:
    explicit TOLCustomGroupBox(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& c);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    // The rounded frame's settings.
    int RayonCourbure() const { return rayon_; }
    void SetRayonCourbure(int v);
    int LargeurBordure() const { return largeurBordure_; }
    TColor CouleurBordure() const { return couleurBordure_; }
    void SetCouleurBordure(TColor c);
    TColor CouleurLegendeDesactivee;
    bool RightToLeft = false;

    bool GestionActivation = true;
    void SetEnabled(bool actif);
    std::function<void(QWidget*)> SurActivation() const override { return transmetteur_.SurActivation(); }
    void SetSurActivation(std::function<void(QWidget*)> g) override { transmetteur_.SetSurActivation(std::move(g)); }
    void Transmettre(bool actif) override { transmetteur_.Transmettre(actif); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void Marges();

    QString caption_;
    int borderWidth_ = 0;
    int rayon_ = 8;
    int largeurBordure_ = 1;
    TColor couleurBordure_;
    TOLTransmetteurActivation transmetteur_;
};
