// The program's resource module for pictures: every picture the screens
// load by name (bitmaps, icons, PNG and JPEG pictures, and their colour-
// blind variants) is drawn by our own code, one function per picture,
// registered here under its resource name. Names compare without regard to
// case, as resource names do. Pictures are drawn when they are loaded
// (ChargerImageRessource of ui/base/OLPNGImage.h), never at start-up; the
// registry itself is made on first use and holds no widget.
//
// The skin's pictures are drawn in the olive colour set (the seven shades,
// white, black and magenta for what is transparent, without blending), so
// that recolouring maps them exactly into any other set.
//
// Other units add their pictures with DeclarerRessourceImage (at start-up,
// from the program's module initialisation, or on first use).
#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <optional>
#include <string>

// The resource kinds pictures are looked up under. A JPEG resource holds
// the bytes of a JPEG file (resource type "JPEG"); the others hold a
// picture.
enum class TTypeRessourceImage { Bitmap, Icone, Png, Jpeg };

using TDessinImage = std::function<QImage()>;
using TDonneesRessource = std::function<QByteArray()>;

// Registers (or replaces) a drawn picture of that kind.
void DeclarerRessourceImage(TTypeRessourceImage type, const std::string& nom, TDessinImage dessin);
// Registers (or replaces) the bytes of a JPEG resource.
void DeclarerRessourceJPEG(const std::string& nom, TDonneesRessource donnees);

// The picture of that kind and name, drawn now; nothing when there is none.
std::optional<QImage> DessinerRessourceImage(TTypeRessourceImage type, const std::string& nom);
// The bytes of the JPEG resource of that name; nothing when there is none.
std::optional<QByteArray> DonneesRessourceJPEG(const std::string& nom);

// Registers the program's own pictures (the named pictures of the skins,
// the backgrounds of the lettered pictures); once, later calls do nothing.
void DeclarerImagesProgramme();
