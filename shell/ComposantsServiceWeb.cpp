/*
 * Puts the HTTP and SOAP module, the timetable base and the data client behind the interfaces the
 * application drives. TModuleServiceWeb forwards to its module and adds the log lines, the report
 * of a failed start and a latch that blocks a restart once the service stops.
 * TBaseServiceWebModele carries the users' information between streams and network base 0.
 * TComposantsProgramme creates these pieces, hands them to the caller and keeps raw pointers, so
 * that Lier can send the outcome of data server requests back to the web service. The web service
 * must therefore be created before Lier, and Delier must run while the client still exists.
 */
#include "shell/ComposantsServiceWeb.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/NetBase.h"
#include "localisation/Traduction.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "model/settings/SupDroits.h"
#include "platform/MessageLoop.h"
#include "runtime/Erreur.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SysUtils.h"
#include "shell/Reconnexion.h"
#include "runtime/Journal.h"
#include "webservice/SvcWPrincipal.h"

#include <filesystem>
#include <stdexcept>

// ---- Web service ---------------------------------------------------------------

TModuleServiceWeb::TModuleServiceWeb(TSessionClient& session, const std::string& nomPlanning,
                                     std::unique_ptr<ITraitementSvcW> traitement)
    : traitement_(std::move(traitement)),
      module_(std::make_unique<TFicheSvcWPrincipal>(traitement_.get(), nomPlanning))
{
    // The session is captured by reference, here and in AppelsSuspendus, so it has to outlive this
    // module.
    module_->IdentifiantsHttp = [&session] { return session.IdentifiantsHttp(); };
    // Only a logged-in user with the right may publish the base.
    module_->DroitActivationServiceWeb = [] { return DroitsUtilisateurCourant().ActivationServiceWeb != 0; };
    // Once published, the planning is named after the server profile in
    // use; a profile the server has not listed keeps the name it had.
    module_->NomProfilServeur = [m = module_.get()] {
        const std::string nom = ::NomProfilServeur(NumeroProfilEnUtilisation());
        return nom.empty() ? m->NomPlanning : nom;
    };
    module_->Journal = [](const std::string& ligne) { Journaliser(NiveauJournal::Information, "HTTP : " + ligne); };
    // A base read again while the web service stays published (the end of
    // another client's exclusive mode): the calls wait for it.
    module_->AppelsSuspendus = [&session] { return session.EtatClient() == EnCoursDeChargementBase; };
}

TModuleServiceWeb::~TModuleServiceWeb()
{
    // The server closes while the module and its callbacks are still whole. The module then goes
    // before traitement_, to which it was given a raw pointer.
    module_->ArreterServeurHttp();
    module_.reset();
}

std::string TModuleServiceWeb::NomPlanning() { return module_->NomPlanning; }
void TModuleServiceWeb::SetDemanderLogin(bool demander) { module_->SetDemanderLogin(demander); }
bool TModuleServiceWeb::GetDemanderLogin() { return module_->GetDemanderLogin(); }

void TModuleServiceWeb::DemarrerServeurHttp()
{
    // InterrompreServeurHttp sets this latch for ArretService and nothing here clears it. A base
    // that finishes loading during the shutdown returns at this point, with no failure reported.
    if (arrete_)
        return;
    // Still published (a base read again under it): the calls that wait
    // keep their connections and are processed now.
    if (module_->ServeurActif()) {
        // The literal is cut after \xE9 because a hexadecimal escape takes every hexadecimal digit
        // that follows: joined to the next letter it would read as \xE9e, too large for a char.
        Journaliser(NiveauJournal::Information, "Base recharg\xE9" "e : le service web reprend les appels.");
        return;
    }
    if (module_->DemarrerServeurHttp()) {
        Journaliser(NiveauJournal::Information,
                    "Service web publi\xE9 : http://" +
                        platform::urlAuthority(module_->Parametres.AdresseIp, module_->PortEcoute()) + "/wsdl");
        return;
    }
    // The method returns nothing, so without this handler a failed start goes unreported.
    if (!SurEchecDemarrage)
        return;
    // The module only answers false, so the right is tested again to tell the two failures apart.
    // When no right callback is set, the failure counts as one of listening and gives status 1.
    if (module_->DroitActivationServiceWeb && !module_->DroitActivationServiceWeb()) {
        SurEchecDemarrage(CodeSortieConfiguration,
                          "l'utilisateur connect\xE9 n'a pas le droit d'activer le service web",
                          TexteCle("EcrSvcWPrincipalDroitActivationAbsent"));
    } else {
        // This names the configured port, since nothing is listening; the success message takes
        // PortEcoute instead.
        const std::string adresse = platform::urlAuthority(module_->Parametres.AdresseIp,
                                                           static_cast<std::uint16_t>(module_->Parametres.PortIp));
        SurEchecDemarrage(1, "le serveur HTTP ne peut pas \xE9" "couter sur " + adresse,
                          Format(TexteCle("EcrSvcWPrincipalEcouteImpossible"), {adresse}));
    }
}

