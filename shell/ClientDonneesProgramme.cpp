// The data client and the SOAP processing as the program's components use
// them.
#include "dataclient/LiaisonClientDonnees.h"
#include "dataclient/SupVersion.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/ClientDonnees.h"
#include "messaging/Octets.h"
#include "model/frame/ServicesModele.h"
#include "shell/ComposantsServiceWeb.h"
#include "runtime/Journal.h"
#include "webservice/PortsSvcW.h"
#include "webservice/SvcWPrincipal.h"
#include "webservice/TraitementSvcW.h"

#include <QTimer>

namespace {
namespace clientdonneesprogramme {

// Puts the messaging client behind the small interface the application uses, and routes the
// client's events to the network module. The constructor sets the client up and hooks it to the
// model's requests; LierClientDonneesProgramme then connects the events, and LierDemandesServeur
// separately reports the outcome of each request. DelierClientDonneesProgramme undoes both of
// those, while the constructor's own hooks last until the destructor. Enumerations cross the
// interface as plain bytes, so that the module does not depend on the client's types.
class TClientDonneesProgramme : public IClientDonneesNet {
public:
    TClientDonneesProgramme()
    {
        client_.DefinirNomApplication("QZ");
        client_.DefinirGenreApplication(GP_ServiceWeb);
        client_.DefinirKeepSocketTcpAlive(true);
        InitialiserVersion(client_.VersionLocale);
        client_.Charge();
        // The synchronous request of every model change; what became of it
        // goes to the web service (LierDemandesServeur: what a call is told
        // when the road closes under it).
        liaison_.LierRequetes();
        // The model sends its changes to the server unless this client holds
        // the exclusive mode.
        DefinirHorsModeExclusif([this] { return client_.HorsModeExclusif(); });
    }
    ~TClientDonneesProgramme() override
    {
        // Fibers end first because their code uses client_. The model's exclusive-mode test goes
        // next, as it captures this object, then the request link, and the connection is closed
        // last, when nothing here can still send through it.
        profils_.end();
        DefinirHorsModeExclusif({});
        liaison_.DelierRequetes();
        client_.Desactiver(MDA_Aucun, 0, true);
    }

    void DefinirParametres(const TParametresConnexion& p) override
    {
        client_.DefinirAdresseIpServeur(p.AdresseIpServeur);
        client_.DefinirPortTcpServeur(p.PortTcpServeur);
        client_.DefinirPortUdpServeur(p.PortUdpServeur);
    }
    void ActiverTcp() override { client_.Activer(COMPOSANT_TCP); }
    void Desactiver() override { client_.Desactiver(MDA_Aucun, 0, true); }
    bool TcpActif() override { return client_.TcpActif(); }
    bool HorsModeExclusif() override { return client_.HorsModeExclusif(); }
    // The byte is the numeric value of TypeGenreStream, cast back unchecked, so the caller must
    // pass a valid one.
    void DemanderStream(std::uint8_t genre) override { client_.DemanderStream(static_cast<TypeGenreStream>(genre)); }
    // The list is asked for from an event of its own, never inside the
    // idle handler that asks for it; what follows it runs once the end of
    // the list has arrived. It waits in no loop: a window the user opens
    // meanwhile (the unlock dialog, a message) holds neither the list nor
    // the login that follows it. Behind another exchange still open, it
    // waits for that one as before.
    void DemanderProfilsServeurs(std::function<void()> suite) override
    {
        // The zero delay runs the lambda from the event loop, after the calling handler has
        // returned. With contexte_ as receiver, Qt drops the call if this object is destroyed
        // first, so the captured this is not used afterwards.
        QTimer::singleShot(0, &contexte_, [this, suite = std::move(suite)] {
            // True means the request was taken: the callback will run suite, ignoring its flag, so
            // suite also follows a list that ended with false. suite is copied into the callback,
            // not moved, because the fiber path below still needs it when the answer is false.
            if (client_.DemanderProfilsServeursDiffere([suite](bool) {
                    if (suite)
                        suite();
                }))
                return;
            // Behind another exchange: the synchronous list, on a fiber
            // of its own, so that no window holds it either.
            profils_.start([this, suite] {
                client_.DemanderProfilsServeurs();
                if (suite)
                    suite();
            });
        });
    }
    void Loguer(const std::string& code, const std::string& motDePasse) override
    {
        // The connection identifier is read at the time of the call, so a login repeated after a
        // reconnection uses the current one.
        client_.EnvoyerIdentification(client_.IdentConnexion(), code, std::string(), std::string(), motDePasse);
    }
    std::int32_t NumeroPlanning() override { return client_.ValeurServeur(); }
    void SignalerFermetureBase() override { client_.SignalerFermetureBase(1); }
    std::int32_t IdentConnexion() override { return client_.IdentConnexion(); }

