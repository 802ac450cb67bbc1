/*
 * Shows the state of the client session and lets the user set the address and TCP port of the
 * server. The widgets are built once in the constructor, which leaves the title, button caption
 * and field values unset; Actualiser fills them from session_ and netClient_, so it has to run
 * before the frame shows anything useful. Clicks on the two read-only fields arrive through
 * eventFilter, open an entry in place and write straight into netClient_.Parametres. The
 * destructor then has netClient_ record these settings.
 */
#include "shell/fenetres/EcrParametresClient.h"

#include "messaging/AdresseIP.h"
#include "shell/NetClient.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/SaisieEnPlace.h"
#include "shell/fenetres/TexteQt.h"
#include "shell/fenetres/VclSaisiePort.h"
#include "ui/controles/OLGaugeInfinie.h"
#include "ui/controles/OLSkinGroupBox.h"
#include "ui/controles/OLSkinPanelArrondi.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/controles/OLSkinRadioButton.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

std::string AdresseServeurSaisie(const std::string& texte)
{
    std::string sansBlancs = texte;
    sansBlancs.erase(std::remove(sansBlancs.begin(), sansBlancs.end(), ' '), sansBlancs.end());
    if (auto adresse = TIPAddress::Parse(sansBlancs))
        return adresse->ToString();
    return texte;
}

TFicheParametresClient::TFicheParametresClient(TSessionClient& session, TFicheNetClient& netClient,
                                               std::function<std::string()> texteEtat, QWidget* parent)
    : TOLSkinFrame(parent), session_(session), netClient_(netClient), texteEtat_(std::move(texteEtat))
{
    setFont(QFont("Arial", 9));
    QFont gras = font();
    gras.setBold(true);
    PanelTitreListe = new TOLSkinPanelTitre(this);
    PanelTitreListe->setGeometry(0, 0, 800, 22);
    PanelTitreListe->SetIdentifiantAide("MFicheParametresConnexionClient");
    PanelTitreListe->SetBoutonConfiguration(true);
    PanelTitreListe->SetBoutonConfigurationEnabled(false);
    // The search panel: rounded at bottom left, top right and bottom right.
    PanelRecherche = new TOLSkinPanelArrondi(this);
    PanelRecherche->SetParentRayonCourbure(false);
    PanelRecherche->SetParentCoinsArrondis(false);
    PanelRecherche->SetRayonCourbure(8);
    PanelRecherche->SetCoinsArrondis(akBasGauche | akHautDroit | akBasDroit);
    PanelRecherche->SetBordure(false);
    PanelRecherche->setGeometry(16, 34, 575, 63);
    QPalette noir = palette();
    noir.setColor(QPalette::WindowText, Qt::black);
    LabelTitre = new QLabel(PanelRecherche);
    LabelTitre->setGeometry(10, 6, 440, 18);
    LabelTitre->setFont(gras);
    LabelTitre->setPalette(noir);
    // Endless, by itself, three pictures, red on white.
    JaugeRecherche = new TOLGaugeInfinie(PanelRecherche);
    JaugeRecherche->setGeometry(10, 28, 219, 15);
    JaugeRecherche->SetNbImage(3);
    JaugeRecherche->SetCouleur(0x0000FF);
    JaugeRecherche->SetCouleurFond(0xFFFFFF);
    JaugeRecherche->SetStartAuto(true);
    LabelCommentaire = new QLabel(PanelRecherche);
    LabelCommentaire->setGeometry(10, 26, 440, 34);
    LabelCommentaire->setWordWrap(true);
    LabelCommentaire->setPalette(noir);
    BtnConnecter = new TOLbsSkinButton(PanelRecherche);
    BtnConnecter->SetCharteGraphique(false);
    // The left edge is 575 - 107 - 8 = 460, which leaves 8 pixels to the panel's right edge and 10
    // after the labels, which end at 450. These numbers follow the panel's width of 575 and must
    // change with it.
    BtnConnecter->setGeometry(575 - 107 - 8, 19, 107, 25);
    RBConnexionAuServeur = new TOLSkinRadioButton(this);
    RBConnexionAuServeur->setGeometry(16, 110, 575, 20);
    RBConnexionAuServeur->setFont(gras);
    GBConnexionServeur = new TOLSkinGroupBox(this);
    GBConnexionServeur->setGeometry(16, 136, 575, 110);
    LabelSaisirParametresServeur = new QLabel(GBConnexionServeur);
    LabelSaisirParametresServeur->setGeometry(12, 22, 550, 18);
    LabelAdresseIpServeur = new QLabel(GBConnexionServeur);
    LabelAdresseIpServeur->setGeometry(12, 46, 160, 18);
    LabelPortTcpServeur = new QLabel(GBConnexionServeur);
    LabelPortTcpServeur->setGeometry(150, 46, 160, 18);
    // The fields only display a value: without focus, context menu or text cursor they behave like
    // a clickable panel, and the event filter turns the click into an entry.
    auto champ = [this](int x, int largeur) {
        auto* edit = new TOLbsSkinEdit(GBConnexionServeur);
        edit->setGeometry(x, 66, largeur, 23);
        edit->SetReadOnly(true);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setCursor(Qt::ArrowCursor);
        edit->installEventFilter(this);
        return edit;
    };
    PanelSaisieAdresseIpServeur = champ(12, 126);
    LabelSeparation2 = new QLabel(":", GBConnexionServeur);
    LabelSeparation2->setGeometry(140, 66, 8, 23);
    PanelSaisiePortTcpServeur = champ(150, 60);
    PanelSaisiePortTcpServeur->setProperty("Tag", 3);

    // The key holds the single byte E8, not the two bytes UTF-8 would use for that letter, so it
    // must stay an escape. The escape ends at the "t", which is not a hexadecimal digit.
    PanelTitreListe->SetCaption(" " + TexteCle("SupConstParam\xE8tres_de_connexion4"));
    LabelCommentaire->setText(TexteCleQ("EcrParametresClientCommentaireServiceWeb"));
    RBConnexionAuServeur->SetCaption(TexteCleQ("EcrParametresClientConnexionServeur"));
    GBConnexionServeur->SetCaption(TexteCleQ("EcrParametresClientTitreConnexionServeur"));
    LabelSaisirParametresServeur->setText(TexteCleQ("EcrParametresClientSaisissezParamServeur"));
    LabelAdresseIpServeur->setText(TexteCleQ("EcrParametresClientAdresseIpServeur"));
    LabelPortTcpServeur->setText(TexteCleQ("EcrParametresClientPortTcpServeur"));

    RBConnexionAuServeur->OnClick = [this](QObject*) { RBConnexionAuServeurClick(); };
    BtnConnecter->OnClick = [this](QObject*) { BtnConnecterClick(); };
}

