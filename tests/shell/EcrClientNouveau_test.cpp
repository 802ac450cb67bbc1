#include "platform/MessageLoop.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrPropo.h"
#include "shell/fenetres/SaisieEnPlace.h"
#include "shell/SessionClient.h"
#include "localisation/Traduction.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include "ui/controles/OLControleOngletsEtAffichages.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLMainMenu.h"
#include "ui/dialogues/OLMessagesAvecDelai.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

struct FenetrePrincipale : ::testing::Test {
    qztest::MessagesRetenus messages;
    TSessionClient session;
    std::unique_ptr<TEcranClientNouveau> fenetre;
    void SetUp() override
    {
        qztest::applicationWidgets();
        platform::MessageLoop::resetQuit();
    }
    void creer(bool modeService = false)
    {
        TEcranClientNouveau::TLiens liens;
        liens.Session = &session;
        liens.ModeService = modeService;
        fenetre = std::make_unique<TEcranClientNouveau>(liens);
    }
    void TearDown() override
    {
        fenetre.reset();
        platform::MessageLoop::resetQuit();
    }
    // The state set, then the tabs adjusted as the state driver does after
    // each step.
    void etat(TypeEtatClient e)
    {
        session.SetEtatClient(e);
        fenetre->AjusterOnglets();
    }
};

} // namespace

TEST_F(FenetrePrincipale, OngletsSelonLEtat)
{
    creer();
    EXPECT_EQ(session.EtatClient(), DeconnecteDuControleur) << "creation puts the state to 2";
    EXPECT_EQ(fenetre->size(), QSize(834, 606 + fenetre->MenuClient->height()));
    struct Cas {
        TypeEtatClient etat;
        bool plannings, connexion, publication;
        const char* courant;
    } cas[] = {
        {RechercheControleurSuspendue, false, true, false, "PRM_CNX"},
        {ServeurSelectionne, false, true, false, "PRM_CNX"},
        {EnCoursDeConnexionAuServeur, false, true, false, "PRM_CNX"},   // keeps its visibility
        {ConnecteAuServeur, true, false, false, "PLANGS"},
        {EnCoursDeSaisieDuLogin, true, false, false, "PLANGS"},
        {EnCoursDeChargementBase, true, false, false, "PLANGS"},
        {BaseChargee, true, false, true, "PRM_PUB"},                    // shown at once
        {EnEdition, true, false, true, "PRM_PUB"},
        {SuspendreRechercheControleur, false, true, false, "PRM_CNX"},
    };
    for (const Cas& c : cas) {
        // Connected, a user identified: behind the lock the window shows no
        // screen of its own (below).
        if (c.plannings && fenetre->Verrouille())
            fenetre->SetUtilisateurConnecte("ABC");
        etat(c.etat);
        EXPECT_EQ(fenetre->OngletVisible("PLANGS"), c.plannings) << int(c.etat);
        EXPECT_EQ(fenetre->OngletVisible("UTLS"), c.plannings) << int(c.etat);
        EXPECT_EQ(fenetre->OngletVisible("PRM_CNX"), c.connexion) << int(c.etat);
        EXPECT_EQ(fenetre->OngletVisible("PRM_PUB"), c.publication) << int(c.etat);
        EXPECT_EQ(fenetre->OngletCourant(), c.courant) << int(c.etat);
        // The tab control shows the visible tabs, the current one as its current.
        const TOnglets* onglets = fenetre->ControleOnglets->Onglets();
        ASSERT_EQ(onglets->Nombre(), 4);
        for (int i = 0; i < onglets->Nombre(); ++i)
            EXPECT_EQ(fenetre->ControleOnglets->OngletDe(onglets->Objet(i)) != nullptr,
                      fenetre->OngletVisible(onglets->Objet(i)->Nom))
                << int(c.etat) << " " << onglets->Objet(i)->Nom;
        ASSERT_TRUE(onglets->Courant());
        EXPECT_EQ(onglets->Courant()->Nom, c.courant) << int(c.etat);
    }
    // In state 21 the connection tab keeps its visibility, hidden as well.
    etat(ConnecteAuServeur);
    etat(EnCoursDeConnexionAuServeur);
    EXPECT_FALSE(fenetre->OngletVisible("PRM_CNX"));
    // The current tab and display again, without Toujours: nothing.
    fenetre->SetUtilisateurConnecte("ABC");
    etat(EnEdition);
    EXPECT_FALSE(fenetre->AfficherOnglet("PRM_PUB", "PUB_WEB_COMMUNIC", false, false));
    EXPECT_TRUE(fenetre->AfficherOnglet("PRM_PUB", "PUB_WEB_COMMUNIC", false, true));
    EXPECT_FALSE(fenetre->AfficherOnglet("PRM_CNX", "", false, false)) << "a hidden tab";
    // Locked: the window's own changes show no screen behind the lock.
    fenetre->SetVerrouille(true);
    EXPECT_EQ(fenetre->FrameCourante(), nullptr);
    EXPECT_FALSE(fenetre->AfficherOnglet("PLANGS", "ACCES", false, false));
    EXPECT_EQ(fenetre->FrameCourante(), nullptr);
}

