#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "messaging/ParametresClientServeur.h"
#include "model/settings/SupDroits.h"
#include "platform/MessageLoop.h"
#include "platform/SettingsStore.h"
#include "runtime/Journal.h"
#include "runtime/VCLRegis.h"
#include "shell/NetClient.h"
#include "shell/Reconnexion.h"
#include "tests/support/InterfaceEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct ClientFactice : IClientDonneesNet {
    std::vector<std::string> appels;
    bool tcpActif = true;
    std::int32_t planning = 3;
    TParametresConnexion parametres;
    void DefinirParametres(const TParametresConnexion& p) override { parametres = p; }
    void ActiverTcp() override { appels.push_back("ActiverTcp"); }
    void Desactiver() override { appels.push_back("Desactiver"); }
    bool TcpActif() override { return tcpActif; }
    bool HorsModeExclusif() override { return true; }
    void DemanderStream(std::uint8_t g) override { appels.push_back("DemanderStream " + std::to_string(g)); }
    void DemanderProfilsServeurs(std::function<void()> suite) override
    {
        appels.push_back("DemanderProfilsServeurs");
        suite();
    }
    void Loguer(const std::string& c, const std::string&) override { appels.push_back("Loguer " + c); }
    std::int32_t NumeroPlanning() override { return planning; }
    // What happens while the closing signal waits for its answer.
    std::function<void()> pendantFermeture;
    void SignalerFermetureBase() override
    {
        appels.push_back("SignalerFermetureBase");
        if (pendantFermeture)
            pendantFermeture();
    }
    std::int32_t IdentConnexion() override { return 12; }
};

struct BaseFactice : IBaseServiceWeb {
    std::vector<std::string> appels;
    bool chargee = false;
    bool baseIllisible = false;
    void LireBase(Stream&) override
    {
        appels.push_back("LireBase");
        if (baseIllisible)
            throw std::runtime_error("flux tronqu\xE9");
    }
    void InitialiserColonnes() override { appels.push_back("InitialiserColonnes"); }
    void LireInfosUtilisateur(Stream&) override { appels.push_back("LireInfosUtilisateur"); }
    void VerifierPlacementsApresChargement() override { appels.push_back("VerifierPlacements"); }
    void PreparerTauxOccupation() override { appels.push_back("PreparerTauxOccupation"); }
    void AssurerTauxOccupation() override { appels.push_back("AssurerTauxOccupation"); }
    std::string NomFichierBase() override { return "demo.qzb"; }
    bool Chargee() override { return chargee; }
    void SetChargee(bool c, const std::string&) override { chargee = c; appels.push_back(c ? "Chargee" : "NonChargee"); }
    void ParametresNonModifies() override {}
    void LibererTables() override { appels.push_back("LibererTables"); }
    void SignalerBaseFermee() override { appels.push_back("BaseFermee"); }
    void ReinitialiserOuverture() override { appels.push_back("ReinitialiserOuverture"); }
    void SetModificationsAcceptees(bool a) override { appels.push_back(a ? "Acceptees" : "Refusees"); }
    bool ecritureImpossible = false;
    std::uint64_t changements = 0;
    bool EcrireBase(Stream& flux) override
    {
        appels.push_back("EcrireBase");
        flux.Write("BASE", 4);
        return !ecritureImpossible;
    }
    bool EcrireInfosUtilisateur(Stream& flux) override
    {
        appels.push_back("EcrireInfosUtilisateur");
        flux.Write("INFO", 4);
        return !ecritureImpossible;
    }
    std::uint64_t ChangementsLocaux() override { return changements; }
};

struct ServiceWebFactice : IServiceWebPilote {
    int arrets = 0;
    std::string NomPlanning() override { return "UFR"; }
    void SetDemanderLogin(bool) override {}
    bool GetDemanderLogin() override { return false; }
    void DemarrerServeurHttp() override {}
    void ArreterServeurHttp() override { ++arrets; }
    void TraiterRequetesDifferees(bool&) override {}
};

// A web service that processes a call while the data client's events come
// in: what waits for its end runs when the test ends it.
struct ServiceWebEnTraitement : ServiceWebFactice {
    std::vector<TRaisonInterruption> interruptions;
    std::vector<std::function<void()>> enAttente;
    void InterrompreServeurHttp(TRaisonInterruption raison) override { interruptions.push_back(raison); }
    void ApresTraitementEnCours(std::function<void()> action) override { enAttente.push_back(std::move(action)); }
    void terminerTraitement()
    {
        auto a = std::move(enAttente);
        enAttente.clear();
        for (auto& f : a)
            f();
    }
};

struct Module : ::testing::Test {
    qztest::TempDir utilisateur, machine;
    TSessionClient session;
    ClientFactice client;
    BaseFactice base;
    ServiceWebFactice serviceWeb;
    TRegistre registres;
    std::unique_ptr<TFicheNetClient> net;
    std::vector<std::string> journal;
    void SetUp() override
    {
        platform::SettingsStore::setFolders(utilisateur.path().string(), machine.path().string());
        DefinirSortieJournal([this](NiveauJournal, const std::string& t) { journal.push_back(t); });
        net = std::make_unique<TFicheNetClient>(session, client, base, serviceWeb, registres);
        // The progress lines of a stream are planned by the tests that want them.
        net->PlanifierProgression = [](int, std::function<void()>) {};
    }
    void TearDown() override
    {
        DefinirSortieJournal({});
        platform::SettingsStore::setFolders("", "");
    }
};

} // namespace

TEST_F(Module, ChargementDeLaBaseJusquAEtat29)
{
    MemoryStream flux;
    session.SetEtatClient(EnCoursDeChargementBase);
    net->ClientDonneesSurLireStream(flux, GenreStreamBase);
    EXPECT_TRUE(session.BaseRecue);
    EXPECT_EQ(client.appels.back(), "DemanderStream 1");
    net->ClientDonneesSurLireStream(flux, GenreStreamInfosUtilisateur);
    EXPECT_EQ(session.EtatClient(), BaseChargee);
    EXPECT_EQ(base.appels, (std::vector<std::string>{"ReinitialiserOuverture", "LireBase", "InitialiserColonnes",
                                                      "Acceptees", "LireInfosUtilisateur", "VerifierPlacements",
                                                      "PreparerTauxOccupation", "Chargee"}));
    // A new base closes the loaded one first, telling the server.
    base.appels.clear();
    net->ClientDonneesSurLireStream(flux, GenreStreamBase);
    EXPECT_EQ(std::vector<std::string>(base.appels.begin(), base.appels.begin() + 5),
              (std::vector<std::string>{"NonChargee", "LibererTables", "Refusees", "BaseFermee", "ReinitialiserOuverture"}));
    EXPECT_NE(std::find(client.appels.begin(), client.appels.end(), "SignalerFermetureBase"), client.appels.end());
}

