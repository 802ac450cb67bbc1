/*
 * Keeps the list grid's colours and paints its viewport. A paint event runs the grid's own
 * callback, then hands a painter to TPeintreListe, which computes the geometry once and paints the
 * regions of cells, the empty background, the creation label, the blanked cell, the focus frame
 * and the gesture marks, in that order, so that later layers cover earlier ones. Each region walks
 * its rows from top to bottom and drives the data callbacks as it goes. Colours come from the
 * palette, from a colour set on the grid, or from the table of six skin colours when that is
 * switched on.
 */
#include "ui/grille/RynCustomListPeinture.h"

#include "platform/CodePage.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/grille/RynCustomList.h"
#include "ui/grille/RynCustomListGestes.h"
#include "ui/style/OLStyle.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

// --- colours ---------------------------------------------------------------

TColor TRynCustomList::CouleurPolice() const
{
    return DepuisQColor(palette().color(QPalette::Text));
}

// A negative color_ means that no colour was set, and the palette's Base is then read at each
// call, so the list follows a change of palette. FixedColor does the same with Button.
TColor TRynCustomList::Color() const
{
    return color_ >= 0 ? static_cast<TColor>(color_) : DepuisQColor(palette().color(QPalette::Base));
}

void TRynCustomList::SetColor(TColor c)
{
    color_ = c;
    viewport()->update();
}

TColor TRynCustomList::FixedColor() const
{
    return fixedColor_ >= 0 ? static_cast<TColor>(fixedColor_) : DepuisQColor(palette().color(QPalette::Button));
}

void TRynCustomList::SetFixedColor(TColor c)
{
    fixedColor_ = c;
    viewport()->update();
}

void TRynCustomList::SetCreateColor(TColor c)
{
    createColor_ = c;
    viewport()->update();
}

void TRynCustomList::SetCreateBitmap(TCreateBitmap b)
{
    createBitmap_ = b;
    viewport()->update();
}

// The grid owns its copy of the picture. A null image removes it, and ImageCreation then gives an
// empty pixmap for cbCustom.
void TRynCustomList::SetImageCreation(const QPixmap& image)
{
    delete imageCreation_;
    imageCreation_ = image.isNull() ? nullptr : new QPixmap(image);
    viewport()->update();
}

// Without skin colours, this reading function and the five below fall back on the palette, on
// Color() or on a constant. Their indices 0 to 5 in couleurs_ must stay the same as those of the
// setters made by the macro below.
TColor TRynCustomList::CouleurSelection() const
{
    return couleursSkin_ ? couleurs_[0] : DepuisQColor(palette().color(QPalette::Highlight));
}
TColor TRynCustomList::CouleurFond() const { return couleursSkin_ ? couleurs_[1] : Color(); }
TColor TRynCustomList::CouleurLignes() const { return couleursSkin_ ? couleurs_[2] : 0x00C0C0C0; }
TColor TRynCustomList::CouleurLignesFixes() const { return couleursSkin_ ? couleurs_[3] : 0; }
TColor TRynCustomList::CouleurTexteFixe() const { return couleursSkin_ ? couleurs_[4] : CouleurPolice(); }
TColor TRynCustomList::CouleurTexteCreation() const { return couleursSkin_ ? couleurs_[5] : CouleurPolice(); }

// A setter made here drops its value while couleursSkin_ is false, so SetCouleursSkin(true) has to
// come before the colours. It asks for no repaint itself; the new colour shows at the next one.
#define QZ_FIXER_COULEUR(Nom, i)                                                                                   \
    void TRynCustomList::Nom(TColor c)                                                                             \
    {                                                                                                              \
        if (couleursSkin_)                                                                                         \
            couleurs_[i] = c;                                                                                      \
    }
QZ_FIXER_COULEUR(FixerCouleurSelection, 0)
QZ_FIXER_COULEUR(FixerCouleurFond, 1)
QZ_FIXER_COULEUR(FixerCouleurLignes, 2)
QZ_FIXER_COULEUR(FixerCouleurLignesFixes, 3)
QZ_FIXER_COULEUR(FixerCouleurTexteFixe, 4)
QZ_FIXER_COULEUR(FixerCouleurTexteCreation, 5)
#undef QZ_FIXER_COULEUR

void TRynCustomList::SetCouleursSkin(bool valeur)
{
    // The table couleurs_ is left as it is, so switching the skin off and on again brings back the
    // colours given earlier.
    couleursSkin_ = valeur;
    viewport()->update();
}

