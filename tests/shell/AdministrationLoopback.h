// The administration screens on the real road: the loopback data server in
// process serves a seed of users, groups and plannings; a data client logs
// in, receives the user tables and the server profiles, and the user
// administration requests go through it. The user-interface service keeps
// the messages instead of showing them.
#pragma once

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/ClientDonnees.h"
#include "messaging/ParametresClientServeur.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qztest {

class AdministrationLoopback : public ::testing::Test {
protected:
    void TearDown() override
    {
        ClientBaseUtilisateur::DefinirClientDonnees(nullptr);
        client.reset();
        if (server)
            server->close();
        server.reset();
        BaseUtilisateurs().Vider();
        ParametresClientServeur::Recharger();
    }

    // Serves the seed (seed syntax) and logs in as `code`.
    void demarrer(const std::string& graine, const std::string& code, const std::string& motDePasse)
    {
        applicationWidgets();
        ParametresClientServeur::Recharger();
        BaseUtilisateurs().Vider();
        loopback::Seed s;
        std::string erreur;
        ASSERT_TRUE(loopback::parseSeed(graine, s, erreur)) << erreur;
        server = std::make_unique<loopback::Server>(s);
        ASSERT_TRUE(server->listen(0));
        client = std::make_unique<TOlClientDonnees>();
        client->DefinirGenreApplication(GP_ServiceWeb);
        client->DefinirAdresseIpServeur("127.0.0.1");
        client->DefinirPortTcpServeur(std::to_string(server->port()));
        client->VersionLocale.Parties = {6, 0, 7, 2};
        bool hote = false;
        int login = 0;
        client->SurReceptionHostServeur = [&hote](TOlClient&, std::int32_t, const TypeEnvoiHostServeur&) {
            hote = true;
            return true;
        };
        client->SurReponseLogin = [&login](std::int32_t, std::uint32_t, TypeStatutConnection,
                                           TypeResultatReponseLogin r) { login = r == LoginOk ? 1 : 2; };
        client->Activer();
        ASSERT_TRUE(attendreQue([&] { return hote; }));
        client->EnvoyerIdentification(client->IdentConnexion(), code, "", "", motDePasse);
        ASSERT_TRUE(attendreQue([&] { return login != 0; }));
        ASSERT_EQ(1, login);
        client->SurReceptionHostServeur = nullptr;
        client->SurReponseLogin = nullptr;
        ClientBaseUtilisateur::DefinirClientDonnees(client.get());
        ASSERT_TRUE(client->DemanderProfilsServeurs());
        ASSERT_TRUE(BaseUtilisateurs().TrouverUtilisateurParCode(code));
    }

    // The administration messages the server received with that code.
    int recus(std::uint32_t code) const
    {
        int n = 0;
        for (const auto& r : server->administrationLog())
            n += r.code == code;
        return n;
    }

    std::unique_ptr<loopback::Server> server;
    std::unique_ptr<TOlClientDonnees> client;
    MessagesRetenus messages;
};

} // namespace qztest
