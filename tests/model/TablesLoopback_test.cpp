// The tables on the real road: the data client logs in to the loopback data
// server in process, loads its base into the model, and the model's changes
// travel as requests, come back as pushed orders and land in the tables;
// in exclusive mode granted by the server nothing is sent.
#include "model/SupCivilite.h"
#include "model/SupJoursOuvres.h"
#include "model/SupLieu.h"
#include "model/SupNetBase.h"
#include "model/SupParametre.h"
#include "model/ServicesModele.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/CodesTraitement.h"
#include "messaging/ClientDonnees.h"
#include "messaging/ParametresClientServeur.h"
#include "messaging/BaseUtilisateurs.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"

#include "../dataclient/Support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class ApplicationModele : public TApplicationNetlib {
protected:
    std::unique_ptr<TNetBase> CreerBase() override { return CreerSupNetBase(); }
};

class TablesLoopback : public nbtest::Environnement {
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
        ASSERT_TRUE(server.listen(0));
        client = std::make_unique<TOlClientDonnees>();
        client->DefinirGenreApplication(GP_ServiceWeb);
        client->DefinirAdresseIpServeur("127.0.0.1");
        client->DefinirPortTcpServeur(std::to_string(server.port()));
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
                nbtest::Liberer(base->ChargerFluxServeur(f));
                base->BaseLue = true;
                DefinirBaseChargee(true);
                client->DemanderStream(StreamInfosUtilisateur);
            } else {
                nbtest::Liberer(base->LireInfosUtilisateurDansStream(f));
                chargee = true;
            }
        };
        client->TraiterOrdreModif = [](TOlClient&, const std::uint8_t* p, std::uint32_t n) {
            const TResultatOrdreModif r = AppliquerOrdreModif(p, n);
            EXPECT_FALSE(r.Refuse()) << r.Texte();
        };
        DefinirClientRequetes([this](uint32_t requete, uint32_t valeur, uint32_t taille, const void* parametre,
                                     bool attente, void* reponse, uint32_t tailleReponse) {
            return client->RequeteSynchrone(requete, valeur, taille, parametre, attente, reponse, tailleReponse);
        });
        DefinirHorsModeExclusif([this] { return client->HorsModeExclusif(); });

        client->Activer();
        ASSERT_TRUE(qztest::attendreQue([this] { return hostRecu; }));
        client->EnvoyerIdentification(client->IdentConnexion(), "ABC", "", "", "secret");
        ASSERT_TRUE(qztest::attendreQue([this] { return login != 0; }));
        ASSERT_EQ(1, login);
        client->DemanderStream(StreamBase);
        ASSERT_TRUE(qztest::attendreQue([this] { return chargee; }));
    }
    void TearDown() override
    {
        DefinirHorsModeExclusif({});
        DefinirClientRequetes({});
        DefinirBaseChargee(false);
        client.reset();
        server.close();
        app.reset();
        BaseUtilisateurs().Vider();
        ParametresClientServeur::Recharger();
        InitialiserGrille();
        ParametresParDefaut();
        ParametresBase().SetEnApplication(true);
        nbtest::Environnement::TearDown();
    }

    loopback::Server server;
    std::unique_ptr<TOlClientDonnees> client;
    std::unique_ptr<ApplicationModele> app;
    TSupNetBase* base = nullptr;
    bool hostRecu = false;
    int login = 0;
    bool chargee = false;
};

} // namespace

TEST_F(TablesLoopback, ChangesTravelThroughTheServerAndExclusiveModeSendsNothing)
{
    // The sample's places came with the base.
    ASSERT_EQ(TableLieu().Nombre(), 2u);
    ASSERT_TRUE(SelectionnerLieu(72));
    EXPECT_EQ(NomLieuCourant(), "Nantes");

    // A creation: the request, the order back before the answer, the answer's
    // identifier selected.
    server.clearRequestLog();
    ASSERT_TRUE(CreerCivilite("Mme"));
    EXPECT_EQ(TableCivilite().IdentifiantCourant(), 6);
    EXPECT_EQ(LireChaineCourte(&static_cast<TypeCivilite*>(TableCivilite().Travail())->Titre, 5), "Mme");
    ASSERT_EQ(server.requestLog().size(), 1u);
    EXPECT_EQ(server.requestLog()[0].code, CM_CREER_CIVILITE);
    EXPECT_EQ(server.requestLog()[0].size, 6u);
    ASSERT_NE(server.store().find(0, 6), nullptr);

    ASSERT_TRUE(CreerLieu("Lyon"));
    EXPECT_EQ(TableLieu().IdentifiantCourant(), 108);
    EXPECT_EQ(TableLieu().Nombre(), 3u);
    EXPECT_FALSE(CreerLieu("LYON")) << "the server refuses the name taken";
    EXPECT_EQ(TableLieu().Nombre(), 3u);

    // Exclusive mode granted by the server: the model changes its own table
    // and sends nothing.
    ASSERT_TRUE(server.grantExclusiveMode(client->IdentConnexion()));
    ASSERT_TRUE(qztest::attendreQue([this] { return !client->HorsModeExclusif(); }));
    server.clearRequestLog();
    ASSERT_TRUE(CreerCivilite("M."));
    EXPECT_EQ(TableCivilite().IdentifiantCourant(), 0) << "a local record";
    EXPECT_EQ(TableCivilite().Nombre(), 2u);
    EXPECT_TRUE(server.requestLog().empty()) << "nothing sent";
    EXPECT_EQ(server.store().records(0).size(), 1u);
}
