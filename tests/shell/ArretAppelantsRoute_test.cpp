// The windowed program against the loopback data server: the callers the
// web service had accepted when it stops, each told what became of its
// call. The stops: "Désactiver le service web", "Fermer le planning",
// Quitter (the menu, the window's close button), given while a subject's
// creation waits for the data server; and a login the data server refuses
// after a loss. The callers: a call waiting for its turn, one whose body
// is still coming, one that has sent nothing yet, a connection kept alive
// between two requests. Each reads a whole answer that says its call was
// not run (the stop's fault, or the 503 of a busy server), none is reset,
// and no change of theirs reaches the data server; the call in flight
// keeps its own answer. The screens: build/test/captures/arret-appelants-*.png.
#include "platform/SettingsStore.h"
#include "runtime/Journal.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/NetClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "webservice/ParametresSvcW.h"
#include "ui/controles/MenuUtilitaires.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/service/InterfaceFenetree.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace arret_appelants {

using qztest::CreationMatiere;

// A subject's creation by SPR, logged in.
std::string creation(const std::string& code)
{
    return soapbrut::postSoap("PortMatieres", "CreerMatiere",
                              "<ALibelle>" + code + "</ALibelle><ACode>" + code + "</ACode>", soapbrut::Spr);
}

std::string ligneStatut(const std::string& reponse) { return reponse.substr(0, reponse.find("\r\n")); }

const std::string Occupe = "HTTP/1.1 503 Service Unavailable";

struct ArretAppelants : qztest::FenetreLoopback {
    // Every message seen is closed.
    std::vector<QPointer<QWidget>> vues;

    // The connections a row opens before the loss are used only once the
    // data server is back, however long a busy machine takes to get there:
    // their header and their body have the longest time.
    void SetUp() override
    {
        captures = "arret-appelants-";
        ouvrirProgramme(GarderJournal, [] {
            const auto ecrire = [](const char* nom, int valeur) {
                return platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                             "Software\\Ostral Logiciels\\Quarzel\\Vozevod are", nom,
                                                             valeur);
            };
            ASSERT_EQ(platform::SettingsStatus::Ok, ecrire("DelaiEnteteMs", TParametresSvcW::DelaiEnteteMaximumMs));
            ASSERT_EQ(platform::SettingsStatus::Ok, ecrire("DelaiLectureMs", qztest::DelaiGardeMs));
        });
    }

    void guetter() override
    {
        QWidget* m = qztest::modaleOuverte();
        if (!dynamic_cast<TOLCustomBoiteDeDialogue*>(m) || std::find(vues.begin(), vues.end(), m) != vues.end())
            return;
        vues.emplace_back(m);
        m->close();
    }

    TFicheSvcWPrincipal& module() const { return serviceWeb->Module(); }

    // The server's objects of the open connections in that request state.
    std::size_t enEtat(std::uint8_t etat)
    {
        std::size_t n = 0;
        auto& serveur = module().ServeurHttp();
        for (std::size_t i = 0; i < serveur.connectionCount(); ++i)
            n += std::static_pointer_cast<TSvcWConnexion>(serveur.connection(i))->EtatRequete == etat;
        return n;
    }
    // A body begun and not whole (its header read: its action is known).
    bool corpsEnCours()
    {
        auto& serveur = module().ServeurHttp();
        for (std::size_t i = 0; i < serveur.connectionCount(); ++i) {
            const auto c = std::static_pointer_cast<TSvcWConnexion>(serveur.connection(i));
            if (c->EtatRequete == TSvcWConnexion::EtatLibre && !c->SoapAction.empty() && c->bodyBytesRead() > 0)
                return true;
        }
        return false;
    }

    // A connection kept alive between two requests: a call without
    // credentials, its 401 keeping the connection.
    void garderConnexion(qztest::RawHttpClient& garde)
    {
        ASSERT_TRUE(garde.send("POST /PortAdmin HTTP/1.1\r\nHost: h\r\nContent-Type: text/xml\r\nSOAPAction: x\r\n"
                               "Content-Length: 4\r\n\r\n<a/>"));
        ASSERT_TRUE(qztest::attendreProgramme([&] {
            garde.drain();
            return garde.completeAnswer() > 0 || garde.ended();
        }));
        const std::string reponse = garde.takeAnswer();
        ASSERT_TRUE(reponse.starts_with("HTTP/1.1 401")) << reponse;
        ASSERT_NE(reponse.find("Connection: keep-alive"), std::string::npos) << reponse;
    }

};

