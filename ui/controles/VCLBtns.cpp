/*
 * Draws and runs a speed button, from its per-state glyph images to its mouse, keyboard and group
 * behaviour. Painting settles the state, has DisposerBouton place glyph and caption, then asks the
 * button's TButtonGlyph for the state's image. That image is built on first use and stored in a
 * list which the program-wide cache shares among glyphs of the same size. Mouse events move the
 * state between up, pressed and held down, and a release inside ends in Click, as do the dialog
 * keys. Buttons with the same non-zero group index under one parent tell each other when one goes
 * down, so that the others come up.
 */
#include "ui/controles/VCLBtns.h"

#include "platform/MessageLoop.h"
#include "ui/base/CouleursSysteme.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

// ---------------------------------------------------------------------------
// Image lists and their cache

int TGlyphList::AllouerIndice()
{
    for (size_t i = 0; i < utilises_.size(); ++i)
        if (!utilises_[i]) {
            utilises_[i] = true;
            return static_cast<int>(i);
        }
    // Both vectors grow together, so an index is valid in one exactly when it is valid in the
    // other. Entries are never erased, which keeps the indexes held by other glyphs good.
    utilises_.push_back(true);
    images_.emplace_back();
    return static_cast<int>(utilises_.size() - 1);
}

int TGlyphList::AjouterMasque(const QImage& image, TColor couleurMasque)
{
    const int indice = AllouerIndice();
    // ARGB32 gives the copy an alpha channel. Writing 0 to a pixel then makes it fully
    // transparent, and the comparison leaves alpha out by keeping the low 24 bits.
    QImage masquee = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb masque = qRgb(couleurMasque & 0xFF, (couleurMasque >> 8) & 0xFF, (couleurMasque >> 16) & 0xFF);
    for (int y = 0; y < masquee.height(); ++y)
        for (int x = 0; x < masquee.width(); ++x)
            if ((masquee.pixel(x, y) & 0xFFFFFF) == (masque & 0xFFFFFF))
                masquee.setPixel(x, y, 0);
    images_[indice] = masquee;
    ++nombre_;
    return indice;
}

void TGlyphList::Liberer(int indice)
{
    // An index out of range or already free is ignored, so the count drops once per image. The
    // slot stays in place for AllouerIndice to hand out again.
    if (indice < 0 || indice >= static_cast<int>(utilises_.size()) || !utilises_[indice])
        return;
    utilises_[indice] = false;
    images_[indice] = QImage();
    --nombre_;
}

TGlyphList* TGlyphCache::ListePour(int largeur, int hauteur)
{
    for (auto it = listes_.rbegin(); it != listes_.rend(); ++it)
        if ((*it)->Largeur() == largeur && (*it)->Hauteur() == hauteur)
            return it->get();
    listes_.push_back(std::make_unique<TGlyphList>(largeur, hauteur));
    return listes_.back().get();
}

void TGlyphCache::RendreListe(TGlyphList* liste)
{
    // A list still holding another glyph's images stays. Erasing the entry destroys the list, so
    // the caller must forget its pointer afterwards, as Invalider does.
    if (!liste || liste->Nombre() != 0)
        return;
    std::erase_if(listes_, [liste](const std::unique_ptr<TGlyphList>& l) { return l.get() == liste; });
}

namespace {

std::unique_ptr<TGlyphCache> gCache;

// A TColor carries red in its lowest byte, the reverse of QRgb. The default transparent colour
// 0x008080 thus gives red 0x80, green 0x80 and blue 0.
QRgb VersRgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

} // namespace

TGlyphCache* CacheGlyphes() { return gCache.get(); }

// ---------------------------------------------------------------------------
// TButtonGlyph

TButtonGlyph::TButtonGlyph()
{
    if (!gCache)
        gCache = std::make_unique<TGlyphCache>();
}

TButtonGlyph::~TButtonGlyph()
{
    // The images go back first, because the cache can only be dropped once its last list is gone.
    // Other glyphs may still exist then without prepared images; Preparer makes a new cache for
    // them when needed.
    Invalider();
    if (gCache && gCache->Vide())
        gCache.reset();
}

