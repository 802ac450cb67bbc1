// The check box in the skin's colours and font.
#pragma once

#include "ui/OLCheckBox.h"
#include "ui/OLSkinnable.h"

// Its holder gives it the colour-set palette (background Nuance1 unless the
// parent's, mark Nuance6, pressed fill Nuance4) and the skin's font 1.
class TOLSkinCheckBox : public TOLCustomCheckBox, public TOLSkinnableControle {
public:
    explicit TOLSkinCheckBox(QWidget* parent = nullptr);
};
