#include "tests/support/ApplicationWidgets.h"
#include "ui/base/OLConstantes.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLbsSkinData.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

using U = TUtilitairesCouleur;

TColor couleurEn(const QImage& image, int x, int y = 0)
{
    return U::PixelVersCouleur(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x]);
}

// A picture drawn in the olive family: its seven shades on the first row,
// then magenta, white, black, a grey and two olive-like colours outside the
// set; the second row a gradient between two shades.
QImage imageOlive(int decalage = 0)
{
    const TJeuxCouleurs& o = JeuCouleursOlive();
    const std::vector<TColor> rangee{o.Nuance1, o.Nuance2, o.Nuance3, o.Nuance4, o.Nuance5, o.Nuance6, o.Nuance7,
                                     0xFF00FF,  0xFFFFFF,  0x000000,  0x808080,  0x50B0AC,  0x2A7F7B};
    QImage image(static_cast<int>(rangee.size()), 2, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x) {
        image.setPixelColor(x, 0, VersQColor(rangee[static_cast<std::size_t>((x + decalage) % image.width())]));
        const int t = x * 255 / (image.width() - 1);
        image.setPixelColor(x, 1, QColor((0x63 * t + 0xD6 * (255 - t)) / 255, (0x66 * t + 0xD9 * (255 - t)) / 255,
                                         (0x0A * t + 0x8D * (255 - t)) / 255));
    }
    return image;
}

bool memesPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// A picture drawn like the program's own: the seven olive shades and the
// neutral colours only, no blending.
QImage imageDuJeu(int decalage = 0)
{
    const TJeuxCouleurs& o = JeuCouleursOlive();
    const std::vector<TColor> couleurs{o.Nuance1, o.Nuance2, o.Nuance3, o.Nuance4, o.Nuance5, o.Nuance6,
                                       o.Nuance7, 0xFF00FF,  0xFFFFFF,  0x000000,  0x808080};
    const int n = static_cast<int>(couleurs.size());
    QImage image(n, 2, QImage::Format_RGB32);
    for (int x = 0; x < n; ++x) {
        image.setPixelColor(x, 0, VersQColor(couleurs[static_cast<std::size_t>((x + decalage) % n)]));
        image.setPixelColor(x, 1, VersQColor(couleurs[static_cast<std::size_t>((2 * n - 1 - x - decalage) % n)]));
    }
    return image;
}

// Skin data with three skin pictures (one a mask, one excluded by "ci_")
// and two named pictures, one of them named like the mask.
struct Peau {
    explicit Peau(QImage (*dessin)(int) = imageOlive)
    {
        donnees.Images = {dessin(0), dessin(1), dessin(2)};
        donnees.NomsImages = {"Bouton", "BoutonMask", "fond_ci_haut"};
        donnees.AjouterBitmap(dessin(3), "BtnVide");
        donnees.AjouterBitmap(dessin(4), "BoutonMask");
        originaux = donnees.Images;
        nommes = donnees.BitmapsNommes();
    }
    TOLbsSkinData donnees;
    std::vector<QImage> originaux;
    TOLbsSkinData::TBitmapsNommes nommes;
};

TEST(SkinData, OliveToStrawberryAndBackRestoresEveryPictureExactly)
{
    qztest::applicationWidgets();
    Peau peau(imageDuJeu);
    TOLbsSkinData& d = peau.donnees;
    QSignalSpy changements(&d, &TOLbsSkinData::JeuCouleursChange);

    d.SetSkinJeuxCouleurs(JeuCouleursOlive());
    EXPECT_TRUE(memesPixels(d.Images[0], peau.originaux[0])) << "the first set recolours nothing";
    EXPECT_TRUE(d.JeuCouleursOriginal().MemesCouleurs(JeuCouleursOlive()));

    d.SetSkinJeuxCouleurs(JeuCouleursFraise());
    EXPECT_TRUE(d.SkinJeuxCouleurs().MemesCouleurs(JeuCouleursFraise()));
    const TJeuxCouleurs& f = JeuCouleursFraise();
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(couleurEn(d.Images[0], n - 1), f.Nuance(n)) << "shade " << n;
    EXPECT_EQ(couleurEn(d.Images[0], 7), 0xFF00FFu);
    EXPECT_EQ(couleurEn(d.Images[0], 8), 0xFFFFFFu);
    EXPECT_EQ(couleurEn(d.Images[0], 9), 0x000000u);
    EXPECT_EQ(couleurEn(d.Images[0], 10), 0x808080u);
    // Masks and "CI_" pictures of the skin keep their colours ...
    EXPECT_TRUE(memesPixels(d.Images[1], peau.originaux[1]));
    EXPECT_TRUE(memesPixels(d.Images[2], peau.originaux[2]));
    // ... a named picture of the same name does not.
    EXPECT_FALSE(memesPixels(d.BitmapParNom("BoutonMask")->copy(), peau.nommes[1].second));
    EXPECT_EQ(couleurEn(*d.BitmapParNom("btnvide"), 3), f.Nuance7);
    const QImage enFraise = d.Images[0];

    d.SetSkinJeuxCouleurs(JeuCouleursOlive());
    for (std::size_t i = 0; i < peau.originaux.size(); ++i)
        EXPECT_TRUE(memesPixels(d.Images[i], peau.originaux[i])) << "skin picture " << i;
    for (std::size_t i = 0; i < peau.nommes.size(); ++i)
        EXPECT_TRUE(memesPixels(d.BitmapsNommes()[i].second, peau.nommes[i].second)) << "named picture " << i;
    EXPECT_EQ(changements.count(), 3);

    d.SetSkinJeuxCouleurs(JeuCouleursFraise());
    EXPECT_TRUE(memesPixels(d.Images[0], enFraise)) << "a set gives the same pictures every time";
}

