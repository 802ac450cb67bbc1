/*
 * Offers key presses that reach a window to its controls that implement IToucheDialogue, and keeps
 * a modal result on the window. SurveillerTouchesDialogue puts one event filter on the window; the
 * filter hands key presses to DiffuserToucheDialogue, which asks the controls in turn until one
 * answers true. The caption functions read the "&" marks, so that a typed character can be
 * compared with an accelerator. The modal result is held in a dynamic property of the window.
 */
#include "ui/base/ToucheDialogue.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

const char* const kNomFiltre = "TFiltreToucheDialogue";
const char* const kProprieteModalResult = "ModalResult";

class TFiltreToucheDialogue : public QObject {
public:
    explicit TFiltreToucheDialogue(QWidget* fenetre) : QObject(fenetre), fenetre_(fenetre)
    {
        setObjectName(kNomFiltre);
        fenetre->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        if (objet == fenetre_ && evenement->type() == QEvent::KeyPress)
            return DiffuserToucheDialogue(fenetre_, static_cast<QKeyEvent&>(*evenement));
        return false;
    }

private:
    QPointer<QWidget> fenetre_;
};

} // namespace

void SurveillerTouchesDialogue(QWidget* controle)
{
    if (!controle)
        return;
    QWidget* fenetre = controle->window();
    // A control with no parent yet is its own window, so nothing is installed until a later call.
    if (!fenetre || fenetre == controle)
        return;
    // A second filter would offer an unhandled key to the same controls twice.
    if (!fenetre->findChild<QObject*>(kNomFiltre, Qt::FindDirectChildrenOnly))
        new TFiltreToucheDialogue(fenetre);
}

bool DiffuserToucheDialogue(QWidget* fenetre, const QKeyEvent& evenement)
{
    if (!fenetre)
        return false;
    // The search goes down into child windows too; the window() tests below leave their controls
    // out.
    const QList<QWidget*> controles = fenetre->findChildren<QWidget*>();
    const int touche = evenement.key();
    if (touche == Qt::Key_Return || touche == Qt::Key_Enter || touche == Qt::Key_Escape) {
        for (QWidget* w : controles)
            if (auto* t = dynamic_cast<IToucheDialogue*>(w); t && w->window() == fenetre)
                if (t->ToucheDialogue(touche, evenement.modifiers()))
                    return true;
        return false;
    }
    const QString texte = evenement.text();
    if (texte.isEmpty() || !texte.at(0).isPrint())
        return false;
    for (QWidget* w : controles)
        if (auto* t = dynamic_cast<IToucheDialogue*>(w); t && w->window() == fenetre)
            if (t->CaractereDialogue(texte.at(0)))
                return true;
    return false;
}

QChar Accelerateur(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        // In "A && &Bon" the pair is skipped whole, so its second "&" does not mark the space
        // after it; the result is 'B'.
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return caption.at(i + 1);
    }
    return QChar();
}

QString TexteSansAccelerateur(const QString& caption)
{
    QString texte;
    texte.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        else if (caption.at(i) == u'&')
            continue;
        texte.append(caption.at(i));
    }
    return texte;
}

bool EstAccelerateur(QChar caractere, const QString& caption)
{
    const QChar a = Accelerateur(caption);
    // Without the null test, a null character would match a caption that has no accelerator.
    return !a.isNull() && a.toUpper() == caractere.toUpper();
}

void DefinirModalResult(QWidget* controle, int resultat)
{
    if (!controle)
        return;
    QWidget* fenetre = controle->window();
    // Stored before done(), so code that runs as the dialog closes can already read it.
    fenetre->setProperty(kProprieteModalResult, resultat);
    if (resultat != 0)
        if (auto* dialogue = qobject_cast<QDialog*>(fenetre))
            dialogue->done(resultat);
}

int ModalResultFenetre(const QWidget* fenetre)
{
    return fenetre ? fenetre->property(kProprieteModalResult).toInt() : 0;
}
