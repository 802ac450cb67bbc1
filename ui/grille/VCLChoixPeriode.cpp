/*
 * Replaces, fills, places and paints the one ghost window held in Fantome. A gesture starts with
 * PreparerFantomeGlisser or PreparerFantomeBulle, which set style, mode and font before any text,
 * because SetTexte measures a hint with them. PositionnerFantome then collects the screen, the
 * size and the text width, leaves the arithmetic to PlacerFantome and applies the rectangle it
 * returns. A new size or tail side merely raises RegionARefaire; the next paint rebuilds mask and
 * outline together. LibererFantome ends the cycle and clears the pointer, after which positioning
 * and colouring do nothing.
 */
#include "ui/grille/VCLChoixPeriode.h"

#include "ui/base/CouleursSysteme.h"
#include "ui/base/OLDessinTexte.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLArrondi.h"
#include "ui/style/OLStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QScreen>

#include <algorithm>

// The window has no parent widget to delete it, so LibererFantome has to.
TFantome* Fantome = nullptr;

// Pure arithmetic on its input, without touching the ghost. A first step keeps the current size on
// screen; the final check works with the width the text needs, which is also the width returned in
// every case.
TPlacementFantome PlacerFantome(const TEntreePlacement& e)
{
    const QRect& m = e.Ecran;
    // One past the last pixel; QRect::right() would give one less.
    const int droite = m.x() + m.width();
    const int bas = m.y() + m.height();
    const int l = e.Taille.width();
    const int h = e.Taille.height();
    QPoint p = e.Point;
    TPlacementFantome r;
    if (e.Skin) {
        if (e.ModeBulle)
            p.ry() += 5;
        int x;
        // In the final check x stays at the raw point even if the bubble overflows, because the
        // choice of tail side below starts from that point. Before it, a ghost 100 wide at 1900 on
        // a 1920 monitor is pulled back to 1817.
        if (p.x() < m.left())
            x = m.left() + 3;
        else if (droite - l - 3 >= p.x() || e.VerificationFinale)
            x = p.x();
        else
            x = droite - l - 3;
        int y;
        if (p.y() < m.top())
            y = m.top() + 3;
        else if (bas - h - 3 < p.y())
            y = bas - h - 3;
        else
            y = p.y();
        const int largeur = e.LargeurTexte + 26;
        if (e.VerificationFinale) {
            // The bubble flips to the left of the point, so its right edge, where the tail now is,
            // lands on it. With a text of 100 the width is 126: at x = 1850 on a 1920 monitor,
            // 1976 exceeds 1917 and x becomes 1724.
            if (x + largeur > droite - 3) {
                r.QueueADroite = true;
                x -= largeur;
            }
            // The left and top limits are applied last, so they win when the bubble is larger than
            // the monitor.
            x = std::max(x, m.left() + 3);
            if (y + h > bas - 3)
                y = bas - 3 - h;
            y = std::max(y, m.top() + 3);
        }
        r.Rectangle = QRect(x, y, largeur, h);
        return r;
    }
    // Plain style: within the desktop, whose width and height serve as its
    // right and bottom.
    int x;
    if (p.x() < m.left())
        x = m.left() + 3;
    else if (p.x() + 3 + l > m.width() - 3)
        x = m.width() - l - 3;
    else
        x = p.x() + 3;
    int y;
    if (p.y() < m.top())
        y = m.top() + 3;
    else if (p.y() + 3 + h > m.height() - 3)
        y = m.height() - h - 3;
    else
        y = p.y() + 3;
    const int largeur = e.LargeurTexte + 10;
    if (e.VerificationFinale) {
        // The inner max keeps the upper bound from falling under the lower one when the ghost is
        // wider than the desktop; std::clamp is undefined for reversed bounds.
        x = std::clamp(x, m.left() + 3, std::max(m.left() + 3, m.width() - 3 - largeur));
        y = std::clamp(y, m.top() + 3, std::max(m.top() + 3, m.height() - 3 - h));
    }
    r.Rectangle = QRect(x, y, largeur, h);
    return r;
}

int RayonFantome(int largeur, int hauteur)
{
    // A 40 by 12 ghost gets a radius of 12.
    if (largeur < 16 || hauteur < 16)
        return std::min(largeur, hauteur);
    return 16;
}

