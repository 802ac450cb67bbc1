// What a SOAP caller is told when the data server does not answer its
// change in time, or goes away while it holds it, on the whole road (zeep,
// the service, the loopback data server as processes): a fault that says
// the connection was lost and the outcome is unknown, a line in the
// service's log, then a new connection and a base loaded again, on which
// each change gets its own answer. The calls queued behind it are told
// they were not executed (a read: that the data could not be read); a
// change whose answer came while the base was found out of step gets that
// answer.
#include "messaging/ParametresClientServeur.h"
#include "platform/SettingsStore.h"
#include "tests/shell/RouteSvcW.h"
#include "tests/shell/SoapBrut.h"
#include "webservice/SvcWPrincipal.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace routesvcw;
using namespace soapbrut;

const char* const Publie = "Service web publi";
// The operation code of a subject's creation.
const char* const CreationMatiere = "0x800E0100";

class ReponsesServeurRoute : public RouteSvcW {
protected:
    // The service's time limit of its first request `code` to the data
    // server alone: every other exchange keeps the limit of its kind (five
    // minutes), however long a busy machine makes it.
    void limiterPremiereRequete(const char* code, int ms)
    {
        const fs::path d = dossier.path();
        platform::SettingsStore::setFolders((d / "u").string(), (d / "m").string());
        ASSERT_EQ(platform::SettingsStatus::Ok,
                  platform::SettingsStore::writeString(platform::SettingsScope::User,
                                                       ParametresClientServeur::CLE_REGISTRE, "Requete", code));
        ASSERT_EQ(platform::SettingsStatus::Ok,
                  platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                        ParametresClientServeur::CLE_REGISTRE, "DelaiRequete", ms));
        platform::SettingsStore::setFolders("", "");
    }

    // A setting of the web service (before it starts).
    void reglerServiceWeb(const std::string& nom, int valeur)
    {
        const fs::path d = dossier.path();
        platform::SettingsStore::setFolders((d / "u").string(), (d / "m").string());
        ASSERT_EQ(platform::SettingsStatus::Ok,
                  platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                        "Software\\Ostral Logiciels\\Quarzel\\Vozevod are", nom,
                                                        valeur));
        platform::SettingsStore::setFolders("", "");
    }

    // The data server with these test options, then the service once it has
    // published.
    void demarrerAvec(const QStringList& options)
    {
        serveur = demarrerDonnees(graineDemo(), QStringList{"--verbose"} + options);
        svc = std::make_unique<Processus>(env);
        svc->p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
        ASSERT_TRUE(svc->attendre(Publie, 1, qztest::DelaiGardeMs)) << svc->sortie;
    }

    static qztest::AppelSoap creer(const std::string& libelle, const std::string& code)
    {
        return appel("PortMatieres", "CreerMatiere", {paire("ALibelle", texte(libelle)), paire("ACode", texte(code))});
    }
};

} // namespace

// The first change is applied by the data server but answered only once
// the service's time limit has run out (the data server holds the answer
// until the service has given up on it, whatever the time that takes);
// the next change has its own answer.
TEST_F(ReponsesServeurRoute, UneReponseTardiveNEstJamaisPrisePourCelleDuChangementSuivant)
{
    ASSERT_NO_FATAL_FAILURE(limiterPremiereRequete(CreationMatiere, 2000));
    ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-commands", "--test-held-write", CreationMatiere}));

    const std::vector<std::string> r = lignesAppels("zeep", portHttp, {creer("Chant", "CHANT")});
    EXPECT_EQ(r[0], fauteTexte(TFicheSvcWPrincipal::TexteConnexionPerdue));
    // The log names the request and the SOAP operation.
    EXPECT_TRUE(svc->attendre(enUtf8("l'issue de la demande est inconnue."), 1, qztest::DelaiGardeMs)) << svc->sortie;
    EXPECT_NE(svc->sortie.find("(limite 2000 ms)"), std::string::npos) << svc->sortie;
    // The late answer, once the service gave up.
    serveur->p.write("answer-held\n");
    ASSERT_TRUE(serveur->attendre("late answer due", 1, qztest::DelaiGardeMs)) << serveur->sortie;
    EXPECT_NE(svc->sortie.find(enUtf8("Requ\xEAte 0x80")), std::string::npos) << svc->sortie;
    EXPECT_NE(svc->sortie.find(enUtf8("#CreerMatiere) : ") + enUtf8(TFicheSvcWPrincipal::TexteConnexionPerdue)),
              std::string::npos)
        << svc->sortie;

    // A new connection, the base loaded again: the next change has its own
    // answer, not the late one of the first.
    ASSERT_TRUE(svc->attendre(Publie, 2, qztest::DelaiGardeMs)) << svc->sortie;
    const std::vector<std::string> d = lignesAppels("zeep", portHttp, {creer("Danse", "DANSE")});
    ASSERT_EQ(d[0].find_first_not_of("0123456789"), std::string::npos) << d[0];
    const std::vector<std::string> l =
        lignesAppels("zeep", portHttp, {appel("PortMatieres", "LibelleMatiere", {paire("AMatiere", d[0])})});
    EXPECT_EQ(l[0], texte("Danse"));
    EXPECT_EQ(svc->p.state(), QProcess::Running) << svc->sortie;
}

