/*
 * Shows and edits the web service's communication settings, working directly on
 * module_.Parametres. Check boxes and radio buttons store their value at each click, while the
 * port and the size limit are validated when their field loses the focus, through the event
 * filter. The fields are always refilled from Parametres after a validation, so they show what is
 * really held. Actualiser locks the input while the server is active, and the destructor has the
 * module write the settings out.
 */
#include "shell/SvcWParametresCommunication.h"

#include "runtime/InterfaceUtilisateur.h"
#include "shell/TexteQt.h"
#include "ui/OLbsSkinData.h"
#include "ui/UtilitairesCouleur.h"
#include "webservice/ParametresSvcW.h"
#include "webservice/SvcWPrincipal.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

// Builds the controls at fixed places, sets their captions, places the limit field from the
// caption's width, connects the slots and fills the fields last. The module is kept by reference
// and must outlive the form, whose destructor still uses it.
TFicheSvcWParametresCommunication::TFicheSvcWParametresCommunication(TFicheSvcWPrincipal& module, QWidget* parent)
    : QWidget(parent), TOLSkinnableControle(this), module_(module)
{
    setFont(QFont("Arial", 9));
    PanelTitreParametres = new QLabel(this);
    PanelTitreParametres->setGeometry(0, 0, 560, 22);
    QFont gras = font();
    gras.setBold(true);
    PanelTitreParametres->setFont(gras);
    lbPortIp = new QLabel(this);
    lbPortIp->setGeometry(16, 38, 200, 20);
    edPortIp = new QLineEdit(this);
    edPortIp->setGeometry(220, 36, 70, 22);
    LabelTitreUrlDocumentWsdl = new QLabel(this);
    LabelTitreUrlDocumentWsdl->setGeometry(16, 68, 200, 20);
    EditUrlDocumentWsdl = new QLineEdit(this);
    EditUrlDocumentWsdl->setGeometry(220, 66, 320, 22);
    // The address is never typed: ValiderPortIp derives it from the port.
    EditUrlDocumentWsdl->setReadOnly(true);
    QPalette gris = EditUrlDocumentWsdl->palette();
    gris.setColor(QPalette::Base, QColor(225, 225, 225));
    EditUrlDocumentWsdl->setPalette(gris);

    gbEncodage = new QGroupBox(this);
    gbEncodage->setGeometry(16, 100, 524, 72);
    rbRpcEncoded = new QRadioButton(gbEncodage);
    rbRpcEncoded->setGeometry(12, 20, 500, 20);
    rbRpcLiteral = new QRadioButton(gbEncodage);
    rbRpcLiteral->setGeometry(12, 44, 500, 20);

    gbTraitement = new QGroupBox(this);
    gbTraitement->setGeometry(16, 184, 524, 124);
    cbAppliquerTailleLimite = new QCheckBox(gbTraitement);
    cbAppliquerTailleLimite->setGeometry(12, 22, 300, 20);
    edTailleLimite = new QLineEdit(gbTraitement);
    // Only sized here; the horizontal place depends on the caption and is set further down.
    edTailleLimite->resize(50, 20);
    lbTailleLimite = new QLabel(gbTraitement);
    lbTailleLimite->resize(40, 20);
    cbDiffererTraitementSoap = new QCheckBox(gbTraitement);
    cbDiffererTraitementSoap->setGeometry(12, 48, 505, 20);
    cbDiffererErreur401 = new QCheckBox(gbTraitement);
    cbDiffererErreur401->setGeometry(12, 72, 505, 20);
    cbUniquementTypesSimples = new QCheckBox(gbTraitement);
    cbUniquementTypesSimples->setGeometry(12, 96, 505, 20);

    lbArretNecessaire = new QLabel(this);
    lbArretNecessaire->setGeometry(16, 318, 524, 20);
    lbArretNecessaire->setFont(gras);

    // Captions from their keys.
    PanelTitreParametres->setText(" " + TexteCleQ("EcrSvcWPrincipalParametres"));
    lbPortIp->setText(TexteCleQ("EcrSvcWPrincipalPortIp"));
    LabelTitreUrlDocumentWsdl->setText(TexteCleQ("EcrSvcWPrincipalURL"));
    gbEncodage->setTitle(TexteCleQ("EcrSvcWPrincipalCodage"));
    rbRpcEncoded->setText(TexteCleQ("EcrSvcWPrincipalRpcEncoded"));
    rbRpcLiteral->setText(TexteCleQ("EcrSvcWPrincipalRpcLiteral"));
    gbTraitement->setTitle(TexteCleQ("EcrSvcWPrincipalTraitement"));
    cbDiffererTraitementSoap->setText(TexteCleQ("EcrSvcWPrincipalDiffererTraitementSoap"));
    cbDiffererErreur401->setText(TexteCleQ("EcrSvcWPrincipalDiffererErreur401"));
    cbUniquementTypesSimples->setText(TexteCleQ("EcrSvcWPrincipalUniquementTypesSimples"));
    lbArretNecessaire->setText(TexteCleQ("EcrSvcWPrincipalArretNecessaire"));

    // The limit field stands where "$1" is in the option's text.
    const QString option = TexteCleQ("EcrSvcWPrincipalOptionTailleLimite");
    // With "Limit to $1 KB" the mark is at 9: the check box gets "Limit to " and the label after
    // the field gets " KB". Without a mark the whole text goes to the check box and the label
    // stays empty.
    const int marque = option.indexOf("$1");
    cbAppliquerTailleLimite->setText(marque < 0 ? option : option.left(marque));
    lbTailleLimite->setText(marque < 0 ? QString() : option.mid(marque + 2));
    QStyleOptionButton opt;
    opt.initFrom(cbAppliquerTailleLimite);
    const int boite = cbAppliquerTailleLimite->style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt) +
                      cbAppliquerTailleLimite->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt);
    // Left edge of the field: the box's own x, the indicator and its spacing as the style gives
    // them, the text width and 3 pixels. With 19 for indicator and spacing and a text of 100, that
    // is 12 + 19 + 100 + 3 = 134. Caption and font must be set before this is measured.
    const int gauche = cbAppliquerTailleLimite->x() + boite +
                       QFontMetrics(cbAppliquerTailleLimite->font()).horizontalAdvance(cbAppliquerTailleLimite->text()) + 3;
    edTailleLimite->move(gauche, 22);
    lbTailleLimite->move(edTailleLimite->x() + edTailleLimite->width(), 22);
    // The check box ends where the field begins, so that a click there belongs to the field.
    cbAppliquerTailleLimite->resize(gauche - cbAppliquerTailleLimite->x(), 20);

    edPortIp->installEventFilter(this);
    edTailleLimite->installEventFilter(this);
    EditUrlDocumentWsdl->installEventFilter(this);
    // Both buttons store the state of rbRpcLiteral, which is already up to date when clicked is
    // emitted. That signal comes from the user's action and not from setChecked, so filling the
    // form does not write back into Parametres.
    connect(rbRpcEncoded, &QRadioButton::clicked, this, [this] { module_.Parametres.RPCLiteral = rbRpcLiteral->isChecked(); });
    connect(rbRpcLiteral, &QRadioButton::clicked, this, [this] { module_.Parametres.RPCLiteral = rbRpcLiteral->isChecked(); });
    connect(cbAppliquerTailleLimite, &QCheckBox::clicked, this, [this] {
        module_.Parametres.AppliquerTailleLimite = cbAppliquerTailleLimite->isChecked();
        edTailleLimite->setReadOnly(!cbAppliquerTailleLimite->isChecked());
    });
    connect(cbDiffererTraitementSoap, &QCheckBox::clicked, this,
            [this] { module_.Parametres.DiffererTraitementSoap = cbDiffererTraitementSoap->isChecked(); });
    connect(cbDiffererErreur401, &QCheckBox::clicked, this,
            [this] { module_.Parametres.DiffererErreur401 = cbDiffererErreur401->isChecked(); });
    connect(cbUniquementTypesSimples, &QCheckBox::clicked, this,
            [this] { module_.Parametres.UniquementTypesSimples = cbUniquementTypesSimples->isChecked(); });

    // The order matters: ValiderPortIp reads the port field that AfficherParametres has just
    // filled, and it alone fills the address field.
    AfficherParametres();
    ValiderPortIp();
}

