// The windowed program on the real road, in this process: the loopback data
// server with its demo planning, the program started without "-svc", driven
// through its forms with mouse and keys on the offscreen screen, with a
// screenshot at each step (build/test/captures/fenetre-*.png). And the
// service, which never makes a widget.
#include "messaging/ParametresClientServeur.h"
#include "platform/MessageLoop.h"
#include "platform/SettingsStore.h"
#include "runtime/Journal.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/ModulesProgramme.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/SvcWParametresCommunication.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/LimiteEtape.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/Captures.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"
#include "ui/controles/OLMainMenu.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLbsSkinData.h"
#include "webservice/ControlesHttp.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

bool attendre(const std::function<bool()>& condition, int ms = qztest::DelaiGardeMs)
{
    return qztest::attendreProgramme(condition, ms);
}

struct Route : qztest::ProgrammeLoopback {};

// The service's test makes the process's application object itself: a suite
// of its own is a process of its own (one per suite under CTest).
struct RouteService : qztest::ProgrammeLoopback {};

} // namespace

TEST_F(Route, IdentificationPublicationArretEtRedemarrageDuServiceWeb)
{
    if (!demarrerFenetre())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    TEcranLicence* licence = application->EcranLicence();
    ASSERT_TRUE(fenetre && licence);
    TSessionClient& session = application->Session();

    // Connected, the identification form asks for the login; the main
    // window waits behind it, locked and disabled.
    ASSERT_TRUE(attendre([&] { return licence->isVisible(); })) << int(session.EtatClient());
    EXPECT_EQ(session.EtatClient(), EnCoursDeSaisieDuLogin);
    EXPECT_TRUE(fenetre->isVisible());
    EXPECT_FALSE(fenetre->isEnabled());
    EXPECT_TRUE(fenetre->Verrouille());
    EXPECT_TRUE(fenetre->OngletVisible("PLANGS"));
    EXPECT_FALSE(fenetre->OngletVisible("PRM_CNX"));
    EXPECT_FALSE(fenetre->OngletVisible("PRM_PUB"));
    EXPECT_EQ(licence->LabelNomPlanning->text().toStdString().rfind("DEMO - ", 0), 0u)
        << licence->LabelNomPlanning->text().toStdString();
    qztest::capturer(*fenetre, "fenetre-principale-identification");
    qztest::capturer(*licence, "fenetre-identification");

    // The supervisor, typed in lower case, has no password.
    QTest::keyClicks(licence->EditLogin, "spr");
    QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(session.CodeUtilisateur, "SPR");

    // Logged in, the base loaded, the web service publishes it and the
    // publication tab shows its settings, read-only while the server runs.
    TFicheSvcWPrincipal* module = &dynamic_cast<TModuleServiceWeb*>(application->ServiceWeb())->Module();
    ASSERT_TRUE(attendre([&] { return session.EtatClient() == EnEdition && module->ServeurActif(); }))
        << int(session.EtatClient());
    EXPECT_FALSE(licence->isVisible());
    EXPECT_TRUE(fenetre->isEnabled());
    EXPECT_FALSE(fenetre->Verrouille());
    EXPECT_EQ(session.UtilisateurConnecte(), "SPR");
    EXPECT_TRUE(fenetre->OngletVisible("PRM_PUB"));
    EXPECT_EQ(fenetre->OngletCourant(), "PRM_PUB");
    EXPECT_EQ(fenetre->AffichageCourant(), "PUB_WEB_COMMUNIC");
    auto* frame = dynamic_cast<TFicheSvcWParametresCommunication*>(fenetre->FrameCourante());
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->edPortIp->isEnabled());
    EXPECT_FALSE(frame->lbArretNecessaire->isHidden());
    EXPECT_EQ(fenetre->BtnMettreEnServiceBase->Caption(), TexteCleQ("EcrSvcWPrincipalDesactiver"));
    EXPECT_NE(fenetre->LabelTitre->text().indexOf(TexteCleQ("EcrSvcWPrincipalBasePubliee") + " SPR"), -1)
        << fenetre->LabelTitre->text().toStdString();
    ASSERT_TRUE(attendre([] { return !PlacementEnCours; })) << "the display buttons placed";
    {   // The client panel in Nuance4 of the screens' colour set, around the
        // tabs; the title panel in Nuance1; the tab control's band, a dark
        // line over a light band, under the tabs.
        const QImage image = qztest::capturer(*fenetre, "fenetre-service-publie");
        const TJeuxCouleurs& jeu = fenetre->SkinData(0)->SkinJeuxCouleurs();
        const int menu = fenetre->MenuClient->height();
        EXPECT_EQ(qztest::pixel(image, 2, menu + 300), jeu.Nuance4);
        EXPECT_EQ(qztest::pixel(image, 20, menu + 6 + 50), jeu.Nuance1);
        const QPoint onglets = fenetre->ControleOnglets->mapTo(fenetre, QPoint(0, 0));
        const int bas = onglets.y() + fenetre->ControleOnglets->height();
        EXPECT_EQ(qztest::pixel(image, onglets.x() + 300, bas - 13), jeu.Nuance6);
        EXPECT_EQ(qztest::pixel(image, onglets.x() + 300, bas - 5), jeu.Nuance1);
    }

    // The button stops the HTTP server: the settings become editable.
    QTest::mouseClick(fenetre->BtnMettreEnServiceBase, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(attendre([&] { return !module->ServeurActif(); }));
    EXPECT_TRUE(frame->edPortIp->isEnabled());
    EXPECT_TRUE(frame->lbArretNecessaire->isHidden());
    EXPECT_EQ(fenetre->BtnMettreEnServiceBase->Caption(), TexteCleQ("EcrSvcWPrincipalActiver"));
    qztest::capturer(*fenetre, "fenetre-service-arrete");

    // And starts it again.
    QTest::mouseClick(fenetre->BtnMettreEnServiceBase, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(attendre([&] { return module->ServeurActif(); }));
    EXPECT_FALSE(frame->edPortIp->isEnabled());
}

TEST_F(RouteService, LeServiceNeFaitAucuneFenetre)
{
    ASSERT_FALSE(QCoreApplication::instance())
        << "an application object exists already in this process: run this suite alone";
    construire({"quarzel-svcw", "DEMO", "-svc"});
    ASSERT_TRUE(QCoreApplication::instance());
    EXPECT_FALSE(qobject_cast<QApplication*>(QCoreApplication::instance())) << "the service is headless";
    preparer(platform::ApplicationKind::Headless);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(EcrireFichierIdentifiants((identifiants.path() / "login").string(), TIdentifiants{"SPR", ""}));
    demarrer();
    TFicheSvcWPrincipal* module = &dynamic_cast<TModuleServiceWeb*>(application->ServiceWeb())->Module();
    ASSERT_TRUE(attendre([&] { return application->Session().EtatClient() == EnEdition && module->ServeurActif(); }))
        << int(application->Session().EtatClient());
    EXPECT_EQ(application->EcranClient(), nullptr);
    EXPECT_EQ(application->EcranLicence(), nullptr);
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

namespace {

// The windowed program with short limits on its waits for the data server.
struct RouteMuette : qztest::ProgrammeLoopback {
    std::vector<std::string> journal;
    void TearDown() override
    {
        DefinirSortieJournal({});
        qztest::ProgrammeLoopback::TearDown();
        ParametresClientServeur::Recharger();
    }
};

} // namespace

// The login typed in the identification form goes to a data server that
// falls silent: once the limit of the login step has passed, a message
// says which step went unanswered and for how long, the connection closes
// and the program rests until the user starts again.
TEST_F(RouteMuette, UnLoginSansReponseSeTermineParUnMessage)
{
    preparer(platform::ApplicationKind::Windowed);
    if (IsSkipped() || HasFatalFailure())
        return;
    // The short limit is the silent step's alone: the steps the server
    // answers (the connection, its identifier, the host record, the
    // identification, the authentication) keep theirs, however long a busy
    // machine makes them.
    ASSERT_NO_FATAL_FAILURE(qztest::limiterPremiereAttente("login (0x40001)", 1500));
    ParametresClientServeur::Recharger();
    serveur->setMuteAt(loopback::MuteStep::Login);
    construire({"quarzel-svcw"});
    demarrer();
    DefinirSortieJournal([this](NiveauJournal, const std::string& t) { journal.push_back(t); });
    TEcranLicence* licence = application->EcranLicence();
    ASSERT_TRUE(licence);
    TSessionClient& session = application->Session();
    ASSERT_TRUE(attendre([&] { return licence->isVisible(); })) << int(session.EtatClient());
    QTest::keyClicks(licence->EditLogin, "spr");
    QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));

    const std::string debut = "Sans r\xE9ponse du serveur de donn\xE9" "es depuis ";
    const std::string suite = " ms (limite 1500 ms) : login (0x40001) ; la connexion est ferm\xE9" "e.";
    ASSERT_TRUE(attendre([&] {
        return qztest::attenteDansLigne(journal, debut, suite) >= 0 && session.EtatClient() == RechercheControleurSuspendue;
    })) << int(session.EtatClient());
    EXPECT_GE(qztest::attenteDansLigne(journal, debut, suite), 1500);
    // Logged, and shown as a message in words (here the headless one, which
    // logs it): the server and the limit, no step code.
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [&](const std::string& l) { return l.starts_with(debut) && l.ends_with(suite); }),
              1);
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [&](const std::string& l) {
                                return l.find(TexteCle("EcrNetClientServeurSansReponseTitre")) != std::string::npos &&
                                       l.find("1,5 seconde") != std::string::npos && l.find("0x") == std::string::npos;
                            }),
              1);
    EXPECT_FALSE(application->NetClient()->CommunicationActive());
}

