/*
 * Stacks a 20-pixel sort band over an inner list and makes the pair behave as one control. The
 * constructor creates the children, wires the events and lays everything out; from then on Agencer
 * is the single place that computes the geometry. It runs again on a resize, on a change in the
 * number of sorts and on list events that shift the columns, since the sort cursors have to follow
 * them. Other list events are passed on to the control's own handlers, and the sorting code
 * reaches list, band and cursors through the IHoteTri methods.
 */
#include "ui/grille/VCLStLst.h"

#include <QFrame>

#include <algorithm>

TRynSortedStringList::TRynSortedStringList(QWidget* parent) : QWidget(parent)
{
    bandeau_ = new QFrame(this);
    bandeau_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bandeau_->setLineWidth(1);
    bandeau_->resize(bandeau_->width(), 20);
    // The cursors receive this control before the list exists: ListeTri() is still null while they
    // are being constructed.
    curseurs_[0] = new TCurseurTri(bandeau_, this, 1, "CURSEURTRI1", 0, true);
    curseurs_[1] = new TCurseurTri(bandeau_, this, 2, "CURSEURTRI2", 0, true);
    liste_ = new TRynStringList(this);
    liste_->setFocusPolicy(Qt::ClickFocus);
    bandeau_->hide();
    curseurs_[0]->hide();
    curseurs_[1]->hide();
    // Qt delays the resize event of a widget not yet shown, so the layout is also requested
    // explicitly below.
    resize(liste_->ColCount() * liste_->DefaultColWidth(), liste_->RowCount() * liste_->DefaultRowHeight());
    LierEvenements();
    Agencer();
}

QWidget* TRynSortedStringList::Bandeau() const
{
    return bandeau_;
}

QWidget* TRynSortedStringList::BandeauTri() const
{
    return bandeau_;
}

TCurseurTri* TRynSortedStringList::CurseurExistant(int numero) const
{
    // Numbers count from 1, the array from 0; any other number gives null.
    return numero == 1 || numero == 2 ? curseurs_[numero - 1] : nullptr;
}

void TRynSortedStringList::SetNombreTris(int valeur)
{
    // Out-of-range values are brought back rather than refused: -1 gives 0 and 5 gives 2.
    valeur = std::clamp(valeur, 0, 2);
    if (valeur == nombreTris_)
        return;
    nombreTris_ = valeur;
    curseurs_[0]->setVisible(valeur >= 1);
    curseurs_[1]->setVisible(valeur >= 2);
    // The visibility has to be set before Agencer, which derives the band's height from it.
    bandeau_->setVisible(valeur > 0);
    Agencer();
}

void TRynSortedStringList::Agencer()
{
    // isHidden() reports the band's own state. isVisible() would be false as long as the form is
    // not shown, and the band would get no room.
    const int bande = bandeau_->isHidden() ? 0 : 20;
    bandeau_->setGeometry(0, 0, width(), bande);
    // Only height and vertical position are set here. With the band shown a cursor is 18 high, or
    // as high as its image if that is more.
    for (TCurseurTri* c : curseurs_)
        c->setGeometry(c->x(), 1, c->width(), std::max(bande - 2, c->HauteurImage()));
    liste_->setGeometry(0, bande, width(), height() - bande);
    // Last, once the list has its new geometry.
    ActualiserCurseursTri();
}

int TRynSortedStringList::AjouterColonne(const std::string& nom, int largeur, TProcDessinColonne entete,
                                         TProcDessinColonne creation, TProcDessinColonne cellule,
                                         TProcEditionColonne edition, const std::string& bulle)
{
    return liste_->AjouterColonne(nom, largeur, std::move(entete), std::move(creation), std::move(cellule),
                                  std::move(edition), bulle);
}

void TRynSortedStringList::DefilerTri(int code)
{
    // Without a horizontal scroll bar the request is ignored.
    if (liste_->ScrollBars() == TScrollStyle::ssHorizontal || liste_->ScrollBars() == TScrollStyle::ssBoth)
        liste_->Defiler(SB_HORZ, code, 0);
}

void TRynSortedStringList::AnnoncerTri(bool inverser, TypeTrisChanges tris)
{
    const TTrisChangesEvent& e = inverser ? SurInverserTri : SurTrierColonnes;
    if (e)
        e(this, tris);
}

void TRynSortedStringList::RepeindreApresTri()
{
    for (TCurseurTri* c : curseurs_)
        c->update();
    update();
}

void TRynSortedStringList::LierEvenements()
{
    // The list's handlers belong to this control. A form that assigned one directly on Liste()
    // would cut off the relay and, for column events, the layout.
    TRynStringList* l = liste_;
    RelayerEvenementsListe(*l, *this,
                           [](TRynCustomList& liste, TColor& fond, TColor& forme) { liste.CouleursFantomeParDefaut(fond, forme); });
    // Captures which member to call, not its present content, so a form may set or change its
    // handler at any time. The test is needed because calling an empty std::function throws.
    auto simple = [this](std::function<void(TRynSortedStringList*)> TRynSortedStringList::*e) {
        return [this, e](TRynCustomList*) {
            if (this->*e)
                (this->*e)(this);
        };
    };
    l->OnMouseEnter = simple(&TRynSortedStringList::OnMouseEnter);
    l->OnRowHeightsChanged = simple(&TRynSortedStringList::OnRowHeightsChanged);
    l->SurAfficherInfos = simple(&TRynSortedStringList::SurAfficherInfos);
    l->OnColWidthsChanged = [this](TRynCustomList*) {
        // Layout first, here and in the next three handlers, so that the form's handler finds the
        // cursors already updated.
        Agencer();
        if (OnColWidthsChanged)
            OnColWidthsChanged(this);
    };
    l->OnTopLeftChanged = [this](TRynCustomList*) {
        Agencer();
        if (OnTopLeftChanged)
            OnTopLeftChanged(this);
    };
    l->SurTailleColonneChangee = [this](TRynCustomList*, int n) {
        Agencer();
        if (SurTailleColonneChangee)
            SurTailleColonneChangee(this, n);
    };
    l->OnColumnMoved = [this](TRynDrawList*, int de, int vers) {
        Agencer();
        if (OnColumnMoved)
            OnColumnMoved(this, de, vers);
    };
    l->OnRowMoved = [this](TRynDrawList*, int de, int vers) {
        if (OnRowMoved)
            OnRowMoved(this, de, vers);
    };
    l->OnRowCountChanged = [this](TRynDrawList*) {
        if (OnRowCountChanged)
            OnRowCountChanged(this);
    };
    l->OnDrawCell = [this](TRynDrawList*, int c, int r, QRect& rect, TListRynDrawState e) {
        if (OnDrawCell)
            OnDrawCell(this, c, r, rect, e);
    };
    l->OnSelectCell = [this](TRynDrawList*, int c, int r, bool& peut) {
        // peut goes through by reference, so the form's refusal reaches the list; without a
        // handler the list's value stands.
        if (OnSelectCell)
            OnSelectCell(this, c, r, peut);
    };
    l->OnPreTopLeftChanged = [this](TRynDrawList*, TListCoord a, TListCoord n) {
        if (OnPreTopLeftChanged)
            OnPreTopLeftChanged(this, a, n);
    };
}
