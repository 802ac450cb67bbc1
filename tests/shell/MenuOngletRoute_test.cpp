// The tabs' pop-up menus of the windowed program on the real road: a user
// without administration rights (LEC, added to the loopback server's
// sample) opens the menu of the current tab and leaves it with Escape, then
// chooses "Liste" in the menu of the users tab. The refusal ("Accès
// impossible") is a real modal message, answered with Return, shown while
// the menu's own click is still being handled; the menu must outlive that
// click, and the users tab opens its menu again afterwards.
#include "messaging/BaseUtilisateurs.h"
#include "platform/SettingsStore.h"
#include "platform/MessageLoop.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/NetUserSkinee.h"
#include "shell/fenetres/SaisieEnPlace.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/SvcWParametresCommunication.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextesDessines.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/service/InterfaceFenetree.h"
#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/SupAffichage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

namespace {

struct MenuOngletRoute : qztest::ProgrammeLoopback {
    // The loopback server's planning with LEC, without administration
    // rights, assigned to it in the group "Saisie".
    void SetUp() override
    {
        preparer(platform::ApplicationKind::Windowed);
        if (IsSkipped() || HasFatalFailure())
            return;
        loopback::Seed graine = loopback::demoSeed();
        qztest::AjouterLecteur(graine);
        serveur->close();
        serveur = std::make_unique<loopback::Server>(graine);
        ASSERT_TRUE(serveur->listen(0));
        ASSERT_EQ(platform::SettingsStatus::Ok,
                  platform::SettingsStore::writeString(platform::SettingsScope::User,
                                                       "Software\\Ostral Logiciels\\Quarzel\\Vozevod are\\Connexion",
                                                       "Port TCP du Serveur", std::to_string(serveur->port())));
        construire({"quarzel-svcw"});
        demarrer();
    }

    // The tab of that name in the main window's tab bar.
    TGraphicTab* onglet(TEcranClientNouveau& fenetre, const char* nom)
    {
        TObjetAffichage* objet = fenetre.ControleOnglets->Collection()->ObjetParNom(nom);
        return objet ? fenetre.ControleOnglets->OngletDe(objet) : nullptr;
    }

    // Opens the tab's menu as a rest of the mouse on it does; the menu shown.
    QMenu* ouvrirMenu(TGraphicTab& tab)
    {
        if (!tab.OuvrirMenu(QPoint(tab.width() / 2, tab.height() / 2)))
            return nullptr;
        QMenu* menu = MinuterieOnglet() ? MinuterieOnglet()->Menu.data() : nullptr;
        if (menu && !QTest::qWaitForWindowExposed(menu, qztest::DelaiGardeMs))
            return nullptr;
        return menu;
    }

    // The menu's item for that display of the tab.
    static QAction* element(QMenu& menu, TObjetAffichage* affichage)
    {
        for (QAction* a : menu.actions())
            if (a->data().value<void*>() == affichage)
                return a;
        return nullptr;
    }
};

} // namespace

