// Writes sent while the service's base is not the one the data server has,
// on the whole road (raw SOAP calls, the service and the loopback data
// server as processes): every kind of write (a creation, a change, a
// deletion, a placement, a set operation) in every such window (another
// client's exclusive mode ended with its changes kept, the base read again
// with the base-closing signal's answer or the end of the base stream
// held back; a pushed order the service refuses arriving during that
// reload; the connection lost during it). Each call is answered as the
// data server decided: done, with the key it gave, when it was sent once
// the base was read; "not executed, may be sent again" when it was never
// sent. What the caller is told is what the server's base holds (read by
// a second data client) and what the service's base holds once loaded.
#include "messaging/Octets.h"
#include "platform/SettingsStore.h"
#include "tests/shell/RouteSvcW.h"
#include "tests/shell/SoapBrut.h"
#include "webservice/SvcWPrincipal.h"

#include <map>

namespace {

using namespace routesvcw;
using namespace soapbrut;

const char* const Publication = "Service web publi";
// Tuesday 08h30 as a course's place.
const char* const MardiMatin = "1.3541666666666667";

// The subjects of the server's base (a second data client's copy): code -> label.
std::map<std::string, std::string> matieresServeur(qztest::SondeDonnees& sonde)
{
    std::map<std::string, std::string> m;
    const auto lus = sonde.lister(".MAT");
    EXPECT_TRUE(lus) << sonde.journal();
    if (!lus)
        return m;
    for (const qztest::EnregistrementSonde& e : *lus) {
        std::vector<std::uint8_t> r;
        for (std::size_t i = 0; i + 1 < e.reseau.size(); i += 2)
            r.push_back(static_cast<std::uint8_t>(std::stoi(e.reseau.substr(i, 2), nullptr, 16)));
        if (r.size() >= 129)
            m[LireChaineCourte(r.data(), std::size_t{16})] = LireChaineCourte(r.data() + 98, std::size_t{30});
    }
    return m;
}

// A window in which the service's base is not the server's, and how the
// test opens and closes it through the loopback's commands.
struct FenetreRechargement {
    const char* nom;
    QStringList options;    // the loopback's switches
    const char* retenu;     // the loopback's line once the reload is held
    // The commands sent once the calls wait, in order; the n-th
    // "answer-held" once the loopback holds for the n-th time.
    std::vector<std::string> commandes;
    bool executes;          // the calls are sent once the base is read
    const char* faute;      // otherwise, the fault each gets
    int publications;       // "Service web publi" lines at the end
    // The service's DiffererTraitementSoap: off, each call would be
    // processed as soon as its body is read, were the calls not held.
    bool differer = true;
};

class RechargementRoute : public RouteSvcW {
protected:
    void commande(const std::string& c)
    {
        serveur->p.write((c + "\n").c_str());
        serveur->p.waitForBytesWritten(qztest::DelaiGardeMs);
    }
};

} // namespace

