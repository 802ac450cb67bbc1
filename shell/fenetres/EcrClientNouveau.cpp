#include "shell/fenetres/EcrClientNouveau.h"

#include "dataclient/SupVersion.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/Journal.h"
#include "platform/Systemd.h"
#include "runtime/ApplicationOstral.h"
#include "runtime/ServiceControlManager.h"
#include "runtime/ServiceNTOstral.h"
#include "runtime/SysUtils.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/EcrListeProfilsServeur.h"
#include "shell/fenetres/EcrListeProfilsUtilisateurs.h"
#include "shell/fenetres/EcrListeSimpleProfilsServeur.h"
#include "shell/fenetres/EcrListeUtilisateurs.h"
#include "shell/fenetres/EcrListesAffectationUtilisateurs.h"
#include "shell/fenetres/EcranSelection.h"
#include "shell/fenetres/EcrParametresClient.h"
#include "shell/fenetres/EcrPropo.h"
#include "shell/NetClient.h"
#include "shell/fenetres/NetUserSkinee.h"
#include "shell/fenetres/SaisieEnPlace.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/SupSelectionPlanning.h"
#include "shell/fenetres/SvcWParametresCommunication.h"
#include "shell/fenetres/TexteQt.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLMainMenu.h"
#include "ui/controles/OLSkinPanel.h"
#include "ui/controles/OLSkinPanelArrondi.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/controles/SupAffichage.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/dialogues/OLPatience.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"
#include "webservice/SvcWPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

constexpr int LargeurClient = 834;
constexpr int HauteurClient = 606;
// The title's line under the title panel: its font's size, and the
// smallest a long title is drawn at to be read whole.
constexpr int TaillePoliceTitre = 19;
constexpr int TaillePoliceTitreMin = 11;

// Set on the field that has the focus in a screen taken off the window: the
// field's loss of the focus is no validation (a screen that goes saves
// nothing, and shows no message).
class TSansSortieFocusEcran : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::FocusOut; }
};

// The connection's waiting window under the messages. A message that shows
// while the window waits hides it: a message on the connection says how
// the wait ended (the connection failed or was refused), which the waiting
// window, still saying that the connection is in progress, would
// contradict. Once the last message is gone, the waiting window comes back
// when the connection is still being opened: that message was about
// something else, and the wait goes on.
class TAttenteSousMessages : public QObject {
public:
    TAttenteSousMessages(QWidget* attente, std::function<bool()> attendToujours, std::function<void()> reafficher)
        : QObject(attente), attente_(attente), attendToujours_(std::move(attendToujours)),
          reafficher_(std::move(reafficher))
    {
    }

protected:
    bool eventFilter(QObject* objet, QEvent* e) override
    {
        if (!dynamic_cast<TOLCustomBoiteDeDialogue*>(objet))
            return false;
        if (e->type() == QEvent::Show) {
            attente_->hide();
        } else if (e->type() == QEvent::Hide) {
            // Checked once the message has closed (its modal loop ended,
            // another message it made way for shown).
            QTimer::singleShot(0, this, [this] {
                if (!attente_->isVisible() && attendToujours_() && !messageVisible())
                    reafficher_();
            });
        }
        return false;
    }

public:
    // A message (any of the program's dialog boxes) shows.
    static bool messageVisible()
    {
        const QWidgetList fenetres = QApplication::topLevelWidgets();
        return std::any_of(fenetres.begin(), fenetres.end(), [](QWidget* w) {
            return w->isVisible() && dynamic_cast<TOLCustomBoiteDeDialogue*>(w);
        });
    }

private:
    QWidget* attente_;
    std::function<bool()> attendToujours_;
    std::function<void()> reafficher_;
};

// Keeps the first message dialog shown while it lives (the one a call of
// the message service opens).
class TPremierMessage : public QObject {
public:
    explicit TPremierMessage(QPointer<QWidget>& cible) : cible_(cible)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !vu_)
            if (auto* dialogue = dynamic_cast<TOLCustomBoiteDeDialogue*>(objet); dialogue && dialogue->isWindow()) {
                vu_ = true;
                cible_ = dialogue;
            }
        return false;
    }

private:
    QPointer<QWidget>& cible_;
    bool vu_ = false;
};

void message(const std::string& cleTexte, const std::string& cleTitre = {})
{
    AfficherMessage(true, cleTexte.empty() ? std::string() : TexteCle(cleTexte),
                    cleTitre.empty() ? std::string() : TexteCle(cleTitre), GMStandard, MDBOk);
}

// The client panel: the skinned panel in the Mid role of the screens' colour set.
class TPanelClient : public TOLSkinPanel {
public:
    using TOLSkinPanel::TOLSkinPanel;

protected:
    void changeEvent(QEvent* e) override
    {
        TOLSkinPanel::changeEvent(e);
        if (e->type() == QEvent::PaletteChange && ADesSkinData())
            SetColor(CouleurJeu(OLSkinData()->SkinJeuxCouleurs(), QPalette::Mid));
    }
};

// The screens' panel: a rounded skinned panel with its caption, centred,
// under the screen and the home picture.
class TPanelEcrans : public TOLSkinPanelArrondi {
public:
    using TOLSkinPanelArrondi::TOLSkinPanelArrondi;
    QString Caption;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        TOLSkinPanelArrondi::paintEvent(e);
        if (Caption.isEmpty())
            return;
        const TOLbsSkinData* skin = OLSkinData();
        QPainter p(this);
        p.setPen(VersQColor(CouleurJeu(skin ? skin->SkinJeuxCouleurs() : JeuCouleursGris(), QPalette::Shadow)));
        p.drawText(rect(), Qt::AlignCenter, Caption);
    }
};

// The picture name of a display's button.
std::string iconeAffichage(const std::string& onglet, const std::string& affichage)
{
    if (onglet == "PLANGS" && affichage == "ACCES")
        return "AffichageConnexionAuPlanning";
    if (affichage == "LST_PRF_UTIL")
        return "AffichageProfilAutorisation";
    if (affichage == "AFF_UTL")
        return "AffichageAffectation";
    if (onglet == "PRM_CNX" || onglet == "PRM_PUB")
        return "AffichageParametres";
    return "AffichageListe";
}

// The home picture shown while no screen is open.
QImage imageAccueil(int largeur, int hauteur, const TJeuxCouleurs& jeu)
{
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(VersQColor(CouleurJeu(jeu, QPalette::Window)));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QImage logo = LogoAPropos(340, 120);
    p.drawImage((largeur - logo.width()) / 2, (hauteur - logo.height()) / 2 - 40, logo);
    QImage verrou = ImageVerrou(true).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < verrou.height(); ++y)
        for (int x = 0; x < verrou.width(); ++x)
            if ((verrou.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                verrou.setPixel(x, y, 0);
    p.drawImage((largeur - 24) / 2, (hauteur + logo.height()) / 2 - 20, verrou);
    return image;
}

// The planning's service: the unit file to install, with the commands that
// install it (they need the administrator), then its state.
std::string etatService(const TServiceNTOstral& w)
{
    static const char* const cles[] = {"EcrSvcWPrincipalEtatServiceSystemd0", "EcrSvcWPrincipalEtatServiceSystemd1",
                                       "EcrSvcWPrincipalEtatServiceSystemd2", "EcrSvcWPrincipalEtatServiceSystemd3",
                                       "EcrSvcWPrincipalEtatServiceSystemd4"};
    const std::uint32_t etat = TServiceControlManager::EtatService(w.NomService);
    return Format(TexteCle("EcrSvcWPrincipalFormatEtatServiceSystemd"), {w.NomService, TexteCle(cles[etat <= 4 ? etat : 0])});
}

} // namespace

std::string TexteUniteService()
{
    TApplicationOstral* application = GetApplicationOstral();
    if (!application || !application->ServiceNT())
        return {};
    const TServiceNTOstral& w = *application->ServiceNT();
    const std::string fichier = platform::systemdPaths().unitFolder + "/" + w.NomService + ".service";
    const std::string unite = platform::utf8ToWindows1252(
        TServiceControlManager::TexteUnite(w, TServiceControlManager::CheminExecutable()));
    return Format(TexteCle("EcrSvcWPrincipalFormatUniteSystemd"), {fichier, unite, w.NomService}) + "\\crlf\\" +
           etatService(w);
}

std::string TexteEtatService()
{
    TApplicationOstral* application = GetApplicationOstral();
    if (!application || !application->ServiceNT())
        return {};
    return etatService(*application->ServiceNT());
}

std::string TexteSuppressionServices()
{
    std::vector<std::string> noms, libelles;
    if (!TServiceControlManager::ListerServices(noms, libelles, "QZ", ""))
        return TexteCle("EcrSvcWPrincipalAucunServiceSystemd");
    static const char* const cles[] = {"EcrSvcWPrincipalEtatServiceSystemd0", "EcrSvcWPrincipalEtatServiceSystemd1",
                                       "EcrSvcWPrincipalEtatServiceSystemd2", "EcrSvcWPrincipalEtatServiceSystemd3",
                                       "EcrSvcWPrincipalEtatServiceSystemd4"};
    std::string texte, unites, fichiers;
    for (std::size_t i = 0; i < noms.size(); ++i) {
        const std::uint32_t etat = TServiceControlManager::EtatService(noms[i]);
        const std::string unite = platform::utf8ToWindows1252(TServiceControlManager::FichierUnite(noms[i]));
        const std::string credentiel =
            platform::utf8ToWindows1252(TServiceControlManager::FichierCredentiel(noms[i]));
        texte += Format(TexteCle("EcrSvcWPrincipalFormatServiceASupprimer"),
                        {noms[i], libelles[i], TexteCle(cles[etat <= 4 ? etat : 0]), unite, credentiel}) +
                 "\\crlf\\";
        unites += " " + noms[i] + ".service";
        fichiers += " " + unite + " " + credentiel;
    }
    return texte + "\\crlf\\" + Format(TexteCle("EcrSvcWPrincipalFormatCommandesSuppressionServices"),
                                       {unites.substr(1), fichiers.substr(1)});
}

QImage ImageVerrou(bool ferme)
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x00, 0xFF));   // the pictures' transparent colour
    QPainter p(&image);
    // Plain pixels: the magenta around stays exactly transparent.
    // Shackle: closed, or swung open to the right.
    p.setPen(QPen(QColor(80, 80, 80), 2.5));
    p.setBrush(Qt::NoBrush);
    if (ferme)
        p.drawArc(QRectF(6, 2, 12, 14), 0, 180 * 16);
    else
        p.drawArc(QRectF(12, 0, 12, 14), 0, 180 * 16);
    p.drawLine(QPointF(6, 9), QPointF(6, 11));
    p.drawLine(QPointF(18, 9), QPointF(18, 11));
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(ferme ? QColor(230, 180, 40) : QColor(120, 200, 90));
    p.drawRoundedRect(QRectF(3.5, 10.5, 17, 12), 2, 2);
    p.setBrush(QColor(60, 40, 10));
    p.drawEllipse(QPointF(12, 16), 1.8, 1.8);
    return image;
}

