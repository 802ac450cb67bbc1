// The main window's controls that a change of state takes away (the tabs,
// the display buttons, the tabs' pop-up menus) while a handler of theirs
// waits in a loop of its own: the message of a refusal, the unlock dialog,
// the time-out alert of a mute data server. The change comes from inside
// that loop (the data server stopped and started again, the inactivity
// lock, the web service stopped); once the loop is closed the program goes
// on, the control taken away is freed only then, and the next click does
// what it says. The sanitizer build reports a control freed under its own
// handler.
#include "messaging/BaseUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/NetClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/EcrParametresClient.h"
#include "shell/fenetres/NetUserSkinee.h"
#include "shell/fenetres/SvcWParametresCommunication.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextesDessines.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/SupAffichage.h"
#include "ui/dialogues/OLMessages.h"
#include "ui/service/InterfaceFenetree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <string>

namespace {

enum class Controle { Onglet, BoutonAffichage, MenuOnglet };
enum class Changement { Reprise, Verrou, ServiceArrete };
// What the same click does once the loop is closed: the refusal again,
// the unlock dialog, or the tab's screen.
enum class Ensuite { Refus, Deverrouillage, Ecran };

struct Route {
    const char* nom;
    const char* utilisateur;
    bool verrouille;
    Controle controle;
    const char* onglet;
    const char* affichage;
    Changement changement;
    Ensuite ensuite;
};

void PrintTo(const Route& r, std::ostream* os) { *os << r.nom; }

const Route Routes[] = {
    {"TabRefusedDataServerRestarted", "lec", false, Controle::Onglet, "UTLS", nullptr, Changement::Reprise,
     Ensuite::Refus},
    {"TabUnlockDialogDataServerRestarted", "spr", true, Controle::Onglet, "UTLS", nullptr, Changement::Reprise,
     Ensuite::Ecran},
    {"DisplayButtonRefusedDataServerRestarted", "lec", false, Controle::BoutonAffichage, "PLANGS", "LISTE",
     Changement::Reprise, Ensuite::Refus},
    {"DisplayButtonUnlockDialogDataServerRestarted", "spr", true, Controle::BoutonAffichage, "PLANGS", "LISTE",
     Changement::Reprise, Ensuite::Ecran},
    {"TabMenuRefusedDataServerRestarted", "lec", false, Controle::MenuOnglet, "UTLS", "LST_UTIL",
     Changement::Reprise, Ensuite::Refus},
    {"TabRefusedLock", "lec", false, Controle::Onglet, "UTLS", nullptr, Changement::Verrou,
     Ensuite::Deverrouillage},
    {"DisplayButtonRefusedLock", "lec", false, Controle::BoutonAffichage, "PLANGS", "LISTE", Changement::Verrou,
     Ensuite::Deverrouillage},
    {"TabMenuRefusedLock", "lec", false, Controle::MenuOnglet, "UTLS", "LST_UTIL", Changement::Verrou,
     Ensuite::Deverrouillage},
    {"TabRefusedWebServiceStopped", "lec", false, Controle::Onglet, "UTLS", nullptr, Changement::ServiceArrete,
     Ensuite::Refus},
    {"DisplayButtonUnlockDialogWebServiceStopped", "spr", true, Controle::BoutonAffichage, "PLANGS", "LISTE",
     Changement::ServiceArrete, Ensuite::Deverrouillage},
};

// The modal window open, shown; nullptr when none.
QWidget* modaleOuverte()
{
    QWidget* m = QApplication::activeModalWidget();
    return m && m->isVisible() ? m : nullptr;
}

// Closes a modal window as the user does: Annuler in the unlock dialog,
// else the window's close.
void fermer(QWidget* modale)
{
    if (auto* dialogue = dynamic_cast<TPasswordDlgSkinee*>(modale))
        QTest::mouseClick(dialogue->CancelBtn, Qt::LeftButton, {}, dialogue->CancelBtn->rect().center());
    else
        modale->close();
}

struct ControlesRetiresRoute : qztest::ProgrammeLoopback, ::testing::WithParamInterface<Route> {
    TEcranClientNouveau* fenetre = nullptr;
    // LEC, without the administration right, assigned to the planning.
    void SetUp() override
    {
        qztest::AjouterLecteur(graine);
        if (!demarrerFenetre())
            return;
        fenetre = application->EcranClient();
        ASSERT_TRUE(fenetre);
    }

