// The pop-up menu in the colours of the skin data of the control it pops
// up for (PopupComponent, else its parent widget), taken at every Popup.
#pragma once

#include "ui/controles/OLPopupMenu.h"

class TOLSkinPopupMenu : public TOLPopupMenu {
    Q_OBJECT
public:
    using TOLPopupMenu::TOLPopupMenu;

    void Popup(int x, int y) override;

    // The colours a colour set gives: with the gradient, bar and start the
    // lightest shade less 0.3 of saturation and 0.07 of lightness (percent
    // units), the end Nuance4 with as much more; without, Nuance4 for the
    // bar and the background. Bar 10 wide, selection Nuance6 framed in
    // Nuance4, separators Nuance6.
    static void CouleursDuJeu(const TJeuxCouleurs& jeu, TProprietesMenu& menu);
};
