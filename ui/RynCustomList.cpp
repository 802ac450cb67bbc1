/*
 * Drives a scrolling grid list: cell sizes, scroll bars, current cell, row selection, typed
 * search, hints and mouse gestures. Cells are addressed by grid column and row counted from 0,
 * fixed ones included, while selection_ holds ranks counted from 1 below the fixed rows, so rank =
 * row - fixedRows_ + 1. Sizes feed MettreAJourBarres, which settles the bars and clamps coin_, the
 * first scrolling cell; scrolling then goes through AppliquerCoin, which keeps sliders and
 * painting in step. A mouse press stores an intention in operation_ or etat_, moves or a timer
 * turn it into a drag, and the release carries it out. Permission tests come before the signals
 * that let the owner act.
 */
#include "ui/RynCustomList.h"

#include "platform/CodePage.h"
#include "runtime/Serialisation.h"
#include "ui/Horloge.h"
#include "ui/Ressources.h"
#include "ui/UtilitairesCouleur.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const char* const MessageIndice = "Indice de grille hors limites";
const char* const MessageColonnesFixes = "Le nombre de colonnes fixes doit \xEAtre inf\xE9rieur au nombre de colonnes";
const char* const MessageLignesFixes = "Le nombre de lignes fixes doit \xEAtre inf\xE9rieur au nombre de lignes";
// The literal is cut in two because the "e" after the escape is itself a hexadecimal digit and
// would be read as part of it.
const char* const MessageTropSupprimees = "Trop de lignes ou colonnes supprim\xE9" "es";
const char* const MessageTropGrande = "Grille trop grande pour l'op\xE9ration";
// Largest entry count Redimensionner accepts, inclusive.
constexpr int TailleMaxTableau = 0x7FFFFFD;
// Top of the slider range when scrolling by cells. The slider holds a proportion of the scrollable
// span, not a cell number, so a value has to be converted in both directions (MettreAJourPositions
// and Defiler).
constexpr int PositionMax = 32767;
// Stands in for a missing drag text. It gives the ghost some width, and since it is not empty
// mouseMoveEvent goes on updating the ghost's colours.
const std::string DouzeEspaces(12, ' ');

[[noreturn]] void Erreur(const char* message)
{
    throw EInvalidListOperation(message);
}

// Rounding multiply-divide (half away from zero); -1 on a zero divisor.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in floating point, so a * b cannot overflow int before the division
    // brings it back into range.
    const long double r = static_cast<long double>(a) * b / c;
    return static_cast<int>(std::llround(r));
}

// Adapts one array of individual sizes to a new count; defaut fills added entries only.
void Redimensionner(std::vector<int>& tableau, int nombre, int defaut)
{
    // An empty array means that no entry has a size of its own. It stays empty, and the count is
    // then not checked at all.
    if (tableau.empty())
        return;
    if (nombre < 0)
        Erreur(MessageTropSupprimees);
    if (nombre > TailleMaxTableau)
        Erreur(MessageTropGrande);
    tableau.resize(static_cast<std::size_t>(nombre), defaut);
}

} // namespace

// The window that follows the mouse during a drag or shows a header hint:
// a frameless tool window with a text on a plain background.
class TFantomeListe : public QWidget {
public:
    // The list is the Qt parent, so a ghost still open when the list is destroyed goes with it.
    explicit TFantomeListe(QWidget* liste)
        : QWidget(liste, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        // Showing the ghost must not activate it, otherwise the list would lose the focus in
        // mid-drag, and focusOutEvent ends a drag.
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    // Sizes the window to the text. The 8 extra pixels cover the insets of 4 and 2 used in
    // paintEvent: a text 100 wide gives a window of 108 and leaves 102 to draw in. Very short
    // texts still get 20.
    void Texte(const std::string& t)
    {
        texte = t;
        const QFontMetrics fm(font());
        resize(std::max(fm.horizontalAdvance(QString::fromStdString(platform::windows1252ToUtf8(t))) + 8, 20),
               fm.height() + 6);
        update();
    }
    std::string texte;
    // The same pair that CouleursFantomeParDefaut gives while the mouse is over the viewport.
    TColor fond = 0x00800000;
    TColor forme = 0x00FFFFFF;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), VersQColor(fond));
        p.setPen(VersQColor(forme));
        p.drawText(rect().adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(platform::windows1252ToUtf8(texte)));
    }
};

// A drag that is armed but not yet started: the cell and screen point of the press, and the wait
// before it begins. It exists from PreparerMinuterie to LibererMinuterie, and a non-null
// minuterie_ is what tells the other handlers that a drag is pending.
struct TRynCustomList::Minuterie {
    QTimer timer;
    QPoint pointEcran;
    TListCoord cellule;
    // Clock reading at the press; TickMinuterie measures the wait against it instead of trusting
    // the timer alone.
    std::int64_t debut = 0;
    int delai = 0;
};

TRynCustomList::TRynCustomList(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Paired with EnsembleVider in the destructor; the set has to be initialised before anything
    // below can read the selection.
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
    // Both bars start hidden. MettreAJourBarres alone decides when they show, from the geometry
    // rather than from Qt's own policy.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int barre : {SB_HORZ, SB_VERT}) {
        QScrollBar* b = barre == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
        b->setSingleStep(1);
        // No page step for Qt: the page depends on how many cells are in view, so Defiler works it
        // out at each request.
        b->setPageStep(0);
        connect(b, &QScrollBar::actionTriggered, this, [this, barre, b](int action) {
            // Stays -1 for an action that has no scroll code, which is then ignored.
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
            // Qt emits actionTriggered after moving the slider position but before adopting it as
            // the value. Defiler does the scrolling and writes the resulting value; the position
            // is then put back on that result, so Qt does not add its own step on top.
            Defiler(barre, code, b->sliderPosition());
            b->setSliderPosition(barre == SB_HORZ && colCount_ == 1 ? decalageX_ : b->value());
        });
        connect(b, &QScrollBar::sliderReleased, this,
                [this, barre, b] { Defiler(barre, SB_THUMBPOSITION, b->sliderPosition()); });
    }
    resize(colCount_ * defaultColWidth_, rowCount_ * defaultRowHeight_);
    ChargerCurseurs();
    // Finds the nearest enclosing window. The loop does not run for a list without a parent, and
    // ficheProprietaire_ is then left as it was.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w->isWindow()) {
            ficheProprietaire_ = w;
            break;
        }
    ReinitialiserPositions();
}

TRynCustomList::~TRynCustomList()
{
    // Destroyed at once, unlike in LibererMinuterie, so no tick can reach a list being torn down.
    // Deletions already deferred there capture only the timer structure and may outlive the list.
    minuterie_.reset();
    delete imageCreation_;
    LibererCurseurs();
    EnsembleVider(selection_);
}

// --- property rules ----------------------------------------------------------

