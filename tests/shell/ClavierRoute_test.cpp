// The keyboard on the main window, on the real road: the supervisor logged
// in and the base published, each screen of the window shown in turn, a
// click on an empty part of it, then Return and Space as a user presses
// them. A key acts only on a control that visibly has the focus: no button
// of the window takes them unasked, so the planning stays open and the web
// service answers. The same after a screen taken off with a control of it
// in focus, and after a message answered with Return. And Tab through each
// screen: the focus shows wherever it goes.
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/Captures.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

struct ClavierRoute : qztest::ProgrammeLoopback {
    TEcranClientNouveau* fenetre = nullptr;
    TFicheSvcWPrincipal* module = nullptr;
    std::int32_t planning = 0;

    static bool attendre(const std::function<bool()>& condition, int ms = qztest::DelaiGardeMs)
    {
        return qztest::attendreProgramme(condition, ms);
    }

    // The window given back the activation, as the window manager does
    // once a form or a message in front of it has gone.
    void activer()
    {
        fenetre->activateWindow();
        ASSERT_TRUE(attendre([&] { return fenetre->isActiveWindow(); }));
    }

    // The windowed program started, the supervisor logged in, the base
    // published and the window active (nothing when the test is skipped).
    void publier()
    {
        if (!demarrerFenetre())
            return;
        fenetre = application->EcranClient();
        ASSERT_TRUE(fenetre);
        ASSERT_NO_FATAL_FAILURE(identifier("spr"));
        module = &dynamic_cast<TModuleServiceWeb*>(application->ServiceWeb())->Module();
        ASSERT_TRUE(attendre([&] { return module->ServeurActif(); }));
        planning = session().NumeroPlanningCourant;
        ASSERT_NE(planning, 0);
        ASSERT_NO_FATAL_FAILURE(activer());
    }

    // A screen of the window, shown as the user asks for it.
    struct Ecran {
        const char *onglet, *affichage;
    };
    void montrer(const Ecran& e)
    {
        fenetre->AfficherOnglet(e.onglet, e.affichage, false, false);
        ASSERT_EQ(fenetre->AffichageCourant(), e.affichage);
    }

    // A point of the screen where no control that takes the focus stands,
    // in the window's coordinates.
    static bool pointVide(QWidget& fenetre, QWidget& ecran, QPoint& point)
    {
        for (int y = 4; y < ecran.height() - 4; y += 7)
            for (int x = 4; x < ecran.width() - 4; x += 7) {
                const QPoint p = ecran.mapTo(&fenetre, QPoint(x, y));
                QWidget* dessous = fenetre.childAt(p);
                if (dessous && (dessous == &ecran || ecran.isAncestorOf(dessous)) &&
                    dessous->focusPolicy() == Qt::NoFocus) {
                    point = p;
                    return true;
                }
            }
        return false;
    }

    // The first control of the screen that takes the focus by a click.
    static QWidget* premierControle(QWidget& ecran)
    {
        for (QWidget* w = ecran.nextInFocusChain(); w && w != &ecran; w = w->nextInFocusChain())
            if (ecran.isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus))
                return w;
        return nullptr;
    }

    // The status line of a call of the service's Version with the login.
    static std::string statutVersion(std::uint16_t port)
    {
        const std::string corps =
            "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
            "<Version xmlns=\"urn:QzSvcWDonnees-PortAdmin\"/></E:Body></E:Envelope>";
        qztest::RawHttpClient http(port);
        if (!http.send("POST /Admin HTTP/1.1\r\nHost: h\r\nAuthorization: Basic U1BSOg==\r\n"
                       "SOAPAction: \"urn:QzSvcWDonnees-PortAdmin#Version\"\r\nContent-Length: " +
                       std::to_string(corps.size()) + "\r\n\r\n" + corps))
            return "not sent";
        attendre([&] { return http.closedByPeer() || http.completeAnswer() > 0; });
        const std::string& r = http.received();
        return r.substr(0, r.find("\r\n"));
    }

    // Return and Space pressed on the window: nothing closes, the service
    // answers.
    void touchesSansEffet()
    {
        QWindow* systeme = fenetre->windowHandle();
        ASSERT_TRUE(systeme);
        for (Qt::Key touche : {Qt::Key_Return, Qt::Key_Space}) {
            QTest::keyClick(systeme, touche);
            QCoreApplication::processEvents();
            const QWidget* focus = QApplication::focusWidget();
            ASSERT_EQ(session().NumeroPlanningCourant, planning)
                << "key " << touche << ", focus on " << (focus ? focus->metaObject()->className() : "nothing");
            ASSERT_TRUE(module->ServeurActif()) << "key " << touche;
        }
        EXPECT_EQ(statutVersion(module->PortEcoute()).substr(0, 12), "HTTP/1.1 200");
    }

    TSessionClient& session() { return application->Session(); }
};

} // namespace

