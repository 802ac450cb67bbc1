// The skins, colour sets and pictures of the product's application object
// (the windowed program's share of TApplicationQZ): the 21 colour sets and
// their list by name, the four skin data objects with their named pictures,
// the pictures declared as having a colour-blind variant and the lettered
// pictures. Made by the windowed program at start-up, never in service
// mode; the skin data objects belong to it and outlive every control.
//
// Start-up order: DeclarerImagesDaltoniennes, ConstruireImagesLettrees,
// InitialiserSkin; Liberer at the end (the destructor does it too).
#pragma once

#include "ui/base/OLConstantes.h"
#include "ui/base/OLPNGImage.h"
#include "ui/style/OLbsSkinData.h"

#include <QImage>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A colour set in the list by name.
struct TItemCouleur {
    TJeuxCouleurs JeuCouleurs;
};

class TSkinsApplicationQZ {
public:
    // The 21 colour sets, copied in the program's order, and their list
    // sorted by name (without regard to case).
    TSkinsApplicationQZ();
    ~TSkinsApplicationQZ();
    TSkinsApplicationQZ(const TSkinsApplicationQZ&) = delete;
    TSkinsApplicationQZ& operator=(const TSkinsApplicationQZ&) = delete;

    // The application's colour set: the web-service program's is Mandarine.
    TJeuxCouleurs LireJeuCouleurs() const;

    // The list of colour sets by name.
    int NombreJeuxCouleurs() const { return static_cast<int>(parNom_.size()); }
    const std::string& NomJeuCouleurs(int i) const;
    const TItemCouleur& ItemJeuCouleurs(int i) const;
    // The 21 sets in the program's order.
    const TJeuxCouleurs& JeuCouleursNumero(int i) const;

    // The 37 pictures that have a colour-blind variant (PNG pictures).
    static void DeclarerImagesDaltoniennes();
    // The 18 lettered pictures, under "TOLPngObject-#<name>".
    void ConstruireImagesLettrees();
    const TTraitementImageEcriture* ImageLettree(const std::string& cle) const;
    int NombreImagesLettrees() const { return static_cast<int>(lettrees_.size()); }

    // Builds the four skin data objects (replacing earlier ones): each gets
    // its named pictures from the resources, the olive set in which they are
    // drawn (kept as the originals), then the given set. Skin data 1 becomes
    // the toolkit's default skin data.
    void InitialiserSkin(const TJeuxCouleurs& jeu);
    // Skin data by number (the low 7 bits count); null beyond the list.
    TOLbsSkinData* DonneesSkin(int numero) const;
    // A copy of the colour set of skin data n; throws std::out_of_range when
    // there is no such skin data.
    TJeuxCouleurs JeuCouleursSkin(int numero) const;
    // The named picture of skin data n; null without that skin data or
    // picture.
    const QImage* BitmapSkin(const std::string& nom, int numero) const;

    // Frees the skin data objects and the lettered pictures.
    void Liberer();

    // The names of the pictures each skin data object gets, in order.
    static const std::vector<std::string>& NomsImagesSkin(int numero);

private:
    std::array<TJeuxCouleurs, ::NombreJeuxCouleurs> jeux_;
    std::vector<std::pair<std::string, TItemCouleur>> parNom_;
    std::vector<std::unique_ptr<TOLbsSkinData>> skins_;
    std::map<std::string, std::unique_ptr<TTraitementImageEcriture>> lettrees_;
};

// The application's skins: the object whose skin data were built last
// (InitialiserSkin), null before and once freed (Liberer).
TSkinsApplicationQZ* SkinsApplication();
// The skin data the toolkit uses when a control finds none: skin data 1 of
// the application's skins; null when there are none.
TOLbsSkinData* DonneesSkinParDefaut();
