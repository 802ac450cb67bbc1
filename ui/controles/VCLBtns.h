// The speed button drawn entirely by the program: bevels, a colour per
// state, separate placement of the glyph and of the caption, margins, word
// wrap, an embossed disabled caption, and the Default, Cancel and
// ModalResult of a dialog button. Its glyph images are prepared per state
// and kept in one image cache shared by every button of the program.
#pragma once

#include "ui/base/OLConstantes.h"
#include "ui/base/ToucheDialogue.h"
#include "ui/base/TypesControles.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TRynButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom, blGlyphCenter };
enum TRynButtonAlign { baLeft, baRight, baTop, baBottom, baCenter };

// The images of one size, each at an index; freed indexes are reused.
class TGlyphList {
public:
    TGlyphList(int largeur, int hauteur) : largeur_(largeur), hauteur_(hauteur) {}
    int Largeur() const { return largeur_; }
    int Hauteur() const { return hauteur_; }
    // The first free index (a new one when all are used).
    int AllouerIndice();
    // Adds the picture at a new index, its pixels of the mask colour made
    // transparent; the count grows.
    int AjouterMasque(const QImage& image, TColor couleurMasque);
    // Frees the index (once).
    void Liberer(int indice);
    int Nombre() const { return nombre_; }
    const QImage& Image(int indice) const { return images_.at(indice); }

private:
    int largeur_, hauteur_;
    std::vector<QImage> images_;
    std::vector<bool> utilises_;
    int nombre_ = 0;
};

// The lists of the program, one per size.
class TGlyphCache {
public:
    // The list of that size (searched from the last; made when none).
    TGlyphList* ListePour(int largeur, int hauteur);
    // Gives a list back: freed when it holds no image any more.
    void RendreListe(TGlyphList* liste);
    bool Vide() const { return listes_.empty(); }
    int NombreListes() const { return static_cast<int>(listes_.size()); }

private:
    std::vector<std::unique_ptr<TGlyphList>> listes_;
};

// The cache shared by the buttons; null while no button glyph exists.
TGlyphCache* CacheGlyphes();

// The glyph of one button: the strip of 1 to 4 images (up, disabled,
// down, exclusive) and the images prepared from it per state.
class TButtonGlyph {
public:
    TButtonGlyph();
    ~TButtonGlyph();
    TButtonGlyph(const TButtonGlyph&) = delete;
    TButtonGlyph& operator=(const TButtonGlyph&) = delete;

    const QImage& Glyph() const { return source_; }
    // A strip whose width is a multiple of its height gives the number of
    // images (1 from 5 on); another keeps the number.
    void SetGlyph(const QImage& image);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n);
    TColor TransparentColor = 0x008080;
    // Called when the images change.
    std::function<void()> OnChange;

    // The size of one image (0 x 0 without glyph).
    QSize Taille() const;
    // The image of the state (prepared on first use; null without glyph).
    QImage Image(TButtonState etat);
    // Drops the prepared images.
    void Invalider();

private:
    int Preparer(TButtonState etat);

    QImage source_;
    int numGlyphs_ = 1;
    TGlyphList* liste_ = nullptr;
    std::array<int, 4> indices_{-1, -1, -1, -1};
};

// Where the glyph and the caption go in the working rectangle.
struct TEntreeDisposition {
    QSize Zone;               // W x H
    QSize Glyphe;             // 0 x 0 without glyph
    bool AvecTexte = false;
    // The caption's size when drawn in that width.
    std::function<QSize(int largeur)> MesurerTexte;
    TRynButtonLayout Layout = blGlyphLeft;
    TRynButtonAlign GlyphAlign = baCenter;
    TRynButtonAlign CaptionAlign = baCenter;
    int CaptionHorizMargin = -1, CaptionVertMargin = -1;
    int GlyphHorizMargin = -1, GlyphVertMargin = -1;
    int Spacing = 4;
};
struct TSortieDisposition {
    QPoint Glyphe;
    QRect Texte;
};
TSortieDisposition DisposerBouton(const TEntreeDisposition& e);

class TRynSpeedButton : public QWidget, public IToucheDialogue {
public:
    explicit TRynSpeedButton(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& c);
    const QImage& Glyph() const { return glyphe_.Glyph(); }
    void SetGlyph(const QImage& image);
    int NumGlyphs() const { return glyphe_.NumGlyphs(); }
    // Values above 4 are taken as 4.
    void SetNumGlyphs(int n);
    TColor GlyphTransparentColor() const { return glyphe_.TransparentColor; }
    void SetGlyphTransparentColor(TColor c);
    TRynButtonLayout Layout = blGlyphLeft;
    TRynButtonAlign GlyphAlign = baCenter, CaptionAlign = baCenter;
    TAlignment CaptionAlignment = taLeftJustify;
    int CaptionHorizMargin() const { return marges_[0]; }
    int CaptionVertMargin() const { return marges_[1]; }
    int GlyphHorizMargin() const { return marges_[2]; }
    int GlyphVertMargin() const { return marges_[3]; }
    // Values below -1 are ignored.
    void SetCaptionHorizMargin(int v) { Marge(0, v); }
    void SetCaptionVertMargin(int v) { Marge(1, v); }
    void SetGlyphHorizMargin(int v) { Marge(2, v); }
    void SetGlyphVertMargin(int v) { Marge(3, v); }
    int Spacing = 4;
    bool WordWrap = false;
    bool Transparent = true;
    TColor ColorBtnUp, ColorBtnDisabled, ColorBtnDown, ColorBtnExclusive;
    bool BorderSingle = true;
    int BevelOuterWidth = 1, BevelInnerWidth = 0;
    TColor BevelOuterLightColor, BevelInnerLightColor, BevelOuterShadowColor, BevelInnerShadowColor;
    bool WithFontDisabled = true;
    bool Flat = false;
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v);
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel = false;
    int ModalResult = 0;

    TEvenementControle OnClick, OnDblClick;

    TButtonState Etat() const { return etat_; }
    bool Survol() const { return survol_; }
    TButtonGlyph& BoutonGlyphe() { return glyphe_; }

    // The window's modal result (even 0), then OnClick.
    virtual void Click();

    bool ToucheDialogue(int touche, Qt::KeyboardModifiers modificateurs) override;
    bool CaractereDialogue(QChar caractere) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Marge(int i, int v);
    // The other buttons of the parent hear that this one went down.
    void Diffuser();
    void BoutonEnfonce(int groupe, TRynSpeedButton* bouton);
    void PeindreCadre(QPainter& p, const QRect& r, bool enfonce);
    // The dotted frame of the default button on the edge pixels of zone.
    void PeindreFocus(QPainter& p, const QRect& zone);

    QString caption_;
    TButtonGlyph glyphe_;
    std::array<int, 4> marges_{-1, -1, -1, -1};
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool default_ = false;
    TButtonState etat_ = bsUp;
    bool glisse_ = false;
    bool survol_ = false;
};
