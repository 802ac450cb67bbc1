// TEcranClientNouveau: the windowed program's main window. It shows the
// state of the connection and the open planning, follows the client state
// of the session (tabs and texts by state), hosts the settings screens as
// displays of its tabs, locks itself when no user is identified or after
// 180 seconds without input, asks for the user's rights before an
// administration screen opens, and carries the web service's commands
// (start or stop, the service unit of the planning).
//
// The tabs and their displays: PLANGS (ACCES, LISTE), UTLS (LST_UTIL,
// LST_PRF_UTIL, AFF_UTL), PRM_CNX (LISTE: the connection settings),
// PRM_PUB (PUB_WEB_COMMUNIC: the web-service settings, shown once the base
// is loaded). Only tabs whose screen exists in this program make a frame.
// The tab control shows them as the work group "PRNCP": a click on a tab or
// a display button asks AutoriserAffichage, then makes that screen.
//
// Main thread only.
#pragma once

#include "dataclient/ControleurActiviteUtilisateur.h"
#include "shell/EtatClient.h"
#include "ui/style/OLSkinnable.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class TAffichage;
class TEcranLicence;
class TGroupeDeTravailQZ;
class TOLbsSkinButton;
class TOLbsSkinEdit;
class TOLbsSkinGauge;
class TOLControleOngletsEtAffichages;
class TOLFlatBoutonImage;
class TOLMainMenu;
class TOLSkinPanelArrondi;
class TFicheNetClient;
class TFicheSvcWPrincipal;
class TOLbsSkinData;
class TSessionClient;
class IServiceWebPilote;

class TEcranClientNouveau : public QWidget, public TOLSkinnableControle {
    Q_OBJECT
public:
    // What the window works with. Only the session is required; the
    // others may be null (tests).
    struct TLiens {
        TSessionClient* Session = nullptr;
        TFicheNetClient* NetClient = nullptr;
        TFicheSvcWPrincipal* ModuleSvcW = nullptr;
        IServiceWebPilote* ServiceWeb = nullptr;
        std::function<std::string()> NomFichierBase;
        bool ModeService = false;
        // The application's skin data 0 (screens) and 1 (forms); without
        // them the window makes its own in the first two colour sets.
        TOLbsSkinData* Skin0 = nullptr;
        TOLbsSkinData* Skin1 = nullptr;
    };

    // Creation puts the client state to 2.
    explicit TEcranClientNouveau(const TLiens& liens);
    ~TEcranClientNouveau() override;

    // ---- The client state ----
    // Refresh of the window for the current state (each change of state).
    void ActualiserEcran();
    void ActualiserTitre();
    // The tabs by state, after each step of the state driver.
    void AjusterOnglets();
    std::string TexteEtat;

    // ---- Tabs and displays ----
    bool AfficherOnglet(const std::string& onglet, const std::string& affichage, bool force, bool toujours);
    bool AfficherOngletParDefaut();
    bool ReafficherOngletCourant();
    void ActualiserFrameCourante();
    bool OngletVisible(const std::string& onglet) const;
    std::string OngletCourant() const;
    std::string AffichageCourant() const;
    QWidget* FrameCourante() const { return frameCourante_; }

    // ---- User and lock ----
    void SetUtilisateurConnecte(const std::string& code);
    bool VerifierDroits(bool administrateur, bool memoriserCode, bool sansReaffichage);
    void SetVerrouille(bool v);
    bool Verrouille() const { return verrouille_; }
    void SetVerrouillageAuto(bool v);
    bool VerrouillageAuto() const { return verrouillageAuto_; }
    void BoutonVerrouClick();

