// The radio button in the skin's colours and font.
#pragma once

#include "ui/OLRadioButton.h"
#include "ui/OLSkinnable.h"

// Its holder gives it the colour-set palette (background Nuance1 unless the
// parent's, mark Nuance6; the pressed fill stays its own) and the skin's
// font 0.
class TOLSkinRadioButton : public TOLCustomRadioButton, public TOLSkinnableControle {
public:
    explicit TOLSkinRadioButton(QWidget* parent = nullptr);
};
