/*
 * Runs the login form over a state machine it does not own: validating copies the code and
 * password into the session and then moves the client state to LoginSaisi, while cancelling
 * deactivates the net client and moves it to SuspendreRechercheControleur. Each showing starts
 * with empty fields and disables the main window through a callback, and hiding enables it again.
 * Montrer postpones the showing while a menu or modal window is in front, using an event filter
 * and a destroyed connection to learn when to try again. After a refusal, ReprendreApresRefus
 * makes the same form usable without emptying the code.
 */
#include "shell/fenetres/EcrLicences.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "shell/NetClient.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/SaisieEnPlace.h"
#include "shell/fenetres/TexteQt.h"
#include "ui/controles/OLSkinPanelArrondi.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

std::string TexteNomPlanning(std::int32_t numeroPlanning, const std::string& nomHote)
{
    std::string nom = NomProfilServeur(static_cast<std::uint32_t>(numeroPlanning));
    if (nom.empty() || numeroPlanning == 0)
        nom = "???";
    return nom + " - " + nomHote;
}

TEcranLicence::TEcranLicence(TSessionClient& session, TFicheNetClient* netClient, QWidget* parent)
    : TOLSkinFormArrondie(parent), session_(session), netClient_(netClient)
{
    setFont(QFont("Arial", 9));
    setWindowModality(Qt::NonModal);
    SetAide(false);
    SetConfiguration(false);
    SetFermer(true);
    OnBoutonFermerTitreClick = [this] { close(); };
    SetClientWidth(206);
    SetClientHeight(208);
    // Without a net client the number is 0, the value on which BtnValiderClick stops before
    // touching the login. The member can be replaced, so the form reads the number through it and
    // not from netClient_.
    NumeroPlanning = [this] { return netClient_ ? netClient_->NumeroPlanning() : 0; };
    const QPoint o = contentsRect().topLeft();
    // The planning's band, its border 6 wide.
    PanelFondInfoPlanning = new TOLSkinPanelArrondi(this);
    PanelFondInfoPlanning->setGeometry(o.x() + 6, o.y() + 6, 206 - 12, 53 - 6);
    LabelTitrePlanning = new QLabel(PanelFondInfoPlanning);
    LabelTitrePlanning->setGeometry(4, 1, 186, 18);
    LabelNomPlanning = new QLabel(PanelFondInfoPlanning);
    LabelNomPlanning->setGeometry(4, 19, 186, 20);
    QFont gras = font();
    gras.setBold(true);
    LabelNomPlanning->setFont(gras);
    LabelUtilisateur = new QLabel(this);
    LabelUtilisateur->setGeometry(o.x() + 35, o.y() + 60, 137, 16);
    EditLogin = new TOLbsSkinEdit(this);
    EditLogin->setGeometry(o.x() + 35, o.y() + 77, 137, 23);
    EditLogin->setMaxLength(3);
    LabelMotDePasse = new QLabel(this);
    LabelMotDePasse->setGeometry(o.x() + 35, o.y() + 106, 137, 16);
    EditMotDePasse = new TOLbsSkinPasswordEdit(this);
    EditMotDePasse->setGeometry(o.x() + 35, o.y() + 123, 137, 23);
    EditMotDePasse->setEchoMode(QLineEdit::Password);
    BtnValider = new TOLbsSkinButton(this);
    BtnValider->SetCharteGraphique(false);
    // Positions are counted from the right and bottom edges: x is 206 - 75 - 1 = 130 and y is 208
    // - 25 - 6 = 177. The cancel button below starts at x = 2 and is 128 wide, so it ends exactly
    // where this one begins.
    BtnValider->setGeometry(o.x() + 206 - 75 - 1, o.y() + 208 - 25 - 6, 75, 25);
    BtnAnnuler = new TOLbsSkinButton(this);
    BtnAnnuler->SetCharteGraphique(false);
    BtnAnnuler->SetCancel(true);
    BtnAnnuler->setGeometry(o.x() + 206 - 75 - 1 - 129 + 1, o.y() + 208 - 25 - 6, 129 - 1, 25);
    setTabOrder(EditLogin, EditMotDePasse);
    setTabOrder(EditMotDePasse, BtnValider);
    setTabOrder(BtnValider, BtnAnnuler);

    CodeSaisi.clear();
    SetCaption(TexteCle("EcrLicencesTitreFenetre"));
    setWindowTitle(TexteCleQ("EcrLicencesTitreFenetre"));
    LabelTitrePlanning->setText(TexteCleQ("EcrLicencesLicencesTitrePlanning"));
    LabelUtilisateur->setText(TexteCleQ("EcrLicencesUtilisateur"));
    LabelMotDePasse->setText(TexteCleQ("EcrLicencesMotDePasse"));
    BtnValider->SetCaption(TexteCleQ("SupConstValider"));
    BtnAnnuler->SetCaption(TexteCleQ("SupConstAnnuler1"));

    BtnValider->OnClick = [this](QObject*) { BtnValiderClick(); };
    BtnAnnuler->OnClick = [this](QObject*) { BtnAnnulerClick(); };
    // The four controls share this object as filter, which is where Return, Escape and the change
    // to capitals are handled. A control added to the form needs to be listed here to get the same
    // keys.
    for (QObject* objet : {static_cast<QObject*>(EditLogin), static_cast<QObject*>(EditMotDePasse),
                           static_cast<QObject*>(BtnValider), static_cast<QObject*>(BtnAnnuler)})
        objet->installEventFilter(this);
}