// The server asks this client for its base or its user information: each
// is written, or refused (false) when it cannot be or for another kind.
TEST_F(Module, FluxDemandesParLeServeur)
{
    struct Cas {
        std::uint8_t genre;
        bool impossible;
        bool ecrit;
        const char* appel;
    };
    const Cas cas[] = {
        {GenreStreamBase, false, true, "EcrireBase"},
        {GenreStreamInfosUtilisateur, false, true, "EcrireInfosUtilisateur"},
        {GenreStreamBase, true, false, "EcrireBase"},
        {GenreStreamInfosUtilisateur, true, false, "EcrireInfosUtilisateur"},
        {7, false, false, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(int(c.genre) * 10 + c.impossible);
        base.appels.clear();
        base.ecritureImpossible = c.impossible;
        MemoryStream flux;
        EXPECT_EQ(net->ClientDonneesSurPreparerStream(flux, c.genre), c.ecrit);
        EXPECT_EQ(base.appels, c.appel ? std::vector<std::string>{c.appel} : std::vector<std::string>{});
    }
}

// The end of this client's own exclusive mode loads the base again only
// when local changes were made since the base was last written for the
// server (the server refused it, or never asked for it).
TEST_F(Module, FinDuModeExclusifSansLaBaseEcriteRecharge)
{
    struct Cas {
        const char* nom;
        bool ecrireBase;
        std::uint64_t changementsApres;
        bool recharge;
    };
    const Cas cas[] = {
        {"nothing changed", false, 0, false},
        {"changes written", true, 0, false},
        {"changes not written", false, 0, true},
        {"a change after the writing", true, 1, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        session.SetEtatClient(EnEdition);
        serviceWeb.arrets = 0;
        // Granted to this client (its own demand: the rest of the handler ignores it).
        net->ClientDonneesSurChangementModeExclusif(true, 3, 12, false, 0, 12, "");
        if (std::string(c.nom) != "nothing changed")
            base.changements += 3;
        MemoryStream flux;
        if (c.ecrireBase) {
            ASSERT_TRUE(net->ClientDonneesSurPreparerStream(flux, GenreStreamBase));
        }
        base.changements += c.changementsApres;
        net->ClientDonneesSurChangementModeExclusif(false, 3, 12, false, 0, 12, "");
        EXPECT_EQ(session.EtatClient(), c.recharge ? Logue : EnEdition);
        EXPECT_EQ(serviceWeb.arrets, c.recharge ? 1 : 0);
    }
    // The server's own mode (another client's) is not this client's.
    session.SetEtatClient(EnEdition);
    base.changements += 5;
    net->ClientDonneesSurChangementModeExclusif(false, 2, 12, false, 0, 12, "");
    EXPECT_EQ(session.EtatClient(), EnEdition);
}

TEST_F(Module, BaseDesynchroniseeRechargeeParLaRouteDuDemarrage)
{
    const std::string refus = "Ordre de modification refus\xE9 : table 3 (.LIE), genre 7, identifiant 36 : inconnu";
    const std::string rechargement = "La base ne correspond plus \xE0 celle du serveur de donn\xE9" "es : elle est "
                                     "recharg\xE9" "e.";
    // No base: the refusal is logged, nothing else.
    session.SetEtatClient(EnCoursDeLogin);
    net->ClientDonneesBaseDesynchronisee(refus);
    EXPECT_EQ(journal, (std::vector<std::string>{refus + "."}));
    EXPECT_EQ(session.EtatClient(), EnCoursDeLogin);
    EXPECT_EQ(serviceWeb.arrets, 0);

    // A published base: the web service stops and the session goes back to
    // the step that asks for the base.
    for (TypeEtatClient etat : {BaseChargee, EnEdition}) {
        journal.clear();
        session.SetEtatClient(etat);
        serviceWeb.arrets = 0;
        net->ClientDonneesBaseDesynchronisee(refus);
        EXPECT_EQ(journal, (std::vector<std::string>{refus + ".", rechargement})) << int(etat);
        EXPECT_EQ(session.EtatClient(), Logue);
        EXPECT_EQ(serviceWeb.arrets, 1);
    }

    // While a base loads: that base, once read, is asked for again instead
    // of being published.
    MemoryStream flux;
    journal.clear();
    session.SetEtatClient(EnCoursDeChargementBase);
    net->ClientDonneesSurLireStream(flux, GenreStreamBase);
    net->ClientDonneesBaseDesynchronisee("TOlClientDonnees.RecevoirOrdreModif : trop d'ordres en attente");
    EXPECT_EQ(session.EtatClient(), EnCoursDeChargementBase);
    net->ClientDonneesSurLireStream(flux, GenreStreamInfosUtilisateur);
    EXPECT_EQ(session.EtatClient(), Logue);
    EXPECT_EQ(journal.back(), rechargement);
    // The next load publishes.
    session.SetEtatClient(EnCoursDeChargementBase);
    net->ClientDonneesSurLireStream(flux, GenreStreamBase);
    net->ClientDonneesSurLireStream(flux, GenreStreamInfosUtilisateur);
    EXPECT_EQ(session.EtatClient(), BaseChargee);
}

// The connection lost, or the base out of step, while a call is processed:
// the web service is interrupted (the call answered with the fault that
// says so), and the base's tables, which the call may still hold, are
// closed, or asked for again, only once the call is done.
TEST_F(Module, LaBaseNeChangePasSousUnAppelEnCours)
{
    ServiceWebEnTraitement web;
    TFicheNetClient module(session, client, base, web, registres);
    base.chargee = true;

    session.SetEtatClient(EnEdition);
    module.ClientDonneesSurDeconnexionServeur();
    EXPECT_EQ(web.interruptions, std::vector{TRaisonInterruption::ConnexionPerdue});
    EXPECT_EQ(session.EtatClient(), SuspendreRechercheControleur);
    EXPECT_TRUE(base.appels.empty()) << "no table is freed under the call";
    web.terminerTraitement();
    EXPECT_NE(std::find(base.appels.begin(), base.appels.end(), "LibererTables"), base.appels.end());

    base.appels.clear();
    base.chargee = true;
    session.SetEtatClient(EnEdition);
    module.ClientDonneesBaseDesynchronisee("Ordre de modification refus\xE9");
    EXPECT_EQ(web.interruptions,
              (std::vector{TRaisonInterruption::ConnexionPerdue, TRaisonInterruption::BaseDesynchronisee}));
    EXPECT_EQ(session.EtatClient(), EnEdition) << "the base is asked for once the call is done";
    web.terminerTraitement();
    EXPECT_EQ(session.EtatClient(), Logue);

    // A connection lost before the call ended: the reload is not asked for.
    session.SetEtatClient(EnEdition);
    module.ClientDonneesBaseDesynchronisee("Ordre de modification refus\xE9");
    module.ClientDonneesSurDeconnexionServeur();
    web.terminerTraitement();
    EXPECT_EQ(session.EtatClient(), SuspendreRechercheControleur);
}

TEST_F(Module, BaseIllisibleNeDonnePasLEtat29)
{
    MemoryStream flux;
    base.baseIllisible = true;
    session.SetEtatClient(EnCoursDeChargementBase);
    EXPECT_TRUE(net->ClientDonneesSurLireStream(flux, GenreStreamBase));
    EXPECT_EQ(session.EtatClient(), EnCoursDeChargementBase);
    EXPECT_FALSE(session.BaseRecue);
    EXPECT_EQ(client.appels.back(), "Desactiver");
    EXPECT_NE(std::find(base.appels.begin(), base.appels.end(), "LibererTables"), base.appels.end());
}

// A stream asked for and refused by the data server, or of which nothing
// comes in time: the line says which stream and how long it was waited
// for, and the connection is closed (the road of a lost connection takes
// over from there). Each sign of the stream starts its time again; the
// stream read, or the connection lost, ends the watch.
TEST_F(Module, UnFluxRefuseOuSansNouvellesFermeLaConnexion)
{
    ParametresClientServeur::Recharger();
    std::vector<std::pair<int, std::function<void()>>> plans;
    net->PlanifierAttente = [&](int ms, std::function<void()> a) { plans.emplace_back(ms, std::move(a)); };
    const auto journalise = [&](const std::string& ligne) {
        return std::find(journal.begin(), journal.end(), ligne) != journal.end();
    };
    TDateTime maintenant = 46000.0;
    net->Maintenant = [&] { return maintenant; };
    const auto plusMs = [&](int ms) { maintenant += ms / 86400000.0; };
    const auto fermetures = [&] { return std::count(client.appels.begin(), client.appels.end(), "Desactiver"); };
    session.SetEtatClient(EnCoursDeChargementBase);

    // Refused after 250 ms.
    net->DemanderStreamBase();
    EXPECT_EQ(client.appels.back(), "DemanderStream 0");
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].first, 300000) << "the default limit";
    plusMs(250);
    net->ClientDonneesSurStreamRefuse(GenreStreamBase);
    EXPECT_EQ(client.appels.back(), "Desactiver");
    EXPECT_TRUE(journalise("Flux de la base refus\xE9 par le serveur de donn\xE9" "es, ou sa r\xE9" "ception "
                           "abandonn\xE9" "e, apr\xE8s 250 ms d'attente ; la connexion est ferm\xE9" "e."));
    EXPECT_EQ(session.EtatClient(), SuspendreRechercheControleur) << "the road of a lost connection";
    plans[0].second();
    EXPECT_EQ(fermetures(), 1) << "the limit of a refused stream does nothing";

    // Nothing for the whole limit after its announcement.
    net->DemanderStreamBase();
    plusMs(100000);
    net->ClientDonneesSurProgressionStream(GenreStreamBase);
    ASSERT_EQ(plans.size(), 3u);
    plans[1].second();
    EXPECT_EQ(fermetures(), 1) << "the announcement started the time again";
    plusMs(300000);
    plans[2].second();
    EXPECT_EQ(fermetures(), 2);
    EXPECT_TRUE(journalise("Flux de la base : rien re\xE7u du serveur de donn\xE9" "es depuis 300000 ms (limite "
                           "300000 ms, demand\xE9 il y a 400000 ms) ; la connexion est ferm\xE9" "e."));

    // Read in time, the base then the user information: nothing is closed.
    MemoryStream flux;
    const std::size_t avant = plans.size();
    net->DemanderStreamBase();
    net->ClientDonneesSurLireStream(flux, GenreStreamBase);
    EXPECT_EQ(client.appels.back(), "DemanderStream 1");
    net->ClientDonneesSurLireStream(flux, GenreStreamInfosUtilisateur);
    ASSERT_EQ(plans.size(), avant + 2);
    for (std::size_t i = avant; i < plans.size(); ++i)
        plans[i].second();
    EXPECT_EQ(fermetures(), 2);

    // A refusal of a stream not asked for is only logged.
    net->ClientDonneesSurStreamRefuse(GenreStreamInfosUtilisateur);
    EXPECT_EQ(fermetures(), 2);
    EXPECT_EQ(journal.back(), "Flux des informations utilisateur refus\xE9 par le serveur de donn\xE9" "es (il n'\xE9tait "
                              "pas demand\xE9).");

    // The connection lost while the stream is awaited: the watch ends.
    session.SetEtatClient(EnCoursDeChargementBase);
    net->DemanderStreamBase();
    net->ClientDonneesSurDeconnexionServeur();
    plans.back().second();
    EXPECT_EQ(fermetures(), 2);
}

