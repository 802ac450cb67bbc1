// The radio button in the skin's colours and font.
#pragma once

#include "ui/controles/OLRadioButton.h"

// Skinned with the skin's font 0 (see TOLCustomCBRB); the pressed fill
// stays its own.
class TOLSkinRadioButton : public TOLCustomRadioButton {
public:
    explicit TOLSkinRadioButton(QWidget* parent = nullptr) : TOLCustomRadioButton(parent, 0) {}
};
