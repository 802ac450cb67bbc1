// The skinned base controls of the screens: the push button, the scroll
// bar, the gauge and the panels. Each holds its skin data (ISkinnable) and
// takes, when it has none at paint time, that of its nearest skinnable
// ancestor. There is no skin file: with skin data the controls paint a
// face of their own in the colour set's shades; without, the button paints
// its plain flat look and the others the toolkit's default colours.
//
// With skin data the scroll bar, the gauge and the panels are cut to a
// rounded outline (RegionControleSkin); the button keeps its rectangle.
#pragma once

#include "ui/base/OLConstantes.h"
#include "ui/base/ToucheDialogue.h"
#include "ui/base/TypesControles.h"
#include "ui/style/OLArrondi.h"
#include "ui/style/OLSkinnable.h"
#include "ui/style/OLStyle.h"

#include <QFrame>
#include <QAction>
#include <QImage>
#include <QPointer>
#include <QProgressBar>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <vector>

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The width a button takes for a caption of that width and length: the
// width plus 30 (plus 60 past 25 characters), at least 75.
int LargeurCharte(int largeurTexte, int nombreCaracteres);

// One button of an alignment group: its left edge and its width.
struct TBoutonAligne {
    int Left = 0;
    int Width = 0;
};
// The left edges of a group after one of its buttons (index celuiCi) has
// changed: right-justified, the buttons at or left of it close up leftwards
// onto the next one; left-justified, those at or right of it close up
// rightwards after the previous one; the others keep their place. The
// result follows the order of the input.
std::vector<int> AlignerGroupeBoutons(const std::vector<TBoutonAligne>& boutons, int celuiCi, TLeftRight alignement);

// The picture (1 .. 4) of the glyph strip for a state.
int NumeroGlyphe(bool presseSouris, bool sourisDessus, bool desactive, int nombreGlyphes);

// Where the glyph and the caption go inside a rectangle: margin -1 centres
// the pair, spacing -1 spreads them evenly.
struct TDispositionGlyphe {
    QPoint Glyphe;
    QRect Texte;
};
TDispositionGlyphe DisposerGlypheTexte(const QRect& zone, QSize glyphe, QSize texte, TButtonLayout disposition,
                                       int marge, int espacement);

class TOLbsSkinButton : public QWidget, public TOLSkinnableControle, public IToucheDialogue {
public:
    explicit TOLbsSkinButton(QWidget* parent = nullptr);
    ~TOLbsSkinButton() override;

    QString Caption() const { return caption_; }
    // Runs the automatic width, then repaints.
    void SetCaption(const QString& caption);

    bool UseSkinSize = true;
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    bool CanFocused() const { return canFocused_; }
    // Also the tab stop.
    void SetCanFocused(bool v);
    bool Down() const { return down_; }
    // Down in a group without AllowAllUp raises the group's other buttons.
    void SetDown(bool v);
    int GroupIndex() const { return groupIndex_; }
    // Non-zero also takes the focus away (CanFocused false).
    void SetGroupIndex(int v);
    const QImage& Glyph() const { return glyph_; }
    void SetGlyph(const QImage& image);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n);
    int Margin() const { return margin_; }
    // Values below -1 are ignored.
    void SetMargin(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v);
    bool Default() const { return default_; }
    // The buttons of the window recompute which one answers Enter.
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int v) { modalResult_ = v; }
    bool CharteGraphique() const { return charteGraphique_; }
    void SetCharteGraphique(bool v);
    TLeftRight GroupeAlignement() const { return groupeAlignement_; }
    // Given to the whole alignment group (nothing moves).
    void SetGroupeAlignement(TLeftRight v);
    int GroupeAlignementIndex() const { return groupeAlignementIndex_; }
    void SetGroupeAlignementIndex(int v);

    // True while this button answers Enter.
    bool ActifParDefaut() const { return actifParDefaut_; }
    bool SourisDessus() const { return sourisDessus_; }
    // The look of a pressed button.
    bool AspectEnfonce() const;

    TEvenementControle OnClick;

    // The button's action (not owned; forgotten when it goes). Given to a
    // button without glyph, its icon becomes the glyph, drawn over magenta
    // at the icon's first size (16 x 16 when it gives none).
    QAction* Action() const { return action_; }
    void SetAction(QAction* action);

    // A click: the window's modal result (focusable buttons), then OnClick
    // when the button has one of its own, else its action is triggered.
    virtual void Click();
    int LargeurCharte() const;
    void AjusterLargeur();
    void AlignerGroupe();

    bool ToucheDialogue(int touche, Qt::KeyboardModifiers modificateurs) override;
    bool CaractereDialogue(QChar caractere) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

