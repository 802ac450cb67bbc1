/*
 * Stores one colour of the pair, then schedules the control's repaint.
 */
#include "ui/UtilitairesCouleur.h"

#include <QWidget>

void TOLCouleurActive::DefinirCouleur(bool actif, TColor c)
{
    (actif ? actif_ : inactif_) = c;
    if (Control)
        Control->update();
}