namespace {

constexpr QRgb Magenta = 0xFFFF00FF;

// A frame in grey, its transparent colour kept.
QImage enGris(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if ((c | 0xFF000000) == Magenta)
                continue;
            const int g = 128 + qGray(c) / 2;
            image.setPixel(x, y, qRgb(g, g, g));
        }
    return image;
}

// The five frames of a flat button from its normal picture: normal,
// disabled (grey), pressed (one pixel down and right), latched down (on a
// sunken square), hovered (on a raised square).
QImage bandeCinqEtats(const QImage& normal)
{
    const int w = normal.width(), h = normal.height();
    QImage bande(5 * w, h, QImage::Format_RGB32);
    bande.fill(QColor::fromRgb(Magenta));
    QPainter p(&bande);
    auto image = [&](int etat, const QImage& i, int decalage) {
        p.setClipRect(etat * w, 0, w, h);
        p.drawImage(etat * w + decalage, decalage, i);
    };
    auto cadre = [&](int etat, const QColor& fond, const QColor& bord) {
        p.setClipRect(etat * w, 0, w, h);
        p.setPen(bord);
        p.setBrush(fond);
        p.drawRect(etat * w, 0, w - 1, h - 1);
    };
    // The picture's magenta must stay transparent over a square: paint the
    // square, then the picture's own pixels only.
    QImage masque = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((masque.pixel(x, y) | 0xFF000000) == Magenta)
                masque.setPixel(x, y, 0);
    image(0, normal, 0);
    image(1, enGris(normal), 0);
    image(2, normal, 1);
    cadre(3, QColor(0xC0, 0xC0, 0xC0), QColor(0x80, 0x80, 0x80));
    image(3, masque, 0);
    cadre(4, QColor(0xF4, 0xF4, 0xF4), QColor(0xA0, 0xA0, 0xA0));
    image(4, masque, 0);
    return bande;
}

// An 18 x 18 display picture: a small card with what the display shows.
QImage imageAffichage(const std::function<void(QPainter&)>& motif)
{
    QImage image(18, 18, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(Magenta));
    QPainter p(&image);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 15, 15);
    p.setPen(QColor(0x30, 0x50, 0x90));
    p.setBrush(QColor(0x30, 0x50, 0x90));
    motif(p);
    return image;
}

void declarerAffichage(const std::string& nom, std::function<void(QPainter&)> motif)
{
    DeclarerRessourceImage(TTypeRessourceImage::Png, nom,
                           [motif] { return bandeCinqEtats(imageAffichage(motif)); });
}

} // namespace

void DeclarerImagesFenetrePrincipale()
{
    DeclarerRessourceImage(TTypeRessourceImage::Png, "VerrouillerApplication",
                           [] { return bandeCinqEtats(ImageVerrou(false)); });
    DeclarerRessourceImage(TTypeRessourceImage::Png, "VerrouillerApplicationDeverrouiller",
                           [] { return bandeCinqEtats(ImageVerrou(true)); });
    // Lines of a list.
    declarerAffichage("AffichageListe", [](QPainter& p) {
        for (int y = 4; y <= 12; y += 4)
            p.drawLine(4, y, 13, y);
    });
    // An arrow into a grid.
    declarerAffichage("AffichageConnexionAuPlanning", [](QPainter& p) {
        p.drawLine(8, 4, 8, 13);
        p.drawLine(12, 4, 12, 13);
        p.drawLine(4, 8, 13, 8);
        p.drawLine(3, 12, 6, 12);
        p.drawLine(5, 10, 6, 12);
    });
    // A key.
    declarerAffichage("AffichageProfilAutorisation", [](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(3, 6, 5, 5);
        p.drawLine(8, 8, 14, 8);
        p.drawLine(12, 8, 12, 11);
        p.drawLine(14, 8, 14, 10);
    });
    // A person and an arrow to a card.
    declarerAffichage("AffichageAffectation", [](QPainter& p) {
        p.drawEllipse(4, 3, 4, 4);
        p.drawRect(3, 9, 6, 4);
        p.drawLine(10, 8, 14, 8);
        p.drawLine(12, 6, 14, 8);
        p.drawLine(12, 10, 14, 8);
    });
    // Two sliders.
    declarerAffichage("AffichageParametres", [](QPainter& p) {
        p.drawLine(4, 6, 13, 6);
        p.drawLine(4, 11, 13, 11);
        p.drawRect(6, 4, 2, 4);
        p.drawRect(10, 9, 2, 4);
    });
}

void TControleurActiviteUtilisateurServiceWeb::TraiterDelaiEcoule()
{
    TSaisieEnPlace::Terminer(true);
    TerminerSaisie(true);
    FermerAutresFenetres(&fenetre_);
    fenetre_.SetVerrouille(true);
    DefinirDelai(0);
}

