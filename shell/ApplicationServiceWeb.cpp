/*
 * Runs the web service program from start-up to stop, either with windows or as a system service.
 * Initialize prepares the log and the single-instance lock, then CreerFiches builds the objects
 * that join the session, the data server's client and the web service. They are built from one
 * another, so LibererFiches takes them down in a set order. A stop signal ends the message loop at
 * once, or, when a call is in flight, once that call ends, the limit passes or the signal is
 * repeated. The state of that wait is shared with a timer and a callback.
 */
#include "shell/ApplicationServiceWeb.h"

#include "dataclient/Noyau.h"
#include "dataclient/SupVersion.h"
#include "dataclient/EcrGlobale.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/TraceSimple.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/Registre.h"
#include "platform/LargePages.h"
#include "platform/MessageLoop.h"
#include "shell/TraceEtats.h"
#include "localisation/Traduction.h"
#include "ui/Dialogue.h"
#include "runtime/Journal.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/ServiceNTOstral.h"

#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

QZ_DEFINIR_CLASSE_FABRIQUE(TApplicationServiceWeb, TApplicationQZBase, new TApplicationServiceWeb())

namespace {

// Null until DefinirFabriqueFenetres is called; Initialize then creates no windows.
TFabriqueFenetresServiceWeb& fabriqueFenetres()
{
    static TFabriqueFenetresServiceWeb f = nullptr;
    return f;
}

bool estInterrupteurService(const std::string& a)
{
    // "-svc" and "/SVC" match; "-svc1" has five characters and stays an ordinary parameter.
    return a.size() == 4 && (a[0] == '-' || a[0] == '/') && UpperCase(a.substr(1)) == "SVC";
}

} // namespace

void DefinirFabriqueFenetres(TFabriqueFenetresServiceWeb fabrique) { fabriqueFenetres() = fabrique; }

TFabriqueFenetresServiceWeb FabriqueFenetres() { return fabriqueFenetres(); }

TApplicationServiceWeb* ApplicationServiceWebCourante()
{
    // dynamic_cast gives null both for a null pointer and for an application of another class, so
    // the pointer returned is never null.
    auto* application = dynamic_cast<TApplicationServiceWeb*>(GetApplicationOstral());
    if (!application)
        throw EInvalidCast("Transtypage incorrect");
    return application;
}

TApplicationServiceWeb::TApplicationServiceWeb() = default;

// Covers an object destroyed without Finalize; after Finalize the pointers tested in LibererFiches
// are already null.
TApplicationServiceWeb::~TApplicationServiceWeb() { LibererFiches(); }

std::vector<std::string> TApplicationServiceWeb::ParametresPositionnels(const std::vector<std::string>& arguments)
{
    std::vector<std::string> r;
    // Position is counted without the switches: "-svc", "--verbose", "Plan A", "x" gives "Plan A"
    // as first parameter and "x" as second.
    for (const std::string& a : arguments)
        if (!estInterrupteurService(a) && a.rfind("--", 0) != 0)
            r.push_back(a);
    return r;
}

std::string TApplicationServiceWeb::NomVerrouInstance(const std::string& planning)
{
    std::string nom = "quarzel-svcw";
    if (!planning.empty()) {
        nom += "-";
        // "Plan A/2" gives "quarzel-svcw-Plan_A_2". Bytes from 0x80 up become "_" whatever the
        // locale, and the unsigned type keeps isalnum within the range it accepts.
        for (unsigned char c : planning)
            nom += (c < 0x80 && std::isalnum(c)) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    }
    return nom;
}

std::string TApplicationServiceWeb::NomPlanningLigneCommande() const
{
    const auto p = ParametresPositionnels(Arguments());
    // The name is cut to its first 32 bytes; without a parameter it is empty, which Initialize
    // refuses for a service.
    return p.empty() ? std::string() : p.front().substr(0, 32);
}

bool TApplicationServiceWeb::PlanningPourServiceNT() const
{
    // Number 0 counts as no planning. The callers rely on this test before they use netClient_,
    // which is null until CreerFiches has built it.
    return netClient_ && netClient_->NumeroPlanning() != 0;
}

std::string TApplicationServiceWeb::NomServiceNT() const
{
    // Planning 3 gives "SVCWEBQZ60Service3", so each planning number has a service name of its
    // own.
    if (PlanningPourServiceNT())
        return Format("SVCWEBQZ%d%dService%d", {6, 0, netClient_->NumeroPlanning()});
    return Format("SVCWEBQZ%d%dService", {6, 0});
}