// --- painting -------------------------------------------------------------------

namespace {

// A marker picture of the creation line, drawn in code on silver.
QPixmap DessinerMarqueur(int sorte)
{
    QPixmap image(sorte == 2 ? 11 : 8, 11);
    image.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&image);
    // Smoothed edges would mix the dark brush with the silver, and those mixed pixels would not
    // match the mask colour below and would stay as a halo.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    if (sorte == 0) // left indicator: a triangle pointing right
        p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(6, 5), QPoint(1, 9)}));
    else if (sorte == 1) // right indicator: pointing left
        p.drawPolygon(QPolygon({QPoint(6, 1), QPoint(1, 5), QPoint(6, 9)}));
    else { // plus
        // Two bars 3 pixels thick and 9 long, crossing at the centre of the 11 by 11 picture:
        // columns 4 to 6 and rows 4 to 6, with a margin of 1 pixel.
        p.drawRect(4, 1, 3, 9);
        p.drawRect(1, 4, 9, 3);
    }
    // The painter must let go of the pixmap before the mask is set, as Qt refuses to mask a pixmap
    // being painted on. The mask then makes the silver pixels transparent.
    p.end();
    image.setMask(image.createMaskFromColor(QColor(0xC0, 0xC0, 0xC0)));
    return image;
}

} // namespace

// The pictures are built at the first call and kept, since a QPixmap can't be made before the
// application object exists. Only cbIndicators has a right-hand picture; elsewhere the right side
// gets a null pixmap, which LargeurImageCreation counts as width 0.
QPixmap TRynCustomList::ImageCreation(bool droite) const
{
    static const QPixmap gauche = DessinerMarqueur(0), droiteImage = DessinerMarqueur(1), plus = DessinerMarqueur(2);
    switch (createBitmap_) {
    case TCreateBitmap::cbIndicators: return droite ? droiteImage : gauche;
    case TCreateBitmap::cbPlus: return droite ? QPixmap() : plus;
    case TCreateBitmap::cbCustom: return (droite || !imageCreation_) ? QPixmap() : *imageCreation_;
    case TCreateBitmap::cbNone: break;
    }
    return QPixmap();
}

// Draws nothing by itself. When PeindreRegion calls it, the font, pen and brush are set, and the
// background is already filled if DefaulTRynDrawing is on.
void TRynCustomList::DrawCell(int, int, TListRynDrawState, const QRect&, QPainter&)
{
}

void TRynCustomList::paintEvent(QPaintEvent* e)
{
    // Runs before the painter is opened and before Peindre computes the geometry, so what the
    // callback changes in the grid is taken into account by this same paint.
    if (SurAfficherInfos)
        SurAfficherInfos(this);
    QPainter p(viewport());
    TPeintreListe(*this).Peindre(p, e->rect());
}

// --- the painter -------------------------------------------------------------------

int TPeintreListe::LargeurImageCreation(bool droite) const
{
    const QPixmap i = l_.ImageCreation(droite);
    return i.isNull() ? 0 : i.width();
}

