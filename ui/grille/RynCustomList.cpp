/*
 * Keeps the state of a grid of fixed and scrolling cells: row and column counts and sizes, the
 * top-left scrolling cell coin_, the current cell courante_ with its anchor ancre_, and a set of
 * selected rows. Changes of count or size end in MettreAJourBarres, which decides which scroll
 * bars show and brings the corner back into range. Scrolling by bar, wheel or code goes through
 * AppliquerCoin, which calls the hooks around the move and puts the sliders in step. Empty size
 * arrays mean that the default size holds everywhere. The selection counts rows from 1 at the
 * first scrolling row, while cell coordinates count from 0 with the fixed rows included.
 */
#include "ui/grille/RynCustomList.h"

#include "runtime/Serialisation.h"
#include "ui/base/Ressources.h"
#include "ui/grille/RynCustomListGestes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
namespace ryncustomlist {

const char* const MessageIndice = "Indice de grille hors limites";
const char* const MessageColonnesFixes = "Le nombre de colonnes fixes doit \xEAtre inf\xE9rieur au nombre de colonnes";
const char* const MessageLignesFixes = "Le nombre de lignes fixes doit \xEAtre inf\xE9rieur au nombre de lignes";
// The literal is cut in two because a hexadecimal escape takes in every hex digit that follows it:
// unsplit, the next "e" would become part of the character code.
const char* const MessageTropSupprimees = "Trop de lignes ou colonnes supprim\xE9" "es";
const char* const MessageTropGrande = "Grille trop grande pour l'op\xE9ration";
constexpr int TailleMaxTableau = 0x7FFFFFD;
// Slider positions run from 0 to this value however many rows or columns there are; MulDiv scales
// between them and cell numbers. A list of one column is the exception and uses pixels.
constexpr int PositionMax = 32767;

[[noreturn]] void Erreur(const char* message)
{
    throw EInvalidListOperation(message);
}

// Rounding multiply-divide (half away from zero); -1 on a zero divisor.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in floating point because an int would overflow: a row offset of 65539
    // times PositionMax is already beyond its range.
    const long double r = static_cast<long double>(a) * b / c;
    return static_cast<int>(std::llround(r));
}

// An empty array stands for the default size everywhere, so it stays empty. Otherwise the entries
// kept hold their value and new ones get defaut.
void Redimensionner(std::vector<int>& tableau, int nombre, int defaut)
{
    if (tableau.empty())
        return;
    if (nombre < 0)
        Erreur(MessageTropSupprimees);
    if (nombre > TailleMaxTableau)
        Erreur(MessageTropGrande);
    tableau.resize(static_cast<std::size_t>(nombre), defaut);
}

} // namespace ryncustomlist
} // namespace

TRynCustomList::TRynCustomList(QWidget* parent)
    : QAbstractScrollArea(parent), gestes_(std::make_unique<TGestesListe>(*this))
{
    EnsembleInitialiser(selection_);
    couleurs_[0] = CouleurSelection();
    couleurs_[1] = Color();
    couleurs_[2] = 0x00C0C0C0;
    couleurs_[3] = 0;
    couleurs_[4] = CouleurPolice();
    couleurs_[5] = CouleurPolice();
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int barre : {SB_HORZ, SB_VERT}) {
        QScrollBar* b = barre == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
        b->setSingleStep(1);
        // With a page step of 0 Qt does not move the slider on a page action; Defiler works out
        // the page from the rows or columns on view.
        b->setPageStep(0);
        connect(b, &QScrollBar::actionTriggered, this, [this, barre, b](int action) {
            int code = -1;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: break;
            }
            if (code < 0)
                return;
            Defiler(barre, code, b->sliderPosition());
            // Qt moves the slider position before it sends the action and commits it to the value
            // afterwards. Putting the position back on the value that Defiler has just set keeps
            // that commit from replacing it with Qt's own step.
            b->setSliderPosition(barre == SB_HORZ && colCount_ == 1 ? decalageX_ : b->value());
        });
        connect(b, &QScrollBar::sliderReleased, this,
                [this, barre, b] { Defiler(barre, SB_THUMBPOSITION, b->sliderPosition()); });
    }
    resize(colCount_ * defaultColWidth_, rowCount_ * defaultRowHeight_);
    ChargerCurseurs();
    // The search starts at the parent, so the list itself is not taken even when it is a window;
    // without a window above it ficheProprietaire_ is not set here.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w->isWindow()) {
            ficheProprietaire_ = w;
            break;
        }
    ReinitialiserPositions();
}

TRynCustomList::~TRynCustomList()
{
    // The gestes_ object was built on a reference to this list, so it goes first, while the
    // picture, the cursors and the selection still exist.
    gestes_.reset();
    delete imageCreation_;
    LibererCurseurs();
    EnsembleVider(selection_);
}

// --- property rules ----------------------------------------------------------

int TRynCustomList::ColWidths(int colonne) const
{
    // The index is checked against both the count and the array, so a column outside the list gets
    // the default width instead of reading past the end.
    if (!colWidths_.empty() && colonne >= 0 && colonne < colCount_ &&
        colonne < static_cast<int>(colWidths_.size()))
        return colWidths_[static_cast<std::size_t>(colonne)];
    return defaultColWidth_;
}

