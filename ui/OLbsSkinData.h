// The skin data: the current colour set, the seven fonts of the skinned
// controls, the skin's pictures and the program's named pictures, all drawn
// in one colour family and recoloured from their kept originals whenever
// the colour set changes. There is no skin file here: the skin's picture
// list holds what the program puts in it (our own pictures), painted by
// our own code where a skin would give a picture.
#pragma once

#include "ui/OLConstantes.h"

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

    const TJeuxCouleurs& SkinJeuxCouleurs() const { return skinJeuxCouleurs_; }
    // The first set is recorded (nothing recoloured, originals kept); each
    // later one restores the originals and recolours them from the first.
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

    // Takes the picture under that name (magenta is its transparent colour).
    void AjouterBitmap(const QImage& image, const std::string& nom);
    // The picture added under that name (names compare without regard to
    // case); null when there is none.
    const QImage* BitmapParNom(const std::string& nom) const;
    int NombreBitmapsNommes() const { return static_cast<int>(bitmapsNommes_.size()); }

signals:
    // After each change of colour set.
    void JeuCouleursChange();

private:
    TJeuxCouleurs skinJeuxCouleurs_;
    TJeuxCouleurs jeuCouleursOriginal_;
    std::vector<TPoliceSkin> polices_;
    std::vector<std::pair<std::string, QImage>> bitmapsNommes_;
    bool originauxGardes_ = false;
    std::vector<QImage> imagesOriginales_;
    std::vector<std::pair<std::string, QImage>> bitmapsNommesOriginaux_;

    friend class TOLbsSkinDataRecoloration;
};