// The data server goes away (killed) while it holds a change: the caller is
// told the connection was lost, then its connection closes; the service
// carries on.
TEST_F(ReponsesServeurRoute, LeServeurDisparaitPendantUnChangement)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-held-write", CreationMatiere}));
    QObject::connect(&serveur->p, &QProcess::readyRead, [this] {
        if (serveur->compter("is held") > 0 && serveur->p.state() == QProcess::Running)
            serveur->p.kill();
    });

    const std::vector<std::string> r = lignesAppels("zeep", portHttp, {creer("Chant", "CHANT")});
    EXPECT_EQ(r[0], fauteTexte(TFicheSvcWPrincipal::TexteConnexionPerdue));
    EXPECT_GE(serveur->compter("is held"), 1) << serveur->sortie;
    EXPECT_TRUE(svc->attendre(enUtf8("D\xE9" "connect\xE9 du serveur de donn\xE9" "es."), 1, qztest::DelaiGardeMs)) << svc->sortie;
    EXPECT_NE(svc->sortie.find(enUtf8("#CreerMatiere) : ") + enUtf8(TFicheSvcWPrincipal::TexteConnexionPerdue)),
              std::string::npos)
        << svc->sortie;
    EXPECT_EQ(svc->p.state(), QProcess::Running) << svc->sortie;
}

// The data server goes away while it holds a change, with calls queued
// behind it: the change may or may not have been made; the queued change
// was never sent (the server received one request), the queued reads read
// nothing; each fault is in the service's log.
TEST_F(ReponsesServeurRoute, LesAppelsEnAttenteDerriereUnChangementPerduNOntPasEteExecutes)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-held-write", CreationMatiere}));
    const int recues = serveur->compter("<- 0x70001 ");
    qztest::RawHttpClient changement(portHttp);
    ASSERT_TRUE(changement.send(
        postSoap("PortMatieres", "CreerMatiere", "<ALibelle>Chant</ALibelle><ACode>CHANT</ACode>")));
    ASSERT_TRUE(serveur->attendre("is held", 1, qztest::DelaiGardeMs)) << serveur->sortie;

    qztest::RawHttpClient suivant(portHttp), nombre(portHttp), version(portHttp);
    ASSERT_TRUE(suivant.send(
        postSoap("PortMatieres", "ModifierLibelleMatiere", "<AMatiere>2</AMatiere><ALibelle>Danse</ALibelle>")));
    ASSERT_TRUE(nombre.send(postSoap("PortMatieres", "NombreMatieres")));
    ASSERT_TRUE(version.send(postSoap("PortAdmin", "Version")));
    ASSERT_NO_FATAL_FAILURE(barriere(portHttp));
    serveur->p.kill();

    const std::pair<qztest::RawHttpClient*, const char*> attendus[] = {
        {&changement, TFicheSvcWPrincipal::TexteConnexionPerdue},
        {&suivant, TFicheSvcWPrincipal::TexteNonExecutee},
        {&nombre, TFicheSvcWPrincipal::TexteLectureImpossible},
        {&version, TFicheSvcWPrincipal::TexteLectureImpossible},
    };
    for (const auto& [client, texte] : attendus) {
        ASSERT_TRUE(client->waitClosed(qztest::DelaiGardeMs)) << texte;
        EXPECT_TRUE(client->received().starts_with("HTTP/1.1 200 OK")) << client->received();
        EXPECT_EQ(corps(client->received()), TFicheSvcWPrincipal::FauteDeSecours(texte)) << client->received();
    }
    serveur->p.waitForFinished(qztest::DelaiGardeMs);
    EXPECT_EQ(serveur->compter("<- 0x70001 ") - recues, 1) << "only the held change was sent";
    for (const std::string& ligne : {"#ModifierLibelleMatiere) : " + enUtf8(TFicheSvcWPrincipal::TexteNonExecutee),
                                    "#NombreMatieres) : " + enUtf8(TFicheSvcWPrincipal::TexteLectureImpossible),
                                    "#Version) : " + enUtf8(TFicheSvcWPrincipal::TexteLectureImpossible)})
        EXPECT_TRUE(svc->attendre(ligne, 1, qztest::DelaiGardeMs)) << ligne << "\n" << svc->sortie;

    // The data server back: the service publishes again.
    serveur = demarrerDonnees(graineDemo(), {"--verbose"});
    ASSERT_TRUE(svc->attendre(Publie, 2, qztest::DelaiGardeMs)) << svc->sortie;
    const std::vector<std::string> n = lignesAppels("zeep", portHttp, {appel("PortMatieres", "NombreMatieres")});
    EXPECT_TRUE(estCle(n[0])) << n[0];
}