void TModuleServiceWeb::ArreterServeurHttp()
{
    // The state is read before the stop, so stopping a server that is already closed logs nothing,
    // though the call is still forwarded.
    if (module_->ServeurActif())
        Journaliser(NiveauJournal::Information, "Service web arr\xEAt\xE9 (serveur HTTP ferm\xE9).");
    module_->ArreterServeurHttp();
}

void TModuleServiceWeb::ResterArrete()
{
    Journaliser(NiveauJournal::Information,
                "Base recharg\xE9" "e : le service web reste arr\xEAt\xE9, comme l'utilisateur l'a laiss\xE9.");
}

void TModuleServiceWeb::InterrompreServeurHttp(TRaisonInterruption raison)
{
    if (module_->ServeurActif())
        Journaliser(NiveauJournal::Information, "Service web arr\xEAt\xE9 (serveur HTTP ferm\xE9).");
    // BaseRechargee stands for every reason other than the two tested below.
    TCauseInterruption cause = TCauseInterruption::BaseRechargee;
    if (raison == TRaisonInterruption::ConnexionPerdue)
        cause = TCauseInterruption::ConnexionPerdue;
    else if (raison == TRaisonInterruption::ArretService) {
        cause = TCauseInterruption::ArretService;
        // Set before the module stops, so that a start asked for during the stop is already
        // refused.
        arrete_ = true;
    }
    module_->ArreterServeurHttp(cause);
}

bool TModuleServiceWeb::AppelEnCours() { return module_->RequeteEnTraitement(); }

int TModuleServiceWeb::DelaiArretMs() { return module_->Parametres.DelaiArretMs; }

void TModuleServiceWeb::NoterDemandeServeur(TIssueDemandeServeur issue) { module_->NoterDemandeServeur(issue); }

void TModuleServiceWeb::ApresTraitementEnCours(std::function<void()> action)
{
    module_->ApresTraitementEnCours(std::move(action));
}

void TModuleServiceWeb::TerminerEnvois(int limiteMs)
{
    // As the module's end would: the calls waiting are answered.
    module_->ArreterServeurHttp();
    // The stop comes first, so that the answers it produces are among the sends given up to
    // limiteMs to finish.
    module_->TerminerEnvois(limiteMs);
}

void TModuleServiceWeb::TraiterRequetesDifferees(bool& done)
{
    // Another pass at once only while requests wait: after the last one,
    // the loop waits for what comes next (a client's next connection)
    // rather than looking once more for nothing and then waiting.
    bool fait = true;
    module_->TraiterRequetesDifferees(fait);
    // `done` is only ever lowered, so a false already set by the caller survives. If the module
    // sets fait to false but no request waits, `done` keeps its value and the loop may sleep.
    if (!fait && module_->RequeteDiffereeEnAttente())
        done = false;
}

void TModuleServiceWeb::DefinirApresRequetesDifferees(std::function<void()> action)
{
    module_->ApresRequetesDifferees = std::move(action);
}

// ---- Timetable base ------------------------------------------------------------