TEcranClientNouveau::TEcranClientNouveau(const TLiens& liens)
    : QWidget(nullptr), TOLSkinnableControle(this), liens_(liens), session_(*liens.Session),
      skin0_(liens.Skin0), skin1_(liens.Skin1)
{
    if (!skin0_) {
        propres0_ = std::make_unique<TOLbsSkinData>();
        propres0_->SetSkinJeuxCouleurs(JeuCouleurs(0));
        skin0_ = propres0_.get();
    }
    if (!skin1_) {
        propres1_ = std::make_unique<TOLbsSkinData>();
        propres1_->SetSkinJeuxCouleurs(JeuCouleurs(1));
        skin1_ = propres1_.get();
    }
    SetOLSkinData(skin0_);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont("Arial", 8));

    DeclarerImagesFenetrePrincipale();

    // Menu: drawn by the program, items 17 high, separators 10, bar 18
    // wide, radius 8, Arial 9.
    MenuClient = new TOLMainMenu(this);
    MenuClient->MenuItemHeight = 17;
    MenuClient->SeparatorHeight = 10;
    MenuClient->BarWidth = 18;
    MenuClient->RayonCourbure = 8;
    MenuClient->FontName = "Arial";
    MenuClient->FontSize = 9;
    MenuClient->setFont(QFont("Arial", 9));
    {   // In the screens' colour set, dark text.
        const TJeuxCouleurs& jeu = skin0_->SkinJeuxCouleurs();
        MenuClient->Color = CouleurJeu(jeu, QPalette::Window);
        MenuClient->EndGradientColor = CouleurJeu(jeu, QPalette::Midlight);
        MenuClient->BarColor = CouleurJeu(jeu, QPalette::Light);
        MenuClient->SeparatorColor = CouleurJeu(jeu, QPalette::Mid);
        MenuClient->SelectedColor = CouleurJeu(jeu, QPalette::Shadow);
        MenuClient->SelectedBorderColor = CouleurJeu(jeu, QPalette::Shadow);
        MenuClient->SelectedFontColor = 0xFFFFFF;
        MenuClient->FontColor = 0;
    }
    MenuClient->NotifyEnterLoop = [this](bool entree) { MenuClient->SuspendreAnimationMenus(entree); };
    QMenu* connexion = MenuClient->AjouterMenu(TexteCleQ("SupConstFichier1"));
    CmdOuvrirPlanning = connexion->addAction(QString());
    Activerleserveur1 = connexion->addAction(TexteCleQ("EcrSvcWPrincipalActiver"));
    Activerleserveur1->setEnabled(false);
    CmdCreerRaccourci = connexion->addAction(TexteCleQ("EcrHttpPrincipalMenuRaccourci"));
    CmdCreerRaccourci->setEnabled(false);
    connexion->addSeparator();
    CmdEnregistrerServiceNT = connexion->addAction(TexteCleQ("EcrSvcWPrincipalMenuServiceSystemd"));
    CmdDesenregistrerServiceNT = connexion->addAction(TexteCleQ("EcrSvcWPrincipalMenuEtatServiceSystemd"));
    CmdDesenregistrerServicesNTQZ = connexion->addAction(TexteCleQ("EcrSvcWPrincipalMenuSupprimerServicesSystemd"));
    connexion->addSeparator();
    CmdQuitter = connexion->addAction(TexteCleQ("SupConstQuitter1"));
    CmdQuitter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu* preferences = MenuClient->AjouterMenu(TexteCleQ("EslPrincipalPreferences"));
    CmdActiverDesactiverVerrouillageAuto = preferences->addAction(TexteCleQ("EslPrincipalDesactiverVerrouillageAuto"));
    QMenu* assistance = MenuClient->AjouterMenu(TexteCleQ("EcrMenusAssistance"));
    CmdFichierExemple = assistance->addAction(TexteCleQ("EcrClientNouveauFichierExemple"));
    CmdAppelSvcW = assistance->addAction(TexteCleQ("EcrClientNouveauAppelSvcw"));
    QMenu* aide = MenuClient->AjouterMenu("?");
    CmdAPropos = aide->addAction(TexteCleQ("SupConstA_propos_6"));
    const int haut = MenuClient->sizeHint().height();
    MenuClient->setGeometry(0, 0, LargeurClient, haut);

    // The client panel (Mid, border Shadow) holding the title panel, the
    // title text, the tabs and the screens' container.
    auto* panelClient = new TPanelClient(this);
    PanelClient = panelClient;
    panelClient->SetOLSkinData(skin0_);
    panelClient->SetColor(CouleurJeu(skin0_->SkinJeuxCouleurs(), QPalette::Mid));
    PanelClient->setGeometry(0, haut, LargeurClient, HauteurClient);
    PanelTitre = new TOLSkinPanelArrondi(PanelClient);
    PanelTitre->SetRayonCourbure(8);
    PanelTitre->SetCoinsArrondis(akBasGauche | akHautDroit | akBasDroit);
    PanelTitre->setGeometry(6, 6, LargeurClient - 12, 90 - 30);
    QFont gras("Arial", 9);
    gras.setBold(true);
    LabelTitrePlanning = new QLabel(TexteCleQ("QzServeurPrincipalNouveauPlanning"), PanelTitre);
    LabelTitrePlanning->setGeometry(10, 8, 90, 18);
    LabelNomPlanning = new QLabel(PanelTitre);
    LabelNomPlanning->setGeometry(100, 8, 300, 18);
    LabelNomPlanning->setFont(gras);
    LabelNomPlanning->setTextFormat(Qt::PlainText);
    LabelTitreBase = new QLabel(TexteCleQ("QzServeurPrincipalNouveauBase"), PanelTitre);
    LabelTitreBase->setGeometry(10, 33, 90, 18);
    LabelNomBase = new TOLbsSkinEdit(PanelTitre);
    LabelNomBase->setGeometry(100, 31, 220, 21);
    LabelNomBase->SetReadOnly(true);
    LabelNomBase->setFocusPolicy(Qt::NoFocus);
    OLbsSkinGaugeSaisieEnAttente = new TOLbsSkinGauge(PanelTitre);
    OLbsSkinGaugeSaisieEnAttente->setGeometry(330, 35, 100, 12);
    OLbsSkinGaugeSaisieEnAttente->SetMinValue(0);
    OLbsSkinGaugeSaisieEnAttente->SetMaxValue(10);
    OLbsSkinGaugeSaisieEnAttente->SetValue(0);
    OLbsSkinGaugeSaisieEnAttente->SetOLCouleur(0x0000FF);
    LabelSaisie = new QLabel("Saisie en cours :", PanelTitre);
    LabelSaisie->setGeometry(440, 33, 100, 18);
    LabelSaisie->hide();
    BtnOuvrirPlanning = new TOLbsSkinButton(PanelTitre);
    BtnOuvrirPlanning->SetCharteGraphique(false);
    BtnOuvrirPlanning->setGeometry(PanelTitre->width() - 218, 4, 210, 25);
    BtnMettreEnServiceBase = new TOLbsSkinButton(PanelTitre);
    BtnMettreEnServiceBase->SetCharteGraphique(false);
    BtnMettreEnServiceBase->SetCaption(TexteCleQ("EcrSvcWPrincipalActiver"));
    BtnMettreEnServiceBase->setGeometry(PanelTitre->width() - 218, 31, 210, 25);
    BtnMettreEnServiceBase->setEnabled(false);

    LabelTitre = new QLabel(PanelClient);
    QFont titre("Arial");
    titre.setPixelSize(TaillePoliceTitre);
    titre.setBold(true);
    LabelTitre->setFont(titre);
    LabelTitre->setGeometry(10, 70, LargeurClient - 20, 28);
    QPalette blanc = LabelTitre->palette();
    blanc.setColor(QPalette::WindowText, Qt::white);
    LabelTitre->setPalette(blanc);

    // The tabs with their display buttons, the lock button at their right.
    ControleOnglets = new TOLControleOngletsEtAffichages(PanelClient);
    ControleOnglets->CouleurNonSelectionne = 0xC0C0C0;
    ControleOnglets->Chevauchement = 0;
    ControleOnglets->SetHauteurOnglet(22);
    ControleOnglets->RayonCourbure = 7;
    ControleOnglets->MargeTexte = 6;
    ControleOnglets->setGeometry(6, 100, LargeurClient - 12, ControleOnglets->height());
    BoutonVerrou = new TOLFlatBoutonImage(ControleOnglets);
    BoutonVerrou->SetTransparentColor(0xFF00FF);
    BoutonVerrou->ChargerImage("VerrouillerApplicationDeverrouiller");
    BoutonVerrou->move(ControleOnglets->width() - BoutonVerrou->width() - 4, 0);
    BoutonVerrou->setToolTip(TexteCleQ("EslPrincipalVerrouillageAppli"));
    const int hautEcrans = ControleOnglets->y() + ControleOnglets->height();
    PanelContainer = new TOLSkinPanelArrondi(PanelClient);
    PanelContainer->SetCoinsArrondis(akBasGauche | akBasDroit);
    PanelContainer->setGeometry(6, hautEcrans, LargeurClient - 12, HauteurClient - hautEcrans - 6);
    // The screens' panel: at (8, 0), 8 less high and 16 less wide than its
    // container, square.
    auto* skinPanel = new TPanelEcrans(PanelContainer);
    skinPanel->Caption = "Serveur verrouill\u00e9";
    SkinPanelArrondi = skinPanel;
    SkinPanelArrondi->SetOLSkinData(skin0_);
    SkinPanelArrondi->SetParentRayonCourbure(false);
    SkinPanelArrondi->SetParentCoinsArrondis(false);
    SkinPanelArrondi->SetCoinsArrondis(0);
    SkinPanelArrondi->setGeometry(8, 0, PanelContainer->width() - 16, PanelContainer->height() - 8);
    ImageAccueil = new QLabel(SkinPanelArrondi);
    ImageAccueil->setGeometry(SkinPanelArrondi->rect());
    ImageAccueil->setPixmap(QPixmap::fromImage(imageAccueil(SkinPanelArrondi->width(), SkinPanelArrondi->height(), skin0_->SkinJeuxCouleurs())));

    // The tabs of the work group "PRNCP".
    auto parametresClient = [this](QWidget* parent) -> QWidget* {
        if (!liens_.NetClient)
            return nullptr;
        return new TFicheParametresClient(session_, *liens_.NetClient, [this] { return TexteEtat; }, parent);
    };
    auto parametresSvcW = [this](QWidget* parent) -> QWidget* {
        if (!liens_.ModuleSvcW)
            return nullptr;
        return new TFicheSvcWParametresCommunication(*liens_.ModuleSvcW, parent);
    };
    // The plannings: those in service (connect to one) and the list of all.
    auto planningsEnService = [this](QWidget* parent) -> QWidget* {
        auto* frame = new TFrameListeSimpleProfilsServeur(parent);
        frame->ChoisirPlanning = [this](std::uint32_t n) {
            // Its button or a double click: the choice given again as such
            // if its message or confirmation waits for a call in flight.
            platform::MessageLoop::Command commande([this, n] { ChoisirPlanning(static_cast<std::int32_t>(n)); });
            ChoisirPlanning(static_cast<std::int32_t>(n));
        };
        return frame;
    };
    auto listePlannings = [](QWidget* parent) -> QWidget* { return new TFrameListeProfilsServeur(parent); };
    // The assignments of users to plannings (display AFF_UTL). The frame on
    // screen is refreshed after each change of the user base that the
    // server pushes, once the change is applied.
    auto affectations = [this](QWidget* parent) -> QWidget* {
        return new TFicheListesAffectationUtilisateurs(parent, [this] { return session_.NumeroPlanningCourant; });
    };
    // The plannings list chooses the administrators of a planning in the
    // users pop-up.
    TFrameListeProfilsServeur::EditerAdministrateursProfil() = EditerAdministrateursProfil;
    {
        auto* suivi = new QObject(this);
        auto enAttente = std::make_shared<bool>(false);
        const auto changement = [this, suivi, enAttente] {
            if (*enAttente)
                return;
            *enAttente = true;
            QTimer::singleShot(0, suivi, [this, enAttente] {
                *enAttente = false;
                ActualiserFrameCourante();
            });
        };
        TBaseUtilisateurs& base = BaseUtilisateurs();
        base.Utilisateurs.Abonner(suivi, [changement](TypeGenreModif, std::uint32_t, const auto*) { changement(); });
        base.Groupes.Abonner(suivi, [changement](TypeGenreModif, std::uint32_t, const auto*) { changement(); });
        base.ProfilsServeurs.Abonner(suivi, [changement](TypeGenreModif, std::uint32_t, const auto*) { changement(); });
        base.Affectations.Abonner(suivi, [changement](TypeGenreModif, std::uint32_t, const auto*) { changement(); });
        connect(suivi, &QObject::destroyed, [](QObject* o) {
            TBaseUtilisateurs& b = BaseUtilisateurs();
            b.Utilisateurs.Desabonner(o);
            b.Groupes.Desabonner(o);
            b.ProfilsServeurs.Desabonner(o);
            b.Affectations.Desabonner(o);
        });
    }
    onglets_ = {
        {"PLANGS", "SupConstPlannings1", true,
         {{"ACCES", "EcrclientNouveauAccesPlannings", "EcrclientNouveauAfficherLaListeAccesPlannings",
           planningsEnService},
          {"LISTE", "SupConstListe", "SupConstAfficherLaListe", listePlannings}},
         1},
        {"UTLS", "SupConstUtilisateurs1", true,
         {{"LST_UTIL", "EslPrincipalAfficherListeUtilisateurs", "EslPrincipalAfficherLaListeUtilisateurs", nullptr},
          {"LST_PRF_UTIL", "SupConstProfils_dutilisation2", "SupConstAfficherProfilsUtilisation", nullptr},
          {"AFF_UTL", "AdministrationUtilisateursEcrAdminUtilisateursAffectationUtilisateursProfils",
           "SupConstAfficherLAffectation", affectations}},
         0},
        {"PRM_CNX", "EslPrincipalParamatresConnexion", true,
         {{"LISTE", "EslPrincipalParametrerConnexion", "EslPrincipalParametrerConnexion", parametresClient}},
         0},
        {"PRM_PUB", "EcrSvcWPrincipalParametres", false,
         {{"PUB_WEB_COMMUNIC", "EcrSvcWPrincipalParametres", "EcrSvcWPrincipalParametres", parametresSvcW}},
         0},
    };
    // The users tab: the users list and the user profiles.
    for (Onglet& o : onglets_)
        for (Affichage& a : o.Affichages) {
            if (o.Nom == "UTLS" && a.Nom == "LST_UTIL")
                a.CreerFrame = [](QWidget* parent) -> QWidget* { return new TFicheListeUtilisateurs(parent); };
            if (o.Nom == "UTLS" && a.Nom == "LST_PRF_UTIL")
                a.CreerFrame = [](QWidget* parent) -> QWidget* { return new TFicheProfilsUtilisateurs(parent); };
        }
    creerGroupeDeTravail();

    // Fields and texts.
    session_.OublierLogin();
    verrouille_ = true;
    session_.SetUtilisateurConnecte("");
    verrouillageAuto_ = true;
    session_.NumeroPlanningCourant = 0;
    session_.CodeUtilisateur.clear();
    session_.MotDePasse.clear();
    setFixedSize(LargeurClient, HauteurClient + haut);
    // Centred on its screen, where no window manager places it.
    if (const QScreen* ecran = screen())
        move(ecran->availableGeometry().center() - rect().center());

    // The waiting window of the connection.
    fichePatience_ = std::make_unique<TOLSkinPatience>(nullptr, TexteCle("EcrParamConnexionAuControleurEnCours"),
                                                       OLPOInfinie, skin1_);
    finAttente_ = new TAttenteSousMessages(
        fichePatience_.get(), [this] { return attenteDemandee_ && AttenteServeur(session_.EtatClient()); },
        [this] { AfficherAttente(true); });

    BoutonVerrou->OnClick = [this] { BoutonVerrouClick(); };
    BtnOuvrirPlanning->OnClick = [this](QObject*) { BtnOuvrirPlanningClick(); };
    // The menu items' handlers, run by the menu when an item is chosen (an
    // item without one would be a title).
    TMenuUtilitaires::DefinirOnClick(CmdOuvrirPlanning, [this] { BtnOuvrirPlanningClick(); });
    BtnMettreEnServiceBase->OnClick = [this](QObject*) { cmdActiverDesactiverClick(); };
    TMenuUtilitaires::DefinirOnClick(Activerleserveur1, [this] { cmdActiverDesactiverClick(); });
    TMenuUtilitaires::DefinirOnClick(CmdEnregistrerServiceNT, [this] { CmdEnregistrerServiceNTClick(); });
    TMenuUtilitaires::DefinirOnClick(CmdDesenregistrerServiceNT, [this] { CmdDesenregistrerServiceNTClick(); });
    TMenuUtilitaires::DefinirOnClick(CmdDesenregistrerServicesNTQZ,
                                     [this] { CmdDesenregistrerServicesNTQZClick(); });
    TMenuUtilitaires::DefinirOnClick(CmdCreerRaccourci, [this] { CmdCreerRaccourciClick(); });
    TMenuUtilitaires::DefinirOnClick(CmdQuitter, [this] { close(); });
    TMenuUtilitaires::DefinirOnClick(CmdActiverDesactiverVerrouillageAuto,
                                     [this] { SetVerrouillageAuto(!verrouillageAuto_); });
    TMenuUtilitaires::DefinirOnClick(CmdAPropos, [this] { AfficherAPropos(this); });
    TMenuUtilitaires::DefinirOnClick(CmdFichierExemple, [] {
        // The examples beside the program, never the working folder; a
        // folder that is not there is not handed to the file manager,
        // which would fail out of sight.
        const QString dossier = DossierExemples();
        if (!QFileInfo(dossier).isDir() || !OuvrirDossier() || !OuvrirDossier()(dossier))
            message("EcrClientNouveauErreurOuvertureFichierExemple", "EcrClientNouveauErreurOuvertureFichierExempleTitre");
    });
    // The calls document is where the language module says; a module that
    // gives no address leaves the command out, never an address of its own.
    CmdAppelSvcW->setVisible(!TexteCleDonneQ("EcrClientNouveauAppelSvcW2").isEmpty());
    TMenuUtilitaires::DefinirOnClick(CmdAppelSvcW, [] {
        const QString adresse = TexteCleDonneQ("EcrClientNouveauAppelSvcW2");
        if (adresse.isEmpty())
            return;
        if (TAboutBox::OuvrirLien() && TAboutBox::OuvrirLien()(adresse))
            return;
        // No browser could be started: the address, for the user to open.
        AfficherMessage(true, TexteCle("EcrClientNouveauErreurOuvertureAppelSvcW") + "\r\n" + DepuisQString(adresse),
                        TexteCle("EcrClientNouveauErreurOuvertureAppelSvcWTitre"), GMStandard, MDBOk);
    });

    // The web service's start and stop refresh the window.
    if (liens_.ModuleSvcW) {
        surDemarre_ = liens_.ModuleSvcW->SurServeurDemarre;
        surArrete_ = liens_.ModuleSvcW->SurServeurArrete;
        liens_.ModuleSvcW->SurServeurDemarre = [this] {
            if (surDemarre_)
                surDemarre_();
            serveurDemarreOuArrete();
        };
        liens_.ModuleSvcW->SurServeurArrete = [this] {
            if (surArrete_)
                surArrete_();
            serveurDemarreOuArrete();
        };
    }

    // The window follows the session.
    session_.SurChangementEtat = [this](TypeEtatClient ancien, TypeEtatClient nouveau) {
        ++changementsEtat_;
        // The windows asked for while the base was read: given again once
        // it is loaded, dropped otherwise.
        if (!apresChargement_.empty() && nouveau != EnCoursDeChargementBase && nouveau != BaseChargee) {
            std::vector<std::function<void()>> commandes;
            commandes.swap(apresChargement_);
            for (const std::function<void()>& commande : commandes)
                if (nouveau == EnEdition) {
                    redonnerApresAttentes(commande, etatDuClic());
                } else {
                    --fenetresDifferees_;
                }
            afficherTexteEtat();
        }
        // The base read again on the same connection (another client's
        // exclusive mode ended, the base found out of step with the data
        // server's): the screen the operator is on is kept once it is
        // loaded (AjusterOnglets).
        if ((ancien == BaseChargee || ancien == EnEdition) && (nouveau == Logue || nouveau == EnCoursDeChargementBase))
            ecranAvantRechargement_ = frameCourante_;
        else if (nouveau < ConnecteAuServeur)
            ecranAvantRechargement_ = nullptr;
        // A refused login: nobody is identified any more (a user kept from
        // an earlier login would have the credentials sent again without
        // the form), and the identification form takes the next ones.
        if (ancien == EnCoursDeLogin && nouveau == EnCoursDeSaisieDuLogin) {
            SetVerrouille(true);
            if (Licence)
                Licence->ReprendreApresRefus();
        }
        ActualiserEcran();
    };
    session_.SurChangementUtilisateur = [this] {
        SetVerrouille(session_.UtilisateurConnecte().empty());
        ActualiserTitre();
    };

    // No window a command asks for holds the web service's call in flight.
    platform::MessageLoop::setModalGate(
        [this](const std::function<void()>& commande) { return !differerFenetre(commande); });

    // A list's change cut by the connection's loss: the operator is told
    // that the data server may have made it or not (the journal names it
    // too), from an event of its own, once the list has shown the outcome.
    DefinirSignalementIssueInconnue([this](const std::string& modification) {
        QTimer::singleShot(0, this, [modification] {
            AfficherMessage(true, std::string(TexteModificationConnexionPerdue) + "\n" + modification + ".",
                            TexteCle("EcrClientNouveauModificationSansReponseTitre"), GMAlerte, MDBOk);
        });
    });

    gardeTitre_ = false;
    ActualiserTitre();
    session_.SetEtatClient(DeconnecteDuControleur);
}