// A pushed order the service refuses arrives while it waits for the answer
// of a change: the base is loaded again, but the change's answer came on
// the same connection and its caller gets it; the change is in the base
// published again.
TEST_F(ReponsesServeurRoute, UneReponseRecueQuandLaBaseEstRechargeeEstDonneeAuDemandeur)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvec({"--test-refused-order-during-write", "4000", CreationMatiere}));
    const std::vector<std::string> r = lignesAppels("zeep", portHttp, {creer("Chant", "CHANT")});
    EXPECT_TRUE(estCle(r[0])) << r[0] << "\n" << svc->sortie;
    EXPECT_EQ(serveur->compter("pushing a modification order of unknown kind 7"), 1) << serveur->sortie;
    EXPECT_EQ(svc->compter("La base ne correspond plus"), 1) << svc->sortie;

    ASSERT_TRUE(svc->attendre(Publie, 2, qztest::DelaiGardeMs)) << svc->sortie;
    const std::vector<std::string> a =
        lignesAppels("zeep", portHttp,
                     {appel("PortMatieres", "AccederMatiereParLibelleEtCode",
                            {paire("ALibelle", texte("Chant")), paire("ACode", texte("CHANT"))})});
    EXPECT_EQ(a[0], r[0]) << "the key given is that of the base loaded again";
}