// The slots and validations change the settings in memory only; this is where the form has them
// written.
TFicheSvcWParametresCommunication::~TFicheSvcWParametresCommunication() { module_.EcrireParametres(); }

// To be called when the server starts or stops. The constructor does not call it, so the form's
// input follows the server only from the first call on.
void TFicheSvcWParametresCommunication::Actualiser() { ActiverSaisie(!module_.ServeurActif()); }

void TFicheSvcWParametresCommunication::AfficherParametres()
{
    const TParametresSvcW& p = module_.Parametres;
    edPortIp->setText(QString::number(p.PortIp));
    // Both buttons are set from the one flag, so the pair always shows exactly one choice.
    rbRpcLiteral->setChecked(p.RPCLiteral);
    rbRpcEncoded->setChecked(!p.RPCLiteral);
    edTailleLimite->setText(QString::number(p.TailleLimite));
    cbAppliquerTailleLimite->setChecked(p.AppliquerTailleLimite);
    // The limit can be typed only while its option is ticked; the slot of the check box keeps the
    // same rule after a click.
    edTailleLimite->setReadOnly(!p.AppliquerTailleLimite);
    cbDiffererTraitementSoap->setChecked(p.DiffererTraitementSoap);
    cbDiffererErreur401->setChecked(p.DiffererErreur401);
    cbUniquementTypesSimples->setChecked(p.UniquementTypesSimples);
}

