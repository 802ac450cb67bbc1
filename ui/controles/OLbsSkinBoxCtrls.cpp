/*
 * Two single-line text fields, a plain one and a password one, sharing the same set-up and the
 * same one-colour frame drawn over Qt's own painting. The plain field also returns to its start
 * when it loses the focus, and opens either its assigned menu or an edit menu rebuilt for its
 * current state.
 */
#include "ui/controles/OLbsSkinBoxCtrls.h"

#include "ui/base/CouleursSysteme.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

namespace {

// Both arguments are the same object seen through its two base classes, so callers pass this
// twice.
void PreparerChamp(QLineEdit* champ, TOLSkinnableControle* skinnable)
{
    // Qt's frame is off because PeindreCadre draws one instead.
    champ->setFrame(false);
    champ->setTextMargins(2, 0, 2, 0);
    champ->resize(champ->width(), 17);
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(8);
    champ->setFont(police);
    skinnable->OLSkinInformations.SetPaletteDuJeu(true);
    skinnable->OLSkinInformations.SetMasqueArrondi(true);
    skinnable->OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuPolissage |
                                                       TOLCustomSkinnable::PrendreALAffichage);
}

// Called after QLineEdit::paintEvent, so that the frame lies on top and Qt's painter has already
// ended.
void PeindreCadre(QLineEdit* champ, TOLSkinnableControle* skinnable)
{
    QPainter p(champ);
    TColor cadre = clBtnShadow;
    if (skinnable->OLSkinData())
        cadre = DepuisQColor(champ->palette().color(champ->isEnabled() ? QPalette::Dark : QPalette::Mid));
    // A flat frame: a bevel of one colour.
    TOptionBiseau option;
    option.initFrom(champ);
    option.Clair = option.Ombre = VersQColor(cadre);
    StyleOL(champ).drawPrimitive(TOLStyle::PE_Biseau, &option, &p, champ);
}

} // namespace

TOLbsSkinEdit::TOLbsSkinEdit(QWidget* parent) : QLineEdit(parent), TOLSkinnableControle(this)
{
    InitialiserOLbsUtils();
    PreparerChamp(this, this);
}

TEtatEdition TOLbsSkinEdit::EtatEdition() const
{
    TEtatEdition etat;
    etat.PeutAnnuler = isUndoAvailable();
    etat.Selection = hasSelectedText();
    etat.LectureSeule = isReadOnly();
    const QMimeData* donnees = QGuiApplication::clipboard()->mimeData();
    etat.PressePapiersTexte = donnees && donnees->hasText() && !donnees->text().isEmpty();
    // Without a selection the cursor stands for an empty one. In "abc", selecting all gives 0 and
    // 3, so true; a bare cursor after the "a" gives 1 and 1, so false. An empty field gives 0 and
    // 0 and counts as fully selected.
    const int debut = hasSelectedText() ? selectionStart() : cursorPosition();
    const int fin = debut + static_cast<int>(selectedText().size());
    etat.ToutSelectionne = debut == 0 && fin == static_cast<int>(text().size());
    return etat;
}

QMenu* TOLbsSkinEdit::MenuParDefaut()
{
    delete menuParDefaut_;
    TCommandesEdition commandes;
    commandes.Annuler = [this] { undo(); };
    commandes.Couper = [this] { cut(); };
    commandes.Copier = [this] { copy(); };
    commandes.Coller = [this] { paste(); };
    // In Qt, del() removes the selection or, when there is none, the character after the cursor.
    commandes.Supprimer = [this] { del(); };
    commandes.SelectionnerTout = [this] { selectAll(); };
    menuParDefaut_ = ConstruireMenuEdition(this, EtatEdition(), commandes);
    return menuParDefaut_;
}

void TOLbsSkinEdit::focusOutEvent(QFocusEvent* e)
{
    // Moves the cursor to the start and drops the selection, so that a text wider than the field
    // shows its beginning.
    home(false);
    QLineEdit::focusOutEvent(e);
}

void TOLbsSkinEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = PopupMenu ? PopupMenu.data() : MenuParDefaut();
    const QPoint ou = e->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center()) : e->globalPos();
    menu->popup(ou);
}

void TOLbsSkinEdit::paintEvent(QPaintEvent* e)
{
    QLineEdit::paintEvent(e);
    PeindreCadre(this, this);
}


TOLbsSkinPasswordEdit::TOLbsSkinPasswordEdit(QWidget* parent) : QLineEdit(parent), TOLSkinnableControle(this)
{
    PreparerChamp(this, this);
    // Only the set-up and the frame are shared with the plain field; the context menu and focus
    // handling stay those of QLineEdit.
    setEchoMode(QLineEdit::Password);
}

void TOLbsSkinPasswordEdit::paintEvent(QPaintEvent* e)
{
    QLineEdit::paintEvent(e);
    PeindreCadre(this, this);
}