TEST_F(ClavierRoute, ReturnEtEspaceSurChaqueEcranLaissentLePlanningOuvertEtLeServiceEnMarche)
{
    ASSERT_NO_FATAL_FAILURE(publier());
    if (IsSkipped())
        return;
    // Nothing in focus that the user did not choose.
    EXPECT_EQ(QApplication::focusWidget(), fenetre);
    qztest::capturer(*fenetre, "clavier-apres-identification");
    ASSERT_NO_FATAL_FAILURE(touchesSansEffet());
    // Tab brings the focus to the first control, where it shows (a dotted
    // rectangle in the caption's colour), then a click gives it back.
    QTest::keyClick(fenetre->windowHandle(), Qt::Key_Tab);
    ASSERT_TRUE(dynamic_cast<TOLbsSkinButton*>(QApplication::focusWidget()));
    qztest::capturer(*fenetre, "clavier-tab-sur-le-premier-bouton");
    fenetre->setFocus(Qt::MouseFocusReason);

    // Each screen: a click on an empty part of it, then the keys; then a
    // control of it in focus as the next screen replaces it.
    const Ecran ecrans[] = {{"PRM_PUB", "PUB_WEB_COMMUNIC"}, {"PLANGS", "ACCES"},       {"PLANGS", "LISTE"},
                            {"UTLS", "LST_UTIL"},            {"UTLS", "LST_PRF_UTIL"}, {"UTLS", "AFF_UTL"},
                            {"PRM_CNX", "LISTE"},            {"PRM_PUB", "PUB_WEB_COMMUNIC"}};
    int montres = 0;
    for (const Ecran& e : ecrans) {
        if (!fenetre->OngletVisible(e.onglet))
            continue;
        SCOPED_TRACE(std::string(e.onglet) + "/" + e.affichage);
        ASSERT_NO_FATAL_FAILURE(montrer(e));
        ++montres;
        QWidget* ecran = fenetre->FrameCourante();
        ASSERT_TRUE(ecran);
        QCoreApplication::processEvents();
        QPoint vide;
        ASSERT_TRUE(pointVide(*fenetre, *ecran, vide));
        QTest::mouseClick(fenetre->windowHandle(), Qt::LeftButton, {}, vide);
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_FALSE(dynamic_cast<const TOLbsSkinButton*>(focus))
            << "a button in focus that the user did not choose: " << focus->metaObject()->className();
        ASSERT_NO_FATAL_FAILURE(touchesSansEffet());
        if (QWidget* controle = premierControle(*ecran))
            controle->setFocus(Qt::MouseFocusReason);
    }
    EXPECT_GE(montres, 6);
    // The last screen's control was in focus when the screen went.
    ASSERT_TRUE(fenetre->AfficherOnglet("PLANGS", "ACCES", false, false));
    ASSERT_NO_FATAL_FAILURE(touchesSansEffet());

    // A message answered with Return: the window, active again, keeps the
    // keys to itself.
    InstallerInterfaceFenetree();
    bool repondu = false;
    QTimer reponse;
    reponse.setInterval(10);
    QObject::connect(&reponse, &QTimer::timeout, [&] {
        QWidget* modale = QApplication::activeModalWidget();
        if (!repondu && modale && modale->isVisible() && modale->windowHandle()) {
            repondu = true;
            QTest::keyClick(modale->windowHandle(), Qt::Key_Return);
        }
    });
    reponse.start();
    AfficherMessage(true, "Acc\xE8s impossible", std::string(), GMInformation, MDBOk);
    reponse.stop();
    InstallerInterfaceUtilisateur(nullptr);
    ASSERT_TRUE(repondu);
    ASSERT_NO_FATAL_FAILURE(activer());
    ASSERT_NO_FATAL_FAILURE(touchesSansEffet());
}


// Tab through each screen: every control the focus reaches shows that it
// has it, its picture with the focus differing from its picture without;
// the button that closes the planning, the first stop, too.
TEST_F(ClavierRoute, ChaqueControleAtteintParTabMontreLeFocus)
{
    ASSERT_NO_FATAL_FAILURE(publier());
    if (IsSkipped())
        return;
    // The caret of a field in focus stays drawn: no blinking to catch.
    const int clignotement = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);

    const Ecran ecrans[] = {{"PLANGS", "ACCES"},      {"PLANGS", "LISTE"}, {"UTLS", "LST_UTIL"},
                            {"UTLS", "LST_PRF_UTIL"}, {"UTLS", "AFF_UTL"}, {"PRM_PUB", "PUB_WEB_COMMUNIC"}};
    int controles = 0;
    for (const Ecran& e : ecrans) {
        SCOPED_TRACE(std::string(e.onglet) + "/" + e.affichage);
        ASSERT_NO_FATAL_FAILURE(montrer(e));
        fenetre->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        std::vector<QWidget*> vus;
        for (int tab = 0; tab < 40; ++tab) {
            QTest::keyClick(fenetre->windowHandle(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus == fenetre)
                continue;
            // Round once (or kept by a control that uses Tab itself).
            if (std::find(vus.begin(), vus.end(), focus) != vus.end())
                break;
            vus.push_back(focus);
            ++controles;
            const QImage avec = focus->grab().toImage();
            if (vus.size() == 1 && e.onglet == std::string("PLANGS") && e.affichage == std::string("ACCES"))
                qztest::capturer(*fenetre, "clavier-focus-fermer-le-planning");
            if (e.affichage == std::string("LST_PRF_UTIL") && vus.size() <= 2)
                qztest::capturer(*fenetre, "clavier-focus-profils-" + std::to_string(vus.size()));
            fenetre->setFocus(Qt::OtherFocusReason);
            QCoreApplication::processEvents();
            const QImage sans = focus->grab().toImage();
            EXPECT_NE(avec, sans) << "no sign of the focus on a " << typeid(*focus).name() << " \""
                                  << focus->objectName().toStdString() << "\" in a "
                                  << (focus->parentWidget() ? typeid(*focus->parentWidget()).name() : "window");
            focus->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
        }
    }
    QApplication::setCursorFlashTime(clignotement);
    EXPECT_GE(controles, 6);
}