// The data server goes away while readers and writers call in a loop, and
// while connections the service accepted hold no request yet, or part of
// one: every call the service takes up after it stopped is answered with
// the SOAP fault of its kind (a read: the data could not be read; a change
// never sent: not executed), never with the plain 500 of a service that
// is not connected (its credentials went with the loss). A call in the
// loop is answered as the service decided, or finds the service no longer
// listening.
TEST_F(ReponsesServeurRoute, ChaqueAppelPrisDansLaPerteDuServeurRecoitLaFauteDeSonGenre)
{
    // The requests of the connections held open are sent once the loss is
    // seen, however long that takes: their header has the longest time.
    ASSERT_NO_FATAL_FAILURE(reglerServiceWeb("DelaiEnteteMs", 60000));
    ASSERT_NO_FATAL_FAILURE(demarrerAvec({}));
    const std::string lecture = postSoap("PortMatieres", "NombreMatieres");
    const auto ecriture = [](const std::string& code) {
        return postSoap("PortMatieres", "CreerMatiere", "<ALibelle>" + code + "</ALibelle><ACode>" + code + "</ACode>");
    };
    const std::size_t finEnTeteLecture = lecture.find("\r\n\r\n") + 4;
    const std::size_t finEnTeteEcriture = ecriture("TENU").find("\r\n\r\n") + 4;

    // Connections the service accepted, that sent nothing, part of their
    // header, or their header and part of their body.
    const struct {
        const char* Nom;
        std::string Requete;
        std::size_t Avant;
        const char* Texte;
    } tenues[] = {
        {"une lecture, rien", lecture, 0, TFicheSvcWPrincipal::TexteLectureImpossible},
        {"une ecriture, rien", ecriture("TENU"), 0, TFicheSvcWPrincipal::TexteNonExecutee},
        {"une lecture, une partie de l'en-tete", lecture, 20, TFicheSvcWPrincipal::TexteLectureImpossible},
        {"une ecriture, une partie de l'en-tete", ecriture("TENU"), 20, TFicheSvcWPrincipal::TexteNonExecutee},
        {"une lecture, l'en-tete et une partie du corps", lecture, finEnTeteLecture + 10,
         TFicheSvcWPrincipal::TexteLectureImpossible},
        {"une ecriture, l'en-tete et une partie du corps", ecriture("TENU"), finEnTeteEcriture + 10,
         TFicheSvcWPrincipal::TexteNonExecutee},
    };
    std::vector<std::unique_ptr<qztest::RawHttpClient>> clients;
    for (const auto& t : tenues) {
        clients.push_back(std::make_unique<qztest::RawHttpClient>(portHttp));
        ASSERT_TRUE(clients.back()->send(t.Requete.substr(0, t.Avant))) << t.Nom;
    }
    ASSERT_NO_FATAL_FAILURE(barriere(portHttp));

    // Readers and writers in a loop, each call on a connection of its own;
    // the data server killed once each has had two calls answered, the
    // calls going on until the service has seen the loss.
    struct Appelant {
        bool Lecteur;
        std::unique_ptr<qztest::RawHttpClient> Http;
        int Appels = 0;
    };
    std::vector<Appelant> appelants;
    for (int i = 0; i < 6; ++i)
        appelants.push_back({i % 2 == 0, nullptr});
    std::vector<std::pair<bool, std::string>> reponses; // reader, what came
    const std::string deconnecte = enUtf8("D\xE9" "connect\xE9 du serveur de donn\xE9" "es.");
    int suivant = 0;
    const bool fini = qztest::pumpUntil([&] {
        const bool perte = svc->compter(deconnecte) > 0;
        bool enCours = false;
        for (Appelant& a : appelants) {
            if (a.Http) {
                a.Http->drain();
                if (!a.Http->ended()) {
                    enCours = true;
                    continue;
                }
                reponses.emplace_back(a.Lecteur, a.Http->received());
                a.Http.reset();
                ++a.Appels;
            }
            if (perte)
                continue;
            a.Http = std::make_unique<qztest::RawHttpClient>(portHttp);
            if (!a.Http->connected() || !a.Http->send(a.Lecteur ? lecture : ecriture("B" + std::to_string(suivant++))))
                a.Http->drain(); // refused, or reset: nothing came
            enCours = true;
        }
        if (serveur->p.state() == QProcess::Running &&
            std::all_of(appelants.begin(), appelants.end(), [](const Appelant& a) { return a.Appels >= 2; }))
            serveur->p.kill();
        return perte && !enCours;
    });
    ASSERT_TRUE(fini) << svc->sortie;

    // Every answer of the loop: the call's own, or the fault of its kind.
    int fautes = 0;
    for (const auto& [lecteur, recu] : reponses) {
        if (recu.empty())
            continue; // the service was no longer listening
        EXPECT_TRUE(recu.starts_with("HTTP/1.1 200 OK\r\n")) << recu;
        const std::string c = corps(recu);
        if (c.find("Fault>") == std::string::npos)
            continue;
        ++fautes;
        if (lecteur)
            EXPECT_EQ(c, TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteLectureImpossible));
        else
            EXPECT_TRUE(c == TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteNonExecutee) ||
                        c == TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteConnexionPerdue))
                << c;
    }

    // The connections held open: their requests, sent now, each get the
    // fault of their kind.
    for (std::size_t i = 0; i < std::size(tenues); ++i) {
        SCOPED_TRACE(tenues[i].Nom);
        ASSERT_TRUE(clients[i]->send(tenues[i].Requete.substr(tenues[i].Avant)));
        ASSERT_TRUE(clients[i]->waitClosed());
        EXPECT_TRUE(clients[i]->received().starts_with("HTTP/1.1 200 OK\r\n")) << clients[i]->received();
        EXPECT_EQ(corps(clients[i]->received()), TFicheSvcWPrincipal::FauteDeSecours(tenues[i].Texte));
    }
    EXPECT_EQ(svc->compter("500 pour"), 0) << svc->sortie;
    EXPECT_EQ(svc->p.state(), QProcess::Running) << svc->sortie;
    std::cout << "[ mesure ] " << reponses.size() << " appels dans la boucle, " << fautes << " fautes" << std::endl;
}