TEcranClientNouveau::~TEcranClientNouveau()
{
    platform::MessageLoop::setModalGate({});
    DefinirSignalementIssueInconnue({});
    session_.SurChangementEtat = nullptr;
    session_.SurChangementUtilisateur = nullptr;
    if (liens_.ModuleSvcW) {
        liens_.ModuleSvcW->SurServeurDemarre = surDemarre_;
        liens_.ModuleSvcW->SurServeurArrete = surArrete_;
    }
    if (liens_.NetClient)
        liens_.NetClient->EnregistrerParametresConnexion();
    // The screens go before the window's parts they use.
    delete frameCourante_;
    frameCourante_ = nullptr;
    for (const QPointer<QWidget>& frame : framesRetirees_)
        delete frame.data();
    framesRetirees_.clear();
    // The tabs go before the work group they show.
    ControleOnglets->AttacherOnglets(nullptr);
}

TOLbsSkinData* TEcranClientNouveau::SkinData(int numero) const { return numero == 0 ? skin0_ : skin1_; }

void TEcranClientNouveau::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    definirDelai(verrouillageAuto_ && !verrouille_ ? DelaiVerrouillageSecondes : 0);
}

void TEcranClientNouveau::paintEvent(QPaintEvent*) {}

bool TEcranClientNouveau::event(QEvent* e)
{
    // Sent before the toolkit gives the focus back to the window's control.
    if (e->type() == QEvent::WindowActivate) {
        const QWidget* focus = focusWidget();
        if (!focus || !focus->isVisible())
            setFocus(Qt::ActiveWindowFocusReason);
    }
    return QWidget::event(e);
}

bool TEcranClientNouveau::focusNextPrevChild(bool suivant)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this || focus->isVisible())
        return QWidget::focusNextPrevChild(suivant);
    // Called by the toolkit as the control in focus is hidden.
    QWidget* conteneur = focus->parentWidget();
    while (conteneur && conteneur != this &&
           !(conteneur->isVisible() && conteneur->isEnabled() && (conteneur->focusPolicy() & Qt::ClickFocus)))
        conteneur = conteneur->parentWidget();
    (conteneur ? conteneur : this)->setFocus(Qt::OtherFocusReason);
    return true;
}

void TEcranClientNouveau::definirDelai(std::uint32_t secondes)
{
    if (Controleur)
        Controleur->DefinirDelai(secondes);
}

std::function<bool(const QString&)>& TEcranClientNouveau::OuvrirDossier()
{
    static std::function<bool(const QString&)> ouvrir = [](const QString& dossier) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(dossier));
    };
    return ouvrir;
}

QString TEcranClientNouveau::DossierExemples()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath("Exemples/" + TexteCleQ("EcrClientNouveauFichierXLSPath"));
}

void TEcranClientNouveau::AfficherAttente(bool visible)
{
    attenteDemandee_ = visible;
    if (visible) {
        // What is awaited: the connection, or the answer to the login.
        const bool connexion = !AttenteServeur(session_.EtatClient()) || ConnexionEnCours(session_.EtatClient());
        static_cast<TOLCustomPatience*>(fichePatience_.get())
            ->DefinirTexte(TexteCle(connexion ? "EcrParamConnexionAuControleurEnCours"
                                              : "EcrClientNouveauIdentificationEnCours"));
        // A message opens centred on the screen, as this window is: the
        // waiting window goes to the window's lower part, its middle a
        // third of the window's height below the window's middle.
        const QRect cadre = frameGeometry();
        const QSize taille = fichePatience_->frameGeometry().size();
        int haut = cadre.center().y() + cadre.height() / 3 - taille.height() / 2;
        haut = std::min(haut, cadre.bottom() - taille.height() - 8);
        fichePatience_->move(cadre.center().x() - taille.width() / 2, haut);
        // Never over a message already open (the operator's, or an alert
        // saying how a wait ended): it comes once the last one is gone.
        if (!TAttenteSousMessages::messageVisible())
            fichePatience_->show();
        QCoreApplication::instance()->installEventFilter(finAttente_);
    } else {
        QCoreApplication::instance()->removeEventFilter(finAttente_);
        fichePatience_->hide();
    }
}

// ---- The client state ------------------------------------------------------------

void TEcranClientNouveau::ActualiserTitre()
{
    if (gardeTitre_)
        return;
    gardeTitre_ = true;
    std::string titre = TexteVersion(VersionProduit(), 4, true, true);
    if (!session_.UtilisateurConnecte().empty())
        titre += " - " + session_.UtilisateurConnecte() + " " + TexteCle("EslPrincipalConnecte");
    setWindowTitle(VersQString(titre));
    gardeTitre_ = false;
}

void TEcranClientNouveau::messageDEtat(const std::string& cleTexte, const std::string& cleTitre,
                                       std::function<bool()> etatEnCours)
{
    const QPointer<QWidget> avant = messageEtat_;
    const std::function<bool()> etatAvant = std::move(etatDuMessage_);
    etatDuMessage_ = std::move(etatEnCours);
    {
        TPremierMessage capture(messageEtat_);
        message(cleTexte, cleTitre);
    }
    messageEtat_ = avant;
    etatDuMessage_ = etatAvant;
}

