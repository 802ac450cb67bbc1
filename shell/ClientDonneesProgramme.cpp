// The data client and the SOAP processing as the program's components use
// them.
#include "dataclient/ApplicationNetlib.h"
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
        // goes to the web service (what a call is told when the road closes
        // under it).
        DefinirClientRequetes([this](uint32_t requete, uint32_t valeur, uint32_t taille, const void* parametre,
                                     bool attente, void* reponse, uint32_t tailleReponse) {
            const bool r =
                client_.RequeteSynchrone(requete, valeur, taille, parametre, attente, reponse, tailleReponse);
            if (SurIssueRequete) {
                using Issue = TOlClientDonnees::IssueRequete;
                switch (client_.IssueDerniereRequete()) {
                case Issue::Repondue: SurIssueRequete(TIssueDemandeServeur::Repondue); break;
                case Issue::SansReponse: SurIssueRequete(TIssueDemandeServeur::SansReponse); break;
                case Issue::NonEnvoyee: SurIssueRequete(TIssueDemandeServeur::NonEnvoyee); break;
                }
            }
            return r;
        });
        // The model sends its changes to the server unless this client holds
        // the exclusive mode.
        DefinirHorsModeExclusif([this] { return client_.HorsModeExclusif(); });
    }
    ~TClientDonneesProgramme() override
    {
        DefinirHorsModeExclusif({});
        DefinirClientRequetes({});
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
    void DemanderStream(std::uint8_t genre) override { client_.DemanderStream(static_cast<TypeGenreStream>(genre)); }
    // The list waits for the server's answer: it runs as an event of its
    // own, never inside the idle handler that asks for it; what follows it
    // runs once the end of the list has arrived.
    void DemanderProfilsServeurs(std::function<void()> suite) override
    {
        QTimer::singleShot(0, &contexte_, [this, suite = std::move(suite)] {
            client_.DemanderProfilsServeurs();
            if (suite)
                suite();
        });
    }
    void Loguer(const std::string& code, const std::string& motDePasse) override
    {
        client_.EnvoyerIdentification(client_.IdentConnexion(), code, std::string(), std::string(), motDePasse);
    }
    std::int32_t NumeroPlanning() override { return client_.ValeurServeur(); }
    void SignalerFermetureBase() override { client_.SignalerFermetureBase(1); }
    std::int32_t IdentConnexion() override { return client_.IdentConnexion(); }

    TOlClientDonnees client_;
    std::function<void(TIssueDemandeServeur)> SurIssueRequete;
    // Pending continuations go with this object.
    QObject contexte_;
};

} // namespace

std::unique_ptr<ITraitementSvcW> CreerTraitementSvcW()
{
    return std::make_unique<TTraitementSvcW>(TableOperationsSvcW());
}

std::unique_ptr<IClientDonneesNet> CreerClientDonneesProgramme()
{
    return std::make_unique<TClientDonneesProgramme>();
}

void LierClientDonneesProgramme(TFicheNetClient& module, IClientDonneesNet& client)
{
    TOlClientDonnees& c = static_cast<TClientDonneesProgramme&>(client).client_;
    // The user administration's requests go through this client.
    ClientBaseUtilisateur::DefinirClientDonnees(&c);
    c.SurConnexionServeur = [&module](TOlClientServeur&, std::int32_t) { module.ClientDonneesSurConnexionServeur(); };
    c.SurDeconnexionServeur = [&module](TOlClientServeur&, std::int32_t) {
        module.ClientDonneesSurDeconnexionServeur();
    };
    c.SurReceptionHostServeur = [&module](TOlClient&, std::int32_t, const TypeEnvoiHostServeur& host) {
        module.ClientDonneesSurReceptionHostServeur(static_cast<std::int32_t>(LireU32(host.data() + 357)),
                                                    LireChaineCourte(host.data(), 50));
        return true;
    };
    c.OnVerifierVersionServeur = [&module](const TypeVersion& v) {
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
    c.SurProgressionStream = [&module](TOlClientServeur&, TypeGenreStream genre, std::int64_t, std::int64_t) {
        module.ClientDonneesSurProgressionStream(static_cast<std::uint8_t>(genre));
    };
    c.SurStreamRefuse = [&module](TOlClientServeur&, TypeGenreStream genre) {
        module.ClientDonneesSurStreamRefuse(static_cast<std::uint8_t>(genre));
    };
    // The server asks for this client's base (exclusive mode) or user
    // information: what cannot be written is refused.
    c.SurPreparerStream = [&module](TOlClientServeur&, Stream& flux, TypeGenreStream genre) {
        return module.ClientDonneesSurPreparerStream(flux, static_cast<std::uint8_t>(genre));
    };
    c.TraiterOrdreModif = [&module](TOlClient&, const std::uint8_t* donnees, std::uint32_t taille) {
        const TResultatOrdreModif r = AppliquerOrdreModif(donnees, taille);
        if (r.Refuse())
            module.ClientDonneesBaseDesynchronisee(r.Texte());
    };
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
        module.ClientDonneesSurChangementModeExclusif(mode, static_cast<std::uint8_t>(genre), id, valider != 0,
                                                      static_cast<std::uint8_t>(action), demandeur, infos);
    };
    c.SurReponseDemandeModeExclusif = [&module](TOlClient&, bool acceptee) {
        module.ClientDonneesSurReponseDemandeModeExclusif(acceptee);
    };
    c.ExecuterRequete = [&module](TOlClientServeur&, std::int32_t, std::uint32_t code, std::uint32_t valeur,
                                  const std::uint8_t* donnees, std::uint32_t longueur) {
        module.ClientDonneesExecuterRequete(code, valeur, donnees, longueur);
    };
}

void LierDemandesServeur(IClientDonneesNet& client, std::function<void(TIssueDemandeServeur)> noter)
{
    static_cast<TClientDonneesProgramme&>(client).SurIssueRequete = std::move(noter);
}

void DelierClientDonneesProgramme(IClientDonneesNet& client)
{
    static_cast<TClientDonneesProgramme&>(client).SurIssueRequete = nullptr;
    TOlClientDonnees& c = static_cast<TClientDonneesProgramme&>(client).client_;
    ClientBaseUtilisateur::DefinirClientDonnees(nullptr);
    c.SurConnexionServeur = nullptr;
    c.SurDeconnexionServeur = nullptr;
    c.SurReceptionHostServeur = nullptr;
    c.OnVerifierVersionServeur = nullptr;
    c.SurReponseLogin = nullptr;
    c.DeconnexionApplicatif = nullptr;
    c.SurLireStream = nullptr;
    c.SurProgressionStream = nullptr;
    c.SurStreamRefuse = nullptr;
    c.SurPreparerStream = nullptr;
    c.TraiterOrdreModif = nullptr;
    c.SurOrdreModifPerdu = nullptr;
    c.SurReceptionMessage = nullptr;
    c.SurChangementModeExclusif = nullptr;
    c.SurReponseDemandeModeExclusif = nullptr;
    c.ExecuterRequete = nullptr;
}