TEST_F(FenetrePrincipale, OngletDePublicationNonAfficheEnModeService)
{
    creer(true);
    etat(ConnecteAuServeur);
    etat(BaseChargee);
    EXPECT_TRUE(fenetre->OngletVisible("PRM_PUB"));
    EXPECT_NE(fenetre->OngletCourant(), "PRM_PUB");
}

TEST_F(FenetrePrincipale, VerrouillageEtDeverrouillage)
{
    struct Emetteur : IEmetteurLogin {
        int envois = 0;
        void Loguer(const std::string&, const std::string&) override { ++envois; }
    } emetteur;
    creer();
    fenetre->show();
    EXPECT_TRUE(fenetre->Verrouille());
    // Locking without a user does nothing; identifying one unlocks.
    fenetre->SetVerrouille(true);
    EXPECT_TRUE(fenetre->Verrouille());
    etat(EnEdition);
    fenetre->SetUtilisateurConnecte("ABC");
    EXPECT_FALSE(fenetre->Verrouille());
    EXPECT_TRUE(fenetre->ImageAccueil->isHidden());
    EXPECT_NE(fenetre->windowTitle().indexOf("ABC"), -1);
    EXPECT_TRUE(fenetre->BoutonVerrou->isEnabled());

    // The login goes once; the second time the user is only made current.
    session.CodeUtilisateur = "ABC";
    EXPECT_TRUE(session.EnvoyerLogin(emetteur));
    EXPECT_FALSE(session.EnvoyerLogin(emetteur));
    EXPECT_EQ(emetteur.envois, 1);

    // The lock button locks: no user any more, the home picture, the
    // login to be sent again.
    fenetre->BoutonVerrou->Click();
    EXPECT_TRUE(fenetre->Verrouille());
    EXPECT_EQ(session.UtilisateurConnecte(), "");
    EXPECT_FALSE(fenetre->ImageAccueil->isHidden());
    EXPECT_EQ(fenetre->FrameCourante(), nullptr);
    EXPECT_FALSE(session.LoginEnvoye());
    EXPECT_EQ(fenetre->windowTitle().indexOf("ABC"), -1);
    qztest::capturer(*fenetre, "fenetre-verrouillee");

    // A disconnection locks a window with a user.
    fenetre->SetUtilisateurConnecte("ABC");
    EXPECT_FALSE(fenetre->Verrouille());
    session.SetEtatClient(SuspendreRechercheControleur);
    EXPECT_TRUE(fenetre->Verrouille());
    EXPECT_FALSE(fenetre->BoutonVerrou->isEnabled());
}