TEST_F(Module, FermerBaseSansBaseOuSansDeconnexion)
{
    net->FermerBase(true);   // nothing loaded: only the opening state
    EXPECT_EQ(base.appels, (std::vector<std::string>{"ReinitialiserOuverture"}));
    EXPECT_TRUE(client.appels.empty());
    base.chargee = true;
    net->FermerBase(false);  // never the closing message
    EXPECT_TRUE(client.appels.empty());
    EXPECT_FALSE(base.chargee);
}

TEST_F(Module, ReponsesAuLogin)
{
    session.CodeUtilisateur = "ADM";
    session.SetEtatClient(EnCoursDeLogin);
    net->ClientDonneesSurReponseLogin(0);
    EXPECT_EQ(session.EtatClient(), Logue);
    EXPECT_EQ(session.UtilisateurConnecte(), "ADM");
    // Accepted after the base already arrived: straight to 29.
    session.SetEtatClient(EnCoursDeLogin);
    session.BaseRecue = true;
    net->ClientDonneesSurReponseLogin(0);
    EXPECT_EQ(session.EtatClient(), BaseChargee);
    // Refused in service mode: two messages, back to 24, the web service stops.
    net->ModeService = true;
    session.NumeroPlanningCourant = 3;
    journal.clear();
    net->ClientDonneesSurReponseLogin(3);
    EXPECT_EQ(session.EtatClient(), EnCoursDeSaisieDuLogin);
    EXPECT_EQ(session.NumeroPlanningCourant, 0);
    EXPECT_EQ(journal.size(), 3u); // two messages and the refusal line
    EXPECT_EQ(serviceWeb.arrets, 1);
}