QRegion RegionFantome(int largeur, int hauteur, bool modeBulle, bool queueADroite)
{
    const int rayon = RayonFantome(largeur, hauteur);
    const int w = largeur, h = hauteur;
    if (!modeBulle)
        return CreerRegion(QRect(0, 0, w + 1, h + 1), rayon, TousLesCoins);
    // The body leaves a strip free at the bottom and on the tail's side. The tail is a triangle
    // from the body's side to the window's corner and back to its lower edge: for 120 by 30, (115,
    // 17), (120, 30) and (107, 25). It overlaps the body, so the union has no gap.
    if (queueADroite) {
        const QRegion bulle = CreerRegion(QRect(0, 0, w - 4, h - 4), rayon, TousLesCoins);
        const QPolygon queue{QPoint(w - 5, h - 13), QPoint(w, h), QPoint(w - 13, h - 5)};
        return bulle.united(QRegion(queue));
    }
    const QRegion bulle = CreerRegion(QRect(5, 0, w - 4, h - 4), rayon, TousLesCoins);
    const QPolygon queue{QPoint(5, h - 13), QPoint(0, h), QPoint(13, h - 5)};
    return bulle.united(QRegion(queue));
}

TFantome::TFantome() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), fond_(clBtnFace)
{
    // Showing the ghost must not take the activation from the window where the gesture is going
    // on.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(132, 23);
    QFont police(QStringLiteral("Arial"));
    police.setPixelSize(13);
    setFont(police);
}

void TFantome::SetTexte(const QString& t)
{
    // Stored before the sizing, which reads it. In drag mode the size is left alone.
    texte_ = t;
    DimensionnerBulle();
    update();
}

void TFantome::SetCouleurs(TColor fond, TColor texte)
{
    fond_ = fond;
    couleurTexte_ = texte;
    update();
}

void TFantome::DimensionnerBulle()
{
    if (!ModeBulle || texte_.isEmpty())
        return;
    // Text wraps only beyond 2000 pixels. The skinned margin of 27 is the 11 and 16 pixels that
    // paintEvent leaves beside the text, in either order according to the tail.
    const QRect mesure = QFontMetrics(font()).boundingRect(QRect(0, 0, 2000, 2000), Qt::TextWordWrap, texte_);
    if (StyleSkin)
        resize(mesure.width() + 27, mesure.height() + 9);
    else
        resize(mesure.width() + 6, mesure.height() + 4);
}

void TFantome::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The mask fits one size only; it is rebuilt at the next paint rather than here.
    if (StyleSkin)
        RegionARefaire = true;
}

void TFantome::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.fillRect(rect(), VersQColor(fond_));
    p.setPen(VersQColor(couleurTexte_));
    const QFontMetrics fm(font());
    if (ModeBulle) {
        const QRect mesure = fm.boundingRect(QRect(0, 0, 2000, 2000), Qt::TextWordWrap, texte_);
        // The body starts at 5 when the tail is on the left, so the text stands 11 pixels inside
        // it on both sides: 16 - 5 = 11.
        const int gauche = StyleSkin ? (QueueADroite ? 11 : 16) : 3;
        // The 4 pixels under the body are left out of the centring: a text 15 high in a ghost of
        // 24 starts at 3.
        const int haut = StyleSkin ? (height() - 4 - mesure.height()) / 2 + 1 : 1;
        p.drawText(QRect(gauche, haut, mesure.width() + 1, mesure.height()), Qt::TextWordWrap, texte_);
        if (!StyleSkin) {
            // A flat frame in the text's colour: a bevel of one colour.
            TOptionBiseau cadre;
            cadre.initFrom(this);
            cadre.Clair = cadre.Ombre = VersQColor(couleurTexte_);
            StyleOL(this).drawPrimitive(TOLStyle::PE_Biseau, &cadre, &p, this);
        }
    } else {
        const int largeur = fm.horizontalAdvance(texte_);
        // Text that does not fit is left-aligned, so its beginning stays readable.
        const unsigned drapeaux = DT_VCENTER | (width() >= largeur + 2 ? DT_CENTER : DT_LEFT);
        DessinerTexte(p, rect(), texte_, drapeaux);
    }
    if (!StyleSkin)
        return;
    // Must come before the outline, which follows region_.
    if (RegionARefaire) {
        region_ = RegionFantome(width(), height(), ModeBulle, QueueADroite);
        setMask(region_);
        RegionARefaire = false;
    }
    // The outline framed in black (the mask does not show in a grab).
    p.setClipping(false);
    TOptionContour contour;
    contour.initFrom(this);
    contour.Region = region_;
    contour.Couleur = Qt::black;
    StyleOL(this).drawPrimitive(TOLStyle::PE_Contour, &contour, &p, this);
}

