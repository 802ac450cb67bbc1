// The multi-line text field of the skinned screens: no border or scroll
// bars of its own, a thin rounded outline, scrolled through a separate
// skinned scroll bar that it keeps in step with its text, and the
// program's edit menu. The memo does not own its scroll bar.
#pragma once

#include "ui/base/OLConstantes.h"
#include "ui/base/TypesControles.h"
#include "ui/controles/OLbsUtils.h"
#include "ui/style/OLArrondi.h"
#include "ui/style/OLSkinnable.h"

#include <QPlainTextEdit>
#include <QPointer>

class QMenu;
class TOLbsSkinScrollBar;

// The scroll bar for a memo showing hauteurClient / hauteurLigne lines
// (1 when the line height is 0) of n, the first shown being f: shown with
// the range 0 .. n, a page of the lines in view plus one and the position
// f when the text is longer than the view; otherwise hidden and all zero.
struct TEtatBarreMemo {
    bool Visible = false;
    int Min = 0;
    int Max = 0;
    int PageSize = 0;
    int Position = 0;
};
TEtatBarreMemo CalculerBarreMemo(int hauteurClient, int hauteurLigne, int lignes, int premiere);

class TOLSkinMemo : public QPlainTextEdit, public TOLSkinnableControle, public TOLArrondiControle {
public:
    explicit TOLSkinMemo(QWidget* parent = nullptr);

    TOLbsSkinScrollBar* VScrollBar() const { return vScrollBar_; }
    // Resets the bar to 0 and binds its changes to the memo.
    void SetVScrollBar(TOLbsSkinScrollBar* barre);

    QPointer<QMenu> PopupMenu;
    // After the edit menu is built, before it shows (the menu as sender).
    TEvenementControle OnPopup;

    // The number of lines and the first one in view.
    int NombreLignes() const;
    int PremiereLigneVisible() const;
    void MettreAJourBarre();

    TEtatEdition EtatEdition() const;
    // Builds the edit menu afresh (the previous one freed), fires OnPopup.
    QMenu* MenuParDefaut();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QPointer<TOLbsSkinScrollBar> vScrollBar_;
    QPointer<QMenu> menuParDefaut_;
    QRegion region_;
    bool miseAJour_ = false;
};
