// The plain panel with a rounded outline: base of the title band, the
// skinned list and the painted tab panel. It fills itself with its colour
// (its parent's until one is given), then frames its outline.
#pragma once

#include "ui/style/OLArrondi.h"

#include <QWidget>

#include <optional>

class TOLCustomPanelArrondi : public QWidget, public TOLArrondiControle {
    Q_OBJECT
public:
    // Radius 8, every corner rounded but the top left, following the
    // parent's radius and corners, no border (1 pixel wide when there is
    // one, Nuance4 of the grey set), font Arial 8.
    explicit TOLCustomPanelArrondi(QWidget* parent = nullptr);

    // The panel's colour; the parent's background until one is given.
    TColor Couleur() const;
    void SetCouleur(TColor c);
    bool ParentCouleur() const { return !couleur_.has_value(); }
    void SetParentCouleur(bool valeur);

    // The outline region last built.
    const QRegion& RegionContour() const { return region_; }

protected:
    void paintEvent(QPaintEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    // The background under the outline (the panel's colour).
    virtual void PeindreFond(QPainter& peintre);

private:
    std::optional<TColor> couleur_;
    QRegion region_;
};

class TOLPanelArrondi : public TOLCustomPanelArrondi {
    Q_OBJECT
public:
    using TOLCustomPanelArrondi::TOLCustomPanelArrondi;
};