void TEcranClientNouveau::ActualiserEcran()
{
    const TypeEtatClient etat = session_.EtatClient();
    // A message that describes a state goes once the state has ended: what
    // follows (a failure, the form) is said on its own.
    if (messageEtat_ && etatDuMessage_ && !etatDuMessage_()) {
        QPointer<QWidget> m = messageEtat_;
        messageEtat_ = nullptr;
        m->close();
    }
    const bool communication = liens_.NetClient && liens_.NetClient->CommunicationActive();
    // 1. The open planning.
    if (session_.NumeroPlanningCourant != 0) {
        BtnOuvrirPlanning->SetCaption(TexteCleQ("QzServeurPrincipalNouveauFermer"));
        BtnOuvrirPlanning->setToolTip(BtnOuvrirPlanning->Caption());
        CmdOuvrirPlanning->setText(TexteCleQ("QzServeurPrincipalNouveauFermerPlanning"));
        LabelNomPlanning->setText(VersQString(NomProfilServeur(static_cast<std::uint32_t>(session_.NumeroPlanningCourant))));
        const std::string base = liens_.NomFichierBase ? liens_.NomFichierBase() : std::string();
        LabelNomBase->setText(VersQString(base));
        LabelNomBase->setVisible(!base.empty());
        OLbsSkinGaugeSaisieEnAttente->setVisible(!base.empty());
        BtnMettreEnServiceBase->setEnabled(true);
        Activerleserveur1->setEnabled(true);
        CmdCreerRaccourci->setEnabled(true);
    } else {
        BtnOuvrirPlanning->SetCaption(TexteCleQ("QzServeurPrincipalNouveauOuvrir"));
        BtnOuvrirPlanning->setToolTip(BtnOuvrirPlanning->Caption());
        CmdOuvrirPlanning->setText(TexteCleQ("QzServeurPrincipalNouveauOuvrirPlanning"));
        LabelNomPlanning->clear();
        LabelNomBase->clear();
        LabelNomBase->hide();
        OLbsSkinGaugeSaisieEnAttente->hide();
        BtnMettreEnServiceBase->setEnabled(false);
        Activerleserveur1->setEnabled(false);
        CmdCreerRaccourci->setEnabled(false);
    }
    // 2. to 4.
    ActualiserMenusServiceNT();
    // A connection being opened has neither the plannings nor the users of
    // the server yet: nothing is chosen from them until its host record came.
    const bool enCours = ConnexionEnCours(etat);
    BtnOuvrirPlanning->setEnabled(communication && !enCours);
    CmdOuvrirPlanning->setEnabled(communication && !enCours);
    BoutonVerrou->setEnabled(etat > ConnecteAuServeur && etat <= EnEdition);
    // 5. Disconnected: locked.
    if (etat <= DeconnecteDuControleur)
        SetVerrouille(true);
    // 6. The administration tabs only while connected.
    const int plangs = indexOnglet("PLANGS"), utls = indexOnglet("UTLS");
    if (etat >= ConnecteAuServeur && etat <= EnEdition) {
        if (!onglets_[plangs].Visible || !onglets_[utls].Visible) {
            onglets_[plangs].Visible = onglets_[utls].Visible = true;
            actualiserOnglets();
        }
    } else if (onglets_[plangs].Visible || onglets_[utls].Visible) {
        onglets_[plangs].Visible = onglets_[utls].Visible = false;
        if (!AfficherOnglet("PRM_CNX", "LISTE", false, false))
            actualiserOnglets();
    }
    // 7. and 8. The state's text.
    afficherTexteEtat();
    // 9. The login is being sent: no inactivity lock.
    if (etat == LoginSaisi)
        definirDelai(0);
    ActualiserFrameCourante();
}

std::string TEcranClientNouveau::texteEtat() const
{
    const TypeEtatClient etat = session_.EtatClient();
    if (etat <= DeconnecteDuControleur)
        return TexteCle("QzServeurPrincipalNouveauRechercherSuspendue");
    if (ConnexionEnCours(etat))
        return TexteCle("EcrClientNouveauRechercheServeur");
    if (AttenteServeur(etat))
        return TexteCle("EcrClientNouveauIdentificationEnCours");
    if (liens_.ModuleSvcW && liens_.ModuleSvcW->ServeurActif())
        return TexteCle("EcrSvcWPrincipalBasePubliee") + " " + session_.CodeUtilisateurCourant;
    // Stopped under a call: its caller is answered once its processing ends.
    if (liens_.ModuleSvcW && liens_.ModuleSvcW->RequeteEnTraitement())
        return TexteCle("EcrHttpPrincipalServiceArrete") + " - " + TexteCle("EcrHttpPrincipalAttenteAppelEnCours");
    return TexteCle("EcrHttpPrincipalServiceArrete");
}

void TEcranClientNouveau::afficherTexteEtat()
{
    TexteEtat = texteEtat();
    // A window asked for under a call in flight waits for its end.
    std::string attente =
        fenetresDifferees_ > 0 ? " - " + TexteCle("EcrClientNouveauFenetreApresAppel") : std::string();
    // Quitter waits for a list's change: what for, and until when.
    if (quitterApresModifications_)
        attente += " - " + Format(TexteCle("EcrClientNouveauQuitterApresModification"), {finQuitter_});
    const QString titre = VersQString(TexteCle("EcrSvcWPrincipalServiceWeb") + " " + TexteCle("SupConstQuarzel2") +
                                      " - " + TexteEtat + attente);
    // Whole on its line: a longer title (a call awaited after the stop and
    // a window after it) is drawn smaller, never cut.
    QFont police = LabelTitre->font();
    int taille = TaillePoliceTitre;
    police.setPixelSize(taille);
    while (taille > TaillePoliceTitreMin &&
           QFontMetrics(police).horizontalAdvance(titre) > LabelTitre->contentsRect().width())
        police.setPixelSize(--taille);
    LabelTitre->setFont(police);
    LabelTitre->setText(titre);
}

void TEcranClientNouveau::AjusterOnglets()
{
    const TypeEtatClient etat = session_.EtatClient();
    Onglet& pub = onglets_[indexOnglet("PRM_PUB")];
    Onglet& cnx = onglets_[indexOnglet("PRM_CNX")];
    bool change = false;
    const bool base = etat == BaseChargee || etat == EnEdition;
    if (base && !pub.Visible) {
        pub.Visible = true;
        // The base loaded (again, under an entry the operator is typing):
        // the publication's screen is not forced over the entry, which
        // would end it; its tab shows, the operator goes on.
        const bool entree = TSaisieEnPlace::EnCours() || SaisieEnCours();
        // Read again under the screen the operator was on (a list, most
        // often): that screen stays, the publication's tab comes back.
        const bool ecranGarde = ecranAvantRechargement_ && ecranAvantRechargement_ == frameCourante_;
        ecranAvantRechargement_ = nullptr;
        if (liens_.ModeService || entree || ecranGarde ||
            !AfficherOnglet("PRM_PUB", "PUB_WEB_COMMUNIC", true, false))
            change = true;
    }
    if (!base && pub.Visible) {
        pub.Visible = false;
        change = true;
    }
    if (etat >= ConnecteAuServeur && etat <= EnEdition && cnx.Visible) {
        cnx.Visible = false;
        change = true;
    }
    if ((etat < ServeurSelectionne || etat > EnEdition) && !cnx.Visible) {
        cnx.Visible = true;
        change = true;
    }
    if (!AfficherOngletParDefaut() && change)
        actualiserOnglets();
}

// ---- Tabs and displays ------------------------------------------------------------

int TEcranClientNouveau::indexOnglet(const std::string& nom) const
{
    for (std::size_t i = 0; i < onglets_.size(); ++i)
        if (onglets_[i].Nom == nom)
            return static_cast<int>(i);
    return -1;
}

bool TEcranClientNouveau::OngletVisible(const std::string& onglet) const
{
    const int i = indexOnglet(onglet);
    return i >= 0 && onglets_[static_cast<std::size_t>(i)].Visible;
}

std::string TEcranClientNouveau::OngletCourant() const
{
    return courant_ < 0 ? std::string() : onglets_[static_cast<std::size_t>(courant_)].Nom;
}

std::string TEcranClientNouveau::AffichageCourant() const
{
    if (courant_ < 0)
        return {};
    const Onglet& o = onglets_[static_cast<std::size_t>(courant_)];
    return o.Affichages[o.Courant].Nom;
}

void TEcranClientNouveau::creerGroupeDeTravail()
{
    groupe_ = std::make_unique<TGroupeDeTravailQZ>("PRNCP");
    groupe_->FixerJeuCouleurs(skin0_->SkinJeuxCouleurs());
    for (const Onglet& o : onglets_) {
        auto* onglet = new TOnglet(groupe_->Onglets(), o.Nom);
        onglet->Libelle = onglet->LibelleCourt = TexteCle(o.CleCaption);
        onglet->Visible = o.Visible;
        for (const Affichage& a : o.Affichages) {
            auto* affichage = new TAffichage(onglet->Affichages(), a.Nom);
            affichage->Libelle = affichage->LibelleCourt = TexteCle(a.CleCaption);
            affichage->Bulle = TexteCle(a.CleBulle);
            affichage->FixerIcone(groupe_->ImagePng(iconeAffichage(o.Nom, a.Nom)));
            const std::string nomOnglet = o.Nom;
            affichage->SurPeutChanger = [this, nomOnglet](TObjetAffichage* objet, bool parUtilisateur,
                                                          bool& autorise) {
                if (!parUtilisateur || gardeAffichage_) {
                    autorise = AutoriserAffichage(nomOnglet, objet->Nom, false);
                    return;
                }
                // The user's click, given again as the same display asked
                // for (its window may wait for a call in flight).
                platform::MessageLoop::Command commande([this, nomOnglet, nom = objet->Nom] {
                    if (auto* o = dynamic_cast<TOnglet*>(ControleOnglets->Collection()->ObjetParNom(nomOnglet)))
                        if (TObjetAffichage* a = o->Affichages()->ObjetParNom(nom))
                            a->Activer(true, true);
                });
                autorise = AutoriserAffichage(nomOnglet, objet->Nom, true);
            };
        }
        onglet->Affichages()->FixerAffichageCourant(onglet->Affichages()->Affichage(static_cast<int>(o.Courant)));
    }
    ControleOnglets->OnAffichageActivate = [this](QObject*, TObjetAffichage* objet) {
        controleOngletsAffichageActivate(dynamic_cast<TAffichage*>(objet));
    };
    // No screen yet: the tab control shows its tabs, the state chooses the
    // first screen.
    const bool garde = gardeAffichage_;
    gardeAffichage_ = true;
    ControleOnglets->AttacherOnglets(groupe_->Onglets());
    gardeAffichage_ = garde;
}

void TEcranClientNouveau::controleOngletsAffichageActivate(TAffichage* affichage)
{
    // The window's own changes make their screen themselves.
    if (gardeAffichage_ || !affichage || !affichage->Onglet())
        return;
    const int onglet = indexOnglet(affichage->Onglet()->Nom);
    if (onglet < 0)
        return;
    activerAffichage(static_cast<std::size_t>(onglet), static_cast<std::size_t>(affichage->Indice()));
    ImageAccueil->hide();
}