TEST(SkinData, ChangesStartAgainFromTheOriginalsSoErrorsNeverAddUp)
{
    qztest::applicationWidgets();
    Peau peau; // with blended colours outside the set
    TOLbsSkinData& d = peau.donnees;
    d.SetSkinJeuxCouleurs(JeuCouleursOlive());
    d.SetSkinJeuxCouleurs(JeuCouleursFraise());
    const QImage premiere = d.Images[0];
    d.SetSkinJeuxCouleurs(JeuCouleursPrairie());
    d.SetSkinJeuxCouleurs(JeuCouleursGris());
    d.SetSkinJeuxCouleurs(JeuCouleursFraise());
    EXPECT_TRUE(memesPixels(d.Images[0], premiere));
}

TEST(SkinData, TheSameSetTwiceKeepsItsShadesAndGivesTheRestOneHue)
{
    qztest::applicationWidgets();
    Peau peau;
    TOLbsSkinData& d = peau.donnees;
    d.SetSkinJeuxCouleurs(JeuCouleursOlive());
    d.SetSkinJeuxCouleurs(JeuCouleursOlive());
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(couleurEn(d.Images[0], x), couleurEn(peau.originaux[0], x)) << x;
    // The two colours outside the set keep saturation and value, and take
    // the hue of the set's first shade with a hue.
    for (int x : {11, 12}) {
        double t0, s0, v0, t1, s1, v1, teinte, s, v;
        U::CouleurVersTSV(couleurEn(peau.originaux[0], x), t0, s0, v0);
        U::CouleurVersTSV(couleurEn(d.Images[0], x), t1, s1, v1);
        U::CouleurVersTSV(JeuCouleursOlive().Nuance7, teinte, s, v);
        EXPECT_EQ(t1, teinte) << x;
        EXPECT_NEAR(s1, s0, 1) << x;
        EXPECT_NEAR(v1, v0, 1) << x;
    }
}

TEST(SkinData, GreySetAndPicturesAddedLater)
{
    qztest::applicationWidgets();
    Peau peau;
    TOLbsSkinData& d = peau.donnees;
    d.SetSkinJeuxCouleurs(JeuCouleursOlive());
    d.AjouterBitmap(imageOlive(), "Tardive");
    d.SetSkinJeuxCouleurs(JeuCouleursGris());
    const TJeuxCouleurs& g = JeuCouleursGris();
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(couleurEn(d.Images[0], n - 1), g.Nuance(n)) << "shade " << n;
        EXPECT_EQ(couleurEn(*d.BitmapParNom("Tardive"), n - 1), g.Nuance(n)) << "added after the first set";
    }
    // Towards a grey set every coloured pixel turns grey.
    for (int x = 0; x < d.Images[0].width(); ++x)
        EXPECT_TRUE(U::EstGris(couleurEn(d.Images[0], x, 1))) << x;

    // Without a copy, the late picture goes on from where it is.
    d.SetSkinJeuxCouleurs(JeuCouleursFraise());
    EXPECT_TRUE(U::EstGris(couleurEn(*d.BitmapParNom("Tardive"), 6)));
    EXPECT_EQ(couleurEn(d.Images[0], 6), JeuCouleursFraise().Nuance7);
}

TEST(SkinData, RecolourListsStopAtTheFirstFailure)
{
    qztest::applicationWidgets();
    TOLbsSkinData d;
    const TJeuxCouleurs& o = JeuCouleursOlive();
    std::vector<QImage> liste{imageOlive(), QImage(), imageOlive()};
    EXPECT_FALSE(d.Recolorer(liste, o, false, &JeuCouleursFraise()));
    EXPECT_EQ(couleurEn(liste[0], 6), JeuCouleursFraise().Nuance7);
    EXPECT_EQ(couleurEn(liste[2], 6), o.Nuance7) << "left after the empty picture";

    QImage seule = imageOlive();
    EXPECT_TRUE(d.Recolorer(seule, o, true, &JeuCouleursMandarine()));
    EXPECT_EQ(couleurEn(seule, 0), JeuCouleursMandarine().Nuance1);
    EXPECT_EQ(couleurEn(seule, 11), 0x50B0ACu) << "only the declared colours";

    std::vector<QImage> vide;
    EXPECT_TRUE(d.RecolorerCouleur(vide, 0x0A6663, 0x0000FF, true));
    TOLbsSkinData::TBitmapsNommes nommes{{"a", imageOlive()}};
    EXPECT_TRUE(d.RecolorerCouleur(nommes, o.Nuance7, 0x0000FF, true));
    EXPECT_EQ(couleurEn(nommes[0].second, 6), 0x0000FFu);
    EXPECT_EQ(couleurEn(nommes[0].second, 5), o.Nuance6);
}

