/*
 * Builds the settings form in its constructor and binds it straight to the settings object held by
 * the web-service module. Check boxes and radio buttons write their setting at the click; the port
 * and the limit are written when their field loses the focus, which reaches ValiderPortIp and
 * ValiderTailleLimite through the event filter. Both put the setting back into the field, so the
 * screen shows what is kept even after a refusal. The WSDL address is derived from the port and
 * rebuilt at each port check. Destroying the frame has the module write the settings.
 */
#include "shell/fenetres/SvcWParametresCommunication.h"

#include "runtime/InterfaceUtilisateur.h"
#include "shell/fenetres/TexteQt.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLSkinCheckBox.h"
#include "ui/controles/OLSkinGroupBox.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/controles/OLSkinRadioButton.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "webservice/ParametresSvcW.h"
#include "webservice/SvcWPrincipal.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>

TFicheSvcWParametresCommunication::TFicheSvcWParametresCommunication(TFicheSvcWPrincipal& module, QWidget* parent)
    : TOLSkinFrame(parent), module_(module)
{
    setFont(QFont("Arial", 9));
    PanelTitreParametres = new TOLSkinPanelTitre(this);
    PanelTitreParametres->setGeometry(0, 0, 560, 22);
    QFont gras = font();
    gras.setBold(true);
    lbPortIp = new QLabel(this);
    lbPortIp->setGeometry(16, 38, 200, 20);
    edPortIp = new TOLbsSkinEdit(this);
    edPortIp->setGeometry(220, 36, 70, 22);
    LabelTitreUrlDocumentWsdl = new QLabel(this);
    LabelTitreUrlDocumentWsdl->setGeometry(16, 68, 200, 20);
    EditUrlDocumentWsdl = new TOLbsSkinEdit(this);
    EditUrlDocumentWsdl->setGeometry(220, 66, 320, 22);
    EditUrlDocumentWsdl->setReadOnly(true);
    // The address is computed, not typed: the grey base colour sets this read-only field apart
    // from the ones that can be edited.
    QPalette gris = EditUrlDocumentWsdl->palette();
    gris.setColor(QPalette::Base, QColor(225, 225, 225));
    EditUrlDocumentWsdl->setPalette(gris);

    gbEncodage = new TOLSkinGroupBox(this);
    gbEncodage->setGeometry(16, 100, 524, 72);
    rbRpcEncoded = new TOLSkinRadioButton(gbEncodage);
    rbRpcEncoded->setGeometry(12, 20, 500, 20);
    rbRpcLiteral = new TOLSkinRadioButton(gbEncodage);
    rbRpcLiteral->setGeometry(12, 44, 500, 20);

    gbTraitement = new TOLSkinGroupBox(this);
    gbTraitement->setGeometry(16, 184, 524, 124);
    cbAppliquerTailleLimite = new TOLSkinCheckBox(gbTraitement);
    cbAppliquerTailleLimite->setGeometry(12, 22, 300, 20);
    // The field and its label get a size only: their place depends on the width of the translated
    // caption and is worked out once the texts are set.
    edTailleLimite = new TOLbsSkinEdit(gbTraitement);
    edTailleLimite->resize(50, 20);
    lbTailleLimite = new QLabel(gbTraitement);
    lbTailleLimite->resize(40, 20);
    cbDiffererTraitementSoap = new TOLSkinCheckBox(gbTraitement);
    cbDiffererTraitementSoap->setGeometry(12, 48, 505, 20);
    cbDiffererErreur401 = new TOLSkinCheckBox(gbTraitement);
    cbDiffererErreur401->setGeometry(12, 72, 505, 20);
    cbUniquementTypesSimples = new TOLSkinCheckBox(gbTraitement);
    cbUniquementTypesSimples->setGeometry(12, 96, 505, 20);

    lbArretNecessaire = new QLabel(this);
    lbArretNecessaire->setGeometry(16, 318, 524, 20);
    lbArretNecessaire->setFont(gras);

    // Captions from their keys.
    PanelTitreParametres->SetCaption(" " + TexteCle("EcrSvcWPrincipalParametres"));
    lbPortIp->setText(TexteCleQ("EcrSvcWPrincipalPortIp"));
    LabelTitreUrlDocumentWsdl->setText(TexteCleQ("EcrSvcWPrincipalURL"));
    gbEncodage->SetCaption(TexteCleQ("EcrSvcWPrincipalCodage"));
    rbRpcEncoded->SetCaption(TexteCleQ("EcrSvcWPrincipalRpcEncoded"));
    rbRpcLiteral->SetCaption(TexteCleQ("EcrSvcWPrincipalRpcLiteral"));
    gbTraitement->SetCaption(TexteCleQ("EcrSvcWPrincipalTraitement"));
    cbDiffererTraitementSoap->SetCaption(TexteCleQ("EcrSvcWPrincipalDiffererTraitementSoap"));
    cbDiffererErreur401->SetCaption(TexteCleQ("EcrSvcWPrincipalDiffererErreur401"));
    cbUniquementTypesSimples->SetCaption(TexteCleQ("EcrSvcWPrincipalUniquementTypesSimples"));
    lbArretNecessaire->setText(TexteCleQ("EcrSvcWPrincipalArretNecessaire"));

    // The limit field stands where "$1" is in the option's text.
    const QString option = TexteCleQ("EcrSvcWPrincipalOptionTailleLimite");
    // With "Limit to $1 KB", the mark is at 9: the check box takes "Limit to " and the label "
    // KB", the 2 skipping the mark itself. Without a mark indexOf gives -1: the whole text goes to
    // the check box and the label stays empty.
    const int marque = option.indexOf("$1");
    cbAppliquerTailleLimite->SetCaption(marque < 0 ? option : option.left(marque));
    lbTailleLimite->setText(marque < 0 ? QString() : option.mid(marque + 2));
    // The check box draws its caption 6 pixels after its 11-pixel box and
    // keeps 6 pixels after it: the field stands right after the caption's
    // last visible character, measured in the box's own font.
    QString legende = cbAppliquerTailleLimite->Caption();
    // Trailing blanks are dropped from the measured copy only; the caption keeps them. The empty
    // test comes first because back() needs at least one character.
    while (!legende.isEmpty() && legende.back().isSpace())
        legende.chop(1);
    // A caption 120 pixels wide in a box at x = 12 gives 12 + 11 + 6 + 120 + 6 = 155 for the
    // field's left edge.
    const int gauche = cbAppliquerTailleLimite->x() + 11 + 6 +
                       QFontMetrics(cbAppliquerTailleLimite->font()).horizontalAdvance(legende) + 6;
    edTailleLimite->move(gauche, 22);
    lbTailleLimite->move(edTailleLimite->x() + edTailleLimite->width(), 22);
    // The box is cut to end where the field begins (155 - 12 = 143 in the example above),
    // replacing its first width of 300, which could run under the field.
    cbAppliquerTailleLimite->SetAutoSize(false);
    cbAppliquerTailleLimite->resize(gauche - cbAppliquerTailleLimite->x(), 20);

    // Disabled with their fields, the labels grey as the check boxes do
    // (whatever text colour the panels around give them).
    for (QLabel* libelle : {lbPortIp, lbTailleLimite}) {
        QPalette p = libelle->palette();
        p.setColor(QPalette::Disabled, QPalette::WindowText, VersQColor(cbAppliquerTailleLimite->CouleurDesactive));
        libelle->setPalette(p);
    }

    // These three fields are watched for the loss of the focus; the two editable ones also have
    // their keys filtered.
    edPortIp->installEventFilter(this);
    edTailleLimite->installEventFilter(this);
    EditUrlDocumentWsdl->installEventFilter(this);
    // Both buttons read the state of rbRpcLiteral, so one boolean holds the choice whichever of
    // the two is clicked.
    rbRpcEncoded->OnClick = [this](QObject*) { module_.Parametres.RPCLiteral = rbRpcLiteral->Checked(); };
    rbRpcLiteral->OnClick = [this](QObject*) { module_.Parametres.RPCLiteral = rbRpcLiteral->Checked(); };
    // The limit keeps its value while the option is off; its field just becomes read-only.
    cbAppliquerTailleLimite->OnClick = [this](QObject*) {
        module_.Parametres.AppliquerTailleLimite = cbAppliquerTailleLimite->Checked();
        edTailleLimite->setReadOnly(!cbAppliquerTailleLimite->Checked());
    };
    cbDiffererTraitementSoap->OnClick =
        [this](QObject*) { module_.Parametres.DiffererTraitementSoap = cbDiffererTraitementSoap->Checked(); };
    cbDiffererErreur401->OnClick =
        [this](QObject*) { module_.Parametres.DiffererErreur401 = cbDiffererErreur401->Checked(); };
    cbUniquementTypesSimples->OnClick =
        [this](QObject*) { module_.Parametres.UniquementTypesSimples = cbUniquementTypesSimples->Checked(); };

    // The fields must be filled first: ValiderPortIp reads the port from the field's text, not
    // from the setting. It also gives the address field its first text.
    AfficherParametres();
    ValiderPortIp();
}