void TEcranClientNouveau::actualiserOnglets()
{
    const bool garde = gardeAffichage_;
    gardeAffichage_ = true;
    // A tab that was hidden gives up its screen.
    if (courant_ >= 0 && !onglets_[static_cast<std::size_t>(courant_)].Visible) {
        libererFrame();
        courant_ = -1;
        ImageAccueil->show();
    }
    // The tab control shows the window's tabs, current tab and displays.
    TOnglets* onglets = groupe_->Onglets();
    for (std::size_t i = 0; i < onglets_.size(); ++i) {
        TOnglet* onglet = static_cast<TOnglet*>(onglets->Objet(static_cast<int>(i)));
        onglet->Visible = onglets_[i].Visible;
        onglet->Affichages()->FixerAffichageCourant(
            onglet->Affichages()->Affichage(static_cast<int>(onglets_[i].Courant)));
    }
    if (courant_ >= 0) {
        onglets->FixerCourant(onglets->Objet(courant_));
    } else if (onglets->Courant()) {
        // No current tab: none is shown as current and no display button
        // stays (the control gives up its current tab when disabled).
        ControleOnglets->setEnabled(false);
        ControleOnglets->setEnabled(true);
    }
    ControleOnglets->ActualiserOnglets(false);
    gardeAffichage_ = garde;
}

bool TEcranClientNouveau::DerriereLeVerrou() const
{
    const TypeEtatClient etat = session_.EtatClient();
    return verrouille_ && etat >= ConnecteAuServeur && etat <= EnEdition;
}

bool TEcranClientNouveau::AutoriserAffichage(const std::string& onglet, const std::string& affichage,
                                             bool parUtilisateur)
{
    if (TSaisieEnPlace::EnCours() || SaisieEnCours()) {
        // The operator's click on another screen ends the entry under way
        // as leaving its field does, validated. The window's own change of
        // screen (a new state, a screen shown again) leaves it open: what
        // the operator typed is never taken without them; a screen that
        // goes ends its entry cancelled (libererFrame).
        if (parUtilisateur)
            TSaisieEnPlace::Terminer(false);
        return false;
    }
    if ((onglet == "PLANGS" && affichage == "LISTE") || onglet == "UTLS") {
        // The rights are those the server sends: none while it connects.
        if (ConnexionEnCours(session_.EtatClient())) {
            messageDEtat("EcrClientNouveauConnexionEnCours", "EslPrincipalAccesImpossible",
                         [this] { return ConnexionEnCours(session_.EtatClient()); });
            return false;
        }
        return VerifierDroits(true, false, true);
    }
    if (onglet == "PRM_PUB") {
        // No open entry either: the tab is entered only then.
        if (TerminerSaisie(true))
            return false;
        // Shown by the window itself (the base loaded), not behind the lock.
        if (affichageForce_ && DerriereLeVerrou())
            return false;
        if (liens_.ModuleSvcW)
            liens_.ModuleSvcW->SetDemanderLogin(!affichageForce_);
        return VerifierLogin(liens_.ModuleSvcW && liens_.ModuleSvcW->ServeurActif());
    }
    // The other screens behind the lock: the person who asks for one gives
    // the password first (once the server's users are there); the window's
    // own changes (a screen shown again after the unlock dialog was
    // cancelled, the default screen of a new state) show nothing until then.
    if (DerriereLeVerrou()) {
        if (!parUtilisateur)
            return false;
        if (ConnexionEnCours(session_.EtatClient())) {
            messageDEtat("EcrClientNouveauConnexionEnCours", "EslPrincipalAccesImpossible",
                         [this] { return ConnexionEnCours(session_.EtatClient()); });
            return false;
        }
        if (!VerifierDroits(false, true, false))
            return false;
    }
    BaseUtilisateurs().TrouverUtilisateurParCode(session_.UtilisateurConnecte());
    return true;
}

bool TEcranClientNouveau::AfficherOnglet(const std::string& onglet, const std::string& affichage, bool force,
                                         bool toujours)
{
    if (gardeAffichage_)
        return false;
    const int i = indexOnglet(onglet);
    if (i < 0 || !onglets_[static_cast<std::size_t>(i)].Visible)
        return false;
    Onglet& o = onglets_[static_cast<std::size_t>(i)];
    std::size_t cible = o.Courant;
    if (!affichage.empty()) {
        cible = o.Affichages.size();
        for (std::size_t a = 0; a < o.Affichages.size(); ++a)
            if (o.Affichages[a].Nom == affichage)
                cible = a;
        if (cible == o.Affichages.size())
            return false;
    }
    if (!toujours && courant_ == i && o.Courant == cible)
        return false;
    gardeAffichage_ = true;
    affichageForce_ = force;
    const std::uint64_t clic = etatDuClic();
    bool resultat = false;
    // The permission may be asked with a loop of its own (a message, the
    // unlock dialog), in which a change of state may hide the tab.
    if (AutoriserAffichage(onglet, o.Affichages[cible].Nom) && o.Visible) {
        activerAffichage(static_cast<std::size_t>(i), cible);
        ImageAccueil->hide();
        resultat = true;
    }
    gardeAffichage_ = false;
    affichageForce_ = false;
    if (resultat) {
        actualiserOnglets();
    } else if (!memeEtat(clic) && (courant_ < 0 || !onglets_[static_cast<std::size_t>(courant_)].Visible)) {
        // A change of state while the permission was asked took the current
        // tab, and the window could not show the new state's screen then:
        // it does now (the connection's screen after a loss).
        AfficherOngletParDefaut();
    }
    return resultat;
}

void TEcranClientNouveau::activerAffichage(std::size_t onglet, std::size_t affichage)
{
    libererFrame();
    courant_ = static_cast<int>(onglet);
    onglets_[onglet].Courant = affichage;
    const Affichage& a = onglets_[onglet].Affichages[affichage];
    if (!a.CreerFrame)
        return;
    QWidget* frame = a.CreerFrame(SkinPanelArrondi);
    if (!frame)
        return;
    frame->hide();
    frame->setGeometry(0, 0, SkinPanelArrondi->width(), SkinPanelArrondi->height());
    if (auto* actualisable = dynamic_cast<IFrameActualisable*>(frame))
        actualisable->Actualiser();
    frame->show();
    frameCourante_ = frame;
}

void TEcranClientNouveau::libererFrame()
{
    QWidget* frame = frameCourante_;
    frameCourante_ = nullptr;
    if (!frame)
        return;
    // A handler of the screen, or of one of its fields, may be under way
    // with a loop of its own (an in-place entry, a message), and the lock or
    // the end of the screen's tab come from inside that loop: the handler
    // goes on once the loop ends; so does a handler that waits for the
    // data server's answer. The screen leaves the window at once and is
    // freed once control is back in the main loop with nothing under way.
    if (QWidget* focus = QApplication::focusWidget(); focus && frame->isAncestorOf(focus))
        focus->installEventFilter(new TSansSortieFocusEcran(focus));
    // An in-place entry under way on the screen ends cancelled: hidden with
    // its screen it could no longer be ended by itself, and the end of the
    // next entry would end it too, validated.
    if (QWidget* champ = TSaisieEnPlace::Champ(); champ && frame->isAncestorOf(champ))
        TSaisieEnPlace::Terminer(true);
    frame->hide();
    std::erase_if(framesRetirees_, [](const QPointer<QWidget>& f) { return f.isNull(); });
    framesRetirees_.emplace_back(frame);
    platform::MessageLoop::releaseLater(frame);
}

bool TEcranClientNouveau::AfficherOngletParDefaut()
{
    if (courant_ >= 0 && onglets_[static_cast<std::size_t>(courant_)].Visible)
        return false;
    // Behind the lock the plannings' tab becomes current without its
    // screen, which the unlock shows (no other tab is tried: the users' tab
    // would ask for an administrator nobody asked for).
    if (const int plangs = indexOnglet("PLANGS");
        DerriereLeVerrou() && !gardeAffichage_ && plangs >= 0 && onglets_[static_cast<std::size_t>(plangs)].Visible) {
        libererFrame();
        courant_ = plangs;
        onglets_[static_cast<std::size_t>(plangs)].Courant = 0;
        ImageAccueil->show();
        actualiserOnglets();
        return true;
    }
    if (AfficherOnglet("PLANGS", "ACCES", false, false))
        return true;
    if (AfficherOnglet("PRM_CNX", "LISTE", false, false))
        return true;
    for (const Onglet& o : onglets_)
        if (o.Visible && AfficherOnglet(o.Nom, "", false, false))
            return true;
    return false;
}

bool TEcranClientNouveau::ReafficherOngletCourant()
{
    if (courant_ < 0)
        return false;
    return AfficherOnglet(OngletCourant(), AffichageCourant(), false, true);
}

void TEcranClientNouveau::ActualiserFrameCourante()
{
    if (auto* actualisable = dynamic_cast<IFrameActualisable*>(frameCourante_))
        actualisable->Actualiser();
}

// ---- User and lock ----------------------------------------------------------------

void TEcranClientNouveau::SetUtilisateurConnecte(const std::string& code) { session_.SetUtilisateurConnecte(code); }

bool TEcranClientNouveau::VerifierDroits(bool administrateur, bool memoriserCode, bool)
{
    TBaseUtilisateurs& base = BaseUtilisateurs();
    if (!session_.UtilisateurConnecte().empty()) {
        const bool trouve = base.TrouverUtilisateurParCode(session_.UtilisateurConnecte());
        const TypeUtilisateur* u = base.Utilisateurs.Courant();
        if (trouve && u && (u->Code == CODE_SUPERVISEUR || u->AutoriseAdministrer || !administrateur))
            return true;
        message("EslPrincipalVosDroitsInsuff", "EslPrincipalAccesImpossible");
        return false;
    }
    const std::uint64_t clic = etatDuClic();
    TPasswordDlgSkinee dialogue(this);
    dialogue.SetOLSkinData(skin1_);
    bool autorise;
    if (administrateur)
        autorise = dialogue.ConfirmerUtilisateur(0, 2, false);
    else
        autorise = dialogue.SaisirLogin(TexteCle("NetUserConfirmationMotDePasse"), "", "", false, false, true) != 0;
    // Asked in a state that ended meanwhile: nothing is unlocked nor shown
    // for it, nor is the code typed kept (see etatDuClic).
    if (!memeEtat(clic))
        return false;
    if (autorise && base.Utilisateurs.Courant()) {
        if (memoriserCode)
            TPasswordDlgSkinee::MemoriserCode(base.Utilisateurs.Courant()->Code);
        SetUtilisateurConnecte(base.Utilisateurs.Courant()->Code);
    }
    return autorise;
}

void TEcranClientNouveau::SetVerrouille(bool v)
{
    if (v == verrouille_ || (v && session_.UtilisateurConnecte().empty()))
        return;
    verrouille_ = v;
    if (v)
        verrouiller();
    else
        deverrouiller();
}

void TEcranClientNouveau::verrouiller()
{
    ++changementsEtat_;
    BoutonVerrou->ChargerImage("VerrouillerApplicationDeverrouiller");
    definirDelai(0);
    SetUtilisateurConnecte("");
    libererFrame();
    ImageAccueil->show();
    session_.OublierLogin();
    ControleOnglets->update();
}