namespace {

TFantome* CreerFantome(const TListeFantome& liste)
{
    // Frees the previous ghost first: a pointer to it kept elsewhere is dangling from here on.
    LibererFantome();
    Fantome = new TFantome();
    Fantome->StyleSkin = liste.BlocCouleurSkin;
    Fantome->setFont(liste.Police);
    return Fantome;
}

} // namespace

void PreparerFantomeGlisser(const TListeFantome& liste)
{
    TFantome* f = CreerFantome(liste);
    f->SetTexte(QString::fromUtf8("S\u00e9lection"));
    // Colours are written blue, green, red: 0x0000FF is red and 0x008000 green.
    f->SetCouleurs(liste.SuppressionEnCours ? 0x0000FF : 0x008000, clWhite);
    f->setGeometry(0, 0, liste.DefaultColWidth + (f->StyleSkin ? 16 : 0), liste.DefaultRowHeight);
}

void PreparerFantomeBulle(const TListeFantome& liste)
{
    TFantome* f = CreerFantome(liste);
    f->ModeBulle = true;
    // Provisional size, since there is no text yet; SetTexte replaces it.
    if (f->StyleSkin)
        f->resize(liste.DefaultColWidth + 21, liste.DefaultRowHeight + 5);
    else
        f->resize(liste.DefaultColWidth, liste.DefaultRowHeight);
    QFont police(QStringLiteral("Arial"));
    // pointSize() is -1 for a font sized in pixels, hence the fallback of 8.
    police.setPointSize(liste.Police.pointSize() > 0 ? liste.Police.pointSize() : 8);
    f->setFont(police);
    f->SetCouleurs(f->StyleSkin ? clWhite : 0xE1FFFF, clBlack);
}

void PositionnerFantome(QPoint ecran, bool verificationFinale)
{
    if (!Fantome)
        return;
    TEntreePlacement e;
    e.Skin = Fantome->StyleSkin;
    e.ModeBulle = Fantome->ModeBulle;
    e.Point = ecran;
    QScreen* moniteur = QGuiApplication::screenAt(ecran);
    // screenAt finds nothing for a point outside all monitors.
    if (!moniteur)
        moniteur = QGuiApplication::primaryScreen();
    e.Ecran = e.Skin ? moniteur->geometry() : moniteur->virtualGeometry();
    e.Taille = Fantome->size();
    e.LargeurTexte = QFontMetrics(Fantome->font()).horizontalAdvance(Fantome->Texte());
    e.VerificationFinale = verificationFinale;
    const TPlacementFantome p = PlacerFantome(e);
    // Passes made while the mouse moves report no tail side, so only the final one may change it.
    // The region is flagged by hand because a flip at the same size causes no resize event.
    if (Fantome->QueueADroite != p.QueueADroite && verificationFinale) {
        Fantome->QueueADroite = p.QueueADroite;
        Fantome->RegionARefaire = true;
    }
    Fantome->setGeometry(p.Rectangle);
}

void ColorerFantomeSelonPosition(QPoint ecran, QPoint client, int largeurListe, int hauteurListe)
{
    if (!Fantome)
        return;
    PositionnerFantome(ecran, false);
    // The point at largeurListe is already outside: the rectangle ends one pixel before.
    if (QRect(0, 0, largeurListe, hauteurListe).contains(client))
        Fantome->SetCouleurs(0x00FFFF, clBlack);
    else
        Fantome->SetCouleurs(0x0000FF, clWhite);
}

void LibererFantome()
{
    if (!Fantome)
        return;
    Fantome->hide();
    delete Fantome;
    // Cleared because the other functions test it before use.
    Fantome = nullptr;
}
