// The administration frames on the real road: the loopback data server in
// process, the data client logged in as "ABC" with the user base loaded, the
// user administration's requests going through that client, and the test
// making the "logged-in" user current before it builds a frame (as the main
// window does). Messages are kept, not shown; questions are answered by
// ReponseQuestion.
//
// In-place entries are answered by Saisies: each entry field that opens
// gets the next text and Return.
#pragma once

#include "../model/ModeleLoopback.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "runtime/InterfaceUtilisateur.h"
#include "tests/shell/Saisies.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/TestSupport.h"
#include "ui/ChampsSaisie.h"

#include <QTest>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>
#include "messaging/ClientDonnees.h"
#include "messaging/ParametresClientServeur.h"
#include "tests/shell/MessagesRetenus.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"
#include <gtest/gtest.h>
#include <memory>

namespace qzadmin {

struct Messages : TInterfaceSansFenetre {
    std::vector<std::string> Textes;
    int ReponseQuestion = mrYes;
    IInterfaceUtilisateur* precedent = nullptr;
    Messages() { precedent = InstallerInterfaceUtilisateur(this); }
    ~Messages() override { InstallerInterfaceUtilisateur(precedent); }
    int AfficherMessage(bool, const std::string& texte, const std::string&, TypeGenreMessage,
                        TypeBoutonsMessage boutons, TFenetre, bool) override
    {
        Textes.push_back(texte);
        return (boutons & MDBYes) ? ReponseQuestion : mrOk;
    }
};

using qztest::Saisies;

class AdministrationLoopback : public qzmodele::ModeleLoopback {
protected:
    void SetUp() override
    {
        qztest::applicationWidgets();
        ModeleLoopback::SetUp();
        loopback::Seed graine = qzmodele::graineDuTest();
        for (auto [numero, code, motDePasse, nom] :
             {std::tuple<std::uint32_t, const char*, const char*, const char*>{3, "INV", "", "Invit\xE9"},
              {4, "DUP", "x", "Dominique U."}}) {
            loopback::SeedUser u;
            u.number = numero;
            u.code = code;
            u.password = motDePasse;
            u.display = nom;
            graine.users.push_back(u);
        }
        // DUP is assigned to the demo planning with the group "Saisie".
        TypeAffectation a;
        a.Numero = 2;
        a.Profil = 1;
        a.Groupe = 2;
        a.Utilisateur = 4;
        a.Recu = true;
        graine.assignments.push_back(a);
        ASSERT_NO_FATAL_FAILURE(charger(graine));
        ClientBaseUtilisateur::DefinirClientDonnees(client);
        // The plannings, as the program asks them after the connection.
        client->DemanderProfilsServeurs();
        ASSERT_TRUE(qztest::attendreQue([] { return BaseUtilisateurs().ProfilsServeurs.Nombre() > 0; }));
        server->clearRequestLog();
    }
    void TearDown() override
    {
        ClientBaseUtilisateur::DefinirClientDonnees(nullptr);
        ModeleLoopback::TearDown();
    }
    // How many requests of that code the server received.
    std::size_t requetes(std::uint32_t code) const
    {
        std::size_t n = 0;
        for (const auto& r : server->requestLog())
            n += r.code == code;
        return n;
    }
    const TypeUtilisateur* utilisateurServeur(const std::string& code) const
    {
        for (const auto& u : server->users())
            if (u.Code == code)
                return &u;
        return nullptr;
    }
    const TypeGroupeUtilisateurs* groupeServeur(const std::string& nom) const
    {
        for (const auto& g : server->groups())
            if (g.Nom == nom)
                return &g;
        return nullptr;
    }
    static void Connecter(const std::string& code) { ASSERT_TRUE(BaseUtilisateurs().TrouverUtilisateurParCode(code)); }

    Messages messages;
};

} // namespace qzadmin

// The administration screens on the real road: the loopback data server in
// process serves a seed of users, groups and plannings; a data client logs
// in, receives the user tables and the server profiles, and the user
// administration requests go through it. The user-interface service keeps
// the messages instead of showing them.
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
