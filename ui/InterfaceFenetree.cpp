/*
 * Routes the user-interface service to skinned dialogs and a waiting window when a QApplication
 * exists, and otherwise falls back on the headless behaviour; the service methods check this at
 * each call. The skin data and PatienceGlobale are shared by the whole process, so DefinirSkinData
 * serves windows made later as well as the existing one. A progress runs through
 * DebuterProgression, AvancerProgression and TerminerProgression, which share the last percent
 * shown to limit how often events run.
 */
#include "ui/InterfaceFenetree.h"

#include "localisation/Traduction.h"
#include "ui/ChampsSaisie.h"
#include "ui/OLMessagesAvecDelai.h"
#include "ui/OLPatience.h"
#include "ui/SkinsApplicationQZ.h"

#include <QApplication>
#include <QWidget>

namespace {

// False with no application object as well as with a plain QCoreApplication, since qobject_cast of
// null gives null.
bool fenetree() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Returns a reference to the one stored pointer, so that DefinirSkinData can assign through it.
TOLbsSkinData*& skinDataService()
{
    static TOLbsSkinData* s = nullptr;
    return s;
}

void creerPatienceGlobale()
{
    // The window is made once and takes the skin known at that moment; the default skin stands in
    // when none has been set.
    if (!PatienceGlobale)
        PatienceGlobale = new TOLSkinPatience(nullptr, TexteCle("SupFichierChargementEnCours"),
                                              OLPOPourcentageProgression,
                                              skinDataService() ? skinDataService() : DonneesSkinParDefaut());
}

} // namespace

void TInterfaceFenetree::traiterEvenements()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

int TInterfaceFenetree::AfficherMessage(bool Interactif, const std::string& Texte, const std::string& Titre,
                                        TypeGenreMessage Genre, TypeBoutonsMessage Boutons, TFenetre Controle,
                                        bool Immediat)
{
    if (!fenetree())
        return TInterfaceSansFenetre::AfficherMessage(Interactif, Texte, Titre, Genre, Boutons, Controle, Immediat);
    return AfficherMessageSkinee(Interactif, Texte, Titre, Genre, Boutons, static_cast<QWidget*>(Controle), Immediat);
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
    // ReponseSansUtilisateur is left out because here a user gives the answer.
    return AfficherMessageSkinee(true, Texte, Titre, GMConfirmation, Boutons, nullptr, true);
}

void TInterfaceFenetree::ExecuterAvecPatience(const std::string& Texte, const TMethodePatience& Methode)
{
    if (!fenetree()) {
        TInterfaceSansFenetre::ExecuterAvecPatience(Texte, Methode);
        return;
    }
    ExecuterAvecPatienceSkinee(Texte, [&] {
        // Pending events such as painting run first, because Methode then holds the thread until
        // it returns.
        traiterEvenements();
        if (Methode)
            Methode();
    });
}

void TInterfaceFenetree::DebuterProgression(const std::string& Texte)
{
    if (!fenetree()) {
        TInterfaceSansFenetre::DebuterProgression(Texte);
        return;
    }
    creerPatienceGlobale();
    DebuterProgressionFenetree(nullptr, Texte);
    // -1 differs from the 0 percent of a start, so the first advance lets events run even when
    // nothing is done yet.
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
    creerPatienceGlobale();
    AvancerProgressionFenetree(Texte, Valeur, Maximum, Creer);
    // The product is made in 64 bits: a Valeur of 30000000 times 100 would overflow an int. A
    // Maximum of zero or less counts as 0 percent instead of dividing by it.
    const int pourcent = Maximum > 0 ? static_cast<int>(static_cast<long long>(Valeur) * 100 / Maximum) : 0;
    // Steps within one percent skip the costly event run: with a Maximum of 1000, values 10 to 19
    // all give 1. An empty text means no new text and leaves the remembered one in place.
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
    dernierPourcent_ = -1;
}

bool TInterfaceFenetree::SaisieEnCours()
{
    if (!fenetree())
        return TInterfaceSansFenetre::SaisieEnCours();
    return TestSaisieEnCours && TestSaisieEnCours();
}

bool TInterfaceFenetree::TerminerSaisie(bool annuler)
{
    if (!fenetree())
        return TInterfaceSansFenetre::TerminerSaisie(annuler);
    return TerminerSaisieChamps(annuler);
}

bool TInterfaceFenetree::FermerAutresFenetres(TFenetre aGarder)
{
    if (!fenetree())
        return false;
    bool fermee = false;
    // Hidden windows are passed over and do not count in the answer; a null aGarder spares none.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != static_cast<QWidget*>(aGarder) && w->isVisible()) {
            w->close();
            fermee = true;
        }
    return fermee;
}

void TInterfaceFenetree::DefinirSkinData(TOLbsSkinData* skinData)
{
    skinDataService() = skinData;
    DefinirSkinDataMessagesSkinee(skinData);
    DefinirSkinDataPatience(skinData);
    // creerPatienceGlobale gives the skin only at creation, so a window that already exists must
    // be told.
    if (PatienceGlobale)
        PatienceGlobale->SetOLSkinData(skinData);
}

void InstallerInterfaceFenetree()
{
    // Static because the service is handed over by address and must outlive this call.
    static TInterfaceFenetree service;
    if (!fenetree())
        return;
    InstallerInterfaceUtilisateur(&service);
    static QCoreApplication* relie = nullptr;
    // relie remembers the application object already connected, so repeated calls do not stack up
    // connections. Freeing at aboutToQuit removes the widgets while the application object they
    // need still exists.
    if (relie != qApp) {
        relie = qApp;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { LibererFenetresInterface(); });
    }
}

void LibererFenetresInterface()
{
    delete PatienceGlobale;
    // Null again, so that a second call deletes nothing and a later progress can make a new
    // window.
    PatienceGlobale = nullptr;
    TOLCustomMessage::ViderMessagesDifferes();
}