TEST_F(MenuOngletRoute, ARefusalShownUnderTheMenusClickLeavesTheMenuAlive)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    TEcranLicence* licence = application->EcranLicence();
    ASSERT_TRUE(fenetre && licence);
    TSessionClient& session = application->Session();

    // LEC logs in (the form sends the password in capitals).
    ASSERT_TRUE(qztest::attendreProgramme([&] { return licence->isVisible(); })) << int(session.EtatClient());
    QTest::keyClicks(licence->EditLogin, "lec");
    QTest::keyClicks(licence->EditMotDePasse, "lecture");
    QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return session.EtatClient() == EnEdition; }))
        << int(session.EtatClient());
    ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
    ASSERT_TRUE(BaseUtilisateurs().TrouverUtilisateurParCode("LEC"));
    ASSERT_FALSE(BaseUtilisateurs().Utilisateurs.Courant()->AutoriseAdministrer);
    // Messages are the program's modal dialogs, each with its own loop.
    InstallerInterfaceFenetree();

    // 1. The current tab's menu, left with Escape.
    ASSERT_EQ(fenetre->OngletCourant(), "PRM_PUB");
    TGraphicTab* parametres = onglet(*fenetre, "PRM_PUB");
    ASSERT_TRUE(parametres);
    QMenu* menu = ouvrirMenu(*parametres);
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(qztest::attendreProgramme([&] { return !menu->isVisible(); }));
    QCoreApplication::processEvents();

    // 2. The users tab's menu: "Liste", chosen with the mouse, is refused
    //    with a modal message, answered with Return.
    TGraphicTab* utilisateurs = onglet(*fenetre, "UTLS");
    ASSERT_TRUE(utilisateurs);
    TObjetAffichage* liste = utilisateurs->Objet()->Enfants()->ObjetParNom("LST_UTIL");
    ASSERT_TRUE(liste);
    QPointer<QMenu> menuUtilisateurs = ouvrirMenu(*utilisateurs);
    ASSERT_TRUE(menuUtilisateurs);
    QAction* choix = element(*menuUtilisateurs, liste);
    ASSERT_TRUE(choix);
    const QPoint point = menuUtilisateurs->actionGeometry(choix).center();
    int refus = 0;
    bool accesImpossible = false;
    QTimer reponse;
    reponse.setInterval(5);
    QObject::connect(&reponse, &QTimer::timeout, [&] {
        QWidget* modale = QApplication::activeModalWidget();
        if (!modale || !modale->isVisible())
            return;
        ++refus;
        accesImpossible = qztest::TextesDessines(*modale).Contient(TexteCleQ("EslPrincipalAccesImpossible"));
        QTest::keyClick(modale, Qt::Key_Return);
    });
    reponse.start();
    QTest::mouseClick(menuUtilisateurs, Qt::LeftButton, {}, point);
    reponse.stop();
    EXPECT_EQ(refus, 1);
    EXPECT_TRUE(accesImpossible);
    EXPECT_EQ(fenetre->OngletCourant(), "PRM_PUB");
    // The menu's click has returned, through the message's loop: the menu
    // lives on, and the events that follow do not take it away either.
    ASSERT_TRUE(menuUtilisateurs) << "the menu was freed under its own click";
    EXPECT_FALSE(menuUtilisateurs->isVisible());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(menuUtilisateurs) << "the tab's menu is kept for its next opening";

    // 3. The users tab again: its menu opens, with its items.
    QMenu* encore = ouvrirMenu(*utilisateurs);
    ASSERT_TRUE(encore);
    EXPECT_EQ(encore, menuUtilisateurs.data());
    EXPECT_TRUE(element(*encore, liste));
    QTest::keyClick(encore, Qt::Key_Escape);
    EXPECT_TRUE(qztest::attendreProgramme([&] { return !encore->isVisible(); }));
}

// The window locked, the mouse rests on a tab and clicks it: the unlock
// dialog opens, with its own loop, the mouse still on the tab longer than
// the hover's rest. The tab's menu does not show under the dialog, and
// none is left open once the dialog is closed with Escape.
TEST_F(MenuOngletRoute, NoMenuOfTheTabIsLeftOnceTheUnlockDialogItsClickOpenedIsEscaped)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    TEcranLicence* licence = application->EcranLicence();
    ASSERT_TRUE(fenetre && licence);
    TSessionClient& session = application->Session();
    ASSERT_TRUE(qztest::attendreProgramme([&] { return licence->isVisible(); })) << int(session.EtatClient());
    QTest::keyClicks(licence->EditLogin, "lec");
    QTest::keyClicks(licence->EditMotDePasse, "lecture");
    QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return session.EtatClient() == EnEdition; }))
        << int(session.EtatClient());
    ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
    InstallerInterfaceFenetree();
    fenetre->SetVerrouille(true);
    TGraphicTab* plannings = onglet(*fenetre, "PLANGS");
    ASSERT_TRUE(plannings && plannings->isVisible());
    const QPoint sur(8, plannings->height() / 2);
    QCursor::setPos(plannings->mapToGlobal(sur));
    plannings->Entrer();
    ASSERT_TRUE(MinuterieOnglet());
    // The hover's ticks given by the row, as its timer gives them.
    const auto tic = [] {
        if (TUTabTimer* m = MinuterieOnglet())
            m->SurMinuterieOnglet();
    };
    bool dialogue = false, menuSousLeDialogue = false;
    QTimer regard;
    regard.setInterval(5);
    QObject::connect(&regard, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TPasswordDlgSkinee*>(QApplication::activeModalWidget());
        if (dialogue || !d || !d->isVisible())
            return;
        dialogue = true;
        for (int i = 0; i < 20; ++i)
            tic();
        menuSousLeDialogue = MinuterieOnglet() && MinuterieOnglet()->MenuOuvert();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    regard.start();
    QTest::mouseClick(plannings, Qt::LeftButton, {}, sur);
    regard.stop();
    ASSERT_TRUE(dialogue) << "the click did not open the unlock dialog";
    EXPECT_FALSE(menuSousLeDialogue) << "the tab's menu showed under the unlock dialog";
    QCoreApplication::processEvents();
    EXPECT_FALSE(MinuterieOnglet() && MinuterieOnglet()->MenuOuvert()) << "the tab's menu stayed open";
    EXPECT_TRUE(fenetre->Verrouille());
}

