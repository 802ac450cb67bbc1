/*
 * Keeps pictures in step with the current colour set by recolouring them from copies kept in the
 * first set. Each recolouring loads a fresh TBitmapChangeColor with colour pairs, then runs it
 * over one picture or, through Recoloration, over lists until one fails. SetSkinJeuxCouleurs takes
 * the copies on its first call and works from them later, so pictures meant to have a copy are
 * added before that call or through AjouterBitmap with recolorer.
 */
#include "ui/style/OLbsSkinData.h"

#include "ui/base/BitmapChangeColor.h"
#include "ui/base/UtilitairesCouleur.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

bool memeNom(const std::string& a, const std::string& b)
{
    // The sizes come first because this form of std::equal reads b for the whole length of a.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // toupper is undefined for negative values, which a plain char may hold for
               // accented bytes.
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

// The red and blue bytes are equal, so the value is the same in either byte order.
constexpr TColor kMagenta = 0xFF00FF;

// One recolouring job over one or more lists of pictures: once a picture
// fails, the later pictures of lists are left as they are.
class Recoloration {
public:
    explicit Recoloration(TBitmapChangeColor& moteur) : moteur_(moteur) {}

    void liste(std::vector<QImage>& images, const std::vector<std::string>* noms)
    {
        for (std::size_t i = 0; i < images.size() && resultat; ++i) {
            // noms may be shorter than images: a picture without a name is recoloured like any
            // other.
            if (noms && i < noms->size() && TOLbsSkinData::NomExclu((*noms)[i]))
                continue;
            resultat = moteur_.Recolorer(images[i]);
        }
    }
    void nommes(TOLbsSkinData::TBitmapsNommes& images)
    {
        for (std::size_t i = 0; i < images.size() && resultat; ++i)
            resultat = moteur_.Recolorer(images[i].second);
    }

    // True from the start, so an empty list counts as a success.
    bool resultat = true;

private:
    TBitmapChangeColor& moteur_;
};

// The engine that turns set a into set b.
void preparerJeux(TBitmapChangeColor& moteur, const TJeuxCouleurs& a, bool seulementDeclarees,
                  const TJeuxCouleurs& b)
{
    moteur.SeulementAssociees = seulementDeclarees ? 1 : 0;
    // Set only for a grey target; otherwise the engine keeps its own default.
    if (TUtilitairesCouleur::EstGris(b.Nuance7))
        moteur.IgnorerGris = 0;
    for (int n = 7; n >= 1; --n)
        moteur.AssocierCouleurs(a.Nuance(n), b.Nuance(n));
}

// Unlike preparerJeux, this leaves the engine's treatment of greys alone, even when c2 is grey.
void preparerPaire(TBitmapChangeColor& moteur, TColor c1, TColor c2, bool seulementDeclarees)
{
    moteur.SeulementAssociees = seulementDeclarees ? 1 : 0;
    moteur.AssocierCouleurs(c1, c2);
}

} // namespace

TOLbsSkinData::TOLbsSkinData(QObject* proprietaire) : QObject(proprietaire)
{
    constexpr TColor noir = 0x000000;
    constexpr TColor blanc = 0xFFFFFF;
    // The place in this list is the number Police() takes, so the order must not change.
    polices_ = {police(false, noir), police(false, noir), police(false, noir), police(true, blanc),
                police(false, noir), police(true, noir),  police(true, noir)};
}

TOLbsSkinData::~TOLbsSkinData() = default;

void TOLbsSkinData::SetSkinJeuxCouleurs(const TJeuxCouleurs& jeu)
{
    // An empty current set marks the first call. Giving a set that is itself empty would make the
    // next call count as the first again and retake the copies.
    if (skinJeuxCouleurs_.Vide()) {
        skinJeuxCouleurs_ = jeu;
        jeuCouleursOriginal_ = jeu;
        CopierImages(Images, imagesOriginales_);
        CopierBitmapsNommes(bitmapsNommes_, bitmapsNommesOriginaux_);
        originauxGardes_ = true;
    } else {
        // The pictures go back to the original set just below, so the engine must start from that
        // set and not from the one last shown.
        skinJeuxCouleurs_ = jeuCouleursOriginal_;
        if (originauxGardes_) {
            // Images is public and may have changed length since the copies were taken, hence both
            // bounds; pictures beyond the copies stay as they are.
            for (std::size_t i = 0; i < imagesOriginales_.size() && i < Images.size(); ++i)
                Images[i] = imagesOriginales_[i];
            for (std::size_t i = 0; i < bitmapsNommesOriginaux_.size() && i < bitmapsNommes_.size(); ++i)
                bitmapsNommes_[i] = bitmapsNommesOriginaux_[i];
        }
        TBitmapChangeColor moteur;
        preparerJeux(moteur, skinJeuxCouleurs_, false, jeu);
        // One object serves both lists, so a failure in Images also stops the named pictures.
        Recoloration recoloration(moteur);
        recoloration.liste(Images, &NomsImages);
        recoloration.nommes(bitmapsNommes_);
        skinJeuxCouleurs_ = jeu;
    }
    // Emitted after the set and the pictures are in place, so a directly connected slot already
    // reads the new ones.
    emit JeuCouleursChange();
}

bool TOLbsSkinData::Recolorer(QImage& image, const TJeuxCouleurs& a, bool seulementDeclarees, const TJeuxCouleurs* b)
{
    TBitmapChangeColor moteur;
    preparerJeux(moteur, a, seulementDeclarees, b ? *b : skinJeuxCouleurs_);
    return moteur.Recolorer(image);
}