void TEcranLicence::SetCaptionBtnAnnuler(std::uint8_t genre)
{
    if (genre == 0)
        BtnAnnuler->SetCaption(TexteCleQ("SupConstAnnuler1"));
    else if (genre == 1)
        BtnAnnuler->SetCaption(TexteCleQ("EcrLicencesChangerDePlanning"));
}

void TEcranLicence::showEvent(QShowEvent* e)
{
    if (ActiverFenetrePrincipale)
        ActiverFenetrePrincipale(false);
    const std::string nom = TexteNomPlanning(NumeroPlanning(), netClient_ ? netClient_->NomHote : std::string());
    LabelNomPlanning->setText(VersQString(nom));
    LabelNomPlanning->setToolTip(LabelNomPlanning->text());
    if (TOLbsSkinData* skin = SkinDataPourPeindre()) {
        PanelFondInfoPlanning->SetOLSkinData(skin);
        PanelFondInfoPlanning->SetCouleur(CouleurJeu(skin->SkinJeuxCouleurs(), QPalette::Midlight));
    }
    SetClientWidth(206);
    SetClientHeight(208);
    // The typed values are emptied together with the fields, so a login left from an earlier
    // showing is not offered again.
    CodeSaisi.clear();
    MotDePasseSaisi.clear();
    EditLogin->setText(VersQString(CodeSaisi));
    EditMotDePasse->setText(VersQString(MotDePasseSaisi));
    // BtnValiderClick leaves its button disabled, so a form shown again has to be given back its
    // enabled state here.
    setEnabled(true);
    BtnValider->setEnabled(true);
    TOLSkinFormArrondie::showEvent(e);
    EditLogin->setFocus();
}

void TEcranLicence::hideEvent(QHideEvent* e)
{
    if (ActiverFenetrePrincipale)
        ActiverFenetrePrincipale(true);
    TOLSkinFormArrondie::hideEvent(e);
}

void TEcranLicence::closeEvent(QCloseEvent* e)
{
    // Closed by the person (the title's cross): as the cancel button.
    if (!fermeture_)
        BtnAnnulerClick();
    TOLSkinFormArrondie::closeEvent(e);
}

bool TEcranLicence::eventFilter(QObject* objet, QEvent* e)
{
    // The window the form waits for (an alert over it, say) is watched for
    // its end only: its keys are its own, Escape closing it, never the
    // form's Annuler.
    if (objet == fenetreAttendue_) {
        if (e->type() == QEvent::Hide)
            apresFenetreAttendue();
        return TOLSkinFormArrondie::eventFilter(objet, e);
    }
    // Capitals are applied when the field loses the keyboard, not while typing. BtnValiderClick
    // applies them again, because a validation can come without the field having lost the focus.
    if (e->type() == QEvent::FocusOut && (objet == EditLogin || objet == EditMotDePasse)) {
        auto* champ = static_cast<QLineEdit*>(objet);
        champ->setText(champ->text().toUpper());
    }
    if (e->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(e)->key();
        // Return walks through the form: code, password, validate button, then a click on that
        // button. Returning true consumes the key, so the focused control does not act on it a
        // second time.
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            if (objet == EditLogin)
                EditMotDePasse->setFocus();
            else if (objet == EditMotDePasse)
                BtnValider->setFocus();
            else if (objet == BtnValider)
                BtnValider->Click();
            else if (objet == BtnAnnuler)
                BtnAnnuler->Click();
            return true;
        }
        if (touche == Qt::Key_Escape) {
            BtnAnnuler->Click();
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonPress && (objet == BtnValider || objet == BtnAnnuler))
        TSaisieEnPlace::Terminer(false);
    return TOLSkinFormArrondie::eventFilter(objet, e);
}