TEST_F(RechargementRoute, ChaqueEcritureDUneFenetreDeRechargementEstRepondueCommeLeServeurLaDecidee)
{
    const FenetreRechargement fenetres[] = {
        {"validated release, base-closing answer held", {"--test-late-base-closing", "-1"},
         "base-closing answer held (test)", {"answer-held"}, true, nullptr, 1},
        {"validated release, end of the base stream held", {"--test-late-reload-stream", "-1"},
         "last block of the base stream held (test)", {"answer-held"}, true, nullptr, 1},
        {"validated release, base-closing answer held, calls processed as they come",
         {"--test-late-base-closing", "-1"}, "base-closing answer held (test)", {"answer-held"}, true, nullptr, 1,
         false},
        {"a refused order during the reload", {"--test-late-base-closing", "-1"}, "base-closing answer held (test)",
         {"refused-order", "answer-held", "answer-held"}, false, TFicheSvcWPrincipal::TexteBaseRechargeeNonExecutee, 2},
        {"the connection lost during the reload", {"--test-late-base-closing", "-1"},
         "base-closing answer held (test)", {"close-connections"}, false, TFicheSvcWPrincipal::TexteNonExecutee, 2},
    };
    for (const FenetreRechargement& f : fenetres) {
        SCOPED_TRACE(f.nom);
        sonde.arreter();
        svc.reset();
        serveur.reset();
        serveur = demarrerDonnees(graineDemo(), QStringList{"--verbose", "--test-commands"} + f.options);
        platform::SettingsStore::setFolders((dossier.path() / "u").string(), (dossier.path() / "m").string());
        ASSERT_EQ(platform::SettingsStatus::Ok,
                  platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                        "Software\\Ostral Logiciels\\Quarzel\\Vozevod are",
                                                        "DiffererTraitementSoap", f.differer ? 1 : 0));
        platform::SettingsStore::setFolders("", "");
        svc = std::make_unique<Processus>(env);
        svc->p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
        ASSERT_TRUE(svc->attendre(Publication, 1, qztest::DelaiGardeMs)) << svc->sortie;

        // What the writes work on, made the ordinary way.
        const std::vector<std::string> k = lignesAppels(
            "zeep", portHttp,
            {appel("PortMatieres", "CreerMatiere", {paire("ALibelle", texte("Avant")), paire("ACode", texte("AVT"))}),
             appel("PortMatieres", "CreerMatiere", {paire("ALibelle", texte("Ote")), paire("ACode", texte("OTE"))}),
             appel("PortMatieres", "CreerMatiere", {paire("ALibelle", texte("Lot 1")), paire("ACode", texte("LT1"))}),
             appel("PortMatieres", "CreerMatiere", {paire("ALibelle", texte("Lot 2")), paire("ACode", texte("LT2"))})});
        for (const std::string& cle : k)
            ASSERT_TRUE(estCle(cle)) << cle;
        const std::string cours =
            lignesAppels("zeep", portHttp,
                         {appel("PortCours", "CreerCours", {paire("AMatiere", k[0]), paire("ADuree", "0.0625")})})[0];
        ASSERT_TRUE(estCle(cours)) << cours;

        // Another client's exclusive mode ends with its changes kept: the
        // service reads the base again, and the loopback holds it there.
        const int envoyees = serveur->compter("<- 0x70001 ");
        commande("release-validated");
        ASSERT_TRUE(svc->attendre(enUtf8("Fin du mode exclusif : la base est recharg\xE9" "e."), 1,
                                  qztest::DelaiGardeMs))
            << svc->sortie;
        ASSERT_TRUE(serveur->attendre(f.retenu, 1, qztest::DelaiGardeMs)) << serveur->sortie;

        // Every kind of write, at once.
        const struct {
            const char* port;
            const char* operation;
            std::string parametres;
        } ecritures[] = {
            {"PortMatieres", "CreerMatiere", "<ALibelle>Pendant</ALibelle><ACode>PDT</ACode>"},
            {"PortMatieres", "ModifierLibelleMatiere", "<AMatiere>" + k[0] + "</AMatiere><ALibelle>Apres</ALibelle>"},
            {"PortMatieres", "SupprimerMatiere", "<AMatiere>" + k[1] + "</AMatiere>"},
            {"PortCours", "ModifierPlaceCours", "<ACours>" + cours + "</ACours><APlace>" + MardiMatin + "</APlace>"},
            {"PortMatieres", "SupprimerTableauDeMatieres",
             "<ATableau><item>" + k[2] + "</item><item>" + k[3] + "</item></ATableau>"},
        };
        std::vector<std::unique_ptr<qztest::RawHttpClient>> clients;
        for (const auto& e : ecritures) {
            clients.push_back(std::make_unique<qztest::RawHttpClient>(portHttp));
            ASSERT_TRUE(clients.back()->send(postSoap(e.port, e.operation, e.parametres))) << e.operation;
        }
        ASSERT_NO_FATAL_FAILURE(barriere(portHttp));
        serveur->lireSortie();
        EXPECT_EQ(serveur->compter("<- 0x70001 "), envoyees) << "the calls wait for the base";

        // What the loopback holds is answered only once it holds it again.
        int liberes = 0;
        for (const std::string& c : f.commandes) {
            if (c == "answer-held") {
                ASSERT_TRUE(serveur->attendre(f.retenu, ++liberes, qztest::DelaiGardeMs)) << serveur->sortie;
            }
            commande(c);
        }

        std::string pendant;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            SCOPED_TRACE(ecritures[i].operation);
            ASSERT_TRUE(clients[i]->waitClosed(qztest::DelaiGardeMs));
            const std::string reponse = corps(clients[i]->received());
            if (f.executes) {
                EXPECT_EQ(reponse.find("Fault"), std::string::npos) << reponse;
                if (i == 0)
                    pendant = valeurRetour(reponse);
            } else {
                EXPECT_EQ(reponse, TFicheSvcWPrincipal::FauteDeSecours(f.faute));
            }
        }
        if (f.executes) {
            ASSERT_TRUE(estCle(pendant)) << "the key the server gave";
        }

        // The service's base, once loaded: what each caller was told.
        ASSERT_TRUE(svc->attendre(Publication, f.publications, qztest::DelaiGardeMs)) << svc->sortie;
        if (f.faute == TFicheSvcWPrincipal::TexteNonExecutee) {
            // The loss, one line; the held calls released with it, none
            // gone meanwhile.
            EXPECT_EQ(svc->compter(enUtf8("D\xE9" "connect\xE9 du serveur de donn\xE9" "es.")), 1) << svc->sortie;
            EXPECT_EQ(svc->compter(enUtf8("La connexion a \xE9t\xE9 interrompue par le serveur.")), 0) << svc->sortie;
            EXPECT_EQ(svc->compter(enUtf8("HTTP : appels lib\xE9r\xE9s \xE0 l'arr\xEAt du serveur : " +
                                          std::to_string(clients.size()) + " retenus pendant ")),
                      1)
                << svc->sortie;
            EXPECT_EQ(svc->compter(enUtf8(" abandonn\xE9s par leur client")), 0) << svc->sortie;
        }
        ASSERT_TRUE(svc->attendre(enUtf8(f.executes ? "le service web reprend les appels" : "Base charg\xE9" "e"),
                                  f.executes ? 1 : 2, qztest::DelaiGardeMs))
            << svc->sortie;
        const std::vector<std::string> v = lignesAppels(
            "zeep", portHttp,
            {appel("PortMatieres", "AccederMatiereParLibelleEtCode",
                   {paire("ALibelle", texte("Pendant")), paire("ACode", texte("PDT"))}),
             appel("PortMatieres", "LibelleMatiere", {paire("AMatiere", k[0])}),
             appel("PortCours", "PlaceCours", {paire("ACours", cours)})});
        if (f.executes) {
            EXPECT_EQ(v[0], pendant) << "the key given is that of the base loaded";
            EXPECT_EQ(v[1], texte("Apres"));
            EXPECT_EQ(v[2], MardiMatin);
        } else {
            EXPECT_TRUE(v[0].starts_with("{\"fault")) << v[0];
            EXPECT_EQ(v[1], texte("Avant"));
            EXPECT_NE(v[2], MardiMatin);
        }

        // The server's base.
        ASSERT_NO_FATAL_FAILURE(demarrerSonde());
        const auto m = matieresServeur(sonde);
        EXPECT_EQ(m.count("PDT"), f.executes ? 1u : 0u);
        EXPECT_EQ(m.count("AVT") ? m.at("AVT") : std::string(), f.executes ? "Apres" : "Avant");
        for (const char* supprimee : {"OTE", "LT1", "LT2"})
            EXPECT_EQ(m.count(supprimee), f.executes ? 0u : 1u) << supprimee;
        EXPECT_EQ(svc->p.state(), QProcess::Running) << svc->sortie;
    }
}

