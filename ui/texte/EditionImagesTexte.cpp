/*
 * Mouse editing of the pictures in a QTextEdit, done by filtering the events of its viewport.
 * EstImage decides whether a document position holds a picture; RectangleImage turns such a
 * position into a viewport rectangle, from which the hit tests, the handles and the drawing are
 * computed. The selection is not stored here: it is read back from the editor's text cursor, so it
 * follows whatever else moves that cursor. A press chooses a gesture and records its start in the
 * fields, moves carry it on and the release ends it.
 */
#include "ui/texte/EditionImagesTexte.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The last character counted is the document's closing paragraph mark, hence the - 1: with a count
// of 10, positions 0 to 8 are accepted. `format` is written only when the answer is true.
bool EstImage(const QTextDocument* document, int position, QTextImageFormat* format = nullptr)
{
    if (position < 0 || position >= document->characterCount() - 1)
        return false;
    if (document->characterAt(position) != QChar::ObjectReplacementCharacter)
        return false;
    QTextCursor c(const_cast<QTextDocument*>(document));
    // A cursor's charFormat describes the character before it, so for a picture at 5 the cursor
    // goes to 6.
    c.setPosition(position + 1);
    const QTextCharFormat f = c.charFormat();
    if (!f.isImageFormat())
        return false;
    if (format != nullptr)
        *format = f.toImageFormat();
    return true;
}

} // namespace

namespace editionimagestexte {
namespace {

// The layer over the editor's viewport on which the selected picture's
// frame and handle are drawn; the mouse goes through it to the viewport.
class TCalqueSelection : public QWidget {
public:
    // The reference is only stored here: the layer is made in the initialiser list of `edition`,
    // before that object's later fields have their values.
    TCalqueSelection(QWidget* vue, const TEditionImagesTexte& edition) : QWidget(vue), edition_(edition)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(vue->rect());
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter peintre(this);
        edition_.DessinerSelection(peintre);
    }

private:
    const TEditionImagesTexte& edition_;
};

} // namespace
} // namespace editionimagestexte

// The layer is a child of the viewport and may go before this object, so it is held by a QPointer
// and is also the context of the connections, which end with it.
TEditionImagesTexte::TEditionImagesTexte(QTextEdit* editeur)
    : QObject(editeur), editeur_(editeur), vue_(editeur->viewport()),
      calque_(new editionimagestexte::TCalqueSelection(editeur->viewport(), *this))
{
    editeur_->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a button is down and the cursor could not change
    // over the handle.
    editeur_->viewport()->setMouseTracking(true);
    // Whatever may move, show or hide the selected picture redraws the layer.
    const auto redessiner = [this] {
        if (calque_)
            calque_->update();
    };
    connect(editeur_, &QTextEdit::selectionChanged, calque_.data(), redessiner);
    connect(editeur_, &QTextEdit::cursorPositionChanged, calque_.data(), redessiner);
    connect(editeur_->document(), &QTextDocument::contentsChanged, calque_.data(), redessiner);
    connect(editeur_->verticalScrollBar(), &QScrollBar::valueChanged, calque_.data(), redessiner);
    connect(editeur_->horizontalScrollBar(), &QScrollBar::valueChanged, calque_.data(), redessiner);
}

// Centred on the corner: a picture ending at (100, 50) gets the square from (96, 46) to (104, 54).
QRectF TEditionImagesTexte::PoigneeDessinee(int position) const
{
    const QRectF r = RectangleImage(position);
    if (r.isEmpty())
        return {};
    constexpr qreal demi = CotePoigneeDessinee / 2.0;
    return {r.right() - demi, r.bottom() - demi, static_cast<qreal>(CotePoigneeDessinee),
            static_cast<qreal>(CotePoigneeDessinee)};
}

void TEditionImagesTexte::DessinerSelection(QPainter& peintre) const
{
    if (!Actif || editeur_->isReadOnly())
        return;
    const int selection = ImageSelectionnee();
    if (selection < 0)
        return;
    const QRectF image = RectangleImage(selection);
    if (image.isEmpty())
        return;
    peintre.save();
    peintre.setRenderHint(QPainter::Antialiasing, false);
    // The frame just outside the picture, dotted black on white.
    const QRectF cadre = image.adjusted(-1, -1, 0, 0);
    peintre.setBrush(Qt::NoBrush);
    peintre.setPen(QPen(Qt::white, 1));
    peintre.drawRect(cadre);
    peintre.setPen(QPen(Qt::black, 1, Qt::DotLine));
    peintre.drawRect(cadre);
    // The handle: black, edged in white so that it shows on a dark picture.
    const QRectF poignee = PoigneeDessinee(selection);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(Qt::white);
    peintre.drawRect(poignee);
    peintre.setBrush(Qt::black);
    peintre.drawRect(poignee.adjusted(1, 1, -1, -1));
    peintre.restore();
}

