/*
 * Turns a widget's radius, corner set and border settings into a pixel region, then masks the
 * widget with it or frames it. Setters that affect the outline store the value, raise aRecalculer_
 * and ask for a repaint; the region is built later, in DessinerContour, while the widget paints. A
 * new radius or corner set also runs down to the rounded widgets inside through their own setters,
 * and each of these looks back up at its nearest rounded ancestor to decide whether it still
 * follows it.
 */
#include "ui/style/OLArrondi.h"

#include "ui/style/OLStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// IArrondi is no base of QWidget, so only a dynamic cast can cross from one to the other; it gives
// null for a widget without an outline.
IArrondi* arrondi(const QWidget* w) { return dynamic_cast<IArrondi*>(const_cast<QWidget*>(w)); }

// The climb does not stop at a window: parentWidget() also answers for a dialog that has an owner.
IArrondi* parentArrondi(const QWidget* controle)
{
    for (const QWidget* p = controle ? controle->parentWidget() : nullptr; p; p = p->parentWidget())
        if (IArrondi* a = arrondi(p))
            return a;
    return nullptr;
}

template <typename Appliquer>
void parcourirEnfants(QWidget* controle, const Appliquer& appliquer)
{
    if (!controle)
        return;
    // This is the widget's live child list, so nothing appliquer calls may add, remove or restack
    // children of controle.
    for (QObject* o : controle->children()) {
        auto* enfant = qobject_cast<QWidget*>(o);
        if (!enfant)
            continue;
        // A rounded child is not entered because its own setter passes the value on to its
        // descendants.
        if (IArrondi* a = arrondi(enfant))
            appliquer(*a);
        else
            parcourirEnfants(enfant, appliquer);
    }
}

// How far row j (0 at the top) of a rounded rectangle ph rows high starts
// inside its left edge, for corner ellipses ex wide and ey high.
int retrait(int j, int ph, int ex, int ey)
{
    const double demiX = ex / 2.0;
    const double demiY = ey / 2.0;
    // Distance from the row's centre to the nearer ellipse centre line; it stays 0 in the straight
    // middle.
    double dy = 0;
    if (j + 0.5 < demiY)
        dy = demiY - (j + 0.5);
    else if (j + 0.5 > ph - demiY)
        dy = (j + 0.5) - (ph - demiY);
    if (dy <= 0 || demiY <= 0)
        return 0;
    // Ellipse equation solved for this row. With ex = ey = 17 and j = 0, dy is 8, q about 0.94 and
    // dx about 2.87, so the row starts lround(5.63) = 6 pixels in.
    const double q = dy / demiY;
    const double dx = demiX * std::sqrt(std::max(0.0, 1.0 - q * q));
    return static_cast<int>(std::lround(demiX - dx));
}

} // namespace

int RayonBorne(int largeur, int hauteur, int rayon)
{
    // A 10 x 30 rectangle with radius 8 gives 10, which is more than the radius asked for; at
    // exactly 16 wide the 8 is kept.
    if (largeur < 2 * rayon || hauteur < 2 * rayon)
        return std::min(largeur, hauteur);
    return rayon;
}

QRegion RegionRectangleArrondi(int x1, int y1, int x2, int y2, int ellipseL, int ellipseH)
{
    // The system leaves out the last column and row of such a region.
    const int pw = x2 - x1 - 1;
    const int ph = y2 - y1 - 1;
    if (pw <= 0 || ph <= 0)
        return {};
    // An ellipse is never larger than the region, which keeps the row widths below from going
    // negative.
    const int ex = std::clamp(ellipseL, 0, pw);
    const int ey = std::clamp(ellipseH, 0, ph);
    QRegion region;
    // The rows of the corner ellipses one by one, the straight middle in one.
    const int bande = (ey + 1) / 2;
    int j = 0;
    for (; j < std::min(bande, ph); ++j) {
        const int d = retrait(j, ph, ex, ey);
        region += QRect(x1 + d, y1 + j, pw - 2 * d, 1);
    }
    // The max keeps the bottom band from overlapping the top one on a low region. With ph = 30 and
    // ey = 17 the bands are rows 0 to 8 and 21 to 29; with ph = 5 and ey = 5 there is no middle,
    // and the bottom starts at row 3.
    const int debutBas = std::max(j, ph - bande);
    if (debutBas > j)
        region += QRect(x1, y1 + j, pw, debutBas - j);
    for (j = debutBas; j < ph; ++j) {
        const int d = retrait(j, ph, ex, ey);
        region += QRect(x1 + d, y1 + j, pw - 2 * d, 1);
    }
    return region;
}

