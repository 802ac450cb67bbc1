/*
 * Runs the whole web service application in the test process, with its data client, base and web
 * service replaced by fakes. The fakes add their calls to one shared trace, and the tests check
 * that trace, the exit code and the journal. The fake data client queues its answers on the event
 * loop, so the start-up moves on only as the loop turns: connection, login, base read, HTTP start.
 * The fake HTTP start normally ends the program, which lets Run return. The last test leaves the
 * fakes aside and drives a real service module.
 */
#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"
#include "platform/InstanceUnique.h"
#include "platform/LargePages.h"
#include "platform/MessageLoop.h"
#include "platform/SettingsStore.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/Registre.h"
#include "tests/support/TestSupport.h"
#include "runtime/Journal.h"
#include "runtime/ServiceNTOstral.h"
#include "shell/ComposantsServiceWeb.h"
#include "webservice/SvcWPrincipal.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Null outside a fixture test, where a trace is dropped. SetUp points it at the fixture's list and
// TearDown clears it before that list dies.
std::vector<std::string>* traces = nullptr;
void tracer(const std::string& t)
{
    if (traces)
        traces->push_back(t);
}

// A data server played by the fake data client: every request is answered
// from the event loop, as the real one answers from its socket.
struct ClientSimule : IClientDonneesNet {
    // Set by ComposantsSimules::Lier. The queued answers use it without a test, so Lier has to
    // come before the first request.
    TFicheNetClient* module = nullptr;
    std::string motDePasseAttendu = "secret";
    // A zero delay still means a later turn of the loop: the caller's request returns before its
    // answer arrives. The queued functions hold a bare pointer to this client, which must still be
    // alive when they run.
    void plus_tard(std::function<void()> f) { QTimer::singleShot(0, [f] { f(); }); }
    void DefinirParametres(const TParametresConnexion&) override {}
    void ActiverTcp() override
    {
        tracer("ActiverTcp");
        plus_tard([this] {
            module->ClientDonneesSurConnexionServeur();
            // The same 3 and UFR.qzb come from NumeroPlanning and NomFichierBase. The tests find
            // the 3 again in the name SVCWEBQZ60Service3 and in the credential text.
            module->ClientDonneesSurReceptionHostServeur(3, "UFR.qzb");
        });
    }
    void Desactiver() override { tracer("Desactiver"); }
    bool TcpActif() override { return true; }
    bool HorsModeExclusif() override { return true; }
    void DemanderStream(std::uint8_t g) override
    {
        plus_tard([this, g] {
            // An empty stream is enough, because BaseSimulee reads nothing from it. The value g
            // goes back as it was received.
            MemoryStream flux;
            module->ClientDonneesSurLireStream(flux, g);
        });
    }
    void DemanderProfilsServeurs(std::function<void()> suite) override { plus_tard(std::move(suite)); }
    void Loguer(const std::string& code, const std::string& mdp) override
    {
        tracer("Loguer " + code);
        // Compared now and not in the queued function, because mdp is a reference that may be gone
        // by then. Only the result is captured: 0 accepts the login, 3 refuses it.
        const bool ok = mdp == motDePasseAttendu;
        plus_tard([this, ok] { module->ClientDonneesSurReponseLogin(ok ? 0 : 3); });
    }
    std::int32_t NumeroPlanning() override { return 3; }
    void SignalerFermetureBase() override {}
    std::int32_t IdentConnexion() override { return 1; }
};

struct BaseSimulee : IBaseServiceWeb {
    bool chargee = false;
    // The one base call that is traced. Its place in the list shows that the base is read after
    // the login, and its absence that a refused login stops before it.
    void LireBase(Stream&) override { tracer("LireBase"); }
    void InitialiserColonnes() override {}
    void LireInfosUtilisateur(Stream&) override {}
    void VerifierPlacementsApresChargement() override {}
    void PreparerTauxOccupation() override {}
    void AssurerTauxOccupation() override {}
    std::string NomFichierBase() override { return "UFR.qzb"; }
    bool Chargee() override { return chargee; }
    void SetChargee(bool c, const std::string&) override { chargee = c; }
    void ParametresNonModifies() override {}
    void LibererTables() override {}
    void SignalerBaseFermee() override {}
    void ReinitialiserOuverture() override {}
    void SetModificationsAcceptees(bool) override {}
};

