/*
 * A plain text editor that hides its own scroll bars and shows its scrolling in a separate bar.
 * Changes of text, range, value, size or visibility lead to MettreAJourBarre, which recomputes the
 * separate bar; moving that bar sets the hidden vertical one, which does the real scrolling. The
 * flag miseAJour_ keeps the two directions from triggering each other. The outline is painted over
 * the text, and the context menu is either the assigned one or an edit menu rebuilt for the
 * current state.
 */
#include "ui/controles/OLSkinMemo.h"

#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

TEtatBarreMemo CalculerBarreMemo(int hauteurClient, int hauteurLigne, int lignes, int premiere)
{
    TEtatBarreMemo e;
    // Only whole lines count, and a line height of 0 or less is taken as 1 to avoid dividing by
    // zero. A view 100 high with lines of 15 gives 6: with 20 lines of text the bar gets Max 20
    // and PageSize 7, with 6 lines it stays hidden.
    const int vues = hauteurClient / (hauteurLigne > 0 ? hauteurLigne : 1);
    if (vues < lignes) {
        e.Visible = true;
        e.Max = lignes;
        e.PageSize = vues + 1;
        e.Position = premiere;
    }
    return e;
}

TOLSkinMemo::TOLSkinMemo(QWidget* parent)
    : QPlainTextEdit(parent), TOLSkinnableControle(this), TOLArrondiControle(this)
{
    Arrondi.SetRayonCourbure(2);
    Arrondi.SetCoinsArrondis(TousLesCoins);
    Arrondi.SetParentRayonCourbure(false);
    Arrondi.SetParentCoinsArrondis(false);
    Arrondi.SetBordure(true);
    Arrondi.SetLargeurBordure(1);
    Arrondi.CouleurBordure().SetCouleurActive(CouleurJeu(JeuCouleursGris(), QPalette::Mid));
    Arrondi.CouleurBordure().SetCouleurInactive(CouleurJeu(JeuCouleursGris(), QPalette::Mid));
    Arrondi.SetARecalculer(true);
    InitialiserOLbsUtils();
    setFrameStyle(QFrame::NoFrame);
    // Though never shown, the vertical bar still holds the range and value that the rest of the
    // code reads and sets.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    // The memo takes no colour from the skin: it only holds skin data, for
    // what it shows (its menus) and what it contains.
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuPolissage |
                                            TOLCustomSkinnable::PrendreALAffichage);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        viewport()->update();
        MettreAJourBarre();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { MettreAJourBarre(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int) { MettreAJourBarre(); });
}

void TOLSkinMemo::SetVScrollBar(TOLbsSkinScrollBar* barre)
{
    // The old bar's handler captures this memo, so it is removed before another bar takes over.
    // Passing null only detaches.
    if (vScrollBar_ && vScrollBar_ != barre)
        vScrollBar_->OnChange = nullptr;
    vScrollBar_ = barre;
    if (barre) {
        barre->SetMin(0);
        barre->SetMax(0);
        barre->SetPosition(0);
        barre->OnChange = [this](QObject*) {
            // Changes made by MettreAJourBarre itself are ignored; otherwise a half-updated bar
            // could scroll the memo.
            if (miseAJour_ || !vScrollBar_)
                return;
            verticalScrollBar()->setValue(vScrollBar_->Position());
            viewport()->update();
        };
    }
    MettreAJourBarre();
}

int TOLSkinMemo::NombreLignes() const
{
    // The plain-text layout counts its size in lines.
    return std::max(1, static_cast<int>(document()->documentLayout()->documentSize().height()));
}

int TOLSkinMemo::PremiereLigneVisible() const { return verticalScrollBar()->value(); }