int TRynCustomList::RowHeights(int ligne) const
{
    if (!rowHeights_.empty() && ligne >= 0 && ligne < rowCount_ && ligne < static_cast<int>(rowHeights_.size()))
        return rowHeights_[static_cast<std::size_t>(ligne)];
    return defaultRowHeight_;
}

void TRynCustomList::SetColWidths(int colonne, int largeur)
{
    using namespace ryncustomlist;
    if (colonne < 0 || colonne >= colCount_)
        Erreur(MessageIndice);
    // The first individual width turns the common default into a full array: with four columns of
    // 64, setting column 2 to 100 gives 64, 64, 100, 64. The tab stops are created with it, so
    // that both arrays are empty or filled together.
    if (colWidths_.empty()) {
        colWidths_.assign(static_cast<std::size_t>(colCount_), defaultColWidth_);
        tabStops_.assign(static_cast<std::size_t>(colCount_), 1);
    }
    // A width below the minimum is raised, not refused: with a minimum of 20, asking for 5 stores
    // 20.
    colWidths_[static_cast<std::size_t>(colonne)] = std::max(largeur, defaultMinColWidth_);
    viewport()->update();
    LargeursChangees();
}

void TRynCustomList::SetRowHeights(int ligne, int hauteur)
{
    using namespace ryncustomlist;
    if (ligne < 0 || ligne >= rowCount_)
        Erreur(MessageIndice);
    if (rowHeights_.empty())
        rowHeights_.assign(static_cast<std::size_t>(rowCount_), defaultRowHeight_);
    rowHeights_[static_cast<std::size_t>(ligne)] = hauteur;
    viewport()->update();
    HauteursChangees();
}

namespace {
namespace ryncustomlist {

const char* const NomLargeurs = "ColWidths";
const char* const NomHauteurs = "RowHeights";

// One section is the name, the number of values, then the values; LireListe takes up after the
// name, which its caller has read to choose the array.
void EcrireListe(TBinaryFormatter& f, const char* nom, const std::vector<int>& valeurs)
{
    f.EcrireChaine(nom);
    f.EcrireInteger(static_cast<std::int32_t>(valeurs.size()));
    for (int v : valeurs)
        f.EcrireInteger(v);
}

bool LireListe(TBinaryFormatter& f, Stream& flux, std::vector<int>& valeurs)
{
    std::int32_t nombre = 0;
    f.LireInteger(nombre);
    // Each value takes four bytes, so the count is checked against what is left before the array
    // is sized: with 40 bytes remaining, a count of 11 is refused and no memory is taken for it.
    if (f.GetLectureIncomplete() || nombre < 0 || nombre > flux.Remaining() / 4)
        return false;
    valeurs.resize(static_cast<std::size_t>(nombre));
    for (int& v : valeurs) {
        std::int32_t lu = 0;
        f.LireInteger(lu);
        v = lu;
    }
    return !f.GetLectureIncomplete();
}

} // namespace ryncustomlist
} // namespace

void TRynCustomList::EcrireTaillesFiche(Stream& flux, const TRynCustomList* ancetre) const
{
    using namespace ryncustomlist;
    TBinaryFormatter f(&flux, false);
    // Sizes are written only when the list has its own array and it differs from the ancestor's;
    // without an ancestor, an existing array is written as it is.
    if (!colWidths_.empty() && (!ancetre || ancetre->colWidths_ != colWidths_))
        EcrireListe(f, NomLargeurs, colWidths_);
    if (!rowHeights_.empty() && (!ancetre || ancetre->rowHeights_ != rowHeights_))
        EcrireListe(f, NomHauteurs, rowHeights_);
    f.EcrireChaine("");
}

bool TRynCustomList::LireTaillesFiche(Stream& flux)
{
    using namespace ryncustomlist;
    TBinaryFormatter f(&flux, false);
    // Everything is read into local arrays first, so a stream that is cut short or malformed
    // returns false with the list's sizes untouched.
    std::vector<int> largeurs, hauteurs;
    bool avecLargeurs = false, avecHauteurs = false;
    for (;;) {
        std::string nom;
        f.LireChaine(nom);
        if (f.GetLectureIncomplete())
            return false;
        // A name without characters ends the sections. They may come in either order, and either
        // may be absent.
        if (nom.empty())
            break;
        // An unknown name stops the reading, since nothing tells how long its section is. A
        // section whose values cannot be read ends in the same refusal.
        if (nom == NomLargeurs && LireListe(f, flux, largeurs))
            avecLargeurs = true;
        else if (nom == NomHauteurs && LireListe(f, flux, hauteurs))
            avecHauteurs = true;
        else
            return false;
    }
    // A negative height rejects the whole reading, whereas a width that is too small is raised to
    // the minimum further down.
    if (std::any_of(hauteurs.begin(), hauteurs.end(), [](int h) { return h < 0; }))
        return false;
    if (avecLargeurs) {
        if (colWidths_.empty()) {
            colWidths_.assign(static_cast<std::size_t>(colCount_), defaultColWidth_);
            tabStops_.assign(static_cast<std::size_t>(colCount_), 1);
        }
        // The stored sizes do not change the number of columns. With three columns, five stored
        // widths use the first three, and two stored widths leave the third as it was.
        for (std::size_t i = 0; i < largeurs.size() && i < colWidths_.size(); ++i)
            colWidths_[i] = std::max(largeurs[i], defaultMinColWidth_);
    }
    if (avecHauteurs) {
        if (rowHeights_.empty())
            rowHeights_.assign(static_cast<std::size_t>(rowCount_), defaultRowHeight_);
        for (std::size_t i = 0; i < hauteurs.size() && i < rowHeights_.size(); ++i)
            rowHeights_[i] = hauteurs[i];
    }
    viewport()->update();
    // The handlers run once both arrays are in place, so a width handler that reads heights finds
    // the new ones.
    if (avecLargeurs)
        LargeursChangees();
    if (avecHauteurs)
        HauteursChangees();
    return true;
}