TEST_F(FenetrePrincipale, VerrouillageApresInactivite)
{
    creer();
    // Seconds of the delay last a millisecond here; the wait is for the
    // lock, with a deadline.
    const std::uint32_t ms = TControleurActiviteUtilisateur::MillisecondesParSeconde();
    TControleurActiviteUtilisateur::MillisecondesParSeconde() = 1;
    TControleurActiviteUtilisateurServiceWeb controleur(*fenetre);
    fenetre->Controleur = &controleur;
    fenetre->show();
    etat(EnEdition);
    fenetre->SetUtilisateurConnecte("ABC");
    ASSERT_FALSE(fenetre->Verrouille());
    EXPECT_TRUE(controleur.Actif()) << "unlocked: the count runs";
    EXPECT_TRUE(qztest::attendreQue([&] { return fenetre->Verrouille(); }, qztest::DelaiGardeMs));
    EXPECT_FALSE(controleur.Actif()) << "locked: the count stops until unlocked";
    // Without automatic locking the count stays off once unlocked.
    fenetre->SetVerrouillageAuto(false);
    fenetre->SetUtilisateurConnecte("ABC");
    EXPECT_FALSE(controleur.Actif());
    fenetre->SetVerrouillageAuto(true);
    EXPECT_TRUE(controleur.Actif());
    // While the login is sent the count stops.
    session.SetEtatClient(LoginSaisi);
    EXPECT_FALSE(controleur.Actif());
    fenetre->Controleur = nullptr;
    TControleurActiviteUtilisateur::MillisecondesParSeconde() = ms;
}

TEST_F(FenetrePrincipale, FermerAvecUneSaisieOuverteAnnuleLaSaisie)
{
    creer();
    fenetre->show();
    std::string texte = "avant";
    bool fermee = true;
    QTimer::singleShot(0, [&] { fermee = fenetre->close(); });
    EXPECT_FALSE(TSaisieEnPlace::Saisir(fenetre.get(), QRect(10, 10, 100, 20), texte, 10, TSaisieEnPlace::Genre::Texte));
    EXPECT_EQ(texte, "avant") << "cancelled";
    EXPECT_FALSE(fermee);
    EXPECT_TRUE(fenetre->isVisible());
    EXPECT_FALSE(platform::MessageLoop::quitRequested()) << "the program goes on";
    // Without an entry the window closes and the program ends.
    EXPECT_TRUE(fenetre->close());
    EXPECT_TRUE(platform::MessageLoop::quitRequested());
}

