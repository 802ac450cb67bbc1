/*
 * Lays out and paints a group box whose frame passes behind its caption. Marges turns the border
 * width and the font height into contents margins, so it runs again when either changes.
 * LargeurBordureGroupe sets the lowest border width, and ContourGroupe builds the path that
 * paintEvent strokes. SetEnabled can carry the enabled state on to the children.
 */
#include "ui/OLGroupBox.h"

#include "ui/UtilitairesCouleur.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

QPainterPath ContourGroupe(const QRectF& r, double rayon)
{
    // Half the shorter side is the largest radius that fits: radius 8 in a 20 by 10 rectangle
    // becomes 5.
    rayon = std::min({rayon, r.width() / 2, r.height() / 2});
    const double d = 2 * rayon;
    QPainterPath chemin;
    chemin.moveTo(r.topLeft());
    chemin.lineTo(r.right() - rayon, r.top());
    // Qt counts angles anticlockwise from three o'clock, so a sweep of -90 goes clockwise, from
    // the top of the circle to its right side.
    chemin.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    chemin.lineTo(r.right(), r.bottom() - rayon);
    chemin.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    chemin.lineTo(r.left() + rayon, r.bottom());
    chemin.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    chemin.closeSubpath();
    return chemin;
}

int LargeurBordureGroupe(int valeur, int largeurBordure, int rayonCourbure)
{
    return std::max(valeur, largeurBordure + static_cast<int>(std::lround(rayonCourbure * 0.3)));
}

TOLCustomGroupBox::TOLCustomGroupBox(QWidget* parent)
    : QWidget(parent),
      CouleurLegendeDesactivee(JeuCouleursGris().Nuance4),
      couleurBordure_(JeuCouleursGris().Nuance4),
      transmetteur_(this)
{
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(8);
    setFont(police);
    setFocusPolicy(Qt::TabFocus);
    SetBorderWidth(10);
}

void TOLCustomGroupBox::Marges()
{
    const int hauteurW = QFontMetrics(font()).height();
    setContentsMargins(borderWidth_, borderWidth_ + hauteurW, borderWidth_, borderWidth_);
    update();
}

void TOLCustomGroupBox::SetCaption(const QString& c)
{
    caption_ = c;
    update();
}

void TOLCustomGroupBox::SetBorderWidth(int v)
{
    borderWidth_ = LargeurBordureGroupe(v, largeurBordure_, rayon_);
    Marges();
}

void TOLCustomGroupBox::SetRayonCourbure(int v)
{
    rayon_ = v;
    update();
}

void TOLCustomGroupBox::SetCouleurBordure(TColor c)
{
    couleurBordure_ = c;
    update();
}

void TOLCustomGroupBox::SetEnabled(bool actif)
{
    setEnabled(actif);
    if (GestionActivation)
        Transmettre(actif);
}

void TOLCustomGroupBox::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        Marges();
}

void TOLCustomGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    const int hauteurW = fm.height();
    const QColor fond = palette().color(QPalette::Window);
    p.fillRect(rect(), fond);
    // The half pixel centres a line one wide on a pixel row. With a font height of 14 the top line
    // falls at 10.5, inside the caption's band.
    const QRectF cadre(0.5, hauteurW / 2 + 3 + 0.5, width() - 1, height() - (hauteurW / 2 + 3) - 1);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(VersQColor(couleurBordure_), largeurBordure_));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ContourGroupe(cadre, rayon_));
    p.setRenderHint(QPainter::Antialiasing, false);
    if (caption_.isEmpty())
        return;
    const int largeur = fm.horizontalAdvance(caption_);
    const int x = RightToLeft ? width() - largeur : 0;
    const QRect zone(x, 0, largeur, hauteurW);
    // Must follow the frame: this fill erases the part of the top line that would otherwise run
    // through the caption.
    p.fillRect(zone, fond);
    p.setFont(font());
    p.setPen(isEnabled() ? QColor(Qt::black) : VersQColor(CouleurLegendeDesactivee));
    p.drawText(zone, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
}