void TButtonGlyph::Invalider()
{
    if (liste_) {
        for (int& i : indices_)
            if (i >= 0) {
                // Each index belongs to one state of one glyph. Were two states to hold the same
                // index, the second release could free a slot already given to another button.
                liste_->Liberer(i);
                i = -1;
            }
        if (gCache)
            gCache->RendreListe(liste_);
        liste_ = nullptr;
    }
    indices_ = {-1, -1, -1, -1};
}

void TButtonGlyph::SetGlyph(const QImage& image)
{
    // The old images must go while liste_ still names the list of their size, since the new strip
    // may need a list of another size.
    Invalider();
    source_ = image;
    if (image.height() > 0 && image.width() % image.height() == 0) {
        // A 64 x 16 strip gives 4 images and a 16 x 16 one gives 1, while 80 x 16 would give 5 and
        // is taken as a single wide image. A count meant to differ from this must be set after the
        // glyph, because a strip that divides evenly replaces it.
        const int n = image.width() / image.height();
        numGlyphs_ = n >= 5 ? 1 : std::max(1, n);
    }
    if (OnChange)
        OnChange();
}

void TButtonGlyph::SetNumGlyphs(int n)
{
    if (n == 0 || n == numGlyphs_)
        return;
    Invalider();
    numGlyphs_ = n;
    if (OnChange)
        OnChange();
}

QSize TButtonGlyph::Taille() const
{
    if (source_.isNull() || numGlyphs_ <= 0)
        return {0, 0};
    // The division drops any remainder: a strip 50 wide with 3 images gives 16 per image, and the
    // last 2 columns are not used.
    return {source_.width() / numGlyphs_, source_.height()};
}

QImage TButtonGlyph::Image(TButtonState etat)
{
    const int indice = Preparer(etat);
    return indice >= 0 && liste_ ? liste_->Image(indice) : QImage();
}

int TButtonGlyph::Preparer(TButtonState etat)
{
    // Without a third image the pressed state uses the up state's slot itself rather than a copy
    // of its index, so that index is held, and later freed, only once.
    if (etat == bsDown && numGlyphs_ < 3)
        etat = bsUp;
    if (indices_[etat] >= 0)
        return indices_[etat];
    if (source_.isNull() || source_.width() == 0 || source_.height() == 0)
        return -1;
    const QSize taille = Taille();
    // The cache may have been dropped since the constructor ran, when another glyph was destroyed
    // and no list was left.
    if (!gCache)
        gCache = std::make_unique<TGlyphCache>();
    if (!liste_)
        liste_ = gCache->ListePour(taille.width(), taille.height());
    const QImage source = source_.convertToFormat(QImage::Format_RGB32);
    // The state's value is also its position in the strip, so the order of TButtonState must match
    // the order of the images. A state beyond the strip takes the first image: bsExclusive is 3,
    // so a strip of 3 shows image 0 for it.
    const int numero = etat < numGlyphs_ ? static_cast<int>(etat) : 0;
    QImage image(taille, QImage::Format_RGB32);
    image.fill(VersRgb(clBtnFace));
    QImage piece = source.copy(numero * taille.width(), 0, taille.width(), taille.height());
    const QRgb transparente = VersRgb(TransparentColor) & 0xFFFFFF;
    if (etat == bsDisabled && numGlyphs_ == 1) {
        // Embossed from the glyph's shape: highlight one pixel right and
        // down, then shadow in place; the rest shows the face.
        auto forme = [&](int x, int y) {
            // Points outside the image count as empty, which covers the first row and column,
            // where the highlight pass looks at x - 1 and y - 1.
            return x >= 0 && y >= 0 && x < piece.width() && y < piece.height() &&
                   (piece.pixel(x, y) & 0xFFFFFF) != transparente;
        };
        for (int y = 0; y < taille.height(); ++y)
            for (int x = 0; x < taille.width(); ++x)
                if (forme(x - 1, y - 1))
                    image.setPixel(x, y, VersRgb(clBtnHighlight));
        // This pass must come second, so that the shadow covers the highlight where they overlap.
        // A single shape pixel at (3, 3) leaves a highlight at (4, 4) and a shadow at (3, 3).
        for (int y = 0; y < taille.height(); ++y)
            for (int x = 0; x < taille.width(); ++x)
                if (forme(x, y))
                    image.setPixel(x, y, VersRgb(clBtnShadow));
        // The mask here is the face colour, not the glyph's transparent colour, because the
        // untouched background was filled with the face. The button's own colour then shows
        // through.
        indices_[etat] = liste_->AjouterMasque(image, clBtnFace);
    } else if (etat == bsDisabled) {
        piece = source.copy(taille.width(), 0, taille.width(), taille.height());
        for (int y = 0; y < taille.height(); ++y)
            for (int x = 0; x < taille.width(); ++x) {
                const QRgb p = piece.pixel(x, y) & 0xFFFFFF;
                // The strip's own disabled image has its white and mid-grey replaced by the system
                // highlight and shadow, and its transparent pixels by the face colour, which the
                // mask then clears. White is tested first, so a transparent colour of white
                // becomes highlight.
                if (p == 0xFFFFFF)
                    image.setPixel(x, y, VersRgb(clBtnHighlight));
                else if (p == 0x808080)
                    image.setPixel(x, y, VersRgb(clBtnShadow));
                else if (p == transparente)
                    image.setPixel(x, y, VersRgb(clBtnFace));
                else
                    image.setPixel(x, y, piece.pixel(x, y));
            }
        indices_[etat] = liste_->AjouterMasque(image, clBtnFace);
    } else {
        QPainter p(&image);
        p.drawImage(0, 0, piece);
        p.end();
        indices_[etat] = liste_->AjouterMasque(image, TransparentColor);
    }
    return indices_[etat];
}

