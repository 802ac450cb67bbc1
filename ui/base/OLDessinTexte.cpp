/*
 * Lays out text for cells and panels and paints it through the caller's QPainter. A cell is filled
 * and narrowed by its margins, then its rectangle and flags are adapted to the measured text
 * width, and the DT_ bits become Qt flags just before drawing. Centred panel text takes another
 * path, which measures the wrapped block and places it itself. Both paths put the painter's
 * background mode back afterwards.
 */
#include "ui/base/OLDessinTexte.h"

#include "ui/base/CouleursSysteme.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <cstdio>

// Within each pair the first flag tested wins: DT_CENTER over DT_RIGHT, DT_VCENTER over DT_BOTTOM,
// DT_WORDBREAK over DT_SINGLELINE. DT_NOPREFIX has no counterpart here because Qt draws ampersands
// literally unless Qt::TextShowMnemonic is set.
int DrapeauxQt(unsigned drapeaux)
{
    int f = 0;
    if (drapeaux & DT_CENTER)
        f |= Qt::AlignHCenter;
    else if (drapeaux & DT_RIGHT)
        f |= Qt::AlignRight;
    else
        f |= Qt::AlignLeft;
    if (drapeaux & DT_VCENTER)
        f |= Qt::AlignVCenter;
    else if (drapeaux & DT_BOTTOM)
        f |= Qt::AlignBottom;
    else
        f |= Qt::AlignTop;
    if (drapeaux & DT_WORDBREAK)
        f |= Qt::TextWordWrap;
    else if (drapeaux & DT_SINGLELINE)
        f |= Qt::TextSingleLine;
    if (drapeaux & DT_EXPANDTABS)
        f |= Qt::TextExpandTabs;
    return f;
}

TDessinTexte PreparerDessinTexte(int largeurTexte, const QRect& rectangle, unsigned drapeaux)
{
    TDessinTexte d{rectangle, drapeaux};
    const bool coupure = drapeaux & DT_WORDBREAK;
    // In a rectangle 100 wide, a text of 97 gives 101 > 101, false, and stays centred; a text of
    // 98 gives 102 and is moved into the inner 94 pixels.
    if ((drapeaux & DT_CENTER) && largeurTexte + 4 > rectangle.width() + 1) {
        d.Rectangle = rectangle.adjusted(3, 0, -3, 0);
        if (!coupure)
            d.Drapeaux &= ~DT_CENTER;
    }
    if (!coupure)
        d.Drapeaux |= DT_SINGLELINE;
    d.Drapeaux |= DT_NOPREFIX;
    return d;
}

void DessinerTexte(QPainter& p, const QRect& rectangle, const QString& texte, unsigned drapeaux)
{
    const TDessinTexte d = PreparerDessinTexte(p.fontMetrics().horizontalAdvance(texte), rectangle, drapeaux);
    const Qt::BGMode avant = p.backgroundMode();
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(d.Rectangle, DrapeauxQt(d.Drapeaux), texte);
    p.setBackgroundMode(avant);
}

void DessinerTexteCellule(QPainter& p, const QRect& rectangle, int marge, unsigned drapeaux, const QString& texte,
                          int decalageHaut)
{
    p.fillRect(rectangle, p.brush());
    DessinerTexte(p, rectangle.adjusted(marge, decalageHaut, -marge, 0), texte, drapeaux);
}

QRect RectangleTexteCentre(const QRect& rectangle, QSize texte, bool actif)
{
    QRect r = rectangle;
    const int reserve = actif ? 1 : 0;
    // Width 100 and text 56 leave 40: an inactive text loses 20 on each side, an active one (40 -
    // 1) / 2 = 19. A text too large in one direction keeps the full extent there.
    const int largeur = rectangle.width() - texte.width() - 4;
    if (largeur > 0) {
        const int d = (largeur - reserve) / 2;
        r.adjust(d, 0, -d, 0);
    }
    const int hauteur = rectangle.height() - texte.height();
    if (hauteur > 0) {
        const int d = (hauteur - reserve) / 2;
        r.adjust(0, d, 0, -d);
    }
    return r;
}

void DessinerTexteCentre(QPainter& p, const QRect& rectangle, const QString& texte, bool actif)
{
    p.fillRect(rectangle, p.brush());
    if (texte.isEmpty())
        return;
    const int drapeaux = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const QRect mesure = p.fontMetrics().boundingRect(QRect(0, 0, rectangle.width(), 100000), drapeaux, texte);
    const QRect r = RectangleTexteCentre(rectangle, mesure.size(), actif);
    const Qt::BGMode avant = p.backgroundMode();
    p.setBackgroundMode(Qt::TransparentMode);
    // The highlight goes first so that the shadow text covers it where the two overlap.
    if (!actif) {
        p.setPen(VersQColor(clBtnHighlight));
        p.drawText(r.translated(1, 1), drapeaux, texte);
        p.setPen(VersQColor(clBtnShadow));
    }
    p.drawText(r, drapeaux, texte);
    p.setBackgroundMode(avant);
}

std::vector<std::string> ListeCouleursPersonnalisees(const std::array<TColor, 16>& couleurs)
{
    std::vector<std::string> lignes;
    for (int i = 0; i < 16; ++i) {
        char valeur[16];
        // The number is printed as it stands, so the low red byte comes last: pure red, 0x0000FF,
        // as first colour gives "ColorA=0000ff".
        std::snprintf(valeur, sizeof valeur, "%.6x", static_cast<unsigned>(couleurs[i]));
        lignes.push_back(std::string("Color") + static_cast<char>('A' + i) + "=" + valeur);
    }
    return lignes;
}

void RafraichirEnfants(QWidget* conteneur)
{
    if (!conteneur)
        return;
    // Only direct children are reached, and update() merely schedules their painting.
    for (QObject* o : conteneur->children())
        if (auto* w = qobject_cast<QWidget*>(o))
            w->update();
}
