// Pictures from the program's resource module (ui/base/ImagesProgramme.h), by
// picture class and resource name. ChargerImageRessource never fails: a
// picture that cannot be loaded comes back as a blank 2 x 2 picture. In
// colour-blind mode a picture declared as having a colour-blind variant is
// loaded under "Daltonien" + its name. Also: turning a picture into a
// transparent bitmap, writing a text on a picture, and the picture
// treatments that make a picture on demand.
//
// UI thread only.
#pragma once

#include "ui/base/OLConstantes.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

// The picture classes a picture can be loaded as. Each loads from its own
// kind of resource; Metafichier (and any class without a loader) comes back
// empty.
enum class TClasseImage { Bitmap, Icone, Png, Jpeg, Metafichier };

// The class name of a picture class ("TBitmap", "TIcon", "TOLPngObject",
// "TJPEGImage", "TMetafile"), as colour-blind keys use it.
const char* NomClasseImage(TClasseImage classe);

// Font styles of a text written on a picture (a set, one bit each).
using TStylesPolice = std::uint8_t;
constexpr TStylesPolice PoliceGras = 1;
constexpr TStylesPolice PoliceItalique = 2;
constexpr TStylesPolice PoliceSouligne = 4;
constexpr TStylesPolice PoliceBarre = 8;

// Pictures declared colour-blind are loaded under their variant while this
// is true. False at start; nothing in the program sets it.
extern bool ModeDaltonien;

// "%s-#%s" of the class name and the resource name.
std::string CleImage(TClasseImage classe, const std::string& nom);
// Appends the picture's key to the colour-blind list (twice when declared
// twice).
void DeclarerImageDaltonien(TClasseImage classe, const std::string& nom);
// The key is in the list (names compare without regard to case); false
// while nothing was declared.
bool EstDeclareeDaltonienne(TClasseImage classe, const std::string& nom);
bool EstImageDaltonienne(const std::string& cle);
// Empties the colour-blind list (the program's end; tests).
void LibererImagesDaltoniennes();

// A new picture of that class loaded from the resource of that name; a
// blank 2 x 2 picture when the resource is missing or damaged. Never throws.
QImage ChargerImageRessource(TClasseImage classe, const std::string& nom);
// The JPEG resource of that name into image; throws std::runtime_error when
// it is missing or is not a JPEG picture.
void ChargerJPEGRessource(const std::string& nom, QImage& image);

// The bitmap takes the picture's size, is filled with the colour, gets the
// picture drawn at (0, 0), and that colour becomes its transparent colour.
void GraphiqueVersBitmap(const QImage& image, QImage& bitmap, TColor couleur);

// Writes the text (Windows-1252) once, centred, on the picture. A bitmap is
// written on directly; any other picture is drawn on a magenta bitmap first,
// written there, and takes that bitmap back, a PNG picture with magenta as
// its transparent colour. The font size is in points.
void EcrireTexteSurImage(QImage& image, TClasseImage classe, const std::string& texte, const std::string& police,
                         int taille, TColor couleur, TStylesPolice style);

// Makes a picture on demand; the caller owns what Executer returns.
class TTraitementImage {
public:
    virtual ~TTraitementImage() = default;
    virtual QImage Executer() const = 0;
};

// A picture of the resources with a text written on it.
class TTraitementImageEcriture : public TTraitementImage {
public:
    TTraitementImageEcriture(TClasseImage classe, std::string nomRessource, std::string texte, std::string police,
                             int taille, TColor couleur, TStylesPolice style);
    QImage Executer() const override;

    TClasseImage Classe;
    std::string NomRessource;
    std::string Texte;
    std::string Police;
    int Taille;
    TColor Couleur;
    TStylesPolice Style;
};