void TRynCustomList::ModifierTailles(int colonnes, int lignes)
{
    using namespace ryncustomlist;
    const int ancienColonnes = colCount_, ancienLignes = rowCount_;
    // Copies are kept because any of the three resizes can throw; the catch puts all the arrays
    // back. The counts change only after that, so counts and arrays stay in agreement.
    auto largeurs = colWidths_, hauteurs = rowHeights_, arrets = tabStops_;
    try {
        Redimensionner(colWidths_, colonnes, defaultColWidth_);
        Redimensionner(tabStops_, colonnes, 1);
        Redimensionner(rowHeights_, lignes, defaultRowHeight_);
    } catch (...) {
        colWidths_ = std::move(largeurs);
        rowHeights_ = std::move(hauteurs);
        tabStops_ = std::move(arrets);
        throw;
    }
    colCount_ = colonnes;
    rowCount_ = lignes;
    // The bars are brought up to date before TailleChangee is told of the old counts, so the
    // corner is already within the new limits when it runs.
    MettreAJourBarres();
    TailleChangee(ancienColonnes, ancienLignes);
    viewport()->update();
}

void TRynCustomList::DeplacerColonneOuLigne(bool colonne, int de, int vers)
{
    // Here vers is the place after the move: sizes 10, 20, 30, 40 moved from 0 to 2 become 20, 30,
    // 10, 40. The caller must give valid indexes, as they are used without a check.
    auto deplacer = [de, vers](std::vector<int>& t) {
        if (t.empty())
            return;
        const int v = t[static_cast<std::size_t>(de)];
        t.erase(t.begin() + de);
        t.insert(t.begin() + vers, v);
    };
    // Keeps an index on the same content after the move. Going from 0 to 2, index 0 becomes 2,
    // indexes 1 and 2 drop by one and 3 stays; in the other direction the ones between go up by
    // one.
    auto suivre = [de, vers](int& i) {
        if (i == de)
            i = vers;
        else if (de < vers && i > de && i <= vers)
            --i;
        else if (de > vers && i >= vers && i < de)
            ++i;
    };
    if (colonne) {
        deplacer(colWidths_);
        deplacer(tabStops_);
        suivre(courante_.X);
        suivre(ancre_.X);
        ColonneDeplacee(de, vers);
        LargeursChangees();
    } else {
        // Without individual heights a moved row changes no height, so HauteursChangees is left
        // out.
        const bool individuelles = !rowHeights_.empty();
        deplacer(rowHeights_);
        suivre(courante_.Y);
        suivre(ancre_.Y);
        if (individuelles)
            HauteursChangees();
        LigneDeplacee(de, vers);
    }
}

void TRynCustomList::SetColCount(int valeur)
{
    // A negative count becomes 1, but 0 is accepted and leaves a list without columns or fixed
    // columns.
    if (valeur < 0)
        valeur = 1;
    if (valeur == 0) {
        fixedCols_ = 0;
        rightFixedCols_ = 0;
    } else if (valeur <= fixedCols_) {
        // Keeps at least one column that scrolls: going down to 2 columns with 3 fixed leaves 1
        // fixed. These corrections come before ModifierTailles, whose bar update lays the list out
        // with the fixed counts.
        fixedCols_ = valeur - 1;
    }
    // The right fixed columns are given up altogether, not reduced: with 1 fixed on the left and 2
    // on the right, a count of 3 leaves none on the right.
    if (fixedCols_ + rightFixedCols_ >= valeur && valeur > 0)
        rightFixedCols_ = 0;
    if (valeur == colCount_)
        return;
    ModifierTailles(valeur, rowCount_);
    // The inner maximum gives index 0 instead of -1 when the list has no columns.
    courante_.X = std::min(courante_.X, std::max(colCount_ - 1, 0));
    ancre_.X = std::min(ancre_.X, std::max(colCount_ - 1, 0));
    if (coin_.X >= colCount_)
        coin_.X = std::max(fixedCols_, 0);
}

