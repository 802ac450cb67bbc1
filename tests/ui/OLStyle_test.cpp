#include "tests/support/ApplicationWidgets.h"
#include "ui/base/OLConstantes.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QImage Dessiner(QStyle::PrimitiveElement element, const QStyleOption& option, QSize taille)
{
    QImage image(taille, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    StyleOL(nullptr).drawPrimitive(element, &option, &p, nullptr);
    return image;
}

} // namespace

TEST(OLStyle, EachColourSetGoesThroughAPaletteAndBack)
{
    for (int i = 0; i < NombreJeuxCouleurs; ++i) {
        SCOPED_TRACE(i);
        const TJeuxCouleurs& jeu = JeuCouleurs(i);
        const QPalette palette = PaletteJeuCouleurs(jeu);
        EXPECT_TRUE(JeuCouleursPalette(palette).MemesCouleurs(jeu));
        // Every colour group carries the set.
        EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Shadow), VersQColor(jeu.Nuance6));
        EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Window), VersQColor(jeu.Nuance1));
    }
    // The roles the set does not use are the given palette's.
    QPalette base;
    base.setColor(QPalette::Text, Qt::red);
    EXPECT_EQ(PaletteJeuCouleurs(JeuCouleursOlive(), base).color(QPalette::Text), QColor(Qt::red));
}

TEST(OLStyle, AControlKeepingItsOwnColoursTakesTheRoleTheSetsPaletteGives)
{
    const QPalette::ColorRole roles[] = {QPalette::Window, QPalette::Light,  QPalette::Midlight,  QPalette::Mid,
                                         QPalette::Dark,   QPalette::Shadow, QPalette::BrightText, QPalette::Text};
    for (int i = 0; i < NombreJeuxCouleurs; ++i) {
        const TJeuxCouleurs& jeu = JeuCouleurs(i);
        const QPalette palette = PaletteJeuCouleurs(jeu);
        for (QPalette::ColorRole role : roles) {
            SCOPED_TRACE(testing::Message() << "set " << i << ", role " << role);
            EXPECT_EQ(VersQColor(CouleurJeu(jeu, role)), palette.color(role));
        }
    }
    // The strokes of the list's pictures are the darkest shade.
    EXPECT_EQ(CouleurJeu(JeuCouleursOlive(), RoleTraitImage), JeuCouleursOlive().Nuance7);
}

TEST(OLStyle, AControlDrawsWithItsOwnStyleOrTheSharedOne)
{
    qztest::applicationWidgets();
    QWidget simple;
    const TOLStyle& partage = StyleOL(&simple);
    EXPECT_EQ(&StyleOL(nullptr), &partage);
    TOLStyle propre;
    QWidget style;
    style.setStyle(&propre);
    EXPECT_EQ(&StyleOL(&style), &propre);
}

TEST(OLStyle, PrimitivesDrawTheirOptionsColours)
{
    qztest::applicationWidgets();
    // A lowered bevel two pixels wide: shadow on the top and left, light on
    // the bottom and right, the corner between them to the light.
    TOptionBiseau biseau;
    biseau.rect = QRect(0, 0, 10, 8);
    biseau.Clair = Qt::yellow;
    biseau.Ombre = Qt::blue;
    biseau.Largeur = 2;
    biseau.Enfonce = true;
    QImage image = Dessiner(TOLStyle::PE_Biseau, biseau, QSize(10, 8));
    EXPECT_EQ(image.pixelColor(4, 1), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(1, 4), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(9, 0), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(8, 6), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::white));

    // A hatched check box mark: both mark and box-fill pixels in the middle.
    TOptionCase boite;
    boite.rect = QRect(0, 0, 11, 11);
    boite.Cadre = Qt::black;
    boite.Fond = Qt::green;
    boite.Marque = Qt::red;
    boite.Coche = TOptionCase::Tramee;
    image = Dessiner(TOLStyle::PE_CaseACocher, boite, QSize(11, 11));
    EXPECT_EQ(image.pixelColor(0, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::green));
    int marque = 0, fond = 0;
    for (int x = 2; x < 9; ++x) {
        marque += image.pixelColor(x, 5) == QColor(Qt::red);
        fond += image.pixelColor(x, 5) == QColor(Qt::green);
    }
    EXPECT_GT(marque, 0);
    EXPECT_GT(fond, 0);

    // The border along a rounded outline stays inside the outline.
    TOptionContour contour;
    contour.Region = QRegion(QRect(2, 2, 6, 6));
    contour.Largeur = 1;
    contour.Couleur = Qt::magenta;
    image = Dessiner(TOLStyle::PE_Contour, contour, QSize(10, 10));
    EXPECT_EQ(image.pixelColor(2, 4), QColor(Qt::magenta));
    EXPECT_EQ(image.pixelColor(1, 4), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::white));
}

// The face is filled with its own colour, whatever brush the painter holds,
// and the painter keeps that brush.
TEST(OLStyle, TheFaceIgnoresAndKeepsThePaintersBrush)
{
    qztest::applicationWidgets();
    QImage image(QSize(10, 8), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setBrush(Qt::red);
    TOptionFace face;
    face.rect = QRect(0, 0, 10, 8);
    face.Fond = Qt::green;
    face.Cadre = Qt::black;
    StyleOL(nullptr).drawPrimitive(TOLStyle::PE_Face, &face, &p, nullptr);
    EXPECT_EQ(p.brush().color(), QColor(Qt::red));
    p.end();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(9, 7), QColor(Qt::black));
    for (const QPoint& dedans : {QPoint(1, 1), QPoint(4, 4), QPoint(8, 6)})
        EXPECT_EQ(image.pixelColor(dedans), QColor(Qt::green)) << dedans.x() << "," << dedans.y();
}