    // ---- Web service ----
    // The login check that guards the web-service commands (asks only when
    // the caller set DemanderLogin just before). `commande`, what the login
    // allows, runs once the login is kept: from the unlock dialog's Valider
    // click itself, which may come under a nested wait (see
    // TPasswordDlgSkinee::AuValider).
    bool VerifierLogin(bool verrouillerCode, const std::function<void()>& commande = {});
    void cmdActiverDesactiverClick();
    void ActualiserMenusServiceNT();
    // The service unit of the planning: shown, with its state (the
    // commands of the service menu).
    void CmdEnregistrerServiceNTClick();
    void CmdDesenregistrerServiceNTClick();
    // Every service unit of the product: which would be removed and how
    // (nothing is removed from here); refused when running as a service.
    void CmdDesenregistrerServicesNTQZClick();
    // The desktop shortcut of the planning open.
    void CmdCreerRaccourciClick();

    // ---- Plannings ----
    void BtnOuvrirPlanningClick();
    bool FermerPlanning();
    // Switches the program to the planning of that number (a server
    // profile): refused while the web service runs; a planning open is
    // closed after a confirmation; then the planning current in the
    // server-profile table is connected to.
    void ChoisirPlanning(std::int32_t numero);
    // Connects to the current server profile when its base is in service
    // (its port and address become the data client's), else says so.
    void ConnecterPlanningSelectionne();

    // The identification form, the inactivity controller and the planning
    // picker (set by the application; may be null or empty; without a
    // picker the window opens the program's own next to itself).
    TEcranLicence* Licence = nullptr;
    TControleurActiviteUtilisateur* Controleur = nullptr;
    std::function<std::int32_t()> SelectionnerPlanning;
    // The waiting window of the connection: centred across the window, in
    // its lower part, below the middle of the screen where the messages
    // open, so that a message on the connection (a refused connection, a
    // wrong address) neither hides it nor is hidden by it. A message hides
    // it while it shows; it comes back after one while the connection is
    // still being opened.
    void AfficherAttente(bool visible);
    QWidget* FichePatience() const { return fichePatience_.get(); }

    // Opens a folder in the desktop's file manager; false when nothing
    // could be started (tests replace it).
    static std::function<bool(const QString& dossier)>& OuvrirDossier();
    // The folder of the example files, beside the program.
    static QString DossierExemples();

    // The skin data of the screens (0) and of the forms (1).
    TOLbsSkinData* SkinData(int numero) const;

    // Components.
    TOLMainMenu* MenuClient;
    QWidget* PanelClient;
    TOLSkinPanelArrondi* PanelTitre;
    QLabel* LabelTitrePlanning;
    QLabel* LabelTitreBase;
    QLabel* LabelNomPlanning;
    QLabel* LabelSaisie;
    TOLbsSkinEdit* LabelNomBase;
    TOLbsSkinGauge* OLbsSkinGaugeSaisieEnAttente;
    TOLbsSkinButton* BtnOuvrirPlanning;
    TOLbsSkinButton* BtnMettreEnServiceBase;
    QLabel* LabelTitre;
    TOLControleOngletsEtAffichages* ControleOnglets;
    TOLFlatBoutonImage* BoutonVerrou;
    TOLSkinPanelArrondi* PanelContainer;
    TOLSkinPanelArrondi* SkinPanelArrondi;
    QLabel* ImageAccueil;
    QAction* CmdOuvrirPlanning;
    QAction* Activerleserveur1;
    QAction* CmdCreerRaccourci;
    QAction* CmdEnregistrerServiceNT;
    QAction* CmdDesenregistrerServiceNT;
    QAction* CmdDesenregistrerServicesNTQZ;
    QAction* CmdQuitter;
    QAction* CmdActiverDesactiverVerrouillageAuto;
    QAction* CmdFichierExemple;
    QAction* CmdAppelSvcW;
    QAction* CmdAPropos;