    TObjetAffichage* objet(const char* onglet, const char* affichage = nullptr) const
    {
        TObjetAffichage* o = fenetre->ControleOnglets->Collection()->ObjetParNom(onglet);
        return o && affichage ? o->Enfants()->ObjetParNom(affichage) : o;
    }

    // The control the route clicks, as it stands now.
    QWidget* controle(const Route& r) const
    {
        if (r.controle == Controle::BoutonAffichage)
            return fenetre->ControleOnglets->BoutonDe(dynamic_cast<TAffichage*>(objet(r.onglet, r.affichage)));
        return fenetre->ControleOnglets->OngletDe(objet(r.onglet));
    }

    // Clicks the route's control (its menu's item for a menu); false when
    // the control is not there.
    bool cliquer(const Route& r)
    {
        QWidget* c = controle(r);
        if (!c || !c->isVisible())
            return false;
        if (r.controle == Controle::MenuOnglet) {
            auto* onglet = static_cast<TGraphicTab*>(c);
            if (!onglet->OuvrirMenu(QPoint(onglet->width() / 2, onglet->height() / 2)) || !MinuterieOnglet())
                return false;
            QMenu* menu = MinuterieOnglet()->Menu.data();
            if (!menu || !QTest::qWaitForWindowExposed(menu, qztest::DelaiGardeMs))
                return false;
            for (QAction* a : menu->actions())
                if (a->data().value<void*>() == objet(r.onglet, r.affichage)) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return true;
                }
            return false;
        }
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
        return true;
    }

    // The user while the loops opened from here run: every 5 ms `agir` is
    // told the modal window open (nullptr: none) and says whether to close
    // it now.
    struct Robot {
        QTimer minuterie;
        std::function<bool(QWidget*)> agir;
        explicit Robot(std::function<bool(QWidget*)> a) : agir(std::move(a))
        {
            minuterie.setInterval(5);
            QObject::connect(&minuterie, &QTimer::timeout, [this] {
                QPointer<QWidget> m = modaleOuverte();
                if (agir(m) && m && m->isVisible())
                    fermer(m);
            });
            minuterie.start();
        }
    };
};