// Paints the cells of columns col0 to colFin - 1 and rows lig0 to ligFin - 1 from the point (x0,
// y0), stopping at the first column or row that starts at or past its limit. A cell that starts
// before the limit is painted whole, so the caller sets a clip where it must not spill over.
void TPeintreListe::PeindreRegion(QPainter& p, const QRect& clip, int col0, int colFin, int lig0, int ligFin, int x0,
                                  int y0, int limiteX, int limiteY, bool fixe, const TypeInfosDessin& infos)
{
    const int lc = infos.LargeurTraitColonnes, ll = infos.LargeurTraitLignes;
    const bool traitV = fixe ? (l_.Options() & goFixedVertLine) : (l_.Options() & goVertLine);
    const bool traitH = fixe ? (l_.Options() & goFixedHorzLine) : (l_.Options() & goHorzLine);
    const TColor couleurRegion = fixe ? l_.FixedColor() : l_.Color();
    // On a list that is itself silver, silver lines would vanish, so a darker grey replaces them,
    // even over a skin colour.
    const TColor couleurTrait =
        fixe ? l_.CouleurLignesFixes() : (l_.Color() == 0x00C0C0C0 ? 0x00808080 : l_.CouleurLignes());
    const QColor qTrait = VersQColor(couleurTrait), qFond = VersQColor(l_.CouleurFond());
    const bool creation = l_.ARynOption(AvecCreation);
    // The creation line is the last fixed row. With no fixed rows this is -1, which matches no
    // row.
    const int ligneCreation = l_.FixedRows() - 1;
    const int premierDefilant = l_.FixedCols(), finDefilants = l_.ColCount() - l_.RightFixedCols();
    bool donnees = false;
    int y = y0;
    for (int r = lig0; r < ligFin && y < limiteY; ++r) {
        const int h = l_.RowHeights(r);
        const bool ligneDonnees = r >= l_.FixedRows();
        if (ligneDonnees) {
            // The first data row saves the data position and goes to that row; each later one
            // advances by one. This happens before the clip test, so that rows needing no repaint
            // still keep the data in step with r. Each region holding data rows makes its own pass
            // from its first row.
            if (!donnees) {
                donnees = true;
                if (l_.SurSauverPointeurs)
                    l_.SurSauverPointeurs(&l_);
                if (l_.SurAccederAuPremier)
                    l_.SurAccederAuPremier(&l_, {col0, r});
            } else if (l_.SurAvancer) {
                l_.SurAvancer(&l_, {col0, r});
            }
        }
        // The selection numbers data rows from 1: with 2 fixed rows, grid row 2 is number 1 and
        // row 5 is number 4.
        const bool selectionnee = ligneDonnees && !l_.ARynOption(SansSelection) &&
                                  EnsembleContient(l_.selection_, static_cast<std::uint32_t>(r - l_.FixedRows() + 1));
        int x = x0;
        for (int c = col0; c < colFin && x < limiteX; ++c) {
            const int w = l_.ColWidths(c);
            // The gap between cells is filled even when its line option is off, with the
            // background colour, as nothing else paints it. The horizontal strip comes second and
            // takes the corner where both meet.
            if (lc > 0)
                p.fillRect(QRect(x + w, y, lc, h + ll), traitV ? qTrait : qFond);
            if (ll > 0)
                p.fillRect(QRect(x, y + h, w + lc, ll), traitH ? qTrait : qFond);
            const QRect cellule(x, y, w, h);
            if (cellule.intersects(clip)) {
                TListRynDrawState etat = fixe ? gdFixed : 0;
                if (selectionnee)
                    etat |= gdSelected;
                TColor fond = couleurRegion;
                // Data rows use the list's text colour in the right fixed columns too; the left
                // fixed columns and the header rows above the creation line use the fixed one.
                TColor texte = (c >= l_.FixedCols() && (ligneDonnees || (creation && r == ligneCreation)))
                                   ? l_.CouleurPolice()
                                   : l_.CouleurTexteFixe();
                if (l_.DefaulTRynDrawing) {
                    // Fixed cells of a selected row do carry gdSelected for DrawCell, but keep
                    // their fixed background; the highlight covers the scrolling columns alone.
                    if ((etat & gdSelected) && c >= premierDefilant && c < finDefilants) {
                        fond = l_.CouleurSelection();
                        texte = DepuisQColor(l_.palette().color(QPalette::HighlightedText));
                    } else if (creation && r == ligneCreation) {
                        fond = l_.CreateColor();
                        texte = l_.CouleurTexteCreation();
                    }
                    p.fillRect(cellule, VersQColor(fond));
                }
                p.setFont(l_.PoliceCanevas());
                p.setPen(VersQColor(texte));
                p.setBrush(VersQColor(fond));
                l_.DrawCell(c, r, etat, cellule, p);
                // The light top and left edges give fixed cells their relief. They come after
                // DrawCell so that its contents don't cover them, and the creation line stays
                // flat.
                if (l_.DefaulTRynDrawing && (etat & gdFixed) && !(creation && r == ligneCreation)) {
                    p.setPen(l_.palette().color(QPalette::Light));
                    if ((l_.Options() & goFixedVertLine) || c == col0)
                        p.drawLine(cellule.topLeft(), cellule.bottomLeft());
                    p.drawLine(cellule.topLeft(), cellule.topRight());
                }
                p.setBrush(VersQColor(fond));
                p.setPen(VersQColor(texte));
            }
            x += w + lc;
        }
        y += h + ll;
    }
    // Paired with SurSauverPointeurs: if no data row was reached, nothing was saved and nothing is
    // restored.
    if (donnees && l_.SurRestaurerPointeurs)
        l_.SurRestaurerPointeurs(&l_);
}

