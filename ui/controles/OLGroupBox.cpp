/*
 * Draws a frame with a caption above its client area and keeps the content margins in step with
 * both. SetBorderWidth settles the border from the line width and radius held by Arrondi, then
 * Marges turns it into margins using the current font. A font change runs Marges again, while a
 * resize, palette or enabled change goes to Arrondi, which paintEvent uses to draw the outline
 * before the caption.
 */
#include "ui/controles/OLGroupBox.h"

#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

int LargeurBordureGroupe(int valeur, int largeurBordure, int rayonCourbure)
{
    return std::max(valeur, largeurBordure + static_cast<int>(std::lround(rayonCourbure * 0.3)));
}

TOLCustomGroupBox::TOLCustomGroupBox(QWidget* parent)
    : QWidget(parent), TOLArrondiControle(this), CouleurLegendeDesactivee(CouleurJeu(JeuCouleursGris(), QPalette::Mid)),
      transmetteur_(this)
{
    Arrondi.SetChargement(true);
    Arrondi.CouleurBordure().SetCouleurActive(CouleurJeu(JeuCouleursGris(), QPalette::Mid));
    Arrondi.CouleurBordure().SetCouleurInactive(CouleurJeu(JeuCouleursGris(), QPalette::Mid));
    Arrondi.SetRayonCourbure(8);
    Arrondi.SetCoinsArrondis(CoinsArrondisParDefaut);
    Arrondi.SetBordure(true);
    Arrondi.SetLargeurBordure(1);
    Arrondi.SetARecalculer(true);
    Arrondi.SetChargement(false);
    Arrondi.SetParentRayonCourbure(true);
    Arrondi.SetParentCoinsArrondis(true);
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(8);
    setFont(police);
    // A frame round controls, not one: Tab goes through to the controls
    // inside, never stops on the frame, where the focus could not be seen.
    setFocusPolicy(Qt::NoFocus);
    // Comes last because it reads the line width and radius set above and measures the font just
    // given.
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
    borderWidth_ = LargeurBordureGroupe(v, static_cast<int>(Arrondi.LargeurBordure()), Arrondi.RayonCourbure());
    Marges();
}

void TOLCustomGroupBox::resizeEvent(QResizeEvent* e)
{
    Arrondi.SetARecalculer(true);
    QWidget::resizeEvent(e);
}

void TOLCustomGroupBox::SetEnabled(bool actif)
{
    setEnabled(actif);
    // Only this entry point passes the state on; a plain setEnabled changes the box and redraws
    // its frame.
    if (GestionActivation)
        Transmettre(actif);
}

void TOLCustomGroupBox::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        Marges();
    else if (e->type() == QEvent::PaletteChange || e->type() == QEvent::EnabledChange)
        Arrondi.RafraichirCadre();
}

void TOLCustomGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    const int hauteurW = fm.height();
    const QColor fond = palette().color(QPalette::Window);
    p.fillRect(rect(), fond);
    // The frame is drawn without cutting the window to it.
    const int haut = hauteurW / 2 + 3;
    // The outline starts just below the caption's middle (font height 14 gives 10), so the
    // caption's background must be filled afterwards to interrupt the line.
    Arrondi.DessinerContour(false, p, QRect(0, haut, width(), height() - haut), region_);
    if (caption_.isEmpty())
        return;
    const int largeur = fm.horizontalAdvance(caption_);
    // A caption wider than the box gets a negative x here, so its right end stays in view.
    const int x = RightToLeft ? width() - largeur : 0;
    const QRect zone(x, 0, largeur, hauteurW);
    p.fillRect(zone, fond);
    p.setFont(font());
    p.setPen(isEnabled() ? QColor(Qt::black) : VersQColor(CouleurLegendeDesactivee));
    p.drawText(zone, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
}