TEST_P(ControlesRetiresRoute, TheProgramSurvivesAndTheNextClickDoesWhatItSays)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const Route& r = GetParam();
    TSessionClient& session = application->Session();
    ASSERT_NO_FATAL_FAILURE(connecter(r.utilisateur));
    // Messages are the program's modal dialogs, each with its own loop.
    InstallerInterfaceFenetree();
    if (r.controle == Controle::BoutonAffichage) {
        ASSERT_TRUE(fenetre->AfficherOnglet(r.onglet, "", false, false));
        ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
    }
    if (r.verrouille) {
        fenetre->Controleur->TraiterDelaiEcoule();
        ASSERT_TRUE(fenetre->Verrouille());
    }
    const std::uint16_t port = serveur->port();
    auto* serviceWeb = dynamic_cast<TModuleServiceWeb*>(application->ServiceWeb());
    ASSERT_TRUE(serviceWeb);
    QPointer<QWidget> clique = controle(r);
    ASSERT_TRUE(clique);

    // The click, and the change inside the loop it opens. The control
    // clicked, taken away meanwhile, outlives that loop: its handler is
    // still under way below it.
    bool boucleVue = false, changementVu = false, relance = false, libereSousSonClic = false;
    std::function<bool()> change;
    Robot robot([&](QWidget* m) {
        libereSousSonClic = libereSousSonClic || (boucleVue && clique.isNull());
        if (!boucleVue) {
            if (!m)
                return false;
            boucleVue = true;
            switch (r.changement) {
            case Changement::Reprise:
                serveur->close();
                change = [&] {
                    if (!relance && session.EtatClient() > DeconnecteDuControleur)
                        return false;
                    if (!relance) {
                        relance = true;
                        serveur = std::make_unique<loopback::Server>(graine);
                        if (!serveur->listen(port))
                            ADD_FAILURE() << "the data server could not listen again on " << port;
                    }
                    return true;
                };
                break;
            case Changement::Verrou:
                fenetre->Controleur->TraiterDelaiEcoule();
                change = [&] { return fenetre->Verrouille(); };
                break;
            case Changement::ServiceArrete:
                serviceWeb->ArreterServeurHttp();
                change = [&] { return !serviceWeb->Module().ServeurActif(); };
                break;
            }
        }
        if (!changementVu && !change())
            return false;
        changementVu = true;
        return true;
    });
    bool clic = false;
    ASSERT_NO_FATAL_FAILURE(qztest::sousLaBouclePrincipale([&] { clic = cliquer(r); }));
    robot.minuterie.stop();
    ASSERT_TRUE(clic);
    EXPECT_TRUE(boucleVue);
    EXPECT_TRUE(changementVu);
    EXPECT_FALSE(libereSousSonClic) << "the control was freed while its own click's handler waited";
    EXPECT_FALSE(modaleOuverte());
    // Rebuilt or not, the control on screen is the state's; one taken away
    // is freed once the loops are over.
    if (!controle(r) || controle(r) != clique.data()) {
        EXPECT_TRUE(qztest::attendreProgramme([&] { return clique.isNull(); }));
    }

    // The program goes on: disconnected, it rests on the connection's
    // screen, whose "Se connecter" connects again; the user logs in again.
    if (r.changement == Changement::Reprise) {
        TFicheParametresClient* parametres = nullptr;
        ASSERT_TRUE(qztest::attendreProgramme([&] {
            parametres = dynamic_cast<TFicheParametresClient*>(fenetre->FrameCourante());
            return session.EtatClient() == RechercheControleurSuspendue && parametres && parametres->isVisible() &&
                   parametres->BtnConnecter->isEnabled();
        })) << int(session.EtatClient()) << " " << fenetre->OngletCourant();
        QTest::mouseClick(parametres->BtnConnecter, Qt::LeftButton, {}, QPoint(10, 10));
        // The form, or the login the program kept sent again by itself.
        TEcranLicence* licence = application->EcranLicence();
        ASSERT_TRUE(qztest::attendreProgramme([&] {
            return (licence->isVisible() && licence->EditLogin->isEnabled()) || session.EtatClient() == EnEdition;
        })) << int(session.EtatClient());
        if (session.EtatClient() != EnEdition) {
            ASSERT_NO_FATAL_FAILURE(connecter(r.utilisateur));
        }
        ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
        if (r.controle == Controle::BoutonAffichage) {
            ASSERT_TRUE(fenetre->AfficherOnglet(r.onglet, "", false, false));
            ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
        }
    }
    if (r.controle == Controle::BoutonAffichage && !controle(r)) {
        // The lock took the screen and its buttons: the tab shows them again.
        qztest::sousLaBouclePrincipale([&] {
            Robot fermeture([](QWidget* m) { return m != nullptr; });
            fenetre->AfficherOnglet(r.onglet, "", false, false);
        });
        ASSERT_TRUE(qztest::attendreProgramme([] { return !PlacementEnCours; }));
    }

    // The same click again does what it says.
    bool vue = false, refus = false, dialogue = false;
    QString textes;
    Robot suite([&](QWidget* m) {
        if (!m)
            return false;
        vue = true;
        refus = qztest::TextesDessines(*m).Contient(TexteCleQ("EslPrincipalAccesImpossible"));
        dialogue = dynamic_cast<TPasswordDlgSkinee*>(m) != nullptr;
        textes = qztest::TextesDessines(*m).Textes().join(" ");
        return true;
    });
    // Locked, any screen of the users asks for the password first.
    const Ensuite ensuite = fenetre->Verrouille() ? Ensuite::Deverrouillage : r.ensuite;
    clic = false;
    ASSERT_NO_FATAL_FAILURE(qztest::sousLaBouclePrincipale([&] { clic = cliquer(r); }));
    suite.minuterie.stop();
    ASSERT_TRUE(clic);
    switch (ensuite) {
    case Ensuite::Refus:
        EXPECT_TRUE(vue && refus) << "no refusal: " << textes.toStdString();
        if (r.controle == Controle::BoutonAffichage) {
            EXPECT_NE(fenetre->AffichageCourant(), r.affichage);
        } else {
            EXPECT_NE(fenetre->OngletCourant(), r.onglet);
        }
        break;
    case Ensuite::Deverrouillage:
        EXPECT_TRUE(dialogue) << "no unlock dialog: " << textes.toStdString();
        EXPECT_TRUE(fenetre->Verrouille());
        break;
    case Ensuite::Ecran:
        EXPECT_FALSE(vue) << "a window opened: " << textes.toStdString();
        EXPECT_EQ(fenetre->OngletCourant(), r.onglet);
        if (r.affichage) {
            EXPECT_EQ(fenetre->AffichageCourant(), r.affichage);
        }
        EXPECT_TRUE(fenetre->FrameCourante() && fenetre->FrameCourante()->isVisible());
        break;
    }
    EXPECT_FALSE(modaleOuverte());
}

