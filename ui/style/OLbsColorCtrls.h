// TOLbsSkinColorDialog: the skinned colour dialog component: a colour (red
// in the low byte), the skin data it would take its look from, and twelve
// custom colours, all white at first. Execute shows the system's colour
// dialog with them.
//
// Main thread only.
#pragma once

#include "ui/base/OLConstantes.h"

#include <array>

class QWidget;
class TOLbsSkinData;

class TOLbsSkinColorDialog {
public:
    TColor Color = 0;
    TOLbsSkinData* SkinData = nullptr;   // not owned
    std::array<TColor, 12> CouleursPersonnalisees;

    TOLbsSkinColorDialog() { CouleursPersonnalisees.fill(0xFFFFFF); }

    // True when a colour was chosen (then in Color, and the custom colours
    // as the dialog left them).
    bool Execute(QWidget* parent = nullptr);
};