void TEcranClientNouveau::deverrouiller()
{
    if (!isVisible())
        return;
    BoutonVerrou->ChargerImage("VerrouillerApplication");
    ImageAccueil->hide();
    definirDelai(verrouillageAuto_ ? DelaiVerrouillageSecondes : 0);
    // Unlocked by a login or a password asked for something else: the
    // current tab's screen, kept off behind the lock, shows once that is
    // done (a screen shown meanwhile, or a new lock, leaves it). A screen
    // that asks for rights of its own waits for the person's click, over
    // the home picture.
    QTimer::singleShot(0, this, [this] {
        if (verrouille_ || frameCourante_ || courant_ < 0 || gardeAffichage_)
            return;
        const std::string onglet = OngletCourant();
        if (onglet == "PRM_CNX" || (onglet == "PLANGS" && AffichageCourant() == "ACCES"))
            ReafficherOngletCourant();
        else
            ImageAccueil->show();
    });
}

void TEcranClientNouveau::SetVerrouillageAuto(bool v)
{
    if (v == verrouillageAuto_)
        return;
    verrouillageAuto_ = v;
    CmdActiverDesactiverVerrouillageAuto->setText(
        TexteCleQ(v ? "EslPrincipalDesactiverVerrouillageAuto" : "EslPrincipalActiverVerrouillageAuto"));
    definirDelai(v ? DelaiVerrouillageSecondes : 0);
}

void TEcranClientNouveau::BoutonVerrouClick()
{
    if (!verrouille_) {
        SetVerrouille(true);
        return;
    }
    const std::string onglet = OngletCourant();
    if (onglet == "PRM_CNX" || (onglet == "PLANGS" && AffichageCourant() == "ACCES"))
        VerifierDroits(false, true, false);
    ReafficherOngletCourant();
}

// ---- Web service ------------------------------------------------------------------

bool TEcranClientNouveau::VerifierLogin(bool verrouillerCode, const std::function<void()>& commande)
{
    TFicheSvcWPrincipal* module = liens_.ModuleSvcW;
    if (!module || !module->GetDemanderLogin()) {
        if (commande)
            commande();
        return true;
    }
    bool autorise = false;
    TBaseUtilisateurs& base = BaseUtilisateurs();
    if (!session_.UtilisateurConnecte().empty()) {
        const std::size_t position = base.Utilisateurs.PositionCourante();
        autorise = base.TrouverUtilisateurParCode(session_.UtilisateurConnecte()) &&
                   base.Utilisateurs.Courant()->Code == session_.CodeUtilisateurCourant;
        base.Utilisateurs.DefinirCourant(position);
        if (!autorise)
            AfficherMessage(true, TexteCle("EslPrincipalVosDroitsInsuff"), TexteCle("EslPrincipalAccesImpossible"),
                            GMInformation, MDBOk);
    } else {
        const std::uint64_t clic = etatDuClic();
        TPasswordDlgSkinee dialogue(this);
        dialogue.SetOLSkinData(skin1_);
        // Kept from the click (the dialog may close long before exec
        // returns), else once the dialog has answered.
        bool garde = false;
        const auto garder = [&] {
            // Asked in a state that ended meanwhile: the command is
            // dropped, and the code typed is not kept.
            if (garde || !memeEtat(clic) || !base.Utilisateurs.Courant())
                return;
            garde = true;
            TPasswordDlgSkinee::MemoriserCode(base.Utilisateurs.Courant()->Code);
            SetUtilisateurConnecte(base.Utilisateurs.Courant()->Code);
            ReafficherOngletCourant();
            module->SetDemanderLogin(false);
            if (commande)
                commande();
        };
        dialogue.AuValider = garder;
        if (dialogue.SaisirLogin("", session_.CodeUtilisateurCourant, "", verrouillerCode, false, false) != 0)
            garder();
        module->SetDemanderLogin(false);
        return garde;
    }
    module->SetDemanderLogin(false);
    if (autorise && commande)
        commande();
    return autorise;
}

void TEcranClientNouveau::cmdActiverDesactiverClick()
{
    TFicheSvcWPrincipal* module = liens_.ModuleSvcW;
    if (!module)
        return;
    // What the button said when it was clicked (the login asked below
    // refuses it once that state has ended).
    const bool arreter = module->ServeurActif();
    module->SetDemanderLogin(true);
    // Acts from the unlock dialog's click: a call in flight may hold the
    // dialog's loop until the data server answers it, the stop does not
    // wait for it (the call is answered once its processing ends).
    VerifierLogin(false, [this, module, arreter] {
        // The service stays as the operator leaves it when this planning's
        // base is read again.
        session_.PlanningServiceArrete = arreter ? session_.NumeroPlanningCourant : 0;
        if (arreter) {
            if (liens_.ServiceWeb)
                liens_.ServiceWeb->ArreterServeurHttp();
            else
                module->ArreterServeurHttp();
            module->NomPlanning.clear();
        } else if (session_.EtatClient() != EnEdition) {
            // No base loaded yet (the login or the base still on their
            // way): nothing is published from a base that is not there, nor
            // checked against a user not yet logged in. The service starts
            // once the base is read, as it does after any reading.
            Journaliser(NiveauJournal::Information,
                        "Activation du service web demand\xE9" "e : il sera publi\xE9 une fois la base charg\xE9" "e.");
        } else if (liens_.ServiceWeb) {
            liens_.ServiceWeb->DemarrerServeurHttp();
        } else {
            module->DemarrerServeurHttp();
        }
    });
}

void TEcranClientNouveau::serveurDemarreOuArrete()
{
    ++changementsEtat_;
    const bool actif = liens_.ModuleSvcW && liens_.ModuleSvcW->ServeurActif();
    ActualiserFrameCourante();
    const QString commande = TexteCleQ(actif ? "EcrSvcWPrincipalDesactiver" : "EcrSvcWPrincipalActiver");
    BtnMettreEnServiceBase->SetCaption(commande);
    Activerleserveur1->setText(commande);
    // The web service stopped by a loss: the title keeps saying the loss.
    afficherTexteEtat();
    // Stopped under a call: the title says so until the call is answered.
    if (!actif && liens_.ModuleSvcW && liens_.ModuleSvcW->RequeteEnTraitement())
        liens_.ModuleSvcW->ApresTraitementEnCours([fenetre = QPointer<TEcranClientNouveau>(this)] {
            if (fenetre)
                fenetre->afficherTexteEtat();
        });
}

void TEcranClientNouveau::ActualiserMenusServiceNT()
{
    // The planning's service unit can be shown once a planning is open.
    CmdEnregistrerServiceNT->setEnabled(session_.NumeroPlanningCourant != 0);
    CmdDesenregistrerServiceNT->setEnabled(session_.NumeroPlanningCourant != 0);
    CmdDesenregistrerServicesNTQZ->setEnabled(TServiceControlManager::ServiceInstalle("QZ", ""));
}

void TEcranClientNouveau::CmdEnregistrerServiceNTClick()
{
    if (!liens_.NetClient || !liens_.NetClient->CommunicationActive()) {
        message("EcrSvcWPrincipalServiceInstallationImpossible");
        return;
    }
    AfficherMessage(true, TexteUniteService(), TexteCle("EcrSvcWPrincipalMenuServiceSystemd"), GMInformation,
                    MDBOk);
}

void TEcranClientNouveau::CmdDesenregistrerServiceNTClick()
{
    AfficherMessage(true, TexteEtatService(), TexteCle("EcrSvcWPrincipalMenuEtatServiceSystemd"), GMInformation,
                    MDBOk);
}

void TEcranClientNouveau::CmdDesenregistrerServicesNTQZClick()
{
    if (liens_.ModeService)
        AfficherMessage(true,
                        Format(LoadResString(ServiceControlManager_RS_ErreurDesinstallationServiceNTImpossibleLanceEnService_S),
                               {std::string("Vozevod are QUARZEL")}),
                        LoadResString(ServiceControlManager_RS_SuppressionServiceNTImpossibleTitre), GMInformation,
                        MDBOk);
    else
        AfficherMessage(true, TexteSuppressionServices(), TexteCle("EcrSvcWPrincipalMenuSupprimerServicesSystemd"),
                        GMInformation, MDBOk);
    TBaseUtilisateurs& base = BaseUtilisateurs();
    const std::size_t position = base.ProfilsServeurs.PositionCourante();
    ChercherProfilServeurParNumero(static_cast<std::uint32_t>(session_.NumeroPlanningCourant));
    ActualiserMenusServiceNT();
    base.ProfilsServeurs.DefinirCourant(position);
}

void TEcranClientNouveau::CmdCreerRaccourciClick()
{
    CreerRaccourciProfilServeur(static_cast<std::uint32_t>(session_.NumeroPlanningCourant));
}

// ---- Plannings ----------------------------------------------------------------------

void TEcranClientNouveau::BtnOuvrirPlanningClick()
{
    if (BaseUtilisateurs().ProfilsServeurs.Nombre() == 0) {
        message("EslPrincipalVousDevezCreerPlanning", "EslPrincipalAucunPlanningCree");
        return;
    }
    const std::uint64_t clic = etatDuClic();
    if (session_.NumeroPlanningCourant != 0) {
        if (liens_.ModuleSvcW) {
            liens_.ModuleSvcW->SetDemanderLogin(true);
            // The web service stops from the unlock dialog's click; under a
            // call in flight the planning closes once that call is done.
            bool differe = false;
            if (!VerifierLogin(true, [this, &differe] { differe = arreterAvantFin([this] { FermerPlanning(); }); }) ||
                differe)
                return;
        }
        FermerPlanning();
        return;
    }
    // The picker opens next to the window.
    const QRect cadre = frameGeometry();
    const std::int32_t n =
        SelectionnerPlanning ? SelectionnerPlanning()
                             : static_cast<std::int32_t>(::SelectionnerPlanning(
                                   0, TRectangleEcran{cadre.left(), cadre.top(), cadre.left() + cadre.width(),
                                                      cadre.top() + cadre.height()},
                                   false, false));
    if (n != 0 && memeEtat(clic))
        ChoisirPlanning(n);
}

void TEcranClientNouveau::ChoisirPlanning(std::int32_t numero)
{
    if (Licence)
        Licence->SetCaptionBtnAnnuler(0);
    if (liens_.ModuleSvcW) {
        liens_.ModuleSvcW->SetDemanderLogin(true);
        if (liens_.ModuleSvcW->ServeurActif()) {
            if (numero == session_.NumeroPlanningCourant)
                message("", "EcrClientNouveauPlanningDejaPublie");
            else
                message("EcrHttpPrincipalDesactiverLeServeurPourCHoisirUnAutreServeur",
                        "EcrHttpPrincipalChoixAutrePlanning");
            return;
        }
    }
    const std::uint64_t clic = etatDuClic();
    if (session_.NumeroPlanningCourant != 0 &&
        (AfficherMessage(true, TexteCle("EcrHttpPrincipalDeconnexionPlanning"), "", GMConfirmation,
                         MDBYes | MDBNo) != mrYes ||
         !memeEtat(clic)))
        return;
    session_.CodeUtilisateurCourant.clear();
    if (liens_.NetClient)
        liens_.NetClient->DesactiverClient();
    TBaseUtilisateurs& base = BaseUtilisateurs();
    const std::size_t position = base.ProfilsServeurs.PositionCourante();
    if (base.TrouverProfilServeurParNumero(static_cast<std::uint32_t>(numero)))
        ConnecterPlanningSelectionne();
    base.ProfilsServeurs.DefinirCourant(position);
}