// The planning as the service's names and command line give it: its name
// (the service opens its planning by name), the one the program was started
// with while the plannings are not known, its number as a last resort.
std::string TApplicationServiceWeb::NomPlanningService() const
{
    // netClient_ is used without a test: call this after PlanningPourServiceNT() has returned
    // true.
    const auto numero = static_cast<std::uint32_t>(netClient_->NumeroPlanning());
    std::string nom = NomProfilServeur(numero);
    if (nom.empty())
        nom = NomPlanningLigneCommande();
    if (nom.empty())
        nom = std::to_string(numero);
    return nom;
}

std::string TApplicationServiceWeb::NomAfficheServiceNT() const
{
    if (PlanningPourServiceNT())
        return Format("Vozevod Are QZ%d%d %s", {6, 0, NomPlanningService()});
    return Format("Vozevod Are QZ%d%d", {6, 0});
}

std::string TApplicationServiceWeb::DescriptionServiceNT() const
{
    return TexteCle("ApplicationServiceWebServiceDescription");
}

std::string TApplicationServiceWeb::ParametresServiceNT() const
{
    if (!PlanningPourServiceNT())
        return {};
    // The quotes keep a name that contains spaces in one parameter.
    return " \"" + NomPlanningService() + "\"";
}

void TApplicationServiceWeb::DefinirService()
{
    SetNomService(NomServiceNT());
    SetLibelleService(NomAfficheServiceNT());
    SetDescriptionService(DescriptionServiceNT());
    SetParametresService(ParametresServiceNT());
    // The login goes to the service's credential file, never to its
    // command line.
    if (ServiceNT()) {
        // Without a planning or a user code the credential is cleared, so that an earlier login
        // does not stay with the service.
        if (PlanningPourServiceNT() && !session_.CodeUtilisateur.empty())
            ServiceNT()->CredentielService =
                FormaterIdentifiants(TIdentifiants{session_.CodeUtilisateur, session_.MotDePasse}) + "\n";
        else
            ServiceNT()->CredentielService.clear();
    }
}

void TApplicationServiceWeb::Initialize()
{
    try {
        TApplicationQZBase::Initialize();
        // The outermost call has depth 1 and does the set-up; nested calls stop here. Finalize
        // tests the same depth.
        if (ProfondeurInitialisation() != 1)
            return;
        if (EstService() && ServiceNT()) {
            // A first stop may wait for the call in flight; a repeated one cuts that wait, and
            // does nothing when there is none.
            ServiceNT()->FinBoucle = [this] { arreterSurSignal(); };
            ServiceNT()->ArretRepete = [this] { couperAttenteArret("second signal d'arr\xEAt"); };
        }
        for (const std::string& a : Arguments())
            if (a == "--verbose")
                DefinirJournalDetaille(true);
        // From here until Finalize, refused settings go to the log as warnings instead of the
        // standard error.
        TRegistre::DefinirSignalement([](const std::string& texte) {
            Journaliser(NiveauJournal::Avertissement, "Param\xE8tre ignor\xE9 : " + texte);
        });
        TitreApplicationMessages = "QUARZEL";
        TexteVersionApplication = TexteVersion(VersionProduit(), 1, false, true);
        // Windowed, the messages and windows are the toolkit's; the service
        // keeps the headless ones.
        if (!EstService() && platform::MessageLoop::windowed() && FabriqueFenetres() && !fenetres_)
            fenetres_ = FabriqueFenetres()();
        if (fenetres_)
            fenetres_->InstallerInterface();
        InitialiserRegistre(&InitialiserVersion, 10);
        const std::string planning = NomPlanningLigneCommande();
        Journaliser(NiveauJournal::Information,
                    std::string("QUARZEL 6.0.7.2 - service web : d\xE9marrage") + (EstService() ? " (service)" : "")
                        + (planning.empty() ? std::string() : ", planning " + planning) + ".");
        if (!platform::largePagesOffered())
            Journaliser(NiveauJournal::Information, "Grandes pages de m\xE9moire non offertes par le syst\xE8me : "
                                                    "la base re\xE7ue est tenue en pages ordinaires.");
        if (EstService() && planning.empty()) {
            // Set before the throw, because the handler below keeps a code that is not 0.
            CodeSortie = CodeSortieConfiguration;
            throw Exception("le service attend le nom du planning en premier param\xE8tre");
        }
        const char* execution = std::getenv("RUNTIME_DIRECTORY");
        // systemd may give several directories separated by colons; the first is used.
        // "/run/a:/run/b" gives "/run/a", and a value without a colon is taken whole.
        const std::string dossier = execution ? std::string(execution).substr(0, std::string(execution).find(':')) : "";
        // The lock is taken before CreerFiches, so a second program for the same planning stops
        // before it builds anything. The literal is split after \xE9 because a hex escape takes in
        // all the hex digits that follow, and "e" is one.
        if (VerifierInstanceUnique(NomVerrouInstance(planning), dossier))
            throw Exception("Application d\xE9j\xE0 lanc\xE9" "e pour ce planning (" + NomVerrouInstance(planning) + ")");
        ExecuterAvecPatience(TexteCle("SupFichierChargementEnCours"), [this] { CreerFiches(); });
        if (EstService())
            lireIdentifiantsService();
        // pilote_ is tested at each call, since LibererFiches empties it while the handler may
        // still be installed.
        GestionnaireInactivite = [this](TObject*, bool& termine) {
            if (pilote_)
                pilote_->TraiterInactivite(termine);
        };
    } catch (const std::exception& e) {
        // A code chosen by the failing step is kept, and 0 becomes 1, so that a failed start does
        // not end with the success code.
        if (CodeSortie == 0)
            CodeSortie = 1;
        Journaliser(NiveauJournal::Erreur, std::string("D\xE9marrage impossible : ") + e.what());
        throw;
    }
}