// The main window frees its current screen when it locks (inactivity) or
// when the screen's tab goes. Both can happen while a handler of that very
// screen runs a loop of its own: an in-place entry over one of its fields,
// a message it shows, the wait for a request's answer. The screen must
// outlive that handler: it leaves the window at once (the lock shows at
// once), and goes once the loops and waits are over.
namespace {

struct EcranLibereRoute : qztest::ProgrammeLoopback {
    TEcranClientNouveau* fenetre = nullptr;
    TFicheSvcWParametresCommunication* ecran = nullptr;

    // The supervisor logged in, on the web-service settings, the window
    // unlocked; messages are the program's modal dialogs.
    void SetUp() override
    {
        if (!demarrerFenetre())
            return;
        fenetre = application->EcranClient();
        ASSERT_TRUE(fenetre);
        ASSERT_NO_FATAL_FAILURE(identifier("spr"));
        ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
        InstallerInterfaceFenetree();
        ASSERT_EQ(fenetre->OngletCourant(), "PRM_PUB");
        ASSERT_FALSE(fenetre->Verrouille());
        ASSERT_TRUE(fenetre->Controleur);
        ecran = dynamic_cast<TFicheSvcWParametresCommunication*>(fenetre->FrameCourante());
        ASSERT_TRUE(ecran);
    }

    // An in-place entry over the screen's port field, as the screen starts
    // one; `pendant` runs inside the entry's loop. True when it ended
    // validated.
    bool saisirPort(const std::function<void()>& pendant)
    {
        QTimer::singleShot(0, pendant);
        std::string texte = "8080";
        return TSaisieEnPlace::Saisir(ecran->edPortIp, ecran->edPortIp->rect(), texte, 30,
                                      TSaisieEnPlace::Genre::Chiffres);
    }

    // The lock as the inactivity delay fires it; true when the window shows
    // it at once: locked, the home picture up, no screen.
    bool verrouiller()
    {
        fenetre->Controleur->TraiterDelaiEcoule();
        return fenetre->Verrouille() && fenetre->ImageAccueil->isVisible() && !fenetre->FrameCourante();
    }
};

} // namespace

TEST_F(EcranLibereRoute, TheLockDuringAnEntryOfTheScreenFreesTheScreenOnceTheEntryIsOver)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    QPointer<QWidget> suivi = ecran;
    bool dansLaSaisie = false, verrouAffiche = false, ecranParti = false, vivantSousSonGestionnaire = false;
    qztest::sousLaBouclePrincipale([&] {
        saisirPort([&] {
            dansLaSaisie = TSaisieEnPlace::EnCours();
            verrouAffiche = verrouiller();
            ecranParti = !suivi || !suivi->isVisible();
        });
        vivantSousSonGestionnaire = !suivi.isNull();
    });
    EXPECT_TRUE(dansLaSaisie);
    EXPECT_TRUE(verrouAffiche);
    EXPECT_TRUE(ecranParti) << "the locked window still shows the screen";
    EXPECT_TRUE(vivantSousSonGestionnaire) << "the screen was freed under its own entry";
    EXPECT_FALSE(TSaisieEnPlace::EnCours());
    // Back in the main loop, the screen goes.
    EXPECT_TRUE(qztest::attendreProgramme([&] { return suivi.isNull(); }));
}

TEST_F(EcranLibereRoute, TheLockDuringAMessageOfTheScreenFreesTheScreenOnceTheMessageIsOver)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    QPointer<QWidget> suivi = ecran;
    // A port out of range, checked when the field loses the focus: the
    // screen's own filter shows the refusal.
    ecran->edPortIp->setText("99999");
    bool dansLeMessage = false, verrouAffiche = false, ecranParti = false, vivantSousSonGestionnaire = false;
    QTimer secours;
    qztest::sousLaBouclePrincipale([&] {
        QTimer::singleShot(0, [&] {
            QWidget* message = QApplication::activeModalWidget();
            dansLeMessage = message && message->isVisible();
            verrouAffiche = verrouiller();
            ecranParti = !suivi || !suivi->isVisible();
            // The lock closes the message; should it not, Return does.
            secours.setInterval(2000);
            QObject::connect(&secours, &QTimer::timeout, [] {
                if (QWidget* m = QApplication::activeModalWidget())
                    QTest::keyClick(m, Qt::Key_Return);
            });
            secours.start();
        });
        QFocusEvent sortie(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(ecran->edPortIp, &sortie);
        vivantSousSonGestionnaire = !suivi.isNull();
    });
    secours.stop();
    EXPECT_TRUE(dansLeMessage);
    EXPECT_TRUE(verrouAffiche);
    EXPECT_TRUE(ecranParti) << "the locked window still shows the screen";
    EXPECT_TRUE(vivantSousSonGestionnaire) << "the screen was freed under its own message";
    EXPECT_TRUE(qztest::attendreProgramme([&] { return suivi.isNull(); }));
}

