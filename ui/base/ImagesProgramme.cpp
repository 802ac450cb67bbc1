/*
 * Keeps two registries of functions, one for pictures keyed by kind and upper-cased name, one for
 * JPEG bytes keyed by name alone, and draws the program's own pictures. DeclarerImagesProgramme
 * only stores the drawing functions; DessinerRessourceImage finds one and runs it, so the image is
 * painted afresh at each load. The drawings share a few helpers: toile makes the magenta ground,
 * olive supplies the shades, and rectangle and the two triangle functions paint whole pixels on
 * it.
 */
#include "ui/base/ImagesProgramme.h"

#include "ui/base/OLConstantes.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QPainter>

#include <cctype>
#include <map>
#include <utility>

namespace {
namespace imagesprogramme {

// Registration and lookup both pass through here, which makes names match whatever their case. The
// cast to unsigned char is needed because toupper is undefined for the negative values a plain
// char can hold.
std::string majuscules(const std::string& nom)
{
    std::string m = nom;
    for (char& c : m)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return m;
}

// A static local is created at the first call, so another unit can register from its own static
// initialisers whatever the order in which units start.
std::map<std::pair<TTypeRessourceImage, std::string>, TDessinImage>& dessins()
{
    static std::map<std::pair<TTypeRessourceImage, std::string>, TDessinImage> registre;
    return registre;
}

std::map<std::string, TDonneesRessource>& donneesJpeg()
{
    static std::map<std::string, TDonneesRessource> registre;
    return registre;
}

} // namespace imagesprogramme
} // namespace

void DeclarerRessourceImage(TTypeRessourceImage type, const std::string& nom, TDessinImage dessin)
{
    imagesprogramme::dessins()[{type, imagesprogramme::majuscules(nom)}] = std::move(dessin);
}

// These bytes live apart from the pictures: a name declared here is not found by
// DessinerRessourceImage, not even under the Jpeg kind.
void DeclarerRessourceJPEG(const std::string& nom, TDonneesRessource donnees)
{
    imagesprogramme::donneesJpeg()[imagesprogramme::majuscules(nom)] = std::move(donnees);
}

std::optional<QImage> DessinerRessourceImage(TTypeRessourceImage type, const std::string& nom)
{
    const auto& registre = imagesprogramme::dessins();
    const auto it = registre.find({type, imagesprogramme::majuscules(nom)});
    // An empty function counts as no picture; calling it would throw std::bad_function_call.
    if (it == registre.end() || !it->second)
        return std::nullopt;
    return it->second();
}

std::optional<QByteArray> DonneesRessourceJPEG(const std::string& nom)
{
    const auto& registre = imagesprogramme::donneesJpeg();
    const auto it = registre.find(imagesprogramme::majuscules(nom));
    if (it == registre.end() || !it->second)
        return std::nullopt;
    return it->second();
}

// ---------------------------------------------------------------------------
// The program's own pictures.

