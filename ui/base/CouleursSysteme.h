// The desktop colours the controls fall back on where no skin paints them
// (the usual defaults of a desktop theme), and a few named colours, all
// with red in the low byte like every TColor of the program.
#pragma once

#include "ui/base/OLConstantes.h"

inline constexpr TColor clBtnFace = 0xF0F0F0;
inline constexpr TColor clBtnShadow = 0xA0A0A0;
inline constexpr TColor clBtnHighlight = 0xFFFFFF;
inline constexpr TColor clHighlight = 0xD77800;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clFuchsia = 0xFF00FF;
// "No colour": a value no real colour takes.
inline constexpr TColor clNone = 0x1FFFFFFF;