// The identification or the authentication refused by the server: logged
// at once with the step and the status, its limit disarmed, then the road
// of a refused login.
TEST_F(Module, UneEtapeDuLoginRefuseeEstUnLoginRefuse)
{
    std::vector<std::pair<int, std::function<void()>>> plans;
    net->PlanifierAttente = [&](int ms, std::function<void()> a) { plans.emplace_back(ms, std::move(a)); };
    net->ModeService = true;
    const struct {
        std::uint32_t etape;
        int statut;
        std::string ligne;
    } cas[] = {
        {0x40101, 3, "\xE0 l'identification (0x40101) (statut 3)."},
        {0x40103, 7, "\xE0 l'authentification (0x40103) (statut 7)."},
        {0x40103, -1, "\xE0 l'authentification (0x40103) (r\xE9ponse illisible avec ces identifiants)."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ligne);
        session.SetEtatClient(EnCoursDeLogin);
        session.NumeroPlanningCourant = 3;
        serviceWeb.arrets = 0;
        journal.clear();
        client.appels.clear();
        net->ClientDonneesSurEtapeLogin(c.etape);
        net->ClientDonneesSurEtapeLoginRefusee(c.etape, c.statut);
        EXPECT_TRUE(net->EtapeAttendue().empty());
        EXPECT_EQ(session.EtatClient(), EnCoursDeSaisieDuLogin);
        EXPECT_EQ(session.NumeroPlanningCourant, 0);
        EXPECT_EQ(serviceWeb.arrets, 1);
        ASSERT_EQ(journal.size(), 4u) << "the wait, the refusal line and the two messages";
        EXPECT_EQ(journal[1], "Connexion refus\xE9" "e par le serveur de donn\xE9" "es " + c.ligne);
        plans.back().second();
        EXPECT_TRUE(client.appels.empty()) << "the limit does nothing";
    }
}

// "No profile for this planning" names the planning by the name of the
// server's profile of that number.
TEST_F(Module, RefusSansProfilNommeLePlanning)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    b.Vider();
    TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
    p.DefinirNumero(3);
    p.DefinirNom("UFR Sciences");
    ASSERT_TRUE(b.InsererProfilServeur(p));
    session.CodeUtilisateurCourant = "ABC";
    session.NumeroPlanningCourant = 3;
    session.SetEtatClient(EnCoursDeLogin);
    journal.clear();
    net->ClientDonneesSurReponseLogin(5);
    // The alert, logged after the refusal's own line.
    ASSERT_FALSE(journal.empty());
    EXPECT_TRUE(std::any_of(journal.begin(), journal.end(), [](const std::string& l) {
        return l.find("pour le planning UFR Sciences.") != std::string::npos;
    })) << journal.front();
    b.Vider();
}

TEST_F(Module, HoteVersionEtDeconnexions)
{
    session.SetEtatClient(ConnecteAuServeur);
    net->ClientDonneesSurReceptionHostServeur(3, "UFR.qzb");
    EXPECT_EQ(session.EtatClient(), ConnexionServeurPrete);
    net->ClientDonneesSurReceptionHostServeur(0, "");
    EXPECT_EQ(session.EtatClient(), SuspendreRechercheControleur);
    EXPECT_EQ(client.appels.back(), "Desactiver");

    EXPECT_TRUE(net->ClientDonneesVerifierVersionServeur(TypeVersion{"S", {6, 0, 7, 9}}));
    EXPECT_FALSE(net->ConnexionBloquee());
    EXPECT_FALSE(net->ClientDonneesVerifierVersionServeur(TypeVersion{"S", {6, 0, 8, 0}}));
    EXPECT_EQ(net->Blocage(), TFicheNetClient::CauseBlocage::Version);
    net->EffacerBlocage();

    // Blacklisted for 1/24 day: an hour ahead; a later refusal within that
    // hour is a temporary one, after it a plain address refusal.
    TDateTime maintenant = 46000.0;
    net->Maintenant = [&] { return maintenant; };
    net->ClientDonneesDeconnexionApplicatif(7, 1.0 / 24);
    EXPECT_DOUBLE_EQ(net->FinBlacklistage, 46000.0 + 1.0 / 24);
    maintenant += 0.5 / 24;
    net->ClientDonneesDeconnexionApplicatif(5, 0);
    EXPECT_EQ(net->Blocage(), TFicheNetClient::CauseBlocage::AdresseTemporaire);
    maintenant += 1.0 / 24;
    net->ClientDonneesDeconnexionApplicatif(5, 0);
    EXPECT_EQ(net->Blocage(), TFicheNetClient::CauseBlocage::Adresse);

    session.SetEtatClient(EnEdition);
    session.BaseRecue = true;
    session.EnvoyerLogin(*net);
    net->ClientDonneesSurDeconnexionServeur();
    EXPECT_EQ(session.EtatClient(), SuspendreRechercheControleur);
    EXPECT_FALSE(session.BaseRecue);
    EXPECT_FALSE(session.LoginEnvoye()); // the next connection logs in again
    EXPECT_EQ(serviceWeb.arrets, 1);

    net->EffacerBlocage();
    net->ClientDonneesSurErreurSocketTcp(3);
    EXPECT_EQ(net->Blocage(), TFicheNetClient::CauseBlocage::ConnexionImpossible);
}

TEST_F(Module, ReconnexionAvecAttenteCroissante)
{
    TReconnexion r(session, *net);
    r.DelaiInitialMs = 100;
    r.DelaiMaximalMs = 350;
    std::vector<int> delais;
    std::function<void()> action;
    r.Planifier = [&](int ms, std::function<void()> a) {
        delais.push_back(ms);
        action = std::move(a);
    };
    std::vector<int> arrets;
    r.Arreter = [&](int code, const std::string&) { arrets.push_back(code); };

    for (int i = 0; i < 4; ++i) {
        net->ClientDonneesSurErreurSocketTcp(3);     // the server cannot be reached
        session.SetEtatClient(RechercheControleurSuspendue);
        ASSERT_TRUE(action);
        action();
        EXPECT_EQ(session.EtatClient(), DeconnecteDuControleur);
        EXPECT_FALSE(net->ConnexionBloquee());
    }
    EXPECT_EQ(delais, (std::vector<int>{100, 200, 350, 350}));
    session.SetEtatClient(EnEdition);              // success: back to the first delay
    session.SetEtatClient(RechercheControleurSuspendue);
    EXPECT_EQ(delais.back(), 100);

    // Blacklisted for an hour: no new attempt before its end.
    net->Maintenant = r.Maintenant = [] { return 46000.0; };
    net->ClientDonneesDeconnexionApplicatif(7, 1.0 / 24);
    session.SetEtatClient(DeconnecteDuControleur);
    session.SetEtatClient(RechercheControleurSuspendue);
    EXPECT_GE(delais.back(), 3600 * 1000);
    EXPECT_TRUE(arrets.empty());

    // Refusals that waiting cannot cure end the service.
    net->ClientDonneesVerifierVersionServeur(TypeVersion{"S", {7, 0, 0, 0}});
    session.SetEtatClient(DeconnecteDuControleur);
    session.SetEtatClient(RechercheControleurSuspendue);
    session.SetEtatClient(EnCoursDeSaisieDuLogin);
    EXPECT_EQ(arrets, (std::vector<int>{CodeSortieConfiguration, CodeSortieConfiguration}));
}