private:
    std::vector<TOLbsSkinButton*> Freres() const;
    void PeindreSansSkin(QPainter& p);
    void PeindreFace(QPainter& p, const QPalette& jeu);
    void PeindreGlypheTexte(QPainter& p, const QRect& zone, bool decale, bool gras, TColor couleurTexte);
    void FocusChange(QWidget* nouveau);

    QString caption_;
    bool actifParDefaut_ = false;
    bool allowAllUp_ = false;
    bool relachementPermis_ = false;
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = 0;
    bool canFocused_ = true;
    bool down_ = false;
    bool sourisDessus_ = false;
    bool appui_ = false;
    int groupIndex_ = 0;
    QImage glyph_;
    int numGlyphs_ = 1;
    int margin_ = -1;
    int spacing_ = 0;
    TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
    bool charteGraphique_ = true;
    TLeftRight groupeAlignement_ = taRightJustify;
    int groupeAlignementIndex_ = -1;
    bool ajustement_ = false;
    QMetaObject::Connection connexionFocus_;
    QPointer<QAction> action_;
};

// A scroll bar with the program's range rules: Max is the last line and
// PageSize the lines in view, so the position goes from Min to
// Max - PageSize + 1. Drawn by its style (IAspectSkin): skinned while it
// has skin data (in their colour set) or is disabled (grey face), the
// style's plain scroll bar otherwise.
class TOLbsSkinScrollBar : public QScrollBar, public TOLSkinnableControle, public IAspectSkin {
public:
    explicit TOLbsSkinScrollBar(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int PageSize() const { return pageSize_; }
    int Position() const { return value(); }
    void SetMin(int v);
    void SetMax(int v);
    void SetPageSize(int v);
    // Clamped to the range.
    void SetPosition(int v) { setValue(v); }

    // Each change of position (by the user or by the program).
    TEvenementControle OnChange;

    bool AspectSkin() const override;

protected:
    // Skinned: the colour set it paints with in the palette.
    void initStyleOption(QStyleOptionSlider* option) const override;

private:
    void Appliquer();
    int min_ = 0;
    int max_ = 100;
    int pageSize_ = 0;
};

class TOLbsSkinGauge : public QProgressBar, public TOLSkinnableControle {
public:
    explicit TOLbsSkinGauge(QWidget* parent = nullptr);

    int MinValue() const { return minimum(); }
    int MaxValue() const { return maximum(); }
    int Value() const { return value(); }
    void SetMinValue(int v) { setMinimum(v); }
    void SetMaxValue(int v) { setMaximum(v); }
    void SetValue(int v) { setValue(v); }
    bool Vertical = false;
    bool ShowProgressText = false;
    bool ShowPercent = false;

    // The colour of the bar. With skin data the bar is a picture of the
    // gauge's own, drawn in the skin's bar colour and recoloured into
    // OLCouleur (at each change of value; the same value twice recolours
    // nothing).
    TColor OLCouleur() const { return olCouleur_; }
    void SetOLCouleur(TColor c);
    // The bar picture (null until the gauge first paints with skin data)
    // and how many times it was recoloured.
    const QImage& ImageBarre() const { return barre_; }
    int NombreRecolorations() const { return recolorations_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void LireObjetSkin(TOLbsSkinData* donnees);

    TColor olCouleur_ = 0x33FF33;
    QImage barre_;
    int recolorations_ = 0;
};

// A panel: a face framed over the whole panel, drawn by its style
// (IAspectSkin), in its skin's colour set or, without skin data, in the
// button face colour framed in the button shadow colour.
class TOLbsSkinPanel : public QFrame, public TOLSkinnableControle, public IAspectSkin {
public:
    explicit TOLbsSkinPanel(QWidget* parent = nullptr);

    bool AspectSkin() const override { return true; }

protected:
    // The face's colours in the palette, over the whole panel.
    void initStyleOption(QStyleOptionFrame* option) const override;
};

// The panel an entry field stands on (bold Arial 8).
class TOLbsSkinPanelEdit : public TOLbsSkinPanel {
public:
    explicit TOLbsSkinPanelEdit(QWidget* parent = nullptr);
    // The client rectangle moved in for the frame kind drawn around the
    // field: 0 -> left and top + 2; 1 -> left + 2, top + 1, right - 1.
    QRect RectangleInterieur(int genre) const;
    static QRect RectangleInterieur(const QRect& client, int genre);
};
