/*
 * Runs an in-place entry as a blocking call. A Saisir routine creates the field, keeps it in a
 * file-level pointer, places it and pumps the message loop until EtatSaisie is no longer 0. Key
 * presses, loss of focus, exceptions and TerminerSaisieChamps end nothing themselves: they raise
 * flags, and the waiting routine reads them, copies the trimmed text out when it is validated and
 * not cancelled, then deletes the field. Creating a field resets the state, so this must come
 * before the wait.
 */
#include "ui/grille/ChampsSaisie.h"

#include "platform/CodePage.h"
#include "platform/MessageLoop.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

std::uint8_t EtatSaisie = 0;
bool (*TestSaisieEnCours)() = SaisieChampsEnCours;

namespace {

TChampsSaisieSimple* champSimple = nullptr;
TChampsSaisieNumerique* champNumerique = nullptr;

// The program's virtual-key codes for the keys the handlers look at.
int CodeTouche(int cle)
{
    switch (cle) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    // Letters and digits need no mapping, their Qt codes being the virtual-key codes already:
    // Qt::Key_A is 65.
    default: return cle;
    }
}

QString VersQt(const std::string& texte)
{
    return QString::fromStdString(platform::windows1252ToUtf8(texte));
}

std::string DepuisQt(const QString& texte)
{
    return platform::utf8ToWindows1252(texte.toStdString());
}

// Swaps the loop's exception handler for the time of an entry: an error
// ends the entry and is then shown as before.
class EchangeGestionnaire {
public:
    EchangeGestionnaire() : precedent_(platform::MessageLoop::exceptionHandler())
    {
        auto precedent = precedent_;
        platform::MessageLoop::setExceptionHandler([precedent](std::exception_ptr e) {
            // The flag goes up before the error is handed on, so the wait ends whatever the
            // earlier handler does, even if it throws.
            EtatSaisie |= SaisieEnErreur;
            if (precedent)
                precedent(e);
            else {
                // With no earlier handler, this one is taken out first so that handleException
                // does not come back into it.
                platform::MessageLoop::setExceptionHandler({});
                platform::MessageLoop::handleException(e);
            }
        });
    }
    ~EchangeGestionnaire() { platform::MessageLoop::setExceptionHandler(precedent_); }
    EchangeGestionnaire(const EchangeGestionnaire&) = delete;
    EchangeGestionnaire& operator=(const EchangeGestionnaire&) = delete;

private:
    platform::MessageLoop::ExceptionHandler precedent_;
};

void Attendre()
{
    // Any bit ends the wait, whether validation, cancellation or error; the callers sort them out
    // afterwards.
    platform::MessageLoop::runUntil([] { return EtatSaisie != 0; }, -1);
}

} // namespace

bool ValiderSurRetour(int touche, Qt::KeyboardModifiers, bool, bool, TypeToucheDeValidation& validation)
{
    if (touche != 13)
        return false;
    validation = TypeToucheDeValidation::tvRetour;
    return true;
}

// CodeTouche gives 9 for Tab and Backtab alike and the modifiers are not looked at, so both
// directions answer tvTabulationAvant.
bool ValiderSurRetourOuTabulation(int touche, Qt::KeyboardModifiers, bool, bool, TypeToucheDeValidation& validation)
{
    if (touche == 9) {
        validation = TypeToucheDeValidation::tvTabulationAvant;
        return true;
    }
    if (touche == 13) {
        validation = TypeToucheDeValidation::tvRetour;
        return true;
    }
    return false;
}

TChampsSaisieSimple::TChampsSaisieSimple(QWidget* parent) : QLineEdit(parent)
{
    // A flag left from the previous entry would make Attendre return at once.
    EtatSaisie = 0;
    hide();
    setFrame(false);
}

TChampsSaisieSimple::~TChampsSaisieSimple()
{
    if (champSimple == this)
        champSimple = nullptr;
}

// Works on the flags alone. With VideAnnule a text of spaces counts as empty, since it is trimmed
// first; a validated end adds 1 + 8 + 16 = 25.
void TChampsSaisieSimple::TerminerChamp(bool valider)
{
    if (!valider)
        EtatSaisie |= SaisieAnnulee;
    else if (VideAnnule && text().trimmed().isEmpty())
        EtatSaisie |= SaisieAnnulee;
    else
        EtatSaisie |= SaisieValidee | SaisieParTouche | SaisieQuittee;
}

void TChampsSaisieSimple::PlacerChamp(const QRect& r)
{
    if (r.isEmpty()) {
        hide();
        return;
    }
    // A rectangle of 80 by 20 gives a field of 79 by 19, so its last column and row of pixels stay
    // uncovered; the floor of 1 keeps a one-pixel rectangle usable.
    setGeometry(r.left(), r.top(), std::max(r.width() - 1, 1), std::max(r.height() - 1, 1));
    setTextMargins(2, 0, 0, 0);
    show();
    update();
    // Focus comes after show, and focusInEvent then applies the selection option.
    setFocus(Qt::OtherFocusReason);
}

