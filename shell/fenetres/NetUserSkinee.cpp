/*
 * Asks for a user code and password in a modal dialog and turns them into a user number, 0
 * standing for nobody. SaisirLogin fills the fields and runs the dialog for up to three counted
 * tries. The Valider click checks the entry while the dialog is still open and leaves the outcome
 * in numeroIdentifie_ and erreurIdentification_, which the loop reads once exec returns.
 * ConfirmerUtilisateur builds on this and adds the right that genre demands. The user table's
 * current record carries the user from step to step, so the look-ups must stay ahead of the reads.
 */
#include "shell/fenetres/NetUserSkinee.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SysUtils.h"
#include "dataclient/SupVersion.h"
#include "shell/fenetres/SaisieEnPlace.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/TexteQt.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/OLbsSkinCtrls.h"

namespace {

void messageNetUser(const std::string& cle) { AfficherMessage(true, TexteCle(cle), "", GMStandard, MDBOk); }

void enMajuscules(QLineEdit* champ) { champ->setText(champ->text().toUpper()); }

} // namespace

// Shared by all the dialogs; returned by reference so that MemoriserCode can replace it. It starts
// as the supervisor's code.
std::string& TPasswordDlgSkinee::CodeParDefaut()
{
    static std::string code = CODE_SUPERVISEUR;
    return code;
}

TPasswordDlgSkinee::TPasswordDlgSkinee(QWidget* parent) : TOLSkinFormArrondie(parent)
{
    setFont(QFont("Arial", 9));
    SetAide(false);
    SetConfiguration(false);
    SetFermer(true);
    // Ends exec with something other than mrOk, which SaisirLogin takes as giving up.
    OnBoutonFermerTitreClick = [this] { done(mrCancel); };
    SetClientWidth(208);
    SetClientHeight(135);
    // Positions are counted from the contents rectangle, so the controls stay clear of the frame
    // drawn around it.
    const QPoint o = contentsRect().topLeft();
    Label2 = new QLabel(this);
    Label2->setGeometry(o.x() + 12, o.y() + 12, 80, 20);
    EditLogin = new TOLbsSkinEdit(this);
    EditLogin->setGeometry(o.x() + 96, o.y() + 10, 100, 23);
    // The same limit of three characters as in MemoriserCode.
    EditLogin->setMaxLength(3);
    Label1 = new QLabel(this);
    Label1->setGeometry(o.x() + 12, o.y() + 48, 80, 20);
    EditMotDePasse = new TOLbsSkinPasswordEdit(this);
    EditMotDePasse->setGeometry(o.x() + 96, o.y() + 46, 100, 23);
    EditMotDePasse->setEchoMode(QLineEdit::Password);
    // The buttons in the identification form's order: Annuler, then
    // Valider at the right. Tab follows them as they are laid out (set
    // below); Return in the password field goes straight to Valider.
    OKBtn = new TOLbsSkinButton(this);
    OKBtn->SetCharteGraphique(false);
    OKBtn->setGeometry(o.x() + 109, o.y() + 100, 75, 25);
    CancelBtn = new TOLbsSkinButton(this);
    CancelBtn->SetCharteGraphique(false);
    CancelBtn->SetCancel(true);
    CancelBtn->setGeometry(o.x() + 24, o.y() + 100, 75, 25);
    // The buttons' own results close the dialog after their handlers.
    OKBtn->OnClick = [this](QObject*) { OKBtnClick(); };
    CancelBtn->OnClick = [this](QObject*) { done(mrCancel); };
    setTabOrder(EditLogin, EditMotDePasse);
    setTabOrder(EditMotDePasse, CancelBtn);
    setTabOrder(CancelBtn, OKBtn);
    for (QObject* objet : {static_cast<QObject*>(EditLogin), static_cast<QObject*>(EditMotDePasse),
                           static_cast<QObject*>(OKBtn), static_cast<QObject*>(CancelBtn)})
        objet->installEventFilter(this);
}

void TPasswordDlgSkinee::showEvent(QShowEvent* e)
{
    SetCaption(TexteCle("NetUserTitreFenetre"));
    setWindowTitle(TexteCleQ("NetUserTitreFenetre"));
    Label2->setText(TexteCleQ("NetUserCode") + " :");
    Label1->setText(TexteCleQ("NetUserMotDePasse") + " :");
    OKBtn->SetCaption(TexteCleQ("NetUserValider"));
    CancelBtn->SetCaption(TexteCleQ("NetUserAnnuler"));
    // exec shows the dialog again for a new try: the password is typed afresh while the code
    // stays. The focus then goes to the password when the code is locked.
    EditMotDePasse->clear();
    TOLSkinFormArrondie::showEvent(e);
    (EditLogin->isEnabled() ? EditLogin : EditMotDePasse)->setFocus();
}

