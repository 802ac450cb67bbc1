// Text drawing helpers of the list cells and panels, with the drawing
// flags of the program's texts (DT_...).
#pragma once

#include "ui/base/OLConstantes.h"

#include <QRect>
#include <QString>

#include <array>
#include <string>
#include <vector>

class QPainter;
class QWidget;

inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_NOPREFIX = 0x800;

// Qt's text flags for DT_ flags.
int DrapeauxQt(unsigned drapeaux);

// Where and how DessinerTexte draws: a centred text too wide for its
// rectangle (its width plus 4 above the rectangle's plus 1) loses 3 pixels
// on each side and, unless word-breaking, is left-aligned; the text is
// then single-line unless word-breaking, without prefix processing.
struct TDessinTexte {
    QRect Rectangle;
    unsigned Drapeaux;
};
TDessinTexte PreparerDessinTexte(int largeurTexte, const QRect& rectangle, unsigned drapeaux);

// Draws the text with a transparent background.
void DessinerTexte(QPainter& p, const QRect& rectangle, const QString& texte, unsigned drapeaux);
// Fills the cell with the painter's brush, then DessinerTexte in the cell
// less the margin left and right and the offset at the top.
void DessinerTexteCellule(QPainter& p, const QRect& rectangle, int marge, unsigned drapeaux, const QString& texte,
                          int decalageHaut);

// The rectangle DessinerTexteCentre writes in, for a text of that size
// (measured word-wrapped in the rectangle's width).
QRect RectangleTexteCentre(const QRect& rectangle, QSize texte, bool actif);
// Fills with the painter's brush and writes the text word-wrapped and
// centred: in the pen's colour when active, else embossed (highlight one
// pixel right and down, then shadow in place; the pen keeps the shadow).
void DessinerTexteCentre(QPainter& p, const QRect& rectangle, const QString& texte, bool actif);

// The custom colours of a colour dialog: "ColorA=rrggbb" .. "ColorP=...",
// each value the colour in six lower-case hexadecimal digits.
std::vector<std::string> ListeCouleursPersonnalisees(const std::array<TColor, 16>& couleurs);

// Repaints every child widget.
void RafraichirEnfants(QWidget* conteneur);