// The parameter of a ban (cause 7) is a duration in days; one that, read
// so, would end more than a year ahead is the end itself, as a date.
TEST_F(Module, FinDUnBannissementLueCommeDureeOuCommeDate)
{
    const struct {
        double parametre;
        TDateTime fin;
    } cas[] = {
        {1.0 / 24, 46000.0 + 1.0 / 24}, // an hour
        {30.0, 46030.0},                // a month
        {365.0, 46365.0},               // a year, still a duration
        {46010.25, 46010.25},           // a date ten days ahead
        {46733.0, 46733.0},             // a date two years ahead
        {45990.0, 45990.0},             // a date already past
        {0.0, 46000.0},
    };
    net->Maintenant = [] { return 46000.0; };
    for (const auto& c : cas) {
        net->ClientDonneesDeconnexionApplicatif(7, c.parametre);
        EXPECT_DOUBLE_EQ(net->FinBlacklistage, c.fin) << c.parametre;
        EXPECT_EQ(net->Blocage(), TFicheNetClient::CauseBlocage::AdresseTemporaire) << c.parametre;
        net->EffacerBlocage();
    }
}

// A long ban, read as a duration (30 days) or as a date (the same end, or
// the end a server sends as a date of the next century): its end is logged,
// the server is asked again each day meanwhile, never sooner, and each
// attempt is logged; the waits fit the timer.
TEST_F(Module, BannissementLongRedemandeChaqueJour)
{
    const struct {
        double parametre;
        TDateTime fin;
        int tentatives; // before the end of the ban, one a day
    } cas[] = {
        {30.0, 46030.0, 30},
        {46030.0, 46030.0, 30},
        {92600.0, 92600.0, 3}, // about 2153: three days are enough here
        {2.5, 46002.5, 3},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.parametre);
        TReconnexion r(session, *net);
        double maintenant = 46000.0;
        net->Maintenant = r.Maintenant = [&] { return maintenant; };
        std::vector<int> pas;
        std::function<void()> action;
        r.Planifier = [&](int ms, std::function<void()> a) {
            pas.push_back(ms);
            action = std::move(a);
        };
        r.Arreter = [](int, const std::string&) {};

        session.SetEtatClient(EnEdition);
        net->ClientDonneesDeconnexionApplicatif(7, c.parametre);
        ASSERT_DOUBLE_EQ(net->FinBlacklistage, c.fin);
        session.SetEtatClient(DeconnecteDuControleur);
        journal.clear();
        session.SetEtatClient(RechercheControleurSuspendue);
        ASSERT_EQ(journal.size(), 2u);
        EXPECT_EQ(journal[0], "Le serveur de donn\xE9" "es refuse ce poste jusqu'au " +
                                  FormatDateTime("dd/mm/yyyy hh:nn:ss", c.fin) + ".");
        const long long premiere = std::min<long long>((c.fin - 46000.0) * 86400000.0 + 1000, 86400000);
        EXPECT_EQ(journal[1], Format("Nouvelle tentative de connexion dans %d s.", {(premiere + 999) / 1000}));

        int tentatives = 0;
        double precedente = maintenant;
        while (tentatives < c.tentatives) {
            ASSERT_TRUE(action);
            ASSERT_GT(pas.back(), 0);
            ASSERT_LE(pas.back(), r.PasMaximalMs);
            maintenant += pas.back() / 86400000.0;
            journal.clear();
            auto a = std::move(action);
            action = nullptr;
            a();
            if (session.EtatClient() != DeconnecteDuControleur)
                continue;
            // An attempt: a day after the previous one at most, never sooner
            // than a day while the ban runs; logged.
            ++tentatives;
            EXPECT_LE(maintenant - precedente, 1.0 + 1e-9);
            if (maintenant < c.fin) {
                EXPECT_GE(maintenant - precedente, 1.0 - 1e-9);
            }
            precedente = maintenant;
            ASSERT_EQ(journal.size(), 1u);
            if (maintenant < c.fin)
                EXPECT_EQ(journal[0], "Nouvelle tentative de connexion avant la fin annonc\xE9" "e du refus (" +
                                          FormatDateTime("dd/mm/yyyy hh:nn:ss", c.fin) + ").");
            else
                EXPECT_EQ(journal[0], "Nouvelle tentative de connexion.");
            // The server refuses again with the same ban until it ends.
            if (maintenant < c.fin) {
                net->ClientDonneesDeconnexionApplicatif(7, c.parametre > 365 ? c.parametre : c.fin - maintenant);
                session.SetEtatClient(RechercheControleurSuspendue);
            }
        }
        EXPECT_GE(maintenant, std::min(c.fin, 46000.0 + c.tentatives));
        session.SetEtatClient(EnEdition);
        net->EffacerBlocage();
    }
}

TEST_F(Module, ModeExclusif)
{
    session.SetEtatClient(EnEdition);
    // Asked by this very client: ignored.
    net->ClientDonneesSurChangementModeExclusif(false, 3, 5, true, 0, 12, "moi");
    EXPECT_TRUE(client.appels.empty());
    // Released by another client with its changes: the whole base again.
    net->ClientDonneesSurChangementModeExclusif(false, 3, 5, true, 0, 7, "autre");
    EXPECT_EQ(client.appels, (std::vector<std::string>{"DemanderStream 0"}));
    EXPECT_EQ(net->InfosDemandeur, "autre");
    // An entry open: the change waits for the idle pass, and again while the entry stays.
    session.SetEtatClient(EnEdition);
    client.appels.clear();
    qztest::InterfaceEssai ui;
    ui.saisieOuverte = true;
    net->ClientDonneesSurChangementModeExclusif(false, 3, 5, true, 0, 7, "autre");
    EXPECT_TRUE(net->ChangementDiffere);
    net->TraiterChangementDiffere();
    EXPECT_TRUE(client.appels.empty());
    ui.saisieOuverte = false;
    net->TraiterChangementDiffere();
    EXPECT_FALSE(net->ChangementDiffere);
    EXPECT_EQ(client.appels, (std::vector<std::string>{"DemanderStream 0"}));
    EXPECT_EQ(ui.de("terminer").size(), 2u);
}