// Puts the fields in capitals when they lose the focus and makes Return move forward: code,
// password, then the Valider button, without validating by itself. Returning true keeps the key
// from the dialog, where it could press a default button. The other events go on to the base
// class.
bool TPasswordDlgSkinee::eventFilter(QObject* objet, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && (objet == EditLogin || objet == EditMotDePasse))
        enMajuscules(static_cast<QLineEdit*>(objet));
    if (e->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(e)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            if (objet == EditLogin) {
                EditMotDePasse->setFocus();
                return true;
            }
            if (objet == EditMotDePasse) {
                OKBtn->setFocus();
                return true;
            }
        }
    }
    if (e->type() == QEvent::MouseButtonPress && (objet == OKBtn || objet == CancelBtn))
        TSaisieEnPlace::Terminer(false);
    return TOLSkinFormArrondie::eventFilter(objet, e);
}

// Capitals are applied again because the handler can run without a field having lost the focus. An
// empty code gives 0 with no password check. AuValider runs for an identified user while the
// dialog is still open. The result is mrOk even after a refusal: it says that an entry was
// submitted, and numeroIdentifie_ says whether it was accepted.
void TPasswordDlgSkinee::OKBtnClick()
{
    enMajuscules(EditLogin);
    enMajuscules(EditMotDePasse);
    erreurIdentification_ = 0;
    numeroIdentifie_ = EditLogin->text().isEmpty() ? 0 : identifier(erreurIdentification_);
    if (numeroIdentifie_ != 0 && AuValider)
        AuValider();
    done(mrOk);
}

// Checks the password, then makes the user with that code current, which the assignment test and
// the returned number rely on. An unknown code and a wrong password both give 0 with erreur left
// as it was; 8 marks a user who passed but is not assigned to the session's planning. That test is
// skipped when planning_ is 0 or the caller waived it.
std::int32_t TPasswordDlgSkinee::identifier(int& erreur)
{
    const std::string code = DepuisQString(EditLogin->text());
    TypeResultatReponseLogin resultat = LoginInconnu;
    if (!VerifierMotDePasseUtilisateur(code, DepuisQString(EditMotDePasse->text()), resultat) ||
        !ChercherUtilisateurParCode(code))
        return 0;
    TBaseUtilisateurs& base = BaseUtilisateurs();
    if (!sansVerificationProfil_ && planning_ != 0 && !base.EstAffecteAuProfil(static_cast<std::uint32_t>(planning_))) {
        erreur = 8;
        return 0;
    }
    return static_cast<std::int32_t>(base.Utilisateurs.Courant()->Numero);
}

