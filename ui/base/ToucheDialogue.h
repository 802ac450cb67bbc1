// The keys a window's focused control leaves to its window: Enter and
// Escape (dialog keys, answered by default and cancel buttons) and the
// accelerator letter of a caption (dialog characters). A control that
// answers them implements IToucheDialogue and calls
// SurveillerTouchesDialogue; a key press that reaches its window unhandled
// is then offered to every such control of the window, in the window's
// tree order, and the first one that answers true consumes it.
//
// The window's modal result: a button gives its own to its window on a
// click; a non-zero result ends a modal dialog with that result.
#pragma once

#include <QChar>
#include <QString>
#include <Qt>

class QKeyEvent;
class QWidget;

class IToucheDialogue {
public:
    virtual ~IToucheDialogue() = default;
    // Enter, Escape...: true when handled.
    virtual bool ToucheDialogue(int touche, Qt::KeyboardModifiers modificateurs) = 0;
    // A character typed and left by the focused control: true when handled.
    virtual bool CaractereDialogue(QChar caractere) = 0;
};

// Watches the control's window (again after each change of window).
void SurveillerTouchesDialogue(QWidget* controle);
// Offers a key press to the window's controls as above; true when one took it.
bool DiffuserToucheDialogue(QWidget* fenetre, const QKeyEvent& evenement);

// The accelerator of a caption ("&Oui" -> 'O'; "&&" is a plain "&"); a
// null character when there is none.
QChar Accelerateur(const QString& caption);
// The caption as shown ("&Oui" -> "Oui", "A && B" -> "A & B").
QString TexteSansAccelerateur(const QString& caption);
// True when the character is the caption's accelerator (case ignored).
bool EstAccelerateur(QChar caractere, const QString& caption);

// Stores the window's modal result; a non-zero one ends the window when it
// is a modal dialog (QDialog::done).
void DefinirModalResult(QWidget* controle, int resultat);
// The modal result last given to the window (0 when none).
int ModalResultFenetre(const QWidget* fenetre);
