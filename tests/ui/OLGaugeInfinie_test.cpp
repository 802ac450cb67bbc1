#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLGaugeInfinie.h"

#include <gtest/gtest.h>

// Three 12-pixel blocks start at X = -40, move one pixel a step and start
// again once X reaches the width - 2; the steps are those of the
// interface's own thread, and only while the gauge is shown.
TEST(OLGaugeInfinie, EtapesEtRetour)
{
    qztest::applicationWidgets();
    TOLGaugeInfinie g;
    g.resize(100, 16);
    EXPECT_FALSE(g.Anime());
    g.show();
    EXPECT_TRUE(g.Anime());
    EXPECT_EQ(g.LargeurBloc(), 12);
    EXPECT_EQ(g.PositionX(), -40);
    g.Etape();
    EXPECT_EQ(g.PositionX(), -39);
    for (int i = 0; i < 136; ++i)
        g.Etape();
    EXPECT_EQ(g.PositionX(), 97);
    g.Etape(); // reaches 98 = width - 2: back to the start
    EXPECT_EQ(g.PositionX(), -40);
    g.hide();
    EXPECT_FALSE(g.Anime());
}

// Without a picture the blocks are drawn in Couleur on the background,
// inside a frame of the grey set's fifth shade.
TEST(OLGaugeInfinie, BlocsSansImage)
{
    qztest::applicationWidgets();
    TOLGaugeInfinie g;
    g.resize(100, 16);
    g.SetStartAuto(false);
    g.SetStartAuto(true);
    g.show();
    for (int i = 0; i < 60; ++i)
        g.Etape(); // X = 20: blocks from 20 to 32, 34 to 46, 48 to 60
    const QImage image = qztest::capturer(g, "jauge-infinie");
    EXPECT_EQ(qztest::pixel(image, 0, 8), JeuCouleursGris().Nuance5);
    EXPECT_EQ(qztest::pixel(image, 2 + 26, 8), 0x0000FFu);   // inside the first block
    EXPECT_EQ(qztest::pixel(image, 2 + 33, 8), 0xFFFFFFu);   // the gap
    EXPECT_EQ(qztest::pixel(image, 2 + 80, 8), 0xFFFFFFu);   // past the row

    QImage point(6, 6, QImage::Format_RGB32);
    point.fill(Qt::red);
    g.SetImage(point);
    EXPECT_EQ(g.height(), 10);
    EXPECT_EQ(g.Bande().width(), 3 * 8 - 2);
    g.SetNbImage(4);
    EXPECT_EQ(g.Bande().width(), 4 * 8 - 2);
}

// With the flag off a new colour leaves the picture alone; turning the flag
// on recolours it.
TEST(OLGaugeInfinie, RecolorationDeLImage)
{
    qztest::applicationWidgets();
    TOLGaugeInfinie g;
    QImage bleu(6, 6, QImage::Format_RGB32);
    bleu.fill(QColor(0, 0, 255));
    g.SetImage(bleu);
    g.SetCouleur(0x00FF00);
    EXPECT_EQ(g.Image().pixelColor(2, 2), QColor(0, 0, 255));
    g.SetChangeCouleurPicture(true);
    EXPECT_EQ(g.Image().pixelColor(2, 2), QColor(0, 255, 0));
    EXPECT_EQ(g.Bande().pixelColor(8 + 2, 2), QColor(0, 255, 0));
}
