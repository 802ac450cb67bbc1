// The program's real modules behind the application's interfaces: the
// web-service module (HTTP server and SOAP processing), the timetable base
// and the data client. main() hands them to TApplicationServiceWeb.
#pragma once

#include "shell/ApplicationServiceWeb.h"
#include "ui/Fichier.h"

#include <cstdint>
#include <functional>
#include <memory>

class ITraitementSvcW;
class TFicheSvcWPrincipal;
enum class TIssueDemandeServeur : uint8_t;

// The web-service module as the state driver drives it.
class TModuleServiceWeb : public IServiceWebPilote {
public:
    // `traitement` answers the requests (owned); the session gives the
    // expected Authorization value at each request.
    TModuleServiceWeb(TSessionClient& session, const std::string& nomPlanning,
                      std::unique_ptr<ITraitementSvcW> traitement);
    ~TModuleServiceWeb() override;

    std::string NomPlanning() override;
    void SetDemanderLogin(bool demander) override;
    bool GetDemanderLogin() override;
    // A server that cannot listen, or a logged-in user without the right to
    // activate the web service, is reported to SurEchecDemarrage with the
    // exit status that fits (1, or CodeSortieConfiguration for the right),
    // the reason as the log gives it and the text that tells the user why
    // the base is not published.
    void DemarrerServeurHttp() override;
    void ArreterServeurHttp() override;
    // Says so in the log.
    void ResterArrete() override;
    // ArretService stops listening for good: the server is not started
    // again (a base read again meanwhile does not publish it).
    void InterrompreServeurHttp(TRaisonInterruption raison) override;
    bool AppelEnCours() override;
    int DelaiArretMs() override;
    // What became of a request of the call being processed to the data
    // server (the data client reports each one).
    void NoterDemandeServeur(TIssueDemandeServeur issue);
    void ApresTraitementEnCours(std::function<void()> action) override;
    void TerminerEnvois(int limiteMs) override;
    void TraiterRequetesDifferees(bool& done) override;
    void DefinirApresRequetesDifferees(std::function<void()> action) override;

    TFicheSvcWPrincipal& Module() { return *module_; }
    std::function<void(int code, const std::string& raison, const std::string& texte)> SurEchecDemarrage;

private:
    std::unique_ptr<ITraitementSvcW> traitement_;
    std::unique_ptr<TFicheSvcWPrincipal> module_;
    bool arrete_ = false; // the service stops: never listening again
};

// The timetable base of the model (BaseModele()) and network base 0.
class TBaseServiceWebModele : public IBaseServiceWeb {
public:
    void LireBase(Stream& flux) override;
    void InitialiserColonnes() override {}
    void LireInfosUtilisateur(Stream& flux) override;
    // Courses without a duration are repaired and, when OptionsBase asks
    // for it (bit 0x08), the saved places are checked again
    // (shell/VerificationPlacementsModele.h).
    void VerifierPlacementsApresChargement() override;
    void PreparerTauxOccupation() override;
    void AssurerTauxOccupation() override;
    std::string NomFichierBase() override;
    bool Chargee() override { return FichierRyn.Charge(); }
    void SetChargee(bool chargee, const std::string& nomFichier) override;
    // The base parameters are no longer modified.
    void ParametresNonModifies() override;
    void LibererTables() override;
    // Network base 0's control object records that its base is closed.
    void SignalerBaseFermee() override;
    // Every family is shown again (the seven display switches back to 1).
    void ReinitialiserOuverture() override;
    void SetModificationsAcceptees(bool acceptees) override;
    // The whole-base stream of the model's base (model/SupNetBase.h).
    bool EcrireBase(Stream& flux) override;
    bool EcrireInfosUtilisateur(Stream& flux) override;
    // The local edits marked by the tables (dataclient/NetXiOutils.h).
    std::uint64_t ChangementsLocaux() override;

    // The base file as the globals module tracks it.
    TFichier FichierRyn;
    // Base 0's options byte as this program creates its base: 0, so that
    // the saved places are not checked again after a load.
    uint8_t OptionsBase = 0;
};

// The program's modules as main() gives them to the application.
std::unique_ptr<IComposantsServiceWeb> CreerComposantsProgramme();

// The pieces of the components that stand on the data client and the SOAP
// processing (shell/ClientDonneesProgramme.cpp).
std::unique_ptr<ITraitementSvcW> CreerTraitementSvcW();
std::unique_ptr<IClientDonneesNet> CreerClientDonneesProgramme();
void LierClientDonneesProgramme(TFicheNetClient& module, IClientDonneesNet& client);
// What became of each request of the model to the data server goes to `noter`.
void LierDemandesServeur(IClientDonneesNet& client, std::function<void(TIssueDemandeServeur)> noter);
// Unbinds every event (before the module goes).
void DelierClientDonneesProgramme(IClientDonneesNet& client);
