// The rounded panel in the skin's colours: background Nuance1, border
// Nuance6. Without skin data of its own when it is polished or shown, it
// takes that of its nearest skinnable parent; it follows the set's changes.
#pragma once

#include "ui/controles/OLPanelArrondi.h"
#include "ui/style/OLSkinnable.h"

// Its holder gives it the Window and Shadow roles of the colour-set
// palette: its colour and its border.
class TOLSkinPanelArrondi : public TOLCustomPanelArrondi, public TOLSkinnableControle {
public:
    explicit TOLSkinPanelArrondi(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* e) override;
};