// ---------------------------------------------------------------------------
// Layout

namespace {

bool Horizontale(TRynButtonLayout l) { return l == blGlyphLeft || l == blGlyphRight; }
bool Verticale(TRynButtonLayout l) { return l == blGlyphTop || l == blGlyphBottom; }

} // namespace

// Works in coordinates that start at 0, 0 in the top left corner of the zone; the caller adds the
// offset. Glyph and caption move as one block when their alignments are equal, otherwise each is
// placed alone.
TSortieDisposition DisposerBouton(const TEntreeDisposition& e)
{
    const int W = e.Zone.width();
    const int H = e.Zone.height();
    const QSize G = e.Glyphe.isValid() ? e.Glyphe : QSize(0, 0);
    const int cH = e.CaptionHorizMargin, cV = e.CaptionVertMargin;
    const int gH = e.GlyphHorizMargin, gV = e.GlyphVertMargin;
    int Sp = e.Spacing;

    // 1. The caption's size.
    QSize T(0, 0);
    // QRect corners are inclusive, hence the - 1. With W = 100 and a margin of 4 the caption runs
    // from 4 to 95, 92 pixels wide. A margin of -1 lets it reach one pixel past the edges.
    QRect zone(QPoint(cH, cV), QPoint(W - cH - 1, H - cV - 1));
    if (e.AvecTexte) {
        QSize maximum = zone.size();
        if (G.width() > 0) {
            const int sH = Sp == -1 ? cH : Sp;
            const int sV = Sp == -1 ? cV : Sp;
            if (e.CaptionAlign == e.GlyphAlign) {
                if (Horizontale(e.Layout))
                    maximum.setWidth(W - cH - gH - sH - G.width());
                else if (Verticale(e.Layout))
                    maximum.setHeight(H - cV - gV - sV - G.height());
            } else {
                // With different alignments the glyph takes its strip from one side of the zone.
                // In the same example a left glyph moves the zone's left edge to 24, leaving 24 to
                // 95, again 72 wide. A centred glyph reserves nothing, so the caption may lie over
                // it.
                switch (e.GlyphAlign) {
                case baLeft:
                    zone.setLeft(gH + sH + G.width());
                    break;
                case baRight:
                    zone.setRight(W - gH - sH - G.width() - 1);
                    break;
                case baTop:
                    zone.setTop(gV + sV + G.height());
                    break;
                case baBottom:
                    zone.setBottom(H - gV - sV - G.height() - 1);
                    break;
                case baCenter:
                    break;
                }
                maximum = zone.size();
            }
        }
        QSize mesure = e.MesurerTexte ? e.MesurerTexte(zone.width()) : QSize(0, 0);
        // A caption that does not fit is measured again in the narrower width, since wrapping
        // there can change both its width and its height.
        if (maximum.width() < mesure.width() || maximum.height() < mesure.height())
            mesure = e.MesurerTexte ? e.MesurerTexte(maximum.width()) : mesure;
        // std::clamp needs its upper bound to be no less than the lower one. The inner maximum
        // ensures this when the glyph and margins leave less than nothing.
        T = QSize(std::clamp(mesure.width(), 0, std::max(0, maximum.width())),
                  std::clamp(mesure.height(), 0, std::max(0, maximum.height())));
    }

    QPoint pg, pt;
    if (e.CaptionAlign == e.GlyphAlign) {
        // 2.1 Across the layout direction both are centred.
        if (Horizontale(e.Layout)) {
            // Adding 1 before halving puts an odd spare pixel in front: H = 21 with a glyph 16
            // high gives y = 3, leaving 2 below.
            pg.setY((H - G.height() + 1) / 2);
            pt.setY((H - T.height() + 1) / 2);
        } else if (Verticale(e.Layout)) {
            pg.setX((W - G.width() + 1) / 2);
            pt.setX((W - T.width() + 1) / 2);
        } else {
            pg = QPoint((W - G.width() + 1) / 2, (H - G.height() + 1) / 2);
            pt = QPoint((W - T.width() + 1) / 2, (H - T.height() + 1) / 2);
        }
        // 2.2 The spacing and the margin along the layout direction.
        if (T.isEmpty() || G.isEmpty())
            Sp = 0;
        const bool h = Horizontale(e.Layout);
        const int tailleZone = h ? W : H;
        const int tg = h ? G.width() : G.height();
        const int tt = h ? T.width() : T.height();
        int m;
        if (Sp == -1) {
            m = (tailleZone - tg - tt) / 3;
            Sp = cH;
        } else {
            // With W = 100, a glyph of 16, a gap of 4 and a caption 40 wide, m is 20. For
            // blGlyphLeft the glyph starts at 20 and the caption at 40, ending with 20 free on the
            // right.
            m = (tailleZone - tg - Sp - tt + 1) / 2;
        }
        // 2.3 The places along it.
        switch (e.Layout) {
        case blGlyphLeft:
            pg.setX(m);
            pt.setX(m + G.width() + Sp);
            break;
        case blGlyphRight:
            pg.setX(W - m - G.width());
            pt.setX(pg.x() - Sp - T.width());
            break;
        case blGlyphTop:
            pg.setY(m);
            pt.setY(m + G.height() + Sp);
            break;
        case blGlyphBottom:
            pg.setY(H - m - G.height());
            pt.setY(pg.y() - Sp - T.height());
            break;
        case blGlyphCenter:
            break;
        }
        // 2.4 The block moved as a whole by the common alignment.
        int largeurBloc, hauteurBloc;
        if (Horizontale(e.Layout)) {
            largeurBloc = G.width() + Sp + T.width();
            hauteurBloc = std::max(G.height(), T.height());
        } else if (Verticale(e.Layout)) {
            largeurBloc = std::max(G.width(), T.width());
            hauteurBloc = G.height() + Sp + T.height();
        } else {
            largeurBloc = std::max(G.width(), T.width());
            hauteurBloc = std::max(G.height(), T.height());
        }
        // The near edge of the block is that of whichever element starts first, which depends on
        // the layout and on the two sizes.
        const int gauche = std::min(pg.x(), pt.x());
        const int haut = std::min(pg.y(), pt.y());
        // The margin that counts is that of the element facing the edge; when both start level,
        // the larger one. In the example above, baLeft with margins of 4 shifts the block by 4 -
        // 20 = -16, so the glyph lands at 4 and the caption at 24.
        auto margeDebut = [](int debutG, int debutT, int margeG, int margeT) {
            if (debutG == debutT)
                return std::max(margeG, margeT);
            return debutT < debutG ? margeT : margeG;
        };
        auto margeFin = [](int finG, int finT, int margeG, int margeT) {
            if (finG == finT)
                return std::max(margeG, margeT);
            return finT > finG ? margeT : margeG;
        };
        // The correction across: the leading element (text when equal)
        // keeps the block inside the far margin, then inside the near one.
        auto corrigerTravers = [](int debutG, int debutT, int tailleG, int tailleT, int margeG, int margeT,
                                  int taille, int bloc) {
            const bool texteMene = debutT <= debutG;
            int debut = texteMene ? debutT : debutG;
            const int tailleMeneur = texteMene ? tailleT : tailleG;
            const int marge = texteMene ? margeT : margeG;
            int d = 0;
            if (debut + tailleMeneur > taille - marge)
                d = (taille - marge) - (debut + bloc);
            // The near margin is checked last and so wins when both cannot be kept. A caption 18
            // high with a margin of 2 in H = 20, taller than its glyph, starts at 1. The far test
            // gives d = -1, then this one sets d = 1 and it starts at 2.
            if (debut + d < marge)
                d = marge - debut;
            return d;
        };
        QPoint d(0, 0);
        switch (e.CaptionAlign) {
        case baLeft:
            d.setX(margeDebut(pg.x(), pt.x(), gH, cH) - gauche);
            d.setY(corrigerTravers(pg.y(), pt.y(), G.height(), T.height(), gV, cV, H, hauteurBloc));
            break;
        case baRight:
            d.setX(W - margeFin(pg.x() + G.width(), pt.x() + T.width(), gH, cH) - (gauche + largeurBloc));
            break;
        case baTop:
            d.setY(margeDebut(pg.y(), pt.y(), gV, cV) - haut);
            d.setX(corrigerTravers(pg.x(), pt.x(), G.width(), T.width(), gH, cH, W, largeurBloc));
            break;
        case baBottom:
            d.setY(H - margeFin(pg.y() + G.height(), pt.y() + T.height(), gV, cV) - (haut + hauteurBloc));
            break;
        case baCenter:
            break;
        }
        pg += d;
        pt += d;
        return {pg, QRect(pt, T)};
    }

    // 3. Each on its own.
    pg = QPoint((W - G.width() + 1) / 2, (H - G.height() + 1) / 2);
    pt = QPoint((W - T.width() + 1) / 2, (H - T.height() + 1) / 2);
    switch (e.CaptionAlign) {
    case baLeft: pt.setX(cH); break;
    case baRight: pt.setX(W - cH - T.width()); break;
    case baTop: pt.setY(cV); break;
    case baBottom: pt.setY(H - cV - T.height()); break;
    case baCenter: break;
    }
    switch (e.GlyphAlign) {
    case baLeft: pg.setX(gH); break;
    case baRight: pg.setX(W - gH - G.width()); break;
    case baTop: pg.setY(gV); break;
    case baBottom: pg.setY(H - gV - G.height()); break;
    case baCenter: break;
    }
    QRect texte(pt, T);
    if (e.AvecTexte) {
        // The caption's rectangle takes the full width of its zone, so CaptionAlignment decides
        // the text's horizontal place when drawn, and CaptionAlign keeps only the vertical one.
        // The left edge is set first because setWidth counts from it.
        texte.setLeft(zone.left());
        texte.setWidth(zone.width());
    }
    return {pg, texte};
}