bool TChampsSaisieSimple::Consulter(QKeyEvent* e)
{
    // With a selection both caret tests are false, so a key function that ends the entry at an
    // edge lets the arrow collapse the selection instead. In an empty text both are true.
    const bool sansSelection = !hasSelectedText();
    TypeToucheDeValidation touche = ToucheValidation;
    if (!GestionTouches(CodeTouche(e->key()), e->modifiers(), sansSelection && cursorPosition() == 0,
                        sansSelection && cursorPosition() == text().size(), touche))
        return false;
    ToucheValidation = touche;
    return true;
}

bool TChampsSaisieSimple::event(QEvent* e)
{
    // QWidget::event would use Tab to move the focus before keyPressEvent saw it, so the key
    // function is asked here first. A refused Tab takes the normal way.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            const TypeToucheDeValidation avant = ToucheValidation;
            const bool accepte = Consulter(k);
            // keyPressEvent asks the key function again and must start from the earlier key. The
            // function thus runs twice for an accepted Tab and has to answer the same both times.
            ToucheValidation = avant;
            if (accepte) {
                keyPressEvent(k);
                return true;
            }
        }
    }
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            // Accepting the override makes Escape arrive as a key press instead of firing a
            // shortcut of the window.
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TChampsSaisieSimple::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        EtatSaisie |= SaisieAnnulee;
        e->accept();
        return;
    }
    const TypeToucheDeValidation avant = ToucheValidation;
    if (Consulter(e)) {
        // An accepted key on an empty text is swallowed when empty means cancelled: the entry
        // stays open and the earlier key is put back.
        if (VideAnnule && text().isEmpty())
            ToucheValidation = avant;
        else
            EtatSaisie |= SaisieValidee | SaisieParTouche;
        e->accept();
        return;
    }
    // Return still validates when the key function refuses it, but without SaisieParTouche and
    // with ToucheValidation unchanged.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (!VideAnnule || !text().isEmpty())
            EtatSaisie |= SaisieValidee;
        e->accept();
        return;
    }
    if (FiltrerCaractere(e))
        return;
    QLineEdit::keyPressEvent(e);
}

bool TChampsSaisieSimple::FiltrerCaractere(QKeyEvent*)
{
    return false;
}

void TChampsSaisieSimple::focusInEvent(QFocusEvent* e)
{
    // The base class may select text itself according to the focus reason, so the option is
    // applied after it.
    QLineEdit::focusInEvent(e);
    if (SelectionnerTout)
        selectAll();
    else
        deselect();
}

void TChampsSaisieSimple::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A state of 0 means the user left the field, which ends the entry here. Hiding the field
    // after an end comes here too and must not overwrite how it ended.
    if (EtatSaisie == 0) {
        if (VideAnnule && text().trimmed().isEmpty())
            EtatSaisie |= SaisieAnnulee;
        else
            EtatSaisie |= SaisieValidee | SaisieParTouche | SaisieQuittee;
    } else if ((EtatSaisie & SaisieQuittee) && VideAnnule && text().trimmed().isEmpty()) {
        // Assigned, not added: an entry ended from outside with 25 becomes a plain cancellation,
        // 2, when its text is empty.
        EtatSaisie = SaisieAnnulee;
    }
    // The loop may be asleep; it has to wake to test the state again.
    platform::MessageLoop::wakeUp();
}

TChampsSaisieNumerique::TChampsSaisieNumerique(QWidget* parent) : TChampsSaisieSimple(parent) {}

TChampsSaisieNumerique::~TChampsSaisieNumerique()
{
    if (champNumerique == this)
        champNumerique = nullptr;
}

bool TChampsSaisieNumerique::FiltrerCaractere(QKeyEvent* e)
{
    if (e->text() == QLatin1String("-") && !NombresNegatifs) {
        e->accept();
        return true;
    }
    if (e->text() == QLatin1String(".")) {
        // insert replaces the selection as a typed character would; the original "." goes no
        // further.
        insert(QStringLiteral(","));
        e->accept();
        return true;
    }
    return false;
}

TChampsSaisieSimple* ChampSaisieSimpleOuvert()
{
    return champSimple;
}

TChampsSaisieNumerique* ChampSaisieNumeriqueOuvert()
{
    return champNumerique;
}

bool SaisieChampsEnCours()
{
    return (champSimple && champSimple->isVisible()) || (champNumerique && champNumerique->isVisible());
}

bool TerminerSaisieChamps(bool annuler)
{
    // An entry whose field no longer shows (its screen hidden) still runs
    // its loop: nothing but this can end it, since no key reaches the field.
    if (!TestSaisieEnCours() && !champSimple && !champNumerique)
        return false;
    // Cancelling gives 1 + 2 = 3, and the routines let SaisieAnnulee win over SaisieValidee.
    EtatSaisie |= SaisieValidee;
    if (annuler)
        EtatSaisie |= SaisieAnnulee;
    else
        EtatSaisie |= SaisieParTouche | SaisieQuittee;
    platform::MessageLoop::wakeUp();
    return true;
}