namespace {
namespace imagesprogramme {

// The olive shades (1 lightest .. 7 darkest) as Qt colours.
QColor olive(int n)
{
    return VersQColor(JeuCouleursOlive().Nuance(n));
}

// A picture of that size on the transparent colour, to paint with plain
// pixels (no blending: every pixel is one of the set's shades, white, black
// or magenta).
QImage toile(int largeur, int hauteur)
{
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(VersQColor(0xFF00FF));
    return image;
}

void rectangle(QPainter& p, int x, int y, int l, int h, const QColor& fond, const QColor& bord)
{
    // The border colour fills the whole area first and the inside is painted over it, leaving a
    // one-pixel frame. With a side of 2 or less there is no inside, and the area stays all border.
    p.fillRect(x, y, l, h, bord);
    if (l > 2 && h > 2)
        p.fillRect(x + 1, y + 1, l - 2, h - 2, fond);
}

// A raised button face over the whole picture.
QImage faceBouton(int cote)
{
    QImage image = toile(cote, cote);
    QPainter p(&image);
    rectangle(p, 0, 0, cote, cote, olive(2), olive(6));
    p.fillRect(1, 1, cote - 2, 1, olive(1));
    p.fillRect(1, 1, 1, cote - 2, olive(1));
    p.fillRect(1, cote - 2, cote - 2, 1, olive(4));
    p.fillRect(cote - 2, 1, 1, cote - 2, olive(4));
    return image;
}

// A triangle pointing up or down, of the given width (odd), from the top.
void triangle(QPainter& p, int x, int y, int largeur, bool versLeHaut, const QColor& c)
{
    // A width of 9 gives 5 rows of 1, 3, 5, 7 and 9 pixels, row i being centred by starting at x +
    // rangs - 1 - i. Pointing down only reverses the order of the rows.
    const int rangs = (largeur + 1) / 2;
    for (int i = 0; i < rangs; ++i) {
        const int ligne = versLeHaut ? y + i : y + rangs - 1 - i;
        p.fillRect(x + rangs - 1 - i, ligne, 2 * i + 1, 1, c);
    }
}

// A triangle pointing left or right, of the given height (odd).
void triangleHorizontal(QPainter& p, int x, int y, int hauteur, bool versLaGauche, const QColor& c)
{
    // The same construction turned on its side: a height of 9 gives 5 columns, the tallest having
    // 9 pixels.
    const int rangs = (hauteur + 1) / 2;
    for (int i = 0; i < rangs; ++i) {
        const int colonne = versLaGauche ? x + i : x + rangs - 1 - i;
        p.fillRect(colonne, y + rangs - 1 - i, 1, 2 * i + 1, c);
    }
}

QImage signe(bool plus)
{
    QImage image = toile(11, 11);
    QPainter p(&image);
    rectangle(p, 0, 0, 11, 11, olive(1), olive(7));
    p.fillRect(3, 5, 5, 1, olive(7));
    if (plus)
        p.fillRect(5, 3, 1, 5, olive(7));
    return image;
}

QImage troisPoints(int cote)
{
    QImage image = faceBouton(cote);
    QPainter p(&image);
    // For a side of 16 the dots start at x = 4, 7 and 10 on row 11, and for 12 at x = 2, 5 and 8
    // on row 7: squares of 2 pixels with a gap of 1.
    const int y = cote - 5;
    for (int i = -1; i <= 1; ++i)
        p.fillRect(cote / 2 - 1 + 3 * i, y, 2, 2, olive(7));
    return image;
}

QImage flecheListe(bool versLeHaut)
{
    QImage image = toile(9, 5);
    QPainter p(&image);
    triangle(p, 0, 0, 9, versLeHaut, olive(6));
    return image;
}

QImage crayon()
{
    QImage image = toile(16, 16);
    QPainter p(&image);
    for (int i = 0; i < 10; ++i) {
        p.fillRect(4 + i, 10 - i, 2, 2, olive(5));
        p.fillRect(5 + i, 10 - i, 1, 1, olive(3));
    }
    p.fillRect(2, 12, 2, 2, olive(7));
    p.fillRect(13, 1, 2, 2, olive(6));
    return image;
}

QImage deployer()
{
    QImage image = toile(9, 9);
    QPainter p(&image);
    rectangle(p, 0, 0, 9, 9, olive(1), olive(6));
    triangle(p, 2, 3, 5, false, olive(7));
    return image;
}

QImage carres(std::initializer_list<int> nuances)
{
    QImage image = toile(16, 16);
    QPainter p(&image);
    int x = 1;
    for (int n : nuances) {
        // x / 5 is 0, 1, 2 for x = 1, 6, 11, so the heights are 5, 8 and 11 while y falls from 10
        // to 7 to 4, and the bars all stand on row 14. Three bars fill the width; a fourth would
        // start at x = 16, outside the picture.
        rectangle(p, x, 15 - 5 - (x / 5) * 3, 5, 5 + (x / 5) * 3, olive(n), olive(7));
        x += 5;
    }
    return image;
}

QImage intervertir()
{
    QImage image = toile(16, 16);
    QPainter p(&image);
    // The bar spans columns 4 to 11 and so touches both arrowheads, which take columns 0 to 4 and
    // 11 to 15.
    p.fillRect(4, 7, 8, 2, olive(6));
    triangleHorizontal(p, 0, 3, 9, true, olive(6));
    triangleHorizontal(p, 11, 3, 9, false, olive(6));
    return image;
}

QImage permutationVerticale()
{
    QImage image = toile(16, 16);
    QPainter p(&image);
    p.fillRect(7, 4, 2, 8, olive(6));
    triangle(p, 3, 0, 9, true, olive(6));
    triangle(p, 3, 11, 9, false, olive(6));
    return image;
}

QImage cumul(int nuance)
{
    QImage image = toile(16, 16);
    QPainter p(&image);
    // With nuance 7 the inside has the border's shade and the square is solid.
    rectangle(p, 2, 2, 12, 12, olive(nuance), olive(7));
    return image;
}

QImage multiSelection()
{
    QImage image = toile(16, 16);
    QPainter p(&image);
    rectangle(p, 1, 1, 10, 8, olive(2), olive(6));
    rectangle(p, 5, 6, 10, 8, olive(3), olive(7));
    return image;
}

QImage periode()
{
    QImage image = faceBouton(16);
    QPainter p(&image);
    rectangle(p, 3, 3, 10, 10, VersQColor(0xFFFFFF), olive(6));
    p.fillRect(3, 3, 10, 3, olive(6));
    // Dots on rows 7, 9 and 11 and columns 5, 7, 9 and 11, below the three-row band.
    for (int y = 7; y < 12; y += 2)
        for (int x = 5; x < 12; x += 2)
            p.fillRect(x, y, 1, 1, olive(7));
    return image;
}

QImage triCurseur()
{
    QImage image = toile(9, 9);
    QPainter p(&image);
    triangle(p, 0, 2, 9, false, olive(7));
    return image;
}

QImage agrandissement()
{
    QImage image = toile(16, 16);
    QPainter p(&image);
    rectangle(p, 0, 0, 16, 16, olive(1), olive(6));
    for (int i = 0; i < 8; ++i)
        p.fillRect(4 + i, 11 - i, 1, 1, olive(7));
    p.fillRect(8, 4, 4, 1, olive(7));
    p.fillRect(11, 4, 1, 4, olive(7));
    return image;
}

// A page in portrait or landscape holding lignes x colonnes panes.
QImage miseEnPage(bool portrait, int lignes, int colonnes)
{
    const int l = portrait ? 24 : 32, h = portrait ? 32 : 24;
    QImage image = toile(l, h);
    QPainter p(&image);
    rectangle(p, 0, 0, l, h, VersQColor(0xFFFFFF), olive(7));
    const int interieurL = l - 6, interieurH = h - 6;
    for (int i = 0; i < lignes; ++i)
        for (int j = 0; j < colonnes; ++j) {
            // Multiplying before dividing spreads the rounding and makes the last bound fall on
            // the inner edge. For 3 columns in landscape the inside is 26 wide and the bounds are
            // 3, 11, 20 and 29; the 1 taken off each size is the gap between panes.
            const int x0 = 3 + j * interieurL / colonnes, x1 = 3 + (j + 1) * interieurL / colonnes;
            const int y0 = 3 + i * interieurH / lignes, y1 = 3 + (i + 1) * interieurH / lignes;
            rectangle(p, x0, y0, x1 - x0 - 1, y1 - y0 - 1, olive(3), olive(6));
        }
    return image;
}

// The squares and course boxes the lettered pictures write on (fixed
// colours; they are not recoloured).
QImage caseCouleur(int largeur, int hauteur, TColor fond)
{
    QImage image(largeur, hauteur, QImage::Format_ARGB32);
    image.fill(VersQColor(fond));
    QPainter p(&image);
    p.setPen(VersQColor(0x404040));
    // With a one-pixel pen drawRect covers one pixel more than the size given, so the -1 keeps the
    // right and bottom edges inside the picture.
    p.drawRect(0, 0, largeur - 1, hauteur - 1);
    return image;
}

} // namespace imagesprogramme
} // namespace

