/*
 * Keeps a button's state as bits, composes a picture of that state and paints it with the
 * transparent colour masked out. Mouse and enable events change the bits and call Rendre, which
 * copies one frame of the strip and draws the caption over it; paintEvent shows that cached
 * picture and rebuilds it when it was dropped or the size changed. Click settles the latch, tells
 * the sibling buttons, then runs OnClick. The helpers after the button measure and draw text, copy
 * a parent's background and fill gradients and hatches, and keep no state between calls.
 */
#include "ui/controles/OLFlatBoutonImage.h"

#include "platform/CodePage.h"
#include "platform/MessageLoop.h"
#include "ui/base/OLPNGImage.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <cmath>

namespace {

QString texteQt(const std::string& texte) { return QString::fromStdString(platform::windows1252ToUtf8(texte)); }

} // namespace

TOLFlatBoutonImage::TOLFlatBoutonImage(QWidget* parent) : QWidget(parent)
{
    resize(20, 20);
}

void TOLFlatBoutonImage::ChargerImage(const std::string& nom)
{
    const QImage image = ChargerImageRessource(TClasseImage::Png, nom);
    DefinirImage(&image);
}

void TOLFlatBoutonImage::DefinirImage(const QImage* image)
{
    if (image) {
        // A picture with an alpha channel (a PNG picture) is laid on the
        // transparent colour.
        if (image->hasAlphaChannel() && transparent_) {
            GraphiqueVersBitmap(*image, bande_, couleurTransparente_);
            // The strip is kept without alpha: from here on a pixel is see-through by matching the
            // transparent colour exactly, which is what paintEvent tests.
            bande_ = bande_.convertToFormat(QImage::Format_RGB32);
        } else {
            bande_ = image->convertToFormat(QImage::Format_RGB32);
        }
        // The size must be set before Rendre, which cuts frames by width(): a 100 x 20 strip makes
        // a 20 x 20 button. The old state picture is dropped so that its background is filled
        // afresh.
        resize(image->width() / 5, image->height());
        imageEtat_ = QImage();
    } else {
        bande_ = QImage();
        imageEtat_ = QImage();
    }
    Rendre();
}

// Sets the current strip again, which brings a resized button back to the strip's own size. The
// local copy keeps the pixels alive while DefinirImage overwrites bande_; already RGB32, they have
// no alpha channel and are not blended a second time.
void TOLFlatBoutonImage::ReprendreImage()
{
    if (bande_.isNull()) {
        DefinirImage(nullptr);
        return;
    }
    const QImage copie = bande_;
    DefinirImage(&copie);
}

// Without a group number a button cannot be latched here. Releasing does not tell the group, since
// a raised button forces no change on its siblings.
void TOLFlatBoutonImage::DefinirEnfonce(bool valeur)
{
    if (groupIndex_ != 0 && valeur && !Enfonce()) {
        etat_ |= EtatEnfonce;
        Rendre();
        PrevenirGroupe();
    } else if (!valeur && Enfonce()) {
        // Asking a latched button to be down leaves it down.
        etat_ &= static_cast<std::uint8_t>(~EtatEnfonce);
        Rendre();
    }
}

void TOLFlatBoutonImage::SetCaption(const std::string& valeur)
{
    if (valeur == caption_)
        return;
    caption_ = valeur;
    Rendre();
}

// The whole group shares this setting: PrevenirGroupe makes the siblings copy it. They write the
// field directly in ReponseGroupe, so the message does not echo back.
void TOLFlatBoutonImage::SetAllowAllUp(bool valeur)
{
    if (valeur == allowAllUp_)
        return;
    allowAllUp_ = valeur;
    PrevenirGroupe();
}

void TOLFlatBoutonImage::SetTransparentColor(TColor valeur)
{
    couleurTransparente_ = valeur;
    // Dropping the cached picture is enough: the next paint finds it null and has Rendre fill a
    // new one with the new colour.
    imageEtat_ = QImage();
    update();
}

void TOLFlatBoutonImage::SetTransparent(bool valeur)
{
    if (valeur == transparent_)
        return;
    transparent_ = valeur;
    imageEtat_ = QImage();
    update();
}