// ---------------------------------------------------------------------------
// TRynSpeedButton

TRynSpeedButton::TRynSpeedButton(QWidget* parent)
    : QWidget(parent),
      ColorBtnUp(clBtnFace),
      ColorBtnDisabled(clBtnFace),
      ColorBtnDown(clBtnFace),
      ColorBtnExclusive(clBtnFace),
      BevelOuterLightColor(clBtnHighlight),
      BevelInnerLightColor(clBtnHighlight),
      BevelOuterShadowColor(clBtnShadow),
      BevelInnerShadowColor(clBtnShadow)
{
    resize(22, 23);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    glyphe_.OnChange = [this] { update(); };
    SurveillerTouchesDialogue(this);
}

void TRynSpeedButton::SetCaption(const QString& c)
{
    caption_ = c;
    update();
}

void TRynSpeedButton::SetGlyph(const QImage& image) { glyphe_.SetGlyph(image); }

void TRynSpeedButton::SetNumGlyphs(int n) { glyphe_.SetNumGlyphs(std::clamp(n, 1, 4)); }

void TRynSpeedButton::SetGlyphTransparentColor(TColor c)
{
    glyphe_.TransparentColor = c;
    const QImage image = glyphe_.Glyph();
    // Setting the same glyph again drops the images masked with the old colour and asks for a
    // repaint through OnChange.
    glyphe_.SetGlyph(image);
}