namespace {

// The program on the sample (tools/loopback/demo.seed), whose users log in
// as the README says.
struct RouteEchantillon : qztest::ProgrammeLoopback {
    void SetUp() override
    {
        std::string erreur;
        ASSERT_TRUE(loopback::loadSeed(QZ_DOSSIER_SOURCES "/tools/loopback/demo.seed", graine, erreur)) << erreur;
    }
    // The status line of the answer to a SOAP call of Version with this
    // Authorization value.
    static std::string statutVersion(std::uint16_t port, const std::string& codeEtMotDePasse)
    {
        const std::string corps =
            "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
            "<Version xmlns=\"urn:QzSvcWDonnees-PortAdmin\"/></E:Body></E:Envelope>";
        qztest::RawHttpClient http(port);
        if (!http.send("POST /Admin HTTP/1.1\r\nHost: h\r\nAuthorization: Basic " + EncoderBase64(codeEtMotDePasse) +
                       "\r\nSOAPAction: \"urn:QzSvcWDonnees-PortAdmin#Version\"\r\nContent-Length: " +
                       std::to_string(corps.size()) + "\r\n\r\n" + corps))
            return "not sent";
        // The program answers from its own loop, its idle pass included.
        qztest::attendreProgramme([&] { return http.closedByPeer() || http.completeAnswer() > 0; });
        const std::string& r = http.received();
        return r.substr(0, r.find("\r\n"));
    }
};

} // namespace

