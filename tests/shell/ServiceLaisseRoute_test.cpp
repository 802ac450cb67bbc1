// The windowed program against the loopback data server: the web service
// as the operator left it (stopped by "Désactiver le service web", or
// running) and each road that reads the planning's base again (another
// client's exclusive mode ended with its changes kept, a reconnection after
// a loss, the same planning chosen again in "Plannings en service"). Stopped
// stays stopped, the log and the title say so, and a call finds no service;
// running keeps running and answers. The screens:
// build/test/captures/service-laisse-*.png.
#include "messaging/BaseUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "runtime/Journal.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/NetClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/EcrListeProfilsServeur.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace service_laisse {

// The roads that read the base again.
enum class Route { FinModeExclusif, Reconnexion, MemePlanning };

struct Cas {
    const char* nom;
    Route route;
    bool arrete; // the operator stopped the web service before
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

const Cas Cas_[] = {
    {"ExclusiveModeEndedStopped", Route::FinModeExclusif, true},
    {"ExclusiveModeEndedRunning", Route::FinModeExclusif, false},
    {"ReconnectionStopped", Route::Reconnexion, true},
    {"ReconnectionRunning", Route::Reconnexion, false},
    {"SamePlanningOpenedAgainStopped", Route::MemePlanning, true},
    {"SamePlanningOpenedAgainRunning", Route::MemePlanning, false},
};

struct ServiceLaisseRoute : qztest::FenetreLoopback, ::testing::WithParamInterface<Cas> {
    // The messages seen: a question is answered Yes, any other closed.
    std::vector<QPointer<QWidget>> vues;

    void SetUp() override
    {
        captures = "service-laisse-";
        ouvrirProgramme(GarderJournal);
    }

    void guetter() override
    {
        QWidget* m = qztest::modaleOuverte();
        auto* b = dynamic_cast<TOLCustomBoiteDeDialogue*>(m);
        if (!b || std::find(vues.begin(), vues.end(), m) != vues.end())
            return;
        vues.emplace_back(m);
        if (b->Bouton(OLBYes))
            b->Bouton(OLBYes)->Click();
        else
            b->close();
    }
};

TEST_P(ServiceLaisseRoute, TheWebServiceStaysAsTheOperatorLeftItWhenTheBaseIsReadAgain)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const Cas& c = GetParam();
    TSessionClient& session = application->Session();
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    const std::int32_t planning = session.NumeroPlanningCourant;
    ASSERT_NE(planning, 0);
    const std::uint16_t portHttp = serviceWeb->Module().PortEcoute();
    ASSERT_NE(portHttp, 0);
    // The service's port set, as an installed service has it: started
    // again, it would listen there.
    serviceWeb->Module().Parametres.PortIp = portHttp;
    if (c.arrete) {
        // "Désactiver le service web" (SPR's password is empty: the login
        // asked is passed without a dialog once SPR is logged in).
        ASSERT_NO_FATAL_FAILURE(
            qztest::sousLaBouclePrincipale([&] { fenetre->BtnMettreEnServiceBase->OnClick(fenetre->BtnMettreEnServiceBase); }));
        ASSERT_FALSE(actif());
    }
    const std::string publie = "Service web publi";
    const std::string reprise = "le service web reprend les appels";
    const std::string laisse = "le service web reste arr\xEAt\xE9";
    const std::string chargee = "Base charg\xE9" "e : ";
    const std::size_t debut = journal.size();
    const int charges = lignes(chargee);

