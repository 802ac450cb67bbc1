/*
 * Settings page for the connection to the server: it shows the session's state, edits the address
 * and port, and starts or ends the connection. Edits go straight into netClient_.Parametres with
 * no confirmation step, and the destructor has them saved, so the net client must outlive the
 * page. Actualiser alone turns the state and parameters into captions, colours and enabled
 * controls. A state change made elsewhere therefore shows only after a call to it.
 */
#include "shell/EcrParametresClient.h"

#include "messaging/AdresseIP.h"
#include "shell/NetClient.h"
#include "shell/SaisieEnPlace.h"
#include "shell/SessionClient.h"
#include "shell/TexteQt.h"
#include "shell/VclSaisiePort.h"
#include "ui/OLbsSkinData.h"
#include "ui/UtilitairesCouleur.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// The rounded search panel, in the colour the frame gives it.
class TPanneauRecherche : public QWidget {
public:
    explicit TPanneauRecherche(QWidget* parent) : QWidget(parent) {}
    // Has no valid colour until Actualiser assigns one, and a new value shows only after update().
    QColor Couleur;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Couleur);
        // Rounded corners (radius 8) at bottom left, top right and bottom right.
        QPainterPath chemin;
        chemin.addRoundedRect(QRectF(rect()), 8, 8);
        chemin.addRect(QRectF(0, 0, 8, 8));
        p.drawPath(chemin.simplified());
    }
};

} // namespace

std::string AdresseServeurSaisie(const std::string& texte)
{
    // Blanks are removed only for the test. An address typed with spaces between its numbers is
    // recognised and returned in its normal form, while "my server" does not parse and comes back
    // exactly as typed, space included.
    std::string sansBlancs = texte;
    sansBlancs.erase(std::remove(sansBlancs.begin(), sansBlancs.end(), ' '), sansBlancs.end());
    if (auto adresse = TIPAddress::Parse(sansBlancs))
        return adresse->ToString();
    return texte;
}

