/*
 * Draws panels with layered frames and keeps their child margins in step with those frames.
 * Setters that change a frame's thickness go through Realigner, which recomputes the contents
 * margins and repaints; those that change only colours, text or alignment just repaint. paintEvent
 * builds its layers from the same fields as Realigner, so a change to one must be matched in the
 * other, or aligned children would overlap the frame or leave a gap.
 */
#include "ui/controles/RynPanel.h"

#include "ui/base/CouleursSysteme.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"

#include <QPainter>

namespace {

// A raised or lowered bevel as a layer of the panel's frames (none for
// any other cut).
void AjouterBiseau(TOptionBiseaux& cadres, TBevelCut biseau, TColor clair, TColor ombre, int largeur)
{
    if (biseau == bvLowered || biseau == bvRaised)
        cadres.Couches.push_back({VersQColor(clair), VersQColor(ombre), largeur, biseau == bvLowered});
}

} // namespace

int MargeAlignement(TBevelCut interieur, TBevelCut exterieur, int largeurBiseau, int largeurBordure)
{
    int marge = largeurBordure;
    // Whatever cut is not bvNone takes up room, even one that AjouterBiseau does not draw. With a
    // border of 3, bevels of 2 and both present, the margin is 3 + 2 + 2 = 7.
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
    // This is the edge just past the last row, one more than QRect::bottom(). For a top of 1, a
    // height of 39 and a text height of 15, the top becomes (1 + 40 - 15) / 2 = 13, leaving 12
    // rows above and 12 below.
    const int bas = client.top() + client.height();
    if (hauteurW < haut + bas) {
        const int top = (haut + bas - hauteurW) / 2;
        // setTop keeps the bottom edge and so changes the height; setHeight must come after it to
        // give the final size.
        r.setTop(top);
        r.setHeight(hauteurW);
    }
    return r;
}

TRynCustomPanel::TRynCustomPanel(QWidget* parent)
    : QWidget(parent), color_(clBtnFace), disabledColor_(clBtnFace)
{
    resize(185, 41);
    // The default raised outer bevel already needs a margin of 1, before a setter has been called.
    Realigner();
}

void TRynCustomPanel::Realigner()
{
    // The extra 1 is the width of the black layer that paintEvent adds for the single border.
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
    // Child widgets inherit the palette's Window colour by default; the panel's own painting reads
    // color_ instead.
    QPalette palette = this->palette();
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
    // Qt already disables children along with their parent, but this also sets each direct child's
    // own state. Enabling therefore wakes children that had been disabled one by one, and after a
    // disabling, a plain setEnabled(true) on the panel would not bring them back.
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o))
            w->setEnabled(actif);
    update();
}

void TRynCustomPanel::resizeEvent(QResizeEvent* e)
{
    // Qt sends this event after changing the geometry, so both handlers see the new size.
    if (OnPreResize)
        OnPreResize(this);
    QWidget::resizeEvent(e);
    if (OnPostResize)
        OnPostResize(this);
}

void TRynCustomPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // From the edge inwards: the single border, the outer bevel, the border
    // rings in the panel's colour, the inner bevel; the face inside.
    TOptionBiseaux cadres;
    cadres.initFrom(this);
    if (frameSingle_)
        cadres.Couches.push_back({Qt::black, Qt::black, 1, false});
    AjouterBiseau(cadres, bevelOuter_, BevelOuterLightColor, BevelOuterShadowColor, bevelWidth_);
    cadres.Couches.push_back({VersQColor(color_), VersQColor(color_), borderWidth_, false});
    AjouterBiseau(cadres, bevelInner_, BevelInnerLightColor, BevelInnerShadowColor, bevelWidth_);
    StyleOL(this).drawPrimitive(TOLStyle::PE_Biseaux, &cadres, &p, this);
    const QRect r = cadres.Interieur();
    // The disabled colour starts as clBtnFace, so a panel given another Color changes its face
    // when disabled unless clNone is set. The border rings keep color_ in both states.
    const TColor fond = !isEnabled() && disabledColor_ != clNone ? disabledColor_ : color_;
    p.fillRect(r, VersQColor(fond));
    if (caption_.isEmpty())
        return;
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QRect texte = RectangleLegende(r, p.fontMetrics().height());
    int alignement = Qt::AlignHCenter;
    if (alignment_ == taLeftJustify)
        alignement = Qt::AlignLeft;
    else if (alignment_ == taRightJustify)
        alignement = Qt::AlignRight;
    // AlignTop is enough because RectangleLegende has already centred the rectangle vertically.
    // TextSingleLine turns line breaks into spaces.
    p.drawText(texte, alignement | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextSingleLine, caption_);
}

void TGraphicPanel::paintEvent(QPaintEvent* e)
{
    // The frame is painted first, so what the handler draws lands on top of it.
    QFrame::paintEvent(e);
    if (OnPaint)
        OnPaint(this);
}
