// The primitives added to the toolkit's style for the drawings its controls
// shared by hand: each drawn on a white image and read back pixel by pixel.
#include "tests/support/ApplicationWidgets.h"
#include "ui/OLStyle.h"

#include <QImage>
#include <QPainter>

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
            if (!bord && !bordHB)
                EXPECT_EQ(image.pixelColor(x, y), blanc) << x << "," << y;
        }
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