void TApplicationServiceWeb::lireIdentifiantsService()
{
    TIdentifiants identifiants;
    const std::string chemin = CheminIdentifiantsService();
    // The second command-line parameter is tried when the file is absent, and in no other case: a
    // file that is too open or unreadable stops the start instead of falling back to it.
    switch (LireFichierIdentifiants(chemin, identifiants)) {
    case ResultatLectureIdentifiants::Lu:
        break;
    case ResultatLectureIdentifiants::TropOuvert:
        CodeSortie = CodeSortieConfiguration;
        throw Exception("le fichier d'identifiants " + chemin
                        + " est lisible par d'autres utilisateurs ; il doit n'\xEAtre lisible que par le service");
    case ResultatLectureIdentifiants::Illisible:
        CodeSortie = CodeSortieConfiguration;
        throw Exception("le fichier d'identifiants " + chemin + " ne peut pas \xEAtre lu");
    case ResultatLectureIdentifiants::Absent: {
        // The former form: the enciphered second parameter.
        const auto p = ParametresPositionnels(Arguments());
        if (p.size() > 1)
            identifiants = DechiffrerIdentifiantsLigneDeCommande(p[1]);
        break;
    }
    }
    // Reached from both sources, so a file without a login and a missing parameter end with the
    // same error.
    if (identifiants.Vide()) {
        CodeSortie = CodeSortieConfiguration;
        throw Exception("aucun identifiant pour le serveur de donn\xE9" "es : le service attend le fichier "
                        "$CREDENTIALS_DIRECTORY/login (LoadCredential=login:...)");
    }
    session_.CodeUtilisateur = identifiants.CodeUtilisateur;
    session_.MotDePasse = identifiants.MotDePasse;
    // The session has its copy by now; the local one is erased rather than left in memory.
    identifiants.Effacer();
}