TFicheParametresClient::TFicheParametresClient(TSessionClient& session, TFicheNetClient& netClient,
                                               std::function<std::string()> texteEtat, QWidget* parent)
    : QWidget(parent), TOLSkinnableControle(this), session_(session), netClient_(netClient),
      texteEtat_(std::move(texteEtat))
{
    setFont(QFont("Arial", 9));
    QFont gras = font();
    gras.setBold(true);
    PanelTitreListe = new QLabel(this);
    PanelTitreListe->setGeometry(0, 0, 800, 22);
    PanelTitreListe->setFont(gras);
    auto* recherche = new TPanneauRecherche(this);
    PanelRecherche = recherche;
    PanelRecherche->setGeometry(16, 34, 575, 63);
    LabelTitre = new QLabel(PanelRecherche);
    LabelTitre->setGeometry(10, 6, 440, 18);
    LabelTitre->setFont(gras);
    JaugeRecherche = new QProgressBar(PanelRecherche);
    JaugeRecherche->setGeometry(10, 26, 219, 15);
    // An empty range makes the bar a busy indicator, since the progress of a connection is not
    // known.
    JaugeRecherche->setRange(0, 0);
    JaugeRecherche->setTextVisible(false);
    LabelCommentaire = new QLabel(PanelRecherche);
    // Starts at the same point as the gauge, so the two must not be visible together; Actualiser
    // shows one or the other.
    LabelCommentaire->setGeometry(10, 26, 440, 34);
    LabelCommentaire->setWordWrap(true);
    BtnConnecter = new QPushButton(PanelRecherche);
    // Gives x = 460, so the button ends 8 pixels before the panel's right edge.
    BtnConnecter->setGeometry(575 - 107 - 8, 19, 107, 25);
    RBConnexionAuServeur = new QRadioButton(this);
    RBConnexionAuServeur->setGeometry(16, 110, 575, 20);
    RBConnexionAuServeur->setFont(gras);
    GBConnexionServeur = new QGroupBox(this);
    GBConnexionServeur->setGeometry(16, 136, 575, 110);
    LabelSaisirParametresServeur = new QLabel(GBConnexionServeur);
    LabelSaisirParametresServeur->setGeometry(12, 22, 550, 18);
    LabelAdresseIpServeur = new QLabel(GBConnexionServeur);
    LabelAdresseIpServeur->setGeometry(12, 46, 160, 18);
    LabelPortTcpServeur = new QLabel(GBConnexionServeur);
    LabelPortTcpServeur->setGeometry(150, 46, 160, 18);
    PanelSaisieAdresseIpServeur = new QPushButton(GBConnexionServeur);
    PanelSaisieAdresseIpServeur->setGeometry(12, 66, 126, 23);
    LabelSeparation2 = new QLabel(":", GBConnexionServeur);
    LabelSeparation2->setGeometry(140, 66, 8, 23);
    PanelSaisiePortTcpServeur = new QPushButton(GBConnexionServeur);
    PanelSaisiePortTcpServeur->setGeometry(150, 66, 60, 23);
    PanelSaisiePortTcpServeur->setProperty("Tag", 3);

    PanelTitreListe->setText(" " + TexteCleQ("SupConstParam\xE8tres_de_connexion4"));
    LabelCommentaire->setText(TexteCleQ("EcrParametresClientCommentaireServiceWeb"));
    RBConnexionAuServeur->setText(TexteCleQ("EcrParametresClientConnexionServeur"));
    GBConnexionServeur->setTitle(TexteCleQ("EcrParametresClientTitreConnexionServeur"));
    LabelSaisirParametresServeur->setText(TexteCleQ("EcrParametresClientSaisissezParamServeur"));
    LabelAdresseIpServeur->setText(TexteCleQ("EcrParametresClientAdresseIpServeur"));
    LabelPortTcpServeur->setText(TexteCleQ("EcrParametresClientPortTcpServeur"));

    connect(RBConnexionAuServeur, &QRadioButton::clicked, this, [this] { RBConnexionAuServeurClick(); });
    connect(PanelSaisieAdresseIpServeur, &QPushButton::clicked, this, [this] { PanelSaisieAdresseIPServeurClick(); });
    connect(PanelSaisiePortTcpServeur, &QPushButton::clicked, this, [this] { PanelSaisiePortClick(); });
    connect(BtnConnecter, &QPushButton::clicked, this, [this] { BtnConnecterClick(); });
}

// Parameters changed on the page reach EnregistrerParametresConnexion only here, when the page is
// destroyed.
TFicheParametresClient::~TFicheParametresClient() { netClient_.EnregistrerParametresConnexion(); }

void TFicheParametresClient::Actualiser()
{
    const TypeEtatClient etat = session_.EtatClient();
    // Without a text callback the title is empty.
    LabelTitre->setText(VersQString(texteEtat_ ? texteEtat_() : std::string()));
    // Relies on the order of the state values: 0 to 2 offer to connect, 3 and above to disconnect.
    // A state inserted among the first ones would shift this limit.
    BtnConnecter->setText(TexteCleQ(etat < 3 ? "EcrParametresServeurSeConnecter" : "EcrParametresServeurSeDeconnecter"));
    BtnConnecter->setEnabled(true);
    const TOLbsSkinData* skin = SkinDataPourPeindre();
    const TJeuxCouleurs& jeu = skin ? skin->SkinJeuxCouleurs() : JeuCouleursGris();
    // The cast holds because the constructor puts a TPanneauRecherche in this member. States from
    // ConnecteAuServeur to EnEdition, both included, take the skin's colour; those before or after
    // take the caramel one, with or without a skin.
    static_cast<TPanneauRecherche*>(PanelRecherche)->Couleur =
        VersQColor(etat >= ConnecteAuServeur && etat <= EnEdition ? jeu.Nuance3 : JeuCouleursCaramel().Nuance3);
    PanelRecherche->update();
    // Only these two states count as connecting: the gauge then replaces the comment, which
    // returns in every other state.
    const bool connexion = etat == ServeurSelectionne || etat == EnCoursDeConnexionAuServeur;
    JaugeRecherche->setVisible(connexion);
    LabelCommentaire->setVisible(!connexion);
    // Setting the check from code does not emit clicked, so this does not come back through
    // RBConnexionAuServeurClick. A mode other than 2 leaves the button unchecked.
    RBConnexionAuServeur->setChecked(netClient_.Parametres.ModeConnexion == 2);
    RBConnexionAuServeur->setEnabled(true);
    PanelSaisieAdresseIpServeur->setText(VersQString(netClient_.Parametres.AdresseIpServeur));
    PanelSaisiePortTcpServeur->setText(VersQString(netClient_.Parametres.PortTcpServeur));
    // Reads the button just updated above, so this must stay after setChecked. Address and port
    // can be edited only in mode 2.
    PanelSaisieAdresseIpServeur->setEnabled(RBConnexionAuServeur->isChecked());
    PanelSaisiePortTcpServeur->setEnabled(RBConnexionAuServeur->isChecked());
}