void TEcranClientNouveau::ConnecterPlanningSelectionne()
{
    const TypeProfilServeur* p = BaseUtilisateurs().ProfilsServeurs.Courant();
    if (!p)
        return;
    if (!ProfilEnService(*p)) {
        AfficherMessageAvecDelai(TexteCle("EcrClientNouveauServeurNonActif"), "", 10000, GMStandard, MDBOk);
        return;
    }
    if (liens_.NetClient) {
        liens_.NetClient->Parametres.PortTcpServeur = p->Port();
        liens_.NetClient->Parametres.AdresseIpServeur =
            std::to_string(p->Octets[360]) + "." + std::to_string(p->Octets[361]) + "." +
            std::to_string(p->Octets[362]) + "." + std::to_string(p->Octets[363]);
    }
    session_.SetEtatClient(ServeurSelectionne);
}

bool TEcranClientNouveau::FermerPlanning()
{
    if (session_.NumeroPlanningCourant == 0)
        return true;
    TFicheNetClient* net = liens_.NetClient;
    TBaseUtilisateurs& base = BaseUtilisateurs();
    const std::size_t position = base.ProfilsServeurs.PositionCourante();
    const bool trouve = base.TrouverProfilServeurParNumero(static_cast<std::uint32_t>(session_.NumeroPlanningCourant));
    base.ProfilsServeurs.DefinirCourant(position);
    if (!trouve)
        return !net || !net->CommunicationActive();
    session_.CodeUtilisateurCourant.clear();
    if (net)
        net->FermerBase(true);
    if (liens_.ModuleSvcW)
        liens_.ModuleSvcW->NomPlanning.clear();
    session_.NumeroPlanningCourant = 0;
    if (!net)
        return true;
    net->DesactiverClient();
    return !net->CommunicationActive();
}

// ---- Closing -----------------------------------------------------------------------

void TEcranClientNouveau::closeEvent(QCloseEvent* e)
{
    // The close given again if its unlock dialog waits for a call in flight.
    platform::MessageLoop::Command commande([fenetre = QPointer<TEcranClientNouveau>(this)] {
        if (fenetre)
            fenetre->close();
    });
    // Under a call in flight (the service may have stopped under it) the
    // web service stops at once and the program quits once that call is
    // done.
    bool differe = false;
    const auto differer = [this, &differe] {
        if (liens_.ModuleSvcW->RequeteEnTraitement())
            differe = arreterAvantFin([this] {
                if (quitter())
                    hide();
            });
    };
    // While the web service runs, only a checked user closes the window
    // (the stop acts from the unlock dialog's click).
    if (liens_.ModuleSvcW && liens_.ModuleSvcW->ServeurActif()) {
        liens_.ModuleSvcW->SetDemanderLogin(true);
        if (!VerifierLogin(true, differer)) {
            e->ignore();
            return;
        }
    } else if (liens_.ModuleSvcW) {
        differer();
    }
    if (differe) {
        e->ignore();
        return;
    }
    // A list's change awaiting the data server's answer: the program quits
    // once it has come, as the planning closes once it has, so that a
    // refusal is seen; within the stop's limit.
    if (attendreModificationsAvantFin()) {
        e->ignore();
        return;
    }
    if (!quitter()) {
        e->ignore();
        return;
    }
    e->accept();
}

bool TEcranClientNouveau::attendreModificationsAvantFin()
{
    if (ModificationsEnAttente() == 0)
        return false;
    if (quitterApresModifications_)
        return true;
    quitterApresModifications_ = true;
    const int limite = liens_.ModuleSvcW ? liens_.ModuleSvcW->Parametres.DelaiArretMs : 0;
    // The end, to the second after it: the program ends at the latest then.
    const TDateTime fin = Now() + (std::max(limite, 0) + 999) / 86400000.0;
    finQuitter_ = TimeToStr(fin);
    int heure = 0, minute = 0, seconde = 0, milliseconde = 0;
    DecodeTime(fin, heure, minute, seconde, milliseconde);
    finAnnoncee_ = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(std::max(limite, 0) + 999 - milliseconde);
    afficherTexteEtat();
    Journaliser(NiveauJournal::Information,
                Format("Quitter pendant une modification : le programme attend la r\xE9ponse du serveur de donn\xE9" "es "
                       "\xE0 la modification en cours, au plus %d ms (DelaiArretMs).",
                       {limite}));
    suivreModificationsAvantFin();
    // The stop's limit is a promise: a precise timer, never early.
    QTimer::singleShot(std::max(limite, 0), Qt::PreciseTimer, this, [this] {
        if (!quitterApresModifications_)
            return;
        quitterApresModifications_ = false;
        afficherTexteEtat();
        Journaliser(NiveauJournal::Avertissement,
                    Format("Quitter : limite de %d ms pass\xE9" "e sans la r\xE9ponse du serveur de donn\xE9" "es \xE0 la "
                           "modification en cours ; le programme s'arr\xEAte.",
                           {liens_.ModuleSvcW ? liens_.ModuleSvcW->Parametres.DelaiArretMs : 0}));
        if (quitter())
            hide();
    });
    return true;
}

void TEcranClientNouveau::suivreModificationsAvantFin()
{
    ApresModificationsEnAttente([fenetre = QPointer<TEcranClientNouveau>(this)] {
        // From an event of its own: the change's code goes on to its end
        // (the list shows the outcome) first.
        if (fenetre)
            QTimer::singleShot(0, fenetre.data(), [fenetre] {
                if (!fenetre || !fenetre->quitterApresModifications_)
                    return;
                // Another change asked meanwhile is waited for too, within
                // the same limit.
                if (ModificationsEnAttente() > 0) {
                    fenetre->suivreModificationsAvantFin();
                    return;
                }
                fenetre->quitterApresModifications_ = false;
                fenetre->afficherTexteEtat();
                if (fenetre->quitter())
                    fenetre->hide();
            });
    });
}

bool TEcranClientNouveau::quitter()
{
    // The moment the title said, when it said one: kept by this end only.
    const auto annoncee = std::exchange(finAnnoncee_, std::nullopt);
    // An open entry is cancelled and the program goes on.
    const bool entree = TSaisieEnPlace::Terminer(true) | TerminerSaisie(true);
    if (entree)
        return false;
    platform::MessageLoop::quit();
    // The end is now, whatever is open: the web service takes no more
    // calls, and the windows over this one (a message the data server sent
    // while Quitter waited, written to the journal as it showed) close, so
    // that no loop of theirs holds the program past it. What the service
    // still does for its callers then ends by the moment the title said.
    if (TFicheSvcWPrincipal* module = liens_.ModuleSvcW) {
        module->FinAnnoncee = annoncee;
        if (module->ServeurActif()) {
            if (liens_.ServiceWeb)
                liens_.ServiceWeb->ArreterServeurHttp();
            else
                module->ArreterServeurHttp();
        }
    }
    FermerAutresFenetres(static_cast<QWidget*>(this));
    return true;
}

bool TEcranClientNouveau::arreterAvantFin(std::function<void()> fin)
{
    TFicheSvcWPrincipal* module = liens_.ModuleSvcW;
    if (module->ServeurActif()) {
        if (liens_.ServiceWeb)
            liens_.ServiceWeb->ArreterServeurHttp();
        else
            module->ArreterServeurHttp();
        module->NomPlanning.clear();
    }
    if (!module->RequeteEnTraitement())
        return false;
    // The call's processing may be below this click, waiting for the data
    // server: the base and the windows stay until it has unwound, and what
    // comes in between (a loss, the base read again, a lock) drops the end.
    // The stop is the operator's meanwhile, as "Désactiver" makes it: a
    // base read again before the end leaves the service stopped, and the
    // end dropped so leaves it so; the end that comes closes or quits as
    // ever.
    const std::int32_t arreteAvant = session_.PlanningServiceArrete;
    session_.PlanningServiceArrete = session_.NumeroPlanningCourant;
    const std::uint64_t clic = etatDuClic();
    module->ApresTraitementEnCours([fenetre = QPointer<TEcranClientNouveau>(this), clic, arreteAvant,
                                    fin = std::move(fin)] {
        if (fenetre)
            QTimer::singleShot(0, fenetre.data(), [fenetre, clic, arreteAvant, fin] {
                if (!fenetre || !fenetre->memeEtat(clic))
                    return;
                fenetre->session_.PlanningServiceArrete = arreteAvant;
                fin();
            });
    });
    return true;
}

bool TEcranClientNouveau::differerFenetre(const std::function<void()>& commande)
{
    TFicheSvcWPrincipal* module = liens_.ModuleSvcW;
    if (!module || !(module->RequeteEnTraitement() || module->ServeurActif()))
        return false;
    // The base read again: the calls are held until it is loaded, and a
    // window opened meanwhile holds the reading until it closes.
    // The command is given again once the base is loaded, in the state
    // that brings (a loss meanwhile drops it).
    const bool chargement = session_.EtatClient() == EnCoursDeChargementBase || session_.EtatClient() == BaseChargee;
    // Otherwise, below the command, a wait for the data server: a call's
    // (its answer and the calls behind it), or the base's closing before
    // it is read again. Without one the window opens.
    if (!chargement && !platform::MessageLoop::waitUnderWay())
        return false;
    // One window waits at a time: a click that asks for one meanwhile (the
    // same button or menu item again, most often) is dropped, so that no
    // window opens twice, nor a second after the first, once it is over.
    if (fenetresDifferees_ > 0)
        return true;
    ++fenetresDifferees_;
    if (chargement) {
        afficherTexteEtat();
        apresChargement_.push_back(commande);
        return true;
    }
    afficherTexteEtat();
    redonnerApresAttentes(commande, etatDuClic());
    return true;
}

void TEcranClientNouveau::redonnerApresAttentes(const std::function<void()>& commande, std::uint64_t clic)
{
    // Given again once the waits are over and the code that waited has
    // gone on (it may defer it again); a change of state meanwhile drops it.
    platform::MessageLoop::afterWaits([fenetre = QPointer<TEcranClientNouveau>(this), clic, commande] {
        if (!fenetre)
            return;
        --fenetre->fenetresDifferees_;
        fenetre->afficherTexteEtat();
        if (fenetre->memeEtat(clic))
            commande();
    });
}
