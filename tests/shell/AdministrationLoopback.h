// The administration screens on the real road: the loopback data server in
// process serves a seed of users, groups and plannings; a data client logs
// in, receives the user tables and the server profiles, and the user
// administration requests go through it. The user-interface service keeps
// the messages instead of showing them; questions get
// messages.ReponseQuestion when it is set.
//
// In-place entries are answered by Saisies (tests/shell/Saisies.h): each
// entry field that opens gets the next text and Return.
#pragma once

#include "localisation/Traduction.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "messaging/ClientDonnees.h"
#include "messaging/ParametresClientServeur.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/shell/Saisies.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Modules.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

namespace qztest {

class AdministrationLoopback : public Modules<Couche::Messaging> {
protected:
    void SetUp() override
    {
        applicationWidgets();
        Modules::SetUp();
        ParametresClientServeur::Recharger();
        BaseUtilisateurs().Vider();
    }

    void TearDown() override
    {
        // A pop-up action left waiting runs now, while the test's objects live.
        QCoreApplication::processEvents();
        ClientBaseUtilisateur::DefinirClientDonnees(nullptr);
        client.reset();
        if (server)
            server->close();
        server.reset();
        BaseUtilisateurs().Vider();
        ParametresClientServeur::Recharger();
        Modules::TearDown();
    }

    // Serves the seed, logs in as `code` and receives the server profiles.
    void demarrer(const loopback::Seed& graine, const std::string& code, const std::string& motDePasse)
    {
        server = std::make_unique<loopback::Server>(graine);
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
    // The same with the seed in seed syntax.
    void demarrer(const std::string& graine, const std::string& code, const std::string& motDePasse)
    {
        loopback::Seed s;
        std::string erreur;
        ASSERT_TRUE(loopback::parseSeed(graine, s, erreur)) << erreur;
        demarrer(s, code, motDePasse);
    }

    // How many requests of that code the server received since the start
    // or the last clearing of its log.
    int requetes(std::uint32_t code) const
    {
        int n = 0;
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
    // The server's assignment of a user to a planning: its group, 0 when none.
    std::uint32_t groupeSurServeur(std::uint32_t profil, std::uint32_t utilisateur) const
    {
        for (const TypeAffectation& a : server->assignments())
            if (a.Profil == profil && a.Utilisateur == utilisateur)
                return a.Groupe;
        return 0;
    }
    // Makes that user current, as the main window does before it builds a frame.
    static void Connecter(const std::string& code) { ASSERT_TRUE(BaseUtilisateurs().TrouverUtilisateurParCode(code)); }

    // Runs `agir` on the modal pop-up of that class from the first pass of
    // its modal loop (the action closes it); nothing when no such pop-up
    // opened. Counts the pop-ups met.
    template <class Fenetre>
    void quandModale(std::function<void(Fenetre&)> agir)
    {
        QTimer::singleShot(0, [this, agir] {
            if (auto* f = qobject_cast<Fenetre*>(QApplication::activeModalWidget())) {
                ++modales;
                agir(*f);
            }
        });
    }
    int modales = 0;

    std::unique_ptr<loopback::Server> server;
    std::unique_ptr<TOlClientDonnees> client;
    MessagesRetenus messages;
};

// The demo base's users and plannings with two more users, INV (the guest,
// no password) and DUP, who is assigned to the demo planning with the group
// "Saisie"; logged in as "ABC", the request log cleared. Questions are
// answered "yes" unless a test says otherwise.
class AdministrationDemo : public AdministrationLoopback {
protected:
    void SetUp() override
    {
        AdministrationLoopback::SetUp();
        messages.ReponseQuestion = mrYes;
        loopback::Seed graine = loopback::demoSeed();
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
        TypeAffectation a;
        a.Numero = 2;
        a.Profil = 1;
        a.Groupe = 2;
        a.Utilisateur = 4;
        a.Recu = true;
        graine.assignments.push_back(a);
        ASSERT_NO_FATAL_FAILURE(demarrer(graine, "ABC", "SECRET"));
        server->clearRequestLog();
    }
};

// The assignment screens' user base (numbers in brackets), logged in as the
// supervisor, "Administration" the administration group's name:
//   plannings DEMO [1], ARCHIVE [2], BETA [3];
//   groups Administration [1] (administration), Saisie [2], Consultation [3];
//   users SPR [1], ABC [2] (administrator), INV [3], DUP [4], MAR [5]
//   (administrator), BOB [6] (administrator), ZOE [7];
//   DEMO: ABC in Administration, DUP, BOB and SPR in Saisie, INV in
//   Consultation; ARCHIVE: DUP in Saisie.
inline std::string TraducteurAffectations(std::string_view cle)
{
    return cle == "GroupeUtilisateursAdministration" ? "Administration" : "";
}

class AffectationsLoopback : public AdministrationLoopback {
protected:
    void SetUp() override
    {
        AdministrationLoopback::SetUp();
        traducteur_ = DefinirTraducteurCle(TraducteurAffectations);
        ASSERT_NO_FATAL_FAILURE(demarrer("profile number=1 name=DEMO port=49300\n"
                                         "profile number=2 name=ARCHIVE port=49301\n"
                                         "profile number=3 name=BETA port=49302\n"
                                         "group number=1 name=Administration type=0\n"
                                         "group number=2 name=Saisie type=1\n"
                                         "group number=3 name=Consultation type=2\n"
                                         "user number=1 code=SPR password= display=Superviseur admin=1\n"
                                         "user number=2 code=ABC password=SECRET display=Alice admin=1\n"
                                         "user number=3 code=INV password= display=Invite\n"
                                         "user number=4 code=DUP password= display=Dupont\n"
                                         "user number=5 code=MAR password= display=Martin admin=1\n"
                                         "user number=6 code=BOB password= display=Bernard admin=1\n"
                                         "user number=7 code=ZOE password= display=Zola\n"
                                         "assignment number=1 profile=1 group=1 user=2\n"
                                         "assignment number=2 profile=1 group=2 user=4\n"
                                         "assignment number=3 profile=2 group=2 user=4\n"
                                         "assignment number=4 profile=1 group=3 user=3\n"
                                         "assignment number=5 profile=1 group=2 user=1\n"
                                         "assignment number=6 profile=1 group=2 user=6\n",
                                         "SPR", ""));
        BaseUtilisateurs().CodeUtilisateurConnecte = "SPR";
        ASSERT_TRUE(attendreQue([] { return BaseUtilisateurs().ProfilsServeurs.Nombre() == 3; }));
        ASSERT_EQ(BaseUtilisateurs().Affectations.Nombre(), 6u);
    }

    void TearDown() override
    {
        QCoreApplication::processEvents();
        DefinirTraducteurCle(traducteur_);
        AdministrationLoopback::TearDown();
    }

private:
    TypeTraducteurCle traducteur_ = nullptr;
};

} // namespace qztest