void TBaseServiceWebModele::LireInfosUtilisateur(Stream& flux)
{
    TApplicationNetlib* application = GetApplicationNetlib();
    if (!application)
        return;
    // A failed read leaves as an exception carrying the error's text, whereas
    // EcrireInfosUtilisateur answers false. With no application the stream is left unread.
    if (const TErreurPossedee erreur = application->NetBase(0)->LireInfosUtilisateurDansStream(flux); erreur.Echec())
        throw std::runtime_error(erreur.Erreur()->GetTexte());
}

bool TBaseServiceWebModele::EcrireInfosUtilisateur(Stream& flux)
{
    TApplicationNetlib* application = GetApplicationNetlib();
    TNetBase* base = application ? application->NetBase(0) : nullptr;
    if (!base)
        return false;
    // The block is built apart and copied only once complete, so a failure leaves nothing half
    // written in flux.
    MemoryStream bloc;
    const TErreurPossedee erreur(base->EcrireInfosUtilisateurDansStream(bloc));
    if (erreur.Echec())
        return false;
    flux.Write(bloc.Memory(), bloc.Size());
    return true;
}

void TBaseServiceWebModele::SetChargee(bool chargee, const std::string& nomFichier)
{
    // The name goes in first, so the base is not marked as loaded under the previous file's name.
    FichierRyn.SetNomFichier(nomFichier);
    FichierRyn.SetCharge(chargee);
}

void TBaseServiceWebModele::SetModificationsAcceptees(bool acceptees) { DefinirBaseChargee(acceptees); }

// ---- The program's components ----------------------------------------------------

namespace {

class TComposantsProgramme : public IComposantsServiceWeb {
public:
    std::unique_ptr<IServiceWebPilote> CreerServiceWeb(TSessionClient& session, const std::string& nomPlanning) override
    {
        auto module = std::make_unique<TModuleServiceWeb>(session, nomPlanning, CreerTraitementSvcW());
        // The caller owns the module. This copy serves Lier, whose callback uses it for as long as
        // the client reports requests.
        serviceWeb_ = module.get();
        module->SurEchecDemarrage = [](int code, const std::string& raison, const std::string& texte) {
            // A service hands the exit status to the application and shows no message. Any other
            // program logs the reason, ignores the status and goes on running.
            if (auto* application = dynamic_cast<TApplicationServiceWeb*>(GetApplicationOstral());
                application && application->EstService()) {
                application->ArreterSurErreur(code, "Service web impossible : " + raison + ".");
                return;
            }
            Journaliser(NiveauJournal::Erreur, "Service web impossible : " + raison + ".");
            // The windowed program says why the base is not published, after
            // the login as after the command, as the other failures.
            if (platform::MessageLoop::windowed())
                AfficherMessageAvecDelai(texte, TexteCle("EcrSvcWPrincipalServiceWebNonActive"), 10000, GMAlerte, MDBOk,
                                         0, true);
        };
        return module;
    }
    std::unique_ptr<IBaseServiceWeb> CreerBase() override { return std::make_unique<TBaseServiceWebModele>(); }
    std::unique_ptr<IClientDonneesNet> CreerClientDonnees() override
    {
        auto client = CreerClientDonneesProgramme();
        client_ = client.get();
        return client;
    }
    void Lier(TFicheNetClient& module, IClientDonneesNet& client) override
    {
        LierClientDonneesProgramme(module, client);
        // With no web service created yet, the client is bound all the same but its request
        // outcomes are not reported.
        if (serviceWeb_)
            LierDemandesServeur(client,
                                [s = serviceWeb_](TIssueDemandeServeur issue) { s->NoterDemandeServeur(issue); });
    }
    void Delier() override
    {
        if (client_)
            DelierClientDonneesProgramme(*client_);
        // Cleared so that a second Delier does nothing and the pointer is not used after the
        // client has gone.
        client_ = nullptr;
    }

private:
    IClientDonneesNet* client_ = nullptr;
    // Both go after Delier (TApplicationServiceWeb::LibererFiches).
    TModuleServiceWeb* serviceWeb_ = nullptr;
};

} // namespace

std::unique_ptr<IComposantsServiceWeb> CreerComposantsProgramme() { return std::make_unique<TComposantsProgramme>(); }
