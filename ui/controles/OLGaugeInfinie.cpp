/*
 * Draws a gauge without a value: a row of blocks, or of copies of a picture, slides right inside a
 * frame and starts over from the left. DemarrerAnimation fixes the block size and start position
 * and runs the timer; each tick moves x_ by one pixel, and paintEvent draws the row there. Setters
 * that affect the picture rebuild a ready-made strip of copies, so painting needs a single image
 * draw. Until the first start, only the frame shows.
 */
#include "ui/controles/OLGaugeInfinie.h"

#include "ui/base/BitmapChangeColor.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"

#include <QPainter>
#include <QTimer>

TOLGaugeInfinie::TOLGaugeInfinie(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    resize(100, 17);
    // One pixel per tick, so about 100 pixels a second at best.
    timer_->setInterval(10);
    connect(timer_, &QTimer::timeout, this, [this] { Etape(); });
}

TOLGaugeInfinie::~TOLGaugeInfinie() = default;

void TOLGaugeInfinie::SetStartAuto(bool v)
{
    // Turning this off does not stop an animation already running; it keeps the next show from
    // starting one.
    startAuto_ = v;
    if (v)
        DemarrerAnimation();
}

void TOLGaugeInfinie::SetCouleur(TColor c)
{
    const bool change = c != couleur_;
    // Stored before recolouring, which reads couleur_ as its target.
    couleur_ = c;
    if (change && changeCouleurPicture_ && !image_.isNull())
        recolorerImage();
    update();
}

void TOLGaugeInfinie::SetChangeCouleurPicture(bool v)
{
    const bool change = v != changeCouleurPicture_;
    changeCouleurPicture_ = v;
    if (change && !image_.isNull())
        recolorerImage();
}

// The picture's dominant colour becomes Couleur (the others follow it).
void TOLGaugeInfinie::recolorerImage()
{
    const TColor dominante = TUtilitairesCouleur::CouleurDominante(image_);
    if (dominante != couleur_) {
        TBitmapChangeColor changement;
        changement.AssocierCouleurs(dominante, couleur_);
        // Changes image_ itself, so the next recolouring starts from the dominant colour of this
        // result.
        changement.Recolorer(image_);
    }
    construireBande();
}

void TOLGaugeInfinie::SetCouleurFond(TColor c)
{
    couleurFond_ = c;
    update();
}

void TOLGaugeInfinie::SetNbImage(int n)
{
    if (n == nbImage_)
        return;
    nbImage_ = n;
    if (!bande_.isNull())
        construireBande();
}

void TOLGaugeInfinie::SetCouleurTransparente(TColor c)
{
    couleurTransparente_ = c;
    if (!bande_.isNull())
        construireBande();
}

void TOLGaugeInfinie::SetImage(const QImage& image)
{
    image_ = image;
    if (image_.isNull()) {
        bande_ = QImage();
        return;
    }
    // Leaves room for the 2-pixel border above and below the picture.
    resize(width(), image_.height() + 4);
    construireBande();
}

void TOLGaugeInfinie::construireBande()
{
    const int l = image_.width();
    // Copies stand 2 pixels apart with no gap after the last: three of width 13 need 3 x 15 - 2 =
    // 43. The minimum of 1 keeps the strip valid when there are no copies.
    bande_ = QImage(std::max(1, nbImage_ * (l + 2) - 2), image_.height(), QImage::Format_ARGB32);
    bande_.fill(Qt::transparent);
    QImage source = image_.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparente = VersQColor(couleurTransparente_).rgb() & 0xFFFFFF;
    // Matching pixels become fully transparent, whatever their alpha was. This is done on a copy,
    // so image_ can serve again when the transparent colour changes.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if ((source.pixel(x, y) & 0xFFFFFF) == transparente)
                source.setPixel(x, y, 0);
    QPainter p(&bande_);
    for (int i = 0; i < nbImage_; ++i)
        p.drawImage(i * (l + 2), 0, source);
    update();
}

// Minus the row's length, so that it starts hidden on the left: three blocks of 13 give 2 - 45 =
// -43.
int TOLGaugeInfinie::PositionDepart() const { return 2 - nbImage_ * (largeurBloc_ + 2); }

void TOLGaugeInfinie::DemarrerAnimation()
{
    // The sizes are taken from the height at this moment, and must be set before PositionDepart
    // uses largeurBloc_.
    hauteurDessin_ = height() - 4;
    largeurBloc_ = height() - 4;
    // A later start keeps x_, so a gauge hidden and shown again resumes where it was.
    if (!demarree_) {
        x_ = PositionDepart();
        demarree_ = true;
    }
    // While hidden, the start only prepares the position; showEvent runs the timer when startAuto_
    // is set.
    if (isVisible())
        timer_->start();
}

bool TOLGaugeInfinie::Anime() const { return timer_->isActive(); }

void TOLGaugeInfinie::Etape()
{
    ++x_;
    update();
    // x_ counts from inside the border, so at width() - 2 the row has left the visible area
    // completely.
    if (x_ >= width() - 2)
        x_ = PositionDepart();
}

void TOLGaugeInfinie::showEvent(QShowEvent*)
{
    if (startAuto_)
        DemarrerAnimation();
}

// A hidden gauge does not tick (nothing would show, and the program's idle
// work runs whenever the event loop has nothing left to do).
void TOLGaugeInfinie::hideEvent(QHideEvent*) { timer_->stop(); }

void TOLGaugeInfinie::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    PeindreFaceEncadree(this, p, VersQColor(couleurFond_), PaletteJeuCouleurs(JeuCouleursGris()).color(QPalette::Dark));
    // Its corners cut by a diagonal.
    p.drawLine(1, 1, 2, 2);
    p.drawLine(1, H - 2, 2, H - 1);
    p.drawLine(W - 2, 1, W - 1, 2);
    p.drawLine(W - 2, H - 2, W - 1, H - 1);
    if (!demarree_)
        return;
    const int w = W - 4;
    const int h = hauteurDessin_;
    // The clip is set before the origin moves, in widget coordinates; it keeps the row off the
    // border as it enters and leaves.
    p.setClipRect(QRect(2, 2, std::max(0, w), std::max(0, h)));
    p.translate(2, 2);
    if (image_.isNull()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(VersQColor(couleur_));
        for (int i = 0; i < nbImage_; ++i) {
            const int gauche = x_ + i * (largeurBloc_ + 2);
            p.drawRoundedRect(QRectF(gauche, 0, largeurBloc_ + 1, h + 1), 2.5, 2.5);
        }
    } else if (!bande_.isNull()) {
        p.drawImage(x_, 0, bande_);
    }
}
