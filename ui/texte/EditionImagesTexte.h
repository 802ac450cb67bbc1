// Picture editing in a text editor, for the design mode of the document
// frames: a click on a picture selects it (Delete or Backspace then removes
// it, as any selection); dragging a selected picture moves it to where the
// mouse is let go; dragging the bottom-right corner of the selected picture
// resizes it, keeping its ratio. Elsewhere the editor keeps its own mouse
// handling. Works only while `Actif` is set and the editor is not read-only.
// The selected picture is drawn framed, with its resize handle (a black
// square edged in white) on its bottom-right corner, over the editor's
// text (a layer on the viewport that lets the mouse through).
//
// Geometry is in the editor's viewport coordinates. The editor must outlive
// this object (it is made a child of the editor). Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <cstdint>

class QPainter;
class QTextEdit;
class QTextImageFormat;

class TEditionImagesTexte : public QObject {
    Q_OBJECT
public:
    explicit TEditionImagesTexte(QTextEdit* editeur);

    bool Actif = false;

    // Side of the square, at the bottom-right corner of the selected
    // picture, that resizes it.
    static constexpr int TaillePoignee = 8;
    // The smallest side a picture is given.
    static constexpr qreal CoteMin = 4;
    // Side of the drawn handle, centred on the corner (inside the square
    // that resizes).
    static constexpr int CotePoigneeDessinee = 8;

    // The document position of the selected picture; -1 when none is.
    int ImageSelectionnee() const;
    // The picture at a document position, in viewport coordinates; empty
    // when there is no picture there.
    QRectF RectangleImage(int position) const;
    // The picture under a viewport point; -1 when none.
    int ImageEn(const QPointF& point) const;
    // The drawn handle of the picture at a document position, in viewport
    // coordinates; empty when there is no picture there.
    QRectF PoigneeDessinee(int position) const;
    // Draws the frame and the handle of the selected picture, when editing
    // (Actif, not read-only) and a picture is selected.
    void DessinerSelection(QPainter& peintre) const;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    enum class Geste : std::uint8_t { Aucun, Deplacement, Redimension };

    QSizeF TailleAffichee(const QTextImageFormat& format) const;
    QRectF Poignee(int position) const;
    void Selectionner(int position);
    void Deplacer(int position, int cible);

    QTextEdit* editeur_;
    QObject* vue_; // the editor's viewport
    // The layer on the viewport that draws the handle (gone with the
    // viewport).
    QPointer<QWidget> calque_;
    Geste geste_ = Geste::Aucun;
    int position_ = -1;
    QPointF depart_;
    QSizeF tailleDepart_;
    bool deplace_ = false;
};