// Another client's exclusive mode released with its changes kept: the base
// is read again, the calls waiting meanwhile (the session back in
// EnCoursDeChargementBase, the web service still published), once the call
// being processed is done; the base then published is the new one. Before
// a base is loaded nothing more is asked (the base asked at start-up is the
// new one); during a load, the base read is read once more.
TEST_F(Module, UnRechargementApresLeModeExclusifDUnAutreAttendLaFinDeLAppelEnCours)
{
    ServiceWebEnTraitement web;
    TFicheNetClient module(session, client, base, web, registres);
    const auto liberer = [&] {
        module.ClientDonneesSurChangementModeExclusif(true, 2, 5, false, 0, 7, "autre");
        module.ClientDonneesSurChangementModeExclusif(false, 2, 5, true, 0, 7, "autre");
    };
    MemoryStream flux;
    for (TypeEtatClient etat : {BaseChargee, EnEdition}) {
        SCOPED_TRACE(int(etat));
        session.SetEtatClient(etat);
        client.appels.clear();
        liberer();
        EXPECT_EQ(session.EtatClient(), etat) << "the call being processed ends on its tables";
        EXPECT_TRUE(client.appels.empty());
        web.terminerTraitement();
        EXPECT_EQ(session.EtatClient(), EnCoursDeChargementBase);
        EXPECT_EQ(client.appels, (std::vector<std::string>{"DemanderStream 0"}));
        EXPECT_TRUE(web.interruptions.empty()) << "the web service stays published";
        module.ClientDonneesSurLireStream(flux, GenreStreamBase);
        module.ClientDonneesSurLireStream(flux, GenreStreamInfosUtilisateur);
        EXPECT_EQ(session.EtatClient(), BaseChargee);
    }

    // Not yet logged in: nothing more.
    session.SetEtatClient(Logue);
    client.appels.clear();
    liberer();
    web.terminerTraitement();
    EXPECT_EQ(session.EtatClient(), Logue);
    EXPECT_TRUE(client.appels.empty());

    // During a load: that base, once read, is asked for again.
    session.SetEtatClient(EnCoursDeChargementBase);
    liberer();
    web.terminerTraitement();
    module.ClientDonneesSurLireStream(flux, GenreStreamBase);
    module.ClientDonneesSurLireStream(flux, GenreStreamInfosUtilisateur);
    EXPECT_EQ(web.interruptions, std::vector{TRaisonInterruption::BaseDesynchronisee});
    web.terminerTraitement();
    EXPECT_EQ(session.EtatClient(), Logue);

    // The connection lost before the call ended: nothing is asked.
    session.SetEtatClient(EnEdition);
    client.tcpActif = false;
    client.appels.clear();
    liberer();
    module.ClientDonneesSurDeconnexionServeur();
    web.terminerTraitement();
    EXPECT_TRUE(client.appels.empty());
}

TEST_F(Module, RequetesRenvoyeesParFamille)
{
    std::vector<std::uint32_t> vus;
    net->DefinirRoutineFamille(0x00040000, [&](std::uint32_t code, std::uint32_t, std::uint32_t, const void*) {
        vus.push_back(code);
        return false;
    });
    EXPECT_FALSE(net->ClientDonneesExecuterRequete(0x00040003, 0, nullptr, 0));
    EXPECT_TRUE(net->ClientDonneesExecuterRequete(0x00990001, 0, nullptr, 0)); // unknown family
    // The family is the code's bits 0x0FFF0000: a high flag bit does not change it.
    EXPECT_FALSE(net->ClientDonneesExecuterRequete(0x10040003, 0, nullptr, 0));
    EXPECT_EQ(vus, (std::vector<std::uint32_t>{0x00040003, 0x10040003}));
}

// The server's settings requests change what the occupation figures are
// computed from: a computation still waiting since the base was read runs
// before the routine, not after.
TEST_F(Module, UneRequeteDuServeurPasseApresLeCalculDesTauxEnAttente)
{
    net->DefinirRoutineFamille(0x00010000, [&](std::uint32_t, std::uint32_t, std::uint32_t, const void*) {
        base.appels.push_back("routine");
        return true;
    });
    base.appels.clear();
    EXPECT_TRUE(net->ClientDonneesExecuterRequete(0x00010002, 0, nullptr, 0));
    EXPECT_EQ(base.appels, (std::vector<std::string>{"AssurerTauxOccupation", "routine"}));
    // A request no routine takes changes nothing.
    base.appels.clear();
    EXPECT_TRUE(net->ClientDonneesExecuterRequete(0x00990001, 0, nullptr, 0));
    EXPECT_TRUE(base.appels.empty());
}