void TRynSpeedButton::Marge(int i, int v)
{
    if (v < -1)
        return;
    marges_[i] = v;
    update();
}

void TRynSpeedButton::SetGroupIndex(int v)
{
    groupIndex_ = v;
    Diffuser();
}

void TRynSpeedButton::SetAllowAllUp(bool v)
{
    allowAllUp_ = v;
    Diffuser();
}

void TRynSpeedButton::SetDown(bool v)
{
    if (groupIndex_ == 0 || v == down_)
        return;
    // Without AllowAllUp a button that is down cannot be raised through here. It comes up only
    // when another of its group goes down, since BoutonEnfonce clears down_ directly.
    if (down_ && !allowAllUp_)
        return;
    down_ = v;
    if (v) {
        if (etat_ == bsUp)
            update();
        etat_ = bsExclusive;
        // down_ must already be set, because the siblings read it from this button to decide
        // whether to come up.
        Diffuser();
    } else {
        etat_ = bsUp;
        update();
    }
}

void TRynSpeedButton::Diffuser()
{
    if (groupIndex_ == 0 || !parentWidget())
        return;
    // Only direct children of the same parent are reached, so buttons placed in different
    // containers do not form one group even with equal indexes.
    for (QObject* o : parentWidget()->children())
        if (auto* b = dynamic_cast<TRynSpeedButton*>(o); b && b != this)
            b->BoutonEnfonce(groupIndex_, this);
}