void TApplicationServiceWeb::CreerFiches()
{
    // Composants has to be set before Initialize runs, as the objects below come from it.
    if (!Composants)
        throw Exception("les composants du programme ne sont pas fournis");
    const std::string planning = NomPlanningLigneCommande();
    InitialiserLibellesHeures();
    // Made current before the components are created, so that their code can already find it.
    DefinirSessionCourante(&session_);
    traceEtats_ = CreerTraceEtats();
    session_.TracerEtat = [this](const std::string& ligne) {
        Journaliser(NiveauJournal::Detail, "Etat : " + ligne);
        if (traceEtats_)
            traceEtats_->Tracer(ligne, 1);
    };
    serviceWeb_ = Composants->CreerServiceWeb(session_, planning);
    CreerFicheGlobales();
    base_ = Composants->CreerBase();
    client_ = Composants->CreerClientDonnees();
    // Checked before the pointers are dereferenced to build netClient_.
    if (!serviceWeb_ || !base_ || !client_)
        throw Exception("un module du programme n'a pas pu \xEAtre cr\xE9\xE9");
    netClient_ = std::make_unique<TFicheNetClient>(session_, *client_, *base_, *serviceWeb_, registres_);
    netClient_->ModeService = EstService();
    // The settings the server sends back to every client (base parameters,
    // working days, lunch break, hour labels, site options) go to the model.
    for (std::uint32_t famille : {0x00010000u, 0x00020000u, 0x00030000u, 0x00040000u, 0x00320000u})
        netClient_->DefinirRoutineFamille(
            famille, [](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const void* parametre) {
                // The routine receives the size before the data, while the model takes the data
                // first; the value keeps its 32 bits but is read as signed.
                return TraiterRequeteServeurReglages(code, static_cast<std::int32_t>(valeur),
                                                     static_cast<const std::uint8_t*>(parametre), taille);
            });
    // The test matters during release, when netClient_ goes before serviceWeb_; LibererFiches also
    // removes this callback.
    serviceWeb_->DefinirApresRequetesDifferees([this] {
        if (netClient_)
            netClient_->TraiterChangementDiffere();
    });
    Composants->Lier(*netClient_, *client_);
    // The pilot and the reconnection are built before the first client state is set below, so they
    // are in place when the session starts.
    pilote_ = std::make_unique<TPiloteEtatClient>(session_, *netClient_, *serviceWeb_);
    pilote_->DefinirService = [this] { DefinirService(); };
    if (EstService()) {
        reconnexion_ = std::make_unique<TReconnexion>(session_, *netClient_);
        // A reconnection that gives up ends the program with its own exit code and reason.
        reconnexion_->Arreter = [this](int code, const std::string& raison) { ArreterSurErreur(code, raison); };
    }
    // The session starts the road (the windowed program's main window does
    // it when it is created).
    if (fenetres_)
        fenetres_->CreerFenetres(*this);
    else
        session_.SetEtatClient(DeconnecteDuControleur);
}

std::unique_ptr<TNetBase> TApplicationServiceWeb::CreerBase() { return CreerSupNetBase(); }

void TApplicationServiceWeb::LibererFiches()
{
    // What uses an object goes before that object: windows, reconnection and pilot first, then
    // netClient_, then the client, the base and the web service it was built from. Another order
    // would leave references to destroyed objects.
    if (fenetres_)
        fenetres_->LibererFenetres();
    fenetres_.reset();
    reconnexion_.reset();
    pilote_.reset();
    if (serviceWeb_)
        serviceWeb_->DefinirApresRequetesDifferees(nullptr);
    if (Composants && netClient_)
        Composants->Delier();
    if (netClient_) {
        // The connection settings are saved while the session and the objects netClient_ was given
        // still exist.
        netClient_->EnregistrerParametresConnexion();
        netClient_.reset();
    }
    client_.reset();
    base_.reset();
    LibererFicheGlobales();
    serviceWeb_.reset();
    // session_ is a member and outlives the objects released above, so its callbacks are emptied
    // to keep a later state change from reaching them.
    session_.SurChangementEtat = nullptr;
    session_.SurIdentifiantsHttp = nullptr;
    session_.TracerEtat = nullptr;
    traceEtats_.reset();
    // Another session may have been made current since; that one is left in place.
    if (SessionCourante() == &session_)
        DefinirSessionCourante(nullptr);
}

void TApplicationServiceWeb::Finalize()
{
    if (ProfondeurInitialisation() == 1) {
        if (ServiceNT()) {
            // A signal that arrives during the release now just ends the loop, without going
            // through objects about to disappear.
            ServiceNT()->FinBoucle = [] { platform::MessageLoop::quit(); };
            ServiceNT()->ArretRepete = nullptr;
        }
        // Drops the wait, so a limit timer that fires later finds its weak pointer expired and
        // does nothing.
        attenteArret_.reset();
        GestionnaireInactivite = nullptr;
        if (serviceWeb_) {
            // The answers still being sent have the stop's limit, or what
            // the wait for the call in flight left of it.
            long long limite = serviceWeb_->DelaiArretMs();
            // Without a stop signal the whole limit remains. With a limit of 10000 ms and 7500 ms
            // gone since the signal, 2500 ms are left; an overrun becomes 0.
            if (debutArret_)
                limite -= std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                *debutArret_).count();
            serviceWeb_->TerminerEnvois(static_cast<int>(std::max(limite, 0LL)));
        }
        // After the sending has ended, because serviceWeb_ is destroyed here. The instance lock is
        // given up afterwards, so that a new program cannot start while these objects are still
        // being released.
        LibererFiches();
        LibererInstanceUnique();
        LibererRegistre();
        Journaliser(NiveauJournal::Information, "Fin du programme.");
        TRegistre::DefinirSignalement({});
    }
    // Called at each depth, to match the base call at the start of Initialize.
    TApplicationQZBase::Finalize();
}