bool TOLbsSkinData::Recolorer(std::vector<QImage>& images, const TJeuxCouleurs& a, bool seulementDeclarees,
                              const TJeuxCouleurs* b)
{
    TBitmapChangeColor moteur;
    preparerJeux(moteur, a, seulementDeclarees, b ? *b : skinJeuxCouleurs_);
    Recoloration recoloration(moteur);
    // The address tells the skin's own list from any other: NomsImages matches positions in Images
    // only.
    recoloration.liste(images, &images == &Images ? &NomsImages : nullptr);
    return recoloration.resultat;
}

bool TOLbsSkinData::Recolorer(TBitmapsNommes& images, const TJeuxCouleurs& a, bool seulementDeclarees,
                              const TJeuxCouleurs* b)
{
    TBitmapChangeColor moteur;
    preparerJeux(moteur, a, seulementDeclarees, b ? *b : skinJeuxCouleurs_);
    Recoloration recoloration(moteur);
    recoloration.nommes(images);
    return recoloration.resultat;
}

bool TOLbsSkinData::RecolorerCouleur(QImage& image, TColor c1, TColor c2, bool seulementDeclarees)
{
    TBitmapChangeColor moteur;
    preparerPaire(moteur, c1, c2, seulementDeclarees);
    return moteur.Recolorer(image);
}

bool TOLbsSkinData::RecolorerCouleur(std::vector<QImage>& images, TColor c1, TColor c2, bool seulementDeclarees)
{
    TBitmapChangeColor moteur;
    preparerPaire(moteur, c1, c2, seulementDeclarees);
    Recoloration recoloration(moteur);
    recoloration.liste(images, nullptr);
    return recoloration.resultat;
}

bool TOLbsSkinData::RecolorerCouleur(TBitmapsNommes& images, TColor c1, TColor c2, bool seulementDeclarees)
{
    TBitmapChangeColor moteur;
    preparerPaire(moteur, c1, c2, seulementDeclarees);
    Recoloration recoloration(moteur);
    recoloration.nommes(images);
    return recoloration.resultat;
}

bool TOLbsSkinData::NomExclu(const std::string& nom)
{
    std::string majuscules = nom;
    for (char& c : majuscules)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The text may stand anywhere in the name: "btn_mask2" becomes "BTN_MASK2" and is excluded,
    // while "Masque" is not.
    return majuscules.find("MASK") != std::string::npos || majuscules.find("CI_") != std::string::npos;
}

void TOLbsSkinData::CopierImages(const std::vector<QImage>& source, std::vector<QImage>& destination)
{
    // Pictures are shared until written: a later change of either side
    // never reaches the other.
    destination.assign(source.begin(), source.end());
}

void TOLbsSkinData::CopierBitmapsNommes(const TBitmapsNommes& source, TBitmapsNommes& destination)
{
    destination.assign(source.begin(), source.end());
}

// The reference points into polices_: a later call that adds a font, here or in InsererPolice, may
// leave it dangling.
TPoliceSkin& TOLbsSkinData::Police(int numero)
{
    // A number equal to the count is let through and appends a font: with seven fonts, 7 makes the
    // eighth and 8 throws.
    if (numero < 0 || numero > static_cast<int>(polices_.size()))
        throw std::out_of_range("TOLbsSkinData::Police");
    if (numero == static_cast<int>(polices_.size()))
        polices_.push_back(police(false, 0));
    return polices_[static_cast<std::size_t>(numero)];
}

void TOLbsSkinData::InsererPolice(const TPoliceSkin& p, int numero)
{
    // Clamped where Police would throw: with seven fonts, -2 inserts at the front and 50 at the
    // end. Fonts from that position on move up by one, so their numbers change.
    numero = std::clamp(numero, 0, static_cast<int>(polices_.size()));
    polices_.insert(polices_.begin() + numero, p);
}

void TOLbsSkinData::AjouterBitmap(const QImage& image, const std::string& nom, const TJeuxCouleurs* source,
                                  bool recolorer)
{
    QImage copie = image.copy();
    RendreTransparent(copie, kMagenta);
    // A picture added without recolorer after the first set gets no kept copy. The named list is
    // then longer than the originals, and later additions get no copy either.
    if (recolorer && !skinJeuxCouleurs_.Vide()) {
        const TJeuxCouleurs& depuis = source ? *source : JeuCouleursOlive();
        // The kept copy goes at the picture's own position only: restoring
        // assigns position by position.
        if (originauxGardes_ && bitmapsNommesOriginaux_.size() == bitmapsNommes_.size()) {
            // Both versions start from the picture as given, one going to the originals' set and
            // one to the current set, so neither carries the rounding of the other.
            QImage original = copie.copy();
            Recolorer(original, depuis, false, &jeuCouleursOriginal_);
            bitmapsNommesOriginaux_.emplace_back(nom, std::move(original));
        }
        Recolorer(copie, depuis, false, &skinJeuxCouleurs_);
    }
    bitmapsNommes_.emplace_back(nom, std::move(copie));
}

// The pointer goes into bitmapsNommes_: a change of colour set shows through it, but a later
// AjouterBitmap may move the pictures and leave it dangling.
const QImage* TOLbsSkinData::BitmapParNom(const std::string& nom) const
{
    // When two pictures share a name, the one added first is found.
    for (const auto& [n, image] : bitmapsNommes_)
        if (memeNom(n, nom))
            return &image;
    return nullptr;
}