int TOLFlatBoutonImage::NumeroEtat() const
{
    if (etat_ & EtatDesactive)
        return 1;
    if (etat_ & EtatEnfonce)
        return 3;
    if (etat_ & EtatPresse)
        return 2;
    if (etat_ & EtatSurvole)
        return 4;
    return 0;
}

// Composes the frame of the current state, then the caption, into the cached picture. Frames are
// found by offset: with a width of 20, state 3 is read from columns 60 to 79.
void TOLFlatBoutonImage::Rendre()
{
    if (bande_.isNull())
        return;
    const int w = width();
    const int h = height();
    if (imageEtat_.isNull() || imageEtat_.size() != size()) {
        // At least 1 x 1, because a QImage with a zero side is null and could not be painted on.
        imageEtat_ = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
        imageEtat_.fill(VersQColor(couleurTransparente_));
    }
    QPainter p(&imageEtat_);
    // Source mode overwrites the previous frame and its caption instead of blending with them; the
    // text then needs the normal mode back.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), bande_, QRect(NumeroEtat() * w, 0, w, h));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    TOLEcrireTexte::EcrireTexte(p, RectTexte.isEmpty() ? rect() : RectTexte,
                                TOLEcrireTexte::DT_CENTER | TOLEcrireTexte::DT_VCENTER, caption_);
    p.end();
    ++rendus_;
    update();
}

// In a group, a click latches a raised button, and a latched one comes up again only when
// allowAllUp_ is set. The siblings are told before OnClick runs, so the handler sees the group
// already settled.
void TOLFlatBoutonImage::Click()
{
    if (groupIndex_ == 0)
        etat_ &= static_cast<std::uint8_t>(~EtatEnfonce);
    else if (!Enfonce())
        etat_ |= EtatEnfonce;
    else if (allowAllUp_)
        etat_ &= static_cast<std::uint8_t>(~EtatEnfonce);
    Rendre();
    PrevenirGroupe();
    if (!OnClick)
        return;
    // The operator's command, given again as its handler if the button
    // still shows and takes clicks.
    platform::MessageLoop::Command commande([bouton = QPointer<TOLFlatBoutonImage>(this)] {
        if (bouton && bouton->isVisible() && bouton->isEnabled() && bouton->OnClick)
            bouton->OnClick();
    });
    // The command object above lives until this call returns, so it must stay a named local. No
    // member is used after the handler.
    OnClick();
}

void TOLFlatBoutonImage::PrevenirGroupe()
{
    if (groupIndex_ == 0 || !parentWidget())
        return;
    // Only direct children of the same parent are reached; buttons with another group number drop
    // the message themselves.
    for (QObject* o : parentWidget()->children())
        if (auto* b = qobject_cast<TOLFlatBoutonImage*>(o); b && b != this)
            b->ReponseGroupe(this);
}

void TOLFlatBoutonImage::ReponseGroupe(TOLFlatBoutonImage* emetteur)
{
    if (emetteur->groupIndex_ != groupIndex_)
        return;
    // Keeps at most one button down: a latched sibling gives way when the sender is latched, and
    // stays as it is when the sender came up.
    if (Enfonce() && emetteur->Enfonce()) {
        etat_ &= static_cast<std::uint8_t>(~EtatEnfonce);
        Rendre();
    }
    allowAllUp_ = emetteur->allowAllUp_;
}

void TOLFlatBoutonImage::paintEvent(QPaintEvent*)
{
    if (imageEtat_.isNull() || imageEtat_.size() != size()) {
        if (bande_.isNull())
            return;
        Rendre();
    }
    QPainter p(this);
    if (transparent_) {
        QPixmap pixmap = QPixmap::fromImage(imageEtat_);
        // Pixels of exactly the transparent colour are masked out, whether they come from the
        // strip or from the fill in Rendre.
        pixmap.setMask(pixmap.createMaskFromColor(VersQColor(couleurTransparente_)));
        p.drawPixmap(0, 0, pixmap);
    } else {
        p.drawImage(0, 0, imageEtat_);
    }
}

void TOLFlatBoutonImage::enterEvent(QEnterEvent* evenement)
{
    etat_ |= EtatSurvole;
    Rendre();
    if (OnMouseEnter)
        OnMouseEnter();
    QWidget::enterEvent(evenement);
}