QRegion CreerRegion(int gauche, int haut, int droite, int bas, int rayon, TCoinsArrondis coins)
{
    // A reversed rectangle makes the bounded radius negative, hence the floor at 0.
    const int r = std::max(0, RayonBorne(droite - gauche, bas - haut, rayon));
    // The + 1 makes up for the column and row that RegionRectangleArrondi leaves out: 0 to 30
    // covers pixels 0 to 29.
    QRegion region = RegionRectangleArrondi(gauche, haut, droite + 1, bas + 1, 2 * r + 1, 2 * r + 1);
    if (region.isEmpty())
        return region;
    if (r > 0) {
        if (!(coins & akHautGauche))
            region += QRect(gauche, haut, r, r);
        if (!(coins & akHautDroit))
            region += QRect(droite - r, haut, r, r);
        if (!(coins & akBasGauche))
            region += QRect(gauche, bas - r, r, r);
        if (!(coins & akBasDroit))
            region += QRect(droite - r, bas - r, r, r);
    }
    return region;
}

QRegion CreerRegion(const QRect& rectangle, int rayon, TCoinsArrondis coins)
{
    return CreerRegion(rectangle.x(), rectangle.y(), rectangle.x() + rectangle.width(),
                       rectangle.y() + rectangle.height(), rayon, coins);
}

QRegion CadreRegion(const QRegion& region, int largeur, int hauteur)
{
    if (largeur <= 0 && hauteur <= 0)
        return {};
    QRegion interieur = region;
    // A pixel stays inside only if the pixels largeur to its left and right are in the region too.
    // For a row 0 to 9 and a width of 2, 2 to 7 stay and the frame is 0, 1, 8 and 9.
    if (largeur > 0)
        interieur &= region.translated(largeur, 0) & region.translated(-largeur, 0);
    if (hauteur > 0)
        interieur &= region.translated(0, hauteur) & region.translated(0, -hauteur);
    return region - interieur;
}

QRegion RegionControleSkin(int largeur, int hauteur, bool avecFaceSkin)
{
    if (!avecFaceSkin || largeur <= 0 || hauteur <= 0)
        return {};
    QPainterPath chemin;
    chemin.addRoundedRect(QRectF(0, 0, largeur, hauteur), 2.5, 2.5);
    return QRegion(chemin.toFillPolygon().toPolygon());
}

// The colour setters call update() on the widget, so its QWidget part must already be constructed:
// list that base before TOLArrondiControle.
TOLCustomArrondi::TOLCustomArrondi(QWidget* controle) : couleurBordure_(controle), controle_(controle)
{
    couleurBordure_.SetCouleurActive(CouleurJeu(JeuCouleursGris(), QPalette::Mid));
    couleurBordure_.SetCouleurInactive(CouleurJeu(JeuCouleursGris(), QPalette::Mid));
}

void TOLCustomArrondi::Invalider()
{
    if (controle_)
        controle_->update();
}

void TOLCustomArrondi::SetRayonCourbure(int valeur)
{
    if (valeur == rayon_)
        return;
    // A value that is the parent's own (the parent passing its radius on)
    // keeps the widget following its parent.
    int rayonParent = 0;
    // With no rounded ancestor, RayonParent fails and the flag is cleared as well.
    if (parentRayon_ && !chargement_ && !(RayonParent(controle_, rayonParent) && rayonParent == valeur))
        parentRayon_ = false;
    // Must be stored before the children are told: each compares the value with this radius, and
    // would stop following if it still read the old one.
    rayon_ = valeur;
    AppliquerRayonAuxEnfants(controle_, valeur);
    aRecalculer_ = true;
    Invalider();
}

void TOLCustomArrondi::SetParentRayonCourbure(bool valeur)
{
    parentRayon_ = valeur;
    int rayon = 0;
    // Without a rounded ancestor the flag is stored and the current radius kept.
    if (valeur && !chargement_ && RayonParent(controle_, rayon)) {
        rayon_ = rayon;
        aRecalculer_ = true;
        Invalider();
    }
}

void TOLCustomArrondi::SetCoinsArrondis(TCoinsArrondis valeur)
{
    if (valeur == coins_)
        return;
    TCoinsArrondis coinsParent = 0;
    // Unlike the radius, a widget with no rounded ancestor keeps its flag here.
    if (parentCoins_ && !chargement_ && CoinsParent(controle_, coinsParent) && coinsParent != valeur)
        parentCoins_ = false;
    coins_ = valeur;
    AppliquerCoinsAuxEnfants(controle_, valeur);
    aRecalculer_ = true;
    Invalider();
}

