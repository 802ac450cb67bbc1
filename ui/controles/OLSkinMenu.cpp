/*
 * Recolours the pop-up menu just before it shows: Popup looks up the skin data of the target
 * control, writes its colours into the menu's own properties, then lets the base class do the
 * rest. When no skin data is found, the colours already set stay.
 */
#include "ui/controles/OLSkinMenu.h"

#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLSkinnable.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"


namespace {

// Keeps the hue and shifts only saturation and lightness; negative amounts lower them.
TColor decaler(TColor c, double ds, double dl)
{
    double h = 0, s = 0, l = 0;
    TUtilitairesCouleur::CouleurVersTSL(c, h, s, l);
    return TUtilitairesCouleur::TSLVersCouleur(h, s + ds, l + dl);
}

} // namespace

void TOLSkinPopupMenu::CouleursDuJeu(const TJeuxCouleurs& j, TProprietesMenu& m)
{
    if (m.Degrade) {
        const TColor a = decaler(CouleurJeu(j, QPalette::Window), -0.3, -0.07);
        const TColor b = decaler(CouleurJeu(j, QPalette::Mid), 0.3, 0.07);
        m.BarColor = a;
        m.Color = a;
        m.EndGradientColor = b;
    } else {
        // EndGradientColor keeps its previous value here.
        m.Color = CouleurJeu(j, QPalette::Mid);
        m.BarColor = CouleurJeu(j, QPalette::Mid);
    }
    m.BarWidth = 10;
    m.SelectedColor = CouleurJeu(j, QPalette::Shadow);
    m.SelectedBorderColor = CouleurJeu(j, QPalette::Mid);
    m.SeparatorColor = CouleurJeu(j, QPalette::Shadow);
}

void TOLSkinPopupMenu::Popup(int x, int y)
{
    QWidget* controle = PopupComponent ? PopupComponent : parentWidget();
    TOLbsSkinData* skin = nullptr;
    if (controle && TOutilSkinnable::ChercherSkinDataControle(controle, skin) && skin)
        CouleursDuJeu(skin->SkinJeuxCouleurs(), *this);
    TOLPopupMenu::Popup(x, y);
}