void TRynCustomList::SetRowCount(int valeur)
{
    // Unlike the columns, the rows cannot go down to 0; one row remains.
    if (valeur <= 0)
        valeur = 1;
    if (fixedRows_ > valeur)
        fixedRows_ = valeur;
    if (valeur != rowCount_) {
        ModifierTailles(colCount_, valeur);
        courante_.Y = std::min(courante_.Y, rowCount_ - 1);
        ancre_.Y = std::min(ancre_.Y, rowCount_ - 1);
        // Fewer rows can leave the corner beyond the last useful position; it is brought back, but
        // not above the first scrolling row.
        const TListCoord maxi = CoinMaximal();
        if (coin_.Y > maxi.Y)
            AppliquerCoin({coin_.X, std::max(maxi.Y, fixedRows_)});
    }
    // Called even when the count is the same, so setting the same number again still announces it.
    NombreLignesChange();
}

void TRynCustomList::ReinitialiserPositions()
{
    // The corner is assigned directly, so AvantDeplacementCoin and CoinDeplace do not run for this
    // reset. The setters of the fixed counts end here because the old positions may now lie in the
    // fixed part.
    coin_ = {fixedCols_, fixedRows_};
    courante_ = coin_;
    ancre_ = coin_;
    decalageX_ = 0;
    gestes_->ViderRecherche();
    MettreAJourBarres();
    viewport()->update();
}

void TRynCustomList::SetFixedCols(int valeur)
{
    using namespace ryncustomlist;
    if (valeur < 0)
        Erreur(MessageIndice);
    // The equality is refused too, so a scrolling column remains: with 5 columns and 1 fixed on
    // the right, 3 is accepted and 4 is not.
    if (valeur + rightFixedCols_ >= colCount_)
        Erreur(MessageColonnesFixes);
    fixedCols_ = valeur;
    ReinitialiserPositions();
}

void TRynCustomList::SetRightFixedCols(int valeur)
{
    using namespace ryncustomlist;
    if (valeur < 0)
        Erreur(MessageIndice);
    if (valeur + fixedCols_ > colCount_)
        Erreur(MessageColonnesFixes);
    rightFixedCols_ = valeur;
    ReinitialiserPositions();
}

void TRynCustomList::SetFixedRows(int valeur)
{
    using namespace ryncustomlist;
    if (valeur < 0)
        Erreur(MessageIndice);
    // The fixed rows may take up all the rows, so a list of a single row can consist of its header
    // alone.
    if (valeur > rowCount_)
        Erreur(MessageLignesFixes);
    fixedRows_ = valeur;
    ReinitialiserPositions();
}

void TRynCustomList::SetDefaultColWidth(int valeur)
{
    defaultColWidth_ = std::max(valeur, defaultMinColWidth_);
    // Empty arrays make ColWidths answer the new default for every column; individual widths and
    // tab stops are lost.
    colWidths_.clear();
    tabStops_.clear();
    LargeursChangees();
    viewport()->update();
}

void TRynCustomList::SetDefaultRowHeight(int valeur)
{
    defaultRowHeight_ = valeur;
    rowHeights_.clear();
    HauteursChangees();
    viewport()->update();
}

void TRynCustomList::SetDefaultMinColWidth(int valeur)
{
    if (colWidths_.empty()) {
        colWidths_.assign(static_cast<std::size_t>(colCount_), defaultColWidth_);
        tabStops_.assign(static_cast<std::size_t>(colCount_), 1);
    }
    // Raising the minimum also widens the default and the columns below it, while lowering it
    // narrows nothing: widths 30 and 64 with a new minimum of 40 become 40 and 64.
    defaultMinColWidth_ = valeur;
    defaultColWidth_ = std::max(defaultColWidth_, valeur);
    for (int& l : colWidths_)
        l = std::max(l, valeur);
    LargeursChangees();
    viewport()->update();
}

void TRynCustomList::SetListLineWidth(int valeur)
{
    lineWidth_ = valeur;
    MettreAJourBarres();
    viewport()->update();
}

void TRynCustomList::SetOptions(TListOptions valeur)
{
    options_ = valeur;
    viewport()->update();
}

void TRynCustomList::SetRynOptions(TRynOptions valeur)
{
    // Multiple selection is taken out at the moment SansSelection is switched on; when it was
    // already on, the new options are stored as given.
    if ((valeur & SansSelection) && !(rynOptions_ & SansSelection))
        valeur &= ~static_cast<TRynOptions>(AvecMultiSelec);
    const bool creation = (valeur & AvecCreation) && !(rynOptions_ & AvecCreation);
    rynOptions_ = valeur;
    // PeutCreer takes the last fixed row as the creation row, so switching creation on needs at
    // least one. SetFixedRows also puts the corner and the current cell back to the start.
    if (creation && fixedRows_ == 0)
        SetFixedRows(1);
}

void TRynCustomList::SetScrollBars(TScrollStyle valeur)
{
    scrollBars_ = valeur;
    MettreAJourBarres();
}

void TRynCustomList::SetBorderStyle(TBorderStyle valeur)
{
    borderStyle_ = valeur;
    if (valeur == TBorderStyle::bsSingle) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    // The frame is taken off the space for the cells, so a change of border can make a bar appear
    // or go.
    MettreAJourBarres();
}