// ABC types the README's password in lower case: the form sends it in upper
// case, as the sample stores it. A wrong password first: refused, the form
// keeps the code, empties the password and waits in the password field.
// Logged in, the web service takes HTTP Basic with the program's own login,
// exactly: SECRET, not secret.
TEST_F(RouteEchantillon, AbcSIdentifieDepuisLeFormulaireEtAppelleEnHttpBasic)
{
    if (!demarrerFenetre())
        return;
    TEcranLicence* licence = application->EcranLicence();
    ASSERT_TRUE(licence);
    TSessionClient& session = application->Session();
    ASSERT_TRUE(attendre([&] { return licence->isVisible(); })) << int(session.EtatClient());

    QTest::keyClicks(licence->EditLogin, "abc");
    QTest::keyClicks(licence->EditMotDePasse, "faux");
    QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(attendre([&] { return session.EtatClient() == EnCoursDeSaisieDuLogin && licence->isEnabled(); }))
        << int(session.EtatClient());
    EXPECT_TRUE(licence->isVisible());
    EXPECT_EQ(licence->EditLogin->text(), "ABC");
    EXPECT_EQ(licence->EditMotDePasse->text(), "") << "the refused password is not offered again";
    EXPECT_TRUE(licence->BtnValider->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), licence->EditMotDePasse);

    QTest::keyClicks(licence->EditMotDePasse, "secret");
    QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
    TFicheSvcWPrincipal* module = &dynamic_cast<TModuleServiceWeb*>(application->ServiceWeb())->Module();
    ASSERT_TRUE(attendre([&] { return session.EtatClient() == EnEdition && module->ServeurActif(); }))
        << int(session.EtatClient());
    EXPECT_EQ(session.UtilisateurConnecte(), "ABC");

    const std::uint16_t port = module->PortEcoute();
    EXPECT_EQ(statutVersion(port, "ABC:SECRET").substr(0, 12), "HTTP/1.1 200");
    EXPECT_EQ(statutVersion(port, "ABC:secret").substr(0, 12), "HTTP/1.1 403");
}

// LEC too logs in from the form with the README's password in lower case.
TEST_F(RouteEchantillon, LecSIdentifieDepuisLeFormulaire)
{
    if (!demarrerFenetre())
        return;
    TEcranLicence* licence = application->EcranLicence();
    ASSERT_TRUE(licence);
    TSessionClient& session = application->Session();
    ASSERT_TRUE(attendre([&] { return licence->isVisible(); })) << int(session.EtatClient());
    QTest::keyClicks(licence->EditLogin, "lec");
    QTest::keyClicks(licence->EditMotDePasse, "lecture");
    QTest::mouseClick(licence->BtnValider, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(attendre([&] { return session.EtatClient() == EnEdition; })) << int(session.EtatClient());
    EXPECT_EQ(session.UtilisateurConnecte(), "LEC");
}

// Hidden, and shown again as after a reconnection while another window had
// the keyboard, the identification form is in front with the keyboard in
// the code field.
TEST_F(RouteEchantillon, LeFormulaireMontreDeNouveauPrendLeClavier)
{
    if (!demarrerFenetre())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    TEcranLicence* licence = application->EcranLicence();
    ASSERT_TRUE(fenetre && licence);
    ASSERT_TRUE(attendre([&] { return licence->isVisible(); }));
    auto& identification = application->Pilote()->Fenetres.Identification;
    ASSERT_TRUE(identification);
    identification(false, false);
    fenetre->setEnabled(true);
    fenetre->activateWindow();
    ASSERT_TRUE(attendre([&] { return fenetre->isActiveWindow(); }));
    identification(true, true);
    EXPECT_TRUE(attendre([&] { return licence->isActiveWindow(); }, qztest::DelaiGardeMs));
    EXPECT_EQ(QApplication::focusWidget(), licence->EditLogin);
}
