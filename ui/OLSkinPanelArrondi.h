// The rounded panel in the skin's colours: background Nuance1, border
// Nuance6. Without skin data of its own when it paints, it takes
// that of its nearest skinnable parent; it follows the set's changes.
#pragma once

#include "ui/OLPanelArrondi.h"
#include "ui/OLSkinnable.h"

class TOLSkinPanelArrondi : public TOLCustomPanelArrondi, public TOLSkinnableControle {
public:
    explicit TOLSkinPanelArrondi(QWidget* parent = nullptr);

protected:
    virtual void SurChangementSkin(TOLbsSkinData* donnees);
};