void TRynCustomList::LargeursChangees()
{
    // The bars come before the handler, so that it sees the corner and the ranges that fit the new
    // widths.
    MettreAJourBarres();
    if (OnColWidthsChanged)
        OnColWidthsChanged(this);
}

void TRynCustomList::HauteursChangees()
{
    MettreAJourBarres();
    if (OnRowHeightsChanged)
        OnRowHeightsChanged(this);
}

// --- scroll bars ---------------------------------------------------------------

void TRynCustomList::MettreAJourBarres()
{
    using namespace ryncustomlist;
    // Changing a bar policy below can resize the viewport and come back here through resizeEvent;
    // the flag stops that second entry.
    if (majBarres_)
        return;
    majBarres_ = true;
    const int cadre = frameWidth();
    const int largeur = width() - 2 * cadre, hauteur = height() - 2 * cadre;
    const int epaisseur = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool permisH = scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth;
    const bool permisV = scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth;
    bool h = false, v = false;
    TypeInfosDessin infos;
    TListCoord maxi;
    // Each bar takes room from the other direction, so the choice is repeated until it settles,
    // three times at most. With a client width of 200, columns of 190 fit at first; a vertical bar
    // of 16 leaves 184, and the next pass adds the horizontal bar.
    for (int passe = 0; passe < 3; ++passe) {
        const int cw = largeur - (v ? epaisseur : 0), ch = hauteur - (h ? epaisseur : 0);
        // The layout is computed from the first scrolling cell, not from the present corner, so
        // whether a bar is needed does not depend on how far the list is scrolled.
        const TGeometrieListe geometrie(*this, {fixedCols_, fixedRows_});
        geometrie.Calculer(cw, ch, infos);
        maxi = geometrie.CoinMaximal(infos);
        const bool nh = permisH && (colCount_ == 1 ? ColWidths(0) > cw : maxi.X > fixedCols_);
        const bool nv = permisV && maxi.Y > fixedRows_;
        if (nh == h && nv == v && passe > 0)
            break;
        h = nh;
        v = nv;
    }
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    barreHVisible_ = h;
    barreVVisible_ = v;
    const int cw = largeur - (v ? epaisseur : 0);
    // A single column cannot scroll by whole columns, so its range is the number of pixels that
    // stick out.
    horizontalScrollBar()->setRange(0, colCount_ == 1 ? std::max(0, ColWidths(0) - cw)
                                                      : (maxi.X > fixedCols_ ? PositionMax : 0));
    verticalScrollBar()->setRange(0, maxi.Y > fixedRows_ ? PositionMax : 0);
    // Fewer rows or a larger window can leave the corner too far down or to the right; it is
    // pulled back so that the space is filled.
    TListCoord coin = coin_;
    coin.X = std::clamp(coin.X, fixedCols_, std::max(maxi.X, fixedCols_));
    coin.Y = std::clamp(coin.Y, fixedRows_, std::max(maxi.Y, fixedRows_));
    if (colCount_ == 1)
        decalageX_ = std::clamp(decalageX_, 0, std::max(0, ColWidths(0) - cw));
    // The flag is lowered before the corner moves, so that a bar update asked for during that move
    // is not dropped.
    majBarres_ = false;
    if (!(coin == coin_))
        AppliquerCoin(coin);
    MettreAJourPositions();
}

void TRynCustomList::MettreAJourPositions()
{
    using namespace ryncustomlist;
    const TListCoord maxi = CoinMaximal();
    // The values are set silently, otherwise the scroll area would take them for a scroll by the
    // user. With 1 fixed row and a last corner of 11, corner 6 gives 5 * 32767 / 10, rounded to
    // 16384.
    QSignalBlocker bh(horizontalScrollBar()), bv(verticalScrollBar());
    if (colCount_ == 1)
        horizontalScrollBar()->setValue(decalageX_);
    else if (maxi.X > fixedCols_)
        horizontalScrollBar()->setValue(
            ryncustomlist::MulDiv(coin_.X - fixedCols_, PositionMax, maxi.X - fixedCols_));
    else
        horizontalScrollBar()->setValue(0);
    if (maxi.Y > fixedRows_)
        verticalScrollBar()->setValue(
            std::clamp(ryncustomlist::MulDiv(coin_.Y - fixedRows_, PositionMax, maxi.Y - fixedRows_), -PositionMax,
                       PositionMax));
    else
        verticalScrollBar()->setValue(0);
}

void TRynCustomList::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    MettreAJourBarres();
}

// --- scrolling -------------------------------------------------------------------

void TRynCustomList::AppliquerCoin(TListCoord nouveau)
{
    // The new corner is taken as given, so callers keep it between the first scrolling cell and
    // CoinMaximal. An unchanged corner stops here and calls no hook.
    if (nouveau == coin_)
        return;
    AvantDeplacementCoin(coin_, nouveau);
    coin_ = nouveau;
    MettreAJourPositions();
    viewport()->update();
    CoinDeplace();
}

void TRynCustomList::DeplacerCoin(int gauche, int haut)
{
    AppliquerCoin({gauche, haut});
}