// Set by a test: once published, a call waits for a data server that
// never answers it, and the service manager's stop comes.
struct AppelSansReponse {
    int delaiArretMs = 0;
    TApplicationServiceWeb* application = nullptr;
};
// Null for an ordinary run. When set, ServiceWebSimule claims a call in progress that never
// finishes, and its HTTP start sends the stop instead of ending the program.
AppelSansReponse* appelSansReponse = nullptr;

struct ServiceWebSimule : IServiceWebPilote {
    TSessionClient& session;
    std::string nom;
    bool demander = false;
    ServiceWebSimule(TSessionClient& s, std::string n) : session(s), nom(std::move(n)) {}
    ~ServiceWebSimule() override { tracer("~ServiceWeb"); }
    std::string NomPlanning() override { return nom; }
    void SetDemanderLogin(bool d) override { demander = d; }
    bool GetDemanderLogin() override { return demander; }
    void DemarrerServeurHttp() override
    {
        // The session's HTTP credentials go into the trace, so the expected list also checks that
        // the login has reached the session by this point.
        tracer("DemarrerServeurHttp " + session.IdentifiantsHttp());
        if (appelSansReponse) {
            // The stop comes from an event of the call's wait.
            appelSansReponse->application->ServiceNT()->TraiterControle(SERVICE_CONTROL_STOP);
            // Returns without calling Terminer: in this mode the program can end only through the
            // stop's own limit.
            return;
        }
        // The end of the road: stop the program.
        GetApplicationOstral()->Terminer();
    }
    bool AppelEnCours() override { return appelSansReponse != nullptr; }
    int DelaiArretMs() override { return appelSansReponse ? appelSansReponse->delaiArretMs : 0; }
    // The call never ends.
    void ApresTraitementEnCours(std::function<void()> action) override
    {
        // With no call pending the action runs at once, inside this call. With one pending it is
        // dropped, so whoever waits for it is freed only by the limit.
        if (!appelSansReponse && action)
            action();
    }
    void ArreterServeurHttp() override { tracer("ArreterServeurHttp"); }
    void TraiterRequetesDifferees(bool&) override {}
};

struct ComposantsSimules : IComposantsServiceWeb {
    // Not owned: it points into the client handed over by CreerClientDonnees, and is kept so that
    // Lier can reach the fake's own field.
    ClientSimule* client = nullptr;
    std::unique_ptr<IServiceWebPilote> CreerServiceWeb(TSessionClient& s, const std::string& nom) override
    {
        tracer("CreerServiceWeb " + nom);
        return std::make_unique<ServiceWebSimule>(s, nom);
    }
    std::unique_ptr<IBaseServiceWeb> CreerBase() override { return std::make_unique<BaseSimulee>(); }
    std::unique_ptr<IClientDonneesNet> CreerClientDonnees() override
    {
        auto c = std::make_unique<ClientSimule>();
        client = c.get();
        return c;
    }
    // Goes through the kept pointer and ignores the interface it is given, so CreerClientDonnees
    // must have run first.
    void Lier(TFicheNetClient& module, IClientDonneesNet&) override { client->module = &module; }
    void Delier() override { tracer("Delier"); }
};

