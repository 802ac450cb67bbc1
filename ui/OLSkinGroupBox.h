// The group box in the skin's colours and font.
#pragma once

#include "ui/OLGroupBox.h"
#include "ui/OLSkinnable.h"

class TOLSkinGroupBox : public TOLCustomGroupBox, public TOLSkinnableControle {
public:
    explicit TOLSkinGroupBox(QWidget* parent = nullptr);

protected:
    // Border colour Nuance4 (the holder gives the skin's font 4).
    virtual void SurChangementSkin(TOLbsSkinData* donnees);
};