// touche is written however the entry ends, texte only on validation, so the caller keeps its old
// text after a cancellation or an error.
bool SaisirTexteSurZone(QWidget* support, const QFont& police, const QRect& rectangle, int longueurMax,
                        bool selectionnerTout, bool videAnnule, TypeGestionTouches gestion,
                        TypeToucheDeValidation& touche, std::string& texte, bool motDePasse)
{
    auto* champ = new TChampsSaisieSimple(support);
    champSimple = champ;
    champ->setFont(police);
    QPalette palette = champ->palette();
    palette.setColor(QPalette::Text, Qt::black);
    champ->setPalette(palette);
    // The limit is set before the text, so an initial text that is too long is cut: 0 allows 1
    // character, 1000 allows 255.
    champ->setMaxLength(std::clamp(longueurMax, 1, 255));
    champ->setText(VersQt(texte));
    champ->setCursorPosition(0);
    champ->SelectionnerTout = selectionnerTout;
    champ->VideAnnule = videAnnule;
    champ->GestionTouches = gestion ? gestion : ValiderSurRetour;
    if (motDePasse)
        champ->setEchoMode(QLineEdit::Password);
    bool resultat = false;
    {
        EchangeGestionnaire echange;
        champ->PlacerChamp(rectangle);
        Attendre();
    }
    touche = champ->ToucheValidation;
    // The field is not hidden before this test, so an end from outside may not have passed through
    // focusOutEvent; its rule for empty texts is applied here.
    if (!motDePasse && (EtatSaisie & SaisieQuittee) && videAnnule && champ->text().trimmed().isEmpty())
        EtatSaisie = SaisieAnnulee;
    if (!(EtatSaisie & SaisieAnnulee) && (EtatSaisie & SaisieValidee)) {
        texte = DepuisQt(champ->text().trimmed());
        resultat = true;
    }
    if (motDePasse)
        champ->hide();
    champSimple = nullptr;
    delete champ;
    return resultat;
}

bool SaisirTexte(QWidget* controle, int, const QRect& rectangle, int longueurMax, bool selectionnerTout,
                 bool videAnnule, bool avecBord, TypeGestionTouches gestion, TypeToucheDeValidation& touche,
                 std::string& texte)
{
    // This only raises flags. The other entry's routine is still waiting further down the call
    // stack and can finish only once this call has returned.
    if (TerminerSaisieChamps(false))
        return false;
    auto* champ = new TChampsSaisieSimple(controle);
    champSimple = champ;
    champ->setFrame(avecBord);
    champ->setMaxLength(std::clamp(longueurMax, 1, 255));
    champ->setText(VersQt(texte));
    champ->setCursorPosition(0);
    champ->SelectionnerTout = selectionnerTout;
    champ->VideAnnule = videAnnule;
    champ->GestionTouches = gestion ? gestion : ValiderSurRetour;
    {
        EchangeGestionnaire echange;
        champ->PlacerChamp(rectangle);
        Attendre();
        // Hiding before the flags are read lets focusOutEvent turn a validated empty text into a
        // cancellation.
        champ->hide();
    }
    touche = champ->ToucheValidation;
    bool resultat = false;
    if (!(EtatSaisie & SaisieAnnulee) && (EtatSaisie & SaisieValidee)) {
        texte = DepuisQt(champ->text().trimmed());
        resultat = true;
    }
    champSimple = nullptr;
    delete champ;
    return resultat;
}

bool SaisirNombre(QWidget* controle, int, const QRect& rectangle, const std::string& masque, bool,
                  bool selectionnerTout, bool videAnnule, TypeGestionTouches gestion, TypeToucheDeValidation& touche,
                  std::string& texte, bool nombresNegatifs)
{
    if (TerminerSaisieChamps(false))
        return false;
    auto* champ = new TChampsSaisieNumerique(controle);
    champNumerique = champ;
    // The mask is set before the text so that the text is laid into it.
    if (!masque.empty())
        champ->setInputMask(VersQt(masque));
    champ->SelectionnerTout = selectionnerTout;
    champ->setText(VersQt(texte));
    champ->VideAnnule = videAnnule;
    champ->NombresNegatifs = nombresNegatifs;
    champ->GestionTouches = gestion ? gestion : ValiderSurRetour;
    {
        EchangeGestionnaire echange;
        champ->PlacerChamp(rectangle);
        // focusInEvent has just deselected when SelectionnerTout is false; a number starts
        // selected in either case.
        champ->selectAll();
        Attendre();
        champ->hide();
    }
    touche = champ->ToucheValidation;
    bool resultat = false;
    if (!(EtatSaisie & SaisieAnnulee) && (EtatSaisie & SaisieValidee)) {
        // The program's decimal separator is always ",".
        texte = DepuisQt(champ->text().trimmed());
        resultat = true;
    }
    champNumerique = nullptr;
    delete champ;
    return resultat;
}
