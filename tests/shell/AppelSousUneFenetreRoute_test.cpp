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

enum class Fenetre {
    MessageProgramme, // the program's own message (AfficherMessage)
    BoiteMessage,     // the plain message display (MessageLoop::showMessage)
};

struct AppelSousUneFenetreRoute : qztest::FenetreSousAttente, ::testing::WithParamInterface<Fenetre> {
    bool fenetreOuverte = false, ouverteALaReponse = false, fenetreFermee = false;
    // The watch's looks since the data server's answer, and at each call's.
    int tours = 0, toursPremier = -1, toursSecond = -1;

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
// answered within a second, the window still open; then it closes.
TEST_P(AppelSousUneFenetreRoute, TheCallsAreAnsweredWhileTheWindowStaysOpen)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    ASSERT_NO_FATAL_FAILURE(ouvrirAppels());
    const std::string identifiants = ConstruireIdentifiantsHttp("SPR", "");

    // The window's watch: once it shows, the data server answers; once the
    // calls are answered (or at the row's deadline), the window closes.
    QTimer fenetreVue;
    QObject::connect(&fenetreVue, &QTimer::timeout, [&] {
        QWidget* m = qztest::modaleOuverte();
        if (!m)
            return;
        if (!attenteLevee) {
            fenetreOuverte = true;
            leverAttente();
            return;
        }
        ++tours;
        const bool fini = repondus();
        if (delaiPremier >= 0 && toursPremier < 0)
            toursPremier = tours;
        if (delaiSecond >= 0 && toursSecond < 0)
            toursSecond = tours;
        if (fini)
            ouverteALaReponse = true;
        else if (tours < ToursLigne)
            return;
        fenetreVue.stop();
        QTest::keyClick(m, Qt::Key_Escape);
    });
    tenirCreation([&] {
        EXPECT_TRUE(serviceWeb->Module().RequeteEnTraitement());
        EXPECT_TRUE(second->send(soapbrut::nombreMatieres(identifiants)));
        fenetreVue.start(5);
        ouvrir();
        fenetreFermee = true;
    });
    EXPECT_TRUE(premier->send(soapbrut::creationTenue(identifiants)));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return fenetreFermee && repondus(); }))
        << (fenetreOuverte ? "window shown" : "window never shown") << ", answers " << delaiPremier << " ms, "
        << delaiSecond << " ms";
    EXPECT_TRUE(ouverteALaReponse) << "the calls were answered " << delaiPremier << " ms and " << delaiSecond
                                   << " ms after the data server, once the window had closed";
    EXPECT_LT(toursPremier, ToursReponse) << delaiPremier << " ms";
    EXPECT_LT(toursSecond, ToursReponse) << delaiSecond << " ms";
    verifierReponses();
}

INSTANTIATE_TEST_SUITE_P(AppelSousUneFenetre, AppelSousUneFenetreRoute,
                         ::testing::Values(Fenetre::MessageProgramme, Fenetre::BoiteMessage),
                         [](const ::testing::TestParamInfo<Fenetre>& i) {
                             return std::string(i.param == Fenetre::MessageProgramme ? "ProgramMessage"
                                                                                      : "MessageBox");
                         });

} // namespace appel_sous_fenetre
