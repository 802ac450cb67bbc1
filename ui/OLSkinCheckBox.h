// The check box in the skin's colours and font.
#pragma once

#include "ui/OLCheckBox.h"
#include "ui/OLSkinnable.h"

class TOLSkinCheckBox : public TOLCustomCheckBox, public TOLSkinnableControle {
public:
    explicit TOLSkinCheckBox(QWidget* parent = nullptr);

protected:
    // Colour (unless the parent's), mark Nuance6, pressed fill Nuance4, font 1.
    virtual void SurChangementSkin(TOLbsSkinData* donnees);
};

// Applies a skin font to a widget (name, size, style, colour).
void AppliquerPoliceSkin(QWidget* controle, TOLbsSkinData* donnees, int numero);
