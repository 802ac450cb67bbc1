// A group box whose caption stands in a band above its client area and
// whose frame is rounded at three corners (the top-left one, where the
// caption stands, stays square; radius and corners follow a rounded parent).
// It can pass its enabled state to its children.
#pragma once

#include "ui/base/OLConstantes.h"
#include "ui/style/OLArrondi.h"
#include "ui/style/OLSkinnable.h"

#include <QRegion>
#include <QWidget>

// The border width the group box keeps: at least the border line plus
// 0.3 of the radius, rounded.
int LargeurBordureGroupe(int valeur, int largeurBordure, int rayonCourbure);

class TOLCustomGroupBox : public QWidget, public TOLArrondiControle, public ITransmetteurActivation {
public:
    explicit TOLCustomGroupBox(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& c);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TColor CouleurLegendeDesactivee;
    // The frame as last framed.
    const QRegion& RegionCadre() const { return region_; }
    bool RightToLeft = false;

    bool GestionActivation = true;
    void SetEnabled(bool actif);
    std::function<void(QWidget*)> SurActivation() const override { return transmetteur_.SurActivation(); }
    void SetSurActivation(std::function<void(QWidget*)> g) override { transmetteur_.SetSurActivation(std::move(g)); }
    void Transmettre(bool actif) override { transmetteur_.Transmettre(actif); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Marges();

    QString caption_;
    int borderWidth_ = 0;
    QRegion region_;
    TOLTransmetteurActivation transmetteur_;
};
