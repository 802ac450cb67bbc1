/*
 * Gives the program's user interface service its windowed behaviour: messages, questions, waiting
 * windows, progress and the closing of forms. Nearly every method first asks fenetree() and falls
 * back on TInterfaceSansFenetre when no QApplication runs, so one service object suits both cases.
 * Long work runs on the calling thread, so traiterEvenements is called at chosen moments to let
 * the waiting window paint. The skin data and the main window are kept in function-local statics,
 * and PatienceGlobale is created on first use and freed when the application quits.
 */
#include "ui/service/InterfaceFenetree.h"

#include "localisation/Traduction.h"
#include "ui/base/ToucheDialogue.h"
#include "ui/dialogues/OLMessagesAvecDelai.h"
#include "ui/dialogues/OLPatience.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/style/SkinsApplicationQZ.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace {

// False without an application object too, and for a QCoreApplication or QGuiApplication, with
// which widgets cannot be created.
bool fenetree() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The QPointer becomes null by itself when the window is destroyed, so callers must expect null.
QPointer<QWidget>& fenetrePrincipale()
{
    static QPointer<QWidget> f;
    return f;
}

// The program's forms, as opposed to its menus, hints and splash windows.
bool estFiche(const QWidget* w)
{
    const Qt::WindowType genre = w->windowType();
    return genre != Qt::Popup && genre != Qt::ToolTip && genre != Qt::SplashScreen && genre != Qt::Desktop;
}

