// The service manager's stop (SIGTERM) while a change waits for the data
// server, on the whole road (the service and the loopback data server as
// processes, the calls as raw HTTP): the loopback applies the change at
// once and holds its answer until the test releases it. The stop lets the
// call end: its caller gets the data server's answer when it comes within
// the stop's wait (DelaiArretMs), and otherwise, or when a second SIGTERM
// cuts the wait short, is told that its change may or may not have been
// made; never that it was refused. A read taken in behind the change is
// told at once that it was not run and may be sent again. Each row also looks, with the data probe, at
// what the data server's base holds once the service has ended, and at
// what the service's journal says.
#include "tests/shell/RouteSvcW.h"
#include "tests/shell/SoapBrut.h"
#include "webservice/SvcWPrincipal.h"

#include <QElapsedTimer>

#include <csignal>
#include <sys/types.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace arretserviceroute {

using namespace routesvcw;
using namespace soapbrut;

// When the data server answers the change: while the stop waits for it,
// once the service has ended, or never.
enum class Reponse { PendantLAttente, ApresLaFin, Jamais };
// The stop: one SIGTERM, or a second one while the stop waits; Ctrl-C
// (SIGINT) first, or after the SIGTERM.
enum class Arret { UnSignal, DeuxSignaux, Sigint, SigtermPuisSigint };
// The change in flight.
enum class Changement { Creation, Modification, Suppression };

struct Ligne {
    const char* Nom;
    Arret Arret_;
    Reponse Reponse_;
    Changement Changement_ = Changement::Creation;
    // A read taken in behind the change when the stop comes.
    bool Lecture = false;
};

// The operation code of each change, as the loopback's --test-held-write
// takes it, and its call.
const char* codeDe(Changement c)
{
    switch (c) {
    case Changement::Creation: return "0x800E0100";
    case Changement::Modification: return "0x800E0202";
    case Changement::Suppression: return "0x800E0302";
    }
    return "";
}

std::string appelDe(Changement c)
{
    switch (c) {
    case Changement::Creation:
        return postSoap("PortMatieres", "CreerMatiere", "<ALibelle>Chant</ALibelle><ACode>CHANT</ACode>");
    case Changement::Modification:
        return postSoap("PortMatieres", "ModifierLibelleMatiere", "<AMatiere>2</AMatiere><ALibelle>Danse</ALibelle>");
    case Changement::Suppression:
        return postSoap("PortMatieres", "SupprimerMatiere", "<AMatiere>2</AMatiere>");
    }
    return {};
}

const char* const Publie = "Service web publi";
// The journal's line of a stop that waits for the call in flight.
const std::string AttenteDeLArret = enUtf8("Arr\xEAt demand\xE9 pendant un appel");
// The stop's wait for the rows the data server answers late or never.
constexpr int LimiteCourteMs = 1000;
// The hang guard of the caller's wait once the stop is under way: a stop
// that does not end the wait as it should fails its row in a minute, not
// at the suite's usual guard.
constexpr int GardeArretMs = 60000;

class ArretServiceRoute : public RouteSvcW, public ::testing::WithParamInterface<Ligne> {
protected:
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

    // The service has ended.
    bool fini() const { return svc->p.state() == QProcess::NotRunning; }

    // Until the stop waits for the call (its journal line), or anything that
    // says it will not: the service ended, or the caller got its answer.
    bool attendreLAttente(qztest::RawHttpClient& changement)
    {
        return qztest::pumpUntil([&] {
            svc->lireSortie();
            changement.drain();
            return svc->compter(AttenteDeLArret) > 0 || fini() || changement.ended();
        }) && svc->compter(AttenteDeLArret) > 0;
    }
};

} // namespace arretserviceroute
} // namespace

using arretserviceroute::Arret;
using arretserviceroute::ArretServiceRoute;
using arretserviceroute::Changement;
using arretserviceroute::Ligne;
using arretserviceroute::Reponse;