TEST_F(Module, LesDroitsSuiventLUtilisateurLogue)
{
    // ABC is assigned to planning 7 in a group with the web-service right
    // (bit 28) and the right to create subjects (bit 6).
    TBaseUtilisateurs& b = BaseUtilisateurs();
    b.Vider();
    TypeUtilisateur u;
    u.Numero = 2;
    u.Code = u.Nom = "ABC";
    u.MotDePasse.AffecterEnClair(MotDePasseStocke(""));
    ASSERT_TRUE(b.InsererUtilisateur(u));
    TypeGroupeUtilisateurs g = TBaseUtilisateurs::PreparerNouveauGroupe();
    g.Numero = 20;
    g.Nom = "Saisie";
    g.Type = TG_Modification;
    TypeEnsembleDroits droits;
    for (int bit : {6, 28, 54})
        droits.Inclure(bit);
    g.Droits = droits.Octets;
    ASSERT_TRUE(b.InsererGroupe(g));
    TypeAffectation a;
    a.Numero = 30;
    a.Profil = 7;
    a.Groupe = 20;
    a.Utilisateur = 2;
    ASSERT_TRUE(b.InsererAffectation(a));

    const auto loguer = [&](std::int32_t planning) {
        session.SetEtatClient(ConnecteAuServeur);
        net->ClientDonneesSurReceptionHostServeur(planning, "UFR.qzb");
        session.CodeUtilisateurCourant = "ABC";
        session.SetEtatClient(EnCoursDeLogin);
        net->ClientDonneesSurReponseLogin(0);
    };
    const auto droitsRestreints = [] {
        const TypeDroits d = DroitsUtilisateurCourant();
        return d.ActivationServiceWeb == 0 && d.CreerMatiere == 0;
    };
    EXPECT_TRUE(droitsRestreints()) << "nobody logged in";

    loguer(7);
    EXPECT_EQ(NumeroProfilEnUtilisation(), 7u);
    EXPECT_EQ(b.CodeUtilisateurConnecte, "ABC");
    ASSERT_NE(b.Utilisateurs.Courant(), nullptr);
    EXPECT_EQ(b.Utilisateurs.Courant()->Code, "ABC");
    EXPECT_EQ(DroitsUtilisateurCourant().ActivationServiceWeb, 1);
    EXPECT_EQ(DroitsUtilisateurCourant().CreerMatiere, 1);
    EXPECT_TRUE(DroitActivationServiceWeb());

    // Each way out of the session forgets the user; a lost connection also
    // forgets the planning, a refused login keeps it for the next login on
    // the same connection.
    struct Sortie {
        const char* nom;
        std::function<void()> action;
        std::uint32_t profilApres;
    };
    const std::vector<Sortie> sorties = {
        {"login refused", [&] { net->ClientDonneesSurReponseLogin(3); }, 7},
        {"connection lost", [&] { net->ClientDonneesSurDeconnexionServeur(); }, 0},
        {"disconnected by the server", [&] { net->ClientDonneesDeconnexionApplicatif(2, 0); }, 0},
    };
    for (const auto& sortie : sorties) {
        loguer(7);
        sortie.action();
        EXPECT_TRUE(b.CodeUtilisateurConnecte.empty()) << sortie.nom;
        EXPECT_EQ(NumeroProfilEnUtilisation(), sortie.profilApres) << sortie.nom;
        EXPECT_TRUE(droitsRestreints()) << sortie.nom;
    }
    // Refused, then accepted on the same connection: the profile's rights.
    loguer(7);
    net->ClientDonneesSurReponseLogin(3);
    session.SetEtatClient(EnCoursDeLogin);
    net->ClientDonneesSurReponseLogin(0);
    EXPECT_EQ(DroitsUtilisateurCourant().ActivationServiceWeb, 1);

    // On another planning ABC has no assignment: restricted rights.
    loguer(8);
    EXPECT_EQ(b.CodeUtilisateurConnecte, "ABC");
    EXPECT_TRUE(droitsRestreints());

    b.Vider();
    DefinirNumeroProfilEnUtilisation(0);
}

// Every step of the connection awaited from the data server has a limit:
// its start is logged with it; unanswered, the line names the step and the
// time waited, and the connection takes the road of a loss. The answer
// ends the watch; the limit of a step already answered, of another step or
// of a lost connection does nothing.
TEST_F(Module, ChaqueEtapeDeLaConnexionAUneLimite)
{
    ParametresClientServeur::Recharger();
    std::vector<std::pair<int, std::function<void()>>> plans;
    net->PlanifierAttente = [&](int ms, std::function<void()> a) { plans.emplace_back(ms, std::move(a)); };
    TDateTime maintenant = 46000.0;
    net->Maintenant = [&] { return maintenant; };
    const auto plusMs = [&](int ms) { maintenant += ms / 86400000.0; };
    const auto journalise = [&](const std::string& ligne) {
        return std::find(journal.begin(), journal.end(), ligne) != journal.end();
    };
    const struct Cas {
        const char* nom;
        std::function<void()> demande;  // starts the step
        std::function<void()> reponse;  // its answer
    } cas[] = {
        {"connexion TCP", [&] { net->ActiverTcp(); }, [&] { net->ClientDonneesSurConnexionServeur(); }},
        {"identifiant de connexion (0x110002)", [&] { net->ClientDonneesSurConnexionServeur(); },
         [&] { net->ClientDonneesSurCommunicationPrete(); }},
        {"fiche du serveur (0x6)",
         [&] {
             net->ClientDonneesSurConnexionServeur();
             net->ClientDonneesSurCommunicationPrete();
         },
         [&] { net->ClientDonneesSurReceptionHostServeur(3, "UFR.qzb"); }},
        {"identification (0x40101)", [&] { net->ClientDonneesSurEtapeLogin(0x40101); },
         [&] { net->ClientDonneesSurEtapeLogin(0x40103); }},
        {"authentification (0x40103)", [&] { net->ClientDonneesSurEtapeLogin(0x40103); },
         [&] { net->ClientDonneesSurEtapeLogin(0x40001); }},
        {"login (0x40001)", [&] { net->ClientDonneesSurEtapeLogin(0x40001); },
         [&] { net->ClientDonneesSurReponseLogin(0); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        session.SetEtatClient(EnCoursDeConnexionAuServeur);
        journal.clear();
        client.appels.clear();
        plans.clear();
        c.demande();
        ASSERT_FALSE(plans.empty());
        EXPECT_EQ(plans.back().first, 60000) << "the default limit of a connection step";
        EXPECT_EQ(net->EtapeAttendue(), c.nom);
        EXPECT_TRUE(journalise(std::string("En attente du serveur de donn\xE9" "es : ") + c.nom + ", limite 60000 ms."));
        // A timer that runs early waits for the rest.
        plusMs(59000);
        plans.back().second();
        EXPECT_TRUE(client.appels.empty() || client.appels.back() != "Desactiver");
        ASSERT_EQ(plans.back().first, 1000);
        plusMs(1000);
        plans.back().second();
        EXPECT_EQ(client.appels.back(), "Desactiver");
        EXPECT_TRUE(journalise(std::string("Sans r\xE9ponse du serveur de donn\xE9" "es depuis 60000 ms (limite 60000 "
                                           "ms) : ") + c.nom + " ; la connexion est ferm\xE9" "e."));
        EXPECT_EQ(session.EtatClient(), SuspendreRechercheControleur);
        EXPECT_TRUE(net->EtapeAttendue().empty());

        // Answered in time: the limit does nothing.
        session.SetEtatClient(EnCoursDeConnexionAuServeur);
        client.appels.clear();
        c.demande();
        const std::size_t plan = plans.size() - 1;
        c.reponse();
        EXPECT_NE(net->EtapeAttendue(), c.nom);
        plusMs(60000);
        plans[plan].second();
        EXPECT_TRUE(std::count(client.appels.begin(), client.appels.end(), "Desactiver") == 0) << c.nom;

        // Lost meanwhile: the limit of the old connection does nothing.
        c.demande();
        const std::size_t perdu = plans.size() - 1;
        net->ClientDonneesSurDeconnexionServeur();
        plusMs(60000);
        plans[perdu].second();
        EXPECT_TRUE(std::count(client.appels.begin(), client.appels.end(), "Desactiver") == 0) << c.nom;
    }

    // The lists are synchronous exchanges with their own limit: the start
    // is logged, nothing is planned here.
    plans.clear();
    journal.clear();
    net->DemanderProfilsServeurs({});
    net->ClientDonneesSurEtapeLogin(0x10002);
    EXPECT_TRUE(plans.empty());
    EXPECT_TRUE(journalise("En attente du serveur de donn\xE9" "es : liste des profils serveur (0xD0001), limite "
                           "300000 ms."));
    EXPECT_TRUE(journalise("En attente du serveur de donn\xE9" "es : informations utilisateurs (0x10002), limite "
                           "300000 ms."));
}

// A base stream that comes in logs its progress at most every ten seconds.
TEST_F(Module, LaProgressionDuFluxEstJournalisee)
{
    net->PlanifierAttente = [](int, std::function<void()>) {};
    TDateTime maintenant = 46000.0;
    net->Maintenant = [&] { return maintenant; };
    session.SetEtatClient(EnCoursDeChargementBase);
    net->DemanderStreamBase();
    journal.clear();
    for (int i = 1; i <= 30; ++i) {
        maintenant += 1.0 / 86400.0;  // a block a second
        net->ClientDonneesSurProgressionStream(GenreStreamBase, i * 4096, 30 * 4096);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"Flux de la base : 40 Ko re\xE7us sur 120 Ko.",
                                                 "Flux de la base : 80 Ko re\xE7us sur 120 Ko.",
                                                 "Flux de la base : 120 Ko re\xE7us sur 120 Ko."}));
}