void TFicheParametresClient::RBConnexionAuServeurClick()
{
    // The same value that Actualiser tests; the refresh is what then enables the address and port
    // buttons.
    netClient_.Parametres.ModeConnexion = 2;
    Actualiser();
}

void TFicheParametresClient::PanelSaisieAdresseIPServeurClick()
{
    // The entry works on a copy, so giving it up leaves the parameter untouched.
    std::string texte = netClient_.Parametres.AdresseIpServeur;
    if (!TSaisieEnPlace::Saisir(PanelSaisieAdresseIpServeur, PanelSaisieAdresseIpServeur->rect(), texte, 100,
                                TSaisieEnPlace::Genre::Texte))
        return;
    netClient_.Parametres.AdresseIpServeur = AdresseServeurSaisie(texte);
    // Shows the stored value rather than the typed one, so the person sees the address in the form
    // that was kept.
    PanelSaisieAdresseIpServeur->setText(VersQString(netClient_.Parametres.AdresseIpServeur));
}

void TFicheParametresClient::PanelSaisiePortClick()
{
    std::string texte = netClient_.Parametres.PortTcpServeur;
    if (!SaisirPortRectangle(texte, ProtocoleTcp, PanelSaisiePortTcpServeur, PanelSaisiePortTcpServeur->rect(), true))
        return;
    // The port stays text, as in the parameters; a refused or abandoned entry has already returned
    // above and changes nothing.
    netClient_.Parametres.PortTcpServeur = texte;
    PanelSaisiePortTcpServeur->setText(VersQString(texte));
    Actualiser();
}

void TFicheParametresClient::BtnConnecterClick()
{
    // The block is lifted before the state changes, so that the new state is not entered with it
    // still on.
    netClient_.EffacerBlocage();
    // Both captions of the button lead here: the session goes to the same state whether it was
    // connected or not.
    session_.SetEtatClient(DeconnecteDuControleur);
    Actualiser();
}

void TFicheParametresClient::resizeEvent(QResizeEvent* e)
{
    // The width of 800 given in the constructor is only a start; the title must follow the page's
    // width.
    PanelTitreListe->resize(width(), 22);
    QWidget::resizeEvent(e);
}

void TFicheParametresClient::paintEvent(QPaintEvent*)
{
    const TOLbsSkinData* skin = SkinDataPourPeindre();
    const TJeuxCouleurs& jeu = skin ? skin->SkinJeuxCouleurs() : JeuCouleursGris();
    QPainter p(this);
    p.fillRect(rect(), VersQColor(jeu.Nuance1));
    // The band has the title label's height of 22 and lies under it, so both must change together.
    p.fillRect(QRect(0, 0, width(), 22), VersQColor(jeu.Nuance4));
}