TEST_P(ArretServiceRoute, LAppelEnCoursRecoitCeQueLeServeurDeDonneesEnAFait)
{
    using namespace arretserviceroute;
    const Ligne& l = GetParam();
    // The rows cut short by the limit wait for it alone; the others have
    // the default wait (20 s), which the answer or the second signal
    // ends long before.
    const bool deuxSignaux = l.Arret_ == Arret::DeuxSignaux || l.Arret_ == Arret::SigtermPuisSigint;
    const bool parLaLimite = !deuxSignaux && l.Reponse_ != Reponse::PendantLAttente;
    if (parLaLimite) {
        ASSERT_NO_FATAL_FAILURE(reglerServiceWeb("DelaiArretMs", LimiteCourteMs));
    }
    serveur = demarrerDonnees(graineDemo(), {"--verbose", "--test-commands", "--test-held-write", codeDe(l.Changement_)});
    svc = std::make_unique<Processus>(env);
    svc->p.start(QString::fromStdString(service.string()), {"DEMO", "-svc"});
    ASSERT_TRUE(svc->attendre(Publie, 1, qztest::DelaiGardeMs)) << svc->sortie;

    qztest::RawHttpClient changement(portHttp);
    ASSERT_TRUE(changement.send(appelDe(l.Changement_)));
    ASSERT_TRUE(serveur->attendre("is held", 1, qztest::DelaiGardeMs)) << serveur->sortie;
    std::unique_ptr<qztest::RawHttpClient> lecture;
    if (l.Lecture) {
        lecture = std::make_unique<qztest::RawHttpClient>(portHttp);
        ASSERT_TRUE(lecture->send(postSoap("PortMatieres", "NombreMatieres")));
        ASSERT_NO_FATAL_FAILURE(barriere(portHttp));
    }

    QElapsedTimer chrono;
    chrono.start();
    if (l.Arret_ == Arret::Sigint)
        ::kill(static_cast<pid_t>(svc->p.processId()), SIGINT);
    else
        svc->p.terminate();
    ASSERT_TRUE(attendreLAttente(changement)) << "the stop did not wait for the call in flight\n"
                                              << changement.received() << "\n" << svc->sortie;
    if (lecture) {
        // Told at once, while the change still waits.
        ASSERT_TRUE(lecture->waitClosed());
        EXPECT_TRUE(lecture->received().starts_with("HTTP/1.1 200 OK")) << lecture->received();
        EXPECT_EQ(corps(lecture->received()),
                  TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteArretNonExecutee));
        EXPECT_FALSE(changement.ended()) << "the change is still waiting";
    }
    if (l.Arret_ == Arret::DeuxSignaux)
        svc->p.terminate();
    else if (l.Arret_ == Arret::SigtermPuisSigint)
        ::kill(static_cast<pid_t>(svc->p.processId()), SIGINT);
    else if (l.Reponse_ == Reponse::PendantLAttente)
        serveur->p.write("answer-held\n");

    ASSERT_TRUE(changement.waitClosed(GardeArretMs)) << svc->sortie;
    const std::string recu = changement.received();
    std::cout << "[ mesure ] appel en cours r\xC3\xA9pondu " << chrono.elapsed() << " ms apr\xC3\xA8s le signal" << std::endl;
    EXPECT_TRUE(recu.starts_with("HTTP/1.1 200 OK")) << recu;
    const bool reponduParLeServeur = !deuxSignaux && l.Reponse_ == Reponse::PendantLAttente;
    if (reponduParLeServeur) {
        EXPECT_EQ(corps(recu).find("Fault>"), std::string::npos) << recu;
        if (l.Changement_ == Changement::Creation) {
            EXPECT_TRUE(estCle(valeurRetour(corps(recu)))) << recu;
        }
    } else {
        EXPECT_EQ(corps(recu), TFicheSvcWPrincipal::FauteDeSecours(TFicheSvcWPrincipal::TexteArretModificationIncertaine))
            << recu;
    }

    ASSERT_TRUE(qztest::pumpUntil([&] { return fini(); })) << svc->sortie;
    EXPECT_EQ(svc->p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(svc->p.exitCode(), 0) << svc->sortie;
    svc->lireSortie();
    if (l.Reponse_ == Reponse::ApresLaFin)
        serveur->p.write("answer-held\n");

    // The journal: the wait, what cut it short, and what the caller got.
    EXPECT_EQ(svc->compter(AttenteDeLArret), 1) << svc->sortie;
    if (parLaLimite) {
        EXPECT_EQ(svc->compter(enUtf8("limite de 1000 ms pass\xE9" "e apr\xE8s ")), 1) << svc->sortie;
    }
    if (deuxSignaux) {
        EXPECT_EQ(svc->compter(enUtf8("second signal d'arr\xEAt apr\xE8s ")), 1) << svc->sortie;
    }
    EXPECT_EQ(svc->compter(enUtf8("se termine ")), 1) << svc->sortie;
    EXPECT_EQ(svc->compter(enUtf8(reponduParLeServeur ? "son client re\xE7oit sa r\xE9ponse"
                                                      : "son client re\xE7oit une faute")),
              1)
        << svc->sortie;
    if (!reponduParLeServeur) {
        EXPECT_EQ(svc->compter(enUtf8(TFicheSvcWPrincipal::TexteArretModificationIncertaine)), 1) << svc->sortie;
    }

    // The data server made the change, whatever its caller was told: the
    // subjects' records as the probe loads them (a short text is its length
    // and its bytes: "CHANT" the new subject's code, "Danse" the label
    // given to FRANC, the code of the subject deleted).
    ASSERT_NO_FATAL_FAILURE(demarrerSonde());
    const auto avec = [](const std::string& texte) {
        std::vector<std::uint8_t> octets{static_cast<std::uint8_t>(texte.size())};
        octets.insert(octets.end(), texte.begin(), texte.end());
        const std::string cherche = qztest::hexaMajuscules(octets);
        return [cherche](const std::vector<qztest::EnregistrementSonde>& t) {
            for (const auto& e : t)
                if (e.reseau.find(cherche) != std::string::npos)
                    return true;
            return false;
        };
    };
    switch (l.Changement_) {
    case Changement::Creation:
        EXPECT_TRUE(sonde.attendreTable(".MAT", avec("CHANT"))) << sonde.journal();
        break;
    case Changement::Modification:
        EXPECT_TRUE(sonde.attendreTable(".MAT", avec("Danse"))) << sonde.journal();
        break;
    case Changement::Suppression:
        EXPECT_TRUE(sonde.attendreTable(".MAT", [&](const std::vector<qztest::EnregistrementSonde>& t) {
            return !t.empty() && !avec("FRANC")(t);
        })) << sonde.journal();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lignes, ArretServiceRoute,
    ::testing::Values(
        Ligne{"SigtermReponseDansLaLimite", Arret::UnSignal, Reponse::PendantLAttente},
        Ligne{"SigtermReponseApresLaLimite", Arret::UnSignal, Reponse::ApresLaFin},
        Ligne{"SigtermSansReponse", Arret::UnSignal, Reponse::Jamais},
        Ligne{"SecondSigtermReponseApres", Arret::DeuxSignaux, Reponse::ApresLaFin},
        Ligne{"SecondSigtermSansReponse", Arret::DeuxSignaux, Reponse::Jamais},
        Ligne{"SigtermLectureDerriere", Arret::UnSignal, Reponse::PendantLAttente, Changement::Creation, true},
        Ligne{"SecondSigtermLectureDerriere", Arret::DeuxSignaux, Reponse::Jamais, Changement::Creation, true},
        Ligne{"SigtermModificationSansReponse", Arret::UnSignal, Reponse::Jamais, Changement::Modification},
        Ligne{"SigtermSuppressionSansReponse", Arret::UnSignal, Reponse::Jamais, Changement::Suppression},
        Ligne{"SigintReponseDansLaLimite", Arret::Sigint, Reponse::PendantLAttente},
        Ligne{"SigtermPuisSigintSansReponse", Arret::SigtermPuisSigint, Reponse::Jamais}),
    [](const ::testing::TestParamInfo<Ligne>& i) { return std::string(i.param.Nom); });