// The enabled test is needed because a filter sees mouse events before the widget does, even those
// a disabled widget would ignore. The cast to QWidget relies on the filter being installed on
// widgets only. Returning true stops the release from reaching the edit.
bool TFicheParametresClient::eventFilter(QObject* objet, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
        static_cast<QWidget*>(objet)->isEnabled()) {
        if (objet == PanelSaisieAdresseIpServeur) {
            PanelSaisieAdresseIPServeurClick();
            return true;
        }
        if (objet == PanelSaisiePortTcpServeur) {
            PanelSaisiePortClick();
            return true;
        }
    }
    return TOLSkinFrame::eventFilter(objet, e);
}

// Entries change Parametres in memory only, and this is the one place here that asks for them to
// be recorded, so netClient_ must outlive the frame.
TFicheParametresClient::~TFicheParametresClient() { netClient_.EnregistrerParametresConnexion(); }

// Can be called again at any time, since it only reads the session and the settings and sets the
// widgets from them. The button offers to connect below state 3 and to disconnect from 3 upwards.
// An empty texteEtat_ gives an empty title, as calling it would throw.
void TFicheParametresClient::Actualiser()
{
    const TypeEtatClient etat = session_.EtatClient();
    LabelTitre->setText(VersQString(texteEtat_ ? texteEtat_() : std::string()));
    BtnConnecter->SetCaption(TexteCleQ(etat < 3 ? "EcrParametresServeurSeConnecter" : "EcrParametresServeurSeDeconnecter"));
    BtnConnecter->setEnabled(true);
    TOLbsSkinData* skin = SkinDataPourPeindre();
    const TJeuxCouleurs& jeu = skin ? skin->SkinJeuxCouleurs() : JeuCouleursGris();
    if (skin)
        PanelRecherche->SetOLSkinData(skin);
    // The skin's colours, or the grey set without a skin, apply only from ConnecteAuServeur to
    // EnEdition; every other state gets the caramel set, even with a skin.
    PanelRecherche->SetCouleur(
        CouleurJeu(etat >= ConnecteAuServeur && etat <= EnEdition ? jeu : JeuCouleursCaramel(), QPalette::Midlight));
    const bool connexion = etat == ServeurSelectionne || etat == EnCoursDeConnexionAuServeur;
    JaugeRecherche->setVisible(connexion);
    LabelCommentaire->setVisible(!connexion);
    // A tick that ran OnClick would enter RBConnexionAuServeurClick, which calls Actualiser again.
    RBConnexionAuServeur->CocherSansEvenement(netClient_.Parametres.ModeConnexion == 2);
    RBConnexionAuServeur->setEnabled(true);
    // Bold, whatever font the skin gave it.
    QFont gras = RBConnexionAuServeur->font();
    gras.setBold(true);
    RBConnexionAuServeur->setFont(gras);
    PanelSaisieAdresseIpServeur->setText(VersQString(netClient_.Parametres.AdresseIpServeur));
    PanelSaisiePortTcpServeur->setText(VersQString(netClient_.Parametres.PortTcpServeur));
    // Read after the radio button has been set above, so the fields accept clicks only when
    // ModeConnexion is 2.
    PanelSaisieAdresseIpServeur->setEnabled(RBConnexionAuServeur->Checked());
    PanelSaisiePortTcpServeur->setEnabled(RBConnexionAuServeur->Checked());
}