// Sends nothing itself: it fills the session and leaves the rest to the new client state. The
// button stays disabled until ReprendreApresRefus or the next showing, so one login cannot be
// submitted twice meanwhile.
void TEcranLicence::BtnValiderClick()
{
    session_.OublierLogin();
    session_.NumeroPlanningCourant = NumeroPlanning();
    EditLogin->setText(EditLogin->text().toUpper());
    EditMotDePasse->setText(EditMotDePasse->text().toUpper());
    // With no planning number the click ends here, the button still enabled and the client state
    // unchanged. The fields have already been put in capitals.
    if (session_.NumeroPlanningCourant == 0)
        return;
    BtnValider->setEnabled(false);
    session_.BaseRecue = false;
    // The field's limit of 3 counts QString units, while this cut counts bytes of the converted
    // string. It keeps CodeSaisi within 3 bytes whatever the conversion yields.
    const std::string code = DepuisQString(EditLogin->text()).substr(0, 3);
    CodeSaisi = code;
    MotDePasseSaisi = DepuisQString(EditMotDePasse->text());
    session_.CodeUtilisateurCourant = code;
    DefinirCodeUtilisateurCourant(code);
    session_.CodeUtilisateur = code;
    session_.MotDePasse = MotDePasseSaisi;
    // The state changes last, so whatever reacts to LoginSaisi finds the code, the password and
    // the planning number already in the session.
    session_.SetEtatClient(LoginSaisi);
}

namespace {

// The window of the program over the others that takes the keyboard and the
// mouse: an open menu, else a modal window.
QWidget* fenetreAuDessus(const QWidget* sauf)
{
    QWidget* w = QApplication::activePopupWidget();
    if (!w)
        w = QApplication::activeModalWidget();
    // The excluded window is the form itself, which must not wait for its own closing. A window
    // that is active but no longer visible does not count either.
    return w && w != sauf && w->isVisible() ? w : nullptr;
}

} // namespace

// The wait is given up here and not in hideEvent, because a form still waiting may never have been
// visible, and hiding it would then produce no hide event.
void TEcranLicence::setVisible(bool visible)
{
    if (!visible)
        montrerEnAttente_ = false;
    TOLSkinFormArrondie::setVisible(visible);
}

void TEcranLicence::Montrer()
{
    if (QWidget* dessus = fenetreAuDessus(this)) {
        // Looked at again once that window has gone (the one under it, if
        // any, is waited for then).
        montrerEnAttente_ = true;
        // A repeated call while the same window is in front keeps the existing filter and
        // connection. The destroyed signal is watched as well as Hide, for a window deleted
        // without a hide event reaching the filter.
        if (fenetreAttendue_ != dessus) {
            oublierFenetreAttendue();
            fenetreAttendue_ = dessus;
            dessus->installEventFilter(this);
            finFenetreAttendue_ = connect(dessus, &QObject::destroyed, this, [this] { apresFenetreAttendue(); });
        }
        return;
    }
    montrerEnAttente_ = false;
    show();
    raise();
    // Shown again after a reconnection, the form is not made active by the
    // showing alone: the window keeping the keyboard would be another.
    activateWindow();
    EditLogin->setFocus(Qt::ActiveWindowFocusReason);
}

// The pointer is a QPointer, null once the window is destroyed, so the filter is removed only from
// a window that still exists. Disconnecting an empty or finished connection has no effect.
void TEcranLicence::oublierFenetreAttendue()
{
    disconnect(finFenetreAttendue_);
    if (fenetreAttendue_)
        fenetreAttendue_->removeEventFilter(this);
    fenetreAttendue_ = nullptr;
}

// The wait is dropped at once but the showing is queued. By the time the queued call runs, the
// form may have been hidden or Montrer may have begun waiting for another window, so both
// conditions are tested again.
void TEcranLicence::apresFenetreAttendue()
{
    oublierFenetreAttendue();
    // Once the window's hiding is over (the program's modal state with it).
    QMetaObject::invokeMethod(
        this, [this] {
            if (montrerEnAttente_ && !fenetreAttendue_)
                Montrer();
        },
        Qt::QueuedConnection);
}

void TEcranLicence::ReprendreApresRefus()
{
    // clear() sets the length to zero and may leave the characters in the buffer, so they are
    // overwritten first.
    std::fill(MotDePasseSaisi.begin(), MotDePasseSaisi.end(), '\0');
    MotDePasseSaisi.clear();
    EditMotDePasse->clear();
    setEnabled(true);
    BtnValider->setEnabled(true);
    // A hidden form is only made ready: activating it or moving the focus would concern a window
    // nobody sees.
    if (!isVisible())
        return;
    activateWindow();
    EditMotDePasse->setFocus(Qt::OtherFocusReason);
}

void TEcranLicence::BtnAnnulerClick()
{
    if (netClient_)
        netClient_->DesactiverClient();
    session_.SetEtatClient(SuspendreRechercheControleur);
}