// ---- The operator's stops under a call in flight ----

enum class Arret { BoutonServiceWeb, BoutonPlanning, MenuQuitter, FermetureFenetre };

struct CasArret {
    const char* nom;
    Arret arret;
};
void PrintTo(const CasArret& c, std::ostream* os) { *os << c.nom; }

const CasArret CasArret_[] = {
    {"DeactivateButton", Arret::BoutonServiceWeb},
    {"ClosePlanningButton", Arret::BoutonPlanning},
    {"QuitMenu", Arret::MenuQuitter},
    {"QuitCloseButton", Arret::FermetureFenetre},
};

struct ArretSousUnAppel : ArretAppelants, ::testing::WithParamInterface<CasArret> {};

// What each caller reads, as the test records it from within the wait.
struct Lu {
    bool ferme = false, reinitialise = true;
    std::string recu;
};

TEST_P(ArretSousUnAppel, EveryCallerAcceptedIsAnsweredWholeAndNoneOfTheirChangesIsMade)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const CasArret& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    const std::uint16_t port = module().PortEcoute();
    ASSERT_NE(port, 0);
    ASSERT_FALSE(fenetre->Verrouille());

    qztest::RawHttpClient garde(port), vol(port), attente(port), corps(port), muet(port);
    ASSERT_NO_FATAL_FAILURE(garderConnexion(garde));
    Lu lus[4]; // attente, corps, muet, garde
    qztest::RawHttpClient* clients[4] = {&attente, &corps, &muet, &garde};
    bool dansLAttente = false, actifApres = true;
    // From within the wait of the creation in flight.
    const auto sousLAttente = [&] {
        dansLAttente = true;
        EXPECT_TRUE(module().RequeteEnTraitement());
        EXPECT_TRUE(attente.send(creation("ATT")));
        const std::string entier = creation("CRP");
        EXPECT_TRUE(corps.send(entier.substr(0, entier.size() - 20)));
        // Read by the service: the call whole and waiting for its turn,
        // the body begun.
        EXPECT_TRUE(qztest::attendreProgramme(
            [&] { return enEtat(TSvcWConnexion::EtatCorpsRecu) == 1 && corpsEnCours(); }));
        switch (c.arret) {
        case Arret::BoutonServiceWeb:
            fenetre->BtnMettreEnServiceBase->OnClick(fenetre->BtnMettreEnServiceBase);
            break;
        case Arret::BoutonPlanning:
            fenetre->BtnOuvrirPlanning->OnClick(fenetre->BtnOuvrirPlanning);
            break;
        case Arret::MenuQuitter:
            (*TMenuUtilitaires::OnClick(fenetre->CmdQuitter))();
            break;
        case Arret::FermetureFenetre:
            fenetre->close();
            break;
        }
        actifApres = actif();
        capturerEcran(c.nom);
        for (int i = 0; i < 4; ++i) {
            lus[i].ferme = clients[i]->waitClosed();
            lus[i].reinitialise = clients[i]->resetByPeer();
            lus[i].recu = clients[i]->received();
        }
        EXPECT_TRUE(vol.received().empty()) << vol.received();
        serveur->answerHeld();
    };
    tenirCreation(sousLAttente);
    ASSERT_TRUE(vol.send(creation("VOL")));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return dansLAttente; }))
        << "the creation never waited for the data server";
    EXPECT_FALSE(actifApres) << "the web service still runs after the stop";

    const std::string arret = TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteArretNonExecutee);
    const struct {
        const char* nom;
        std::string statut, corps;
    } attendus[4] = {
        {"a call waiting for its turn", "HTTP/1.1 200 OK", arret},
        {"its body still coming", Occupe, "503 Service Unavailable"},
        {"nothing sent yet", Occupe, "503 Service Unavailable"},
        {"kept alive between two requests", "", ""},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(attendus[i].nom);
        EXPECT_TRUE(lus[i].ferme);
        EXPECT_FALSE(lus[i].reinitialise);
        EXPECT_EQ(ligneStatut(lus[i].recu), attendus[i].statut);
        EXPECT_EQ(soapbrut::corps(lus[i].recu), attendus[i].corps);
    }
    // The call in flight has its own answer.
    ASSERT_TRUE(vol.waitAnswer()) << vol.received();
    EXPECT_TRUE(vol.received().starts_with("HTTP/1.1 200 OK")) << vol.received();
    EXPECT_NE(soapbrut::valeurRetour(soapbrut::corps(vol.received())), "") << vol.received();
    // Only its change reached the data server.
    EXPECT_EQ(requetes(CreationMatiere), 1u);
    EXPECT_EQ(lignes("HTTP : faute pour 127.0.0.1 (urn:QzSvcWDonnees-PortMatieres#CreerMatiere) : " +
                     std::string(TFicheSvcWPrincipal::TexteArretNonExecutee)),
              1);
    EXPECT_EQ(lignes("HTTP : arr\xEAt du serveur : 2 connexion(s) refus\xE9" "e(s) (503)"), 1);
    serveur->setAnswerDelay({});
}

