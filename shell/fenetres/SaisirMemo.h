// The memo dialog: a small resizeable rounded form that asks for a
// multi-line text. Enter validates; Shift+Enter inserts a line break. The
// dialog's last width and height are kept until the program ends (539 x 155
// at start).
//
// Main thread only.
#pragma once

#include "ui/dialogues/OLSkinFormArrondie.h"

#include <QSize>

#include <string>

class QLabel;
class TOLbsSkinButton;
class TOLbsSkinScrollBar;
class TOLSkinMemo;
class TRynPanel;

// The smallest size the dialog may take: the memo kept at least 40 pixels
// high (the form's height less the memo's, plus 40) and the form wide enough
// for the help label (label width + form width + twice the button panel's
// border - the panel's width).
QSize TailleMinimaleMemo(QSize forme, int hauteurMemo, int largeurLibelle, int largeurPanneauBoutons,
                         int bordurePanneauBoutons);

// Where a form of that size goes when centred on `reference` (screen
// coordinates).
QPoint PositionCentree(const QRect& reference, QSize taille);

// The remembered size of the dialog.
QSize TailleFicheMemo();

class TFicheMemo : public TOLSkinFormArrondie {
public:
    explicit TFicheMemo(QWidget* parent = nullptr);

    TRynPanel* PanelTitreEtMemo;
    QWidget* PanelTitre;
    QLabel* LabelMemo;
    TOLSkinMemo* MemoTexte;
    TOLbsSkinScrollBar* SkinScrollBarMemo;
    TRynPanel* PanelBoutons;
    QLabel* LabelRetourALaLigne;
    QLabel* ImageResize;
    TOLbsSkinButton* BtnAnnule;
    TOLbsSkinButton* BtnValider;

    // At most that many characters in the memo (0: no limit).
    int LongueurMax = 0;
    // Where the dialog shows: centred on the main form (or the screen) when
    // both are 0.
    int Gauche = 0, Haut = 0;

    // The size below which the dialog does not go now.
    QSize TailleMinimale() const;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void Disposer();
    void LimiterTexte();
};

// Shows the memo dialog modally: titled `titre`, `libelle` above the memo,
// centred on the main form when gauche and haut are both 0, else at
// (gauche, haut); the memo holds `texte` and accepts at most longueurMax
// characters; the memo and the validation button are enabled only when
// `editable`. True, with the new text in `texte`, when the user validated.
bool SaisirTexteMemo(const std::string& titre, const std::string& libelle, int gauche, int haut, int longueurMax,
                     std::string& texte, bool editable);
