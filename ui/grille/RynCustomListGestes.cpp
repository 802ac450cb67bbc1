/*
 * Turns keys, mouse events and a timer into the list's actions: moving the selection, typed
 * search, dragging a row to move or delete it, resizing or moving columns, and header hints. The
 * event handlers of TRynCustomList forward to TGestesListe, which works directly on the list's
 * state through l_. A press picks the gesture and records it in etat_, minuterie_ or
 * fantomeBulle_; moves update it, and the release carries it out and resets it. One window,
 * fantome_, serves both drag and hint, and the flags fantomeGlisser_ and fantomeBulle_ tell which
 * of them is using it.
 */
#include "ui/grille/RynCustomListGestes.h"

#include "platform/CodePage.h"
#include "ui/base/Horloge.h"
#include "ui/base/Ressources.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/grille/RynCustomList.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>

namespace {

// Stands in for an empty drag text. It gives the window some width, and Mouvement refreshes the
// colours of a window without row tracking when its text is not empty.
const std::string DouzeEspaces(12, ' ');

} // namespace

// The window that follows the mouse during a drag or shows a header hint:
// a frameless tool window with a text on a plain background.
class TFantomeListe : public QWidget {
public:
    // The list is the parent, so Qt destroys the window with it if a gesture is still open; the
    // window flags make it top-level all the same.
    explicit TFantomeListe(QWidget* liste)
        : QWidget(liste, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        // Showing the window must not activate it, or the list would lose the keyboard in the
        // middle of a gesture.
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    // The text is kept in Windows-1252 and converted the same way here and in paintEvent, so the
    // measured width matches what is drawn. The 8 extra pixels cover the margins used there, and
    // 20 is the least width.
    void Texte(const std::string& t)
    {
        texte = t;
        const QFontMetrics fm(font());
        resize(std::max(fm.horizontalAdvance(QString::fromStdString(platform::windows1252ToUtf8(t))) + 8, 20),
               fm.height() + 6);
        update();
    }
    std::string texte;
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

// A drag that is armed but not started: the cell and screen point of the press, plus its start
// time and delay, which TickMinuterie checks against the clock.
struct TGestesListe::Minuterie {
    QTimer timer;
    QPoint pointEcran;
    TListCoord cellule;
    std::int64_t debut = 0;
    int delai = 0;
};

// --- the grid's face ---------------------------------------------------------------

void TRynCustomList::keyPressEvent(QKeyEvent* e)
{
    gestes_->Touche(e);
}

void TRynCustomList::mousePressEvent(QMouseEvent* e)
{
    gestes_->Appui(e);
}

void TRynCustomList::mouseDoubleClickEvent(QMouseEvent* e)
{
    gestes_->DoubleClic(e);
}

void TRynCustomList::mouseMoveEvent(QMouseEvent* e)
{
    // False means a drag has used the move, and the base class must not see it.
    if (gestes_->Mouvement(e))
        QAbstractScrollArea::mouseMoveEvent(e);
}

void TRynCustomList::mouseReleaseEvent(QMouseEvent* e)
{
    // False means the release ended a drag or a hint. For a drag, Relacher has already called
    // OnMouseUp, so going on would call it twice.
    if (!gestes_->Relacher(e))
        return;
    QAbstractScrollArea::mouseReleaseEvent(e);
    if (OnMouseUp) {
        const QPoint pos = e->position().toPoint();
        OnMouseUp(this, e->button(), e->modifiers(), pos.x(), pos.y());
    }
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
    // The gesture is closed before OnMouseLeave runs, so that handler finds the ghost window gone.
    gestes_->Sortie();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TRynCustomList::contextMenuEvent(QContextMenuEvent* e)
{
    gestes_->MenuContextuel(e);
}

EtatGrille TRynCustomList::EtatCourant() const { return gestes_->Etat(); }
const std::string& TRynCustomList::TexteRecherche() const { return gestes_->TexteRecherche(); }
void TRynCustomList::ViderRecherche() { gestes_->ViderRecherche(); }
void TRynCustomList::TickMinuterie() { gestes_->TickMinuterie(); }
bool TRynCustomList::MinuterieEnAttente() const { return gestes_->MinuterieEnAttente(); }
bool TRynCustomList::FantomeGlisserVisible() const { return gestes_->FantomeGlisserVisible(); }
bool TRynCustomList::FantomeBulleVisible() const { return gestes_->FantomeBulleVisible(); }
QPoint TRynCustomList::DernierPointEcran() const { return gestes_->DernierPointEcran(); }
void TRynCustomList::SuspendreBulles(bool suspendre) { gestes_->SuspendreBulles(suspendre); }

// Gives no text by default. The callers here count columns from 1 and pass the grid column plus
// one.
std::string TRynCustomList::BulleColonne(int)
{
    return std::string();
}

// The handler's text wins; the column's own text is the fallback when there is no handler or it
// returns nothing.
std::string TRynCustomList::TexteBulle(int colonne, int ligne)
{
    std::string t = OnRynHint ? OnRynHint(this, colonne, ligne) : std::string();
    if (t.empty())
        t = BulleColonne(colonne + 1);
    return t;
}

void TRynCustomList::CouleursFantomeParDefaut(TColor& fond, TColor& texte) const
{
    texte = 0x00FFFFFF;
    // The last mouse point is kept in screen coordinates and brought back to the viewport here.
    // Outside it, a pending deletion has its own background, distinct from that of other
    // operations.
    const QPoint local = viewport()->mapFromGlobal(gestes_->DernierPointEcran());
    if (viewport()->rect().contains(local))
        fond = 0x00800000;
    else
        fond = operation_ == AvecSuppression ? 0x000000FF : 0x00008000;
}

TColor TRynCustomList::CouleurFondFantome() const
{
    const TFantomeListe* fantome = gestes_->FantomeListe();
    return fantome ? fantome->fond : 0;
}

TColor TRynCustomList::CouleurTexteFantome() const
{
    const TFantomeListe* fantome = gestes_->FantomeListe();
    return fantome ? fantome->forme : 0;
}

std::string TRynCustomList::TexteFantome() const
{
    const TFantomeListe* fantome = gestes_->FantomeListe();
    return fantome ? fantome->texte : std::string();
}

QWidget* TRynCustomList::Fantome() const { return gestes_->Fantome(); }

// --- the gestures ------------------------------------------------------------------

TGestesListe::TGestesListe(TRynCustomList& liste) : l_(liste), etat_(EtatGrille::Normal) {}

// Defaulted here because destroying minuterie_ needs the complete Minuterie type, defined above.
TGestesListe::~TGestesListe() = default;

// The conversion to QWidget* needs the complete TFantomeListe, which this file defines.
QWidget* TGestesListe::Fantome() const
{
    return fantome_;
}

// Selected rows are numbered from 1 after the fixed rows, grid rows from 0. With two fixed rows, a
// first selected entry of 5 is grid row 6. Without a selection the focused row is used.
int TGestesListe::LigneCourante() const
{
    return l_.selection_.Nombre == 0 ? l_.Courante().Y : static_cast<int>(l_.selection_[1]) + l_.FixedRows() - 1;
}

void TGestesListe::SelectionnerCommeBas(int ancienneLigne, int nouvelleLigne, bool forcer)
{
    // Shared end of a keyboard move and a typed search: single selection,
    // scrolling, top-left, current cell, focus.
    TypeInfosDessin infos;
    l_.CalculerInfosDessin(infos);
    TListCoord coin{l_.LeftCol(), l_.TopRow()};
    TListCoord cible{l_.Courante().X, nouvelleLigne};
    if (l_.RowCount() > l_.FixedRows()) {
        if (nouvelleLigne != ancienneLigne || forcer) {
            l_.SelectionnerSeulement({std::max(l_.Courante().X, l_.FixedCols()), nouvelleLigne});
            // A row above the top or past the last whole one becomes the top row, and the clamp
            // below pulls it back near the end: for row 95 and a largest top row of 91, the list
            // scrolls to 91 and 95 shows further down.
            if (nouvelleLigne < coin.Y || nouvelleLigne > infos.DerniereLigneVisible)
                coin.Y = nouvelleLigne;
        }
        const TListCoord maxi = l_.Geometrie().CoinMaximal(infos);
        // std::clamp needs its low bound not to exceed the high one, hence the maximum around the
        // upper limit.
        coin.X = std::clamp(coin.X, l_.FixedCols(), std::max(maxi.X, l_.FixedCols()));
        coin.Y = std::clamp(coin.Y, l_.FixedRows(), std::max(maxi.Y, l_.FixedRows()));
        l_.AppliquerCoin(coin);
        cible.X = std::clamp(cible.X, 0, l_.ColCount() - 1);
        cible.Y = std::clamp(cible.Y, 0, l_.RowCount() - 1);
        // While editing is possible, a change of row alone does not move the focused cell; a
        // change of column does.
        if (cible.X != l_.Courante().X || (cible.Y != l_.Courante().Y && !l_.EditionPossible()))
            l_.FocaliserCellule(cible.X, cible.Y, true);
    }
    if (l_.focusPolicy() != Qt::NoFocus && l_.isEnabled())
        l_.setFocus();
}

// The switches compute just a new row, top-left and focus cell; the common end then selects,
// scrolls and focuses in that order. Escape and Delete act at once and return, and other keys go
// to the typed search.
void TGestesListe::Touche(QKeyEvent* e)
{
    int touche = e->key();
    if (l_.OnKeyDown)
        l_.OnKeyDown(&l_, touche, e->modifiers());
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    TypeInfosDessin infos;
    l_.CalculerInfosDessin(infos);
    // A page is the number of whole rows on show, at least 1 so that the page keys still move in a
    // very low list. With rows 1 to 10 visible, Page Down goes from row 4 to row 14.
    const int page = std::max(1, infos.DerniereLigneVisible - l_.TopRow() + 1);
    const int ligneCourante = LigneCourante();
    int nouvelle = ligneCourante;
    bool forcer = false;
    TListCoord coin{l_.LeftCol(), l_.TopRow()};
    TListCoord cible = l_.Courante();
    bool navigation = true;
    if (ctrl) {
        switch (touche) {
        case Qt::Key_PageUp: cible.Y = l_.TopRow(); nouvelle = cible.Y; break;
        case Qt::Key_PageDown: cible.Y = infos.DerniereLigneVisible; nouvelle = cible.Y; break;
        case Qt::Key_End: cible = {l_.ColCount() - 1, l_.RowCount() - 1}; nouvelle = cible.Y; break;
        case Qt::Key_Home: cible = {l_.FixedCols(), l_.FixedRows()}; nouvelle = cible.Y; break;
        // Ctrl+Up and Ctrl+Down scroll by one row and leave the selection alone, as `nouvelle`
        // does not change. Going past either end is caught by the clamp below.
        case Qt::Key_Up: coin.Y -= 1; break;
        case Qt::Key_Down: coin.Y += 1; break;
        default: navigation = false; break;
        }
    } else {
        switch (touche) {
        case Qt::Key_PageUp: nouvelle = std::max(l_.FixedRows(), ligneCourante - page); break;
        case Qt::Key_PageDown: nouvelle = std::min(l_.RowCount() - 1, ligneCourante + page); break;
        case Qt::Key_End: nouvelle = l_.RowCount() - 1; break;
        case Qt::Key_Home: nouvelle = l_.FixedRows(); break;
        case Qt::Key_Up:
            if (ligneCourante - 1 >= l_.FixedRows())
                nouvelle = ligneCourante - 1;
            break;
        case Qt::Key_Down:
            // With nothing selected, Down selects the current row instead of stepping over it;
            // `forcer` is needed because the row number stays the same.
            if (l_.selection_.Nombre == 0)
                forcer = true;
            else if (ligneCourante + 1 < l_.RowCount())
                nouvelle = ligneCourante + 1;
            break;
        case Qt::Key_Escape:
            if (l_.operation_ == AvecCreation && l_.EditionPossible())
                l_.SignalerSelection();
            return;
        case Qt::Key_Delete:
            if (l_.selection_.Nombre == 0)
                return;
            // Permission is asked for the first selected row, in the first column after the fixed
            // ones.
            if (l_.PeutSupprimer({l_.FixedCols(), static_cast<int>(l_.selection_[1]) + l_.FixedRows() - 1}))
                l_.SignalerSuppression();
            return;
        default: navigation = false; break;
        }
    }
    if (!navigation) {
        // The character of the key, which a key handler does not withhold.
        const QString t = e->text();
        const int caractere = e->key();
        if (caractere == Qt::Key_Return || caractere == Qt::Key_Enter) {
            if (l_.EditionPossible())
                return;
        } else if (l_.SurParseur && caractere == Qt::Key_Backspace) {
            ChercherTexte(QString(), true);
        } else if (l_.SurParseur && t.size() == 1 && (t[0].isLetterOrNumber() || t[0] == QLatin1Char(' '))) {
            ChercherTexte(t, false);
        }
        return;
    }
    // With fixed rows alone there is nothing to select, and the row limits used below would cross.
    if (l_.RowCount() <= l_.FixedRows())
        return;
    if (nouvelle != ligneCourante || forcer) {
        // Moving the selection by key ends the typed search, so the next letter starts a new text.
        ViderRecherche();
        l_.SelectionnerSeulement({std::max(l_.Courante().X, l_.FixedCols()), nouvelle});
        if (nouvelle < coin.Y || nouvelle > infos.DerniereLigneVisible)
            coin.Y = nouvelle;
        // With Ctrl, the switch has already chosen the focus cell, column included; otherwise the
        // focus follows the selected row.
        if (!ctrl)
            cible.Y = nouvelle;
    }
    const TListCoord maxi = l_.Geometrie().CoinMaximal(infos);
    coin.X = std::clamp(coin.X, l_.FixedCols(), std::max(maxi.X, l_.FixedCols()));
    coin.Y = std::clamp(coin.Y, l_.FixedRows(), std::max(maxi.Y, l_.FixedRows()));
    l_.AppliquerCoin(coin);
    cible.X = std::clamp(cible.X, 0, l_.ColCount() - 1);
    cible.Y = std::clamp(cible.Y, 0, l_.RowCount() - 1);
    if (cible.X != l_.Courante().X || (cible.Y != l_.Courante().Y && !l_.EditionPossible()))
        l_.FocaliserCellule(cible.X, cible.Y, !shift);
    if (l_.focusPolicy() != Qt::NoFocus && l_.isEnabled())
        l_.setFocus();
}

// Adds a character to the search text, or removes one, and moves to the row that SurParseur
// reports. The caller must have checked that this handler is set.
void TGestesListe::ChercherTexte(const QString& caractere, bool retourArriere)
{
    const std::int64_t maintenant = HorlogeUI::Maintenant();
    // The pause is counted from the previous key, not from the first: keys at 0, 900 and 1800 ms
    // build one text, and a key at 2801 ms starts another.
    if (maintenant - tempsRecherche_ > 1000)
        recherche_.clear();
    if (retourArriere) {
        // Windows-1252 uses one byte per character, so dropping a byte drops a whole character and
        // the limit of 20 below counts characters.
        if (!recherche_.empty())
            recherche_.pop_back();
    } else if (recherche_.size() < 20) {
        recherche_ += platform::utf8ToWindows1252(caractere.toStdString());
        if (recherche_.size() > 20)
            recherche_.resize(20);
    }
    tempsRecherche_ = maintenant;
    const int trouvee = l_.SurParseur(&l_, recherche_);
    const int ligneCourante = LigneCourante();
    int nouvelle = ligneCourante;
    if (trouvee >= 0 && l_.RowCount() > l_.FixedRows()) {
        // The handler answers with a row counted from 1 after the fixed rows, or a negative number
        // for no match. With two fixed rows, 3 becomes grid row 4, and an answer past the end
        // becomes the last row.
        const int ligne = std::clamp(trouvee + l_.FixedRows() - 1, l_.FixedRows(), l_.RowCount() - 1);
        if (ligne != ligneCourante || l_.selection_.Nombre == 0)
            nouvelle = ligne;
    }
    // A match on the current row still has to be selected when the selection is empty, which an
    // unchanged row number would not trigger.
    const bool forcer = trouvee >= 0 && nouvelle == ligneCourante && l_.selection_.Nombre == 0;
    SelectionnerCommeBas(ligneCourante, nouvelle, forcer);
}

void TGestesListe::SuspendreBulles(bool suspendre)
{
    // A repeated call changes nothing, so showHintAvant_ keeps the value from the first
    // suspension.
    if (suspendre == bullesSuspendues_)
        return;
    bullesSuspendues_ = suspendre;
    if (suspendre) {
        showHintAvant_ = !l_.toolTip().isEmpty();
        QToolTip::hideText();
    }
}

// Arms a drag for the pressed cell and drops one armed before. celluleFantome_ takes the cell too,
// so that Mouvement asks for a new text when the pointer reaches another cell.
void TGestesListe::PreparerMinuterie(int delai, QPoint pointEcran, TListCoord cellule)
{
    LibererMinuterie();
    minuterie_ = std::make_unique<Minuterie>();
    minuterie_->pointEcran = pointEcran;
    minuterie_->cellule = cellule;
    minuterie_->delai = delai;
    minuterie_->debut = HorlogeUI::Maintenant();
    celluleFantome_ = cellule;
    minuterie_->timer.setInterval(delai);
    // With the list as context, Qt drops the connection when the list is destroyed.
    QObject::connect(&minuterie_->timer, &QTimer::timeout, &l_, [this] { TickMinuterie(); });
    minuterie_->timer.start();
}

void TGestesListe::LibererMinuterie()
{
    // minuterie_ is emptied at once even though the object is deleted later, so the rest of the
    // code sees no armed drag from here on.
    if (minuterie_) {
        minuterie_->timer.stop();
        // The timer may be the sender of the running slot: free it later.
        auto* m = minuterie_.release();
        QTimer::singleShot(0, [m] { delete m; });
    }
}

void TGestesListe::TickMinuterie()
{
    if (!minuterie_)
        return;
    // The list can also call this directly, so the delay is measured again. An early tick is
    // ignored and the repeating timer tries again.
    if (HorlogeUI::Maintenant() - minuterie_->debut < minuterie_->delai)
        return;
    DebuterGlisser();
}

// Inside means the whole list widget, frame and bars included, in screen coordinates. Relacher
// uses the same area to decide on a deletion, so the colours change where the outcome does.
void TGestesListe::ColorerFantome(const QPoint& pointEcran)
{
    const bool dedans = QRect(l_.mapToGlobal(QPoint(0, 0)), l_.size()).contains(pointEcran);
    fantome_->fond = dedans ? 0x0000FFFF : 0x000000FF;
    fantome_->forme = dedans ? 0x00000000 : 0x00FFFFFF;
    fantome_->update();
}

// Starts the armed drag, either when its delay has passed or when the mouse has moved far enough.
// The list must allow the pending operation on the pressed cell; if it refuses, no ghost appears.
void TGestesListe::DebuterGlisser()
{
    if (!minuterie_)
        return;
    minuterie_->timer.stop();
    // Copied so that they stay valid whatever the handlers called below do to minuterie_.
    const TListCoord cellule = minuterie_->cellule;
    const QPoint point = minuterie_->pointEcran;
    const bool accorde = (l_.operation_ == AvecSuppression && l_.PeutSupprimer(cellule)) ||
                         (l_.operation_ == AvecDeplacement && l_.PeutDeplacer(cellule));
    if (accorde) {
        SuspendreBulles(true);
        fantomeGlisser_ = true;
        if (!fantome_)
            fantome_ = new TFantomeListe(&l_);
        std::string texte =
            l_.SurAccederInfoFantome ? l_.SurAccederInfoFantome(&l_, cellule.X, cellule.Y) : std::string();
        fantome_->Texte(texte.empty() ? DouzeEspaces : texte);
        fantome_->raise();
        // With row tracking, the colours tell inside from outside the list. Otherwise they come
        // from the colour handler, or from the defaults when there is none.
        if (l_.ShowRynLigne && l_.SurAccederInfoFantome) {
            fantome_->move(point);
            ColorerFantome(point);
        } else {
            TColor fond = fantome_->fond, forme = fantome_->forme;
            if (l_.SurAccederCouleursFantome)
                l_.SurAccederCouleursFantome(&l_, fond, forme);
            else
                l_.CouleursFantomeParDefaut(fond, forme);
            fantome_->fond = fond;
            fantome_->forme = forme;
            fantome_->move(point);
        }
        fantome_->show();
    }
    // Released after a refusal as well, so the same press cannot ask again.
    LibererMinuterie();
}

// Hides the window at once but leaves its deletion to the event loop, as a handler may still be
// running. The pointer is cleared straight away, so the next gesture creates a new window with the
// default colours.
void TGestesListe::FermerFantome()
{
    if (fantome_) {
        fantome_->hide();
        fantome_->deleteLater();
        fantome_ = nullptr;
    }
    fantomeGlisser_ = false;
    fantomeBulle_ = false;
    SuspendreBulles(false);
}

// Extends the selection to the clicked row. With 3..5 selected, row 8 gives 3..8 and row 1 gives
// 1..5; with just 3 and 7 selected, row 5 gives 5..7. A row already selected, or an empty
// selection, changes nothing.
void TGestesListe::ExtensionPlage(TListCoord cellule)
{
    const int ligne = cellule.Y - l_.FixedRows() + 1;
    if (l_.selection_.Nombre == 0 || l_.EstLigneSelectionnee(ligne))
        return;
    const int premiere = static_cast<int>(l_.selection_[1]);
    const int derniere = static_cast<int>(l_.selection_[l_.selection_.Nombre]);
    const int de = ligne > derniere ? premiere : ligne;
    const int a = ligne > derniere ? ligne : derniere;
    // Invalidated before it is emptied, so rows that drop out are repainted too; the second call
    // covers the new ones.
    l_.InvaliderLignes(l_.selection_);
    EnsembleReinitialiser(l_.selection_);
    // Each row in the range is asked for separately, so refused rows leave gaps.
    for (int l = de; l <= a; ++l)
        if (l_.PeutSelectionner({cellule.X, l + l_.FixedRows() - 1}))
            l_.SelectionnerLigne(l);
    l_.InvaliderLignes(l_.selection_);
    l_.SignalerSelection();
}

// Adds or removes one row and leaves the others selected. The selection is signalled even if
// PeutSelectionner refuses the row.
void TGestesListe::Basculer(TListCoord cellule)
{
    if (cellule.Y < l_.FixedRows())
        return;
    l_.operation_ = 0;
    l_.options_ = (l_.options_ & ~static_cast<TListOptions>(goEditing)) | goRangeSelect;
    const int ligne = cellule.Y - l_.FixedRows() + 1;
    if (l_.EstLigneSelectionnee(ligne))
        EnsembleRetirer(static_cast<std::uint32_t>(ligne), l_.selection_);
    else if (l_.PeutSelectionner(cellule))
        l_.SelectionnerLigne(ligne);
    l_.InvaliderLigne(cellule.Y);
    l_.SignalerSelection();
}

// `colonne` and `bord` are written just when the result is true; callers pass them uninitialised.
bool TGestesListe::ZoneRedimensionnement(int x, int y, int& colonne, int& bord) const
{
    TypeInfosDessin infos;
    l_.CalculerInfosDessin(infos);
    return l_.Geometrie().BordColonneAuPoint(x, y, infos, colonne, bord);
}

void TGestesListe::PositionnerBulle(TListCoord cellule, const std::string& texte)
{
    if (!fantome_)
        fantome_ = new TFantomeListe(&l_);
    // The text comes first because it sets the window's height, which the placement above the cell
    // uses.
    fantome_->Texte(texte);
    QRect r;
    if (l_.CouleursSkin()) {
        l_.RectangleCellule(cellule.X, cellule.Y, r);
        fantome_->move(l_.viewport()->mapToGlobal(QPoint(r.center().x(), r.top() - fantome_->height())));
    } else {
        // The hint goes below the cell when the list is high enough for the fixed rows and one
        // more: 40 pixels for one fixed row and a default height of 20.
        const bool dessous = l_.height() >= (l_.FixedRows() + 1) * l_.DefaultRowHeight();
        l_.RectangleCellule(cellule.X, dessous ? cellule.Y + 1 : cellule.Y, r);
        // The row below may be out of view and have no rectangle; the hint then covers the cell
        // itself.
        if (r.isNull())
            l_.RectangleCellule(cellule.X, cellule.Y, r);
        fantome_->move(l_.viewport()->mapToGlobal(r.topLeft()));
    }
    fantome_->raise();
    fantome_->show();
    fantome_->update();
}

// Handles a press in a strict order: close open entry fields, respect a cell being edited, take
// the focus, then choose a gesture from the place and the modifiers. Several branches return
// before TerminerAppui, and OnMouseDown is not called for those.
void TGestesListe::Appui(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    dernierPointEcran_ = e->globalPosition().toPoint();
    // The click that closes an entry field is used up by it and does not select a row.
    if (ChampSaisieSimpleOuvert() || ChampSaisieNumeriqueOuvert()) {
        TerminerSaisieChamps(false);
        return;
    }
    if ((TestSaisieEnCours && TestSaisieEnCours()) || l_.EditionCelluleEnCours()) {
        if (l_.focusPolicy() != Qt::NoFocus && l_.isEnabled())
            l_.setFocus();
        return;
    }
    // While a right press holds a hint open, a left press must not start another gesture.
    if (e->button() == Qt::LeftButton && fantomeBulle_)
        return;
    ViderRecherche();
    if (l_.focusPolicy() != Qt::NoFocus && l_.isEnabled()) {
        l_.setFocus();
        // Taking the focus can run other widgets' handlers. If the focus does not end up on the
        // list, the press is abandoned.
        if (l_.window()->focusWidget() != &l_)
            return;
    }
    if (e->button() == Qt::LeftButton) {
        int colonne, bord;
        // Tested before the cell lookup, because a border also lies within a header cell and would
        // otherwise start a column move.
        if ((l_.options_ & goColSizing) && ZoneRedimensionnement(pos.x(), pos.y(), colonne, bord)) {
            etat_ = EtatGrille::TailleColonne;
            colonneTaille_ = colonne;
            positionTaille_ = bord;
            // Keeps the distance between pointer and border so the line does not jump: a border at
            // 100 caught at 102 gives -2, and moving to 110 puts it at 108.
            decalageTaille_ = bord - pos.x();
            l_.viewport()->update();
            return;
        }
        TypeInfosDessin infos;
        l_.CalculerInfosDessin(infos);
        TListCoord cellule;
        l_.CalculerCelluleAuPoint(pos.x(), pos.y(), infos, cellule.X, cellule.Y);
        if (cellule.X < 0 || pos.y() >= infos.LimiteGrilleY)
            return;
        if (cellule.Y < l_.FixedRows() || cellule.X < l_.FixedCols()) {
            // The last fixed row serves as the creation row when that option is on; the hint code
            // leaves it out of the headers for the same reason.
            if (cellule.Y == l_.FixedRows() - 1 && l_.ARynOption(AvecCreation) && l_.Editable) {
                l_.SaisirCreation(cellule);
            } else if (cellule.X < l_.FixedCols() && cellule.Y >= l_.FixedRows() && (l_.options_ & goRowMoving)) {
                etat_ = EtatGrille::DeplacementLigne;
                // Start and target begin equal, so a release without a move changes nothing.
                deplacementDepart_ = deplacementCible_ = cellule.Y;
                l_.viewport()->update();
            } else if (cellule.Y < l_.FixedRows() && cellule.X >= l_.FixedCols() && (l_.options_ & goColMoving)) {
                etat_ = EtatGrille::DeplacementColonne;
                deplacementDepart_ = deplacementCible_ = cellule.X;
                l_.viewport()->update();
            }
        } else {
            l_.operation_ = 0;
            l_.options_ = (l_.options_ & ~static_cast<TListOptions>(goEditing)) | goRangeSelect;
            const bool ctrl = e->modifiers() & Qt::ControlModifier;
            const bool alt = e->modifiers() & Qt::AltModifier;
            const bool shift = e->modifiers() & Qt::ShiftModifier;
            const int ligne = cellule.Y - l_.FixedRows() + 1;
            // Ctrl+Alt has to come before the test on Ctrl alone, which would toggle the row
            // instead of arming a move.
            if (ctrl && alt) {
                if (l_.ARynOption(AvecDeplacement)) {
                    l_.operation_ = AvecDeplacement;
                    PreparerMinuterie(10, dernierPointEcran_, cellule);
                }
            } else if (shift && l_.ARynOption(AvecMultiSelec)) {
                ExtensionPlage(cellule);
            } else if ((ctrl || l_.ARynOption(AvecToggle)) &&
                       (l_.ARynOption(AvecMultiSelec) || l_.EstLigneSelectionnee(ligne))) {
                // Without multiple selection, toggling is reached just for a row already selected,
                // so it can remove that row but not add a second one.
                Basculer(cellule);
            } else {
                l_.SelectionnerSeulement(cellule);
                if (l_.Editable && l_.ARynOption(AvecSuppression)) {
                    l_.operation_ = AvecSuppression;
                    // The drag to delete waits 400 ms so that an ordinary click does not start it;
                    // a move of more than 5 pixels starts it sooner.
                    PreparerMinuterie(400, dernierPointEcran_, cellule);
                }
            }
            l_.Click();
        }
    } else if (e->button() == Qt::RightButton && l_.ShowRynHint && l_.EstListeChaines()) {
        TListCoord cellule;
        l_.CelluleAuPoint(pos.x(), pos.y(), cellule);
        if (cellule.X >= 0) {
            std::string bulle = l_.BulleColonne(cellule.X + 1);
            if (bulle.empty() && l_.OnRynHint)
                bulle = l_.OnRynHint(&l_, cellule.X, cellule.Y);
            // With two fixed rows, one of them for creation, the last header row is 0. Row 0 is
            // accepted by a test of its own, so a list whose sole fixed row is the creation row
            // still shows hints there.
            const int derniere = l_.ARynOption(AvecCreation) ? l_.FixedRows() - 2 : l_.FixedRows() - 1;
            if (!bulle.empty() && (cellule.Y == 0 || cellule.Y <= derniere)) {
                SuspendreBulles(true);
                const std::string texte = l_.TexteBulle(cellule.X, cellule.Y);
                if (!texte.empty())
                    PositionnerBulle(cellule, texte);
                // The grab brings the release back to the viewport wherever the pointer is;
                // Relacher gives it up and closes the hint.
                l_.viewport()->grabMouse();
                fantomeBulle_ = true;
            }
        }
    }
    TerminerAppui(e);
}

void TGestesListe::TerminerAppui(QMouseEvent* e)
{
    // The focus stays put while a hint is held open.
    if (l_.isVisible() && !fantomeBulle_ && l_.focusPolicy() != Qt::NoFocus && l_.isEnabled())
        l_.setFocus();
    if (!l_.OnMouseDown)
        return;
    const QPoint pos = e->position().toPoint();
    try {
        l_.OnMouseDown(&l_, e->button(), e->modifiers(), pos.x(), pos.y());
    } catch (...) {
        // A row or column being moved does not stay half-taken.
        if (etat_ == EtatGrille::DeplacementLigne || etat_ == EtatGrille::DeplacementColonne) {
            etat_ = EtatGrille::Normal;
            l_.viewport()->update();
        }
        throw;
    }
}

// Opens a modification on a cell below the fixed rows when the options allow it. OnDblClick
// follows any left double click, whichever branch was taken.
void TGestesListe::DoubleClic(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    const bool sansModificateur = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (e->button() == Qt::LeftButton && sansModificateur && !l_.EditionCelluleEnCours() &&
        !(TestSaisieEnCours && TestSaisieEnCours())) {
        TListCoord cellule;
        l_.CelluleAuPoint(pos.x(), pos.y(), cellule);
        if (cellule.X >= 0 && cellule.Y >= l_.FixedRows() && l_.ARynOption(AvecModification) && l_.Editable) {
            // A row that is already selected keeps the whole selection; another row replaces it
            // before the modification opens.
            if (!l_.EstLigneSelectionnee(cellule.Y - l_.FixedRows() + 1))
                l_.SelectionnerSeulement(cellule);
            l_.SaisirModification(cellule);
            TerminerAppui(e);
        } else {
            // Qt sends the double click in place of a second press, so the press is replayed here
            // for places with nothing to modify.
            l_.mousePressEvent(e);
            l_.DblClickPlateforme();
        }
    } else {
        l_.DblClickPlateforme();
    }
    if (e->button() == Qt::LeftButton && l_.OnDblClick)
        l_.OnDblClick(&l_);
}

// Updates the gesture in progress: a visible drag first, then an armed one, then resizing or
// moving, and last the cursor and header hints. It returns false when a drag has taken the move.
bool TGestesListe::Mouvement(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    dernierPointEcran_ = e->globalPosition().toPoint();
    TListCoord cellule;
    l_.CelluleAuPoint(pos.x(), pos.y(), cellule);
    if (fantomeGlisser_ && fantome_) {
        if (l_.ShowRynLigne && l_.SurAccederInfoFantome) {
            // The handler is asked again just when the cell changes, not at each pixel; the
            // colours below follow each move.
            if (!(cellule == celluleFantome_)) {
                celluleFantome_ = cellule;
                const std::string t = l_.SurAccederInfoFantome(&l_, cellule.X, cellule.Y);
                fantome_->Texte(t.empty() ? DouzeEspaces : t);
            }
            ColorerFantome(dernierPointEcran_);
        } else if (!fantome_->texte.empty()) {
            TColor fond = fantome_->fond, forme = fantome_->forme;
            if (l_.SurAccederCouleursFantome)
                l_.SurAccederCouleursFantome(&l_, fond, forme);
            else
                l_.CouleursFantomeParDefaut(fond, forme);
            fantome_->fond = fond;
            fantome_->forme = forme;
            fantome_->update();
        }
        fantome_->move(dernierPointEcran_);
        return false;
    }
    if (minuterie_) {
        const QPoint d = dernierPointEcran_ - minuterie_->pointEcran;
        // More than 5 pixels on either axis starts the drag without waiting for the delay: 5 is
        // still a click, 6 is a drag.
        if (std::abs(d.x()) > 5 || std::abs(d.y()) > 5) {
            DebuterGlisser();
            return false;
        }
    }
    TypeInfosDessin infos;
    l_.CalculerInfosDessin(infos);
    if (etat_ == EtatGrille::TailleColonne) {
        positionTaille_ = pos.x() + decalageTaille_;
        l_.viewport()->update();
    } else if (etat_ == EtatGrille::DeplacementColonne || etat_ == EtatGrille::DeplacementLigne) {
        // Clamped to the client area, so a pointer dragged outside still points at the cells along
        // the edge.
        const int x = std::clamp(pos.x(), 0, std::max(infos.LargeurClient - 1, 0));
        const int y = std::clamp(pos.y(), 0, std::max(infos.HauteurClient - 1, 0));
        int c, r;
        l_.CalculerCelluleAuPoint(x, y, infos, c, r);
        // A fixed column or a miss of -1 fails the test, and the target stays on the last valid
        // column.
        if (etat_ == EtatGrille::DeplacementColonne && c >= l_.FixedCols())
            deplacementCible_ = c;
        if (etat_ == EtatGrille::DeplacementLigne && r >= l_.FixedRows())
            deplacementCible_ = r;
        l_.viewport()->update();
    } else {
        int colonne, bord;
        const bool bordure = (l_.options_ & goColSizing) && ZoneRedimensionnement(pos.x(), pos.y(), colonne, bord);
        // The viewport shows the list's own cursor except over a border.
        if (bordure)
            l_.viewport()->setCursor(Qt::SplitHCursor);
        else
            l_.viewport()->unsetCursor();
        if (l_.ShowRynHint && l_.EstListeChaines()) {
            const int derniere = l_.ARynOption(AvecCreation) ? l_.FixedRows() - 2 : l_.FixedRows() - 1;
            // The test on 0 rules out a miss, where the row is -1.
            const bool entete = cellule.Y >= 0 && (cellule.Y == 0 || cellule.Y <= derniere);
            const std::string texte = entete ? l_.TexteBulle(cellule.X, cellule.Y) : std::string();
            if (texte.empty()) {
                // Hidden rather than closed: fantomeBulle_ stays set, so the hint comes back over
                // the next header while the button is held.
                if (fantomeBulle_ && fantome_)
                    fantome_->hide();
                if (curseurSauve_) {
                    l_.setCursor(curseurAvantBulle_);
                    curseurSauve_ = false;
                }
            } else {
                // Saved once, so that moving along the headers keeps the
                // cursor to come back to.
                if (!curseurSauve_) {
                    curseurAvantBulle_ = l_.cursor();
                    curseurSauve_ = true;
                }
                l_.setCursor(CurseurEcran(l_.NumeroCurseurBulle()));
                // The window is placed again when its text changes or it was hidden, not at each
                // move within one header.
                if (fantomeBulle_ && (!fantome_ || fantome_->texte != texte || !fantome_->isVisible()))
                    PositionnerBulle(cellule, texte);
            }
        }
    }
    return true;
}

bool TGestesListe::Relacher(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    dernierPointEcran_ = e->globalPosition().toPoint();
    // Done first, so a release before the delay leaves a plain click and no drag can start
    // afterwards.
    LibererMinuterie();
    if (e->button() == Qt::RightButton && fantomeBulle_) {
        l_.viewport()->releaseMouse();
        FermerFantome();
        return false;
    }
    if (fantomeGlisser_) {
        // The ghost closes before the signals below, so it does not stay on screen while their
        // handlers run.
        FermerFantome();
        // The event is in viewport coordinates, but the deletion test covers the whole list
        // widget, so the point is converted.
        const QPoint dansListe = l_.viewport()->mapTo(&l_, pos);
        if (l_.operation_ == AvecDeplacement)
            l_.SignalerDeplacement(e->button(), e->modifiers(), pos.x(), pos.y());
        else if (l_.operation_ == AvecSuppression && !QRect(0, 0, l_.width(), l_.height()).contains(dansListe))
            l_.SignalerSuppression();
        // Cleared after the signals, which depend on it, and before OnMouseUp.
        l_.operation_ = 0;
        if (l_.OnMouseUp)
            l_.OnMouseUp(&l_, e->button(), e->modifiers(), pos.x(), pos.y());
        return false;
    }
    if (etat_ == EtatGrille::TailleColonne) {
        QRect r;
        l_.RectangleCellule(colonneTaille_, 0, r);
        int gauche = r.isNull() ? 0 : r.left();
        // Both values are viewport positions: a border dropped at 200 for a column starting at 120
        // gives 80. A result of 1 or less leaves the width as it was, and a larger one is raised
        // to the minimum.
        const int largeur = positionTaille_ - gauche;
        etat_ = EtatGrille::Normal;
        if (largeur > 1)
            l_.SetColWidths(colonneTaille_, std::max(largeur, l_.DefaultMinColWidth()));
    } else if (etat_ == EtatGrille::DeplacementColonne || etat_ == EtatGrille::DeplacementLigne) {
        const bool colonne = etat_ == EtatGrille::DeplacementColonne;
        // The state returns to normal before the list moves anything, so whatever that call
        // triggers finds no gesture under way.
        etat_ = EtatGrille::Normal;
        const int de = deplacementDepart_, vers = deplacementCible_;
        if (de != vers)
            l_.DeplacerColonneOuLigne(colonne, de, vers);
    }
    etat_ = EtatGrille::Normal;
    l_.viewport()->update();
    return true;
}

void TGestesListe::Sortie()
{
    if (fantome_)
        FermerFantome();
    // A hint whose text was empty has no window, so its flag is cleared separately.
    fantomeBulle_ = false;
}

// Ends a drag when the focus goes away; a header hint is left open.
void TGestesListe::FocusPerdu()
{
    if (fantomeGlisser_ && fantome_ && !fantome_->hasFocus())
        FermerFantome();
}

void TGestesListe::MenuContextuel(QContextMenuEvent* e)
{
    if (e->reason() == QContextMenuEvent::Keyboard || !l_.PopupMenu || !l_.EstListeChaines())
        return;
    // Mouse requests come through the viewport, in its coordinates.
    const QPoint pos = e->pos();
    TListCoord cellule;
    l_.CelluleAuPoint(pos.x(), pos.y(), cellule);
    // This also covers a click outside the cells, where the row is -1. The menu opens over
    // selected rows.
    if (cellule.Y < l_.FixedRows() || !l_.EstLigneSelectionnee(cellule.Y - l_.FixedRows() + 1))
        return;
    // The popup takes over the mouse, so an armed drag or a half-made move is dropped before it
    // opens.
    LibererMinuterie();
    etat_ = EtatGrille::Normal;
    l_.PopupMenu->popup(e->globalPos());
}
