/*
 * Keeps the skin's colour set, fonts and named pictures for the skinned controls. The first colour
 * set also takes copies of the pictures present at that moment, and each set is announced with
 * JeuCouleursChange once it is stored.
 */
#include "ui/OLbsSkinData.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

bool memeNom(const std::string& a, const std::string& b)
{
    // Sizes must be compared first, since std::equal reads b as far as a goes. The cast is needed
    // because toupper doesn't accept arbitrary negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

TPoliceSkin police(bool gras, TColor couleur)
{
    TPoliceSkin p;
    p.Police = QFont(QStringLiteral("Arial"));
    p.Police.setPointSize(8);
    p.Police.setBold(gras);
    p.Couleur = couleur;
    return p;
}

} // namespace

TOLbsSkinData::TOLbsSkinData(QObject* proprietaire) : QObject(proprietaire)
{
    constexpr TColor noir = 0x000000;
    constexpr TColor blanc = 0xFFFFFF;
    polices_ = {police(false, noir), police(false, noir), police(false, noir), police(true, blanc),
                police(false, noir), police(true, noir),  police(true, noir)};
}

TOLbsSkinData::~TOLbsSkinData() = default;

void TOLbsSkinData::SetSkinJeuxCouleurs(const TJeuxCouleurs& jeu)
{
    // The recolouring of the kept originals comes with the colour engine;
    // until then a change records the set.
    if (skinJeuxCouleurs_.Vide()) {
        skinJeuxCouleurs_ = jeu;
        jeuCouleursOriginal_ = jeu;
        imagesOriginales_ = Images;
        bitmapsNommesOriginaux_ = bitmapsNommes_;
        originauxGardes_ = true;
    } else {
        skinJeuxCouleurs_ = jeu;
    }
    emit JeuCouleursChange();
}

TPoliceSkin& TOLbsSkinData::Police(int numero)
{
    if (numero < 0 || numero > static_cast<int>(polices_.size()))
        throw std::out_of_range("TOLbsSkinData::Police");
    // With seven fonts, 7 adds one and 8 throws. Adding can move the vector's storage, so
    // references returned earlier may no longer be valid.
    if (numero == static_cast<int>(polices_.size()))
        polices_.push_back(police(false, 0));
    return polices_[static_cast<std::size_t>(numero)];
}

void TOLbsSkinData::InsererPolice(const TPoliceSkin& p, int numero)
{
    numero = std::clamp(numero, 0, static_cast<int>(polices_.size()));
    // Fonts from this position on move up by one, so the numbers used by the controls then mean
    // other fonts.
    polices_.insert(polices_.begin() + numero, p);
}

void TOLbsSkinData::AjouterBitmap(const QImage& image, const std::string& nom)
{
    bitmapsNommes_.emplace_back(nom, image.convertToFormat(QImage::Format_ARGB32));
}

const QImage* TOLbsSkinData::BitmapParNom(const std::string& nom) const
{
    // The first match wins when a name was added twice; the pointer can't be kept once another
    // picture is added.
    for (const auto& [n, image] : bitmapsNommes_)
        if (memeNom(n, nom))
            return &image;
    return nullptr;
}