void TFicheParametresClient::RBConnexionAuServeurClick()
{
    netClient_.Parametres.ModeConnexion = 2;
    Actualiser();
}

// Works on a copy, so an abandoned entry leaves the settings as they were. The field then shows
// the stored address, which may differ from the typed text once AdresseServeurSaisie has
// normalised it.
void TFicheParametresClient::PanelSaisieAdresseIPServeurClick()
{
    std::string texte = netClient_.Parametres.AdresseIpServeur;
    if (!TSaisieEnPlace::Saisir(PanelSaisieAdresseIpServeur, PanelSaisieAdresseIpServeur->rect(), texte, 100,
                                TSaisieEnPlace::Genre::Texte))
        return;
    netClient_.Parametres.AdresseIpServeur = AdresseServeurSaisie(texte);
    PanelSaisieAdresseIpServeur->setText(VersQString(netClient_.Parametres.AdresseIpServeur));
}

// The port stays a string throughout, and a refused or abandoned entry changes nothing. The
// closing Actualiser also renews the title from texteEtat_.
void TFicheParametresClient::PanelSaisiePortClick()
{
    std::string texte = netClient_.Parametres.PortTcpServeur;
    if (!SaisirPortRectangle(texte, ProtocoleTcp, PanelSaisiePortTcpServeur, PanelSaisiePortTcpServeur->rect(), true))
        return;
    netClient_.Parametres.PortTcpServeur = texte;
    PanelSaisiePortTcpServeur->setText(VersQString(texte));
    Actualiser();
}

// Both captions lead to the same calls: whether the button offered to connect or to disconnect,
// the session is set to DeconnecteDuControleur. The block is cleared first, so that whatever
// reacts to the new state finds it already gone.
void TFicheParametresClient::BtnConnecterClick()
{
    netClient_.EffacerBlocage();
    session_.SetEtatClient(DeconnecteDuControleur);
    Actualiser();
}

void TFicheParametresClient::resizeEvent(QResizeEvent* e)
{
    // Only the title bar follows the frame's width; the other widgets keep the fixed geometry
    // given in the constructor.
    PanelTitreListe->resize(width(), 22);
    TOLSkinFrame::resizeEvent(e);
}
