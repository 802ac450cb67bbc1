/*
 * Checks how pictures are loaded by class and name, how colour-blind variants replace them, and
 * how text is written on them. Tests declare small pictures of distinct sizes, so the size that
 * comes back tells which one was chosen or whether the blank 2 by 2 fallback was used. Declared
 * names, the colour-blind list and the ModeDaltonien flag are shared by the whole process, which
 * is why the test that changes the mode restores it.
 */
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/base/OLPNGImage.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QImage pleine(int l, int h, TColor c, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(l, h, format);
    image.fill(VersQColor(c));
    return image;
}

TColor couleurEn(const QImage& image, int x, int y)
{
    // The cast reads four bytes per pixel, so the image must have a 32-bit format, and x and y
    // must lie inside it: nothing is checked here.
    return TUtilitairesCouleur::PixelVersCouleur(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x]);
}

// The columns holding a pixel of that colour: first and last (-1 when none).
std::pair<int, int> colonnesEncrees(const QImage& image, TColor c)
{
    int premiere = -1, derniere = -1;
    // Going column by column from the left, the first match fixes premiere and later ones move
    // derniere: ink in columns 17 to 23 gives {17, 23}. The match is exact, so blended pixels at
    // the edges of letters do not count.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (couleurEn(image, x, y) == c) {
                if (premiere < 0)
                    premiere = x;
                derniere = x;
            }
    return {premiere, derniere};
}

TEST(ImagesRessources, AMissingPictureIsABlankTwoByTwoAndAnUnknownClassIsEmpty)
{
    qztest::applicationWidgets();
    for (TClasseImage classe : {TClasseImage::Bitmap, TClasseImage::Icone, TClasseImage::Png, TClasseImage::Jpeg}) {
        QImage image;
        EXPECT_NO_THROW(image = ChargerImageRessource(classe, "PATIENCE2")) << NomClasseImage(classe);
        EXPECT_EQ(image.size(), QSize(2, 2)) << NomClasseImage(classe);
    }
    // A maker that returns a null image and one that throws must both end in the blank picture,
    // without the exception reaching the caller.
    DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "EssaiVide", [] { return QImage(); });
    DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "EssaiEnPanne",
                           []() -> QImage { throw std::runtime_error("broken"); });
    EXPECT_EQ(ChargerImageRessource(TClasseImage::Bitmap, "EssaiVide").size(), QSize(2, 2)) << "damaged";
    EXPECT_EQ(ChargerImageRessource(TClasseImage::Bitmap, "EssaiEnPanne").size(), QSize(2, 2));
    EXPECT_TRUE(ChargerImageRessource(TClasseImage::Metafichier, "PATIENCE2").isNull());

    DeclarerImagesProgramme();
    EXPECT_EQ(ChargerImageRessource(TClasseImage::Bitmap, "+ajoutitem").size(), QSize(11, 11))
        << "resource names ignore case";
    EXPECT_EQ(ChargerImageRessource(TClasseImage::Png, "+AjoutItem").size(), QSize(2, 2))
        << "a bitmap is not a PNG picture";
}

TEST(ImagesRessources, ColourBlindVariantOnlyForTheDeclaredClassAndOnlyInThatMode)
{
    qztest::applicationWidgets();
    // Starts from an empty list whatever ran earlier in the process, as the next check expects
    // nothing declared.
    LibererImagesDaltoniennes();
    EXPECT_FALSE(EstDeclareeDaltonienne(TClasseImage::Png, "PinceauRouge")) << "no list yet";
    EXPECT_EQ(CleImage(TClasseImage::Png, "PinceauRouge"), "TOLPngObject-#PinceauRouge");

    // Each size stands for one picture: 3 and 4 are the PNG and its variant, 5 and 6 the bitmap
    // and its variant. Only the PNG is declared colour-blind below, so size 6 must never come
    // back.
    DeclarerRessourceImage(TTypeRessourceImage::Png, "PinceauRouge", [] { return pleine(3, 3, 0x0000FF); });
    DeclarerRessourceImage(TTypeRessourceImage::Png, "DaltonienPinceauRouge", [] { return pleine(4, 4, 0xFF0000); });
    DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "PinceauRouge", [] { return pleine(5, 5, 0x0000FF); });
    DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "DaltonienPinceauRouge", [] { return pleine(6, 6, 0); });
    DeclarerImageDaltonien(TClasseImage::Png, "PinceauRouge");
    // Declared twice on purpose: a repeat must do no harm.
    DeclarerImageDaltonien(TClasseImage::Png, "PinceauRouge");
    EXPECT_TRUE(EstDeclareeDaltonienne(TClasseImage::Png, "pinceaurouge"));
    EXPECT_TRUE(EstImageDaltonienne("TOLPngObject-#PinceauRouge"));
    EXPECT_FALSE(EstDeclareeDaltonienne(TClasseImage::Bitmap, "PinceauRouge")) << "the key holds the class";

    EXPECT_EQ(ChargerImageRessource(TClasseImage::Png, "PinceauRouge").size(), QSize(3, 3));
    // A global switch, to be put back or later tests would load variants. The checks in between
    // use EXPECT, which carries on after a failure, so the reset is still reached.
    ModeDaltonien = true;
    EXPECT_EQ(ChargerImageRessource(TClasseImage::Png, "PinceauRouge").size(), QSize(4, 4));
    EXPECT_EQ(ChargerImageRessource(TClasseImage::Bitmap, "PinceauRouge").size(), QSize(5, 5));
    ModeDaltonien = false;
    LibererImagesDaltoniennes();
}