    // Declared before liaison_, which is built from it. Members are destroyed in reverse order, so
    // liaison_ goes while client_ still exists; keep this order.
    TOlClientDonnees client_;
    TLiaisonClientDonnees liaison_{client_};
    platform::FiberGroup profils_;
    // Pending continuations go with this object.
    QObject contexte_;
};

} // namespace clientdonneesprogramme
} // namespace

std::unique_ptr<ITraitementSvcW> CreerTraitementSvcW()
{
    return std::make_unique<TTraitementSvcW>(TableOperationsSvcW());
}

std::unique_ptr<IClientDonneesNet> CreerClientDonneesProgramme()
{
    return std::make_unique<clientdonneesprogramme::TClientDonneesProgramme>();
}

void LierClientDonneesProgramme(TFicheNetClient& module, IClientDonneesNet& client)
{
    using namespace clientdonneesprogramme;
    // The cast is unchecked: client must come from CreerClientDonneesProgramme. Another
    // implementation of the interface, such as a test's fake, would give undefined behaviour here
    // and in the two functions below.
    TClientDonneesProgramme& programme = static_cast<TClientDonneesProgramme&>(client);
    TOlClientDonnees& c = programme.client_;
    // The user administration's requests go through this client.
    ClientBaseUtilisateur::DefinirClientDonnees(&c);
    // This handler and those that follow hold module by reference. The module must therefore
    // outlive them, or DelierClientDonneesProgramme must run before it is freed.
    c.SurConnexionServeur = [&module](TOlClientServeur&, std::int32_t) { module.ClientDonneesSurConnexionServeur(); };
    c.SurDeconnexionServeur = [&module](TOlClientServeur&, std::int32_t) {
        module.ClientDonneesSurDeconnexionServeur();
    };
    c.SurReceptionHostServeur = [&module](TOlClient&, std::int32_t, const TypeEnvoiHostServeur& host) {
        // The number is read from bytes 357 to 360 of the host block and reinterpreted as signed,
        // so 0xFFFFFFFF reaches the module as -1. The text is read from the start of the block,
        // with a limit of 50.
        module.ClientDonneesSurReceptionHostServeur(static_cast<std::int32_t>(LireU32(host.data() + 357)),
                                                    LireChaineCourte(host.data(), std::size_t{50}));
        return true;
    };
    c.OnVerifierVersionServeur = [&module](const TypeVersion& v) {
        // The module's verdict goes back to the client, unlike most events here, which return
        // nothing.
        return module.ClientDonneesVerifierVersionServeur(v);
    };
    c.SurReponseLogin = [&module](std::int32_t, std::uint32_t, TypeStatutConnection, TypeResultatReponseLogin r) {
        module.ClientDonneesSurReponseLogin(static_cast<std::uint8_t>(r));
    };
    c.DeconnexionApplicatif = [&module](TOlClientServeur&, std::int32_t, TypeModeDeconnexionApplicatif cause,
                                        double parametre) {
        module.ClientDonneesDeconnexionApplicatif(static_cast<std::uint8_t>(cause), parametre);
    };
    c.SurLireStream = [&module](TOlClientServeur&, Stream& flux, TypeGenreStream genre) {
        module.ClientDonneesSurLireStream(flux, static_cast<std::uint8_t>(genre));
    };
    c.SurProgressionStream = [&module](TOlClientServeur&, TypeGenreStream genre, std::int64_t position,
                                       std::int64_t taille) {
        module.ClientDonneesSurProgressionStream(static_cast<std::uint8_t>(genre), position, taille);
    };
    c.SurCommunicationPrete = [&module](TOlClientServeur&, std::int32_t, std::int32_t) {
        module.ClientDonneesSurCommunicationPrete();
    };
    c.SurEtapeLogin = [&module](TOlClient&, std::uint32_t code) { module.ClientDonneesSurEtapeLogin(code); };
    c.SurEtapeLoginRefusee = [&module](TOlClient&, std::uint32_t code, int statut) {
        module.ClientDonneesSurEtapeLoginRefusee(code, statut);
    };
    c.SurStreamRefuse = [&module](TOlClientServeur&, TypeGenreStream genre) {
        module.ClientDonneesSurStreamRefuse(static_cast<std::uint8_t>(genre));
    };
    // The server asks for this client's base (exclusive mode) or user
    // information: what cannot be written is refused.
    c.SurPreparerStream = [&module](TOlClientServeur&, Stream& flux, TypeGenreStream genre) {
        return module.ClientDonneesSurPreparerStream(flux, static_cast<std::uint8_t>(genre));
    };
    // Two separate events, a failure reported by the change-order link and an order lost by the
    // client, end in the same module call, so the module handles one case of a base out of step.
    programme.liaison_.LierOrdresModif(
        [&module](const std::string& raison) { module.ClientDonneesBaseDesynchronisee(raison); });
    c.SurOrdreModifPerdu = [&module](TOlClient&, const std::string& raison) {
        module.ClientDonneesBaseDesynchronisee(raison);
    };
    c.SurReceptionMessage = [&module](TOlClientServeur&, const std::string& texte, const std::uint8_t*) {
        module.ClientDonneesSurReceptionMessage(texte);
        return true;
    };
    c.SurChangementModeExclusif = [&module](TOlClientServeur&, bool mode, TypeGenreProcess genre, std::int32_t id,
                                            std::uint8_t valider, TypeActionExclusive action, std::int32_t demandeur,
                                            const std::string& infos) {
        // Any non-zero byte counts as validated: 1 and 2 both give true.
        module.ClientDonneesSurChangementModeExclusif(mode, static_cast<std::uint8_t>(genre), id, valider != 0,
                                                      static_cast<std::uint8_t>(action), demandeur, infos);
    };
    c.SurReponseDemandeModeExclusif = [&module](TOlClient&, bool acceptee) {
        module.ClientDonneesSurReponseDemandeModeExclusif(acceptee);
    };
    c.ExecuterRequete = [&module](TOlClientServeur&, std::int32_t, std::uint32_t code, std::uint32_t valeur,
                                  const std::uint8_t* donnees, std::uint32_t longueur) {
        // The data pointer and length are passed on without a copy made here.
        module.ClientDonneesExecuterRequete(code, valeur, donnees, longueur);
    };
}