void TRynCustomList::FixerPremiereLigne(int ligne)
{
    AppliquerCoin({coin_.X, ligne});
}

void TRynCustomList::FixerPremiereColonne(int colonne)
{
    AppliquerCoin({colonne, coin_.Y});
}

void TRynCustomList::RendreVisible(TListCoord cellule)
{
    // A fixed cell counts as the first scrolling one, so showing it scrolls back to the start:
    // with 1 fixed column, column 0 is handled as column 1.
    const int c = std::max(cellule.X, fixedCols_), r = std::max(cellule.Y, fixedRows_);
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    // The right fixed columns stay on view wherever the list is scrolled, so they call for no
    // horizontal move.
    const bool colonneDroite = rightFixedCols_ > 0 && c >= colCount_ - rightFixedCols_;
    const bool colonneVue = colonneDroite || (c >= coin_.X && c <= infos.DerniereColonneVisible);
    if (colonneVue && r >= coin_.Y && r <= infos.DerniereLigneVisible)
        return;
    TListCoord nouveau = coin_;
    if (!colonneVue) {
        if (c < coin_.X)
            nouveau.X = c;
        else
            nouveau.X = Geometrie().PremiereColonneMontrant(c, infos);
    }
    if (r < coin_.Y) {
        // With creation on, a target in the row just above the corner leaves the rows where they
        // are.
        if (!(ARynOption(AvecCreation) && r == coin_.Y - 1))
            nouveau.Y = r;
    } else if (r > infos.DerniereLigneVisible) {
        // A row below the view moves the corner just as far as the geometry needs to show it,
        // whereas a row above becomes the top one.
        nouveau.Y = Geometrie().PremiereLigneMontrant(r, infos);
    }
    AppliquerCoin(nouveau);
}

void TRynCustomList::Defiler(int barre, int code, int position)
{
    // No scroll code has any effect while saisie_ is running, so the cells stay in place under it.
    if (saisie_.EnCours())
        return;
    if (focusPolicy() != Qt::NoFocus && isEnabled() && !ARynOption(AvecModification))
        setFocus();
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    if (barre == SB_HORZ && colCount_ == 1) {
        const int maxi = std::max(0, ColWidths(0) - infos.LargeurClient);
        int d = decalageX_;
        // One column scrolls in pixels: a line step is the width of the digit 0 and a page is the
        // client width.
        const int ligne = fontMetrics().horizontalAdvance(QLatin1Char('0'));
        switch (code) {
        case SB_LINEUP: d -= ligne; break;
        case SB_LINEDOWN: d += ligne; break;
        case SB_PAGEUP: d -= infos.LargeurClient; break;
        case SB_PAGEDOWN: d += infos.LargeurClient; break;
        case SB_THUMBPOSITION: d = position; break;
        case SB_THUMBTRACK:
            // While the thumb is dragged, the offset follows only with goThumbTracking;
            // SB_THUMBPOSITION applies the position in either case.
            if (options_ & goThumbTracking)
                d = position;
            break;
        case SB_TOP: d = 0; break;
        case SB_BOTTOM: d = maxi; break;
        default: break;
        }
        d = std::clamp(d, 0, maxi);
        if (d != decalageX_) {
            decalageX_ = d;
            if (NotificationDecalage)
                NotificationDecalage(this, d);
            MettreAJourPositions();
        }
        viewport()->update();
        return;
    }
    const TListCoord maxi = Geometrie().CoinMaximal(infos);
    const bool h = barre == SB_HORZ;
    const int fixes = h ? fixedCols_ : fixedRows_;
    const int plusGrand = h ? maxi.X : maxi.Y;
    int valeur = h ? coin_.X : coin_.Y;
    // A page is the number of rows or columns from the corner to the last visible one: corner 5
    // and last row 14 give 10, so a page down starts at 15. The minimum of 1 keeps a page step
    // moving when a single cell is larger than the view.
    const int page = std::max(1, h ? infos.DerniereColonneVisible - coin_.X + 1 : infos.DerniereLigneVisible - coin_.Y + 1);
    switch (code) {
    case SB_LINEUP: --valeur; break;
    case SB_LINEDOWN: ++valeur; break;
    case SB_PAGEUP: valeur -= page; break;
    case SB_PAGEDOWN: valeur += page; break;
    case SB_THUMBTRACK:
        if (!(options_ & goThumbTracking))
            break;
        [[fallthrough]];
    case SB_THUMBPOSITION:
        // The reverse of the scaling in MettreAJourPositions: with 1 fixed row and a last corner
        // of 101, position 16384 gives 50, plus 1 for the fixed row, hence corner 51.
        if (plusGrand > fixes)
            valeur = ryncustomlist::MulDiv(position, plusGrand - fixes, ryncustomlist::PositionMax) + fixes;
        break;
    case SB_TOP: valeur = fixes; break;
    case SB_BOTTOM: valeur = plusGrand; break;
    default: break;
    }
    // Steps past either end are cut off here, so the cases above need not test the limits.
    valeur = std::clamp(valeur, fixes, std::max(plusGrand, fixes));
    AppliquerCoin(h ? TListCoord{valeur, coin_.Y} : TListCoord{coin_.X, valeur});
    viewport()->update();
}