TEST(ImagesRessources, JpegResourcesAreDecodedByName)
{
    qztest::applicationWidgets();
    // The maker returns encoded bytes, not an image, so decoding happens at load time. Only the
    // size is compared afterwards, because JPEG does not keep exact colours.
    DeclarerRessourceJPEG("EssaiAccueil", [] {
        QByteArray octets;
        QBuffer tampon(&octets);
        tampon.open(QIODevice::WriteOnly);
        pleine(40, 30, 0x3366CC).save(&tampon, "JPEG");
        return octets;
    });
    DeclarerRessourceJPEG("EssaiAbime", [] { return QByteArray("not a picture"); });
    const QImage accueil = ChargerImageRessource(TClasseImage::Jpeg, "EssaiAccueil");
    EXPECT_EQ(accueil.size(), QSize(40, 30));
    EXPECT_EQ(ChargerImageRessource(TClasseImage::Jpeg, "EssaiAbime").size(), QSize(2, 2));
    QImage image;
    // The direct loader reports a missing name by throwing, where ChargerImageRessource gives the
    // blank picture instead.
    EXPECT_THROW(ChargerJPEGRessource("Absente", image), std::runtime_error);
}

TEST(ImagesRessources, PictureToTransparentBitmap)
{
    qztest::applicationWidgets();
    QImage dessin(4, 2, QImage::Format_ARGB32);
    dessin.fill(Qt::transparent);
    // One opaque pixel on a clear image: it must keep its colour with alpha 255, while its clear
    // neighbour takes the fill colour with alpha 0.
    dessin.setPixelColor(1, 0, QColor(10, 20, 30));
    QImage bitmap;
    GraphiqueVersBitmap(dessin, bitmap, 0x00FF00);
    ASSERT_EQ(bitmap.size(), QSize(4, 2));
    EXPECT_EQ(couleurEn(bitmap, 0, 0), 0x00FF00u);
    EXPECT_EQ(qAlpha(bitmap.pixel(0, 0)), 0) << "the fill colour is transparent";
    EXPECT_EQ(couleurEn(bitmap, 1, 0), TUtilitairesCouleur::RVB(10, 20, 30));
    EXPECT_EQ(qAlpha(bitmap.pixel(1, 0)), 255);
}

TEST(ImagesRessources, TextOnAPngGoesThroughMagentaOnABitmapStraightOn)
{
    qztest::applicationWidgets();
    QImage png(40, 20, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    EcrireTexteSurImage(png, TClasseImage::Png, "II", "Arial", 9, 0x000000, PoliceGras);
    ASSERT_EQ(png.size(), QSize(40, 20));
    EXPECT_EQ(couleurEn(png, 0, 0), 0xFF00FFu) << "drawn over magenta";
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0) << "magenta is the PNG's transparent colour";
    const auto [gauche, droite] = colonnesEncrees(png, 0x000000);
    ASSERT_GE(gauche, 0) << "the text is written";
    // The middle of the inked columns is compared with 40 / 2 = 20; the margin of 3 leaves room
    // for differences between fonts.
    EXPECT_NEAR((gauche + droite) / 2.0, 20, 3) << "centred";

    QImage bitmap = pleine(40, 20, 0xFFFFFF);
    EcrireTexteSurImage(bitmap, TClasseImage::Bitmap, "\xC9t\xE9", "Arial", 9, 0x0000FF, 0);
    EXPECT_EQ(couleurEn(bitmap, 0, 0), 0xFFFFFFu) << "no magenta on a bitmap";
    EXPECT_EQ(qAlpha(bitmap.pixel(0, 0)), 255);
    EXPECT_GE(colonnesEncrees(bitmap, 0x0000FF).first, 0);
}

TEST(ImagesRessources, LetteringTreatmentWritesOnTheResourcePicture)
{
    qztest::applicationWidgets();
    DeclarerImagesProgramme();
    const TTraitementImageEcriture traitement(TClasseImage::Png, "CarreOrange16", "F", "Arial", 9, 0xFFFFFF,
                                              PoliceGras);
    const QImage image = traitement.Executer();
    ASSERT_EQ(image.size(), QSize(16, 16));
    // With red in the low byte, 0x0080FF is red 255, green 128 and blue 0.
    EXPECT_EQ(couleurEn(image, 1, 1), 0x0080FFu) << "the orange square";
    // No pure white before column 2 also shows that the letter stays off the square's left edge.
    EXPECT_GE(colonnesEncrees(image, 0xFFFFFF).first, 2) << "white letter";
    const TTraitementImageEcriture absente(TClasseImage::Png, "Absente", "F", "Arial", 9, 0, 0);
    // Writing on a missing picture falls back to the blank one and keeps its size.
    EXPECT_EQ(absente.Executer().size(), QSize(2, 2));
}

} // namespace