// A stream that stalls: while it is awaited, a line at the progress
// interval says how far it got and for how long nothing came, before its
// announcement too; each block plans the line again; the stream read, or
// the connection lost, ends them.
TEST_F(Module, UnFluxQuiNAvancePlusLeDitALIntervalleDeProgression)
{
    net->PlanifierAttente = [](int, std::function<void()>) {};
    std::vector<std::pair<int, std::function<void()>>> plans;
    net->PlanifierProgression = [&](int ms, std::function<void()> a) { plans.emplace_back(ms, std::move(a)); };
    TDateTime maintenant = 46000.0;
    net->Maintenant = [&] { return maintenant; };
    const auto plusS = [&](int s) { maintenant += s / 86400.0; };
    const auto dernier = [&] {
        EXPECT_EQ(plans.back().first, TFicheNetClient::IntervalleProgressionMs);
        plans.back().second();
    };
    session.SetEtatClient(EnCoursDeChargementBase);
    net->DemanderStreamBase();
    journal.clear();
    plusS(10);
    dernier();
    plusS(2);
    net->ClientDonneesSurProgressionStream(GenreStreamBase, 0, 40 * 1024);
    net->ClientDonneesSurProgressionStream(GenreStreamBase, 4096, 40 * 1024);
    net->ClientDonneesSurProgressionStream(GenreStreamBase, 8192, 40 * 1024);
    plusS(10);
    dernier();
    plusS(10);
    dernier();
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "Flux de la base : pas encore annonc\xE9 par le serveur de donn\xE9" "es ; rien depuis 10 s.",
                           "Flux de la base : 8 Ko re\xE7us sur 40 Ko ; rien depuis 10 s.",
                           "Flux de la base : 8 Ko re\xE7us sur 40 Ko ; rien depuis 20 s."}));

    // Read: a plan still pending writes nothing.
    MemoryStream flux;
    journal.clear();
    const std::size_t avant = plans.size();
    net->ClientDonneesSurLireStream(flux, GenreStreamBase);
    plusS(10);
    plans[avant - 1].second();
    for (const std::string& l : journal)
        EXPECT_EQ(l.find("Flux de la base"), std::string::npos) << l;

    // Lost while awaited: the same.
    session.SetEtatClient(EnCoursDeChargementBase);
    net->DemanderStreamBase();
    net->ClientDonneesSurDeconnexionServeur();
    journal.clear();
    plusS(10);
    plans.back().second();
    EXPECT_TRUE(journal.empty()) << journal.front();
}

// The connection lost while the loaded base is being closed for a reload
// (the closing signal waits for the server): the base that came belongs to
// no connection any more. It is not read, no stream is asked on the dead
// connection, no watch of it stays armed, and the next login reads the
// base anew before anything is published.
TEST_F(Module, UneBaseRecueSurUneConnexionPerdueNEstPasLue)
{
    std::vector<std::pair<int, std::function<void()>>> plans;
    net->PlanifierAttente = [&](int ms, std::function<void()> a) { plans.emplace_back(ms, std::move(a)); };
    MemoryStream flux;
    base.chargee = true;
    session.SetEtatClient(EnCoursDeChargementBase);
    net->DemanderStreamBase();
    client.pendantFermeture = [&] { net->ClientDonneesSurDeconnexionServeur(); };
    base.appels.clear();
    client.appels.clear();
    net->ClientDonneesSurLireStream(flux, GenreStreamBase);
    EXPECT_FALSE(session.BaseRecue);
    EXPECT_EQ(std::count(base.appels.begin(), base.appels.end(), "LireBase"), 0);
    EXPECT_EQ(client.appels, (std::vector<std::string>{"SignalerFermetureBase"})) << "no stream asked";
    EXPECT_EQ(session.EtatClient(), SuspendreRechercheControleur);
    for (auto& p : plans)
        p.second();
    EXPECT_EQ(std::count(client.appels.begin(), client.appels.end(), "Desactiver"), 0);

    // The next connection: logged in, the base is asked for, not taken as read.
    client.pendantFermeture = nullptr;
    net->ActiverTcp();
    session.SetEtatClient(EnCoursDeLogin);
    net->ClientDonneesSurReponseLogin(0);
    EXPECT_EQ(session.EtatClient(), Logue);
}

// A stop of the program closes the connection: no loss is logged and no
// new attempt is planned.
TEST_F(Module, UnArretNEstPasUnePerte)
{
    TReconnexion r(session, *net);
    int plans = 0;
    r.Planifier = [&](int, std::function<void()>) { ++plans; };
    session.SetEtatClient(EnEdition);
    platform::MessageLoop::quit();
    net->ClientDonneesSurDeconnexionServeur();
    session.SetEtatClient(RechercheControleurSuspendue);
    platform::MessageLoop::resetQuit();
    EXPECT_EQ(plans, 0);
    for (const std::string& ligne : journal) {
        EXPECT_EQ(ligne.find("connect\xE9 du serveur"), std::string::npos) << ligne;
        EXPECT_EQ(ligne.find("Nouvelle tentative"), std::string::npos) << ligne;
    }
}