TEST_F(EcranLibereRoute, ATabGoneDuringAnEntryOfItsScreenFreesTheScreenOnceTheEntryIsOver)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    QPointer<QWidget> suivi = ecran;
    TSessionClient& session = application->Session();
    bool dansLaSaisie = false, ongletParti = false, ecranParti = false, vivantSousSonGestionnaire = false;
    bool validee = true;
    qztest::sousLaBouclePrincipale([&] {
        validee = saisirPort([&] {
            dansLaSaisie = TSaisieEnPlace::EnCours();
            // The base is no longer loaded: the web-service settings' tab
            // goes, and its screen with it.
            session.SetEtatClient(ConnecteAuServeur);
            fenetre->AjusterOnglets();
            ongletParti = !fenetre->OngletVisible("PRM_PUB") && fenetre->OngletCourant() != "PRM_PUB" &&
                          fenetre->FrameCourante() != suivi.data();
            ecranParti = !suivi || !suivi->isVisible();
        });
        vivantSousSonGestionnaire = !suivi.isNull();
    });
    EXPECT_TRUE(dansLaSaisie);
    EXPECT_TRUE(ongletParti);
    EXPECT_TRUE(ecranParti) << "the window still shows the screen of a tab gone";
    // Nobody pressed Return: the entry of a screen gone ends cancelled.
    EXPECT_FALSE(validee) << "the entry was taken as validated";
    EXPECT_TRUE(vivantSousSonGestionnaire) << "the screen was freed under its own entry";
    EXPECT_TRUE(qztest::attendreProgramme([&] { return suivi.isNull(); }));
}

// A handler of the screen waits for the data server's answer (the wait
// every request makes) when the lock comes; the answer comes a little later.
TEST_F(EcranLibereRoute, TheLockDuringARequestOfTheScreenFreesTheScreenOnceTheAnswerIsIn)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    QPointer<QWidget> suivi = ecran;
    bool verrouAffiche = false, ecranParti = false, repondu = false, vivantSousSonGestionnaire = false;
    qztest::sousLaBouclePrincipale([&] {
        QTimer::singleShot(0, [&] {
            verrouAffiche = verrouiller();
            ecranParti = !suivi || !suivi->isVisible();
            QTimer::singleShot(20, [&] { repondu = true; });
        });
        platform::MessageLoop::pumpUntil([&] { return repondu; });
        vivantSousSonGestionnaire = !suivi.isNull();
    });
    EXPECT_TRUE(verrouAffiche);
    EXPECT_TRUE(ecranParti) << "the locked window still shows the screen";
    EXPECT_TRUE(vivantSousSonGestionnaire) << "the screen was freed under its own request";
    EXPECT_TRUE(qztest::attendreProgramme([&] { return suivi.isNull(); }));
}

TEST_F(EcranLibereRoute, TheLockWithAFieldOfTheScreenInFocusDoesNotCheckTheField)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    QPointer<QWidget> suivi = ecran;
    fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre, qztest::DelaiGardeMs));
    // The settings are edited with the web service stopped.
    fenetre->cmdActiverDesactiverClick();
    ASSERT_TRUE(ecran->edPortIp->isEnabled()) << "the web service runs";
    ecran->edPortIp->setFocus();
    ASSERT_TRUE(qztest::attendreProgramme([&] { return ecran->edPortIp->hasFocus(); }, qztest::DelaiGardeMs));
    // A port out of range, being typed when the lock comes.
    ecran->edPortIp->setText("99999");
    bool messageAffiche = false;
    QTimer guet;
    guet.setInterval(5);
    QObject::connect(&guet, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            messageAffiche = true;
            QTest::keyClick(m, Qt::Key_Return);
        }
    });
    guet.start();
    bool verrouAffiche = false;
    qztest::sousLaBouclePrincipale([&] { verrouAffiche = verrouiller(); });
    EXPECT_TRUE(qztest::attendreProgramme([&] { return suivi.isNull(); }));
    QCoreApplication::processEvents();
    guet.stop();
    EXPECT_TRUE(verrouAffiche);
    EXPECT_FALSE(messageAffiche) << "the lock checked the field of the screen it took away";
}