void TRynSpeedButton::BoutonEnfonce(int groupe, TRynSpeedButton* bouton)
{
    if (groupe != groupIndex_)
        return;
    if (bouton->down_ && down_) {
        down_ = false;
        etat_ = bsUp;
        update();
    }
    // The group shares one AllowAllUp: the last button to announce itself passes its value on,
    // even when no button had to come up.
    allowAllUp_ = bouton->allowAllUp_;
}

void TRynSpeedButton::SetDefault(bool v)
{
    default_ = v;
    update();
}

void TRynSpeedButton::Click()
{
    // The operator's command, given again as the same click if the button
    // still shows and takes it.
    platform::MessageLoop::Command commande([bouton = QPointer<TRynSpeedButton>(this)] {
        if (bouton && bouton->isVisible() && bouton->isEnabled())
            bouton->Click();
    });
    DefinirModalResult(this, ModalResult);
    if (OnClick)
        OnClick(this);
}

bool TRynSpeedButton::ToucheDialogue(int touche, Qt::KeyboardModifiers modificateurs)
{
    // The keypad modifier is not refused, so Enter on the numeric keypad works like Return.
    if (modificateurs & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool entree = (touche == Qt::Key_Return || touche == Qt::Key_Enter) && default_;
    const bool echap = touche == Qt::Key_Escape && Cancel;
    if ((entree || echap) && isEnabled() && isVisible()) {
        Click();
        return true;
    }
    return false;
}

bool TRynSpeedButton::CaractereDialogue(QChar caractere)
{
    if (!EstAccelerateur(caractere, caption_) || !isEnabled() || !isVisible())
        return false;
    Click();
    return true;
}

void TRynSpeedButton::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton || !isEnabled())
        return;
    // A button held down keeps its exclusive look while pressed again. glisse_ is set all the
    // same, so that its release counts as a click.
    if (!down_) {
        etat_ = bsDown;
        update();
    }
    glisse_ = true;
}