void TApplicationServiceWeb::ArreterSurErreur(int code, const std::string& raison)
{
    CodeSortie = code;
    Journaliser(NiveauJournal::Erreur, raison);
    Terminer();
}

void TApplicationServiceWeb::arreterSurSignal()
{
    // Noted even when nothing is in flight: Finalize takes the time since then off the sending
    // limit.
    debutArret_ = std::chrono::steady_clock::now();
    // A reload that waits for the call in flight would begin once that call
    // ends, just before the program does: it is not begun.
    if (netClient_)
        netClient_->AbandonnerRechargements();
    // Nothing in flight: the program ends at once.
    if (!serviceWeb_ || !serviceWeb_->AppelEnCours()) {
        platform::MessageLoop::quit();
        return;
    }
    // The stop came while a call waits for the data server (the signal is
    // handled in an event of that wait). The data server may make the
    // call's change whatever this program does: ending the wait now would
    // tell its caller that the change was refused. The call is let end.
    auto attente = std::make_shared<AttenteArret>();
    attente->Debut = std::chrono::steady_clock::now();
    attente->LimiteMs = serviceWeb_->DelaiArretMs();
    // The member is the lasting owner; the callback and the timer hold weak pointers, so dropping
    // it ends the wait for both.
    attenteArret_ = attente;
    Journaliser(NiveauJournal::Information,
                Format("Arr\xEAt demand\xE9 pendant un appel : le service web n'accepte plus d'appel et attend la "
                       "r\xE9ponse du serveur de donn\xE9" "es \xE0 l'appel en cours, au plus %d ms (DelaiArretMs).",
                       {attente->LimiteMs}));
    // New calls are refused first, otherwise they could keep following the one being waited for.
    serviceWeb_->InterrompreServeurHttp(TRaisonInterruption::ArretService);
    const std::weak_ptr<AttenteArret> faible = attente;
    serviceWeb_->ApresTraitementEnCours([faible] {
        if (const auto a = faible.lock())
            a->Finie = true;
        platform::MessageLoop::quit();
    });
    // The callback may have run already, inside ApresTraitementEnCours; there is then nothing left
    // to limit.
    if (attente->Finie)
        return;
    armerLimiteArret(attente);
}

void TApplicationServiceWeb::armerLimiteArret(const std::shared_ptr<AttenteArret>& attente)
{
    // A precise timer (a coarse one may fire 5 % early), armed again for
    // what is left until the limit is reached: the limit is never said
    // passed before it is.
    const auto passe = std::chrono::steady_clock::now() - attente->Debut;
    // Rounded up: with 0.2 ms left the timer is set to 1 ms, where rounding down would give 0 and
    // fire before the limit. Time already overrun gives 0.
    const auto reste = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::milliseconds(attente->LimiteMs) -
                                                                    passe);
    std::weak_ptr<AttenteArret> faible = attente;
    QTimer::singleShot(static_cast<int>(std::max<std::chrono::milliseconds::rep>(reste.count(), 0)), Qt::PreciseTimer,
                       [this, faible] {
        // A failed lock means that Finalize has dropped the wait or the application is gone, so
        // this is not used after that.
        const auto a = faible.lock();
        if (!a)
            return;
        if (std::chrono::steady_clock::now() - a->Debut < std::chrono::milliseconds(a->LimiteMs))
            armerLimiteArret(a);
        else
            couperAttenteArret(Format("limite de %d ms pass\xE9" "e", {a->LimiteMs}));
    });
}

void TApplicationServiceWeb::couperAttenteArret(const std::string& raison)
{
    // The local copy keeps the state alive until the end of the method, even if the member is
    // reset meanwhile.
    const std::shared_ptr<AttenteArret> attente = attenteArret_;
    if (!attente || attente->Finie || attente->Coupee)
        return; // the loop's end was asked already: nothing waits
    // The timer and a repeated signal can both come here; the first one marks the wait, so it is
    // reported once with its own reason.
    attente->Coupee = true;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                          attente->Debut).count();
    Journaliser(NiveauJournal::Avertissement,
                "Arr\xEAt : " + raison + " apr\xE8s " + std::to_string(ms) +
                    " ms d'attente, sans la r\xE9ponse du serveur de donn\xE9" "es : l'appel en cours est r\xE9pondu "
                    "sans elle.");
    // Ends the wait of the request (and every other): the call is answered
    // as at a loss, then the program ends.
    platform::MessageLoop::quit();
}