// Writes the label across the whole creation line, over the cells already painted there. The
// caller makes sure that there is at least one fixed row.
void TPeintreListe::PeindreTexteCreation(QPainter& p, const TypeInfosDessin& infos)
{
    const std::string& longT = l_.LibelleCreationLong;
    const std::string& courtT = l_.LibelleCreationCourt;
    if (longT.empty() && courtT.empty())
        return;
    const int ligne = l_.FixedRows() - 1;
    // This cell serves just for the top and bottom of the line; its column doesn't matter as long
    // as it is on screen.
    QRect cellule;
    l_.RectangleCellule(std::max(l_.LeftCol(), l_.FixedCols()), ligne, cellule);
    if (cellule.isNull())
        return;
    // The right edge is inclusive, hence the -1. With the last column ending at 300 and indicators
    // 8 pixels wide on both sides, droite goes from 299 to 289 and gauche is 10, so the label
    // leaves both pictures uncovered.
    int droite = infos.DerniereColonneVisible == l_.ColCount() - 1 ? infos.FinDerniereColonneVisible - 1
                                                                   : infos.LargeurClient - 1;
    int gauche = 0;
    if (l_.LeftCol() == 0 || l_.FixedCols() == 0) {
        const int l = LargeurImageCreation(false);
        if (l > 0 && l_.LeftCol() == 0)
            gauche = l + 2;
    }
    if (l_.CreateBitmap() == TCreateBitmap::cbIndicators && infos.DerniereColonneVisible == l_.ColCount() - 1)
        droite -= LargeurImageCreation(true) + 2;
    const QRect zone(QPoint(gauche, cellule.top()), QPoint(droite, cellule.bottom()));
    p.fillRect(zone, VersQColor(l_.CreateColor()));
    QFont gras = l_.font();
    gras.setBold(true);
    p.setFont(gras);
    p.setPen(VersQColor(l_.CouleurTexteCreation()));
    const QFontMetrics fm(gras);
    // The labels are held in Windows-1252, while QString::fromStdString reads UTF-8, so accents
    // would be lost without the conversion.
    auto forme = [](const std::string& t) {
        return QString::fromStdString("< " + platform::windows1252ToUtf8(t) + " >");
    };
    // The long label is taken when its bold text is narrower than the zone; otherwise the short
    // one is used without being measured.
    QString texte = forme(courtT);
    if (!longT.empty() && fm.horizontalAdvance(forme(longT)) < zone.width())
        texte = forme(longT);
    p.drawText(zone.adjusted(3, 2, -3, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texte);
}

void TPeintreListe::Peindre(QPainter& p, const QRect& clip)
{
    TypeInfosDessin infos;
    l_.CalculerInfosDessin(infos);
    const int W = infos.LargeurClient, H = infos.HauteurClient;
    const int finDefilants = l_.ColCount() - l_.RightFixedCols();
    // A list of one column scrolls by pixels instead of by columns: scrolled by 40 with no fixed
    // columns, it starts at x = -40.
    const int xDefilant = infos.LimiteFixesX - (l_.ColCount() == 1 ? l_.DecalageHorizontal() : 0);
    const int limiteDroite = l_.RightFixedCols() > 0 ? infos.LimiteFixesDroiteX : W;
    // the six regions: top-left block, fixed rows over the scrolling
    // columns, left fixed columns, scrolling area, then the right fixed ones
    const QRect zoneDefilante(infos.LimiteFixesX, 0, std::max(0, limiteDroite - infos.LimiteFixesX), H);
    PeindreRegion(p, clip, 0, l_.FixedCols(), 0, l_.FixedRows(), 0, 0, infos.LimiteFixesX, H, true, infos);
    p.save();
    // Keeps a column shifted to the left, or cut at the right, from painting over the fixed
    // columns on either side.
    p.setClipRect(zoneDefilante);
    PeindreRegion(p, clip, l_.LeftCol(), finDefilants, 0, l_.FixedRows(), xDefilant, 0, limiteDroite, H, true, infos);
    p.restore();
    PeindreRegion(p, clip, 0, l_.FixedCols(), l_.TopRow(), l_.RowCount(), 0, infos.LimiteFixesY, infos.LimiteFixesX,
                  H, true, infos);
    p.save();
    p.setClipRect(zoneDefilante);
    PeindreRegion(p, clip, l_.LeftCol(), finDefilants, l_.TopRow(), l_.RowCount(), xDefilant, infos.LimiteFixesY,
                  limiteDroite, H, false, infos);
    p.restore();
    if (l_.RightFixedCols() > 0) {
        PeindreRegion(p, clip, finDefilants, l_.ColCount(), 0, l_.FixedRows(), infos.LimiteFixesDroiteX, 0, W, H, true,
                      infos);
        PeindreRegion(p, clip, finDefilants, l_.ColCount(), l_.TopRow(), l_.RowCount(), infos.LimiteFixesDroiteX,
                      infos.LimiteFixesY, W, H, true, infos);
    }
    // background right of the columns and below the rows
    const QColor fond = VersQColor(l_.CouleurFond());
    // Adds up the widths with the same step as PeindreRegion, to find where the columns end. The
    // max below keeps the fill off the left fixed columns when the scrolled column ends before
    // them.
    int finX = xDefilant;
    for (int c = l_.LeftCol(); c < finDefilants && finX < limiteDroite; ++c)
        finX += l_.ColWidths(c) + infos.LargeurTraitColonnes;
    finX = std::max(finX, infos.LimiteFixesX);
    if (finX < limiteDroite)
        p.fillRect(QRect(finX, 0, limiteDroite - finX, H), fond);
    int finDroite = infos.LimiteFixesDroiteX;
    for (int c = finDefilants; c < l_.ColCount(); ++c)
        finDroite += l_.ColWidths(c) + infos.LargeurTraitColonnes;
    if (l_.RightFixedCols() > 0 && finDroite < W)
        p.fillRect(QRect(finDroite, 0, W - finDroite, H), fond);
    // With rows starting at 20 and three rows of 18 plus a line of 1, finY is 77, and the
    // background fills from there down to H.
    int finY = infos.LimiteFixesY;
    for (int r = l_.TopRow(); r < l_.RowCount() && finY < H; ++r)
        finY += l_.RowHeights(r) + infos.LargeurTraitLignes;
    if (finY < H)
        p.fillRect(QRect(0, finY, W, H - finY), fond);
    // The label is left out while a creation is under way. The test on FixedRows matters because
    // PeindreTexteCreation works on row FixedRows() - 1.
    if (l_.CouleursSkin() && l_.ARynOption(AvecCreation) && l_.OperationEnCours() != AvecCreation && l_.FixedRows() > 0)
        PeindreTexteCreation(p, infos);
    // A negative X means no blanked cell. The white goes over what the regions have just drawn in
    // that cell.
    const TListCoord blanche = l_.saisie_.CelluleBlanche();
    if (l_.EditionCelluleEnCours() && blanche.X >= 0) {
        QRect r;
        l_.RectangleCellule(blanche.X, blanche.Y, r);
        if (!r.isNull())
            p.fillRect(r, Qt::white);
    }
    // The list in focus shows it plainly: the toolkit's focus frame round
    // its client area, in its text colour.
    if (l_.hasFocus()) {
        TOptionCadreFocus focus;
        focus.initFrom(&l_);
        focus.rect = QRect(0, 0, W, H);
        focus.Couleur = VersQColor(l_.CouleurPolice());
        StyleOL(&l_).drawPrimitive(TOLStyle::PE_CadreFocus, &focus, &p, &l_);
    }
    const EtatGrille etat = l_.EtatCourant();
    if (etat == EtatGrille::TailleColonne) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawLine(l_.gestes_->PositionTaille(), 0, l_.gestes_->PositionTaille(), H);
    } else if (etat == EtatGrille::DeplacementColonne || etat == EtatGrille::DeplacementLigne) {
        // A column's mark is found through row 0 and a row's through column 0. The line runs along
        // the target's left or top edge, and none is drawn when the target has no rectangle on
        // screen.
        QRect r;
        l_.RectangleCellule(etat == EtatGrille::DeplacementColonne ? l_.gestes_->CibleDeplacement() : 0,
                            etat == EtatGrille::DeplacementColonne ? 0 : l_.gestes_->CibleDeplacement(), r);
        p.setPen(QPen(Qt::black, 5, Qt::DotLine));
        if (!r.isNull()) {
            if (etat == EtatGrille::DeplacementColonne)
                p.drawLine(r.left(), 0, r.left(), H);
            else
                p.drawLine(0, r.top(), W, r.top());
        }
    }
}
