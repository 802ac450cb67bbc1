// The check box in the skin's colours and font.
#pragma once

#include "ui/controles/OLCheckBox.h"

// Skinned with the skin's font 1 (see TOLCustomCBRB).
class TOLSkinCheckBox : public TOLCustomCheckBox {
public:
    explicit TOLSkinCheckBox(QWidget* parent = nullptr) : TOLCustomCheckBox(parent, 1) {}
};