void DeclarerImagesProgramme()
{
    using namespace imagesprogramme;
    static bool faites = false;
    if (faites)
        return;
    // A picture another unit registers under one of these names survives only if it comes after
    // this call, which overwrites earlier entries.
    faites = true;
    const auto bitmap = [](const char* nom, TDessinImage dessin) {
        DeclarerRessourceImage(TTypeRessourceImage::Bitmap, nom, std::move(dessin));
    };
    bitmap("+AjoutItem", [] { return signe(true); });
    bitmap("+RetraitItem", [] { return signe(false); });
    bitmap("BtnVide", [] { return faceBouton(16); });
    bitmap("Btn3Points", [] { return troisPoints(16); });
    bitmap("Btn3PointsPetit", [] { return troisPoints(12); });
    bitmap("ModifEnMultiSelection", multiSelection);
    bitmap("FlecheVersLeHautPourListe", [] { return flecheListe(true); });
    bitmap("FlecheVersLeBasPourListe", [] { return flecheListe(false); });
    bitmap("crayon", crayon);
    bitmap("DeployerDetailLigne", deployer);
    bitmap("choixFamille", [] { return carres({4, 5, 6}); });
    bitmap("IntervertirColonne", intervertir);
    bitmap("FlechePermutationVerticale", permutationVerticale);
    bitmap("CumulSombre", [] { return cumul(7); });
    bitmap("CumulFonce", [] { return cumul(6); });
    bitmap("CumulMoyen", [] { return cumul(5); });
    bitmap("CumulClair", [] { return cumul(3); });
    bitmap("CumulLight", [] { return cumul(1); });
    bitmap("BtnPeriodeSkine", periode);
    bitmap("TriCurseur", triCurseur);
    bitmap("AgrandissementFicheCours", agrandissement);
    struct Page {
        const char* suffixe;
        int lignes, colonnes;
    };
    for (const Page& page : {Page{"1RYN", 1, 1}, Page{"2RYNHorizontal", 1, 2}, Page{"2RYNVertical", 2, 1},
                             Page{"3RYNHorizontal", 1, 3}, Page{"3RYNVertical", 3, 1}, Page{"4RYN", 2, 2},
                             Page{"6RYNHorizontal", 2, 3}, Page{"6RYNVertical", 3, 2}}) {
        // Plain copies for the lambdas to capture by value: they can run long after the loop's
        // Page is gone.
        const int lignes = page.lignes, colonnes = page.colonnes;
        bitmap((std::string("Impportrait") + page.suffixe).c_str(),
               [=] { return miseEnPage(true, lignes, colonnes); });
        bitmap((std::string("ImpPaysage") + page.suffixe).c_str(),
               [=] { return miseEnPage(false, lignes, colonnes); });
    }

    const auto png = [](const char* nom, int l, int h, TColor fond) {
        DeclarerRessourceImage(TTypeRessourceImage::Png, nom, [=] { return caseCouleur(l, h, fond); });
    };
    // Red is the low byte: 0x0080FF means red 255, green 128, blue 0.
    png("CarreBlanc16", 16, 16, 0xFFFFFF);
    png("CarreOrange16", 16, 16, 0x0080FF);
    png("CarreMarron16", 16, 16, 0x1E4B8B);
    png("CarreBlanc12", 12, 12, 0xFFFFFF);
    png("CarreOrange12", 12, 12, 0x0080FF);
    png("CarreMarron12", 12, 12, 0x1E4B8B);
    png("DiagFicheCoursBlanc", 18, 14, 0xFFFFFF);
    png("DiagFicheCoursMarron", 18, 14, 0x1E4B8B);
    png("DiagFicheCoursBleuClair", 18, 14, 0xF5D8A8);
    png("DiagFicheCoursRose", 18, 14, 0xC8A0F8);
    png("DiagFicheCoursJaune", 18, 14, 0x80F0FF);
}