void TRynCustomList::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    // One event moves one row whatever the size of its angle; a purely horizontal turn has a delta
    // of 0 and moves nothing.
    if (delta < 0) {
        if (coin_.Y < CoinMaximal().Y)
            AppliquerCoin({coin_.X, coin_.Y + 1});
    } else if (delta > 0) {
        if (coin_.Y > fixedRows_)
            AppliquerCoin({coin_.X, coin_.Y - 1});
    }
    // Accepted even when the list is at an end, so that the wheel does not go on to scroll a
    // parent widget.
    e->accept();
}

// --- current cell ---------------------------------------------------------------

bool TRynCustomList::SelectCell(int, int)
{
    return true;
}

void TRynCustomList::DeplacerCourante(int colonne, int ligne, bool deplacerAncre)
{
    using namespace ryncustomlist;
    if (colonne < 0 || ligne < 0 || colonne >= colCount_ || ligne >= rowCount_)
        Erreur(MessageIndice);
    // A refusal leaves the current cell and the anchor as they were, with nothing to repaint.
    if (!SelectCell(colonne, ligne))
        return;
    // The block between anchor and current cell is invalidated before and after the change, so the
    // old range is erased as well as the new one drawn.
    InvaliderBloc(std::min(ancre_.X, courante_.X), std::min(ancre_.Y, courante_.Y), std::max(ancre_.X, courante_.X),
                  std::max(ancre_.Y, courante_.Y));
    courante_ = {colonne, ligne};
    // Without goRangeSelect the anchor follows every move. With it, an anchor left at column 1,
    // row 2 and a move to column 3, row 5 span columns 1 to 3 and rows 2 to 5.
    if (deplacerAncre || !(options_ & goRangeSelect))
        ancre_ = courante_;
    InvaliderBloc(std::min(ancre_.X, courante_.X), std::min(ancre_.Y, courante_.Y), std::max(ancre_.X, courante_.X),
                  std::max(ancre_.Y, courante_.Y));
}

void TRynCustomList::FocaliserCellule(int colonne, int ligne, bool deplacerAncre)
{
    DeplacerCourante(colonne, ligne, deplacerAncre);
    // Click follows even when SelectCell refused the move, so a handler should read the current
    // cell instead of assuming the one asked for.
    Click();
}

void TRynCustomList::Click()
{
    if (OnClick)
        OnClick(this);
}

void TRynCustomList::DblClickPlateforme()
{
    if (DblClickInterne)
        DblClickInterne(this);
}

// --- invalidation ---------------------------------------------------------------

void TRynCustomList::InvaliderCellule(int colonne, int ligne)
{
    InvaliderBloc(colonne, ligne, colonne, ligne);
}

void TRynCustomList::InvaliderLigne(int ligne)
{
    InvaliderBloc(0, ligne, colCount_ - 1, ligne);
}

void TRynCustomList::InvaliderLignes(const TypeEnsembleTrie& lignes)
{
    // Turns selection numbers into list rows: with 2 fixed rows, number 3 is row 4. The set's
    // ranks start at 1 too.
    for (int i = 1; i <= lignes.Nombre; ++i)
        InvaliderLigne(static_cast<int>(lignes[i]) + fixedRows_ - 1);
}

void TRynCustomList::InvaliderBloc(int gauche, int haut, int droite, int bas)
{
    QRect r;
    RectangleBloc(gauche, haut, droite, bas, r);
    // The rectangle is widened by the line thickness so that the separating lines to the right and
    // below are repainted with the cells.
    if (!r.isNull())
        viewport()->update(r.adjusted(0, 0, lineWidth_, lineWidth_));
}

void TRynCustomList::InvaliderGrille()
{
    viewport()->update();
    if (gestes_->FantomeGlisserVisible() || gestes_->FantomeBulleVisible())
        gestes_->FermerFantome();
}

// --- keyboard -------------------------------------------------------------------

bool TRynCustomList::focusNextPrevChild(bool next)
{
    // Returning false makes Qt hand the Tab key to the list as an ordinary key press instead of
    // moving the focus to the next widget.
    if (options_ & goTabs)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TRynCustomList::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    // The focus frame round the list comes and goes with the focus.
    viewport()->update();
    InvaliderBloc(std::min(ancre_.X, courante_.X), std::min(ancre_.Y, courante_.Y), std::max(ancre_.X, courante_.X),
                  std::max(ancre_.Y, courante_.Y));
}

void TRynCustomList::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
    InvaliderBloc(std::min(ancre_.X, courante_.X), std::min(ancre_.Y, courante_.Y), std::max(ancre_.X, courante_.X),
                  std::max(ancre_.Y, courante_.Y));
    gestes_->FocusPerdu();
}

bool TRynCustomList::viewportEvent(QEvent* e)
{
    return QAbstractScrollArea::viewportEvent(e);
}

// --- selection ------------------------------------------------------------------

