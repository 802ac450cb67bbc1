/*
 * Lets the user edit a short text in a field laid over a widget, and returns only when the entry
 * is over. Saisir runs a nested event loop while Entree filters the field's events; finir records
 * the outcome and stops that loop. entreeOuverte points to the entry on Saisir's stack, so that
 * EnCours and Terminer can reach it from code run inside the loop, and it limits the program to
 * one entry at a time.
 */
#include "shell/SaisieEnPlace.h"

#include "shell/TexteQt.h"

#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>

namespace {

struct Entree;
Entree* entreeOuverte = nullptr;

struct Entree : QObject {
    QEventLoop boucle;
    QLineEdit* champ = nullptr;
    bool valide = false;
    bool fini = false;

    // The first outcome stands: a focus loss that follows Escape, for instance when the field is
    // deleted, must not turn the cancellation into an acceptance.
    void finir(bool valider)
    {
        if (fini)
            return;
        fini = true;
        valide = valider;
        boucle.quit();
    }

    bool eventFilter(QObject* objet, QEvent* e) override
    {
        if (objet == champ && e->type() == QEvent::KeyPress) {
            const int touche = static_cast<QKeyEvent*>(e)->key();
            if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
                finir(true);
                return true;
            }
            if (touche == Qt::Key_Escape) {
                finir(false);
                return true;
            }
        }
        // Leaving the field accepts the text. The event is not swallowed, so the field still
        // handles its own focus loss.
        if (objet == champ && e->type() == QEvent::FocusOut)
            finir(true);
        return false;
    }
};

} // namespace

bool TSaisieEnPlace::Saisir(QWidget* controle, const QRect& rectangle, std::string& texte, int longueurMax,
                            Genre genre)
{
    if (entreeOuverte || !controle)
        return false;
    Entree entree;
    // The widget owns the field and may destroy it during the loop; the pointer then becomes null,
    // the text reads as empty and the delete does nothing.
    QPointer<QLineEdit> champ = new QLineEdit(controle);
    entree.champ = champ;
    champ->setFrame(false);
    champ->setGeometry(rectangle);
    champ->setMaxLength(longueurMax);
    champ->setAlignment(Qt::AlignCenter);
    if (genre == Genre::Chiffres)
        champ->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), champ));
    champ->setText(VersQString(texte));
    champ->selectAll();
    champ->installEventFilter(&entree);
    champ->show();
    champ->setFocus();
    entreeOuverte = &entree;
    entree.boucle.exec();
    entreeOuverte = nullptr;
    const QString saisi = champ ? champ->text() : QString();
    delete champ.data();
    // An empty entry counts as a cancellation: texte keeps its former value.
    if (!entree.valide || saisi.isEmpty())
        return false;
    texte = DepuisQString(saisi);
    return true;
}

bool TSaisieEnPlace::EnCours() { return entreeOuverte != nullptr; }

bool TSaisieEnPlace::Terminer(bool annuler)
{
    if (!entreeOuverte)
        return false;
    // Only asks the loop to stop; EnCours stays true until control is back in Saisir.
    entreeOuverte->finir(!annuler);
    return true;
}
