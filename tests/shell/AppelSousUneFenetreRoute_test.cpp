// The windowed program against the loopback data server: a window opened
// by no command (the program's own message, a plain message box) while a
// call waits for the data server, a read behind it. The calls are answered
// as soon as the data server has answered, the window still open.
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <tuple>

// Named: the unity build puts this file beside others with helpers of the
// same names.
namespace appel_sous_fenetre {

// The window's watch looks every 5 ms. Counted in its looks rather than in
// time, a busy machine makes the row slower, not wrong: the calls are
// answered within ToursReponse looks of the data server's answer (a
// second on an idle machine), and the window stays open ToursLigne looks
// waiting for them before the row records the fault (15 s there).
constexpr int ToursReponse = 200;
constexpr int ToursLigne = 3000;
constexpr std::uint32_t CreationMatiere = 0x800E0100;

enum class Fenetre {
    MessageProgramme, // the program's own message (AfficherMessage)
    BoiteMessage,     // the plain message display (MessageLoop::showMessage)
};

struct AppelSousUneFenetreRoute : qztest::ProgrammeLoopback, ::testing::WithParamInterface<Fenetre> {
    TModuleServiceWeb* serviceWeb = nullptr;
    std::unique_ptr<qztest::RawHttpClient> premier, second;
    QElapsedTimer depuisLaReponse;
    qint64 delaiPremier = -1, delaiSecond = -1;
    // The watch's looks since the data server's answer, and at each call's.
    int tours = 0, toursPremier = -1, toursSecond = -1;
    bool fenetreOuverte = false, ouverteALaReponse = false, fenetreFermee = false;

    void SetUp() override
    {
        if (!demarrerFenetre())
            return;
        serviceWeb = dynamic_cast<TModuleServiceWeb*>(application->ServiceWeb());
        ASSERT_TRUE(serviceWeb);
        InstallerInterfaceFenetree();
    }

    void TearDown() override
    {
        if (serveur)
            serveur->setAnswerDelay({});
        InstallerInterfaceUtilisateur(nullptr);
        qztest::ProgrammeLoopback::TearDown();
    }

    // The time each call took from the data server's answer.
    bool repondus()
    {
        for (auto [client, delai, aTour] : {std::tuple{premier.get(), &delaiPremier, &toursPremier},
                                            std::tuple{second.get(), &delaiSecond, &toursSecond}}) {
            if (!client || *delai >= 0)
                continue;
            client->drain();
            if ((client->completeAnswer() > 0 || client->ended()) && depuisLaReponse.isValid()) {
                *delai = depuisLaReponse.elapsed();
                *aTour = tours;
            }
        }
        return delaiPremier >= 0 && delaiSecond >= 0;
    }

    // Opens the row's window; returns once it is closed.
    void ouvrir()
    {
        if (GetParam() == Fenetre::MessageProgramme)
            AfficherMessage(true, "Message du programme pendant un appel", "Essai", GMStandard, MDBOk);
        else
            platform::MessageLoop::showMessage("Message pendant un appel");
    }
};

// From the write's wait, the read sent and the window opened (by no
// command); once it shows, the data server answers. Both calls are
// answered within a second's worth of the window's looks, the window still
// open; then it closes.
TEST_P(AppelSousUneFenetreRoute, TheCallsAreAnsweredWhileTheWindowStaysOpen)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(connecter("spr"));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return serviceWeb->Module().ServeurActif(); }));
    const std::uint16_t port = serviceWeb->Module().PortEcoute();
    premier = std::make_unique<qztest::RawHttpClient>(port);
    second = std::make_unique<qztest::RawHttpClient>(port);
    ASSERT_TRUE(premier->connected() && second->connected());
    const std::string identifiants = ConstruireIdentifiantsHttp("SPR", "");

    // The window's watch: once it shows, the data server answers; once the
    // calls are answered (or at the row's deadline), the window closes.
    QTimer guetteur;
    QObject::connect(&guetteur, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible())
            return;
        if (!depuisLaReponse.isValid()) {
            fenetreOuverte = true;
            depuisLaReponse.start();
            serveur->answerHeld();
            return;
        }
        ++tours;
        if (repondus())
            ouverteALaReponse = true;
        else if (tours < ToursLigne)
            return;
        guetteur.stop();
        QTest::keyClick(m, Qt::Key_Escape);
    });
    serveur->setAnswerDelay([&](const loopback::Request& r) {
        if (r.code != CreationMatiere)
            return 0;
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(serviceWeb->Module().RequeteEnTraitement());
            EXPECT_TRUE(second->send(soapbrut::postSoap("PortMatieres", "NombreMatieres", {}, identifiants)));
            guetteur.start(5);
            ouvrir();
            fenetreFermee = true;
        });
        return -1;
    });
    EXPECT_TRUE(premier->send(soapbrut::postSoap("PortMatieres", "CreerMatiere",
                                                 "<ALibelle>Tenue</ALibelle><ACode>TENUE</ACode>", identifiants)));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return fenetreFermee && repondus(); }))
        << (fenetreOuverte ? "window shown" : "window never shown") << ", answers " << delaiPremier << " ms, "
        << delaiSecond << " ms";
    EXPECT_TRUE(ouverteALaReponse) << "the calls were answered " << delaiPremier << " ms and " << delaiSecond
                                   << " ms after the data server, once the window had closed";
    EXPECT_LT(toursPremier, ToursReponse) << delaiPremier << " ms";
    EXPECT_LT(toursSecond, ToursReponse) << delaiSecond << " ms";
    EXPECT_TRUE(premier->received().starts_with("HTTP/1.1 200 OK")) << premier->received();
    EXPECT_NE(soapbrut::valeurRetour(soapbrut::corps(premier->received())), "") << premier->received();
    EXPECT_EQ(premier->received().find("Fault>"), std::string::npos) << premier->received();
    EXPECT_TRUE(second->received().starts_with("HTTP/1.1 200 OK")) << second->received();
    EXPECT_EQ(second->received().find("Fault>"), std::string::npos) << second->received();
}

INSTANTIATE_TEST_SUITE_P(AppelSousUneFenetre, AppelSousUneFenetreRoute,
                         ::testing::Values(Fenetre::MessageProgramme, Fenetre::BoiteMessage),
                         [](const ::testing::TestParamInfo<Fenetre>& i) {
                             return std::string(i.param == Fenetre::MessageProgramme ? "ProgramMessage"
                                                                                      : "MessageBox");
                         });

} // namespace appel_sous_fenetre
