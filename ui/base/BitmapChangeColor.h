// The recolouring engine: changes the colours of a picture so that a list
// of source colours becomes a list of target colours, while every other
// coloured pixel keeps its light and shade and takes the targets' hue.
//
// Use: create, set IgnorerGris / SeulementAssociees as wanted, declare the
// pairs, then call Recolorer on one or more pictures. The value and
// saturation curves are built from the pairs at the first Recolorer and kept
// for the life of the object; pairs declared later only act as exact
// entries. Every colour met is converted once and kept in Associations.
#pragma once

#include "ui/base/AssociationCardinalCardinal.h"
#include "ui/base/Droite2D.h"
#include "ui/base/OLConstantes.h"

#include <array>
#include <cstdint>
#include <optional>

class QImage;

class TBitmapChangeColor {
public:
    // Pixels of the transparent colour are left alone.
    std::uint8_t IgnorerTransparent = 1;
    // In pixel order: blue, green, red (magenta).
    std::array<std::uint8_t, 3> CouleurTransparente{255, 0, 255};
    // Grey pixels (three equal components) are left alone.
    std::uint8_t IgnorerGris = 1;
    // Only colours declared as pairs are changed.
    std::uint8_t SeulementAssociees = 0;
    // The hue (degrees) of every computed colour; taken from the first
    // target with a hue when left at 0.
    double Teinte = 0;
    TDroitesParMorceaux FonctionValeur;
    TDroitesParMorceaux FonctionSaturation;
    // Source colour -> target colour: the declared pairs, then every colour
    // computed so far. A pair whose target is black is never stored.
    TAssociationCardinalCardinal Associations;

    void AssocierCouleurs(TColor source, TColor cible);

    // Recolours the picture in place, visiting its pixels in memory order.
    // False for an empty picture (left untouched) or when anything failed on
    // the way (pixels already changed stay changed). Any other picture is
    // set to 32 bits per pixel even when no pixel changes. A changed pixel
    // keeps its alpha byte.
    bool Recolorer(QImage& image);

    // Builds both curves from the declared pairs, ascending by source, and
    // the points (0, 0) and (100, 100).
    bool PreparerFonctions();
    // The new pixel (top byte 0), or nothing when the pixel stays.
    std::optional<std::uint32_t> ConvertirPixel(std::uint32_t pixel);
};