// Serves QWidget and QWindow alike. All three steps are queued and run in this order, so the
// target sees Escape before it is closed. Nothing happens before control returns to the event
// loop, and Qt drops the requests if the target is destroyed first. Qt deletes the posted events,
// which must therefore come from new.
template <typename T>
void posterEchapEtFermeture(T* cible)
{
    QCoreApplication::postEvent(cible, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(cible, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    QMetaObject::invokeMethod(cible, [cible] { cible->close(); }, Qt::QueuedConnection);
}

// Returns a reference to the pointer so that DefinirSkinData can assign it; null until then.
TOLbsSkinData*& skinDataService()
{
    static TOLbsSkinData* s = nullptr;
    return s;
}

void creerPatienceGlobale()
{
    // An existing window is reused. The default skin serves when none has been set yet.
    if (!PatienceGlobale)
        PatienceGlobale = new TOLSkinPatience(nullptr, TexteCle("SupFichierChargementEnCours"),
                                              OLPOPourcentageProgression,
                                              skinDataService() ? skinDataService() : DonneesSkinParDefaut());
}

} // namespace

void TInterfaceFenetree::traiterEvenements()
{
    // Paints and timers go through, but clicks and keys stay queued and sockets are left unread,
    // so the operator cannot start another action in the middle of the work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

int TInterfaceFenetree::AfficherMessage(bool Interactif, const std::string& Texte, const std::string& Titre,
                                        TypeGenreMessage Genre, TypeBoutonsMessage Boutons, TFenetre Controle,
                                        bool Immediat)
{
    if (!fenetree())
        return TInterfaceSansFenetre::AfficherMessage(Interactif, Texte, Titre, Genre, Boutons, Controle, Immediat);
    // The cast checks nothing: Controle must be null or really point to a QWidget.
    return AfficherMessageSkinee(Interactif, Texte, Titre, Genre, Boutons, static_cast<QWidget*>(Controle), Immediat);
}

int TInterfaceFenetree::AfficherMessageDuProgramme(const std::string& Texte, const std::string& Titre,
                                                   TypeGenreMessage Genre, TypeBoutonsMessage Boutons)
{
    if (!fenetree())
        return TInterfaceSansFenetre::AfficherMessageDuProgramme(Texte, Titre, Genre, Boutons);
    // Written to the journal too, as without windows: the program's end
    // may close it before the operator has read it.
    TInterfaceSansFenetre::AfficherMessage(true, Texte, Titre, Genre, Boutons, nullptr, true);
    return AfficherMessageSkinee(true, Texte, Titre, Genre, Boutons, nullptr, true, true);
}

void TInterfaceFenetree::AfficherMessageAvecDelai(const std::string& Texte, const std::string& Titre, int Delai,
                                                  TypeGenreMessage Genre, TypeBoutonsMessage Boutons, bool Immediat)
{
    if (!fenetree()) {
        TInterfaceSansFenetre::AfficherMessageAvecDelai(Texte, Titre, Delai, Genre, Boutons, Immediat);
        return;
    }
    AfficherMessageAvecDelaiSkinee(Texte, Titre, Delai, Genre, Boutons, Immediat);
}

int TInterfaceFenetree::PoserQuestion(const std::string& Texte, const std::string& Titre, TypeBoutonsMessage Boutons,
                                      int ReponseSansUtilisateur)
{
    if (!fenetree())
        return TInterfaceSansFenetre::PoserQuestion(Texte, Titre, Boutons, ReponseSansUtilisateur);
    // ReponseSansUtilisateur serves only without windows; here the operator's answer is returned.
    return AfficherMessageSkinee(true, Texte, Titre, GMConfirmation, Boutons, nullptr, true);
}

void TInterfaceFenetree::ExecuterAvecPatience(const std::string& Texte, const TMethodePatience& Methode)
{
    if (!fenetree()) {
        TInterfaceSansFenetre::ExecuterAvecPatience(Texte, Methode);
        return;
    }
    // Captures by reference, so the lambda must have run before this method returns.
    ExecuterAvecPatienceSkinee(Texte, [&] {
        traiterEvenements();
        if (Methode)
            Methode();
    });
}

// Wraps the work so that pending paints are handled just before it starts. The result keeps a
// reference to travail, not a copy: use it within the call it is passed to and never store it. An
// empty travail is accepted.
TMethodePatience TInterfaceFenetree::peinte(const TMethodePatience& travail)
{
    return [this, &travail] {
        traiterEvenements();
        if (travail)
            travail();
    };
}

void TInterfaceFenetree::ExecuterProcedureAvecPatience(const std::string& Texte, const TMethodePatience& Procedure)
{
    // Below, the leading :: selects the free function of the same name. Without it the method
    // would call itself without end.
    if (!fenetree())
        return TInterfaceSansFenetre::ExecuterProcedureAvecPatience(Texte, Procedure);
    ::ExecuterProcedureAvecPatience(Texte, peinte(Procedure));
}

void TInterfaceFenetree::ExecuterAvecPatience2(const std::string& Texte, const TMethodePatience& Procedure)
{
    if (!fenetree())
        return TInterfaceSansFenetre::ExecuterAvecPatience2(Texte, Procedure);
    ::ExecuterAvecPatience2(Texte, peinte(Procedure));
}

void TInterfaceFenetree::ExecuterProcedureParametreAvecPatience(const std::string& Texte,
                                                                const TMethodeParametrePatience& Procedure,
                                                                int Parametre)
{
    if (!fenetree())
        return TInterfaceSansFenetre::ExecuterProcedureParametreAvecPatience(Texte, Procedure, Parametre);
    ::ExecuterProcedureParametreAvecPatience(
        Texte,
        [&](int p) {
            // The parameter used is the one handed back by the free function, not the captured
            // one.
            traiterEvenements();
            if (Procedure)
                Procedure(p);
        },
        Parametre);
}

void TInterfaceFenetree::ExecuterMethodeAvecPatience(const std::string& Texte, const TMethodePatience& Methode)
{
    if (!fenetree())
        return TInterfaceSansFenetre::ExecuterMethodeAvecPatience(Texte, Methode);
    ::ExecuterMethodeAvecPatience(Texte, peinte(Methode));
}

void TInterfaceFenetree::ExecuterMethodeParametreAvecPatience(const std::string& Texte, int Parametre,
                                                              const TMethodeParametrePatience& Methode)
{
    // The parameter comes before the method here, the reverse of
    // ExecuterProcedureParametreAvecPatience.
    if (!fenetree())
        return TInterfaceSansFenetre::ExecuterMethodeParametreAvecPatience(Texte, Parametre, Methode);
    ::ExecuterMethodeParametreAvecPatience(Texte, Parametre, [&](int p) {
        traiterEvenements();
        if (Methode)
            Methode(p);
    });
}

void TInterfaceFenetree::RepeterProcedureAvecPatience(const std::string& Texte, const TMethodePatience& Procedure,
                                                      std::uint32_t Nombre)
{
    if (!fenetree())
        return TInterfaceSansFenetre::RepeterProcedureAvecPatience(Texte, Procedure, Nombre);
    // The window is painted before the first repetition and before each
    // one that shows a new count.
    std::uint32_t n = Nombre;
    ::RepeterProcedureAvecPatience(
        Texte,
        [&] {
            // n counts down the repetitions left. For 25 repetitions, events are handled at 25, 20
            // and 10: three times rather than 25.
            if (n == Nombre || n % 10 == 0)
                traiterEvenements();
            // Decremented even when Procedure is empty, to stay in step with the repetitions.
            --n;
            if (Procedure)
                Procedure();
        },
        Nombre);
}

void TInterfaceFenetree::RepeterMethodeAvecPatience(const std::string& Texte, std::uint32_t Nombre,
                                                    const TMethodePatience& Methode)
{
    if (!fenetree())
        return TInterfaceSansFenetre::RepeterMethodeAvecPatience(Texte, Nombre, Methode);
    // Goes through the method above, with its last two arguments swapped, and so shares its
    // painting rhythm.
    RepeterProcedureAvecPatience(Texte, Methode, Nombre);
}

void TInterfaceFenetree::ExecuterAvecProgression(const std::string& Texte, const TMethodePatience& Procedure,
                                                 bool AvecValeur, bool AvecInterruption)
{
    if (!fenetree())
        return TInterfaceSansFenetre::ExecuterAvecProgression(Texte, Procedure, AvecValeur, AvecInterruption);
    ::ExecuterAvecProgression(Texte, peinte(Procedure), AvecValeur, AvecInterruption);
}

void TInterfaceFenetree::DebuterProgression(const std::string& Texte)
{
    if (!fenetree()) {
        TInterfaceSansFenetre::DebuterProgression(Texte);
        return;
    }
    // The window must exist before the progress is started on it.
    creerPatienceGlobale();
    DebuterProgressionFenetree(nullptr, Texte);
    // No percentage from 0 to 100 equals -1, so the first advance is sure to handle events.
    dernierPourcent_ = -1;
    dernierTexte_ = Texte;
    traiterEvenements();
}

void TInterfaceFenetree::AvancerProgression(const std::string& Texte, int Valeur, int Maximum, bool Creer)
{
    if (!fenetree()) {
        TInterfaceSansFenetre::AvancerProgression(Texte, Valeur, Maximum, Creer);
        return;
    }
    // Repeated here because progress may be advanced without DebuterProgression having been
    // called.
    creerPatienceGlobale();
    AvancerProgressionFenetree(Texte, Valeur, Maximum, Creer);
    // Computed in 64 bits: Valeur * 100 would overflow an int from 21,474,837 on. 50,000,000 out
    // of 80,000,000 gives 62. A zero or negative maximum counts as 0 percent.
    const int pourcent = Maximum > 0 ? static_cast<int>(static_cast<long long>(Valeur) * 100 / Maximum) : 0;
    // The window receives every step, but events are handled only when the percentage or a
    // non-empty text changes. Counting from 1 to 10,000 does so for about a hundred steps instead
    // of all of them.
    if (pourcent != dernierPourcent_ || (!Texte.empty() && Texte != dernierTexte_)) {
        dernierPourcent_ = pourcent;
        if (!Texte.empty())
            dernierTexte_ = Texte;
        traiterEvenements();
    }
}

void TInterfaceFenetree::TerminerProgression()
{
    if (!fenetree())
        return;
    TerminerProgressionFenetree();
    // The next progress then starts afresh; PatienceGlobale itself is kept for reuse.
    dernierPourcent_ = -1;
}

bool TInterfaceFenetree::SaisieEnCours()
{
    if (!fenetree())
        return TInterfaceSansFenetre::SaisieEnCours();
    // With no test installed, no input is considered to be in progress.
    return TestSaisieEnCours && TestSaisieEnCours();
}

bool TInterfaceFenetree::TerminerSaisie(bool annuler)
{
    if (!fenetree())
        return TInterfaceSansFenetre::TerminerSaisie(annuler);
    return TerminerSaisieChamps(annuler);
}

// Works in three passes: forms are cancelled directly, the remaining visible widgets are sent
// Escape and a close, then so are windows without a widget. The result says whether anything was
// asked to close, not that it has closed, since the posted requests run later.
bool TInterfaceFenetree::FermerAutresFenetres(TFenetre aGarder)
{
    if (!fenetree())
        return false;
    // Without an explicit window the main one is kept; if that is null too, the exception by name
    // below is the only one left.
    QWidget* garder = aGarder ? static_cast<QWidget*>(aGarder) : fenetrePrincipale().data();
    const auto laisser = [garder](const QWidget* w) {
        return w == garder || w->objectName() == QLatin1String("FicheProfile");
    };
    bool touche = false;
    QSet<const QWidget*> notees;
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    for (QWidget* w : fenetres) {
        if (!estFiche(w) || laisser(w))
            continue;
        // Hidden forms are skipped, except this one, which is cancelled even when not visible.
        if (!w->isVisible() && w->objectName() != QLatin1String("AttenteReponseServeur"))
            continue;
        // Noted so that the second pass does not also send Escape to a modal form, which is still
        // visible at that point.
        notees.insert(w);
        touche = true;
        const bool modale = w->isModal();
        DefinirModalResult(w, mrCancel);
        // A modal form is not hidden here; it has only received its cancel result.
        if (!modale)
            w->hide();
    }
    QSet<const QWindow*> fenetresDeWidgets;
    for (QWidget* w : fenetres) {
        // Recorded before the test below, so that kept windows are included. Otherwise the last
        // pass would take the main window's QWindow for one without a widget and close it.
        if (w->windowHandle())
            fenetresDeWidgets.insert(w->windowHandle());
        if (!w->isVisible() || laisser(w) || notees.contains(w))
            continue;
        posterEchapEtFermeture(w);
        touche = true;
    }
    // Windows of the program that belong to no widget.
    for (QWindow* f : QGuiApplication::topLevelWindows())
        if (f->isVisible() && !fenetresDeWidgets.contains(f)) {
            posterEchapEtFermeture(f);
            touche = true;
        }
    return touche;
}

void DefinirFenetrePrincipale(QWidget* fenetre)
{
    fenetrePrincipale() = fenetre;
}

QWidget* FenetrePrincipale()
{
    return fenetrePrincipale().data();
}

void TInterfaceFenetree::DefinirSkinData(TOLbsSkinData* skinData)
{
    // Remembered for a waiting window created later; one that already exists is updated below.
    skinDataService() = skinData;
    DefinirSkinDataMessagesSkinee(skinData);
    DefinirSkinDataPatience(skinData);
    if (PatienceGlobale)
        PatienceGlobale->SetOLSkinData(skinData);
}

void InstallerInterfaceFenetree()
{
    // Static because the installed pointer has to stay valid after this function returns.
    static TInterfaceFenetree service;
    if (!fenetree())
        return;
    InstallerInterfaceUtilisateur(&service);
    static QCoreApplication* relie = nullptr;
    // Connects once per application object, so repeated calls do not stack up the cleanup, while a
    // new QApplication gets its own connection.
    if (relie != qApp) {
        relie = qApp;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { LibererFenetresInterface(); });
    }
}

void LibererFenetresInterface()
{
    // Runs on aboutToQuit, while the QApplication still exists, as widgets must not outlive it.
    // Deleting null is harmless, and the reset lets creerPatienceGlobale build a new window
    // afterwards.
    delete PatienceGlobale;
    PatienceGlobale = nullptr;
    TOLCustomMessage::ViderMessagesDifferes();
}
