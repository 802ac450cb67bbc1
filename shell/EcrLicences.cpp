/*
 * Login window that collects a user code and a password and hands them to the session, whose state
 * change carries the login on. Each showing empties the fields, refreshes the planning's name and,
 * through ActiverFenetrePrincipale when it is set, disables the main window until this one hides.
 * The event filter on the four controls handles Enter, Escape and the change to capitals.
 * Validating stores the entries and then sets LoginSaisi; cancelling stops the network client and
 * sets SuspendreRechercheControleur.
 */
#include "shell/EcrLicences.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "shell/NetClient.h"
#include "shell/SaisieEnPlace.h"
#include "shell/SessionClient.h"
#include "shell/TexteQt.h"
#include "ui/OLbsSkinData.h"
#include "ui/UtilitairesCouleur.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

class TPanneauPlanning : public QWidget, public TOLSkinnableControle {
public:
    explicit TPanneauPlanning(QWidget* parent) : QWidget(parent), TOLSkinnableControle(this) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Nuance3 of the form's colour set, with a border of 6.
        const TOLbsSkinData* skin = SkinDataPourPeindre();
        const TJeuxCouleurs& jeu = skin ? skin->SkinJeuxCouleurs() : JeuCouleursGris();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(VersQColor(jeu.Nuance3));
        // The inset of 3 on each side lets the form's colour show around the panel: 206 by 53 is
        // drawn as 200 by 47.
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 8, 8);
    }
};

} // namespace

std::string TexteNomPlanning(std::int32_t numeroPlanning, const std::string& nomHote)
{
    std::string nom = NomProfilServeur(static_cast<std::uint32_t>(numeroPlanning));
    if (nom.empty() || numeroPlanning == 0)
        nom = "???";
    return nom + " - " + nomHote;
}

TEcranLicence::TEcranLicence(TSessionClient& session, TFicheNetClient* netClient, QWidget* parent)
    : QWidget(parent, Qt::Dialog), TOLSkinnableControle(this), session_(session), netClient_(netClient)
{
    setFont(QFont("Arial", 9));
    setWindowModality(Qt::NonModal);
    // Without a client the number is 0, which BtnValiderClick takes as a reason to send nothing.
    NumeroPlanning = [this] { return netClient_ ? netClient_->NumeroPlanning() : 0; };
    PanelFondInfoPlanning = new TPanneauPlanning(this);
    PanelFondInfoPlanning->setGeometry(0, 0, 206, 53);
    LabelTitrePlanning = new QLabel(PanelFondInfoPlanning);
    LabelTitrePlanning->setGeometry(10, 7, 186, 18);
    LabelNomPlanning = new QLabel(PanelFondInfoPlanning);
    LabelNomPlanning->setGeometry(10, 25, 186, 20);
    QFont gras = font();
    gras.setBold(true);
    LabelNomPlanning->setFont(gras);
    LabelUtilisateur = new QLabel(this);
    LabelUtilisateur->setGeometry(35, 60, 137, 16);
    EditLogin = new QLineEdit(this);
    EditLogin->setGeometry(35, 77, 137, 23);
    // The same limit as the cut to three characters in BtnValiderClick.
    EditLogin->setMaxLength(3);
    LabelMotDePasse = new QLabel(this);
    LabelMotDePasse->setGeometry(35, 106, 137, 16);
    EditMotDePasse = new QLineEdit(this);
    EditMotDePasse->setGeometry(35, 123, 137, 23);
    EditMotDePasse->setEchoMode(QLineEdit::Password);
    BtnValider = new QPushButton(this);
    BtnValider->setGeometry(206 - 75 - 1, 208 - 25 - 6, 75, 25);
    BtnValider->setDefault(false);
    BtnAnnuler = new QPushButton(this);
    // Works out to x = 2 and a width of 128, so the button covers 2 to 129 and touches BtnValider,
    // which starts at 130.
    BtnAnnuler->setGeometry(206 - 75 - 1 - 129 + 1, 208 - 25 - 6, 129 - 1, 25);
    setTabOrder(EditLogin, EditMotDePasse);
    setTabOrder(EditMotDePasse, BtnValider);
    setTabOrder(BtnValider, BtnAnnuler);

    CodeSaisi.clear();
    setWindowTitle(TexteCleQ("EcrLicencesTitreFenetre"));
    LabelTitrePlanning->setText(TexteCleQ("EcrLicencesLicencesTitrePlanning"));
    LabelUtilisateur->setText(TexteCleQ("EcrLicencesUtilisateur"));
    LabelMotDePasse->setText(TexteCleQ("EcrLicencesMotDePasse"));
    BtnValider->setText(TexteCleQ("SupConstValider"));
    BtnAnnuler->setText(TexteCleQ("SupConstAnnuler1"));

    connect(BtnValider, &QPushButton::clicked, this, [this] { BtnValiderClick(); });
    connect(BtnAnnuler, &QPushButton::clicked, this, [this] { BtnAnnulerClick(); });
    // Key events go to the control that has the focus, so the filter must sit on each of them for
    // Enter and Escape to work everywhere.
    for (QObject* o : {static_cast<QObject*>(EditLogin), static_cast<QObject*>(EditMotDePasse),
                       static_cast<QObject*>(BtnValider), static_cast<QObject*>(BtnAnnuler)})
        o->installEventFilter(this);
    setFixedSize(206, 208);
}

