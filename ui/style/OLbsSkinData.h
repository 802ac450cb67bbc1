// The skin data: the current colour set, the seven fonts of the skinned
// controls, the skin's pictures and the program's named pictures, all drawn
// in one colour family and recoloured from their kept originals whenever
// the colour set changes. There is no skin file here: the skin's picture
// list holds what the program puts in it (our own pictures), painted by
// our own code where a skin would give a picture.
#pragma once

#include "ui/base/OLConstantes.h"

#include <QFont>
#include <QImage>
#include <QObject>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A font of the skin and its colour.
struct TPoliceSkin {
    QFont Police;
    TColor Couleur = 0;
};

class TOLbsSkinData : public QObject {
    Q_OBJECT
public:
    explicit TOLbsSkinData(QObject* proprietaire = nullptr);
    ~TOLbsSkinData() override;

    using TBitmapsNommes = std::vector<std::pair<std::string, QImage>>;

    const TJeuxCouleurs& SkinJeuxCouleurs() const { return skinJeuxCouleurs_; }
    // The first set is recorded: nothing is recoloured, and copies of the
    // skin's pictures and of the named pictures are kept as the originals,
    // drawn in that set. Each later set restores the pictures from those
    // copies (position by position over the copies) and recolours them from
    // the first set into the new one, so errors never add up over changes.
    // Named pictures added after the first set have no copy and are
    // recoloured from what they are. JeuCouleursChange follows.
    void SetSkinJeuxCouleurs(const TJeuxCouleurs& jeu);
    const TJeuxCouleurs& JeuCouleursOriginal() const { return jeuCouleursOriginal_; }

    // The font at that position (0 .. 6 made by the constructor: Arial 8;
    // 3 bold white, 5 bold black, 6 bold); a position holding none gets a
    // new font (the position may be at most the count).
    TPoliceSkin& Police(int numero);
    void InsererPolice(const TPoliceSkin& police, int numero);
    int NombrePolices() const { return static_cast<int>(polices_.size()); }

    // The skin's pictures, by position, with their names.
    std::vector<QImage> Images;
    std::vector<std::string> NomsImages;

    // Takes the picture under that name. Magenta (0xFF00FF) is its
    // transparent colour: the picture becomes ARGB32 and its magenta pixels
    // fully transparent (they keep their colour bytes, so recolouring still
    // knows them).
    // With `recolorer`, the picture is drawn in set `source` (null:
    // JeuCouleursOlive) and is brought into the pictures' family: once a
    // colour set is given it is recoloured from `source` into the current
    // set, and, while the kept originals are parallel to the named
    // pictures, a copy recoloured into the originals' set is kept at its
    // position, so that later changes start from it like the others'.
    // Before the first colour set it is taken as it is.
    void AjouterBitmap(const QImage& image, const std::string& nom, const TJeuxCouleurs* source = nullptr,
                       bool recolorer = false);
    // The picture added under that name (names compare without regard to
    // case); null when there is none.
    const QImage* BitmapParNom(const std::string& nom) const;
    int NombreBitmapsNommes() const { return static_cast<int>(bitmapsNommes_.size()); }
    const TBitmapsNommes& BitmapsNommes() const { return bitmapsNommes_; }

    // Recolours from set A into set B (null: the current set): the seven
    // shades of A become those of B, every other coloured pixel keeps its
    // light and shade and takes B's hue; with seulementDeclarees only A's
    // shades change. When B's darkest shade is grey, greys are recoloured
    // too. A list stops at its first picture that fails (an empty one) and
    // the result is then false; in the skin's own list (Images) pictures
    // whose name is excluded (NomExclu) are left alone.
    bool Recolorer(QImage& image, const TJeuxCouleurs& a, bool seulementDeclarees, const TJeuxCouleurs* b = nullptr);
    bool Recolorer(std::vector<QImage>& images, const TJeuxCouleurs& a, bool seulementDeclarees,
                   const TJeuxCouleurs* b = nullptr);
    bool Recolorer(TBitmapsNommes& images, const TJeuxCouleurs& a, bool seulementDeclarees,
                   const TJeuxCouleurs* b = nullptr);
    // Recolours so that colour c1 becomes c2 (the same rules, one pair).
    bool RecolorerCouleur(QImage& image, TColor c1, TColor c2, bool seulementDeclarees);
    bool RecolorerCouleur(std::vector<QImage>& images, TColor c1, TColor c2, bool seulementDeclarees);
    bool RecolorerCouleur(TBitmapsNommes& images, TColor c1, TColor c2, bool seulementDeclarees);

    // Skin pictures never recoloured: masks and the pictures whose name
    // holds "CI_" (any case).
    static bool NomExclu(const std::string& nom);

    // Copies of pictures, position by position: the destination takes the
    // source's length.
    static void CopierImages(const std::vector<QImage>& source, std::vector<QImage>& destination);
    static void CopierBitmapsNommes(const TBitmapsNommes& source, TBitmapsNommes& destination);

signals:
    // After each change of colour set.
    void JeuCouleursChange();

private:
    TJeuxCouleurs skinJeuxCouleurs_;
    TJeuxCouleurs jeuCouleursOriginal_;
    std::vector<TPoliceSkin> polices_;
    TBitmapsNommes bitmapsNommes_;
    bool originauxGardes_ = false;
    std::vector<QImage> imagesOriginales_;
    TBitmapsNommes bitmapsNommesOriginaux_;
};

