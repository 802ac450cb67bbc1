/*
 * Sets up the model against a loopback data server and tears it down again, and builds the seeds
 * that server serves. SetUp creates the application and its base without any connection; charger
 * then starts the server, routes the model's requests to the client, logs in and reads the base.
 * TearDown undoes this and puts the global settings back to their defaults for the next test. The
 * helpers read tables by identifier or as hex.
 */
#include "ModeleLoopback.h"

#include "model/frame/ServicesModele.h"
#include "model/settings/SupDroits.h"
#include "model/settings/SupParametre.h"

#include "messaging/BaseUtilisateurs.h"
#include "messaging/ParametresClientServeur.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"

namespace qzmodele {

std::unique_ptr<TNetBase> ApplicationModele::CreerBase() { return CreerSupNetBase(); }

loopback::Seed graineDemo()
{
    loopback::Seed s;
    std::string erreur;
    // This function returns a value, so ASSERT cannot be used: a failed load is reported and the
    // seed is still returned.
    EXPECT_TRUE(loopback::loadSeed((qztest::sourceDir() / "tools/loopback/demo.seed").string(), s, erreur))
        << erreur;
    return s;
}

loopback::Seed graineDuTest()
{
    loopback::Seed s = loopback::demoSeed();
    loopback::Seed tables;
    std::string erreur;
    EXPECT_TRUE(loopback::parseSeed("holiday start=26/08/2026 end=28/08/2026\n"
                                    "holiday start=25/12/2026 end=01/01/2027\n"
                                    "holiday start=14/07/2027\n"
                                    "weighting value=36000\n"
                                    "coursetype name=Aucun kind=0 duration=3\n"
                                    "status name=PEG quotity=143500 t1=84000 t2fixed=18450 default=1\n",
                                    tables, erreur))
        << erreur;
    // The added records come after the demo ones, in the order of the text.
    s.records.insert(s.records.end(), tables.records.begin(), tables.records.end());
    return s;
}

loopback::Seed graineDuTestAvec(const char* texte)
{
    loopback::Seed s = graineDuTest();
    loopback::Seed tables;
    std::string erreur;
    EXPECT_TRUE(loopback::parseSeed(texte, tables, erreur)) << erreur;
    s.records.insert(s.records.end(), tables.records.begin(), tables.records.end());
    return s;
}

std::string reseauCourant(TTableModele& t)
{
    std::vector<std::uint8_t> reseau(static_cast<std::size_t>(t.TailleReseau()));
    if (!t.VersReseau(t.Disposition(), t.Travail(), reseau.data(), t.IdentifiantCourant(), 1))
        return "?";
    return qztest::hexaMajuscules(reseau);
}

uint32_t Numero(TTableModele& t, int32_t identifiant)
{
    t.Empiler();
    // The number is read before Depiler, which brings the caller's position back.
    const uint32_t n = t.Selectionner(identifiant) ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}

ConnecteSurProfil1::ConnecteSurProfil1()
{
    BaseUtilisateurs().CodeUtilisateurConnecte = "ABC";
    DefinirProfilServeurCourant(1);
}
// Only the profile is reset; the user code stays until TearDown empties the user base.
ConnecteSurProfil1::~ConnecteSurProfil1() { DefinirProfilServeurCourant(0); }

void ModeleLoopback::SetUp()
{
    qztest::ensureCoreApplication();
    nbtest::Environnement::SetUp();
    ParametresClientServeur::Recharger();
    BaseUtilisateurs().Vider();
    ParametresBase().SetEnApplication(false);
    // The application must exist first: the base fetched below is the one it makes through
    // CreerBase.
    app = std::make_unique<ApplicationModele>();
    IndiceBaseCourante() = 0;
    base = dynamic_cast<TSupNetBase*>(BaseReseauParIndex(0));
    ASSERT_NE(base, nullptr);
}

void ModeleLoopback::charger(const loopback::Seed& seed)
{
    server = std::make_unique<loopback::Server>(seed);
    // Port 0 lets the system pick a free port, which server->port() gives to the client below.
    ASSERT_TRUE(server->listen(0));
    connexion = std::make_unique<nbtest::ConnexionLoopback>(*base);
    client = &connexion->client();
    // These two hooks surround each reading, so recharger closes the old base and marks the new
    // one as loaded without installing anything again.
    connexion->avantLecture = [this] { base->FermerBase(); };
    connexion->apresLecture = [this] {
        base->BaseLue = true;
        DefinirBaseChargee(true);
    };
    // Installed before the login, so that the model can already reach the client while the base
    // loads.
    DefinirClientRequetes([this](uint32_t requete, uint32_t valeur, uint32_t taille, const void* parametre,
                                 bool attente, void* reponse, uint32_t tailleReponse) {
        return client->RequeteSynchrone(requete, valeur, taille, parametre, attente, reponse, tailleReponse);
    });
    DefinirHorsModeExclusif([this] { return client->HorsModeExclusif(); });
    ASSERT_TRUE(connexion->seConnecter(server->port()));
    ASSERT_TRUE(connexion->charger());
}

void ModeleLoopback::recharger() { ASSERT_TRUE(connexion->charger()); }

void ModeleLoopback::TearDown()
{
    // The model's callbacks go first because they use `client`, which is owned by the connection
    // released below.
    DefinirHorsModeExclusif({});
    DefinirClientRequetes({});
    DefinirBaseChargee(false);
    client = nullptr;
    connexion.reset();
    // There is no server when the test never called charger.
    if (server)
        server->close();
    server.reset();
    app.reset();
    BaseUtilisateurs().Vider();
    ParametresClientServeur::Recharger();
    InitialiserGrille();
    ParametresParDefaut();
    ParametresBase().SetEnApplication(true);
    nbtest::Environnement::TearDown();
}

} // namespace qzmodele