void TEcranLicence::SetCaptionBtnAnnuler(std::uint8_t genre)
{
    // A value other than 0 or 1 leaves the caption as it is.
    if (genre == 0)
        BtnAnnuler->setText(TexteCleQ("SupConstAnnuler1"));
    else if (genre == 1)
        BtnAnnuler->setText(TexteCleQ("EcrLicencesChangerDePlanning"));
}

void TEcranLicence::paintEvent(QPaintEvent*)
{
    const TOLbsSkinData* skin = SkinDataPourPeindre();
    const TJeuxCouleurs& jeu = skin ? skin->SkinJeuxCouleurs() : JeuCouleursGris();
    QPainter p(this);
    p.fillRect(rect(), VersQColor(jeu.Nuance1));
}

void TEcranLicence::showEvent(QShowEvent* e)
{
    if (ActiverFenetrePrincipale)
        ActiverFenetrePrincipale(false);
    // Read at each showing, because the planning or the host may have changed since the last one.
    const std::string nom = TexteNomPlanning(NumeroPlanning(), netClient_ ? netClient_->NomHote : std::string());
    LabelNomPlanning->setText(VersQString(nom));
    // Gives the whole name when the 186 pixel label cuts it.
    LabelNomPlanning->setToolTip(LabelNomPlanning->text());
    setFixedSize(206, 208);
    CodeSaisi.clear();
    // The password of an earlier attempt must not remain, either in the member or in the field
    // below.
    MotDePasseSaisi.clear();
    EditLogin->setText(VersQString(CodeSaisi));
    EditMotDePasse->setText(VersQString(MotDePasseSaisi));
    setEnabled(true);
    // BtnValiderClick disables the button, and showing the window again is what makes a new
    // attempt possible.
    BtnValider->setEnabled(true);
    QWidget::showEvent(e);
    EditLogin->setFocus();
}

void TEcranLicence::hideEvent(QHideEvent* e)
{
    if (ActiverFenetrePrincipale)
        ActiverFenetrePrincipale(true);
    QWidget::hideEvent(e);
}

void TEcranLicence::closeEvent(QCloseEvent* e)
{
    // Closed by the person (the title's cross): as the cancel button.
    if (!fermeture_)
        BtnAnnulerClick();
    QWidget::closeEvent(e);
}

bool TEcranLicence::eventFilter(QObject* objet, QEvent* e)
{
    // The event is not consumed: the field still gets its own focus handling from the return at
    // the end.
    if (e->type() == QEvent::FocusOut && (objet == EditLogin || objet == EditMotDePasse)) {
        auto* champ = static_cast<QLineEdit*>(objet);
        champ->setText(champ->text().toUpper());
    }
    if (e->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(e)->key();
        // From the login field it takes three presses to validate: to the password, to the button,
        // then the click. Returning true keeps the key from being handled a second time.
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            if (objet == EditLogin)
                EditMotDePasse->setFocus();
            else if (objet == EditMotDePasse)
                BtnValider->setFocus();
            else if (objet == BtnValider)
                BtnValider->click();
            else if (objet == BtnAnnuler)
                BtnAnnuler->click();
            return true;
        }
        if (touche == Qt::Key_Escape) {
            BtnAnnuler->click();
            return true;
        }
    }
    // A click is only emitted on release, so an in-place entry still open is ended before the
    // button's action runs.
    if (e->type() == QEvent::MouseButtonPress && (objet == BtnValider || objet == BtnAnnuler))
        TSaisieEnPlace::Terminer(false);
    return QWidget::eventFilter(objet, e);
}

void TEcranLicence::BtnValiderClick()
{
    // Forgetting comes before the new values are stored, so that it cannot erase what was just
    // typed.
    session_.OublierLogin();
    session_.NumeroPlanningCourant = NumeroPlanning();
    // Repeats the change made on leaving a field, for the case where the field still has the
    // focus.
    EditLogin->setText(EditLogin->text().toUpper());
    EditMotDePasse->setText(EditMotDePasse->text().toUpper());
    // With no planning the button stays enabled and the session's state does not change.
    if (session_.NumeroPlanningCourant == 0)
        return;
    // Prevents a second login while this one is under way.
    BtnValider->setEnabled(false);
    session_.BaseRecue = false;
    const std::string code = DepuisQString(EditLogin->text()).substr(0, 3);
    CodeSaisi = code;
    MotDePasseSaisi = DepuisQString(EditMotDePasse->text());
    session_.CodeUtilisateurCourant = code;
    DefinirCodeUtilisateurCourant(code);
    session_.CodeUtilisateur = code;
    session_.MotDePasse = MotDePasseSaisi;
    // Last, so that whatever reacts to this state finds the code, the password and BaseRecue
    // already set.
    session_.SetEtatClient(LoginSaisi);
}

void TEcranLicence::BtnAnnulerClick()
{
    // The client is stopped before the state changes; without a client only the state changes.
    if (netClient_)
        netClient_->DesactiverClient();
    session_.SetEtatClient(SuspendreRechercheControleur);
}