int TRynCustomList::ColWidths(int colonne) const
{
    // An index outside the list gives the default width instead of raising an error, unlike
    // SetColWidths. The index is checked against the vector's own size as well as the column
    // count.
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

// The first individual width creates an entry for every column, filled with the default. tabStops_
// is created along with it so that both keep one entry per column; moving or resizing columns
// treats them as a pair. A width below the minimum is raised: 4 with a minimum of 10 is stored as
// 10.
void TRynCustomList::SetColWidths(int colonne, int largeur)
{
    if (colonne < 0 || colonne >= colCount_)
        Erreur(MessageIndice);
    if (colWidths_.empty()) {
        colWidths_.assign(static_cast<std::size_t>(colCount_), defaultColWidth_);
        tabStops_.assign(static_cast<std::size_t>(colCount_), 1);
    }
    colWidths_[static_cast<std::size_t>(colonne)] = std::max(largeur, defaultMinColWidth_);
    viewport()->update();
    LargeursChangees();
}

// Works like SetColWidths, but rows have no tab stops and the height is stored as given, without a
// minimum.
void TRynCustomList::SetRowHeights(int ligne, int hauteur)
{
    if (ligne < 0 || ligne >= rowCount_)
        Erreur(MessageIndice);
    if (rowHeights_.empty())
        rowHeights_.assign(static_cast<std::size_t>(rowCount_), defaultRowHeight_);
    rowHeights_[static_cast<std::size_t>(ligne)] = hauteur;
    viewport()->update();
    HauteursChangees();
}

namespace {

// These names are the tags of the saved form data. Changing one makes LireTaillesFiche reject data
// written with the old name.
const char* const NomLargeurs = "ColWidths";
const char* const NomHauteurs = "RowHeights";

// Layout of a list: its name, the number of values, then the values, as 32-bit integers. LireListe
// expects the same order after the name.
void EcrireListe(TBinaryFormatter& f, const char* nom, const std::vector<int>& valeurs)
{
    f.EcrireChaine(nom);
    f.EcrireInteger(static_cast<std::int32_t>(valeurs.size()));
    for (int v : valeurs)
        f.EcrireInteger(v);
}

// Reads the count and values that follow a name. f must be reading from flux, because the bytes
// left in flux bound the count. On false, valeurs may be half filled and must not be used.
bool LireListe(TBinaryFormatter& f, Stream& flux, std::vector<int>& valeurs)
{
    std::int32_t nombre = 0;
    f.LireInteger(nombre);
    // At 4 bytes a value, 40 remaining bytes allow at most 10 values. Checking before the resize
    // keeps a damaged count from causing a huge allocation.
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

} // namespace

// Writes only the lists that exist and differ from those of ancetre; without an ancestor, each
// existing list is written. A list left out makes the reader keep the sizes it already has.
void TRynCustomList::EcrireTaillesFiche(Stream& flux, const TRynCustomList* ancetre) const
{
    TBinaryFormatter f(&flux, false);
    if (!colWidths_.empty() && (!ancetre || ancetre->colWidths_ != colWidths_))
        EcrireListe(f, NomLargeurs, colWidths_);
    if (!rowHeights_.empty() && (!ancetre || ancetre->rowHeights_ != rowHeights_))
        EcrireListe(f, NomHauteurs, rowHeights_);
    f.EcrireChaine("");
}

// Restores what EcrireTaillesFiche wrote. Everything is read into local lists and checked first,
// so a false return leaves the sizes untouched. The two lists may come in either order, and a
// repeated one replaces the earlier.
bool TRynCustomList::LireTaillesFiche(Stream& flux)
{
    TBinaryFormatter f(&flux, false);
    std::vector<int> largeurs, hauteurs;
    bool avecLargeurs = false, avecHauteurs = false;
    for (;;) {
        std::string nom;
        f.LireChaine(nom);
        if (f.GetLectureIncomplete())
            return false;
        // An empty name closes the sequence. Reaching the end of the data before it counts as a
        // failure.
        if (nom.empty())
            break;
        if (nom == NomLargeurs && LireListe(f, flux, largeurs))
            avecLargeurs = true;
        else if (nom == NomHauteurs && LireListe(f, flux, hauteurs))
            avecHauteurs = true;
        else
            return false;
    }
    // One negative height rejects the whole record, whereas a width that is too small is merely
    // raised to the minimum further down.
    if (std::any_of(hauteurs.begin(), hauteurs.end(), [](int h) { return h < 0; }))
        return false;
    if (avecLargeurs) {
        if (colWidths_.empty()) {
            colWidths_.assign(static_cast<std::size_t>(colCount_), defaultColWidth_);
            tabStops_.assign(static_cast<std::size_t>(colCount_), 1);
        }
        // Only the entries both sides have are copied. Five saved widths for three columns use the
        // first three; two saved widths leave the third column as it is.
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
    // Notifications wait until both lists are applied, so a handler for widths already sees the
    // new heights.
    if (avecLargeurs)
        LargeursChangees();
    if (avecHauteurs)
        HauteursChangees();
    return true;
}

// Changes both counts together with the arrays that depend on them. Either everything is resized
// or, on an error, the arrays get their old contents back and the counts have not moved.
void TRynCustomList::ModifierTailles(int colonnes, int lignes)
{
    const int ancienColonnes = colCount_, ancienLignes = rowCount_;
    // Copies for the rollback: the second or third resize can fail after the first has succeeded.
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
    // The counts change only once no resize can fail any more, so they match the non-empty arrays
    // when the bars and TailleChangee use them.
    colCount_ = colonnes;
    rowCount_ = lignes;
    MettreAJourBarres();
    TailleChangee(ancienColonnes, ancienLignes);
    viewport()->update();
}

void TRynCustomList::SetColCount(int valeur)
{
    // A negative count becomes 1, but 0 is accepted for columns; SetRowCount turns 0 into 1 as
    // well.
    if (valeur < 0)
        valeur = 1;
    if (valeur == 0) {
        fixedCols_ = 0;
        rightFixedCols_ = 0;
    } else if (valeur <= fixedCols_) {
        // Leaves at least one column that is not fixed on the left: with 3 fixed columns, a new
        // count of 3 brings them down to 2. The fixed counts are corrected before ModifierTailles
        // because the scroll bar computation there uses them.
        fixedCols_ = valeur - 1;
    }
    // When the two fixed groups would take up every column, the right group is dropped entirely,
    // not shortened: 5 columns with 2 left and 3 right end with 0 on the right.
    if (fixedCols_ + rightFixedCols_ >= valeur && valeur > 0)
        rightFixedCols_ = 0;
    if (valeur == colCount_)
        return;
    ModifierTailles(valeur, rowCount_);
    // The inner max keeps the index at 0 when no column is left.
    courante_.X = std::min(courante_.X, std::max(colCount_ - 1, 0));
    ancre_.X = std::min(ancre_.X, std::max(colCount_ - 1, 0));
    if (coin_.X >= colCount_)
        coin_.X = std::max(fixedCols_, 0);
}

void TRynCustomList::SetRowCount(int valeur)
{
    if (valeur <= 0)
        valeur = 1;
    // All rows may be fixed. That is how a list with headers and no data looks, and rowCount_ >
    // fixedRows_ is the test for data rows elsewhere.
    if (fixedRows_ > valeur)
        fixedRows_ = valeur;
    if (valeur != rowCount_) {
        ModifierTailles(colCount_, valeur);
        courante_.Y = std::min(courante_.Y, rowCount_ - 1);
        ancre_.Y = std::min(ancre_.Y, rowCount_ - 1);
        const TListCoord maxi = CoinMaximal();
        // Fewer rows can leave the corner beyond the last useful position; it moves back through
        // AppliquerCoin so that the sliders follow.
        if (coin_.Y > maxi.Y)
            AppliquerCoin({coin_.X, std::max(maxi.Y, fixedRows_)});
    }
    // Called even when the count is the same as before.
    NombreLignesChange();
}

// Puts corner, current cell and anchor on the first cell past the fixed ones and forgets the typed
// search. coin_ is assigned directly, so this jump does not go through AvantDeplacementCoin and
// CoinDeplace. The selected ranks are left alone.
void TRynCustomList::ReinitialiserPositions()
{
    coin_ = {fixedCols_, fixedRows_};
    courante_ = coin_;
    ancre_ = coin_;
    decalageX_ = 0;
    recherche_.clear();
    MettreAJourBarres();
    viewport()->update();
}

void TRynCustomList::SetFixedCols(int valeur)
{
    if (valeur < 0)
        Erreur(MessageIndice);
    // At least one scrolling column must remain between the two fixed groups: with 5 columns and 1
    // fixed on the right, 3 is accepted and 4 refused. Nothing has changed when the error is
    // raised.
    if (valeur + rightFixedCols_ >= colCount_)
        Erreur(MessageColonnesFixes);
    fixedCols_ = valeur;
    ReinitialiserPositions();
}

void TRynCustomList::SetRightFixedCols(int valeur)
{
    if (valeur < 0)
        Erreur(MessageIndice);
    if (valeur + fixedCols_ > colCount_)
        Erreur(MessageColonnesFixes);
    rightFixedCols_ = valeur;
    ReinitialiserPositions();
}

void TRynCustomList::SetFixedRows(int valeur)
{
    if (valeur < 0)
        Erreur(MessageIndice);
    if (valeur > rowCount_)
        Erreur(MessageLignesFixes);
    fixedRows_ = valeur;
    ReinitialiserPositions();
}

// Discards all individual widths and tab stops: empty arrays put every column back on the default,
// itself never below the minimum.
void TRynCustomList::SetDefaultColWidth(int valeur)
{
    defaultColWidth_ = std::max(valeur, defaultMinColWidth_);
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

// Creates individual widths even if there were none, then raises those that are too small: 30 and
// 80 with a new minimum of 50 become 50 and 80. Lowering the minimum later does not shrink them
// back.
void TRynCustomList::SetDefaultMinColWidth(int valeur)
{
    if (colWidths_.empty()) {
        colWidths_.assign(static_cast<std::size_t>(colCount_), defaultColWidth_);
        tabStops_.assign(static_cast<std::size_t>(colCount_), 1);
    }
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
    // Multiple selection is removed only at the moment SansSelection is switched on; if it was
    // already on, the bit passes through unchanged.
    if ((valeur & SansSelection) && !(rynOptions_ & SansSelection))
        valeur &= ~static_cast<TRynOptions>(AvecMultiSelec);
    const bool creation = (valeur & AvecCreation) && !(rynOptions_ & AvecCreation);
    rynOptions_ = valeur;
    // The creation row is the last fixed row (see PeutCreer), so turning creation on requires at
    // least one. SetFixedRows also resets the scroll position and the current cell.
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
    MettreAJourBarres();
}

void TRynCustomList::LargeursChangees()
{
    // The bars are brought up to date first, so the handler finds the scroll position already
    // valid for the new widths. HauteursChangees keeps the same order.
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
    // Showing or hiding a bar below can resize the viewport, and resizeEvent calls this method
    // again; the flag cuts that recursion.
    if (majBarres_)
        return;
    majBarres_ = true;
    const int cadre = frameWidth();
    // Measured from the whole widget less its frame, because the viewport size still reflects the
    // bars shown before this call.
    const int largeur = width() - 2 * cadre, hauteur = height() - 2 * cadre;
    const int epaisseur = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool permisH = scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth;
    const bool permisV = scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth;
    bool h = false, v = false;
    TypeInfosDessin infos;
    TListCoord maxi;
    // Each bar takes room that may make the other necessary. Take a single column of 195 in a
    // width of 200, bars 16 thick, and too many rows: the first pass wants only the vertical bar,
    // the second has 184 left and adds the horizontal one, the third confirms both.
    for (int passe = 0; passe < 3; ++passe) {
        const int cw = largeur - (v ? epaisseur : 0), ch = hauteur - (h ? epaisseur : 0);
        // Computed from the first scrolling cell rather than from coin_, which may no longer be
        // valid for the new sizes.
        const TGeometrieListe geometrie(*this, {fixedCols_, fixedRows_});
        geometrie.Calculer(cw, ch, infos);
        maxi = geometrie.CoinMaximal(infos);
        // A single column cannot scroll by cells, so it scrolls by pixels and needs the bar as
        // soon as it is wider than the client area.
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
    // For a single column the range is the number of hidden pixels: 300 wide in 200 gives 0 to
    // 100. Otherwise it is the full proportional range, or 0 when there is nothing to scroll.
    horizontalScrollBar()->setRange(0, colCount_ == 1 ? std::max(0, ColWidths(0) - cw)
                                                      : (maxi.X > fixedCols_ ? PositionMax : 0));
    verticalScrollBar()->setRange(0, maxi.Y > fixedRows_ ? PositionMax : 0);
    TListCoord coin = coin_;
    // std::clamp requires its upper bound not to be below the lower one, hence the max with the
    // fixed count.
    coin.X = std::clamp(coin.X, fixedCols_, std::max(maxi.X, fixedCols_));
    coin.Y = std::clamp(coin.Y, fixedRows_, std::max(maxi.Y, fixedRows_));
    if (colCount_ == 1)
        decalageX_ = std::clamp(decalageX_, 0, std::max(0, ColWidths(0) - cw));
    // Released before the corner moves, so that a hook reached from AppliquerCoin can have the
    // bars computed again.
    majBarres_ = false;
    if (!(coin == coin_))
        AppliquerCoin(coin);
    // Still needed when the corner did not change: the ranges may have, and then the same corner
    // stands at another slider value.
    MettreAJourPositions();
}

void TRynCustomList::MettreAJourPositions()
{
    const TListCoord maxi = CoinMaximal();
    // Setting a value would otherwise emit signals that the scroll area takes as a request to
    // scroll its contents.
    QSignalBlocker bh(horizontalScrollBar()), bv(verticalScrollBar());
    if (colCount_ == 1)
        horizontalScrollBar()->setValue(decalageX_);
    else if (maxi.X > fixedCols_)
        horizontalScrollBar()->setValue(MulDiv(coin_.X - fixedCols_, PositionMax, maxi.X - fixedCols_));
    else
        horizontalScrollBar()->setValue(0);
    if (maxi.Y > fixedRows_)
        verticalScrollBar()->setValue(
            std::clamp(MulDiv(coin_.Y - fixedRows_, PositionMax, maxi.Y - fixedRows_), -PositionMax, PositionMax));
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
    // Common path for moving the corner. The range is not checked here: callers are expected to
    // pass a cell between the fixed ones and CoinMaximal. An unchanged corner triggers no hook and
    // no repaint.
    if (nouveau == coin_)
        return;
    // Called while coin_ still holds the old corner; CoinDeplace comes after the sliders have
    // followed.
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
    // A fixed cell is treated as the first scrolling one, so asking for a header row scrolls to
    // the top when needed.
    const int c = std::max(cellule.X, fixedCols_), r = std::max(cellule.Y, fixedRows_);
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    // Columns fixed on the right count as in view wherever the corner is, so they never cause
    // horizontal scrolling.
    const bool colonneDroite = rightFixedCols_ > 0 && c >= colCount_ - rightFixedCols_;
    const bool colonneVue = colonneDroite || (c >= coin_.X && c <= infos.DerniereColonneVisible);
    if (colonneVue && r >= coin_.Y && r <= infos.DerniereLigneVisible)
        return;
    TListCoord nouveau = coin_;
    if (!colonneVue) {
        // A column to the left becomes the first one shown. For one to the right, the geometry
        // finds the first column from which it comes into view.
        if (c < coin_.X)
            nouveau.X = c;
        else
            nouveau.X = Geometrie().PremiereColonneMontrant(c, infos);
    }
    if (r < coin_.Y) {
        // With AvecCreation, the row directly above the corner causes no scrolling: from corner 8,
        // row 7 leaves the corner alone while row 6 moves it to 6.
        if (!(ARynOption(AvecCreation) && r == coin_.Y - 1))
            nouveau.Y = r;
    } else if (r > infos.DerniereLigneVisible) {
        nouveau.Y = Geometrie().PremiereLigneMontrant(r, infos);
    }
    AppliquerCoin(nouveau);
}

// Carries out one scroll request. code says what was done to the bar and position counts only for
// the two thumb codes. A single column moves by pixels through decalageX_, everything else by
// whole cells through the corner.
void TRynCustomList::Defiler(int barre, int code, int position)
{
    if (saisie_.EnCours())
        return;
    if (focusPolicy() != Qt::NoFocus && isEnabled() && !ARynOption(AvecModification))
        setFocus();
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    if (barre == SB_HORZ && colCount_ == 1) {
        const int maxi = std::max(0, ColWidths(0) - infos.LargeurClient);
        int d = decalageX_;
        // One arrow step is the width of a "0" in the list's font.
        const int ligne = fontMetrics().horizontalAdvance(QLatin1Char('0'));
        switch (code) {
        case SB_LINEUP: d -= ligne; break;
        case SB_LINEDOWN: d += ligne; break;
        case SB_PAGEUP: d -= infos.LargeurClient; break;
        case SB_PAGEDOWN: d += infos.LargeurClient; break;
        case SB_THUMBPOSITION: d = position; break;
        case SB_THUMBTRACK:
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
            // Sent only when the offset really changed, after decalageX_ has its new value.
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
    // A page is the number of cells in view from the corner: corner 10 and last visible row 29
    // give 20, so the next page starts at 30. The minimum of 1 keeps paging from getting stuck
    // when no full row fits.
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
        // Inverse of MettreAJourPositions: slider 16384 with a span of 100 and 1 fixed row gives
        // 50 + 1 = row 51. With no span the corner stays where it is.
        if (plusGrand > fixes)
            valeur = MulDiv(position, plusGrand - fixes, PositionMax) + fixes;
        break;
    case SB_TOP: valeur = fixes; break;
    case SB_BOTTOM: valeur = plusGrand; break;
    default: break;
    }
    // The steps above may overshoot at either end; this is where they are brought back.
    valeur = std::clamp(valeur, fixes, std::max(plusGrand, fixes));
    AppliquerCoin(h ? TListCoord{valeur, coin_.Y} : TListCoord{coin_.X, valeur});
    viewport()->update();
}

void TRynCustomList::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    // Each event moves one row, whatever the size of its delta; a purely sideways turn moves
    // nothing.
    if (delta < 0) {
        if (coin_.Y < CoinMaximal().Y)
            AppliquerCoin({coin_.X, coin_.Y + 1});
    } else if (delta > 0) {
        if (coin_.Y > fixedRows_)
            AppliquerCoin({coin_.X, coin_.Y - 1});
    }
    // Accepted even at the ends of the list, so that a surrounding scroll area does not start
    // moving instead.
    e->accept();
}

// --- current cell ---------------------------------------------------------------

bool TRynCustomList::SelectCell(int, int)
{
    return true;
}

void TRynCustomList::DeplacerCourante(int colonne, int ligne, bool deplacerAncre)
{
    // A cell outside the grid is an error raised to the caller, whereas a refusal by SelectCell
    // leaves everything as it was without a word.
    if (colonne < 0 || ligne < 0 || colonne >= colCount_ || ligne >= rowCount_)
        Erreur(MessageIndice);
    if (!SelectCell(colonne, ligne))
        return;
    // The old block has to be invalidated before courante_ and ancre_ change, the new one after.
    // The min and max are needed because the anchor may lie on either side of the current cell.
    InvaliderBloc(std::min(ancre_.X, courante_.X), std::min(ancre_.Y, courante_.Y), std::max(ancre_.X, courante_.X),
                  std::max(ancre_.Y, courante_.Y));
    courante_ = {colonne, ligne};
    // Without goRangeSelect the anchor follows every move. With it, an anchor held at row 3 and a
    // move to row 7 mark the block 3 to 7.
    if (deplacerAncre || !(options_ & goRangeSelect))
        ancre_ = courante_;
    InvaliderBloc(std::min(ancre_.X, courante_.X), std::min(ancre_.Y, courante_.Y), std::max(ancre_.X, courante_.X),
                  std::max(ancre_.Y, courante_.Y));
}

void TRynCustomList::FocaliserCellule(int colonne, int ligne, bool deplacerAncre)
{
    DeplacerCourante(colonne, ligne, deplacerAncre);
    // Click is raised even when SelectCell refused the move, but not when the indices were out of
    // range, since that throws.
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
    // The set is indexed from 1, and so are its ranks: with 2 fixed rows, rank 1 is grid row 2.
    for (int i = 1; i <= lignes.Nombre; ++i)
        InvaliderLigne(static_cast<int>(lignes[i]) + fixedRows_ - 1);
}

void TRynCustomList::InvaliderBloc(int gauche, int haut, int droite, int bas)
{
    QRect r;
    RectangleBloc(gauche, haut, droite, bas, r);
    // The rectangle is widened on the right and below to take in the grid lines. An empty result
    // asks for no repaint.
    if (!r.isNull())
        viewport()->update(r.adjusted(0, 0, lineWidth_, lineWidth_));
}

void TRynCustomList::InvaliderGrille()
{
    viewport()->update();
    if (fantomeGlisser_ || fantomeBulle_)
        FermerFantome();
}

// --- keyboard -------------------------------------------------------------------

int TRynCustomList::LigneCourante() const
{
    // Keyboard moves start from the first selected row when there is one, and only otherwise from
    // the current cell, which may be elsewhere.
    return selection_.Nombre == 0 ? courante_.Y : static_cast<int>(selection_[1]) + fixedRows_ - 1;
}

void TRynCustomList::SelectionnerCommeBas(int ancienneLigne, int nouvelleLigne, bool forcer)
{
    // Shared end of a keyboard move and a typed search: single selection,
    // scrolling, top-left, current cell, focus.
    TypeInfosDessin infos;
    // Measured before the selection changes: the test for a row out of view below refers to what
    // was on screen until now.
    CalculerInfosDessin(infos);
    TListCoord coin = coin_;
    TListCoord cible{courante_.X, nouvelleLigne};
    if (rowCount_ > fixedRows_) {
        // forcer selects the row even though it is not a new one, which matters when nothing was
        // selected yet.
        if (nouvelleLigne != ancienneLigne || forcer) {
            SelectionnerSeulement({std::max(courante_.X, fixedCols_), nouvelleLigne});
            if (nouvelleLigne < coin.Y || nouvelleLigne > infos.DerniereLigneVisible)
                coin.Y = nouvelleLigne;
        }
        const TListCoord maxi = Geometrie().CoinMaximal(infos);
        coin.X = std::clamp(coin.X, fixedCols_, std::max(maxi.X, fixedCols_));
        coin.Y = std::clamp(coin.Y, fixedRows_, std::max(maxi.Y, fixedRows_));
        AppliquerCoin(coin);
        cible.X = std::clamp(cible.X, 0, colCount_ - 1);
        cible.Y = std::clamp(cible.Y, 0, rowCount_ - 1);
        // A change of column always moves the current cell; a change of row alone does so only
        // when EditionPossible() is false.
        if (cible.X != courante_.X || (cible.Y != courante_.Y && !EditionPossible()))
            FocaliserCellule(cible.X, cible.Y, true);
    }
    if (focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus();
}

void TRynCustomList::keyPressEvent(QKeyEvent* e)
{
    int touche = e->key();
    // The handler runs before any treatment here. Navigation below goes by touche, while the text
    // part goes by e->key().
    if (OnKeyDown)
        OnKeyDown(this, touche, e->modifiers());
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    const int page = std::max(1, infos.DerniereLigneVisible - coin_.Y + 1);
    const int ligneCourante = LigneCourante();
    int nouvelle = ligneCourante;
    // Set when the row has to be selected although it is already the current one.
    bool forcer = false;
    TListCoord coin = coin_;
    TListCoord cible = courante_;
    bool navigation = true;
    if (ctrl) {
        // With Ctrl, the page keys go to the first or last visible row and Home and End to the
        // opposite corners of the list. Up and Down only scroll: nouvelle stays equal to the
        // current row, so the selection does not change.
        switch (touche) {
        case Qt::Key_PageUp: cible.Y = coin_.Y; nouvelle = cible.Y; break;
        case Qt::Key_PageDown: cible.Y = infos.DerniereLigneVisible; nouvelle = cible.Y; break;
        case Qt::Key_End: cible = {colCount_ - 1, rowCount_ - 1}; nouvelle = cible.Y; break;
        case Qt::Key_Home: cible = {fixedCols_, fixedRows_}; nouvelle = cible.Y; break;
        case Qt::Key_Up: coin.Y -= 1; break;
        case Qt::Key_Down: coin.Y += 1; break;
        default: navigation = false; break;
        }
    } else {
        switch (touche) {
        case Qt::Key_PageUp: nouvelle = std::max(fixedRows_, ligneCourante - page); break;
        case Qt::Key_PageDown: nouvelle = std::min(rowCount_ - 1, ligneCourante + page); break;
        case Qt::Key_End: nouvelle = rowCount_ - 1; break;
        case Qt::Key_Home: nouvelle = fixedRows_; break;
        case Qt::Key_Up:
            if (ligneCourante - 1 >= fixedRows_)
                nouvelle = ligneCourante - 1;
            break;
        case Qt::Key_Down:
            // With nothing selected, the first Down selects the current row instead of skipping
            // past it; the next one goes on to the following row.
            if (selection_.Nombre == 0)
                forcer = true;
            else if (ligneCourante + 1 < rowCount_)
                nouvelle = ligneCourante + 1;
            break;
        case Qt::Key_Escape:
            if (operation_ == AvecCreation && EditionPossible())
                SignalerSelection();
            return;
        case Qt::Key_Delete:
            if (selection_.Nombre == 0)
                return;
            // Permission is asked for the first selected row only, but the signal is sent once for
            // the selection as a whole.
            if (PeutSupprimer({fixedCols_, static_cast<int>(selection_[1]) + fixedRows_ - 1}))
                SignalerSuppression();
            return;
        default: navigation = false; break;
        }
    }
    if (!navigation) {
        // The character of the key, which a key handler does not withhold.
        const QString t = e->text();
        const int caractere = e->key();
        if (caractere == Qt::Key_Return || caractere == Qt::Key_Enter) {
            if (EditionPossible())
                return;
        } else if (SurParseur && caractere == Qt::Key_Backspace) {
            // ChercherTexte calls SurParseur without testing it, so both calls here depend on the
            // test in their condition.
            ChercherTexte(QString(), true);
        } else if (SurParseur && t.size() == 1 && (t[0].isLetterOrNumber() || t[0] == QLatin1Char(' '))) {
            ChercherTexte(t, false);
        }
        return;
    }
    // With no row below the fixed ones there is nowhere to go.
    if (rowCount_ <= fixedRows_)
        return;
    if (nouvelle != ligneCourante || forcer) {
        ViderRecherche();
        SelectionnerSeulement({std::max(courante_.X, fixedCols_), nouvelle});
        // A row out of view is proposed as the top row and then limited by the clamp below. End in
        // a list of 100 rows proposes 99; if the largest corner is 90, the view settles on 90 and
        // shows the last page.
        if (nouvelle < coin.Y || nouvelle > infos.DerniereLigneVisible)
            coin.Y = nouvelle;
        // The Ctrl keys have already set their own target cell.
        if (!ctrl)
            cible.Y = nouvelle;
    }
    const TListCoord maxi = Geometrie().CoinMaximal(infos);
    coin.X = std::clamp(coin.X, fixedCols_, std::max(maxi.X, fixedCols_));
    coin.Y = std::clamp(coin.Y, fixedRows_, std::max(maxi.Y, fixedRows_));
    AppliquerCoin(coin);
    cible.X = std::clamp(cible.X, 0, colCount_ - 1);
    cible.Y = std::clamp(cible.Y, 0, rowCount_ - 1);
    // Shift leaves the anchor in place, so the block between anchor and current cell grows.
    if (cible.X != courante_.X || (cible.Y != courante_.Y && !EditionPossible()))
        FocaliserCellule(cible.X, cible.Y, !shift);
    if (focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus();
}

// Collects the keys typed in quick succession and asks SurParseur for the matching row. SurParseur
// must be set.
void TRynCustomList::ChercherTexte(const QString& caractere, bool retourArriere)
{
    const std::int64_t maintenant = HorlogeUI::Maintenant();
    // After a pause of more than a second the next key starts a new search text.
    if (maintenant - tempsRecherche_ > 1000)
        recherche_.clear();
    if (retourArriere) {
        if (!recherche_.empty())
            recherche_.pop_back();
    } else if (recherche_.size() < 20) {
        // Kept in the single-byte code page, so that Backspace removes exactly one character with
        // pop_back and the limit of 20 counts characters.
        recherche_ += platform::utf8ToWindows1252(caractere.toStdString());
        if (recherche_.size() > 20)
            recherche_.resize(20);
    }
    tempsRecherche_ = maintenant;
    const int trouvee = SurParseur(this, recherche_);
    const int ligneCourante = LigneCourante();
    int nouvelle = ligneCourante;
    if (trouvee >= 0 && rowCount_ > fixedRows_) {
        // The answer is a rank: 5 with 2 fixed rows means grid row 6. A negative answer means no
        // match and leaves the row alone; 0 or a rank too large is brought to the nearest data
        // row.
        const int ligne = std::clamp(trouvee + fixedRows_ - 1, fixedRows_, rowCount_ - 1);
        if (ligne != ligneCourante || selection_.Nombre == 0)
            nouvelle = ligne;
    }
    // The match may be the current row while nothing is selected; it then has to be selected
    // without any move.
    const bool forcer = trouvee >= 0 && nouvelle == ligneCourante && selection_.Nombre == 0;
    SelectionnerCommeBas(ligneCourante, nouvelle, forcer);
}

bool TRynCustomList::focusNextPrevChild(bool next)
{
    // Refusing the focus change keeps the focus here and lets Qt pass the Tab key on to
    // keyPressEvent.
    if (options_ & goTabs)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TRynCustomList::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    InvaliderBloc(std::min(ancre_.X, courante_.X), std::min(ancre_.Y, courante_.Y), std::max(ancre_.X, courante_.X),
                  std::max(ancre_.Y, courante_.Y));
}

void TRynCustomList::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    InvaliderBloc(std::min(ancre_.X, courante_.X), std::min(ancre_.Y, courante_.Y), std::max(ancre_.X, courante_.X),
                  std::max(ancre_.Y, courante_.Y));
    // Losing the focus cancels a drag, unless it went to the ghost itself.
    if (fantomeGlisser_ && fantome_ && !fantome_->hasFocus())
        FermerFantome();
}

bool TRynCustomList::viewportEvent(QEvent* e)
{
    return QAbstractScrollArea::viewportEvent(e);
}

// --- selection ------------------------------------------------------------------

int TRynCustomList::LigneSelectionnee(int rang) const
{
    // 0 means no such entry; it cannot be mistaken for a row because ranks start at 1.
    if (!selection_.Valeurs || rang < 1 || rang > selection_.Nombre)
        return 0;
    return static_cast<int>(selection_[rang]);
}

void TRynCustomList::SelectionnerLigne(int ligne)
{
    // ligne is a rank, not a grid row. Nothing else happens here: permission, repainting and
    // signalling are left to the caller.
    EnsembleAjouter(static_cast<std::uint32_t>(ligne), selection_);
}

bool TRynCustomList::EstLigneSelectionnee(int ligne) const
{
    return selection_.Nombre > 0 && EnsembleContient(selection_, static_cast<std::uint32_t>(ligne));
}

void TRynCustomList::ViderSelection()
{
    // Silent, for callers that repaint and signal themselves; AnnulerSelection does both.
    EnsembleReinitialiser(selection_);
}

void TRynCustomList::AnnulerSelection()
{
    // Must precede the reset, because the rows to repaint are read from the set.
    InvaliderLignes(selection_);
    EnsembleReinitialiser(selection_);
    SignalerSelection();
}

void TRynCustomList::SelectionnerSeulement(TListCoord cellule)
{
    // A refused cell leaves the previous selection as it is, without a signal.
    if (cellule.Y < fixedRows_ || cellule.Y >= rowCount_ || !PeutSelectionner(cellule))
        return;
    InvaliderLignes(selection_);
    EnsembleReinitialiser(selection_);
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
    for (int i = 1; i <= selection_.Nombre; ++i) {
        const int r = static_cast<int>(selection_[i]) + fixedRows_ - 1;
        // One selected row in view is enough; the list then does not move.
        if (r >= coin_.Y && r <= infos.DerniereLigneVisible)
            return;
    }
    // None is in view, so the first selected row is brought in: to the top if it lies above,
    // otherwise just far enough for it to show.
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
    // This test has an effect: during an entry it ends the entry and refuses, so the action that
    // closes an entry does not also change the selection.
    if (saisie_.EnCours()) {
        TerminerSaisieChamps(false);
        return false;
    }
    if (ARynOption(SansSelection) || cellule.Y < fixedRows_ || cellule.X < fixedCols_)
        return false;
    return SurRequeteSelection ? SurRequeteSelection(this, cellule) : true;
}

bool TRynCustomList::PeutSupprimer(TListCoord cellule)
{
    if (!ARynOption(AvecSuppression) || cellule.Y < fixedRows_ || cellule.X < fixedCols_)
        return false;
    // Without a handler the option alone grants permission. PeutDeplacer, PeutCreer and
    // PeutModifier follow the same rule.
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
    // Creation belongs to the last fixed row alone: row 0 with one fixed row, row 1 with two.
    if (!ARynOption(AvecCreation) || cellule.Y != fixedRows_ - 1)
        return false;
    return SurRequeteCreation ? SurRequeteCreation(this, cellule) : true;
}

bool TRynCustomList::PeutModifier(TListCoord cellule)
{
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

void TRynCustomList::SuspendreBulles(bool suspendre)
{
    // Repeated calls have no effect, so FermerFantome can resume hints without knowing whether
    // they had been suspended.
    if (suspendre == bullesSuspendues_)
        return;
    bullesSuspendues_ = suspendre;
    if (suspendre) {
        showHintAvant_ = !toolTip().isEmpty();
        QToolTip::hideText();
    }
}

std::string TRynCustomList::BulleColonne(int)
{
    return std::string();
}

std::string TRynCustomList::TexteBulle(int colonne, int ligne)
{
    std::string t = OnRynHint ? OnRynHint(this, colonne, ligne) : std::string();
    // The column text is only the fallback when the handler gives none. BulleColonne counts
    // columns from 1.
    if (t.empty())
        t = BulleColonne(colonne + 1);
    return t;
}

void TRynCustomList::CouleursFantomeParDefaut(TColor& fond, TColor& texte) const
{
    texte = 0x00FFFFFF;
    // Depends on the last recorded mouse position, so the mouse handlers must update
    // dernierPointEcran_ before asking for colours.
    const QPoint local = viewport()->mapFromGlobal(dernierPointEcran_);
    if (viewport()->rect().contains(local))
        fond = 0x00800000;
    else
        fond = operation_ == AvecSuppression ? 0x000000FF : 0x00008000;
}

TColor TRynCustomList::CouleurFondFantome() const { return fantome_ ? fantome_->fond : 0; }
TColor TRynCustomList::CouleurTexteFantome() const { return fantome_ ? fantome_->forme : 0; }
std::string TRynCustomList::TexteFantome() const { return fantome_ ? fantome_->texte : std::string(); }
QWidget* TRynCustomList::Fantome() const { return fantome_; }

// --- gestures -------------------------------------------------------------------

void TRynCustomList::PreparerMinuterie(int delai, QPoint pointEcran, TListCoord cellule)
{
    // One pending drag at a time: a new press replaces the earlier one.
    LibererMinuterie();
    minuterie_ = std::make_unique<Minuterie>();
    minuterie_->pointEcran = pointEcran;
    minuterie_->cellule = cellule;
    minuterie_->delai = delai;
    minuterie_->debut = HorlogeUI::Maintenant();
    // Remembered so that mouseMoveEvent asks for a new drag text only when the mouse reaches
    // another cell.
    celluleFantome_ = cellule;
    minuterie_->timer.setInterval(delai);
    QObject::connect(&minuterie_->timer, &QTimer::timeout, this, [this] { TickMinuterie(); });
    minuterie_->timer.start();
}

void TRynCustomList::LibererMinuterie()
{
    if (minuterie_) {
        // Stopped at once, so no further tick arrives in the time before the deferred deletion.
        minuterie_->timer.stop();
        // The timer may be the sender of the running slot: free it later.
        auto* m = minuterie_.release();
        QTimer::singleShot(0, [m] { delete m; });
    }
}

void TRynCustomList::TickMinuterie()
{
    if (!minuterie_)
        return;
    // A tick that comes early is ignored. The timer repeats, so with a delay of 400 a tick at 398
    // simply waits for the next one.
    if (HorlogeUI::Maintenant() - minuterie_->debut < minuterie_->delai)
        return;
    DebuterGlisser();
}

void TRynCustomList::ColorerFantome(const QPoint& pointEcran)
{
    // Tested against the whole list, frame and bars included, while CouleursFantomeParDefaut looks
    // at the viewport only. fantome_ must exist.
    const bool dedans = QRect(mapToGlobal(QPoint(0, 0)), size()).contains(pointEcran);
    fantome_->fond = dedans ? 0x0000FFFF : 0x000000FF;
    fantome_->forme = dedans ? 0x00000000 : 0x00FFFFFF;
    fantome_->update();
}

// Turns a pending drag into a real one, either when the delay is over or when the mouse has moved
// far enough. Without a pending drag it does nothing.
void TRynCustomList::DebuterGlisser()
{
    if (!minuterie_)
        return;
    // Stopped before the handlers below run, so that a tick cannot start the same drag twice.
    minuterie_->timer.stop();
    const TListCoord cellule = minuterie_->cellule;
    const QPoint point = minuterie_->pointEcran;
    // operation_ holds the option bit of the armed gesture. Permission is asked now and not at the
    // press, so a plain click never raises the question.
    const bool accorde = (operation_ == AvecSuppression && PeutSupprimer(cellule)) ||
                         (operation_ == AvecDeplacement && PeutDeplacer(cellule));
    if (accorde) {
        SuspendreBulles(true);
        fantomeGlisser_ = true;
        if (!fantome_)
            fantome_ = new TFantomeListe(this);
        std::string texte = SurAccederInfoFantome ? SurAccederInfoFantome(this, cellule.X, cellule.Y) : std::string();
        fantome_->Texte(texte.empty() ? DouzeEspaces : texte);
        fantome_->raise();
        // In this mode the text follows the cell under the mouse and the colours come from
        // ColorerFantome; otherwise the text stays that of the cell first pressed.
        if (ShowRynLigne && SurAccederInfoFantome) {
            fantome_->move(point);
            ColorerFantome(point);
        } else {
            TColor fond = fantome_->fond, forme = fantome_->forme;
            if (SurAccederCouleursFantome)
                SurAccederCouleursFantome(this, fond, forme);
            else
                CouleursFantomeParDefaut(fond, forme);
            fantome_->fond = fond;
            fantome_->forme = forme;
            fantome_->move(point);
        }
        fantome_->show();
    }
    LibererMinuterie();
}

// Ends a drag as well as a header hint, since both use the same window. It may be called when
// neither is open.
void TRynCustomList::FermerFantome()
{
    if (fantome_) {
        fantome_->hide();
        // Deferred because the call may come from an event in which the window is involved. The
        // pointer is cleared at once, so the next use creates a new window.
        fantome_->deleteLater();
        fantome_ = nullptr;
    }
    fantomeGlisser_ = false;
    fantomeBulle_ = false;
    SuspendreBulles(false);
}

void TRynCustomList::ExtensionPlage(TListCoord cellule)
{
    const int ligne = cellule.Y - fixedRows_ + 1;
    // With nothing selected there is no range to extend, and a row already selected changes
    // nothing.
    if (selection_.Nombre == 0 || EstLigneSelectionnee(ligne))
        return;
    const int premiere = static_cast<int>(selection_[1]);
    const int derniere = static_cast<int>(selection_[selection_.Nombre]);
    // With ranks 4 to 7 selected, rank 10 gives 4 to 10 and rank 2 gives 2 to 7. With only 4 and 7
    // selected, rank 5 gives 5 to 7, so 4 drops out.
    const int de = ligne > derniere ? premiere : ligne;
    const int a = ligne > derniere ? ligne : derniere;
    InvaliderLignes(selection_);
    EnsembleReinitialiser(selection_);
    // Each row is asked about separately; those refused leave gaps in the range.
    for (int l = de; l <= a; ++l)
        if (PeutSelectionner({cellule.X, l + fixedRows_ - 1}))
            SelectionnerLigne(l);
    // The old rows were invalidated before the reset, these are the new ones; together they cover
    // the rows whose look may change.
    InvaliderLignes(selection_);
    SignalerSelection();
}

void TRynCustomList::Basculer(TListCoord cellule)
{
    if (cellule.Y < fixedRows_)
        return;
    operation_ = 0;
    options_ = (options_ & ~static_cast<TListOptions>(goEditing)) | goRangeSelect;
    const int ligne = cellule.Y - fixedRows_ + 1;
    // Taking a row out of the selection needs no permission; only adding one does.
    if (EstLigneSelectionnee(ligne))
        EnsembleRetirer(static_cast<std::uint32_t>(ligne), selection_);
    else if (PeutSelectionner(cellule))
        SelectionnerLigne(ligne);
    InvaliderLigne(cellule.Y);
    SignalerSelection();
}

bool TRynCustomList::ZoneRedimensionnement(int x, int y, int& colonne, int& bord) const
{
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    return Geometrie().BordColonneAuPoint(x, y, infos, colonne, bord);
}

void TRynCustomList::PositionnerBulle(TListCoord cellule, const std::string& texte)
{
    if (!fantome_)
        fantome_ = new TFantomeListe(this);
    fantome_->Texte(texte);
    QRect r;
    // With couleursSkin_ the hint stands above the cell, its left edge at the cell's centre.
    // Otherwise it covers the row below.
    if (couleursSkin_) {
        RectangleCellule(cellule.X, cellule.Y, r);
        fantome_->move(viewport()->mapToGlobal(QPoint(r.center().x(), r.top() - fantome_->height())));
    } else {
        // The row below is used only if the list is tall enough for the fixed rows and one more:
        // 40 pixels with one fixed row and a default height of 20.
        const bool dessous = height() >= (fixedRows_ + 1) * defaultRowHeight_;
        RectangleCellule(cellule.X, dessous ? cellule.Y + 1 : cellule.Y, r);
        // The next row may have no rectangle, for instance at the end of the list; the hint then
        // goes on the cell itself.
        if (r.isNull())
            RectangleCellule(cellule.X, cellule.Y, r);
        fantome_->move(viewport()->mapToGlobal(r.topLeft()));
    }
    fantome_->raise();
    fantome_->show();
    fantome_->update();
}

void TRynCustomList::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    dernierPointEcran_ = e->globalPosition().toPoint();
    // The press that closes an open entry field does nothing else, so it cannot also select a row.
    if (ChampSaisieSimpleOuvert() || ChampSaisieNumeriqueOuvert()) {
        TerminerSaisieChamps(false);
        return;
    }
    if ((TestSaisieEnCours && TestSaisieEnCours()) || saisie_.EnCours()) {
        if (focusPolicy() != Qt::NoFocus && isEnabled())
            setFocus();
        return;
    }
    // The right button is still holding a header hint open; it ends with the release of that
    // button.
    if (e->button() == Qt::LeftButton && fantomeBulle_)
        return;
    ViderRecherche();
    if (focusPolicy() != Qt::NoFocus && isEnabled()) {
        setFocus();
        // The focus did not arrive here, so something else in the window kept it, and the press
        // goes no further.
        if (window()->focusWidget() != this)
            return;
    }
    if (e->button() == Qt::LeftButton) {
        int colonne, bord;
        // Tested before the cells, because a column border lies within the area where a cell would
        // be found.
        if ((options_ & goColSizing) && ZoneRedimensionnement(pos.x(), pos.y(), colonne, bord)) {
            etat_ = EtatGrille::TailleColonne;
            colonneTaille_ = colonne;
            positionTaille_ = bord;
            // Distance from the mouse to the border when grabbed: a border at 120 taken at 118
            // gives 2, and with the mouse at 150 the border is at 152. Without it the border would
            // jump to the mouse.
            decalageTaille_ = bord - pos.x();
            viewport()->update();
            return;
        }
        TypeInfosDessin infos;
        CalculerInfosDessin(infos);
        TListCoord cellule;
        CalculerCelluleAuPoint(pos.x(), pos.y(), infos, cellule.X, cellule.Y);
        if (cellule.X < 0 || pos.y() >= infos.LimiteGrilleY)
            return;
        // Fixed cells do not select. They open a creation, or start moving a whole row or column
        // at once, without the timer used for data rows.
        if (cellule.Y < fixedRows_ || cellule.X < fixedCols_) {
            if (cellule.Y == fixedRows_ - 1 && ARynOption(AvecCreation) && Editable) {
                SaisirCreation(cellule);
            } else if (cellule.X < fixedCols_ && cellule.Y >= fixedRows_ && (options_ & goRowMoving)) {
                etat_ = EtatGrille::DeplacementLigne;
                deplacementDepart_ = deplacementCible_ = cellule.Y;
                viewport()->update();
            } else if (cellule.Y < fixedRows_ && cellule.X >= fixedCols_ && (options_ & goColMoving)) {
                etat_ = EtatGrille::DeplacementColonne;
                deplacementDepart_ = deplacementCible_ = cellule.X;
                viewport()->update();
            }
        } else {
            operation_ = 0;
            options_ = (options_ & ~static_cast<TListOptions>(goEditing)) | goRangeSelect;
            const bool ctrl = e->modifiers() & Qt::ControlModifier;
            const bool alt = e->modifiers() & Qt::AltModifier;
            const bool shift = e->modifiers() & Qt::ShiftModifier;
            const int ligne = cellule.Y - fixedRows_ + 1;
            // Ctrl with Alt has to be tested before Ctrl alone, which means toggling.
            if (ctrl && alt) {
                if (ARynOption(AvecDeplacement)) {
                    operation_ = AvecDeplacement;
                    // The short wait starts a move almost at once. A deletion waits 400 so that an
                    // ordinary click only selects; moving more than 5 pixels starts either one
                    // sooner.
                    PreparerMinuterie(10, dernierPointEcran_, cellule);
                }
            } else if (shift && ARynOption(AvecMultiSelec)) {
                ExtensionPlage(cellule);
            } else if ((ctrl || ARynOption(AvecToggle)) &&
                       (ARynOption(AvecMultiSelec) || EstLigneSelectionnee(ligne))) {
                // Without multiple selection a row gets here only if it is already selected, so
                // Ctrl can clear the selection but not add a second row.
                Basculer(cellule);
            } else {
                SelectionnerSeulement(cellule);
                if (Editable && ARynOption(AvecSuppression)) {
                    operation_ = AvecSuppression;
                    PreparerMinuterie(400, dernierPointEcran_, cellule);
                }
            }
            Click();
        }
    } else if (e->button() == Qt::RightButton && ShowRynHint && EstListeChaines()) {
        TListCoord cellule;
        CelluleAuPoint(pos.x(), pos.y(), cellule);
        if (cellule.X >= 0) {
            std::string bulle = BulleColonne(cellule.X + 1);
            if (bulle.empty() && OnRynHint)
                bulle = OnRynHint(this, cellule.X, cellule.Y);
            // The creation row is not a header: with 3 fixed rows and AvecCreation the last header
            // row is 1. Row 0 counts as a header in any case.
            const int derniere = ARynOption(AvecCreation) ? fixedRows_ - 2 : fixedRows_ - 1;
            if (!bulle.empty() && (cellule.Y == 0 || cellule.Y <= derniere)) {
                SuspendreBulles(true);
                const std::string texte = TexteBulle(cellule.X, cellule.Y);
                if (!texte.empty())
                    PositionnerBulle(cellule, texte);
                // The grab makes sure the release arrives even if the mouse has left the list.
                // fantomeBulle_ is what lets mouseReleaseEvent undo it, so the two are set
                // together.
                viewport()->grabMouse();
                fantomeBulle_ = true;
            }
        }
    }
    TerminerAppui(e);
}

void TRynCustomList::TerminerAppui(QMouseEvent* e)
{
    // The focus is taken again because the steps before may have moved it, but not while a hint is
    // held open.
    if (isVisible() && !fantomeBulle_ && focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus();
    if (!OnMouseDown)
        return;
    const QPoint pos = e->position().toPoint();
    try {
        OnMouseDown(this, e->button(), e->modifiers(), pos.x(), pos.y());
    } catch (...) {
        // A row or column being moved does not stay half-taken.
        if (etat_ == EtatGrille::DeplacementLigne || etat_ == EtatGrille::DeplacementColonne) {
            etat_ = EtatGrille::Normal;
            viewport()->update();
        }
        throw;
    }
}

void TRynCustomList::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
        !saisie_.EnCours() && !(TestSaisieEnCours && TestSaisieEnCours())) {
        TListCoord cellule;
        CelluleAuPoint(pos.x(), pos.y(), cellule);
        if (cellule.X >= 0 && cellule.Y >= fixedRows_ && ARynOption(AvecModification) && Editable) {
            // The row to be edited is selected first when it is not yet; an existing multiple
            // selection that contains it is kept.
            if (!EstLigneSelectionnee(cellule.Y - fixedRows_ + 1))
                SelectionnerSeulement(cellule);
            SaisirModification(cellule);
            TerminerAppui(e);
        } else {
            // Qt sends the double click in place of the second press, so the work of a press has
            // to be requested here. On the editing path TerminerAppui raises OnMouseDown instead.
            mousePressEvent(e);
            DblClickPlateforme();
        }
    } else {
        DblClickPlateforme();
    }
    if (e->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

void TRynCustomList::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    dernierPointEcran_ = e->globalPosition().toPoint();
    TListCoord cellule;
    CelluleAuPoint(pos.x(), pos.y(), cellule);
    if (fantomeGlisser_ && fantome_) {
        if (ShowRynLigne && SurAccederInfoFantome) {
            // The text is requested again only when the cell changes, not at every pixel.
            if (!(cellule == celluleFantome_)) {
                celluleFantome_ = cellule;
                const std::string t = SurAccederInfoFantome(this, cellule.X, cellule.Y);
                fantome_->Texte(t.empty() ? DouzeEspaces : t);
            }
            ColorerFantome(dernierPointEcran_);
        } else if (!fantome_->texte.empty()) {
            TColor fond = fantome_->fond, forme = fantome_->forme;
            if (SurAccederCouleursFantome)
                SurAccederCouleursFantome(this, fond, forme);
            else
                CouleursFantomeParDefaut(fond, forme);
            fantome_->fond = fond;
            fantome_->forme = forme;
            fantome_->update();
        }
        fantome_->move(dernierPointEcran_);
        return;
    }
    if (minuterie_) {
        const QPoint d = dernierPointEcran_ - minuterie_->pointEcran;
        // Small tremors while the button is held do not start a drag: 5 pixels along an axis are
        // tolerated, 6 are not.
        if (std::abs(d.x()) > 5 || std::abs(d.y()) > 5) {
            DebuterGlisser();
            return;
        }
    }
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    if (etat_ == EtatGrille::TailleColonne) {
        positionTaille_ = pos.x() + decalageTaille_;
        viewport()->update();
    } else if (etat_ == EtatGrille::DeplacementColonne || etat_ == EtatGrille::DeplacementLigne) {
        // Limited to the client area, so a mouse beyond the edge still aims at the cell along that
        // edge.
        const int x = std::clamp(pos.x(), 0, std::max(infos.LargeurClient - 1, 0));
        const int y = std::clamp(pos.y(), 0, std::max(infos.HauteurClient - 1, 0));
        int c, r;
        CalculerCelluleAuPoint(x, y, infos, c, r);
        // Over fixed cells the last valid target is kept, so nothing can be dropped among the
        // headers.
        if (etat_ == EtatGrille::DeplacementColonne && c >= fixedCols_)
            deplacementCible_ = c;
        if (etat_ == EtatGrille::DeplacementLigne && r >= fixedRows_)
            deplacementCible_ = r;
        viewport()->update();
    } else {
        int colonne, bord;
        const bool bordure = (options_ & goColSizing) && ZoneRedimensionnement(pos.x(), pos.y(), colonne, bord);
        // The viewport shows the list's own cursor except over a border.
        if (bordure)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
        if (ShowRynHint && EstListeChaines()) {
            const int derniere = ARynOption(AvecCreation) ? fixedRows_ - 2 : fixedRows_ - 1;
            const bool entete = cellule.Y >= 0 && (cellule.Y == 0 || cellule.Y <= derniere);
            const std::string texte = entete ? TexteBulle(cellule.X, cellule.Y) : std::string();
            if (texte.empty()) {
                // The window is only hidden and fantomeBulle_ stays set, so that the hint comes
                // back when the mouse returns to a header with the button still held.
                if (fantomeBulle_ && fantome_)
                    fantome_->hide();
                if (curseurSauve_) {
                    setCursor(curseurAvantBulle_);
                    curseurSauve_ = false;
                }
            } else {
                // Saved once, so that moving along the headers keeps the
                // cursor to come back to.
                if (!curseurSauve_) {
                    curseurAvantBulle_ = cursor();
                    curseurSauve_ = true;
                }
                setCursor(CurseurEcran(NumeroCurseurBulle()));
                // Placed again only for a different text or after being hidden; within the same
                // header the hint stays still.
                if (fantomeBulle_ && (!fantome_ || fantome_->texte != texte || !fantome_->isVisible()))
                    PositionnerBulle(cellule, texte);
            }
        }
    }
    QAbstractScrollArea::mouseMoveEvent(e);
}

void TRynCustomList::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    dernierPointEcran_ = e->globalPosition().toPoint();
    // A release before the drag began makes it a plain click; the pending drag must not start
    // afterwards.
    LibererMinuterie();
    if (e->button() == Qt::RightButton && fantomeBulle_) {
        viewport()->releaseMouse();
        FermerFantome();
        return;
    }
    if (fantomeGlisser_) {
        FermerFantome();
        // The event is in viewport coordinates, while the test below is against the whole list
        // with its frame.
        const QPoint dansListe = viewport()->mapTo(this, pos);
        if (operation_ == AvecDeplacement)
            SignalerDeplacement(e->button(), e->modifiers(), pos.x(), pos.y());
        else if (operation_ == AvecSuppression && !QRect(0, 0, width(), height()).contains(dansListe))
            SignalerSuppression();
        operation_ = 0;
        if (OnMouseUp)
            OnMouseUp(this, e->button(), e->modifiers(), pos.x(), pos.y());
        return;
    }
    if (etat_ == EtatGrille::TailleColonne) {
        QRect r;
        RectangleCellule(colonneTaille_, 0, r);
        int gauche = r.isNull() ? 0 : r.left();
        const int largeur = positionTaille_ - gauche;
        etat_ = EtatGrille::Normal;
        // A column starting at 100 with the border dragged to 152 becomes 52 wide. A border
        // dragged to its left edge or beyond leaves the width unchanged.
        if (largeur > 1)
            SetColWidths(colonneTaille_, std::max(largeur, defaultMinColWidth_));
    } else if (etat_ == EtatGrille::DeplacementColonne || etat_ == EtatGrille::DeplacementLigne) {
        const bool colonne = etat_ == EtatGrille::DeplacementColonne;
        etat_ = EtatGrille::Normal;
        const int de = deplacementDepart_, vers = deplacementCible_;
        if (de != vers) {
            auto deplacer = [de, vers](std::vector<int>& t) {
                // Without individual sizes all entries are equal and there is nothing to move.
                if (t.empty())
                    return;
                const int v = t[static_cast<std::size_t>(de)];
                t.erase(t.begin() + de);
                // After the removal, vers is the right place in both directions: moving 0 to 2 in
                // 10, 20, 30, 40 leaves 20, 30, 40 and then gives 20, 30, 10, 40.
                t.insert(t.begin() + vers, v);
            };
            // Keeps the current cell and the anchor on the same content. In a move from 0 to 2,
            // index 0 becomes 2, indices 1 and 2 become 0 and 1, and 3 stays.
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
                // Rows on the default height look the same after the move, so a height change is
                // reported only if they had their own heights.
                const bool individuelles = !rowHeights_.empty();
                deplacer(rowHeights_);
                suivre(courante_.Y);
                suivre(ancre_.Y);
                if (individuelles)
                    HauteursChangees();
                LigneDeplacee(de, vers);
            }
        }
    }
    etat_ = EtatGrille::Normal;
    viewport()->update();
    QAbstractScrollArea::mouseReleaseEvent(e);
    if (OnMouseUp)
        OnMouseUp(this, e->button(), e->modifiers(), pos.x(), pos.y());
}

void TRynCustomList::enterEvent(QEnterEvent* e)
{
    QAbstractScrollArea::enterEvent(e);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TRynCustomList::leaveEvent(QEvent* e)
{
    QAbstractScrollArea::leaveEvent(e);
    if (fantome_)
        FermerFantome();
    fantomeBulle_ = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TRynCustomList::contextMenuEvent(QContextMenuEvent* e)
{
    // Only mouse requests open the menu here; the keyboard has no position to tie it to a row.
    if (e->reason() == QContextMenuEvent::Keyboard || !PopupMenu || !EstListeChaines())
        return;
    // Mouse requests come through the viewport, in its coordinates.
    const QPoint pos = e->pos();
    TListCoord cellule;
    CelluleAuPoint(pos.x(), pos.y(), cellule);
    // The menu acts on the selection, so it opens only over a selected row.
    if (cellule.Y < fixedRows_ || !EstLigneSelectionnee(cellule.Y - fixedRows_ + 1))
        return;
    // The menu takes over the mouse and the release may not come back here, so pending gestures
    // are ended before it opens.
    LibererMinuterie();
    etat_ = EtatGrille::Normal;
    PopupMenu->popup(e->globalPos());
}