void TOLSkinMemo::MettreAJourBarre()
{
    if (!vScrollBar_ || miseAJour_)
        return;
    miseAJour_ = true;
    // Qt also reports a widget not yet shown as hidden, but without the explicit attribute; only a
    // deliberate hide of the memo itself takes the bar away.
    const bool cache = isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (cache) {
        vScrollBar_->hide();
    } else {
        const int hauteurLigne = QFontMetrics(font()).height();
        const TEtatBarreMemo e =
            CalculerBarreMemo(viewport()->height(), hauteurLigne, NombreLignes(), PremiereLigneVisible());
        // The range goes in before the position, so that the position is not set against the old
        // limits.
        vScrollBar_->SetMin(e.Min);
        vScrollBar_->SetMax(e.Max);
        vScrollBar_->SetPageSize(e.PageSize);
        vScrollBar_->SetPosition(e.Position);
        vScrollBar_->setVisible(e.Visible);
    }
    miseAJour_ = false;
}

void TOLSkinMemo::resizeEvent(QResizeEvent* e)
{
    Arrondi.SetARecalculer(true);
    QPlainTextEdit::resizeEvent(e);
    MettreAJourBarre();
}

void TOLSkinMemo::showEvent(QShowEvent* e)
{
    QPlainTextEdit::showEvent(e);
    MettreAJourBarre();
}

void TOLSkinMemo::hideEvent(QHideEvent* e)
{
    QPlainTextEdit::hideEvent(e);
    MettreAJourBarre();
}

void TOLSkinMemo::paintEvent(QPaintEvent* e)
{
    QPlainTextEdit::paintEvent(e);
    // The viewport covers the whole memo (no frame): the outline is the memo's.
    QPainter p(viewport());
    Arrondi.DessinerContour(true, p, rect(), region_);
}

void TOLSkinMemo::wheelEvent(QWheelEvent* e)
{
    // One line per turn of the wheel, whatever the system's setting.
    const int delta = e->angleDelta().y();
    // Only the sign of the turn is used: 120 and 240 both go up one step.
    verticalScrollBar()->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
    // Accepted even at the ends of the text, so that the turn does not go on to scroll a parent
    // widget.
    e->accept();
}

TEtatEdition TOLSkinMemo::EtatEdition() const
{
    TEtatEdition etat;
    etat.PeutAnnuler = document()->isUndoAvailable();
    etat.Selection = textCursor().hasSelection();
    etat.LectureSeule = isReadOnly();
    const QMimeData* donnees = QGuiApplication::clipboard()->mimeData();
    etat.PressePapiersTexte = donnees && donnees->hasText() && !donnees->text().isEmpty();
    QString choisi = textCursor().selectedText();
    // The cursor separates paragraphs with U+2029 where toPlainText uses line feeds; without the
    // swap, a full selection of several paragraphs would never compare equal. An empty document
    // counts as fully selected.
    choisi.replace(QChar::ParagraphSeparator, u'\n');
    etat.ToutSelectionne = choisi == toPlainText();
    return etat;
}

QMenu* TOLSkinMemo::MenuParDefaut()
{
    // The QPointer turns null if the menu was destroyed elsewhere, so it is not deleted twice.
    delete menuParDefaut_;
    TCommandesEdition commandes;
    commandes.Annuler = [this] { undo(); };
    commandes.Couper = [this] { cut(); };
    commandes.Copier = [this] { copy(); };
    commandes.Coller = [this] { paste(); };
    commandes.Supprimer = [this] { textCursor().removeSelectedText(); };
    commandes.SelectionnerTout = [this] { selectAll(); };
    menuParDefaut_ = ConstruireMenuEdition(this, EtatEdition(), commandes);
    if (OnPopup)
        OnPopup(menuParDefaut_);
    return menuParDefaut_;
}

void TOLSkinMemo::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = PopupMenu ? PopupMenu.data() : MenuParDefaut();
    const QPoint ou = e->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center()) : e->globalPos();
    // popup() returns at once, so the menu has to outlive this call; a built one is kept until the
    // next rebuild.
    menu->popup(ou);
}
