/*
 * Colours a popup menu from the skin's colour set just before it opens. Popup looks for skin data
 * starting at the control the menu belongs to, and CouleursDuJeu spreads the shades over the
 * menu's properties. For a gradient, the helpers shift a shade by way of hue, saturation and
 * lightness.
 */
#include "ui/OLSkinMenu.h"

#include "ui/OLSkinnable.h"
#include "ui/OLbsSkinData.h"

#include <algorithm>
#include <cmath>

namespace {

// Hue in degrees, saturation and lightness in percent.
void versTSL(TColor c, double& h, double& s, double& l)
{
    const float r = static_cast<float>(c & 0xFF) / 255.0f;
    const float g = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    const float lum = (mx + mn) / 2.0f;
    float sat = 0.0f;
    float teinte = 0.0f;
    // Greys keep hue and saturation 0, which also avoids dividing by a zero difference.
    if (mx != mn) {
        const float d = mx - mn;
        sat = lum <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
        if (mx == r)
            teinte = (g - b) / d;
        else if (mx == g)
            teinte = 2.0f + (b - r) / d;
        else
            teinte = 4.0f + (r - g) / d;
        teinte *= 60.0f;
        // More blue than green under a dominant red gives a negative hue: 0x8000FF yields about
        // -30, stored as 330.
        if (teinte < 0.0f)
            teinte += 360.0f;
    }
    h = teinte;
    s = sat * 100.0f;
    l = lum * 100.0f;
}

// One channel's value, h being a fraction of a turn: it rises from m1 to m2 over the first sixth,
// stays at m2 up to a half, falls until two thirds and then stays at m1. The caller's shifts of a
// third can leave the range 0 to 1, hence the wrap.
float composante(float m1, float m2, float h)
{
    if (h < 0.0f)
        h += 1.0f;
    if (h > 1.0f)
        h -= 1.0f;
    if (6.0f * h < 1.0f)
        return m1 + (m2 - m1) * h * 6.0f;
    if (2.0f * h < 1.0f)
        return m2;
    if (3.0f * h < 2.0f)
        return m1 + (m2 - m1) * (2.0f / 3.0f - h) * 6.0f;
    return m1;
}

TColor depuisTSL(double h, double s, double l)
{
    const float sat = static_cast<float>(std::clamp(s, 0.0, 100.0) / 100.0);
    const float lum = static_cast<float>(std::clamp(l, 0.0, 100.0) / 100.0);
    const float teinte = static_cast<float>(h / 360.0);
    float r = lum, g = lum, b = lum;
    if (sat > 0.0f) {
        const float m2 = lum <= 0.5f ? lum * (1.0f + sat) : lum + sat - lum * sat;
        const float m1 = 2.0f * lum - m2;
        // For pure red (0, 100, 50), m2 is 1 and m1 is 0; positions 1/3, 0 and -1/3 give 1, 0 and
        // 0, packed as 0x0000FF.
        r = composante(m1, m2, teinte + 1.0f / 3.0f);
        g = composante(m1, m2, teinte);
        b = composante(m1, m2, teinte - 1.0f / 3.0f);
    }
    auto octet = [](float v) { return static_cast<TColor>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return octet(r) | (octet(g) << 8) | (octet(b) << 16);
}

TColor decaler(TColor c, double ds, double dl)
{
    double h = 0, s = 0, l = 0;
    versTSL(c, h, s, l);
    return depuisTSL(h, s + ds, l + dl);
}

} // namespace

void TOLSkinPopupMenu::CouleursDuJeu(const TJeuxCouleurs& j, TProprietesMenu& m)
{
    if (m.Degrade) {
        const TColor a = decaler(j.Nuance1, -0.3, -0.07);
        const TColor b = decaler(j.Nuance4, 0.3, 0.07);
        m.BarColor = a;
        m.Color = a;
        m.EndGradientColor = b;
    } else {
        m.Color = j.Nuance4;
        m.BarColor = j.Nuance4;
    }
    m.BarWidth = 10;
    m.SelectedColor = j.Nuance6;
    m.SelectedBorderColor = j.Nuance4;
    m.SeparatorColor = j.Nuance6;
}

void TOLSkinPopupMenu::Popup(int x, int y)
{
    QWidget* controle = PopupComponent ? PopupComponent : parentWidget();
    TOLbsSkinData* skin = nullptr;
    // Without skin data the menu opens with the colours it already has.
    if (controle && TOutilSkinnable::ChercherSkinDataControle(controle, skin) && skin)
        CouleursDuJeu(skin->SkinJeuxCouleurs(), *this);
    TOLPopupMenu::Popup(x, y);
}