INSTANTIATE_TEST_SUITE_P(Arrets, ArretSousUnAppel, ::testing::ValuesIn(CasArret_),
                         [](const ::testing::TestParamInfo<CasArret>& i) { return std::string(i.param.nom); });

// ---- A login refused after a loss ----

// The web service runs; a caller has begun its request (its body still
// coming), another has sent nothing yet. The data server is lost: the
// service stops, and reads them on to tell them their calls were not run.
// The data server is back and refuses the remembered login (SPR's password
// changed), which stops the service once more: they are still answered
// whole once their requests are, never closed in silence, and no change
// of theirs reaches the data server.
TEST_F(ArretAppelants, ALoginRefusedAfterALossLeavesNoCallerWithoutItsAnswer)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TSessionClient& session = application->Session();
    ASSERT_NO_FATAL_FAILURE(publier("spr"));
    const std::uint16_t portHttp = module().PortEcoute();
    ASSERT_NE(portHttp, 0);

    qztest::RawHttpClient corps(portHttp), muet(portHttp);
    const std::string entier = creation("CRP");
    ASSERT_TRUE(corps.send(entier.substr(0, entier.size() - 20)));
    ASSERT_TRUE(qztest::attendreProgramme([&] { return corpsEnCours() && module().ServeurHttp().connectionCount() == 2; }));

    const std::uint16_t port = serveur->port();
    serveur->close();
    ASSERT_TRUE(qztest::attendreProgramme([&] { return !actif(); }));
    loopback::Seed servie = graine;
    for (loopback::SeedUser& u : servie.users)
        if (u.code == "SPR")
            u.password = "AUTRE";
    serveur = std::make_unique<loopback::Server>(servie);
    ASSERT_TRUE(serveur->listen(port));
    application->NetClient()->EffacerBlocage();
    session.SetEtatClient(DeconnecteDuControleur);
    ASSERT_TRUE(qztest::attendreProgramme([&] {
        return lignes("Connexion refus\xE9" "e par le serveur de donn\xE9" "es") > 0 &&
               session.EtatClient() == EnCoursDeSaisieDuLogin;
    })) << int(session.EtatClient());
    EXPECT_FALSE(actif());

    // Their requests come whole now.
    ASSERT_TRUE(corps.send(entier.substr(entier.size() - 20)));
    ASSERT_TRUE(muet.send(creation("MUE")));
    for (qztest::RawHttpClient* k : {&corps, &muet}) {
        ASSERT_TRUE(k->waitClosed());
        EXPECT_FALSE(k->resetByPeer());
        EXPECT_EQ(ligneStatut(k->received()), "HTTP/1.1 200 OK") << k->received();
        EXPECT_EQ(soapbrut::corps(k->received()),
                  TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteNonExecutee));
    }
    EXPECT_EQ(requetes(CreationMatiere), 0u);
    capturerEcran("login-refuse");
}

} // namespace arret_appelants
