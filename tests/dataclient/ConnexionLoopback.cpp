/*
 * Takes a data client from connection to loaded base by turning its callbacks into blocking calls.
 * The callbacks note what arrived in a few fields, and seConnecter and charger wait on those
 * fields, so seConnecter has to succeed before charger is called. The base stream's callback
 * itself asks for the user information, whose arrival ends the load. Pushed orders are applied as
 * they come, whether or not a call is waiting.
 */
#include "ConnexionLoopback.h"

#include "Support.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/NetBase.h"
#include "dataclient/NetXi.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace nbtest {

ConnexionLoopback::ConnexionLoopback(TNetBase& base)
    : base_(base), client_(std::make_unique<TOlClientDonnees>())
{
    client_->DefinirGenreApplication(GP_ServiceWeb);
    client_->DefinirAdresseIpServeur("127.0.0.1");
    client_->VersionLocale.Parties = {6, 0, 7, 2};
    client_->SurReceptionHostServeur = [this](TOlClient&, std::int32_t, const TypeEnvoiHostServeur&) {
        hostRecu_ = true;
        return true;
    };
    // Three states: 0 while no answer has come, 1 accepted, 2 refused. The wait can thus end on a
    // refusal too.
    client_->SurReponseLogin = [this](std::int32_t, std::uint32_t, TypeStatutConnection,
                                      TypeResultatReponseLogin r) { login_ = r == LoginOk ? 1 : 2; };
    client_->SurLireStream = [this](TOlClientServeur&, Stream& f, TypeGenreStream genre) {
        f.SetPosition(0);
        if (genre == StreamBase) {
            erreur_ = nullptr;
            if (avantLecture)
                avantLecture();
            erreur_ = base_.ChargerFluxServeur(f);
            EXPECT_EQ(erreur_.Erreur(), nullptr) << Arbre(erreur_.Erreur());
            BaseLue() = true;
            if (apresLecture)
                apresLecture();
            // Asked only here, so the user information is read after the base and after
            // `apresLecture`.
            client_->DemanderStream(StreamInfosUtilisateur);
        } else {
            static_cast<void>(base_.LireInfosUtilisateurDansStream(f));
            chargee_ = true;
        }
    };
    client_->TraiterOrdreModif = [this](TOlClient&, const std::uint8_t* p, std::uint32_t n) {
        const TResultatOrdreModif r = AppliquerOrdreModif(p, n);
        if (r.Refuse()) {
            ++ordresRefuses_;
            EXPECT_FALSE(refusEstUneErreur) << r.Texte();
        }
    };
}

ConnexionLoopback::~ConnexionLoopback()
{
    // The callbacks use the members of this object, and `erreur_`, declared after the client,
    // would be destroyed before it. Ending the client first rules out a call on a destroyed
    // member.
    client_.reset();
}

bool ConnexionLoopback::seConnecter(std::uint16_t port, const std::string& utilisateur,
                                    const std::string& motDePasse)
{
    client_->DefinirPortTcpServeur(std::to_string(port));
    client_->Activer();
    if (!qztest::attendreQue([this] { return hostRecu_; })) {
        ADD_FAILURE() << "no host message from the data server";
        return false;
    }
    // Sent only once the host message has arrived.
    client_->EnvoyerIdentification(client_->IdentConnexion(), utilisateur, "", "", motDePasse);
    if (!qztest::attendreQue([this] { return login_ != 0; })) {
        ADD_FAILURE() << "no answer to the login";
        return false;
    }
    EXPECT_EQ(1, login_) << "login refused";
    return login_ == 1;
}

bool ConnexionLoopback::charger()
{
    // Cleared so that a second load waits for its own streams instead of returning on the previous
    // result.
    chargee_ = false;
    client_->DemanderStream(StreamBase);
    const bool ok = qztest::attendreQue([this] { return chargee_; });
    EXPECT_TRUE(ok) << "the base and the user information were not read";
    return ok;
}

} // namespace nbtest