void LierDemandesServeur(IClientDonneesNet& client, std::function<void(TIssueDemandeServeur)> noter)
{
    auto& issue = static_cast<clientdonneesprogramme::TClientDonneesProgramme&>(client).liaison_.SurIssueRequete;
    // An empty noter clears the slot. Wrapped in the lambda below it would look like a set
    // handler, and calling it would throw std::bad_function_call.
    if (!noter) {
        issue = nullptr;
        return;
    }
    issue = [noter = std::move(noter)](TOlClientDonnees::IssueRequete i) {
        using Issue = TOlClientDonnees::IssueRequete;
        // Translates the client's outcome into the web service's own type, name for name. There is
        // no default, so a value added to IssueRequete reports nothing until it gets a case here.
        switch (i) {
        case Issue::Repondue: noter(TIssueDemandeServeur::Repondue); break;
        case Issue::SansReponse: noter(TIssueDemandeServeur::SansReponse); break;
        case Issue::NonEnvoyee: noter(TIssueDemandeServeur::NonEnvoyee); break;
        }
    };
}

void DelierClientDonneesProgramme(IClientDonneesNet& client)
{
    using namespace clientdonneesprogramme;
    TClientDonneesProgramme& programme = static_cast<TClientDonneesProgramme&>(client);
    // This slot is filled by LierDemandesServeur, not by LierClientDonneesProgramme; clearing it
    // here means one call undoes both.
    programme.liaison_.SurIssueRequete = nullptr;
    TOlClientDonnees& c = programme.client_;
    // The user administration holds a raw pointer to this client, so it is reset before the client
    // can be freed.
    ClientBaseUtilisateur::DefinirClientDonnees(nullptr);
    // Every handler set in LierClientDonneesProgramme is cleared here, in the same order. A
    // handler added there needs its line here too, or it would keep a reference to a module that
    // may be gone.
    c.SurConnexionServeur = nullptr;
    c.SurDeconnexionServeur = nullptr;
    c.SurReceptionHostServeur = nullptr;
    c.OnVerifierVersionServeur = nullptr;
    c.SurReponseLogin = nullptr;
    c.DeconnexionApplicatif = nullptr;
    c.SurLireStream = nullptr;
    c.SurProgressionStream = nullptr;
    c.SurCommunicationPrete = nullptr;
    c.SurEtapeLogin = nullptr;
    c.SurEtapeLoginRefusee = nullptr;
    c.SurStreamRefuse = nullptr;
    c.SurPreparerStream = nullptr;
    programme.liaison_.DelierOrdresModif();
    c.SurOrdreModifPerdu = nullptr;
    c.SurReceptionMessage = nullptr;
    c.SurChangementModeExclusif = nullptr;
    c.SurReponseDemandeModeExclusif = nullptr;
    c.ExecuterRequete = nullptr;
}