void TFicheSvcWParametresCommunication::ActiverSaisie(bool active)
{
    lbArretNecessaire->setVisible(!active);
    // The address field is left out because it is read-only anyway and can still be selected while
    // the server runs. The casts give the list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(lbPortIp), static_cast<QWidget*>(edPortIp),
                       static_cast<QWidget*>(rbRpcEncoded), static_cast<QWidget*>(rbRpcLiteral),
                       static_cast<QWidget*>(cbAppliquerTailleLimite), static_cast<QWidget*>(edTailleLimite),
                       static_cast<QWidget*>(lbTailleLimite), static_cast<QWidget*>(cbDiffererTraitementSoap),
                       static_cast<QWidget*>(cbDiffererErreur401), static_cast<QWidget*>(cbUniquementTypesSimples)})
        w->setEnabled(active);
}

bool TFicheSvcWParametresCommunication::ValiderPortIp()
{
    // The leading :: calls the free function, which this method's name would otherwise hide. It
    // receives the setting itself to update.
    const bool accepte = ::ValiderPortIp(DepuisQString(edPortIp->text()), module_.Parametres.PortIp);
    if (!accepte)
        AfficherMessage(true, TexteCle("EcrSvcWPrincipalPortIpInvalide"), "", GMInformation, MDBOk);
    // Rewritten in both cases: an accepted port appears in its plain form, and after a refusal the
    // field shows the port still held. The address follows the same value.
    edPortIp->setText(QString::number(module_.Parametres.PortIp));
    EditUrlDocumentWsdl->setText(VersQString(UrlDocumentWsdl(module_.Parametres.PortIp)));
    return accepte;
}

// Same course as ValiderPortIp, but no other field depends on the limit.
bool TFicheSvcWParametresCommunication::ValiderTailleLimite()
{
    const bool accepte = ::ValiderTailleLimite(DepuisQString(edTailleLimite->text()), module_.Parametres.TailleLimite);
    if (!accepte)
        AfficherMessage(true, TexteCle("EcrSvcWPrincipalTailleLimiteInvalide"), "", GMInformation, MDBOk);
    edTailleLimite->setText(QString::number(module_.Parametres.TailleLimite));
    return accepte;
}

// Sees the events of the three text fields before they do. Returning true drops a refused key;
// pasted text does not pass this key test and is checked when the field loses the focus.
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
        // Leaving the address field also goes through the port's validation, which writes the
        // address again.
        if (objet == edPortIp || objet == EditUrlDocumentWsdl)
            ValiderPortIp();
        else if (objet == edTailleLimite)
            ValiderTailleLimite();
    }
    // The focus loss goes on to the field, which needs it for its own cursor and selection.
    return QWidget::eventFilter(objet, e);
}

void TFicheSvcWParametresCommunication::resizeEvent(QResizeEvent* e)
{
    // Only the title follows the width; the other controls keep their fixed places.
    PanelTitreParametres->resize(width(), 22);
    QWidget::resizeEvent(e);
}

void TFicheSvcWParametresCommunication::paintEvent(QPaintEvent*)
{
    // Without a skin the grey colour set is used, so there is always a set to paint with.
    const TOLbsSkinData* skin = SkinDataPourPeindre();
    const TJeuxCouleurs& jeu = skin ? skin->SkinJeuxCouleurs() : JeuCouleursGris();
    QPainter p(this);
    p.fillRect(rect(), VersQColor(jeu.Nuance1));
    // Painted after the background, which would otherwise cover it; 22 is the height of
    // PanelTitreParametres, whose text lies on this band.
    p.fillRect(QRect(0, 0, width(), 22), VersQColor(jeu.Nuance4));
}
