// Colour helpers of the skinned widgets.
#pragma once

#include "ui/OLConstantes.h"

#include <QColor>

class QWidget;

// A colour in the program's form (red in the low byte) as Qt's, and back.
inline QColor VersQColor(TColor c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
inline TColor DepuisQColor(const QColor& c)
{
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

// The pair of colours (active, inactive) that rounded borders and skinned
// controls paint with; a change repaints the control when there is one.
class TOLCouleurActive {
public:
    explicit TOLCouleurActive(QWidget* controle = nullptr) : Control(controle) {}

    TColor CouleurActive() const { return actif_; }
    TColor CouleurInactive() const { return inactif_; }
    void SetCouleurActive(TColor c) { DefinirCouleur(true, c); }
    void SetCouleurInactive(TColor c) { DefinirCouleur(false, c); }
    TColor Couleur(bool actif) const { return actif ? actif_ : inactif_; }
    void DefinirCouleur(bool actif, TColor c);

    QWidget* Control;

private:
    TColor actif_ = 0;
    TColor inactif_ = JeuCouleursGris().Nuance4;
};