    // The displays' permission (an open entry, rights, the web service's
    // login). Behind the lock every screen asks for the password:
    // `parUtilisateur` when the person asked for the screen (a tab or a
    // display button), who is then asked for it; the window's own changes
    // are refused until the window is unlocked.
    bool AutoriserAffichage(const std::string& onglet, const std::string& affichage, bool parUtilisateur = false);
    // Locked while connected: no screen shows until a user is identified
    // (the login, or the password asked by the lock or a screen).
    bool DerriereLeVerrou() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // The keyboard goes only where the user can see it: a window given back
    // the activation with no control of its own in focus (the first
    // activation, or its control gone meanwhile) keeps the focus itself,
    // and a control hidden while in focus (a screen taken off, an in-place
    // entry ended) hands it to its nearest container still shown that takes
    // the focus, else to the window. Left to the toolkit, both would hand
    // it to the first control of the window's chain, the button that closes
    // the planning, where Return and Space would act on it unseen.
    bool event(QEvent* e) override;
    bool focusNextPrevChild(bool suivant) override;

private:
    struct Affichage {
        std::string Nom, CleCaption, CleBulle;
        std::function<QWidget*(QWidget* parent)> CreerFrame;
    };
    struct Onglet {
        std::string Nom, CleCaption;
        bool Visible = true;
        std::vector<Affichage> Affichages;
        std::size_t Courant = 0;
    };
    int indexOnglet(const std::string& nom) const;
    void creerGroupeDeTravail();
    // A display made current on the tab control by the user.
    void controleOngletsAffichageActivate(TAffichage* affichage);
    void activerAffichage(std::size_t onglet, std::size_t affichage);
    // Takes the current screen off the window at once; it is freed later
    // (platform::MessageLoop::releaseLater), or with the window.
    void libererFrame();
    void actualiserOnglets();
    void serveurDemarreOuArrete();
    // A command that ends the publication (the planning closed, the
    // program quit), once its login is kept: the web service stops at once
    // (its call in flight is answered once its processing ends, as at any
    // stop). With no call in flight, false: the caller ends at once.
    // Otherwise `fin` runs once that call has been answered and its
    // processing has unwound, if the window is still in the state of the
    // stop (etatDuClic); true. Until then the stop is the operator's (see
    // TSessionClient::PlanningServiceArrete): a base read again in between
    // leaves the service stopped, and so does the end it drops.
    bool arreterAvantFin(std::function<void()> fin);
    // The gate of the modal windows (platform::MessageLoop::setModalGate):
    // while the web service runs or a call is in flight, a window a command
    // asks for does not open when it would run its loop above a wait for
    // the data server (a call's request, the base's closing before a
    // reload), holding the call, or the reload, and the calls behind it
    // until it closes; nor while the base is read again (a window opened
    // then holds the reading until it closes). The command is given again once the
    // wait is over, if the window is still in the state of the click
    // (etatDuClic), or once the base is loaded; the title says a window
    // waits meanwhile. False: the window opens.
    bool differerFenetre(const std::function<void()>& commande);
    void redonnerApresAttentes(const std::function<void()>& commande, std::uint64_t clic);
    // The program's end once the window may close: an open entry is
    // cancelled and the program goes on (false); otherwise it quits, the
    // web service stopped and the other windows closed at once.
    bool quitter();
    // Quitter while a list's change awaits the data server's answer: the
    // quit waits for it (true), within the web service's stop limit.
    bool attendreModificationsAvantFin();
    void suivreModificationsAvantFin();
    bool quitterApresModifications_ = false;
    // When the stop's limit ends that wait (hh:nn:ss), said by the title;
    // that second on the steady clock, which the end holds to (see
    // quitter).
    std::string finQuitter_;
    std::optional<std::chrono::steady_clock::time_point> finAnnoncee_;
    void verrouiller();
    void deverrouiller();
    void definirDelai(std::uint32_t secondes);
    // A message (texts by key) that describes a state: while the state
    // lasts (`etatEnCours`), it stays; once it has ended, the refresh of
    // the window closes it.
    void messageDEtat(const std::string& cleTexte, const std::string& cleTitre, std::function<bool()> etatEnCours);
    // The state's text of the title, as the client state and the web
    // service say it now.
    std::string texteEtat() const;
    // The title band says texteEtat.
    void afficherTexteEtat();
    // A click whose handler asks first (the unlock dialog, a confirmation)
    // runs a loop of its own, in which the state it was made in may end:
    // the data server lost or started again, the login refused, the base
    // read again, the web service stopped or started, the window locked.
    // What asks notes the state before it asks (VerifierLogin and
    // VerifierDroits answer no, the picker and the confirmation of
    // ChoisirPlanning are dropped) and the command acts only if it is
    // still that one once it has its answer; otherwise the click is
    // dropped, and the window already says the state that came.
    std::uint64_t etatDuClic() const { return changementsEtat_; }
    bool memeEtat(std::uint64_t clic) const { return clic == changementsEtat_; }