void TRynSpeedButton::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);
    if (!glisse_)
        return;
    const QPoint p = e->position().toPoint();
    const bool dedans = p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
    // Dragging out shows the button up and dragging back in shows it pressed again, while a button
    // that is down stays exclusive throughout.
    const TButtonState nouvel = down_ ? bsExclusive : (dedans ? bsDown : bsUp);
    if (nouvel != etat_) {
        etat_ = nouvel;
        update();
    }
}

void TRynSpeedButton::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    if (!glisse_ || e->button() != Qt::LeftButton)
        return;
    glisse_ = false;
    const QPoint p = e->position().toPoint();
    const bool dedans = p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
    if (groupIndex_ == 0) {
        etat_ = bsUp;
        survol_ = false;
        if (dedans)
            update();
    } else {
        // The group state is settled before Click, so an OnClick handler reads the new value of
        // Down.
        if (dedans)
            SetDown(!down_);
        else if (down_)
            etat_ = bsExclusive;
        update();
    }
    if (dedans)
        Click();
    // Entering and leaving are ignored during a press, so the hover state is worked out afresh
    // from the real cursor position.
    survol_ = Flat && isEnabled() && rect().contains(mapFromGlobal(QCursor::pos()));
}

void TRynSpeedButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (down_ && OnDblClick)
        OnDblClick(this);
    // Qt sends a double click in place of the second press. Handling it as a press lets the
    // following release give a second click.
    mousePressEvent(e);
}

void TRynSpeedButton::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    if (Flat && isEnabled() && !glisse_) {
        survol_ = true;
        update();
    }
}

void TRynSpeedButton::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (Flat && !glisse_) {
        survol_ = false;
        update();
    }
}

void TRynSpeedButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // The result is not used; the call only prepares the state's image ahead of the repaint.
        glyphe_.Image(isEnabled() ? bsUp : bsDisabled);
        survol_ = Flat && isEnabled() && underMouse();
        update();
    } else if (e->type() == QEvent::FontChange) {
        update();
    }
}

bool TRynSpeedButton::event(QEvent* e)
{
    // The dialog keys are asked for again, since a new parent can put the button in another
    // window.
    if (e->type() == QEvent::ParentChange)
        SurveillerTouchesDialogue(this);
    return QWidget::event(e);
}

void TRynSpeedButton::PeindreCadre(QPainter& p, const QRect& zone, bool enfonce)
{
    // From the edge inwards: the single border, the outer and inner bevels.
    TOptionBiseaux cadres;
    cadres.initFrom(this);
    cadres.rect = zone;
    if (BorderSingle)
        cadres.Couches.push_back({Qt::white, Qt::black, 1, enfonce});
    cadres.Couches.push_back(
        {VersQColor(BevelOuterLightColor), VersQColor(BevelOuterShadowColor), BevelOuterWidth, enfonce});
    cadres.Couches.push_back(
        {VersQColor(BevelInnerLightColor), VersQColor(BevelInnerShadowColor), BevelInnerWidth, enfonce});
    StyleOL(this).drawPrimitive(TOLStyle::PE_Biseaux, &cadres, &p, this);
}

void TRynSpeedButton::PeindreFocus(QPainter& p, const QRect& zone)
{
    TOptionCadreFocus focus;
    focus.initFrom(this);
    focus.rect = zone;
    focus.Couleur = Qt::black;
    StyleOL(this).drawPrimitive(TOLStyle::PE_CadreFocus, &focus, &p, this);
}