    // The base read again once more and the step of its state done (the
    // service started or left stopped): the session editing again.
    const auto relue = [&] { return lignes(chargee) > charges && etat() == EnEdition; };
    // On a new connection the form asks for the login when the service's
    // planning name went with its stop; then the base is read.
    const auto connecteeEtRelue = [&] {
        TEcranLicence* licence = application->EcranLicence();
        ASSERT_TRUE(qztest::attendreProgramme(
            [&] { return relue() || (licence->isVisible() && licence->EditLogin->isEnabled()); }))
            << int(etat()) << dernieresLignes();
        if (!relue()) {
            ASSERT_NO_FATAL_FAILURE(connecter("spr"));
        }
        ASSERT_TRUE(qztest::attendreProgramme(relue)) << int(etat());
    };
    switch (c.route) {
    case Route::FinModeExclusif:
        serveur->announceValidatedRelease();
        ASSERT_TRUE(qztest::attendreProgramme(relue)) << int(etat());
        EXPECT_EQ(lignes("Fin du mode exclusif : la base est recharg\xE9" "e.", debut), 1);
        break;
    case Route::Reconnexion: {
        const std::uint16_t port = serveur->port();
        serveur->close();
        ASSERT_TRUE(qztest::attendreProgramme([&] { return etat() == RechercheControleurSuspendue; })) << int(etat());
        serveur = std::make_unique<loopback::Server>(graine);
        ASSERT_TRUE(serveur->listen(port)) << port;
        // What "Se connecter" does.
        application->NetClient()->EffacerBlocage();
        session.SetEtatClient(DeconnecteDuControleur);
        ASSERT_NO_FATAL_FAILURE(connecteeEtRelue());
        break;
    }
    case Route::MemePlanning:
        if (!c.arrete) {
            // "Plannings en service", the planning published: it is said to
            // be so and stays.
            ASSERT_NO_FATAL_FAILURE(qztest::sousLaBouclePrincipale([&] { fenetre->ChoisirPlanning(planning); }));
            EXPECT_EQ(vues.size(), 1u);
            break;
        }
        // The service stopped, the planning is opened again: the question
        // that the open planning closes (Yes), then the data server of the
        // planning's server profile is connected to and logged in to. The
        // profile names the address and port of the data server that
        // serves the planning, as a real server's profiles do (the
        // loopback's seed names none: the test's server listens on a port
        // of its choice).
        ASSERT_NO_FATAL_FAILURE(qztest::sousLaBouclePrincipale([&] {
            TBaseUtilisateurs& base = BaseUtilisateurs();
            const std::size_t position = base.ProfilsServeurs.PositionCourante();
            ASSERT_TRUE(base.TrouverProfilServeurParNumero(static_cast<std::uint32_t>(planning)));
            TypeProfilServeur& profil = *base.ProfilsServeurs.Courant();
            ASSERT_TRUE(ProfilEnService(profil)) << "the data server does not say its planning is in service";
            profil.DefinirPort(std::to_string(serveur->port()));
            profil.Octets[360] = 127;
            profil.Octets[361] = profil.Octets[362] = 0;
            profil.Octets[363] = 1;
            base.ProfilsServeurs.DefinirCourant(position);
            fenetre->ChoisirPlanning(planning);
        }));
        // The question only (no failure of the connection).
        EXPECT_EQ(vues.size(), 1u);
        ASSERT_NO_FATAL_FAILURE(connecteeEtRelue());
        break;
    }
    ASSERT_EQ(session.NumeroPlanningCourant, planning);
    const QString titre = fenetre->LabelTitre->text();
    capturerEcran(c.nom);
    if (c.arrete) {
        EXPECT_FALSE(actif()) << "the web service started again";
        EXPECT_EQ(serviceWeb->Module().PortEcoute(), 0);
        EXPECT_EQ(lignes(publie, debut), 0);
        EXPECT_EQ(lignes(reprise, debut), 0);
        EXPECT_EQ(lignes(laisse, debut), 1);
        EXPECT_TRUE(titre.contains(TexteCleQ("EcrHttpPrincipalServiceArrete"))) << titre.toStdString();
        EXPECT_EQ(fenetre->BtnMettreEnServiceBase->Caption(), TexteCleQ("EcrSvcWPrincipalActiver"));
        // A call finds no service where it was.
        EXPECT_FALSE(qztest::RawHttpClient(portHttp).connected()) << "a call reached the web service stopped";
    } else {
        EXPECT_TRUE(actif());
        EXPECT_NE(serviceWeb->Module().PortEcoute(), 0);
        EXPECT_EQ(lignes(laisse, debut), 0);
        if (c.route == Route::FinModeExclusif) {
            EXPECT_EQ(lignes(reprise, debut), 1);
        }
        if (c.route == Route::Reconnexion) {
            EXPECT_EQ(lignes(publie, debut), 1);
        }
        EXPECT_TRUE(titre.contains(TexteCleQ("EcrSvcWPrincipalBasePubliee") + " SPR")) << titre.toStdString();
        // A call is answered (SPR's credentials, no password).
        qztest::RawHttpClient version(serviceWeb->Module().PortEcoute());
        ASSERT_TRUE(version.send(soapbrut::postSoap("PortAdmin", "Version", {}, soapbrut::Spr)));
        // Served from the program's idle pass: waited for in its loop.
        ASSERT_TRUE(qztest::attendreProgramme([&] {
            version.drain();
            return version.completeAnswer() > 0 || version.ended();
        })) << version.received();
        EXPECT_TRUE(version.received().starts_with("HTTP/1.1 200 OK")) << version.received();
        EXPECT_NE(soapbrut::valeurRetour(soapbrut::corps(version.received())), "") << version.received();
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, ServiceLaisseRoute, ::testing::ValuesIn(Cas_),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

} // namespace service_laisse