void TOLFlatBoutonImage::leaveEvent(QEvent* evenement)
{
    etat_ &= static_cast<std::uint8_t>(~EtatSurvole);
    Rendre();
    if (OnMouseLeave)
        OnMouseLeave();
    QWidget::leaveEvent(evenement);
}

void TOLFlatBoutonImage::mousePressEvent(QMouseEvent* evenement)
{
    if (evenement->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(evenement);
    // Set even for a latched button, whose picture does not change on a press, so that its release
    // still counts as a click and can raise it. sourisEnfoncee_ just records that the pressed
    // frame is showing.
    clicEnCours_ = true;
    if (isEnabled() && !Enfonce()) {
        etat_ |= EtatPresse;
        // With the hover bit gone, a release shows frame 0, or 3 once latched, until the pointer
        // enters again.
        etat_ &= static_cast<std::uint8_t>(~EtatSurvole);
        Rendre();
        sourisEnfoncee_ = true;
    }
}

void TOLFlatBoutonImage::mouseReleaseEvent(QMouseEvent* evenement)
{
    if (evenement->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(evenement);
    if (sourisEnfoncee_) {
        sourisEnfoncee_ = false;
        etat_ &= static_cast<std::uint8_t>(~EtatPresse);
        Rendre();
    }
    // The press must have started here and the release must fall inside the button; dragging out
    // before letting go cancels the click. Both flags are cleared before Click, as its handler may
    // run for long or bring in new events.
    const bool clic = clicEnCours_ && rect().contains(evenement->position().toPoint());
    clicEnCours_ = false;
    if (clic)
        Click();
}

void TOLFlatBoutonImage::changeEvent(QEvent* evenement)
{
    if (evenement->type() == QEvent::EnabledChange) {
        if (isEnabled())
            etat_ &= static_cast<std::uint8_t>(~EtatDesactive);
        else
            etat_ |= EtatDesactive;
        Rendre();
    }
    QWidget::changeEvent(evenement);
}

int TOLRetaillageObjet::LargeurTexte(const QFont& police, const std::string& texte)
{
    return QFontMetrics(police).horizontalAdvance(texteQt(texte));
}

void TOLDessinerObjet::DessinerFondParent(QPainter& peintre, QWidget* controle, bool avecContenu)
{
    QWidget* parent = controle ? controle->parentWidget() : nullptr;
    if (!parent)
        return;
    // In the parent's coordinates, cut to what the parent covers. A control 20 wide at x = -5
    // gives columns 0 to 14, which land at 5 to 19 of the control.
    const QRect zone = controle->geometry() & parent->rect();
    if (!avecContenu) {
        peintre.fillRect(zone.translated(-controle->pos()), parent->palette().color(parent->backgroundRole()));
        return;
    }
    // The zone's top left lands at the painter's origin, under the widget's.
    parent->render(&peintre, zone.topLeft() - controle->pos(), QRegion(zone), QWidget::DrawWindowBackground);
}

std::vector<TColor> TOLDessinerObjet::CouleursDegrade(int longueur, const std::vector<TColor>& couleurs)
{
    std::vector<TColor> resultat;
    if (longueur <= 0 || couleurs.empty())
        return resultat;
    resultat.resize(static_cast<std::size_t>(longueur), couleurs.front() & 0xFFFFFF);
    const int n = static_cast<int>(couleurs.size()) - 1;
    if (n == 0)
        return resultat;
    // Stop i of the gradient, rounded to a pixel: length 10 with three colours gives 0, 5 and 10.
    auto sommet = [&](int i) { return static_cast<int>(std::nearbyint(static_cast<double>(longueur) / n * i)); };
    for (int i = 0; i < n; ++i) {
        const int x0 = sommet(i);
        const int x1 = sommet(i + 1);
        const int w = x1 - x0;
        // When there are more colours than pixels two stops may coincide; the loop then does not
        // run, which also avoids dividing by w = 0.
        for (int x = std::max(x0, 0); x < std::min(x1, longueur); ++x) {
            TColor c = 0;
            for (int decalage = 0; decalage <= 16; decalage += 8) {
                const std::int64_t a = static_cast<std::int64_t>((couleurs[i] >> decalage) & 0xFF) << 8;
                const std::int64_t b = static_cast<std::int64_t>((couleurs[i + 1] >> decalage) & 0xFF) << 8;
                // Each channel is interpolated in 8-bit fixed point. From 0 to 255 over 5 pixels,
                // the third pixel is 65280 x 2 / 5 = 26112, shifted down to 102. The end colour
                // itself belongs to the next segment's first pixel.
                const std::int64_t v = a + (b - a) * (x - x0) / w;
                c |= static_cast<TColor>((v >> 8) & 0xFF) << decalage;
            }
            resultat[static_cast<std::size_t>(x)] = c;
        }
    }
    return resultat;
}

void TOLDessinerObjet::Degrade(QPainter& peintre, const QRect& rectangle, bool horizontal,
                               const std::vector<TColor>& couleurs)
{
    const auto bandes = CouleursDegrade(horizontal ? rectangle.width() : rectangle.height(), couleurs);
    for (std::size_t i = 0; i < bandes.size(); ++i) {
        const int k = static_cast<int>(i);
        const QRect r = horizontal ? QRect(rectangle.left() + k, rectangle.top(), 1, rectangle.height())
                                   : QRect(rectangle.left(), rectangle.top() + k, rectangle.width(), 1);
        peintre.fillRect(r, VersQColor(bandes[i]));
    }
}

void TOLDessinerObjet::Trame(QImage& image, const QRect& rectangle, int longueur, int ecart, TColor couleur)
{
    const int gauche = rectangle.left();
    const int droite = rectangle.left() + rectangle.width();
    const QColor c = VersQColor(couleur);
    auto remplir = [&](int x, int y) {
        if (image.valid(x, y))
            image.setPixelColor(x, y, c);
    };
    for (int y = rectangle.top(); y < rectangle.top() + rectangle.height(); ++y) {
        int x = gauche;
        // The leading run grows by one pixel per row and then wraps, which slants the hatch: with
        // longueur 3 it is 1, 2, 3, 0, 1 and so on.
        const int premiers = (y - rectangle.top() + 1) % (longueur + 1);
        for (int i = 0; i < premiers && x < droite; ++i, ++x)
            remplir(x, y);
        while (x < droite) {
            x += ecart;
            for (int i = 0; i < longueur && x < droite; ++i, ++x)
                remplir(x, y);
            // With neither a gap nor a run x would not advance, and the loop would not end.
            if (longueur <= 0 && ecart <= 0)
                break;
        }
    }
}

void TOLEcrireTexte::Ajuster(QRect& rectangle, std::uint16_t& drapeaux, int largeurTexte)
{
    // In a width of 50, a text of 47 stays centred (51 against 51), while one of 48 is moved to
    // the left edge of the 44 pixels that remain.
    if ((drapeaux & DT_CENTER) && rectangle.width() + 1 < largeurTexte + 4) {
        rectangle.adjust(3, 0, -3, 0);
        drapeaux &= static_cast<std::uint16_t>(~DT_CENTER);
    }
}

void TOLEcrireTexte::EcrireTexte(QPainter& peintre, QRect rectangle, std::uint16_t drapeaux, const std::string& texte)
{
    const QString t = texteQt(texte);
    // Must come before the flags are read, since it may remove DT_CENTER and narrow the rectangle.
    Ajuster(rectangle, drapeaux, QFontMetrics(peintre.font()).horizontalAdvance(t));
    if (!(drapeaux & DT_WORDBREAK))
        drapeaux |= DT_SINGLELINE;
    drapeaux |= DT_NOPREFIX;
    int alignement = (drapeaux & DT_CENTER) ? Qt::AlignHCenter : (drapeaux & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (drapeaux & DT_SINGLELINE) {
        alignement |= Qt::TextSingleLine;
        alignement |= (drapeaux & DT_VCENTER) ? Qt::AlignVCenter : (drapeaux & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        // Wrapped text starts at the top; the vertical flags count for a single line only.
        alignement |= Qt::TextWordWrap | Qt::AlignTop;
    }
    // The painter belongs to the caller, so its background mode is put back after the text.
    const Qt::BGMode mode = peintre.backgroundMode();
    peintre.setBackgroundMode(Qt::TransparentMode);
    peintre.drawText(rectangle, alignement, t);
    peintre.setBackgroundMode(mode);
}