// Returns the user's number, or 0 when the dialog is cancelled, when no modal loop is allowed, or
// after three failed tries. The unnamed third argument is ignored.
std::int32_t TPasswordDlgSkinee::SaisirLogin(const std::string& caption, const std::string& loginParDefaut,
                                             const std::string&, bool verrouillerCode, bool memoriserCode,
                                             bool sansVerificationProfil)
{
    CodeVerrouille = verrouillerCode;
    if (!caption.empty()) {
        setWindowTitle(VersQString(caption));
    } else {
        TypeVersion v;
        InitialiserVersion(v);
        setWindowTitle(VersQString(Format(TexteCle("NetUserFormatConnexion"),
                                          {v.Nom, static_cast<int>(v.Parties[0]), static_cast<int>(v.Parties[1]),
                                           static_cast<int>(v.Parties[2]), static_cast<int>(v.Parties[3])})));
    }
    TBaseUtilisateurs& base = BaseUtilisateurs();
    TSessionClient* session = SessionCourante();
    // Without a code of the caller's: the user logged in to the data
    // server (whose session is locked), else the code last confirmed here.
    std::string propose = loginParDefaut;
    if (propose.empty() && session)
        propose = session->CodeUtilisateurCourant;
    EditLogin->setText(VersQString(propose.empty() ? CodeParDefaut() : propose));
    EditLogin->setEnabled(!verrouillerCode);

    // Read by identifier during the click, so both must be set before exec. Without a session the
    // planning is 0 and no assignment is required.
    planning_ = session ? session->NumeroPlanningCourant : 0;
    sansVerificationProfil_ = sansVerificationProfil;
    int essais = 0;
    // An empty code shows the dialog again without using up a try: empty, wrong, wrong, wrong
    // makes four showings, three messages and then 0.
    while (essais < 3) {
        // Cleared before each showing, so that an earlier try's outcome cannot be taken for this
        // one's.
        numeroIdentifie_ = 0;
        erreurIdentification_ = 0;
        if (!platform::MessageLoop::modalLoopAllowed() || exec() != mrOk)
            return 0;
        if (EditLogin->text().isEmpty())
            continue;
        ++essais;
        // Checked by the click (see AuValider).
        if (numeroIdentifie_ != 0 && ChercherUtilisateurParNumero(static_cast<std::uint32_t>(numeroIdentifie_))) {
            // The look-up just made has set this user current again, whatever AuValider or other
            // events did to the table since the click.
            if (memoriserCode)
                MemoriserCode(base.Utilisateurs.Courant()->Code);
            return numeroIdentifie_;
        }
        messageNetUser(erreurIdentification_ == 8 ? "NetUserUtilisateurAffecteAAucunProfilsUtilisdation"
                                                  : "NetUserLoginIncorrect");
    }
    return 0;
}

// Writes the code, cut to three characters ("ABCD" gives "ABC"), in the three places that hold it.
// The session's copy matters because SaisirLogin proposes it ahead of CodeParDefaut.
void TPasswordDlgSkinee::MemoriserCode(const std::string& code)
{
    CodeParDefaut() = code.substr(0, 3);
    DefinirCodeUtilisateurCourant(CodeParDefaut());
    if (TSessionClient* session = SessionCourante())
        session->CodeUtilisateurCourant = CodeParDefaut();
}

// Identifies a user, then tests a right chosen by genre: 0 wants the supervisor, with the code
// locked; 1 wants the administration group on the given planning; 2 wants the permission to
// administer. The supervisor passes whatever the genre. SaisirLogin is told to skip its own
// assignment test, which concerns the session's planning and not the one passed here.
bool TPasswordDlgSkinee::ConfirmerUtilisateur(std::int32_t planning, std::uint8_t genre, bool memoriserCode)
{
    const std::string parDefaut = genre == 0 ? CODE_SUPERVISEUR : "";
    const std::int32_t numero =
        SaisirLogin(TexteCle("NetUserConfirmationMotDePasse"), parDefaut, "", genre == 0, memoriserCode, true);
    if (numero == 0 || !ChercherUtilisateurParNumero(static_cast<std::uint32_t>(numero)))
        return false;
    TBaseUtilisateurs& base = BaseUtilisateurs();
    const TypeUtilisateur* u = base.Utilisateurs.Courant();
    if (u->Code == CODE_SUPERVISEUR)
        return true;
    if (genre == 1) {
        // The groups table's position is restored around the look-up.
        const std::size_t position = base.Groupes.PositionCourante();
        // Copied because the user is looked up again by number after the assignment search.
        const std::uint32_t numeroUtilisateur = u->Numero;
        const bool affecte = base.AffectationUtilisateur(numeroUtilisateur, static_cast<std::uint32_t>(planning));
        // The current group is the user's only when an assignment was found, so affecte is tested
        // first. The type is read before the next line moves the groups table back.
        const bool administration = affecte && base.Groupes.Courant() && base.Groupes.Courant()->Type == TG_Administration;
        base.Groupes.DefinirCourant(position);
        ChercherUtilisateurParNumero(numeroUtilisateur);
        // Two refusals are told apart: assigned to the planning with another type of group, or not
        // assigned to it at all.
        if (affecte) {
            if (administration)
                return true;
            messageNetUser("NetUserUtilisateurNonAutorise");
            return false;
        }
        messageNetUser("NetUserUtilisateurSansDoitsPourceServeur");
        return false;
    }
    if (genre == 2) {
        if (u->AutoriseAdministrer)
            return true;
        messageNetUser("NetUserUtilisateurNEstPasAdministrateur");
        return false;
    }
    // Reached by genre 0 with a code other than the supervisor's and by unknown genres: refused
    // without a message.
    return false;
}