// A write held while the base is read again, whose caller gives up waiting
// (closes its connection, as a client whose own time limit is shorter than
// the reading does), is not run once the base is read: the data server
// receives nothing for it and the log says it was dropped; the write of a
// caller that waits is run and answered. The log says when the calls
// start to be held and when they are released.
TEST_F(RechargementRoute, UneEcritureRetenueDontLAppelantEstPartiNEstPasExecutee)
{
    serveur = demarrerDonnees(graineDemo(),
                              QStringList{"--verbose", "--test-commands", "--test-late-base-closing", "-1"});
    svc = std::make_unique<Processus>(env);
    svc->p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
    ASSERT_TRUE(svc->attendre(Publication, 1, qztest::DelaiGardeMs)) << svc->sortie;

    // The loopback's line of a subject's creation (the request and its
    // size: the reads of a reload are requests too), from one made the
    // ordinary way.
    const int avant = serveur->requetes();
    {
        qztest::RawHttpClient une(portHttp);
        ASSERT_TRUE(une.send(postSoap("PortMatieres", "CreerMatiere", "<ALibelle>Une</ALibelle><ACode>UNE</ACode>")));
        ASSERT_TRUE(une.waitClosed(qztest::DelaiGardeMs));
        ASSERT_TRUE(estCle(valeurRetour(corps(une.received())))) << une.received();
    }
    ASSERT_EQ(serveur->requetes(), avant + 1) << serveur->sortie;
    const auto debut = serveur->sortie.rfind(" <- 0x70001 (");
    const std::string creation = serveur->sortie.substr(debut, serveur->sortie.find('\n', debut) - debut + 1);
    ASSERT_EQ(serveur->compter(creation), 1) << creation;

    commande("release-validated");
    ASSERT_TRUE(serveur->attendre("base-closing answer held (test)", 1, qztest::DelaiGardeMs)) << serveur->sortie;
    auto parti = std::make_unique<qztest::RawHttpClient>(portHttp);
    qztest::RawHttpClient reste(portHttp);
    ASSERT_TRUE(parti->send(postSoap("PortMatieres", "CreerMatiere", "<ALibelle>Parti</ALibelle><ACode>PRT</ACode>")));
    ASSERT_TRUE(reste.send(postSoap("PortMatieres", "CreerMatiere", "<ALibelle>Reste</ALibelle><ACode>RST</ACode>")));
    ASSERT_TRUE(svc->attendre("HTTP : appels retenus : ", 1, qztest::DelaiGardeMs)) << svc->sortie;
    parti.reset(); // closed
    ASSERT_NO_FATAL_FAILURE(barriere(portHttp)); // its end is read
    serveur->lireSortie();
    EXPECT_EQ(serveur->compter(creation), 1) << "the calls wait for the base";

    commande("answer-held");
    ASSERT_TRUE(reste.waitClosed(qztest::DelaiGardeMs));
    const std::string cle = valeurRetour(corps(reste.received()));
    EXPECT_TRUE(estCle(cle)) << reste.received();
    ASSERT_TRUE(svc->attendre(enUtf8("HTTP : appels lib\xE9r\xE9s : 2 retenus pendant "), 1, qztest::DelaiGardeMs))
        << svc->sortie;
    // Its client closed: it cannot be told from one that only shut its
    // sending side down, and gets the fault all the same.
    EXPECT_EQ(svc->compter(enUtf8(", dont 1 non ex\xE9" "cut\xE9s, leur client ayant ferm\xE9 la connexion ou son "
                                  "envoi, r\xE9pondus par une faute")),
              1)
        << svc->sortie;
    EXPECT_EQ(svc->compter(enUtf8("#CreerMatiere) : ") +
                           enUtf8(TFicheSvcWPrincipal::TexteBaseRechargeeNonExecutee)),
              1)
        << svc->sortie;

    // What the data server received and holds: the write of the caller
    // that waited alone.
    serveur->lireSortie();
    EXPECT_EQ(serveur->compter(creation), 2) << creation << serveur->sortie;
    ASSERT_NO_FATAL_FAILURE(demarrerSonde());
    const auto m = matieresServeur(sonde);
    EXPECT_EQ(m.count("RST"), 1u);
    EXPECT_EQ(m.count("PRT"), 0u);
    EXPECT_EQ(svc->p.state(), QProcess::Running) << svc->sortie;
}