int TRynCustomList::LigneSelectionnee(int rang) const
{
    // Ranks start at 1. The 0 returned for a rank outside the set cannot be mistaken for a row, as
    // selected rows are numbered from 1.
    if (!selection_.Valeurs || rang < 1 || rang > selection_.Nombre)
        return 0;
    return static_cast<int>(selection_[rang]);
}

void TRynCustomList::SelectionnerLigne(int ligne)
{
    // Takes the number counted from the first scrolling row and neither repaints nor notifies;
    // callers such as SelectionnerSeulement do both.
    EnsembleAjouter(static_cast<std::uint32_t>(ligne), selection_);
}

bool TRynCustomList::EstLigneSelectionnee(int ligne) const
{
    return selection_.Nombre > 0 && EnsembleContient(selection_, static_cast<std::uint32_t>(ligne));
}

void TRynCustomList::ViderSelection()
{
    EnsembleReinitialiser(selection_);
}

void TRynCustomList::AnnulerSelection()
{
    // The rows must be invalidated before the set is emptied, because the set is what tells which
    // ones to repaint. ViderSelection empties it without repainting or notifying.
    InvaliderLignes(selection_);
    EnsembleReinitialiser(selection_);
    SignalerSelection();
}

void TRynCustomList::SelectionnerSeulement(TListCoord cellule)
{
    // The row limits are tested first, so SurRequeteSelection is not asked about a row outside the
    // list; a refusal keeps the previous selection.
    if (cellule.Y < fixedRows_ || cellule.Y >= rowCount_ || !PeutSelectionner(cellule))
        return;
    InvaliderLignes(selection_);
    EnsembleReinitialiser(selection_);
    // From list row to selection number: with 2 fixed rows, row 4 is number 3.
    SelectionnerLigne(cellule.Y - fixedRows_ + 1);
    InvaliderLigne(cellule.Y);
    SignalerSelection();
}

void TRynCustomList::MontrerSelection()
{
    if (selection_.Nombre == 0)
        return;
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    // One selected row on view is enough to leave the list where it is; otherwise the first of the
    // set is brought in, without any horizontal move.
    for (int i = 1; i <= selection_.Nombre; ++i) {
        const int r = static_cast<int>(selection_[i]) + fixedRows_ - 1;
        if (r >= coin_.Y && r <= infos.DerniereLigneVisible)
            return;
    }
    const int r = std::max(static_cast<int>(selection_[1]) + fixedRows_ - 1, fixedRows_);
    TListCoord nouveau = coin_;
    if (r < coin_.Y)
        nouveau.Y = r;
    else
        nouveau.Y = Geometrie().PremiereLigneMontrant(r, infos);
    AppliquerCoin(nouveau);
}

void TRynCustomList::SignalerSelection()
{
    if (SurSelection)
        SurSelection(this);
    if (SurAfficherInfos)
        SurAfficherInfos(this);
}

bool TRynCustomList::PeutSelectionner(TListCoord cellule)
{
    // This question has an effect: while saisie_ is running, it is ended and the selection is
    // refused, so a second attempt is needed to select.
    if (saisie_.EnCours()) {
        TerminerSaisieChamps(false);
        return false;
    }
    if (ARynOption(SansSelection) || cellule.Y < fixedRows_ || cellule.X < fixedCols_)
        return false;
    // The option and the place of the cell decide first; the handler can only refuse further, and
    // without one the answer is yes. The deletion and move requests work the same way.
    return SurRequeteSelection ? SurRequeteSelection(this, cellule) : true;
}

bool TRynCustomList::PeutSupprimer(TListCoord cellule)
{
    if (!ARynOption(AvecSuppression) || cellule.Y < fixedRows_ || cellule.X < fixedCols_)
        return false;
    return SurRequeteSuppression ? SurRequeteSuppression(this, cellule) : true;
}

bool TRynCustomList::PeutDeplacer(TListCoord cellule)
{
    if (!ARynOption(AvecDeplacement) || cellule.Y < fixedRows_ || cellule.X < fixedCols_)
        return false;
    return SurRequeteDeplacement ? SurRequeteDeplacement(this, cellule) : true;
}

bool TRynCustomList::PeutCreer(TListCoord cellule)
{
    // The creation row is the last fixed row: row 0 with 1 fixed row. With none the comparison is
    // with -1, which no cell of the list has.
    if (!ARynOption(AvecCreation) || cellule.Y != fixedRows_ - 1)
        return false;
    return SurRequeteCreation ? SurRequeteCreation(this, cellule) : true;
}

bool TRynCustomList::PeutModifier(TListCoord cellule)
{
    // The place of the cell is not tested here, so SurRequeteModification can be asked about a
    // fixed cell too.
    if (!ARynOption(AvecModification))
        return false;
    return SurRequeteModification ? SurRequeteModification(this, cellule) : true;
}

void TRynCustomList::SignalerModification()
{
    if (SurModification)
        SurModification(this);
}

void TRynCustomList::SignalerSuppression()
{
    if (SurSuppression)
        SurSuppression(this);
}

void TRynCustomList::SignalerDeplacement(Qt::MouseButton bouton, Qt::KeyboardModifiers shift, int x, int y)
{
    if (SurDeplacement)
        SurDeplacement(this, bouton, shift, x, y);
}


