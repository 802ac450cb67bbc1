// The group box in the skin's colours and font.
#pragma once

#include "ui/controles/OLGroupBox.h"
#include "ui/style/OLSkinnable.h"

// Its holder gives it the Mid role of the colour-set palette (the border,
// Nuance4) and the skin's font 4.
class TOLSkinGroupBox : public TOLCustomGroupBox, public TOLSkinnableControle {
public:
    explicit TOLSkinGroupBox(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* e) override;
};
