/*
 * Checks the floating ghost label used for drags and hints, first as plain geometry, then as a
 * live widget. Placement and outline are computed from their arguments alone, so those two tests
 * need no application. The other two share the global Fantome: a Preparer call must come before it
 * is coloured, placed or shown, and LibererFantome ends each sequence so that the next one starts
 * from null.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/grille/VCLChoixPeriode.h"

#include <gtest/gtest.h>

TEST(Fantome, Placement)
{
    const QRect ecran(0, 0, 1920, 1080);
    // The size of 132 x 23 and the text width of 100 stay fixed, so the cases differ only by skin,
    // mode, point and final check.
    auto entree = [&](bool skin, bool bulle, QPoint point, bool finale) {
        TEntreePlacement e;
        e.Skin = skin;
        e.ModeBulle = bulle;
        e.Point = point;
        e.Ecran = ecran;
        e.Taille = {132, 23};
        e.LargeurTexte = 100;
        e.VerificationFinale = finale;
        return e;
    };
    struct Cas {
        const char* nom;
        TEntreePlacement e;
        // Position, then size. The width is 126 with a skin and 110 without, yet the right-hand
        // limit is reckoned with the full 132: 1920 - 132 - 3 = 1785 in both styles.
        QRect attendu;
        // True only for the hint at x = 1850, where 1850 + 126 = 1976 passes the right edge. The
        // bubble then starts at 1724 instead, while a skinned drag too far right is just pushed
        // back inside.
        bool queueADroite;
    } cas[] = {
        {"skinned drag in the open", entree(true, false, {500, 400}, false), {500, 400, 126, 23}, false},
        {"plain drag in the open", entree(false, false, {500, 400}, false), {503, 403, 110, 23}, false},
        {"skinned hint: 5 pixels lower", entree(true, true, {500, 400}, false), {500, 405, 126, 23}, false},
        {"skinned, left of the screen", entree(true, false, {-40, -9}, false), {3, 3, 126, 23}, false},
        {"skinned, too far right", entree(true, false, {1900, 400}, false), {1920 - 132 - 3, 400, 126, 23}, false},
        // The final check near the right edge: the tail turns right and the bubble ends at the point.
        {"skinned hint near the right edge", entree(true, true, {1850, 400}, true), {1850 - 126, 405, 126, 23}, true},
        {"skinned, too low", entree(true, false, {500, 1075}, true), {500, 1080 - 23 - 3, 126, 23}, false},
        // A plain ghost at the desktop's bottom-right corner stays 3 pixels inside.
        {"plain at the corner", entree(false, false, {1919, 1079}, true), {1920 - 132 - 3, 1080 - 3 - 23, 110, 23}, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const TPlacementFantome p = PlacerFantome(c.e);
        EXPECT_EQ(p.Rectangle, c.attendu);
        EXPECT_EQ(p.QueueADroite, c.queueADroite);
    }
}

TEST(Fantome, RadiusAndBubbleOutline)
{
    // The radius is 16 unless a side is shorter, in which case that side is the limit, here the
    // height 12 and then the width 10.
    EXPECT_EQ(RayonFantome(126, 23), 16);
    EXPECT_EQ(RayonFantome(126, 12), 12);
    EXPECT_EQ(RayonFantome(10, 30), 10);

    const int w = 127, h = 30;
    const QRegion droite = RegionFantome(w, h, true, true);
    EXPECT_TRUE(droite.contains(QPoint(w - 2, h - 2)));  // the tail's tip
    EXPECT_FALSE(droite.contains(QPoint(1, h - 2)));
    EXPECT_FALSE(droite.contains(QPoint(0, 0)));         // rounded corner
    EXPECT_TRUE(droite.contains(QPoint(w / 2, h / 2)));
    // With the tail on the left the tip is at the bottom left, and the body begins further right,
    // which leaves (2, 2) outside.
    const QRegion gauche = RegionFantome(w, h, true, false);
    EXPECT_TRUE(gauche.contains(QPoint(1, h - 2)));
    EXPECT_FALSE(gauche.contains(QPoint(w - 2, h - 2)));
    EXPECT_FALSE(gauche.contains(QPoint(2, 2)));         // left of the bubble
    // A drag ghost has no tail: its top edge reaches row 0 in the middle and only the corners are
    // cut.
    const QRegion glisser = RegionFantome(80, 18, false, false);
    EXPECT_TRUE(glisser.contains(QPoint(40, 0)));
    EXPECT_FALSE(glisser.contains(QPoint(0, 0)));
}

TEST(Fantome, PreparedColouredAndFreed)
{
    qztest::applicationWidgets();
    TListeFantome liste;
    liste.DefaultColWidth = 80;
    liste.DefaultRowHeight = 18;
    liste.SuppressionEnCours = true;
    PreparerFantomeGlisser(liste);
    // An assertion that stops the test, since the lines below dereference the pointer.
    ASSERT_NE(Fantome, nullptr);
    EXPECT_EQ(Fantome->size(), QSize(80, 18));
    EXPECT_EQ(Fantome->Texte(), QString::fromUtf8("S\u00e9lection"));
    EXPECT_EQ(Fantome->CouleurFond(), 0x0000FFu);
    EXPECT_FALSE(Fantome->isVisible());
    liste.BlocCouleurSkin = true;
    liste.SuppressionEnCours = false;
    // Prepared again without being freed. The skin widens the ghost from 80 to 96, and with no
    // deletion under way the background turns from red to green.
    PreparerFantomeGlisser(liste);
    EXPECT_EQ(Fantome->size(), QSize(96, 18));
    EXPECT_EQ(Fantome->CouleurFond(), 0x008000u);

    // The first point is where the ghost goes, the second is tested against the 200 x 100 area.
    // (10, 10) is inside and gives black on yellow; x = 210 below is outside and gives white on
    // red.
    ColorerFantomeSelonPosition({300, 300}, {10, 10}, 200, 100);
    EXPECT_EQ(Fantome->CouleurFond(), 0x00FFFFu);
    EXPECT_EQ(Fantome->CouleurTexte(), 0u);
    EXPECT_EQ(Fantome->pos(), QPoint(300, 300));
    ColorerFantomeSelonPosition({300, 300}, {210, 10}, 200, 100);
    EXPECT_EQ(Fantome->CouleurFond(), 0x0000FFu);
    EXPECT_EQ(Fantome->CouleurTexte(), 0xFFFFFFu);
    LibererFantome();
    EXPECT_EQ(Fantome, nullptr);
    // A second call finds the pointer already null and must do nothing.
    LibererFantome();

    liste.BlocCouleurSkin = false;
    PreparerFantomeBulle(liste);
    EXPECT_EQ(Fantome->CouleurFond(), 0xE1FFFFu);
    EXPECT_EQ(Fantome->size(), QSize(80, 18));
    LibererFantome();
}

TEST(Fantome, ScreenshotOfASkinnedHint)
{
    qztest::applicationWidgets();
    TListeFantome liste;
    liste.BlocCouleurSkin = true;
    PreparerFantomeBulle(liste);
    ASSERT_NE(Fantome, nullptr);
    // A skinned hint grows by 21 across and 5 down, unlike the skinned drag, which gained 16 in
    // width and no height.
    EXPECT_EQ(Fantome->size(), QSize(64 + 21, 18 + 5));
    Fantome->SetTexte(QStringLiteral("Nom de la colonne"));
    // The tail turns right only if the ghost does not fit beside x = 1900, so this depends on the
    // width of the screen running the test.
    PositionnerFantome({1900, 200}, true);
    EXPECT_TRUE(Fantome->QueueADroite);
    Fantome->show();
    const QImage image = qztest::capturer(*Fantome, "Fantome-bulle");
    // Measured on the capture, so the sample points follow the size the ghost really has once its
    // text is set and it is placed.
    const int w = image.width(), h = image.height();
    // White inside, black along the outline's straight top edge, the tail at the bottom right.
    EXPECT_EQ(qztest::pixel(image, 5, (h - 4) / 2), 0xFFFFFFu);
    EXPECT_EQ(qztest::pixel(image, w / 2, 0), 0u);
    // Black pixels are counted in the 6 x 6 bottom right corner, because the exact pixels of a
    // slanted outline are not worth fixing one by one.
    int noirs = 0;
    for (int x = w - 6; x < w; ++x)
        for (int y = h - 6; y < h; ++y)
            noirs += qztest::pixel(image, x, y) == 0u;
    EXPECT_GT(noirs, 3);
    EXPECT_TRUE(Fantome->Region().contains(QPoint(w - 3, h - 3)));
    LibererFantome();
}