TEST(SkinData, ExcludedNamesAndTransparentMagenta)
{
    qztest::applicationWidgets();
    for (const char* nom : {"MASK", "btnmask", "FondMaskHaut", "CI_", "ci_fond", "Fond_Ci_"})
        EXPECT_TRUE(TOLbsSkinData::NomExclu(nom)) << nom;
    for (const char* nom : {"", "Mas", "CI", "Ci-Fond", "BtnVide"})
        EXPECT_FALSE(TOLbsSkinData::NomExclu(nom)) << nom;

    TOLbsSkinData d;
    d.AjouterBitmap(imageOlive(), "BtnVide");
    const QImage& image = *d.BitmapParNom("BtnVide");
    EXPECT_EQ(qAlpha(image.pixel(7, 0)), 0) << "magenta is transparent";
    EXPECT_EQ(couleurEn(image, 7), 0xFF00FFu) << "and keeps its colour bytes";
    EXPECT_EQ(qAlpha(image.pixel(6, 0)), 255);
}

} // namespace

namespace {

// A picture of the seven shades of `jeu` on its first row, then magenta
// and the neutral colours.
QImage imageEn(const TJeuxCouleurs& jeu)
{
    const std::vector<TColor> couleurs{jeu.Nuance1, jeu.Nuance2, jeu.Nuance3, jeu.Nuance4, jeu.Nuance5, jeu.Nuance6,
                                       jeu.Nuance7, 0xFF00FF,    0xFFFFFF,    0x000000,    0x808080};
    QImage image(static_cast<int>(couleurs.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
        image.setPixelColor(x, 0, VersQColor(couleurs[static_cast<std::size_t>(x)]));
    return image;
}

void attendreNuances(const QImage& image, const TJeuxCouleurs& jeu)
{
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(couleurEn(image, n - 1), jeu.Nuance(n)) << "shade " << n;
    EXPECT_EQ(couleurEn(image, 8), 0xFFFFFFu);
}

} // namespace

// A picture added with the recolour flag is drawn in its source set (olive
// by default): it takes the current set at once and, given its kept copy,
// every later set as the other pictures do; before any set it is taken as
// it is, and while late pictures have no copy it takes no copy's position.
TEST(SkinData, APictureAddedToRecolourJoinsThePicturesFamily)
{
    qztest::applicationWidgets();
    {
        Peau peau(imageDuJeu);
        TOLbsSkinData& d = peau.donnees;
        d.SetSkinJeuxCouleurs(JeuCouleursOlive());
        d.SetSkinJeuxCouleurs(JeuCouleursFraise());
        d.AjouterBitmap(imageEn(JeuCouleursPrairie()), "Prairie", &JeuCouleursPrairie(), true);
        d.AjouterBitmap(imageEn(JeuCouleursOlive()), "Olive", nullptr, true);
        d.AjouterBitmap(imageEn(JeuCouleursPrairie()), "Telle", &JeuCouleursPrairie(), false);
        attendreNuances(*d.BitmapParNom("Prairie"), JeuCouleursFraise());
        attendreNuances(*d.BitmapParNom("Olive"), JeuCouleursFraise());
        attendreNuances(*d.BitmapParNom("Telle"), JeuCouleursPrairie());
        for (const TJeuxCouleurs* jeu : {&JeuCouleursMandarine(), &JeuCouleursOlive(), &JeuCouleursAzur()}) {
            d.SetSkinJeuxCouleurs(*jeu);
            attendreNuances(*d.BitmapParNom("Prairie"), *jeu);
            attendreNuances(*d.BitmapParNom("Olive"), *jeu);
            attendreNuances(d.Images[0], *jeu);
        }
    }
    {
        TOLbsSkinData d;
        const QImage prairie = imageEn(JeuCouleursPrairie());
        d.AjouterBitmap(prairie, "Prairie", &JeuCouleursPrairie(), true);
        attendreNuances(*d.BitmapParNom("Prairie"), JeuCouleursPrairie());
    }
    {
        TOLbsSkinData d;
        d.AjouterBitmap(imageEn(JeuCouleursOlive()), "Premiere");
        d.SetSkinJeuxCouleurs(JeuCouleursOlive());
        d.AjouterBitmap(imageEn(JeuCouleursOlive()), "Tardive");
        d.AjouterBitmap(imageEn(JeuCouleursPrairie()), "Marquee", &JeuCouleursPrairie(), true);
        attendreNuances(*d.BitmapParNom("Marquee"), JeuCouleursOlive());
        d.SetSkinJeuxCouleurs(JeuCouleursFraise());
        attendreNuances(*d.BitmapParNom("Premiere"), JeuCouleursFraise());
        attendreNuances(*d.BitmapParNom("Tardive"), JeuCouleursFraise());
        attendreNuances(*d.BitmapParNom("Marquee"), JeuCouleursFraise());
    }
}