TFicheSvcWParametresCommunication::~TFicheSvcWParametresCommunication() { module_.EcrireParametres(); }

void TFicheSvcWParametresCommunication::Actualiser() { ActiverSaisie(!module_.ServeurActif()); }

// Copies the settings to the controls without checking them. The single RPC boolean sets both
// radio buttons, one as the opposite of the other. The address is not refreshed here: a caller
// that changed the port must also go through ValiderPortIp.
void TFicheSvcWParametresCommunication::AfficherParametres()
{
    const TParametresSvcW& p = module_.Parametres;
    edPortIp->setText(QString::number(p.PortIp));
    rbRpcLiteral->CocherSansEvenement(p.RPCLiteral);
    rbRpcEncoded->CocherSansEvenement(!p.RPCLiteral);
    edTailleLimite->setText(QString::number(p.TailleLimite));
    cbAppliquerTailleLimite->CocherSansEvenement(p.AppliquerTailleLimite);
    edTailleLimite->setReadOnly(!p.AppliquerTailleLimite);
    cbDiffererTraitementSoap->CocherSansEvenement(p.DiffererTraitementSoap);
    cbDiffererErreur401->CocherSansEvenement(p.DiffererErreur401);
    cbUniquementTypesSimples->CocherSansEvenement(p.UniquementTypesSimples);
}

