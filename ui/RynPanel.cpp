/*
 * Paints a bevelled panel with a one-line caption, and a framed panel whose drawing can be
 * extended by a handler. Painting works from the outside in: each band draws itself and shrinks a
 * shared rectangle, and the remainder receives the fill and the caption. The same border settings
 * also feed the contents margins, so setters that change a band's thickness go through Realigner,
 * while the others just repaint.
 */
#include "ui/RynPanel.h"

#include "ui/CouleursSysteme.h"
#include "ui/OLStyle.h"
#include "ui/UtilitairesCouleur.h"

#include <QPainter>

namespace {

// A raised or lowered bevel of the given width; the rectangle shrinks by
// the width (not at all without a bevel).
void Biseau(const QWidget* controle, QPainter& p, QRect& r, TBevelCut biseau, TColor clair, TColor ombre, int largeur)
{
    // Other cuts draw nothing and leave the rectangle untouched.
    if (biseau != bvLowered && biseau != bvRaised)
        return;
    TOptionBiseau option;
    option.initFrom(controle);
    option.rect = r;
    option.Clair = VersQColor(clair);
    option.Ombre = VersQColor(ombre);
    option.Largeur = largeur;
    option.Enfonce = biseau == bvLowered;
    StyleOL(controle).drawPrimitive(TOLStyle::PE_Biseau, &option, &p, controle);
    // A negative width would grow the rectangle instead of shrinking it.
    if (largeur > 0)
        r.adjust(largeur, largeur, -largeur, -largeur);
}

// A flat frame of the given width in one colour; the rectangle shrinks by
// the width.
void Cadre(const QWidget* controle, QPainter& p, QRect& r, TColor couleur, int largeur)
{
    // With light and shadow equal, the bevel shows as a plain band.
    Biseau(controle, p, r, bvRaised, couleur, couleur, largeur);
}

} // namespace

// Each cut other than bvNone adds one bevel width: two raised bevels of 1 around a border of 2
// give 4.
int MargeAlignement(TBevelCut interieur, TBevelCut exterieur, int largeurBiseau, int largeurBordure)
{
    int marge = largeurBordure;
    if (interieur != bvNone)
        marge += largeurBiseau;
    if (exterieur != bvNone)
        marge += largeurBiseau;
    return marge;
}

QRect RectangleLegende(const QRect& client, int hauteurW)
{
    QRect r = client;
    const int haut = client.top();
    const int bas = client.top() + client.height();
    // The bottom is exclusive here, unlike QRect::bottom(). With top 3, height 35 and text height
    // 13, the caption starts at (3 + 38 - 13) / 2 = 14.
    if (hauteurW < haut + bas) {
        const int top = (haut + bas - hauteurW) / 2;
        r.setTop(top);
        // Needed after setTop, which moves only the top edge and so changes the height.
        r.setHeight(hauteurW);
    }
    return r;
}

TRynCustomPanel::TRynCustomPanel(QWidget* parent)
    : QWidget(parent), color_(clBtnFace), disabledColor_(clBtnFace)
{
    resize(185, 41);
    Realigner();
}

void TRynCustomPanel::Realigner()
{
    // The single frame takes one more pixel, as in paintEvent.
    const int m = MargeAlignement(bevelInner_, bevelOuter_, bevelWidth_, borderWidth_) + (frameSingle_ ? 1 : 0);
    setContentsMargins(m, m, m, m);
    update();
}

void TRynCustomPanel::SetAlignment(TAlignment v)
{
    alignment_ = v;
    update();
}

void TRynCustomPanel::SetBevelInner(TBevelCut v)
{
    bevelInner_ = v;
    Realigner();
}

void TRynCustomPanel::SetBevelOuter(TBevelCut v)
{
    bevelOuter_ = v;
    Realigner();
}

void TRynCustomPanel::SetBevelWidth(int v)
{
    bevelWidth_ = v;
    Realigner();
}

void TRynCustomPanel::SetBorderWidth(int v)
{
    borderWidth_ = v;
    Realigner();
}

void TRynCustomPanel::SetBorderSingle(bool v)
{
    frameSingle_ = v;
    Realigner();
}

void TRynCustomPanel::SetBevelColors(TColor innerLight, TColor innerShadow, TColor outerLight, TColor outerShadow)
{
    BevelInnerLightColor = innerLight;
    BevelInnerShadowColor = innerShadow;
    BevelOuterLightColor = outerLight;
    BevelOuterShadowColor = outerShadow;
    update();
}

void TRynCustomPanel::SetColor(TColor c)
{
    color_ = c;
    QPalette palette = this->palette();
    // The palette follows the colour too, for whatever draws with the Window role.
    palette.setColor(QPalette::Window, VersQColor(c));
    setPalette(palette);
    update();
}

void TRynCustomPanel::SetDisabledColor(TColor c)
{
    disabledColor_ = c;
    update();
}

void TRynCustomPanel::SetCaption(const QString& c)
{
    caption_ = c;
    update();
}

void TRynCustomPanel::SetEnabled(bool actif)
{
    setEnabled(actif);
    // Direct child widgets are set explicitly, so enabling the panel also enables a child that had
    // been disabled on its own.
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o))
            w->setEnabled(actif);
    update();
}

void TRynCustomPanel::resizeEvent(QResizeEvent* e)
{
    // Qt has already applied the new size when this handler runs.
    if (OnPreResize)
        OnPreResize(this);
    QWidget::resizeEvent(e);
    if (OnPostResize)
        OnPostResize(this);
}

void TRynCustomPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    if (frameSingle_)
        Cadre(this, p, r, clBlack, 1);
    Biseau(this, p, r, bevelOuter_, BevelOuterLightColor, BevelOuterShadowColor, bevelWidth_);
    // A disabled colour of clNone keeps the normal colour; the border band below uses color_ in
    // either state.
    const TColor fond = !isEnabled() && disabledColor_ != clNone ? disabledColor_ : color_;
    Cadre(this, p, r, color_, borderWidth_);
    Biseau(this, p, r, bevelInner_, BevelInnerLightColor, BevelInnerShadowColor, bevelWidth_);
    p.fillRect(r, VersQColor(fond));
    if (caption_.isEmpty())
        return;
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    // Measured after setFont, so the height is that of the caption's font.
    const QRect texte = RectangleLegende(r, p.fontMetrics().height());
    int alignement = Qt::AlignHCenter;
    if (alignment_ == taLeftJustify)
        alignement = Qt::AlignLeft;
    else if (alignment_ == taRightJustify)
        alignement = Qt::AlignRight;
    // Aligned to the top because the rectangle is already centred vertically.
    p.drawText(texte, alignement | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextSingleLine, caption_);
}

// The frame is drawn first, so the handler paints over it.
void TGraphicPanel::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    if (OnPaint)
        OnPaint(this);
}
