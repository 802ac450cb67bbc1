// The assignment screens' tests on the real road: the loopback data server
// in process with a small user base, a data client logged in as the
// supervisor through which the screens send their requests, and the
// messages kept instead of shown. The server's log is kept so that a test
// counts the requests it received.
//
// The user base (numbers in brackets):
//   plannings DEMO [1], ARCHIVE [2], BETA [3];
//   groups Administration [1] (administration), Saisie [2], Consultation [3];
//   users SPR [1], ABC [2] (administrator), INV [3], DUP [4], MAR [5]
//   (administrator), BOB [6] (administrator), ZOE [7];
//   DEMO: ABC in Administration, DUP, BOB and SPR in Saisie, INV in
//   Consultation; ARCHIVE: DUP in Saisie.
#pragma once

#include "localisation/Traduction.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/ClientDonnees.h"
#include "messaging/ParametresClientServeur.h"
#include "platform/MessageLoop.h"
#include "tests/shell/MessagesRetenus.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Modules.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qztest {

inline std::string TraducteurAffectations(std::string_view cle)
{
    return cle == "GroupeUtilisateursAdministration" ? "Administration" : "";
}

class AffectationsLoopback : public Modules<Couche::Messaging> {
protected:
    static loopback::Seed graine()
    {
        loopback::Seed s;
        std::string erreur;
        const bool ok = loopback::parseSeed("profile number=1 name=DEMO port=49300\n"
                                            "profile number=2 name=ARCHIVE port=49301\n"
                                            "profile number=3 name=BETA port=49302\n"
                                            "group number=1 name=Administration type=0\n"
                                            "group number=2 name=Saisie type=1\n"
                                            "group number=3 name=Consultation type=2\n"
                                            "user number=1 code=SPR password= display=Superviseur admin=1\n"
                                            "user number=2 code=ABC password=secret name=Alice admin=1\n"
                                            "user number=3 code=INV password= name=Invite\n"
                                            "user number=4 code=DUP password= name=Dupont\n"
                                            "user number=5 code=MAR password= name=Martin admin=1\n"
                                            "user number=6 code=BOB password= name=Bernard admin=1\n"
                                            "user number=7 code=ZOE password= name=Zola\n"
                                            "assignment number=1 profile=1 group=1 user=2\n"
                                            "assignment number=2 profile=1 group=2 user=4\n"
                                            "assignment number=3 profile=2 group=2 user=4\n"
                                            "assignment number=4 profile=1 group=3 user=3\n"
                                            "assignment number=5 profile=1 group=2 user=1\n"
                                            "assignment number=6 profile=1 group=2 user=6\n",
                                            s, erreur);
        EXPECT_TRUE(ok) << erreur;
        return s;
    }

    void SetUp() override
    {
        applicationWidgets();
        Modules::SetUp();
        ParametresClientServeur::Recharger();
        BaseUtilisateurs().Vider();
        traducteur_ = DefinirTraducteurCle(TraducteurAffectations);
        serveur = std::make_unique<loopback::Server>(graine());
        serveur->setLog([this](const std::string& s) { journal.push_back(s); });
        ASSERT_TRUE(serveur->listen(0));
        client = std::make_unique<TOlClientDonnees>();
        client->DefinirGenreApplication(GP_ServiceWeb);
        client->DefinirAdresseIpServeur("127.0.0.1");
        client->DefinirPortTcpServeur(std::to_string(serveur->port()));
        client->VersionLocale.Parties = {6, 0, 7, 2};
        bool hote = false, connecte = false;
        client->SurReceptionHostServeur = [&](TOlClient&, std::int32_t, const TypeEnvoiHostServeur&) {
            hote = true;
            return true;
        };
        client->SurReponseLogin = [&](std::int32_t, std::uint32_t, TypeStatutConnection, TypeResultatReponseLogin r) {
            connecte = r == LoginOk;
        };
        client->Activer();
        ASSERT_TRUE(attendreQue([&] { return hote; }));
        client->EnvoyerIdentification(client->IdentConnexion(), "SPR", "", "", "");
        ASSERT_TRUE(attendreQue([&] { return connecte; }));
        client->SurReceptionHostServeur = nullptr;
        client->SurReponseLogin = nullptr;
        ClientBaseUtilisateur::DefinirClientDonnees(client.get());
        BaseUtilisateurs().CodeUtilisateurConnecte = "SPR";
        ASSERT_TRUE(client->DemanderProfilsServeurs());
        ASSERT_TRUE(attendreQue([] { return BaseUtilisateurs().ProfilsServeurs.Nombre() == 3; }));
        ASSERT_EQ(BaseUtilisateurs().Affectations.Nombre(), 6u);
    }

    void TearDown() override
    {
        // A pop-up action left waiting runs now, while the test's objects live.
        QCoreApplication::processEvents();
        ClientBaseUtilisateur::DefinirClientDonnees(nullptr);
        client.reset();
        serveur->close();
        BaseUtilisateurs().Vider();
        DefinirTraducteurCle(traducteur_);
        ParametresClientServeur::Recharger();
        Modules::TearDown();
    }

    // The administration requests of that code the server received.
    int requetes(std::uint32_t code) const
    {
        const std::string motif = " <- 0x" + IntToHexTexte(code) + " ";
        int n = 0;
        for (const std::string& l : journal)
            n += l.find(motif) != std::string::npos;
        return n;
    }
    static std::string IntToHexTexte(std::uint32_t code)
    {
        static const char chiffres[] = "0123456789ABCDEF";
        std::string s;
        do {
            s.insert(s.begin(), chiffres[code & 15]);
            code >>= 4;
        } while (code);
        return s;
    }

    // The server's assignment of a user to a planning: its group, 0 when none.
    std::uint32_t groupeSurServeur(std::uint32_t profil, std::uint32_t utilisateur) const
    {
        for (const TypeAffectation& a : serveur->assignments())
            if (a.Profil == profil && a.Utilisateur == utilisateur)
                return a.Groupe;
        return 0;
    }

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

    MessagesRetenus messages;
    std::unique_ptr<loopback::Server> serveur;
    std::unique_ptr<TOlClientDonnees> client;
    std::vector<std::string> journal;

private:
    TypeTraducteurCle traducteur_ = nullptr;
};

} // namespace qztest
