// The primitives added to the toolkit's style for the drawings its controls
// shared by hand: each drawn on a white image and read back pixel by pixel.
#include "tests/support/ApplicationWidgets.h"
#include "ui/style/OLStyle.h"

#include <QImage>
#include <QPainter>

#include <vector>

#include <gtest/gtest.h>

namespace {

QImage Blanche(QSize taille)
{
    QImage image(taille, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

// The dots run along the edge pixels of the rectangle, from its top left
// corner, with gaps between them; nothing is drawn inside or outside; the
// painter keeps its own pen and brush.
TEST(OLStylePrimitives, TheFocusFrameIsDottedOnTheEdgeOfItsRectangle)
{
    qztest::applicationWidgets();
    QImage image = Blanche(QSize(14, 10));
    QPainter p(&image);
    p.setPen(QPen(Qt::green, 3));
    p.setBrush(Qt::red);
    TOptionCadreFocus focus;
    focus.rect = QRect(2, 1, 9, 7);
    focus.Couleur = Qt::blue;
    StyleOL(nullptr).drawPrimitive(TOLStyle::PE_CadreFocus, &focus, &p, nullptr);
    EXPECT_EQ(p.pen().color(), QColor(Qt::green));
    EXPECT_EQ(p.pen().style(), Qt::SolidLine);
    EXPECT_EQ(p.brush().color(), QColor(Qt::red));
    p.end();

    const QColor bleu(Qt::blue), blanc(Qt::white);
    EXPECT_EQ(image.pixelColor(2, 1), bleu);
    // Dots and gaps all round.
    int bleus = 0, blancs = 0;
    for (int x = 2; x <= 10; ++x)
        for (int y : {1, 7}) {
            bleus += image.pixelColor(x, y) == bleu;
            blancs += image.pixelColor(x, y) == blanc;
        }
    for (int y = 1; y <= 7; ++y)
        for (int x : {2, 10}) {
            bleus += image.pixelColor(x, y) == bleu;
            blancs += image.pixelColor(x, y) == blanc;
        }
    EXPECT_GT(bleus, 8);
    EXPECT_GT(blancs, 8);
    // Only the edge: the inside and the pixels around stay white.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool bord = (x == 2 || x == 10) && y >= 1 && y <= 7;
            const bool bordHB = (y == 1 || y == 7) && x >= 2 && x <= 10;
            if (!bord && !bordHB) {
                EXPECT_EQ(image.pixelColor(x, y), blanc) << x << "," << y;
            }
        }
}

// Plain to see: every other pixel of the outline, each in the colour
// itself, also on a painter that smooths its lines (the buttons' faces are
// painted so), which the painter still does afterwards.
TEST(OLStylePrimitives, TheFocusFrameIsOnePixelInTwoInItsColourOnASmoothingPainter)
{
    qztest::applicationWidgets();
    QImage image = Blanche(QSize(14, 10));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    TOptionCadreFocus focus;
    focus.rect = QRect(2, 1, 9, 7);
    focus.Couleur = Qt::black;
    StyleOL(nullptr).drawPrimitive(TOLStyle::PE_CadreFocus, &focus, &p, nullptr);
    EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
    p.end();
    // The outline clockwise from the top left corner.
    std::vector<QPoint> tour;
    for (int x = 2; x <= 10; ++x)
        tour.emplace_back(x, 1);
    for (int y = 2; y <= 7; ++y)
        tour.emplace_back(10, y);
    for (int x = 9; x >= 2; --x)
        tour.emplace_back(x, 7);
    for (int y = 6; y >= 2; --y)
        tour.emplace_back(2, y);
    for (std::size_t i = 0; i < tour.size(); ++i)
        EXPECT_EQ(image.pixelColor(tour[i]), i % 2 == 0 ? QColor(Qt::black) : QColor(Qt::white))
            << tour[i].x() << "," << tour[i].y();
}

// A focus frame option is told from the others: a face option given for a
// focus frame draws nothing.
TEST(OLStylePrimitives, TheFocusFrameWantsItsOwnOption)
{
    qztest::applicationWidgets();
    QImage image = Blanche(QSize(8, 8));
    QPainter p(&image);
    TOptionFace face;
    face.rect = image.rect();
    face.Fond = Qt::black;
    face.Cadre = Qt::black;
    StyleOL(nullptr).drawPrimitive(TOLStyle::PE_CadreFocus, &face, &p, nullptr);
    p.end();
    EXPECT_EQ(image, Blanche(QSize(8, 8)));
}

// The face of an outline fills the region's pixels and no other; with a
// frame colour its border follows the region's edge inside it (a corner
// cut off the region stays outside, frame included).
TEST(OLStylePrimitives, TheFaceOfAnOutlineFillsItsRegionAndFramesIt)
{
    qztest::applicationWidgets();
    // A 10 x 8 block with its top right 3 x 3 corner cut off.
    const QRegion region = QRegion(1, 1, 10, 8) - QRegion(8, 1, 3, 3);
    struct Cas {
        const char* nom;
        QColor cadre;
        QPoint point;
        QColor attendu;
    };
    const QColor fond(Qt::yellow), cadre(Qt::blue), blanc(Qt::white);
    const Cas cas[] = {
        {"inside, no frame", QColor(), QPoint(5, 5), fond},
        {"edge, no frame", QColor(), QPoint(1, 1), fond},
        {"cut corner, no frame", QColor(), QPoint(9, 2), blanc},
        {"outside, no frame", QColor(), QPoint(0, 0), blanc},
        {"edge, framed", cadre, QPoint(1, 5), cadre},
        {"edge of the cut, framed", cadre, QPoint(7, 2), cadre},
        {"below the cut, framed", cadre, QPoint(9, 4), cadre},
        {"inside, framed", cadre, QPoint(5, 5), fond},
        {"cut corner, framed", cadre, QPoint(9, 2), blanc},
        {"outside, framed", cadre, QPoint(11, 5), blanc},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QImage image = Blanche(QSize(12, 10));
        QPainter p(&image);
        TOptionFaceContour face;
        face.rect = image.rect();
        face.Region = region;
        face.Fond = fond;
        face.Cadre = c.cadre;
        StyleOL(nullptr).drawPrimitive(TOLStyle::PE_FaceContour, &face, &p, nullptr);
        p.end();
        EXPECT_EQ(image.pixelColor(c.point), c.attendu);
    }
}

// Layers of frames from the edge inwards: along the middle row, each layer's
// pixels on the left and right; a layer of no width takes no room; what is
// left inside is untouched and is what Interieur gives.
TEST(OLStylePrimitives, LayersOfFramesGoInwardsAndLeaveTheirInside)
{
    qztest::applicationWidgets();
    const QColor noir(Qt::black), blanc(Qt::white), rouge(Qt::red), vert(Qt::green), bleu(Qt::blue), gris(Qt::gray);
    TOptionBiseaux cadres;
    cadres.rect = QRect(1, 1, 20, 12);
    cadres.Couches = {
        {noir, noir, 1, false},  // a flat ring
        {rouge, vert, 2, false}, // raised: light on the left, shadow on the right
        {gris, gris, 0, false},  // no width: no room
        {rouge, vert, 1, true},  // lowered: shadow on the left
        {bleu, bleu, -1, false}, // below zero: none either
    };
    EXPECT_EQ(cadres.Interieur(), QRect(5, 5, 12, 4));
    QImage image = Blanche(QSize(22, 14));
    QPainter p(&image);
    StyleOL(nullptr).drawPrimitive(TOLStyle::PE_Biseaux, &cadres, &p, nullptr);
    p.end();
    const int y = 7;
    const struct {
        int x;
        QColor attendu;
    } rangee[] = {
        {0, blanc}, {1, noir}, {2, rouge}, {3, rouge}, {4, vert}, {5, blanc},
        {16, blanc}, {17, rouge}, {18, vert}, {19, vert}, {20, noir}, {21, blanc},
    };
    for (const auto& point : rangee)
        EXPECT_EQ(image.pixelColor(point.x, y), point.attendu) << "x " << point.x;
    // The ring goes all round the rectangle, corners included.
    EXPECT_EQ(image.pixelColor(1, 1), noir);
    EXPECT_EQ(image.pixelColor(20, 12), noir);
    EXPECT_EQ(image.pixelColor(0, 0), blanc);
}
