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
#include "shell/EcrClientNouveau.h"
#include "shell/EcrLicences.h"
#include "shell/SessionClient.h"
#include "shell/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextesDessines.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"
#include "ui/InterfaceFenetree.h"
#include "ui/OLControleCollectionAffichage.h"
#include "ui/OLControleOngletsEtAffichages.h"
#include "ui/SupAffichage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
        loopback::SeedUser lec;
        lec.number = 3;
        lec.code = "LEC";
        lec.password = "LECTURE";
        lec.display = "Louis E.";
        graine.users.push_back(lec);
        TypeAffectation a;
        a.Numero = 2;
        a.Profil = 1;
        a.Groupe = 2;
        a.Utilisateur = 3;
        a.Recu = true;
        graine.assignments.push_back(a);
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
        if (menu && !QTest::qWaitForWindowExposed(menu))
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