    TLiens liens_;
    TSessionClient& session_;
    std::unique_ptr<TOLbsSkinData> propres0_, propres1_;
    TOLbsSkinData* skin0_;
    TOLbsSkinData* skin1_;
    std::vector<Onglet> onglets_;
    // The work group "PRNCP" the tab control shows: one tab per entry of
    // onglets_, one display per entry of its displays, in the same order.
    std::unique_ptr<TGroupeDeTravailQZ> groupe_;
    int courant_ = -1;
    QWidget* frameCourante_ = nullptr;
    // The screen shown when the base began to be read again, kept once it
    // is loaded if it is still the one shown.
    QPointer<QWidget> ecranAvantRechargement_;
    // Screens taken off the window, hidden, waiting to be freed.
    std::vector<QPointer<QWidget>> framesRetirees_;
    bool gardeTitre_ = false;
    bool gardeAffichage_ = false;
    bool affichageForce_ = false;
    bool verrouille_ = true;
    bool verrouillageAuto_ = true;
    std::unique_ptr<QWidget> fichePatience_;
    // Hides it under the messages, and shows it again after them while the
    // connection is still being opened (watches the application while the
    // wait lasts).
    QObject* finAttente_ = nullptr;
    bool attenteDemandee_ = false;
    // The message of a state on screen, and whether its state lasts.
    QPointer<QWidget> messageEtat_;
    std::function<bool()> etatDuMessage_;
    std::function<void()> surDemarre_, surArrete_;
    // Counts the changes of state a click's handler does not act across
    // (etatDuClic): each client state, each start or stop of the web
    // service, each lock. An unlock is none: it is what the handler asks.
    std::uint64_t changementsEtat_ = 0;
    // The commands whose window waits for the end of the call in flight
    // (differerFenetre); the title says so while any does.
    int fenetresDifferees_ = 0;
    // Those asked for while the base is read again, given again once it
    // is loaded.
    std::vector<std::function<void()>> apresChargement_;
};

// The action on inactivity: an open entry is cancelled, the other windows
// close, the main window locks, the control stops until it is unlocked.
class TControleurActiviteUtilisateurServiceWeb : public TControleurActiviteUtilisateur {
public:
    explicit TControleurActiviteUtilisateurServiceWeb(TEcranClientNouveau& fenetre) : fenetre_(fenetre) {}
    void TraiterDelaiEcoule() override;

private:
    TEcranClientNouveau& fenetre_;
};

// The inactivity delay of the main window, in seconds.
constexpr std::uint32_t DelaiVerrouillageSecondes = 180;

// The service unit of the planning open (the application's service names):
// where it goes, its text, the commands that install it and its state; and
// its state alone.
std::string TexteUniteService();
std::string TexteEtatService();
// Every service unit of the product ("QZ" in its description): for each its
// state and files, then the commands that remove them all.
std::string TexteSuppressionServices();

// The pictures of the lock button, drawn (closed or open padlock, 24 x 24).
QImage ImageVerrou(bool ferme);

// Registers the main window's pictures under their resource names: the
// lock button's strips "VerrouillerApplication" (unlocked) and
// "VerrouillerApplicationDeverrouiller" (locked), and the display buttons'
// strips "AffichageConnexionAuPlanning", "AffichageListe",
// "AffichageProfilAutorisation", "AffichageAffectation" and
// "AffichageParametres" (five 18 x 18 frames each).
void DeclarerImagesFenetrePrincipale();
