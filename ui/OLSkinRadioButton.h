// The radio button in the skin's colours and font.
#pragma once

#include "ui/OLRadioButton.h"
#include "ui/OLSkinnable.h"

class TOLSkinRadioButton : public TOLCustomRadioButton, public TOLSkinnableControle {
public:
    explicit TOLSkinRadioButton(QWidget* parent = nullptr);

protected:
    // Colour (unless the parent's), mark Nuance6, font 0.
    virtual void SurChangementSkin(TOLbsSkinData* donnees);
};
