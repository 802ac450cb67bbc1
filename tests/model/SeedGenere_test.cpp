// A generated seed on the real road: the loopback data server keeps it, the
// data client logs in and loads the base into the model, and each table
// holds the records the generator gave it.
#include "model/RegistreTables.h"
#include "model/SupNetBase.h"
#include "model/SupParametre.h"
#include "model/ServicesModele.h"

#include "dataclient/ApplicationNetlib.h"
#include "messaging/BaseUtilisateurs.h"
#include "messaging/ClientDonnees.h"
#include "messaging/ParametresClientServeur.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/SeedGenerator.h"
#include "tools/loopback/Server.h"

#include "../dataclient/Support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ApplicationModele : public TApplicationNetlib {
protected:
    std::unique_ptr<TNetBase> CreerBase() override { return CreerSupNetBase(); }
};

class SeedGenere : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        nbtest::Environnement::SetUp();
        ParametresClientServeur::Recharger();
        BaseUtilisateurs().Vider();
        ParametresBase().SetEnApplication(false);
        app = std::make_unique<ApplicationModele>();
        IndiceBaseCourante() = 0;
        base = dynamic_cast<TSupNetBase*>(BaseReseauParIndex(0));
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override
    {
        DefinirClientRequetes({});
        DefinirBaseChargee(false);
        client.reset();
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

    // Serves `seed` and loads its base through the data client as "ABC".
    void charger(const loopback::Seed& seed)
    {
        server = std::make_unique<loopback::Server>(seed);
        ASSERT_TRUE(server->listen(0));
        client = std::make_unique<TOlClientDonnees>();
        client->DefinirGenreApplication(GP_ServiceWeb);
        client->DefinirAdresseIpServeur("127.0.0.1");
        client->DefinirPortTcpServeur(std::to_string(server->port()));
        client->VersionLocale.Parties = {6, 0, 7, 2};
        client->SurReceptionHostServeur = [this](TOlClient&, std::int32_t, const TypeEnvoiHostServeur&) {
            hostRecu = true;
            return true;
        };
        client->SurReponseLogin = [this](std::int32_t, std::uint32_t, TypeStatutConnection,
                                         TypeResultatReponseLogin r) { login = r == LoginOk ? 1 : 2; };
        client->SurLireStream = [this](TOlClientServeur&, Stream& f, TypeGenreStream genre) {
            f.SetPosition(0);
            if (genre == StreamBase) {
                TResultat* r = base->ChargerFluxServeur(f);
                EXPECT_EQ(r, nullptr) << nbtest::Arbre(r);
                nbtest::Liberer(r);
                base->BaseLue = true;
                DefinirBaseChargee(true);
                chargee = true;
            }
        };
        DefinirClientRequetes([this](uint32_t requete, uint32_t valeur, uint32_t taille, const void* parametre,
                                     bool attente, void* reponse, uint32_t tailleReponse) {
            return client->RequeteSynchrone(requete, valeur, taille, parametre, attente, reponse, tailleReponse);
        });
        client->Activer();
        ASSERT_TRUE(qztest::attendreQue([this] { return hostRecu; }));
        client->EnvoyerIdentification(client->IdentConnexion(), "ABC", "", "", "secret");
        ASSERT_TRUE(qztest::attendreQue([this] { return login != 0; }));
        ASSERT_EQ(1, login);
        client->DemanderStream(StreamBase);
        ASSERT_TRUE(qztest::attendreQue([this] { return chargee; }));
    }

    std::unique_ptr<loopback::Server> server;
    std::unique_ptr<TOlClientDonnees> client;
    std::unique_ptr<ApplicationModele> app;
    TSupNetBase* base = nullptr;
    bool hostRecu = false;
    int login = 0;
    bool chargee = false;
};

TTableModele* uniteDe(const std::string& nom)
{
    for (const TEnregistrementTable& e : RegistreTables())
        if (e.Unite && nom == e.Nom)
            return &e.Unite();
    return nullptr;
}

} // namespace

TEST_F(SeedGenere, EachTableOfTheModelHoldsTheGeneratedRecords)
{
    const loopback::GeneratedSeed g = loopback::generateSeed({500, 19});
    loopback::Seed seed;
    std::string erreur;
    ASSERT_TRUE(loopback::parseSeed(g.text, seed, erreur)) << erreur;
    ASSERT_NO_FATAL_FAILURE(charger(seed));
    for (const loopback::GeneratedTable& t : g.tables) {
        TTableModele* unite = uniteDe(t.table);
        ASSERT_NE(unite, nullptr) << t.table << " has no unit";
        EXPECT_GT(t.records, 0u) << t.table;
        EXPECT_EQ(unite->Nombre(), t.records) << t.table;
    }
}
