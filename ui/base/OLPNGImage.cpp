/*
 * Loads pictures by class and resource name, and composes text or a transparent colour onto them.
 * A load first picks the name, normal or colour-blind, by looking up a key built from class and
 * name in a shared list; the class then selects the loader, and exceptions from the loaders end in
 * ChargerImageRessource as a blank picture. TTraitementImageEcriture chains the two halves,
 * loading a picture and then writing on it. Declarations must therefore come before the loads they
 * are meant to affect.
 */
#include "ui/base/OLPNGImage.h"

#include "platform/CodePage.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

bool ModeDaltonien = false;

namespace {

constexpr TColor kMagenta = 0xFF00FF;

// The sizes are compared first because std::equal reads b for as many characters as a has. The
// casts to unsigned char are needed since std::toupper is undefined for negative values, which
// accented Windows-1252 letters give where char is signed.
bool memeNom(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// The keys of the pictures that have a colour-blind variant; made at the
// first declaration.
std::unique_ptr<std::vector<std::string>>& imagesDaltoniennes()
{
    // Null until the first declaration and again after LibererImagesDaltoniennes, so readers must
    // test the pointer before using the list.
    static std::unique_ptr<std::vector<std::string>> liste;
    return liste;
}

QImage blanche2x2()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Turns both an absent and a null picture into an exception, so that one catch in
// ChargerImageRessource deals with every failed load.
QImage dessinee(TTypeRessourceImage type, const std::string& nom)
{
    std::optional<QImage> image = DessinerRessourceImage(type, nom);
    if (!image || image->isNull())
        throw std::runtime_error("picture resource not found: " + nom);
    return *image;
}

QString versQString(const std::string& texte)
{
    return QString::fromStdString(platform::windows1252ToUtf8(texte));
}

void ecrire(QImage& bitmap, const std::string& texte, const std::string& police, int taille, TColor couleur,
            TStylesPolice style)
{
    QFont font(versQString(police));
    // QFont accepts only point sizes above 0, hence the floor of 1.
    font.setPointSize(std::max(1, taille));
    font.setBold((style & PoliceGras) != 0);
    font.setItalic((style & PoliceItalique) != 0);
    font.setUnderline((style & PoliceSouligne) != 0);
    font.setStrikeOut((style & PoliceBarre) != 0);
    // Plain pixels: a blended edge would keep a trace of the transparent
    // colour around the letters.
    font.setStyleStrategy(QFont::NoAntialias);
    const QString chaine = versQString(texte);
    const QFontMetrics mesures(font, &bitmap);
    // In a bitmap 100 wide, a text 31 wide starts at 50 - 15 = 35. The result may be negative for
    // a text wider than the bitmap, which then loses both ends.
    const int x = bitmap.width() / 2 - mesures.horizontalAdvance(chaine) / 2;
    const int y = bitmap.height() / 2 - mesures.height() / 2;
    QPainter peintre(&bitmap);
    peintre.setFont(font);
    peintre.setPen(VersQColor(couleur));
    peintre.setBrush(Qt::NoBrush);
    // drawText takes the baseline, not the top of the line, so the ascent is added to y.
    peintre.drawText(x, y + mesures.ascent(), chaine);
}

} // namespace

const char* NomClasseImage(TClasseImage classe)
{
    switch (classe) {
    case TClasseImage::Bitmap:
        return "TBitmap";
    case TClasseImage::Icone:
        return "TIcon";
    case TClasseImage::Png:
        return "TOLPngObject";
    case TClasseImage::Jpeg:
        return "TJPEGImage";
    case TClasseImage::Metafichier:
        return "TMetafile";
    }
    return "";
}

// For a Png named "Fond" the key is "TOLPngObject-#Fond"; the same name under another class is a
// different key.
std::string CleImage(TClasseImage classe, const std::string& nom)
{
    return std::string(NomClasseImage(classe)) + "-#" + nom;
}

void DeclarerImageDaltonien(TClasseImage classe, const std::string& nom)
{
    auto& liste = imagesDaltoniennes();
    if (!liste)
        liste = std::make_unique<std::vector<std::string>>();
    liste->push_back(CleImage(classe, nom));
}

bool EstImageDaltonienne(const std::string& cle)
{
    const auto& liste = imagesDaltoniennes();
    return liste && std::any_of(liste->begin(), liste->end(), [&](const std::string& c) { return memeNom(c, cle); });
}

bool EstDeclareeDaltonienne(TClasseImage classe, const std::string& nom)
{
    return EstImageDaltonienne(CleImage(classe, nom));
}

void LibererImagesDaltoniennes()
{
    imagesDaltoniennes().reset();
}

void ChargerJPEGRessource(const std::string& nom, QImage& image)
{
    const std::optional<QByteArray> donnees = DonneesRessourceJPEG(nom);
    if (!donnees)
        throw std::runtime_error("JPEG resource not found: " + nom);
    // Decoding goes into a local picture, so the caller's image is left as it was when the data is
    // damaged.
    QImage lue;
    if (!lue.loadFromData(*donnees, "JPEG"))
        throw std::runtime_error("damaged JPEG resource: " + nom);
    image = lue;
}

QImage ChargerImageRessource(TClasseImage classe, const std::string& nom)
{
    // The variant is chosen before loading and there is no second try: if the "Daltonien" resource
    // is absent, the result is the blank picture, not the normal one.
    const std::string nomRessource =
        ModeDaltonien && EstDeclareeDaltonienne(classe, nom) ? "Daltonien" + nom : nom;
    QImage image;
    try {
        switch (classe) {
        case TClasseImage::Bitmap:
            image = dessinee(TTypeRessourceImage::Bitmap, nomRessource);
            break;
        case TClasseImage::Icone:
            image = dessinee(TTypeRessourceImage::Icone, nomRessource);
            break;
        case TClasseImage::Png:
            image = dessinee(TTypeRessourceImage::Png, nomRessource);
            break;
        case TClasseImage::Jpeg:
            ChargerJPEGRessource(nomRessource, image);
            break;
        // No loader runs here, so the caller gets a null QImage rather than the 2 x 2 one.
        case TClasseImage::Metafichier:
            break;
        }
    } catch (const std::exception&) {
        image = blanche2x2();
    }
    return image;
}

void GraphiqueVersBitmap(const QImage& image, QImage& bitmap, TColor couleur)
{
    // image and bitmap must be two different objects, since bitmap is replaced before image is
    // drawn. The fill comes before the drawing so that the picture's transparent pixels keep
    // couleur, the colour then handed to RendreTransparent.
    bitmap = QImage(image.size(), QImage::Format_RGB32);
    bitmap.fill(VersQColor(couleur));
    if (!image.isNull()) {
        QPainter peintre(&bitmap);
        peintre.drawImage(0, 0, image);
    }
    RendreTransparent(bitmap, couleur);
}

void EcrireTexteSurImage(QImage& image, TClasseImage classe, const std::string& texte, const std::string& police,
                         int taille, TColor couleur, TStylesPolice style)
{
    if (classe == TClasseImage::Bitmap) {
        if (image.isNull())
            return;
        // Other formats are converted first; QPainter cannot, for instance, paint on a palette
        // image.
        if (image.format() != QImage::Format_ARGB32_Premultiplied)
            PasserEn32Bits(image);
        ecrire(image, texte, police, taille, couleur, style);
        return;
    }
    // A null picture has size 0 x 0, which makes this bitmap null too, and the picture is returned
    // untouched.
    QImage temporaire(image.size(), QImage::Format_RGB32);
    if (temporaire.isNull())
        return;
    temporaire.fill(VersQColor(kMagenta));
    {
        QPainter peintre(&temporaire);
        peintre.drawImage(0, 0, image);
    }
    ecrire(temporaire, texte, police, taille, couleur, style);
    image = temporaire;
    if (classe == TClasseImage::Png)
        RendreTransparent(image, kMagenta);
}

// Only stores the values; nothing is loaded or checked until Executer.
TTraitementImageEcriture::TTraitementImageEcriture(TClasseImage classe, std::string nomRessource, std::string texte,
                                                   std::string police, int taille, TColor couleur,
                                                   TStylesPolice style)
    : Classe(classe), NomRessource(std::move(nomRessource)), Texte(std::move(texte)), Police(std::move(police)),
      Taille(taille), Couleur(couleur), Style(style)
{
}

// Loads afresh at each call, so the value of ModeDaltonien at that moment counts. After a failed
// load the text is written on the blank picture.
QImage TTraitementImageEcriture::Executer() const
{
    QImage image = ChargerImageRessource(Classe, NomRessource);
    EcrireTexteSurImage(image, Classe, Texte, Police, Taille, Couleur, Style);
    return image;
}