struct Application : ::testing::Test {
    qztest::TempDir reglages, identifiants, execution;
    std::vector<std::string> lignes;
    std::vector<std::string> journal;
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        // The quit request belongs to the whole process. One left by an earlier program would end
        // the next one's loop too soon.
        platform::MessageLoop::resetQuit();
        // User and machine settings go to temporary folders, so the tests neither read nor change
        // those of the account that runs them.
        platform::SettingsStore::setFolders((reglages.path() / "u").string(), (reglages.path() / "m").string());
        ::setenv("CREDENTIALS_DIRECTORY", identifiants.path().c_str(), 1);
        ::setenv("RUNTIME_DIRECTORY", execution.path().c_str(), 1);
        traces = &lignes;
        // The sink captures the fixture, which is why TearDown has to remove it.
        DefinirSortieJournal([this](NiveauJournal, const std::string& t) { journal.push_back(t); });
    }
    void TearDown() override
    {
        traces = nullptr;
        appelSansReponse = nullptr;
        DefinirSortieJournal({});
        ::unsetenv("CREDENTIALS_DIRECTORY");
        ::unsetenv("RUNTIME_DIRECTORY");
        platform::SettingsStore::setFolders("", "");
        platform::MessageLoop::resetQuit();
        TInstanceApplicationOstral::DefinirLigneCommande(std::vector<std::string>{});
    }
    // The command line is set before the application is built, and the fakes are in place before
    // Run or Initialize needs them. The caller owns the result; destroyed at the end of the test
    // body, it can still trace, since TearDown comes later.
    std::unique_ptr<TApplicationServiceWeb> application(std::vector<std::string> ligne)
    {
        TInstanceApplicationOstral::DefinirLigneCommande(ligne);
        auto a = std::make_unique<TApplicationServiceWeb>();
        a->AfterConstruction();
        a->Composants = std::make_unique<ComposantsSimules>();
        return a;
    }
    // Compares bytes. Accented letters in the texts searched for are therefore written as
    // single-byte escapes, such as \xE9.
    bool journalContient(const std::string& morceau) const
    {
        for (const auto& l : journal)
            if (l.find(morceau) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace

TEST_F(Application, LeServiceVaJusquAuServeurHttp)
{
    ASSERT_TRUE(EcrireFichierIdentifiants((identifiants.path() / "login").string(), TIdentifiants{"ADM", "secret"}));
    auto a = application({"quarzel-svcw", "UFR", "-svc"});
    ASSERT_TRUE(a->EstService());
    a->Run();
    EXPECT_EQ(a->CodeSortie, 0);
    // The whole list is compared, so an extra call fails the test as well: neither Desactiver nor
    // ArreterServeurHttp may appear on this road. The data client is unbound before the web
    // service is destroyed.
    EXPECT_EQ(lignes, (std::vector<std::string>{"CreerServiceWeb UFR", "ActiverTcp", "Loguer ADM", "LireBase",
                                                "DemarrerServeurHttp Basic QURNOnNlY3JldA==", "Delier",
                                                "~ServiceWeb"}));
    // Once connected the service names carry the planning; the login never
    // reaches the command line.
    EXPECT_EQ(a->ServiceNT()->NomService, "SVCWEBQZ60Service3");
    EXPECT_EQ(a->ServiceNT()->ParametresService, " \"UFR\"");
    // Said once at start-up where the base cannot be held in large pages.
    EXPECT_EQ(journalContient("la base re\xE7ue est tenue en pages ordinaires"), !platform::largePagesOffered());
}

TEST_F(Application, NomsDuServiceAvecPlanning)
{
    ASSERT_TRUE(EcrireFichierIdentifiants((identifiants.path() / "login").string(), TIdentifiants{"ADM", "secret"}));
    auto a = application({"quarzel-svcw", "UFR", "-svc"});
    // Initialize without Run is enough to have the names. The test must then call Finalize itself.
    a->Initialize();
    EXPECT_EQ(a->NomServiceNT(), "SVCWEBQZ60Service3");
    EXPECT_EQ(a->NomAfficheServiceNT(), "Vozevod Are QZ60 UFR");
    EXPECT_EQ(a->ParametresServiceNT(), " \"UFR\"");
    a->DefinirService();
    // The number, a space, then the code and the password with nothing between them, and a
    // newline: 3, ADM and secret give "3 ADMsecret\n".
    EXPECT_EQ(a->ServiceNT()->CredentielService, "3 ADMsecret\n");
    EXPECT_EQ(a->ServiceNT()->ParametresService.find("secret"), std::string::npos);
    a->Finalize();
}

TEST_F(Application, EchecsDeDemarrage)
{
    {   // No credentials: logged, configuration status, nothing left behind.
        // Must stay the first block: the next one writes a login file that remains in the folder
        // for the rest of the test.
        auto a = application({"quarzel-svcw", "UFR", "-svc"});
        a->Run();
        EXPECT_EQ(a->CodeSortie, CodeSortieConfiguration);
        EXPECT_TRUE(journalContient("aucun identifiant"));
        // The application is still alive here, so it is Run that destroyed the web service, not
        // the application's destructor.
        EXPECT_EQ(lignes.back(), "~ServiceWeb");
        EXPECT_EQ(std::count(lignes.begin(), lignes.end(), "ActiverTcp"), 0);
    }
    platform::MessageLoop::resetQuit();
    // Only the trace is cleared. The journal keeps growing, and each block looks for a text of its
    // own.
    lignes.clear();
    {   // A service without a planning name would wait for a login form nobody sees.
        ASSERT_TRUE(EcrireFichierIdentifiants((identifiants.path() / "login").string(), TIdentifiants{"ADM", "x"}));
        auto a = application({"quarzel-svcw", "-svc"});
        a->Run();
        EXPECT_EQ(a->CodeSortie, CodeSortieConfiguration);
        EXPECT_TRUE(journalContient("nom du planning"));
    }
    platform::MessageLoop::resetQuit();
    lignes.clear();
    {   // A second instance for the same planning is refused; another planning is not.
        // Plays the other running instance: same lock name, made from the planning's name, in the
        // same runtime folder.
        platform::SingleInstance autre(TApplicationServiceWeb::NomVerrouInstance("UFR"), execution.path().string());
        ASSERT_TRUE(autre.acquire());
        auto a = application({"quarzel-svcw", "UFR", "-svc"});
        a->Run();
        EXPECT_EQ(a->CodeSortie, 1);
        // The literal is cut after \xE9 because the e that follows is a hexadecimal digit and
        // would be read as part of the escape.
        EXPECT_TRUE(journalContient("Application d\xE9j\xE0 lanc\xE9" "e"));
        // Refused before any component was created.
        EXPECT_TRUE(lignes.empty());
        platform::SingleInstance troisieme(TApplicationServiceWeb::NomVerrouInstance("IUT"), execution.path().string());
        EXPECT_TRUE(troisieme.acquire());
    }
}

TEST_F(Application, LoginRefuseArreteLeService)
{
    // The file is valid but its password differs from the "secret" the fake expects, so the
    // refusal comes from the data server's answer and not from reading the credentials.
    ASSERT_TRUE(EcrireFichierIdentifiants((identifiants.path() / "login").string(), TIdentifiants{"ADM", "faux"}));
    auto a = application({"quarzel-svcw", "UFR", "-svc"});
    a->Run();
    EXPECT_EQ(a->CodeSortie, CodeSortieConfiguration);
    EXPECT_TRUE(journalContient("identifiants du service"));
    EXPECT_EQ(std::count(lignes.begin(), lignes.end(), "LireBase"), 0);
}

TEST(ApplicationServiceWeb, ParametresPositionnels)
{
    EXPECT_EQ(TApplicationServiceWeb::NomVerrouInstance("UFR"), "quarzel-svcw-UFR");
    // Each byte that is not kept becomes one underscore: the two dots and the slash give three,
    // the space one and \xE9 one. No path separator is left in the lock's name.
    EXPECT_EQ(TApplicationServiceWeb::NomVerrouInstance("../a b\xE9"), "quarzel-svcw-___a_b_");
    EXPECT_EQ(TApplicationServiceWeb::NomVerrouInstance(""), "quarzel-svcw");
    // Arguments starting with a hyphen or a slash are dropped, and the others keep their order.
    EXPECT_EQ(TApplicationServiceWeb::ParametresPositionnels({"UFR", "-SVC", "--verbose", "/svc", "ABC"}),
              (std::vector<std::string>{"UFR", "ABC"}));
}

TEST_F(Application, AncienneFormeDeLaLigneDeCommande)
{
    // No credential file: the enciphered second parameter still gives the login.
    auto a = application({"quarzel-svcw", "UFR", ChiffrerIdentifiants("3 ADMsecret", true), "-svc"});
    a->Run();
    EXPECT_EQ(a->CodeSortie, 0);
    EXPECT_NE(std::find(lignes.begin(), lignes.end(), "Loguer ADM"), lignes.end());
    // The password never reaches the log.
    for (const auto& l : journal)
        EXPECT_EQ(l.find("secret"), std::string::npos) << l;
}

TEST_F(Application, ReglagesRenvoyesParLeServeurAppliquesAuModele)
{
    ASSERT_TRUE(EcrireFichierIdentifiants((identifiants.path() / "login").string(), TIdentifiants{"ADM", "secret"}));
    auto a = application({"quarzel-svcw", "UFR", "-svc"});
    a->Initialize();
    ASSERT_NE(a->NetClient(), nullptr);
    // These settings are global variables shared with the other tests of the process, so they are
    // saved here and put back at the end.
    const std::int32_t avant = EspacementMinimumClasse;
    const std::uint32_t finAvant = FinDemiPension;
    // Base parameters (family 0x01) and lunch break (family 0x03).
    EXPECT_TRUE(a->NetClient()->ClientDonneesExecuterRequete(0x80010301, 4, nullptr, 0));
    EXPECT_EQ(EspacementMinimumClasse, 4);
    EXPECT_TRUE(a->NetClient()->ClientDonneesExecuterRequete(0x80030002, 13, nullptr, 0));
    EXPECT_EQ(FinDemiPension, 13u);
    // A code the model does not know in a routed family is reported.
    EXPECT_FALSE(a->NetClient()->ClientDonneesExecuterRequete(0x80019999, 0, nullptr, 0));
    a->Finalize();
    EspacementMinimumClasse = avant;
    FinDemiPension = finAvant;
}

// The service manager's stop under a call the data server never answers:
// the wait is cut short at the stop's limit, not before (the journal's
// line gives the limit and the time waited), and the program ends.
TEST_F(Application, LArretCoupeLAttenteDeLAppelALaLimiteEtPasAvant)
{
    ASSERT_TRUE(EcrireFichierIdentifiants((identifiants.path() / "login").string(), TIdentifiants{"ADM", "secret"}));
    // Long enough for the coarse timers Qt gives a wait of 2 s or more,
    // which may fire 5 % early.
    AppelSansReponse appel{2500};
    // Declared before the application, so it outlives it. TearDown clears the pointer.
    appelSansReponse = &appel;
    auto a = application({"quarzel-svcw", "UFR", "-svc"});
    // Needed before Run, since the fake HTTP start sends the stop through this pointer.
    appel.application = a.get();
    // A hang guard only: with no limit armed, nothing would end the wait.
    bool garde = false;
    QTimer gardeFou;
    gardeFou.setSingleShot(true);
    QObject::connect(&gardeFou, &QTimer::timeout, [&] {
        garde = true;
        platform::MessageLoop::quit();
    });
    // Far beyond the 2500 ms limit, so it fires only if the limit failed. The flag then tells this
    // ending from the expected one.
    gardeFou.start(20000);
    a->Run();
    gardeFou.stop();
    ASSERT_FALSE(garde) << "the stop's limit never cut the wait short";
    EXPECT_EQ(a->CodeSortie, 0);
    EXPECT_TRUE(journalContient("au plus 2500 ms (DelaiArretMs)"));
    const std::string debut = "Arr\xEAt : limite de 2500 ms pass\xE9" "e apr\xE8s ";
    std::vector<std::string> coupures;
    for (const auto& l : journal)
        if (l.starts_with(debut))
            coupures.push_back(l);
    // One line exactly: the wait is cut once.
    ASSERT_EQ(coupures.size(), 1u);
    // std::stol reads the digits that follow the prefix and ignores the rest of the line. A timer
    // firing 5 % early would give 2375 and fail here.
    EXPECT_GE(std::stol(coupures[0].substr(debut.size())), 2500) << coupures[0];
}

// The service manager's stop stops listening for good: a base read again
// afterwards (the road's DemarrerServeurHttp) does not publish it anew, as
// it does after the other interruptions.
TEST_F(Application, LeServiceArreteParLeGestionnaireNEcoutePlusJamais)
{
    struct Cas {
        TRaisonInterruption raison;
        bool publieDeNouveau;
    } cas[] = {
        {TRaisonInterruption::ArretService, false},
        {TRaisonInterruption::ConnexionPerdue, true},
        {TRaisonInterruption::BaseDesynchronisee, true},
    };
    for (const Cas& c : cas) {
        const int nom = static_cast<int>(c.raison);
        // A new session and module for each case, so that a stop meant to be final does not carry
        // over to the next. The module takes the session by reference, so the session is declared
        // first.
        TSessionClient session;
        TModuleServiceWeb module(session, "UFR", nullptr);
        module.Module().DroitActivationServiceWeb = nullptr;
        module.Module().Parametres.AdresseIp = "127.0.0.1";
        // Port 0 lets the system choose a free port, so the cases do not depend on a fixed one.
        module.Module().Parametres.PortIp = 0;
        module.DemarrerServeurHttp();
        ASSERT_TRUE(module.Module().ServeurActif()) << nom;
        module.InterrompreServeurHttp(c.raison);
        // Every reason closes the listener. The cases differ only in what the second start below
        // does.
        EXPECT_FALSE(module.Module().ServeurHttp().isListening()) << nom;
        module.DemarrerServeurHttp();
        EXPECT_EQ(module.Module().ServeurActif(), c.publieDeNouveau) << nom;
        EXPECT_EQ(module.Module().ServeurHttp().isListening(), c.publieDeNouveau) << nom;
    }
}