void TOLCustomArrondi::SetParentCoinsArrondis(bool valeur)
{
    parentCoins_ = valeur;
    TCoinsArrondis coins = 0;
    if (valeur && !chargement_ && CoinsParent(controle_, coins)) {
        coins_ = coins;
        aRecalculer_ = true;
        Invalider();
    }
}

void TOLCustomArrondi::SetBordure(bool valeur)
{
    if (valeur == bordure_)
        return;
    bordure_ = valeur;
    aRecalculer_ = true;
    Invalider();
}

void TOLCustomArrondi::SetLargeurBordure(unsigned valeur)
{
    if (valeur == largeurBordure_)
        return;
    largeurBordure_ = valeur;
    aRecalculer_ = true;
    Invalider();
}

void TOLCustomArrondi::SetCouleurBordure(const TOLCouleurActive& valeur)
{
    // The colours are copied one by one because assigning the whole object would also replace
    // Control, and later changes would repaint the other widget.
    couleurBordure_.SetCouleurActive(valeur.CouleurActive());
    couleurBordure_.SetCouleurInactive(valeur.CouleurInactive());
    Invalider();
}

void TOLCustomArrondi::DessinerContour(bool appliquerRegion, QPainter& peintre, const QRect& rectangle,
                                       QRegion& region)
{
    // setMask can bring a paint back in here before it returns; enCours_ makes that nested call do
    // nothing.
    if (enCours_ || !controle_)
        return;
    TOptionContour contour;
    contour.initFrom(controle_);
    contour.Largeur = static_cast<int>(largeurBordure_);
    contour.Couleur = VersQColor(couleurBordure_.Couleur(controle_->isEnabled()));
    const bool cadre = bordure_ && contour.Largeur > 0;
    if (appliquerRegion) {
        // A new size does not raise this flag by itself; the widget has to call
        // SetARecalculer(true) when it is resized.
        if (aRecalculer_) {
            region = CreerRegion(rectangle, rayon_, coins_);
            enCours_ = true;
            controle_->setMask(region);
            enCours_ = false;
            // Cleared before the update below, otherwise each paint would rebuild the mask and ask
            // for another paint.
            aRecalculer_ = false;
            controle_->update();
        }
        // Read from the widget, since region is filled only on a rebuild.
        contour.Region = controle_->mask();
    } else if (cadre && aRecalculer_) {
        // The caller must keep region between paints, as it is refilled only when the flag is up.
        // Without a border the flag stays up, so the region is built once a border appears.
        region = CreerRegion(rectangle, rayon_, coins_);
        aRecalculer_ = false;
    }
    if (!cadre)
        return;
    if (!appliquerRegion)
        contour.Region = region;
    StyleOL(controle_).drawPrimitive(TOLStyle::PE_Contour, &contour, &peintre, controle_);
}

void TOLCustomArrondi::RafraichirCadre()
{
    if (controle_ && (controle_->parentWidget() || controle_->isWindow()))
        controle_->update();
}

bool TOLCustomArrondi::RayonParent(const QWidget* controle, int& rayon)
{
    if (IArrondi* a = parentArrondi(controle)) {
        rayon = a->RayonCourbure();
        return true;
    }
    return false;
}

bool TOLCustomArrondi::CoinsParent(const QWidget* controle, TCoinsArrondis& coins)
{
    if (IArrondi* a = parentArrondi(controle)) {
        coins = a->CoinsArrondis();
        return true;
    }
    return false;
}

void TOLCustomArrondi::AppliquerRayonAuxEnfants(QWidget* controle, int rayon)
{
    parcourirEnfants(controle, [rayon](IArrondi& a) {
        // The flag is tested here because the setter would apply the value to a widget that has
        // its own radius.
        if (a.ParentRayonCourbure())
            a.SetRayonCourbure(rayon);
    });
}

void TOLCustomArrondi::AppliquerCoinsAuxEnfants(QWidget* controle, TCoinsArrondis coins)
{
    parcourirEnfants(controle, [coins](IArrondi& a) {
        if (a.ParentCoinsArrondis())
            a.SetCoinsArrondis(coins);
    });
}

TOLCouleurActive::TOLCouleurActive(QWidget* controle)
    : Control(controle), inactif_(CouleurJeu(JeuCouleursGris(), QPalette::Mid))
{
}

void TOLCouleurActive::DefinirCouleur(bool actif, TColor c)
{
    (actif ? actif_ : inactif_) = c;
    // Control is null for a pair that only carries colours, such as one built to be passed to
    // SetCouleurBordure.
    if (Control)
        Control->update();
}