TEST_F(FenetrePrincipale, LesOngletsCliquesDemandentLAutorisation)
{
    creer();
    fenetre->show();
    etat(EnEdition);
    fenetre->SetUtilisateurConnecte("ABC");   // a user the base does not know: no rights
    // (Made current without its screen while the window was locked.)
    ASSERT_TRUE(fenetre->AfficherOnglet("PLANGS", "ACCES", false, true));
    auto placement = [] { return qztest::attendreQue([] { return !PlacementEnCours; }, qztest::DelaiGardeMs); };
    ASSERT_TRUE(placement());
    TOLControleOngletsEtAffichages& controle = *fenetre->ControleOnglets;
    const TOnglets& onglets = *controle.Onglets();
    auto cliquerOnglet = [&](const char* nom) {
        TGraphicTab* onglet = controle.OngletDe(onglets.OngletParNom(nom));
        ASSERT_TRUE(onglet) << nom;
        QTest::mouseClick(onglet, Qt::LeftButton, {}, QPoint(8, 8));
        ASSERT_TRUE(placement());
    };
    // The display buttons of the current tab are the toolkit's flat image
    // buttons, with the pictures of the displays, the current one down.
    ASSERT_EQ(controle.Boutons().size(), 2u);
    TOLFlatBoutonImage* liste = controle.Boutons()[1].get();
    EXPECT_EQ(liste->size(), QSize(18, 18));
    EXPECT_TRUE(controle.Boutons()[0]->Enfonce());

    // The list of plannings needs the administrator: refused, the access
    // display stays, its button down again.
    messages.Textes.clear();
    QTest::mouseClick(liste, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(fenetre->AffichageCourant(), "ACCES");
    EXPECT_TRUE(controle.Boutons()[0]->Enfonce());
    EXPECT_FALSE(liste->Enfonce());
    EXPECT_EQ(messages.Textes, std::vector<std::string>{TexteCle("EslPrincipalVosDroitsInsuff")});

    // The users' tab too: the tab control keeps its current tab.
    cliquerOnglet("UTLS");
    EXPECT_EQ(fenetre->OngletCourant(), "PLANGS");
    EXPECT_EQ(onglets.Courant()->Nom, "PLANGS");
    EXPECT_EQ(messages.Textes.size(), 2u);

    // The publication tab is allowed (no web service to log in to): its
    // display becomes the window's.
    cliquerOnglet("PRM_PUB");
    EXPECT_EQ(fenetre->OngletCourant(), "PRM_PUB");
    EXPECT_EQ(fenetre->AffichageCourant(), "PUB_WEB_COMMUNIC");
    EXPECT_TRUE(fenetre->ImageAccueil->isHidden());
    ASSERT_EQ(controle.Boutons().size(), 1u);
    EXPECT_TRUE(controle.Boutons()[0]->Enfonce());

    // An open in-place entry refuses every change of screen and is closed.
    std::string texte = "avant";
    QTimer::singleShot(0, [&] {
        TGraphicTab* onglet = controle.OngletDe(onglets.OngletParNom("PLANGS"));
        QTest::mouseClick(onglet, Qt::LeftButton, {}, QPoint(8, 8));
    });
    TSaisieEnPlace::Saisir(fenetre.get(), QRect(10, 10, 100, 20), texte, 10, TSaisieEnPlace::Genre::Texte);
    EXPECT_FALSE(TSaisieEnPlace::EnCours());
    EXPECT_EQ(fenetre->OngletCourant(), "PRM_PUB");

    // The lock button shows the locked or unlocked padlock.
    const QImage ouvert = fenetre->BoutonVerrou->BandeImage();
    fenetre->BoutonVerrou->Click();
    EXPECT_TRUE(fenetre->Verrouille());
    EXPECT_NE(fenetre->BoutonVerrou->BandeImage(), ouvert);
}

// The main menu as a user sees it: every command of the drop-downs is an
// ordinary item (a title is drawn centred and never highlighted), greyed
// while disabled, highlighted when current, Quitter with its shortcut; and
// every caption, of the bar and of the drop-downs, whole inside the
// rectangle it is drawn in, measured in the font it is drawn in.
TEST_F(FenetrePrincipale, MenuPrincipalCommandesOrdinairesEtLibellesEntiers)
{
    creer();
    fenetre->show();
    TOLMainMenu& barre = *fenetre->MenuClient;
    const QFontMetrics policeBarre(TMenuUtilitaires::PoliceElement(barre, TGenreElementMenu::Barre));
    ASSERT_EQ(barre.actions().size(), 4);
    for (QAction* b : barre.actions()) {
        const QString titre = b->text();
        const QRect r = barre.actionGeometry(b);
        EXPECT_TRUE(barre.rect().contains(r)) << titre.toStdString();
        const QRect zone = TMenuUtilitaires::RectangleTexte(barre, r, barre.PlaceBarre(b));
        const QSize texte = policeBarre.size(Qt::TextShowMnemonic | Qt::TextSingleLine, titre);
        EXPECT_LE(texte.width(), zone.width()) << titre.toStdString();
        EXPECT_LE(texte.height(), zone.height()) << titre.toStdString();

        auto* menu = qobject_cast<TOLMenuDessine*>(b->menu());
        ASSERT_TRUE(menu) << titre.toStdString();
        menu->popup(barre.mapToGlobal(r.bottomLeft()));
        ASSERT_TRUE(qztest::attendreQue([&] { return menu->isVisible(); }, qztest::DelaiGardeMs));
        for (QAction* a : menu->actions()) {
            const std::string nom = a->text().toStdString();
            if (!a->isVisible())
                continue; // not offered, not drawn
            const TPlaceElementMenu place = menu->Place(a, false);
            EXPECT_NE(place.genre, TGenreElementMenu::Titre) << nom;
            EXPECT_EQ(place.actif, a->isEnabled()) << nom;
            if (place.genre == TGenreElementMenu::Separateur)
                continue;
            // The last item's rows below it are inside the menu.
            const QRect dessin = menu->RectangleDessin(a);
            EXPECT_TRUE(menu->rect().contains(dessin)) << nom;
            const QRect zoneTexte = TMenuUtilitaires::RectangleTexte(barre, dessin, place);
            const QFontMetrics police(TMenuUtilitaires::PoliceElement(barre, place.genre));
            const QString raccourci = a->shortcut().toString(QKeySequence::NativeText);
            EXPECT_LE(police.size(Qt::TextShowMnemonic | Qt::TextSingleLine, a->text()).width() +
                          TMenuUtilitaires::PlaceRaccourci(police, raccourci),
                      zoneTexte.width())
                << nom;
            EXPECT_LE(police.height(), zoneTexte.height()) << nom;
        }
        menu->close();
    }

    // Quitter shows its shortcut; the commands without a planning are
    // disabled and drawn so.
    EXPECT_EQ(fenetre->CmdQuitter->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    auto* fichier = qobject_cast<TOLMenuDessine*>(barre.actions()[0]->menu());
    ASSERT_TRUE(fichier);
    EXPECT_EQ(fichier->Place(fenetre->CmdQuitter, false).genre, TGenreElementMenu::Ordinaire);
    EXPECT_FALSE(fichier->Place(fenetre->CmdCreerRaccourci, false).actif);
    EXPECT_FALSE(TMenuUtilitaires::Surligne(fichier->Place(fenetre->CmdCreerRaccourci, true)))
        << "a disabled item is never highlighted";

    // Opened from the bar, the keyboard makes a command current: it is
    // drawn highlighted, and Return runs it once.
    auto* preferences = qobject_cast<TOLMenuDessine*>(barre.actions()[1]->menu());
    ASSERT_TRUE(preferences);
    barre.setActiveAction(barre.actions()[1]);
    ASSERT_TRUE(qztest::attendreQue([&] { return preferences->isVisible(); }, qztest::DelaiGardeMs));
    QTest::keyClick(preferences, Qt::Key_Down);
    QAction* courant = preferences->activeAction();
    ASSERT_EQ(courant, fenetre->CmdActiverDesactiverVerrouillageAuto);
    EXPECT_TRUE(TMenuUtilitaires::Surligne(preferences->Place(courant, true)));
    {
        const QImage image = qztest::capturer(*preferences, "menu-principal-preferences");
        const QRect r = preferences->actionGeometry(courant);
        EXPECT_EQ(qztest::pixel(image, r.right() - 3, r.bottom() - 2), barre.SelectedColor);
    }
    const bool avant = fenetre->VerrouillageAuto();
    QTest::keyClick(preferences, Qt::Key_Return);
    EXPECT_EQ(fenetre->VerrouillageAuto(), !avant) << "run once";
}

// Placed by no window manager, the main window stands in the middle of its
// screen.
TEST_F(FenetrePrincipale, FenetreCentreeSurLEcran)
{
    creer();
    fenetre->show();
    const QRect ecran = fenetre->screen()->availableGeometry();
    const QPoint ecart = fenetre->frameGeometry().center() - ecran.center();
    EXPECT_LE(std::abs(ecart.x()), 1) << fenetre->x();
    EXPECT_LE(std::abs(ecart.y()), 1) << fenetre->y();
}

// A message opens in the middle of the screen, over the middle of the
// window: the connection's waiting window stands apart from it. A message
// shown while it waits (the connection failed or was refused) closes it:
// the waiting window would go on saying that the connection is in
// progress while the message says it failed.
TEST_F(FenetrePrincipale, LaFenetreDAttenteNeSeCachePasSousUnMessage)
{
    creer();
    fenetre->show();
    fenetre->AfficherAttente(true);
    QWidget* attente = fenetre->FichePatience();
    ASSERT_TRUE(attente && attente->isVisible());
    EXPECT_TRUE(fenetre->frameGeometry().contains(attente->frameGeometry()));
    QRect message;
    bool attenteFermee = false;
    QTimer::singleShot(100, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            message = m->frameGeometry();
            attenteFermee = !attente->isVisible();
            m->close();
        }
    });
    AfficherMessageAvecDelaiSkinee(TexteCle("VclCommTcpErreurConnexion") + "\r\n" +
                                       TexteCle("VclCommTcpVerifierParametresReseau"),
                                   std::string(), 5000, GMStandard, MDBOk, true);
    ASSERT_FALSE(message.isNull());
    EXPECT_FALSE(message.intersects(attente->frameGeometry()))
        << "message (" << message.x() << ", " << message.y() << ", " << message.width() << " x " << message.height()
        << "), waiting window (" << attente->x() << ", " << attente->y() << ")";
    EXPECT_TRUE(attenteFermee) << "the waiting window stays up under the failure's message";
    fenetre->AfficherAttente(false);

    // Shown again for the next attempt, it stays up until a message comes.
    fenetre->AfficherAttente(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(attente->isVisible());
    fenetre->AfficherAttente(false);
}

namespace {
// A language module that gives the address of the calls document.
std::string avecAdresseAppels(std::string_view cle)
{
    return cle == "EcrClientNouveauAppelSvcW2" ? "https://quarzel.test/appels" : std::string();
}
} // namespace

// The commands of the Assistance menu that hand something to the desktop
// say so when nothing could open it. The calls document is where the
// language module says: without an address the command is not offered.
TEST_F(FenetrePrincipale, AppelsEtExemplesSansNavigateurNiDossier)
{
    creer();
    auto& ouvrirLien = TAboutBox::OuvrirLien();
    const auto lienAvant = ouvrirLien;
    std::vector<std::string> liens;
    ouvrirLien = [&](const QString& adresse) {
        liens.push_back(adresse.toStdString());
        return false; // no browser
    };
    EXPECT_FALSE(fenetre->CmdAppelSvcW->isVisible()) << "the shipped module gives no address";
    fenetre->CmdAppelSvcW->trigger();
    EXPECT_TRUE(liens.empty());
    EXPECT_TRUE(messages.Textes.empty());
    {
        const auto precedent = DefinirTraducteurCle(avecAdresseAppels);
        fenetre.reset();
        creer();
        EXPECT_TRUE(fenetre->CmdAppelSvcW->isVisible());
        fenetre->CmdAppelSvcW->trigger();
        DefinirTraducteurCle(precedent);
    }
    ouvrirLien = lienAvant;
    ASSERT_EQ(liens, std::vector<std::string>{"https://quarzel.test/appels"});
    ASSERT_EQ(messages.Textes.size(), 1u);
    EXPECT_NE(messages.Textes[0].find("https://quarzel.test/appels"), std::string::npos) << messages.Textes[0];

    // No example folder beside the program: nothing handed to the file
    // manager, the message says it cannot be opened.
    ASSERT_FALSE(QFileInfo(TEcranClientNouveau::DossierExemples()).exists());
    auto& ouvrirDossier = TEcranClientNouveau::OuvrirDossier();
    const auto dossierAvant = ouvrirDossier;
    int dossiers = 0;
    ouvrirDossier = [&](const QString&) {
        ++dossiers;
        return true;
    };
    fenetre->CmdFichierExemple->trigger();
    ouvrirDossier = dossierAvant;
    EXPECT_EQ(dossiers, 0);
    ASSERT_EQ(messages.Textes.size(), 2u);
    EXPECT_EQ(messages.Textes[1], TexteCle("EcrClientNouveauErreurOuvertureFichierExemple"));
}