// Switches the controls together and shows the notice about stopping the server exactly when they
// are disabled. The address field is left out, so it stays enabled in both states.
void TFicheSvcWParametresCommunication::ActiverSaisie(bool active)
{
    lbArretNecessaire->setVisible(!active);
    // The casts give the list a single element type, without which the loop could not deduce one
    // from the different control classes.
    for (QWidget* w : {static_cast<QWidget*>(lbPortIp), static_cast<QWidget*>(edPortIp),
                       static_cast<QWidget*>(rbRpcEncoded), static_cast<QWidget*>(rbRpcLiteral),
                       static_cast<QWidget*>(cbAppliquerTailleLimite), static_cast<QWidget*>(edTailleLimite),
                       static_cast<QWidget*>(lbTailleLimite), static_cast<QWidget*>(cbDiffererTraitementSoap),
                       static_cast<QWidget*>(cbDiffererErreur401), static_cast<QWidget*>(cbUniquementTypesSimples)})
        w->setEnabled(active);
}

bool TFicheSvcWParametresCommunication::ValiderPortIp()
{
    // The leading :: picks the free function, which the method of the same name would otherwise
    // hide. It receives the setting itself, so an accepted port is stored by the call.
    const bool accepte = ::ValiderPortIp(DepuisQString(edPortIp->text()), module_.Parametres.PortIp);
    // The field shows the setting before the message: the message window
    // takes the focus, and the field that loses it then checks the port
    // again.
    edPortIp->setText(QString::number(module_.Parametres.PortIp));
    // Rebuilt after a refusal too: the address then still carries the port that was kept.
    EditUrlDocumentWsdl->setText(
        VersQString(UrlDocumentWsdl(module_.Parametres.AdresseIp, module_.Parametres.PortIp)));
    if (!accepte)
        AfficherMessage(true, TexteCle("EcrSvcWPrincipalPortIpInvalide"), "", GMInformation, MDBOk);
    return accepte;
}

// Same order as ValiderPortIp: check, put the kept value back into the field, then show the
// message. With the message first, the field losing the focus would have the refused text checked
// a second time.
bool TFicheSvcWParametresCommunication::ValiderTailleLimite()
{
    const bool accepte = ::ValiderTailleLimite(DepuisQString(edTailleLimite->text()), module_.Parametres.TailleLimite);
    edTailleLimite->setText(QString::number(module_.Parametres.TailleLimite));
    if (!accepte)
        AfficherMessage(true, TexteCle("EcrSvcWPrincipalTailleLimiteInvalide"), "", GMInformation, MDBOk);
    return accepte;
}

// Returning true swallows a refused key before the field sees it. Focus losses are handled and
// still passed on, so the field gets its own event. The key filter does not replace the checks at
// focus loss: a pasted text does not come as typed characters.
bool TFicheSvcWParametresCommunication::eventFilter(QObject* objet, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (objet == edPortIp || objet == edTailleLimite)) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        // Only digits and Backspace are typed; keys without a printable
        // character (arrows, Tab, Delete, the clipboard's shortcuts) go on.
        if (t.size() == 1 && t.at(0).unicode() >= 0x20 && t.at(0).unicode() != 0x7F &&
            !CaractereSaisieNombre(static_cast<char>(t.at(0).toLatin1())))
            return true;
    }
    if (e->type() == QEvent::FocusOut) {
        // The read-only address field checks the port as well when left, which refreshes the
        // address.
        if (objet == edPortIp || objet == EditUrlDocumentWsdl)
            ValiderPortIp();
        else if (objet == edTailleLimite)
            ValiderTailleLimite();
    }
    return TOLSkinFrame::eventFilter(objet, e);
}

void TFicheSvcWParametresCommunication::resizeEvent(QResizeEvent* e)
{
    // The title bar follows the frame's width and keeps its height of 22; the other controls stay
    // where the constructor put them.
    PanelTitreParametres->resize(width(), 22);
    TOLSkinFrame::resizeEvent(e);
}
