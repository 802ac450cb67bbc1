/*
 * Draws two small pictures on a magenta ground, registers the functions that draw them under
 * resource names, and turns that ground transparent for display.
 */
#include "shell/fenetres/ImagesAdministration.h"

#include "ui/base/ImagesProgramme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage fondTransparent()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x00, 0xFF));
    return image;
}

QImage cocheVerte()
{
    QImage image = fondTransparent();
    // Antialiasing stays off, as is the painter's default: blended edge pixels would no longer be
    // exact magenta and SansFondMagenta would leave them as a fringe.
    QPainter p(&image);
    p.setPen(QPen(QColor(0x00, 0x90, 0x00), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 11), QPoint(12, 4)}));
    return image;
}

QImage verrouRouge()
{
    QImage image = fondTransparent();
    QPainter p(&image);
    const QColor rouge(0xC0, 0x00, 0x00);
    // The shackle, then the body.
    p.setPen(QPen(rouge, 2));
    // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half circle, drawn from
    // the right end.
    p.drawArc(QRect(4, 1, 8, 9), 0, 180 * 16);
    p.drawLine(4, 5, 4, 7);
    p.drawLine(12, 5, 12, 7);
    p.fillRect(QRect(2, 7, 12, 8), rouge);
    p.fillRect(QRect(7, 9, 2, 4), QColor(0xFF, 0xFF, 0xFF));
    return image;
}

} // namespace

void DeclarerImagesAdministration()
{
    // The static's initialiser runs once, so repeated calls register nothing more.
    static const bool faite = [] {
        DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "COCHEVERTE", cocheVerte);
        DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "VERROUROUGE", verrouRouge);
        return true;
    }();
    (void)faite;
}

QImage SansFondMagenta(const QImage& image)
{
    // This format gives one QRgb per pixel with an alpha byte. The test masks alpha out:
    // 0xFFFF00FF becomes 0xFF00FF, matches, and is set to 0, fully transparent.
    QImage resultat = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < resultat.height(); ++y) {
        auto* ligne = reinterpret_cast<QRgb*>(resultat.scanLine(y));
        for (int x = 0; x < resultat.width(); ++x)
            if ((ligne[x] & 0xFFFFFF) == 0xFF00FF)
                ligne[x] = 0;
    }
    return resultat;
}