// Start and end are used rather than anchor and position, so a picture selected backwards counts
// too. An empty selection, or one longer than a character, gives -1.
int TEditionImagesTexte::ImageSelectionnee() const
{
    const QTextCursor c = editeur_->textCursor();
    if (c.selectionEnd() - c.selectionStart() != 1)
        return -1;
    return EstImage(editeur_->document(), c.selectionStart()) ? c.selectionStart() : -1;
}

// A side missing from the format is derived from the natural ratio: a 400 x 300 picture with only
// a width of 200 is shown 150 high.
QSizeF TEditionImagesTexte::TailleAffichee(const QTextImageFormat& format) const
{
    const bool largeur = format.hasProperty(QTextFormat::ImageWidth);
    const bool hauteur = format.hasProperty(QTextFormat::ImageHeight);
    if (largeur && hauteur)
        return {format.width(), format.height()};
    const QVariant ressource = editeur_->document()->resource(QTextDocument::ImageResource, QUrl(format.name()));
    QSizeF naturelle;
    if (ressource.userType() == QMetaType::QImage)
        naturelle = ressource.value<QImage>().size();
    else if (ressource.userType() == QMetaType::QPixmap)
        naturelle = ressource.value<QPixmap>().size();
    else if (ressource.userType() == QMetaType::QByteArray)
        naturelle = QImage::fromData(ressource.toByteArray()).size();
    // Reached when the resource is absent or cannot be decoded; it also keeps the divisions below
    // away from zero.
    if (naturelle.isEmpty())
        naturelle = QSizeF(16, 16);
    if (largeur)
        return {format.width(), format.width() * naturelle.height() / naturelle.width()};
    if (hauteur)
        return {format.height() * naturelle.width() / naturelle.height(), format.height()};
    return naturelle;
}

// Adds the block's place in the document to the line's place in the block, then takes off the
// scrolling. The result holds only until the next scroll or layout change, so callers ask again
// each time.
QRectF TEditionImagesTexte::RectangleImage(int position) const
{
    QTextImageFormat format;
    QTextDocument* document = editeur_->document();
    if (!EstImage(document, position, &format))
        return {};
    const QTextBlock bloc = document->findBlock(position);
    const QTextLayout* mise = bloc.layout();
    if (mise == nullptr)
        return {};
    // The block's place in the document, frames (table cells) included;
    // asking for it lays the block out.
    const QRectF cadreBloc = document->documentLayout()->blockBoundingRect(bloc);
    // The layout counts its positions from the start of the block, not of the document.
    const int relative = position - bloc.position();
    const QTextLine ligne = mise->lineForTextPosition(relative);
    if (!ligne.isValid())
        return {};
    const QSizeF taille = TailleAffichee(format);
    const QPointF origine = cadreBloc.topLeft() - mise->boundingRect().topLeft() -
                            QPointF(editeur_->horizontalScrollBar()->value(), editeur_->verticalScrollBar()->value());
    // A picture stands on the line's base line.
    const qreal gauche = origine.x() + ligne.cursorToX(relative);
    const qreal bas = origine.y() + ligne.y() + ligne.ascent();
    return {gauche, bas - taille.height(), taille.width(), taille.height()};
}

// cursorForPosition gives the nearest gap between characters. For a picture at 7, a point on its
// left half gives 7 and one on its right half gives 8, so the position before is tried as well.
// The rectangle test then rejects points merely near a picture; position -1 yields an empty
// rectangle.
int TEditionImagesTexte::ImageEn(const QPointF& point) const
{
    const int position = editeur_->cursorForPosition(point.toPoint()).position();
    for (const int p : {position, position - 1})
        if (RectangleImage(p).contains(point))
            return p;
    return -1;
}

// The area that takes the mouse reaches TaillePoignee to each side of the corner, so it is wider
// than the drawn handle: for a corner at (100, 50) it runs from (92, 42) to (108, 58).
QRectF TEditionImagesTexte::Poignee(int position) const
{
    const QRectF r = RectangleImage(position);
    if (r.isEmpty())
        return {};
    return {r.right() - TaillePoignee, r.bottom() - TaillePoignee, TaillePoignee * 2.0, TaillePoignee * 2.0};
}

// Selects exactly one character, the form that ImageSelectionnee recognises. The position must
// already be known to hold a picture.
void TEditionImagesTexte::Selectionner(int position)
{
    QTextCursor c(editeur_->document());
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    editeur_->setTextCursor(c);
}