// A mute data server: the users tab clicked during the connection wait
// says that the connection is in progress; the minute passes under that
// message and the time-out alert opens over it; the tabs of the
// connection go. The alert closed, the message of a wait that has ended
// goes with it: the program rests, disconnected, with the tabs of that
// state.
struct AttenteMuetteRoute : qztest::ProgrammeLoopback {};

TEST_F(AttenteMuetteRoute, TheTimeOutUnderATabsMessageLeavesTheProgramAtRest)
{
    preparer(platform::ApplicationKind::Windowed);
    if (IsSkipped() || HasFatalFailure())
        return;
    serveur->setMuteAt(loopback::MuteStep::Accepted);
    construire({"quarzel-svcw"});
    demarrer();
    TFicheNetClient* net = application->NetClient();
    ASSERT_TRUE(net);
    // The program's clock and its limit's check are the test's.
    TDateTime maintenant = Now();
    std::function<void()> verification;
    net->Maintenant = [&] { return maintenant; };
    net->PlanifierAttente = [&](int, std::function<void()> action) { verification = std::move(action); };
    InstallerInterfaceFenetree();
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);
    TSessionClient& session = application->Session();
    ASSERT_TRUE(qztest::attendreProgramme(
        [&] { return session.EtatClient() == ConnecteAuServeur && verification && !PlacementEnCours; }))
        << int(session.EtatClient());
    TObjetAffichage* utilisateurs = fenetre->ControleOnglets->Collection()->ObjetParNom("UTLS");
    ASSERT_TRUE(utilisateurs);
    QPointer<TGraphicTab> onglet = fenetre->ControleOnglets->OngletDe(utilisateurs);
    ASSERT_TRUE(onglet && onglet->isVisible());

    // The message, the alert over it, the alert closed, then the message.
    int etape = 0;
    QPointer<QWidget> message;
    bool enCours = false, alerteVue = false;
    QTimer robot;
    robot.setInterval(5);
    QObject::connect(&robot, &QTimer::timeout, [&] {
        QWidget* m = modaleOuverte();
        if (!m)
            return;
        if (etape == 0) {
            message = m;
            enCours = qztest::TextesDessines(*m).Textes().join(" ").simplified().contains(
                TexteCleQ("EcrClientNouveauConnexionEnCours"));
            maintenant += 60000.0 / 86400000.0;
            QTimer::singleShot(0, [&] { verification(); });
            etape = 1;
        } else if (etape == 1 && m != message.data()) {
            alerteVue = true;
            m->close();
            etape = 2;
        } else if (etape == 2 && m == message.data()) {
            // Left open by the program: closed here so that the test ends.
            m->close();
            etape = 3;
        }
    });
    robot.start();
    ASSERT_NO_FATAL_FAILURE(qztest::sousLaBouclePrincipale(
        [&] { QTest::mouseClick(onglet, Qt::LeftButton, {}, QPoint(8, onglet->height() / 2)); }));
    robot.stop();
    EXPECT_EQ(etape, 2) << "the message of the connection in progress outlived the wait";
    EXPECT_TRUE(enCours);
    EXPECT_TRUE(alerteVue);
    EXPECT_TRUE(message.isNull() || !message->isVisible());
    EXPECT_FALSE(modaleOuverte());
    ASSERT_TRUE(qztest::attendreProgramme([&] { return session.EtatClient() == RechercheControleurSuspendue; }))
        << int(session.EtatClient());
    // The tab taken away is freed once the loops are over; the tabs shown
    // are the state's.
    EXPECT_TRUE(qztest::attendreProgramme([&] { return onglet.isNull(); }));
    EXPECT_FALSE(fenetre->ControleOnglets->OngletDe(utilisateurs));
    for (TGraphicTab* t : fenetre->ControleOnglets->ListeOnglets())
        EXPECT_TRUE(!t->isHidden() && t->Objet()->Visible) << t->Objet()->Nom;
    EXPECT_TRUE(qztest::attendreProgramme([&] { return fenetre->OngletCourant() == "PRM_CNX"; }))
        << fenetre->OngletCourant();
}

INSTANTIATE_TEST_SUITE_P(Routes, ControlesRetiresRoute, ::testing::ValuesIn(Routes),
                         [](const ::testing::TestParamInfo<Route>& i) { return std::string(i.param.nom); });

} // namespace