void TRynSpeedButton::paintEvent(QPaintEvent*)
{
    // The enabled state is carried into etat_ here, at painting. Clearing glisse_ abandons a press
    // in progress, so a release after the button is enabled again does not click. On enabling, a
    // group button that was down returns to bsExclusive.
    if (!isEnabled()) {
        etat_ = bsDisabled;
        glisse_ = false;
    } else if (etat_ == bsDisabled) {
        etat_ = down_ && groupIndex_ != 0 ? bsExclusive : bsUp;
    }
    QPainter p(this);
    p.setFont(font());
    if (!Transparent) {
        // Indexed by etat_, so the colours must stay in the order of TButtonState.
        const TColor couleurs[] = {ColorBtnUp, ColorBtnDisabled, ColorBtnDown, ColorBtnExclusive};
        p.fillRect(rect(), VersQColor(couleurs[etat_]));
    }
    QRect travail = rect();
    if (Flat)
        travail.adjust(1, 1, -1, -1);
    const bool enfonce = etat_ == bsDown || etat_ == bsExclusive;
    // Pressed contents move right and down by the bevel widths, 1 pixel with the default widths of
    // 1 and 0.
    const int decalage = enfonce ? BevelInnerWidth + BevelOuterWidth : 0;

    int alignement = Qt::AlignLeft;
    if (CaptionAlignment == taRightJustify)
        alignement = Qt::AlignRight;
    else if (CaptionAlignment == taCenter)
        alignement = Qt::AlignHCenter;
    const int drapeaux = alignement | Qt::AlignVCenter | Qt::TextShowMnemonic |
                         (WordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    TEntreeDisposition e;
    e.Zone = travail.size();
    e.Glyphe = glyphe_.Taille();
    e.AvecTexte = !caption_.isEmpty();
    const QFontMetrics fm(font());
    e.MesurerTexte = [&](int largeur) {
        // The width is kept at 1 or more, since margins and glyph can leave zero or less. The
        // great height keeps wrapped text from being limited vertically.
        return fm.boundingRect(QRect(0, 0, std::max(1, largeur), 100000), drapeaux & ~Qt::AlignVCenter, caption_)
            .size();
    };
    e.Layout = Layout;
    // Right-to-left windows swap only the left and right layouts; GlyphAlign and CaptionAlign keep
    // their sides.
    if (layoutDirection() == Qt::RightToLeft) {
        if (e.Layout == blGlyphLeft)
            e.Layout = blGlyphRight;
        else if (e.Layout == blGlyphRight)
            e.Layout = blGlyphLeft;
    }
    e.GlyphAlign = GlyphAlign;
    e.CaptionAlign = CaptionAlign;
    e.CaptionHorizMargin = marges_[0];
    e.CaptionVertMargin = marges_[1];
    e.GlyphHorizMargin = marges_[2];
    e.GlyphVertMargin = marges_[3];
    e.Spacing = Spacing;
    TSortieDisposition d = DisposerBouton(e);
    const QPoint origine = travail.topLeft() + QPoint(decalage, decalage);
    d.Glyphe += origine;
    d.Texte.translate(origine);

    const QImage image = glyphe_.Image(etat_);
    if (!image.isNull()) {
        p.drawImage(d.Glyphe, image);
        if (caption_.isEmpty() && default_)
            PeindreFocus(p, QRect(d.Glyphe, image.size()).adjusted(-1, -1, 1, 1));
    }
    if (!caption_.isEmpty()) {
        p.setBackgroundMode(Qt::TransparentMode);
        if (etat_ == bsDisabled && WithFontDisabled) {
            // The highlight is drawn first, one pixel right and down, so that the shadow text lies
            // on top and looks engraved.
            p.setPen(VersQColor(clBtnHighlight));
            p.drawText(d.Texte.translated(1, 1), drapeaux, caption_);
            p.setPen(VersQColor(clBtnShadow));
            p.drawText(d.Texte, drapeaux, caption_);
        } else {
            // The Active group is named so that a disabled button with WithFontDisabled off still
            // draws its caption in the normal text colour.
            p.setPen(palette().color(QPalette::Active, QPalette::ButtonText));
            p.drawText(d.Texte, drapeaux, caption_);
        }
        if (default_)
            PeindreFocus(p, d.Texte.adjusted(1, 0, -1, 0));
    }

    // A flat button has a frame only while pressed, held down or under the mouse. Its contents
    // were laid out one pixel inside the edge in all cases, so they do not jump when the frame
    // appears.
    if (Flat) {
        if (enfonce)
            PeindreCadre(p, rect(), true);
        else if (survol_ && etat_ != bsDisabled)
            PeindreCadre(p, rect(), false);
    } else {
        PeindreCadre(p, rect(), enfonce);
    }
}
