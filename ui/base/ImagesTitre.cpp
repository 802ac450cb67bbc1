/*
 * Draws each title button as one strip holding five states side by side. bande supplies the
 * ground, the square behind and the position of each frame; a motif function only paints its
 * symbol in frame coordinates with the colour it is given. DeclarerImagesTitre registers a
 * function per name, so a strip is painted when the picture is asked for.
 */
#include "ui/base/ImagesTitre.h"

#include "ui/base/ImagesProgramme.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <string>

namespace {

constexpr int Cote = 18;

using Motif = std::function<void(QPainter&, const QColor&)>;

// Five frames: the motif in white (grey when disabled), on a darker square
// when pressed or latched, a lighter one when hovered, shifted by one pixel
// when pressed.
QImage bande(const Motif& motif)
{
    QImage image(Cote * 5, Cote, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter p(&image);
    for (int etat = 0; etat < 5; ++etat) {
        p.save();
        p.translate(etat * Cote, 0);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (etat == 2 || etat == 3)
            p.fillRect(QRect(1, 1, Cote - 2, Cote - 2), QColor(0x40, 0x40, 0x40));
        else if (etat == 4)
            p.fillRect(QRect(1, 1, Cote - 2, Cote - 2), QColor(0xA0, 0xA0, 0xA0));
        // Done after the square is filled, so only the motif moves; restore cancels both shifts
        // before the next frame.
        if (etat == 2)
            p.translate(1, 1);
        motif(p, etat == 1 ? QColor(0xB3, 0xB3, 0xB3) : QColor(0xFF, 0xFF, 0xFF));
        p.restore();
    }
    return image;
}

void croix(QPainter& p, const QColor& c)
{
    p.setPen(QPen(c, 2));
    p.drawLine(5, 5, 12, 12);
    p.drawLine(12, 5, 5, 12);
}

void aide(QPainter& p, const QColor& c)
{
    p.setPen(QPen(c, 2));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: this arc runs
    // from the left, over the top and down to the bottom of the ellipse.
    p.drawArc(QRect(5, 3, 7, 6), 180 * 16, -270 * 16);
    p.drawLine(9, 9, 9, 11);
    p.fillRect(QRect(8, 13, 2, 2), c);
}

void outils(QPainter& p, const QColor& c)
{
    for (int i = 0; i < 3; ++i) {
        const int y = 5 + 4 * i;
        p.fillRect(QRect(4, y, 10, 1), c);
        // The factor runs 1, 2, 0, placing the cursors at x = 8, 11 and 5.
        p.fillRect(QRect(5 + 3 * ((i + 1) % 3), y - 1, 2, 3), c);
    }
}

void selection(QPainter& p, const QColor& c)
{
    p.setPen(QPen(c, 1));
    p.drawRect(QRect(4, 4, 9, 9));
    p.fillRect(QRect(7, 7, 4, 4), c);
}

void tous(QPainter& p, const QColor& c)
{
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            p.fillRect(QRect(4 + 6 * i, 4 + 6 * j, 4, 4), c);
}

} // namespace

void DeclarerImagesTitre()
{
    static const bool declarees = [] {
        struct Entree {
            const char* nom;
            void (*motif)(QPainter&, const QColor&);
        };
        static const Entree entrees[] = {
            {"CroixPourFermetureFenetre", croix},  {"MonsieurFiche", aide},     {"OutilsPourBandeauTitre", outils},
            {"AfficherCoursSelection", selection}, {"AfficherCoursTous", tous},
        };
        // The lambda holds its own copy of the function pointer, not a reference to e.
        for (const Entree& e : entrees)
            DeclarerRessourceImage(TTypeRessourceImage::Png, e.nom, [motif = e.motif] { return bande(motif); });
        return true;
    }();
    (void)declarees;
}