// `cible` is a gap between characters; the gaps just before and just after the picture would leave
// it in place, so they are ignored.
void TEditionImagesTexte::Deplacer(int position, int cible)
{
    QTextImageFormat format;
    if (!EstImage(editeur_->document(), position, &format) || cible == position || cible == position + 1)
        return;
    QTextCursor c(editeur_->document());
    // Removal and insertion form one edit block, so that a single undo reverses the move.
    c.beginEditBlock();
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // Removing the picture shifts what follows it by one: from 3 to 10 it arrives at 9, from 3 to
    // 1 it arrives at 1.
    const int arrivee = cible > position ? cible - 1 : cible;
    c.setPosition(arrivee);
    c.insertImage(format);
    c.endEditBlock();
    Selectionner(arrivee);
}

bool TEditionImagesTexte::eventFilter(QObject* objet, QEvent* evenement)
{
    // Only mouse events are looked at: others come as well while the
    // editor is being destroyed.
    const QEvent::Type type = evenement->type();
    // Handled before the test on Actif, because the layer must keep covering the viewport outside
    // editing too.
    if (type == QEvent::Resize && objet == vue_ && calque_) {
        calque_->setGeometry(editeur_->viewport()->rect());
        return QObject::eventFilter(objet, evenement);
    }
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) ||
        objet != vue_ || !Actif || editeur_->isReadOnly())
        return QObject::eventFilter(objet, evenement);
    switch (type) {
    case QEvent::MouseButtonPress: {
        auto* souris = static_cast<QMouseEvent*>(evenement);
        if (souris->button() != Qt::LeftButton)
            break;
        const QPointF p = souris->position();
        const int selection = ImageSelectionnee();
        // The handle is tested before the pictures, since it overlaps the corner of its own
        // picture and a press there must not start a move.
        if (selection >= 0 && Poignee(selection).contains(p)) {
            geste_ = Geste::Redimension;
            position_ = selection;
            depart_ = p;
            tailleDepart_ = RectangleImage(selection).size();
            return true;
        }
        const int image = ImageEn(p);
        if (image < 0) {
            geste_ = Geste::Aucun;
            break;
        }
        Selectionner(image);
        geste_ = Geste::Deplacement;
        position_ = image;
        depart_ = p;
        deplace_ = false;
        // The press is kept from the editor, which therefore would not take the focus by itself;
        // the keys acting on the selection need it.
        editeur_->setFocus();
        return true;
    }
    case QEvent::MouseMove: {
        auto* souris = static_cast<QMouseEvent*>(evenement);
        const QPointF p = souris->position();
        if (geste_ == Geste::Redimension && (souris->buttons() & Qt::LeftButton)) {
            // The larger of the two stretches, so that the corner follows
            // the mouse in one direction at least.
            const qreal w0 = std::max(tailleDepart_.width(), 1.0);
            const qreal h0 = std::max(tailleDepart_.height(), 1.0);
            qreal echelle = std::max((w0 + p.x() - depart_.x()) / w0, (h0 + p.y() - depart_.y()) / h0);
            // Neither side may fall below CoteMin: from 200 x 100 the scale stops at 4 / 100 =
            // 0.04, giving 8 x 4. Above that, a mouse moved by (20, 30) gives max(1.1, 1.3), so
            // 260 x 130.
            echelle = std::max({echelle, CoteMin / w0, CoteMin / h0});
            QTextImageFormat format;
            if (!EstImage(editeur_->document(), position_, &format))
                return true;
            // Computed from the size at the press, not from the last one, so rounding does not
            // build up during the drag.
            format.setWidth(std::round(w0 * echelle));
            format.setHeight(std::round(h0 * echelle));
            QTextCursor c(editeur_->document());
            c.setPosition(position_);
            c.setPosition(position_ + 1, QTextCursor::KeepAnchor);
            c.setCharFormat(format);
            Selectionner(position_);
            return true;
        }
        if (geste_ == Geste::Deplacement && (souris->buttons() & Qt::LeftButton)) {
            // Once the threshold is passed the gesture stays a move, even if the mouse comes back
            // to its start.
            if ((p - depart_).manhattanLength() >= QApplication::startDragDistance())
                deplace_ = true;
            return true;
        }
        const int selection = ImageSelectionnee();
        if (selection >= 0 && Poignee(selection).contains(p))
            editeur_->viewport()->setCursor(Qt::SizeFDiagCursor);
        else
            editeur_->viewport()->unsetCursor();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* souris = static_cast<QMouseEvent*>(evenement);
        if (souris->button() != Qt::LeftButton || geste_ == Geste::Aucun)
            break;
        // The gesture is ended before Deplacer changes the document and the selection.
        const Geste geste = geste_;
        geste_ = Geste::Aucun;
        // A press and release without enough movement leaves the picture simply selected.
        if (geste == Geste::Deplacement && deplace_)
            Deplacer(position_, editeur_->cursorForPosition(souris->position().toPoint()).position());
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(objet, evenement);
}
