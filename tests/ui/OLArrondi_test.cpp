/*
 * Checks the rounded outlines at two levels. The first tests work on plain geometry: the bounded
 * radius, the region built from it and the frame cut from that region. The others use real panels,
 * to see how radius and corners pass from parent to child, how the border is painted and when the
 * outline is computed again. A change of size only marks the outline as out of date, and the next
 * paint rebuilds it.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLPanelArrondi.h"
#include "ui/style/OLArrondi.h"

#include <gtest/gtest.h>

TEST(CreerRegion, RadiusBoundedByTheSmallerSide)
{
    struct Cas {
        int largeur, hauteur, rayon, attendu;
    };
    // A radius is kept as long as twice its value fits in the smaller side; otherwise that whole
    // side is returned, not half of it. With radius 8, a 16 x 16 square keeps 8, while 15 x 40
    // gives 15 because 16 no longer fits. A radius of 0 stays 0.
    for (const Cas c : {Cas{10, 10, 8, 10}, Cas{100, 50, 8, 8}, Cas{16, 16, 8, 8}, Cas{15, 40, 8, 15},
                        Cas{40, 3, 8, 3}, Cas{100, 100, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.largeur << "x" << c.hauteur << " r" << c.rayon);
        EXPECT_EQ(RayonBorne(c.largeur, c.hauteur, c.rayon), c.attendu);
    }
}

TEST(CreerRegion, CornersRoundedOrSquareAsAsked)
{
    // One point tested against one outline. The point is in the same coordinates as the rectangle,
    // not relative to its corner, which matters for the rows with an offset rectangle.
    struct Cas {
        const char* nom;
        QRect rectangle;
        int rayon;
        TCoinsArrondis coins;
        QPoint point;
        bool dedans;
    };
    // Covers columns 0 to 99 and rows 0 to 49, so x = 100 and y = 50 are the first values outside
    // it.
    const QRect grand(0, 0, 100, 50);
    // The default set rounds every corner but the top left. Corner points tell round from square,
    // and the points on the edges make sure that the region loses no row or column elsewhere.
    const Cas cas[] = {
        {"default set: top left square", grand, 8, CoinsArrondisParDefaut, {0, 0}, true},
        {"default set: top right rounded", grand, 8, CoinsArrondisParDefaut, {99, 0}, false},
        {"default set: bottom left rounded", grand, 8, CoinsArrondisParDefaut, {0, 49}, false},
        {"default set: bottom right rounded", grand, 8, CoinsArrondisParDefaut, {99, 49}, false},
        {"middle of an edge", grand, 8, CoinsArrondisParDefaut, {50, 0}, true},
        {"left edge below the corner", grand, 8, CoinsArrondisParDefaut, {0, 25}, true},
        {"right edge", grand, 8, CoinsArrondisParDefaut, {99, 25}, true},
        {"nothing beyond it", grand, 8, CoinsArrondisParDefaut, {100, 25}, false},
        {"bottom edge", grand, 8, CoinsArrondisParDefaut, {50, 49}, true},
        {"nothing below it", grand, 8, CoinsArrondisParDefaut, {50, 50}, false},
        {"all rounded: top left cut", grand, 8, TousLesCoins, {0, 0}, false},
        {"no corner rounded: top right square", grand, 8, 0, {99, 0}, true},
        {"no corner rounded: bottom right square", grand, 8, 0, {99, 49}, true},
        {"inside the curve, off the corner", grand, 8, TousLesCoins, {3, 3}, true},
        {"radius 0 is a rectangle", grand, 0, TousLesCoins, {0, 0}, true},
        {"offset rectangle keeps its origin", QRect(20, 30, 40, 40), 8, TousLesCoins, {20, 30}, false},
        {"offset rectangle, inside", QRect(20, 30, 40, 40), 8, TousLesCoins, {40, 30}, true},
        // 10 x 10 with radius 8: radius 10, ellipse 21 clipped to the
        // rectangle, so the whole outline is a disc.
        {"small square is a disc: corner out", QRect(0, 0, 10, 10), 8, TousLesCoins, {0, 1}, false},
        {"small square is a disc: edge middle in", QRect(0, 0, 10, 10), 8, TousLesCoins, {5, 0}, true},
        {"small square is a disc: left middle in", QRect(0, 0, 10, 10), 8, TousLesCoins, {0, 5}, true},
        // The square that keeps the top left corner is 10 x 10 there: it
        // covers the whole rectangle.
        {"small square, default set: square corner", QRect(0, 0, 10, 10), 8, CoinsArrondisParDefaut, {0, 0}, true},
        {"small square, default set: far corner too", QRect(0, 0, 10, 10), 8, CoinsArrondisParDefaut, {9, 9}, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(CreerRegion(c.rectangle, c.rayon, c.coins).contains(c.point), c.dedans);
    }
}

TEST(CreerRegion, FrameFollowsTheOutline)
{
    const QRegion region = CreerRegion(QRect(0, 0, 100, 50), 8, CoinsArrondisParDefaut);
    // The two numbers are the frame's thickness across and down. With 2, columns 0 and 1 belong to
    // it on the left, 98 and 99 on the right, while columns 2 and 97 are already inside.
    const QRegion cadre = CadreRegion(region, 2, 2);
    EXPECT_TRUE(cadre.contains(QPoint(0, 0)));
    EXPECT_TRUE(cadre.contains(QPoint(1, 25)));
    EXPECT_FALSE(cadre.contains(QPoint(2, 25)));
    EXPECT_TRUE(cadre.contains(QPoint(50, 49)));
    EXPECT_TRUE(cadre.contains(QPoint(99, 25)));
    EXPECT_TRUE(cadre.contains(QPoint(98, 25)));
    EXPECT_FALSE(cadre.contains(QPoint(97, 25)));
    EXPECT_FALSE(cadre.contains(QPoint(50, 25)));
    // Taking the region away from the frame leaves nothing, so the frame never sticks out of the
    // outline, not even at the curved corners.
    EXPECT_TRUE((cadre - region).isEmpty());
    // With no thickness the frame is empty, not the whole region.
    EXPECT_TRUE(CadreRegion(region, 0, 0).isEmpty());
}

TEST(Arrondi, ChildrenFollowTheirParentsRadiusAndCorners)
{
    qztest::applicationWidgets();
    TOLPanelArrondi forme;
    // A widget that knows nothing of radius or corners. The panel below it must still find the
    // rounded one above.
    QWidget intermediaire(&forme);
    TOLPanelArrondi suiveur(&intermediaire);
    TOLPanelArrondi petitEnfant(&suiveur);
    TOLPanelArrondi independant(&forme);
    // Radius and corners are followed through two separate flags, so both have to be cleared to
    // make this panel independent.
    independant.SetParentRayonCourbure(false);
    independant.SetParentCoinsArrondis(false);

    // Through a plain widget into a rounded panel, which passes it on.
    forme.SetRayonCourbure(12);
    EXPECT_EQ(suiveur.RayonCourbure(), 12);
    EXPECT_EQ(petitEnfant.RayonCourbure(), 12);
    // 8 is the radius of a panel that nobody has set, and likewise it keeps the default corners
    // below.
    EXPECT_EQ(independant.RayonCourbure(), 8);
    // A value passed by the parent keeps the child following: the next
    // change reaches it too.
    EXPECT_TRUE(suiveur.ParentRayonCourbure());
    forme.SetRayonCourbure(4);
    EXPECT_EQ(suiveur.RayonCourbure(), 4);
    EXPECT_EQ(petitEnfant.RayonCourbure(), 4);

    forme.SetCoinsArrondis(TousLesCoins);
    EXPECT_EQ(suiveur.CoinsArrondis(), TousLesCoins);
    EXPECT_TRUE(suiveur.ParentCoinsArrondis());
    EXPECT_EQ(independant.CoinsArrondis(), CoinsArrondisParDefaut);

    // Set by the program: the child stops following...
    suiveur.SetRayonCourbure(6);
    EXPECT_FALSE(suiveur.ParentRayonCourbure());
    forme.SetRayonCourbure(9);
    EXPECT_EQ(suiveur.RayonCourbure(), 6);
    suiveur.SetCoinsArrondis(akHautDroit);
    EXPECT_FALSE(suiveur.ParentCoinsArrondis());
    // ...and following again takes the parent's values at once.
    suiveur.SetParentRayonCourbure(true);
    suiveur.SetParentCoinsArrondis(true);
    // The parent went to 9 while this panel was not following, so the value is fetched when the
    // flag is set again and not remembered from an earlier change.
    EXPECT_EQ(suiveur.RayonCourbure(), 9);
    EXPECT_EQ(suiveur.CoinsArrondis(), TousLesCoins);

    // While being built, a radius set keeps the flag and the flag copies nothing.
    petitEnfant.Arrondi.SetChargement(true);
    petitEnfant.SetRayonCourbure(3);
    EXPECT_TRUE(petitEnfant.ParentRayonCourbure());
    petitEnfant.SetParentRayonCourbure(true);
    // The parent holds 9 by now. Outside the building state, setting the flag would have replaced
    // the 3 with it.
    EXPECT_EQ(petitEnfant.RayonCourbure(), 3);
    petitEnfant.Arrondi.SetChargement(false);
}

TEST(Arrondi, BorderPaintedInTheColourOfTheEnabledState)
{
    qztest::applicationWidgets();
    TOLPanelArrondi panneau;
    panneau.resize(120, 60);
    panneau.SetCouleur(0xFFFFFF);
    panneau.SetBordure(true);
    panneau.SetLargeurBordure(2);
    panneau.CouleurBordure().SetCouleurActive(0x0000FF);
    panneau.CouleurBordure().SetCouleurInactive(0xFF0000);

    // The border is 2 wide, so columns 0 and 1 have its colour and column 2 has the fill. The
    // panel is 120 x 60, which makes 119 the last column and 59 the last row.
    QImage image = qztest::capturer(panneau, "panneau-arrondi-actif");
    EXPECT_EQ(qztest::pixel(image, 0, 30), 0x0000FFu);
    EXPECT_EQ(qztest::pixel(image, 1, 30), 0x0000FFu);
    EXPECT_EQ(qztest::pixel(image, 2, 30), 0xFFFFFFu);
    EXPECT_EQ(qztest::pixel(image, 60, 0), 0x0000FFu);
    EXPECT_EQ(qztest::pixel(image, 60, 30), 0xFFFFFFu);
    EXPECT_EQ(qztest::pixel(image, 119, 30), 0x0000FFu);
    EXPECT_EQ(qztest::pixel(image, 60, 59), 0x0000FFu);
    // The window's mask follows the default corners: top left kept square, bottom right cut.
    EXPECT_TRUE(panneau.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(panneau.mask().contains(QPoint(119, 59)));

    // No colour is set again here. The change of state alone must make the next paint use the
    // other border colour.
    panneau.setEnabled(false);
    image = qztest::capturer(panneau, "panneau-arrondi-inactif");
    EXPECT_EQ(qztest::pixel(image, 0, 30), 0xFF0000u);
    EXPECT_EQ(qztest::pixel(image, 60, 0), 0xFF0000u);
}

TEST(Arrondi, ResizingRebuildsTheOutlineAtTheNextPaint)
{
    qztest::applicationWidgets();
    TOLPanelArrondi panneau;
    panneau.resize(50, 30);
    // Shown before it is resized, because Qt puts off the resize event of a hidden widget until
    // the widget appears.
    panneau.show();
    qztest::capturer(panneau, "panneau-arrondi-petit");
    EXPECT_EQ(panneau.RegionContour().boundingRect(), QRect(0, 0, 50, 30));
    panneau.resize(80, 40);
    // Read before any paint can take place: the new size has been noted but the region is not
    // rebuilt yet. The capture that follows paints the panel, which clears the mark.
    EXPECT_TRUE(panneau.ARecalculer());
    qztest::capturer(panneau, "panneau-arrondi-grand");
    EXPECT_FALSE(panneau.ARecalculer());
    EXPECT_EQ(panneau.RegionContour().boundingRect(), QRect(0, 0, 80, 40));
}
