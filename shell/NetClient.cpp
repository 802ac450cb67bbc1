#include "shell/NetClient.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "runtime/VCLRegis.h"
#include "localisation/Traduction.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/Journal.h"
#include "messaging/Identification.h"
#include "messaging/ParametresClientServeur.h"
#include "platform/MessageLoop.h"
#include "platform/TerminationSignal.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

std::string texteVersion(const TypeVersion& v)
{
    return Format("%s %u.%u.%u.%u", {v.Nom, v.Parties[0], v.Parties[1], v.Parties[2], v.Parties[3]});
}

// Formats a text from the dictionary; a translation whose placeholders do
// not fit the arguments falls back to the text and its arguments side by
// side rather than losing the message.
std::string formater(const std::string& motif, std::initializer_list<FormatArg> args)
{
    try {
        return Format(motif, args);
    } catch (const std::exception&) {
        return motif;
    }
}

// Nobody is logged in any more: the model's rights fall back to the
// restricted ones. The connection gone, no server profile is in use either;
// after a refused login it stays, for the next login on the same connection.
void oublierUtilisateurConnecte(bool connexionPerdue)
{
    BaseUtilisateurs().CodeUtilisateurConnecte.clear();
    if (connexionPerdue)
        DefinirNumeroProfilEnUtilisation(0);
}

// The stream of that kind as a log line names it.
std::string nomStream(int genre)
{
    if (genre == GenreStreamBase)
        return "de la base";
    if (genre == GenreStreamInfosUtilisateur)
        return "des informations utilisateur";
    return Format("%d", {genre});
}

// A limit as a user reads it: "60 secondes", "1,5 seconde".
std::string texteDelai(std::int64_t ms)
{
    const std::int64_t secondes = ms / 1000, dixiemes = ms % 1000 / 100;
    const std::string nombre = dixiemes == 0 ? Format("%d", {secondes}) : Format("%d,%d", {secondes, dixiemes});
    return nombre + (secondes < 2 ? " seconde" : " secondes");
}

// Milliseconds between two instants of the clock.
std::int64_t millisecondes(TDateTime debut, TDateTime fin)
{
    return static_cast<std::int64_t>(std::llround((fin - debut) * 86400000.0));
}

} // namespace

struct TFicheNetClient::Minuterie {
    QTimer timer;
    std::function<void()> action;
    // Single-shot precise timer: a limit is never seen to pass early (a
    // coarse timer may fire up to 5% before its time).
    Minuterie()
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (action) {
                auto a = std::move(action);
                action = nullptr;
                a();
            }
        });
    }
    void planifier(int ms, std::function<void()> a)
    {
        action = std::move(a);
        timer.start(ms);
    }
};

TFicheNetClient::TFicheNetClient(TSessionClient& session, IClientDonneesNet& client, IBaseServiceWeb& base,
                                 IServiceWebPilote& serviceWeb, TRegistre& registres)
    : session_(session), client_(client), base_(base), serviceWeb_(serviceWeb), registres_(registres),
      minuterie_(std::make_unique<Minuterie>()), minuterieProgression_(std::make_unique<Minuterie>())
{
    registres_.Racine = RacineRegistresNetClient;
    ChargerParametresConnexion();
    PlanifierAttente = [m = minuterie_.get()](int ms, std::function<void()> action) {
        m->planifier(ms, std::move(action));
    };
    PlanifierProgression = [m = minuterieProgression_.get()](int ms, std::function<void()> action) {
        m->planifier(ms, std::move(action));
    };
}

TFicheNetClient::~TFicheNetClient() { ParametresClientServeur::DefinirEtapeAttendue({}); }

void TFicheNetClient::ChargerParametresConnexion()
{
    ::ChargerParametresConnexion(registres_, Parametres);
    client_.DefinirParametres(Parametres);
}

void TFicheNetClient::EnregistrerParametresConnexion() { ::EnregistrerParametresConnexion(registres_, Parametres); }

void TFicheNetClient::ActiverTcp()
{
    // A new connection: nothing of an earlier one counts for it.
    changerConnexion();
    session_.BaseRecue = false;
    client_.DefinirParametres(Parametres);
    Journaliser(NiveauJournal::Information,
                "Connexion au serveur de donn\xE9" "es " + adresseServeur());
    attendre("connexion TCP", ParametresClientServeur::DelaiConnexion(), true);
    client_.ActiverTcp();
}

void TFicheNetClient::ClientDonneesSurConnexionServeur()
{
    session_.SetEtatClient(ConnecteAuServeur);
    attendre("identifiant de connexion (0x110002)", ParametresClientServeur::DelaiConnexion(), true);
}

void TFicheNetClient::ClientDonneesSurCommunicationPrete()
{
    if (session_.EtatClient() == ConnecteAuServeur)
        attendre("fiche du serveur (0x6)", ParametresClientServeur::DelaiConnexion(), true);
}

void TFicheNetClient::DemanderProfilsServeurs(std::function<void()> suite)
{
    // The list is a synchronous exchange: its own limit applies.
    attendre("liste des profils serveur (0xD0001)", ParametresClientServeur::DelaiRequeteSynchrone(), false);
    client_.DemanderProfilsServeurs([this, numero = connexion_, suite = std::move(suite)] {
        if (numero == connexion_)
            finEtape();
        if (suite)
            suite();
    });
}

void TFicheNetClient::ClientDonneesSurEtapeLogin(std::uint32_t code)
{
    switch (code) {
    case CM_DEMANDER_IDENTIFICATION:
        attendre("identification (0x40101)", ParametresClientServeur::DelaiConnexion(), true);
        break;
    case CM_DEMANDER_AUTHENTIFICATION:
        attendre("authentification (0x40103)", ParametresClientServeur::DelaiConnexion(), true);
        break;
    case CM_DEMANDER_LOGIN:
        attendre("login (0x40001)", ParametresClientServeur::DelaiConnexion(), true);
        break;
    default:
        // The user information: a synchronous exchange with its own limit.
        attendre(Format("informations utilisateurs (0x%x)", {static_cast<std::int64_t>(code)}),
                 ParametresClientServeur::DelaiRequeteSynchrone(), false);
        break;
    }
}

void TFicheNetClient::ClientDonneesSurDeconnexionServeur()
{
    const TypeEtatClient etat = session_.EtatClient();
    // The data server closed the connection while the program waited for
    // it to be ready, for the login's answer or for the base: said as the
    // refusals are (a loss of the published base follows its own road, the
    // one line below, while that base is read again included).
    const bool rechargementPublie = etat == EnCoursDeChargementBase && rechargementPublie_ == connexion_;
    const bool parLeServeur = !ArretDemande() && fermeeIci_ != connexion_ && etat >= ConnecteAuServeur &&
                              etat <= EnCoursDeChargementBase && !rechargementPublie;
    // A stop of the program closes the connection: that is no loss.
    if (!ArretDemande()) {
        if (session_.EtatClient() == EnCoursDeConnexionAuServeur)
            Journaliser(NiveauJournal::Avertissement,
                        "Serveur de donn\xE9" "es injoignable (" + adresseServeur() + ").");
        else
            Journaliser(NiveauJournal::Avertissement, "D\xE9" "connect\xE9 du serveur de donn\xE9" "es.");
    }
    // Whatever was begun for this connection ends here. The planning goes
    // with it before the state says so: the window's commands of a planning
    // are greyed at once, not after the messages of the loss.
    changerConnexion();
    session_.NumeroPlanningCourant = 0;
    session_.SetEtatClient(SuspendreRechercheControleur);
    // A call whose change reached the server unanswered is told that it may
    // or may not have been made, the calls queued behind it that they were
    // not executed; the tables it may still hold go once it is done.
    serviceWeb_.InterrompreServeurHttp(TRaisonInterruption::ConnexionPerdue);
    serviceWeb_.ApresTraitementEnCours([this] { FermerBase(true); });
    rechargementDemande_ = false;
    // A new connection starts outside exclusive mode, with a base loaded anew.
    modeExclusifClient_ = false;
    oublierUtilisateurConnecte(true);
    session_.BaseRecue = false;
    // A new connection is a new session on the server: the login must be
    // sent again, or the road would stop at the base request.
    session_.OublierLogin();
    if (parLeServeur) {
        // The server's own reason when it gave one before closing.
        const std::string texte =
            MessageDeconnexion.empty() ? TexteCle("EcrNetClientConnexionInterrompue") : MessageDeconnexion;
        const std::string titre =
            TitreDeconnexion.empty() ? TexteCle("QzServeurPrincipalNouveauRechercherSuspendue") : TitreDeconnexion;
        MessageDeconnexion.clear();
        TitreDeconnexion.clear();
        alerte(texte, titre);
    }
}

void TFicheNetClient::desactiver()
{
    fermeeIci_ = connexion_;
    client_.Desactiver();
}

void TFicheNetClient::alerte(const std::string& texte, const std::string& titre, int delai)
{
    AfficherMessageAvecDelai(texte, titre, delai, GMAlerte, MDBOk, 0, true);
}

void TFicheNetClient::ClientDonneesSurReceptionHostServeur(std::int32_t numeroPlanning, const std::string& nomHost)
{
    finEtape();
    NomHote = nomHost.substr(0, nomHost.rfind('.'));
    if (numeroPlanning != 0) {
        Journaliser(NiveauJournal::Information,
                    Format("Serveur pr\xEAt, planning %d (%s).", {numeroPlanning, nomHost}));
        // The rights of the logged-in user are those of its assignment to
        // this planning.
        DefinirNumeroProfilEnUtilisation(static_cast<std::uint32_t>(numeroPlanning));
        session_.SetEtatClient(ConnexionServeurPrete);
        return;
    }
    session_.SetEtatClient(SuspendreRechercheControleur);
    const std::string texte =
        formater(TexteCle("VclCommTcpErreurReseauFormat"),
                 {TexteCle("VclCommTcpErreurConnexion"), Parametres.AdresseIpServeur})
        + "\r\n" + TexteCle("EcrNetClientVerifierParametresConnexion");
    alerte(texte, TexteCle("EcrNetClientParametresConnexionIncorrects"));
    desactiver();
}

bool TFicheNetClient::ClientDonneesVerifierVersionServeur(const TypeVersion& versionServeur)
{
    if (VersionIdentiqueA(versionServeur, 6, 0, 7, 2, 3))
        return true;
    blocage_ = CauseBlocage::Version;
    TypeVersion attendue{"QUARZEL", {6, 0, 7, 2}};
    const std::string texte =
        formater(TexteCle("EcrNetClientVersionServeurIncompatibleFormat"), {texteVersion(attendue), texteVersion(attendue)})
        + " (serveur : " + texteVersion(versionServeur) + ")";
    alerte(texte, TexteCle("EcrNetClientConnexionImpossibleTitre"), 5000);
    return false;
}

void TFicheNetClient::ClientDonneesSurReponseLogin(std::uint8_t resultat)
{
    finEtape();
    const std::string titre = TexteCle("EcrNetClientAccesBaseImpossible");
    // A refusal's alerts show once the login is refused: behind them the
    // window already says that the identification is over.
    std::vector<std::string> alertes;
    switch (resultat) {
    case 0: // LoginOk
        break;
    case 1: // UtilisateurDejaLogue
        alertes.push_back(TexteCle("EcrNetClientLoginDejaLogue"));
        break;
    case 3: // MotDePasseIncorrect
    case 4: // LoginInconnu
        alertes = textesIdentifiantsRefuses();
        break;
    case 5: // GroupeInconnu
    {
        // The planning by its name in the server's profiles (its number
        // only when the server sent no profile of that number).
        const std::int32_t numero = client_.NumeroPlanning();
        std::string planning = NomProfilServeur(static_cast<std::uint32_t>(numero));
        if (planning.empty())
            planning = std::to_string(numero);
        alertes.push_back(formater(TexteCle("EcrLicencesGroupeInconnu1"), {session_.CodeUtilisateurCourant, planning}) +
                          "\r\n" + TexteCle("EcrLicencesGroupeInconnu2"));
        break;
    }
    case 7: // ConnexionInternetInterdite
        alertes.push_back(TexteCle("EcrLicencesConnexionInternetInterdite"));
        break;
    case 8: // ConnexionRefusee
        alertes.push_back(TexteCle("EcrLicencesConnexionRefusee"));
        break;
    default:
        break;
    }
    if (resultat == 0) {
        Journaliser(NiveauJournal::Information, "Connect\xE9 en tant que " + session_.CodeUtilisateurCourant + ".");
        // The model's rights follow the logged-in user, who becomes the
        // current record of the user table.
        TBaseUtilisateurs& utilisateurs = BaseUtilisateurs();
        utilisateurs.CodeUtilisateurConnecte = session_.CodeUtilisateurCourant;
        utilisateurs.TrouverUtilisateurParCode(session_.CodeUtilisateurCourant);
        session_.SetUtilisateurConnecte(session_.CodeUtilisateur);
        session_.SetEtatClient(session_.BaseRecue ? BaseChargee : Logue);
        return;
    }
    Journaliser(NiveauJournal::Erreur, Format("Connexion refus\xE9" "e par le serveur de donn\xE9" "es (r\xE9sultat %d).",
                                              {static_cast<int>(resultat)}));
    loginRefuse();
    for (const std::string& texte : alertes)
        alerte(texte, titre);
}

void TFicheNetClient::ClientDonneesSurEtapeLoginRefusee(std::uint32_t code, int statut)
{
    finEtape();
    const std::string etape = code == CM_DEMANDER_IDENTIFICATION ? "l'identification (0x40101)"
                                                                 : "l'authentification (0x40103)";
    const std::string raison = statut < 0 ? std::string("r\xE9ponse illisible avec ces identifiants")
                                          : Format("statut %d", {statut});
    Journaliser(NiveauJournal::Erreur,
                Format("Connexion refus\xE9" "e par le serveur de donn\xE9" "es \xE0 %s (%s).", {etape, raison}));
    // The road of a refused login: the login is asked again, and its
    // messages say why (the window already says that the identification
    // is over).
    loginRefuse();
    const std::string titre = TexteCle("EcrNetClientAccesBaseImpossible");
    for (const std::string& texte : textesIdentifiantsRefuses())
        alerte(texte, titre);
}

std::vector<std::string> TFicheNetClient::textesIdentifiantsRefuses() const
{
    std::vector<std::string> textes{TexteCle("QzServeurPrincipalNouveauLoginIncorrect")};
    if (ModeService)
        textes.push_back(TexteCle("EcrNetClientServiceLoginIncorrect"));
    return textes;
}

void TFicheNetClient::loginRefuse()
{
    session_.NumeroPlanningCourant = 0;
    oublierUtilisateurConnecte(false);
    // The refused credentials are not kept: nothing sends them again, on
    // this connection or another (a planning published before, a user
    // still identified); the next login is typed in the form.
    session_.OublierLogin();
    session_.CodeUtilisateur.clear();
    std::fill(session_.MotDePasse.begin(), session_.MotDePasse.end(), '\0');
    session_.MotDePasse.clear();
    // Nobody is logged in any more: the web service stops answering.
    serviceWeb_.ArreterServeurHttp();
    session_.SetEtatClient(EnCoursDeSaisieDuLogin);
    // Nobody is identified either (the windowed program's window locked
    // itself as the state changed).
    session_.SetUtilisateurConnecte(std::string());
}

void TFicheNetClient::ClientDonneesDeconnexionApplicatif(std::uint8_t cause, double parametre)
{
    TerminerSaisie(false);
    serviceWeb_.ApresTraitementEnCours([this] { FermerBase(true); });
    session_.NumeroPlanningCourant = 0;
    oublierUtilisateurConnecte(true);
    session_.BaseRecue = false;
    FermerAutresFenetres(nullptr);
    switch (cause) {
    case 2: // MDA_DeconnexionParAdministrateur
    case 3: // MDA_ArretFonctionServeur
        MessageDeconnexion = TexteCle("EcrNetClientConnexionInterrompue");
        break;
    case 5: // MDA_AdresseIpInterdite
        if (Maintenant() >= FinBlacklistage) {
            MessageDeconnexion = TexteCle("EcrNetClientAdresseIpNonAutoriseeSurServeur");
            TitreDeconnexion = TexteCle("EcrNetClientAdresseIpNonAutoriseeSurServeurTitre");
            blocage_ = CauseBlocage::Adresse;
        } else {
            MessageDeconnexion = TexteCle("EcrNetClientBlacklistageSurServeur");
            TitreDeconnexion = TexteCle("EcrNetClientBlacklistageSurServeurTitre");
            blocage_ = CauseBlocage::AdresseTemporaire;
        }
        break;
    case 6: // MDA_AdresseIpInterditeACeTypeDeClient
        MessageDeconnexion = formater(TexteCle("EcrNetClientAdresseIpNonAutoriseeFormat"),
                                      {TexteCle("EcrNetClientAdresseIpNonAutoriseeLeRelais")});
        blocage_ = CauseBlocage::Adresse;
        break;
    case 7: // MDA_AdresseIpBlacklistee
        MessageDeconnexion = TexteCle("EcrNetClientBlacklistageSurServeur");
        TitreDeconnexion = TexteCle("EcrNetClientBlacklistageSurServeurTitre");
        blocage_ = CauseBlocage::AdresseTemporaire;
        FinBlacklistage = FinBannissement(Maintenant(), parametre);
        break;
    default:
        return;
    }
    Journaliser(NiveauJournal::Avertissement, "Le serveur de donn\xE9" "es ferme la connexion : " + MessageDeconnexion);
}

bool ArretDemande()
{
    // (A data server stopped with this program, by the same Ctrl-C, may
    // close the connection before the loop has handled the signal.)
    return platform::MessageLoop::quitRequested() || platform::TerminationSignal::pending();
}

TDateTime TFicheNetClient::FinBannissement(TDateTime maintenant, double parametre)
{
    // A duration in days; servers that send the end itself as a date give a
    // number that, read as a duration, would end generations from now.
    if (parametre > DureeMaximaleBannissement)
        return parametre;
    return maintenant + parametre;
}

void TFicheNetClient::ClientDonneesSurErreurSocketTcp(int genreErreur)
{
    const char* cle = "VclCommTcpErreurInconnue";
    switch (genreErreur) {
    case 0: cle = "VclCommTcpErreurGenerale"; break;
    case 1: cle = "VclCommTcpErreurEnvoi"; break;
    case 2: cle = "VclCommTcpErreurLecture"; break;
    case 3:
        cle = "VclCommTcpErreurConnexion";
        blocage_ = CauseBlocage::ConnexionImpossible;
        break;
    case 4: cle = "VclCommTcpErreurFermetureConnexion"; break;
    case 5: cle = "VclCommTcpErreurAcceptationConnexion"; break;
    default: break;
    }
    const std::string texte = formater(TexteCle("VclCommTcpErreurReseauFormat"), {TexteCle(cle), Parametres.AdresseIpServeur})
                              + "\r\n" + TexteCle("VclCommTcpVerifierParametresReseau");
    alerte(texte, TexteCle("EcrNetClientConnexionImpossibleTitre"), 25000);
}

void TFicheNetClient::demanderStream(std::uint8_t genre)
{
    attendre(Format("flux %s (0x50001)", {nomStream(genre)}), ParametresClientServeur::DelaiStream(), true, genre);
    client_.DemanderStream(genre);
}

void TFicheNetClient::changerConnexion()
{
    ++connexion_;
    finEtape();
}

void TFicheNetClient::attendre(const std::string& nom, std::int32_t limite, bool surveillee, int stream)
{
    // A step given a limit of its own (tests) has it, the exchange that
    // holds the limit included.
    if (const std::int32_t propre = ParametresClientServeur::DefinirEtapeAttendue(nom); propre > 0)
        limite = propre;
    etape_.nom = nom;
    etape_.stream = stream;
    etape_.limite = limite;
    etape_.surveillee = surveillee;
    etape_.debut = Maintenant();
    etape_.derniereProgression = etape_.debut;
    ++numeroEtape_;
    Journaliser(NiveauJournal::Information,
                Format("En attente du serveur de donn\xE9" "es : %s, limite %d ms.", {nom, limite}));
    armerEtape();
}

void TFicheNetClient::armerEtape()
{
    etape_.dernierSigne = Maintenant();
    ++generationEtape_;
    if (etape_.surveillee && etape_.limite > 0)
        planifierEtape(etape_.limite);
    if (etape_.stream >= 0)
        planifierProgression();
}

void TFicheNetClient::planifierProgression()
{
    if (!PlanifierProgression)
        return;
    // Each sign of the stream plans the next line again: the plan runs only
    // after a whole interval without one.
    PlanifierProgression(IntervalleProgressionMs, [this, numero = numeroEtape_, connexion = connexion_] {
        if (numero != numeroEtape_ || connexion != connexion_ || etape_.stream < 0)
            return;
        const TDateTime maintenant = Maintenant();
        const std::int64_t rien = millisecondes(etape_.dernierSigne, maintenant) / 1000;
        etape_.derniereProgression = maintenant;
        if (etape_.taille > 0)
            Journaliser(NiveauJournal::Information,
                        Format("Flux %s : %d Ko re\xE7us sur %d Ko ; rien depuis %d s.",
                               {nomStream(etape_.stream), etape_.position / 1024, etape_.taille / 1024, rien}));
        else
            Journaliser(NiveauJournal::Information,
                        Format("Flux %s : pas encore annonc\xE9 par le serveur de donn\xE9" "es ; rien depuis %d s.",
                               {nomStream(etape_.stream), rien}));
        planifierProgression();
    });
}

void TFicheNetClient::planifierEtape(std::int64_t ms)
{
    if (!PlanifierAttente)
        return;
    PlanifierAttente(static_cast<int>(std::clamp<std::int64_t>(ms, 1, 0x7FFFFFFF)),
                     [this, generation = generationEtape_, numero = connexion_] {
        if (generation != generationEtape_ || numero != connexion_ || etape_.nom.empty())
            return;
        const TDateTime maintenant = Maintenant();
        const std::int64_t sansNouvelles = millisecondes(etape_.dernierSigne, maintenant);
        // A timer that ran early: the rest of the limit is waited for.
        if (sansNouvelles < etape_.limite) {
            planifierEtape(etape_.limite - sansNouvelles);
            return;
        }
        const std::string texte =
            formater(TexteCle("EcrNetClientServeurSansReponse"), {adresseServeur(), texteDelai(etape_.limite)});
        const std::string titre = TexteCle("EcrNetClientServeurSansReponseTitre");
        if (etape_.stream >= 0)
            abandonnerEtape(Format("Flux %s : rien re\xE7u du serveur de donn\xE9" "es depuis %d ms (limite %d ms, "
                                   "demand\xE9 il y a %d ms) ; la connexion est ferm\xE9" "e.",
                                   {nomStream(etape_.stream), sansNouvelles, etape_.limite,
                                    millisecondes(etape_.debut, maintenant)}),
                            titre, texte);
        else
            abandonnerEtape(Format("Sans r\xE9ponse du serveur de donn\xE9" "es depuis %d ms (limite %d ms) : %s ; la "
                                   "connexion est ferm\xE9" "e.",
                                   {sansNouvelles, etape_.limite, etape_.nom}),
                            titre, texte);
    });
}

void TFicheNetClient::finEtape()
{
    ParametresClientServeur::DefinirEtapeAttendue({});
    etape_ = Etape{};
    ++generationEtape_;
    ++numeroEtape_;
}

std::string TFicheNetClient::adresseServeur() const
{
    return Parametres.AdresseIpServeur + ":" + Parametres.PortTcpServeur;
}

void TFicheNetClient::abandonnerEtape(const std::string& ligne, const std::string& titre, const std::string& texte)
{
    const unsigned numero = connexion_;
    finEtape();
    Journaliser(NiveauJournal::Avertissement, ligne);
    // The disconnection's own event takes the session from here; a
    // connection still being opened has none, and takes the same road.
    desactiver();
    if (numero == connexion_)
        ClientDonneesSurDeconnexionServeur();
    // The windowed program shows it for a while, as the failure it is.
    if (!ModeService && platform::MessageLoop::windowed())
        alerte(texte, titre);
}

void TFicheNetClient::ClientDonneesSurProgressionStream(std::uint8_t genre, std::int64_t position, std::int64_t taille)
{
    if (static_cast<int>(genre) != etape_.stream)
        return;
    etape_.position = position;
    etape_.taille = taille;
    armerEtape();
    const TDateTime maintenant = Maintenant();
    if (position > 0 && millisecondes(etape_.derniereProgression, maintenant) >= IntervalleProgressionMs) {
        etape_.derniereProgression = maintenant;
        Journaliser(NiveauJournal::Information, Format("Flux %s : %d Ko re\xE7us sur %d Ko.",
                                                       {nomStream(genre), position / 1024, taille / 1024}));
    }
}

void TFicheNetClient::ClientDonneesSurStreamRefuse(std::uint8_t genre)
{
    if (static_cast<int>(genre) != etape_.stream) {
        Journaliser(NiveauJournal::Avertissement, "Flux " + nomStream(genre) + " refus\xE9 par le serveur de donn\xE9"
                                                  "es (il n'\xE9tait pas demand\xE9).");
        return;
    }
    abandonnerEtape(Format("Flux %s refus\xE9 par le serveur de donn\xE9" "es, ou sa r\xE9" "ception "
                           "abandonn\xE9" "e, apr\xE8s %d ms d'attente ; la connexion est ferm\xE9" "e.",
                           {nomStream(genre), millisecondes(etape_.debut, Maintenant())}),
                    TexteCle("EcrNetClientAccesBaseImpossible"),
                    formater(TexteCle("EcrNetClientFluxRefuse"), {adresseServeur(), nomStream(genre)}));
}

bool TFicheNetClient::ClientDonneesSurLireStream(Stream& flux, std::uint8_t genre)
{
    const unsigned numero = connexion_;
    if (static_cast<int>(genre) == etape_.stream)
        finEtape();
    try {
        if (genre == GenreStreamBase) {
            FermerBase(true);
            // Closing the base waits for the server, whose connection may
            // have gone meanwhile: this base then belongs to no connection,
            // and the next one reads its own.
            if (numero != connexion_) {
                Journaliser(NiveauJournal::Avertissement, "Base re\xE7ue sur une connexion perdue depuis : elle n'est "
                                                          "pas lue.");
                return true;
            }
            session_.BaseRecue = true;
            AvancerProgression(TexteCle("EcranSupLectureDeLaBase"), 0, 100, true);
            base_.LireBase(flux);
            TerminerProgression();
            base_.InitialiserColonnes();
            base_.SetModificationsAcceptees(true);
            Journaliser(NiveauJournal::Information, "Base re\xE7ue.");
            demanderStream(GenreStreamInfosUtilisateur);
        } else if (genre == GenreStreamInfosUtilisateur) {
            base_.LireInfosUtilisateur(flux);
            base_.VerifierPlacementsApresChargement();
            base_.PreparerTauxOccupation();
            TerminerProgression();
            base_.SetChargee(true, base_.NomFichierBase());
            Journaliser(NiveauJournal::Information, "Base charg\xE9" "e : " + base_.NomFichierBase() + ".");
            if (rechargementDemande_ && !sansRechargement_)
                recharger();
            else
                session_.SetEtatClient(BaseChargee);
        }
    } catch (const std::exception& e) {
        // A damaged stream: nothing half-read stays published; the
        // connection starts again.
        TerminerProgression();
        Journaliser(NiveauJournal::Erreur, std::string("Base re\xE7ue illisible : ") + e.what());
        FermerBase(false);
        base_.LibererTables();
        base_.SetModificationsAcceptees(false);
        session_.BaseRecue = false;
        desactiver();
    }
    return true;
}

bool TFicheNetClient::ClientDonneesSurPreparerStream(Stream& flux, std::uint8_t genre)
{
    bool ecrit = false;
    if (genre == GenreStreamBase) {
        DebuterProgression(" " + TexteCle("EcranSupTransfertBaseServeurEnCours"));
        ecrit = base_.EcrireBase(flux);
        // What the server receives is what the tables now hold: the local
        // changes counted so far are in it.
        if (ecrit)
            changementsEcrits_ = base_.ChangementsLocaux();
    } else if (genre == GenreStreamInfosUtilisateur) {
        DebuterProgression(TexteCle("EcranSupStreamInfosutilisateurVersServeur"));
        ecrit = base_.EcrireInfosUtilisateur(flux);
    } else {
        DebuterProgression(std::string());
    }
    TerminerProgression();
    if (genre == GenreStreamBase)
        Journaliser(ecrit ? NiveauJournal::Information : NiveauJournal::Erreur,
                    ecrit ? std::string("Base envoy\xE9" "e au serveur de donn\xE9" "es.")
                          : std::string("La base ne peut pas \xEA" "tre envoy\xE9" "e au serveur de donn\xE9" "es."));
    return ecrit;
}

void TFicheNetClient::ClientDonneesBaseDesynchronisee(const std::string& raison)
{
    Journaliser(NiveauJournal::Erreur, raison + ".");
    switch (session_.EtatClient()) {
    case EnCoursDeChargementBase:
        rechargementDemande_ = true;
        break;
    case BaseChargee:
    case EnEdition:
        recharger();
        break;
    default:
        break;
    }
}

void TFicheNetClient::recharger()
{
    rechargementDemande_ = false;
    rechargementPublie_ = ~0u; // the service stops: the base read next is not published
    Journaliser(NiveauJournal::Avertissement,
                "La base ne correspond plus \xE0 celle du serveur de donn\xE9" "es : elle est recharg\xE9" "e.");
    // A call being processed keeps the server's answer (the connection
    // stays), the calls queued behind it are told that they were not
    // executed; the base is asked for again once it is done.
    serviceWeb_.InterrompreServeurHttp(TRaisonInterruption::BaseDesynchronisee);
    serviceWeb_.ApresTraitementEnCours([this, etat = session_.EtatClient(), numero = connexion_] {
        if (numero == connexion_ && session_.EtatClient() == etat && !sansRechargement_)
            session_.SetEtatClient(Logue);
    });
}

void TFicheNetClient::afficherApresLecture(std::function<void()> afficher)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        afficher();
        return;
    }
    QTimer::singleShot(0, application, [vie = std::weak_ptr<char>(vie_), afficher = std::move(afficher)] {
        if (!vie.expired())
            afficher();
    });
}

void TFicheNetClient::AbandonnerRechargements()
{
    sansRechargement_ = true;
    rechargementDemande_ = false;
}

void TFicheNetClient::ClientDonneesSurReceptionMessage(const std::string& texte)
{
    // The program's own window: at once over whatever is open, a message
    // of the program's or another of the data server's included.
    afficherApresLecture([texte] {
        AfficherMessageDuProgramme(texte, TexteCle("VclCommIpMessageDuServeur"), GMStandard, MDBOk);
    });
}

void TFicheNetClient::ClientDonneesSurChangementModeExclusif(bool modeExclusif, std::uint8_t genreProc,
                                                             std::int32_t identConnexion, bool valider,
                                                             std::uint8_t action, std::int32_t identDemandeur,
                                                             const std::string& infosDemandeur)
{
    if (genreProc == 3 && modeExclusif != modeExclusifClient_) { // GP_Client: this client's own mode
        modeExclusifClient_ = modeExclusif;
        if (modeExclusif) {
            changementsEcrits_ = base_.ChangementsLocaux();
        } else if (base_.ChangementsLocaux() != changementsEcrits_) {
            changementsEcrits_ = base_.ChangementsLocaux();
            ClientDonneesBaseDesynchronisee("Fin du mode exclusif : des modifications locales n'ont pas \xE9t\xE9 "
                                            "envoy\xE9" "es au serveur de donn\xE9" "es");
        }
    }
    if (identDemandeur == client_.IdentConnexion())
        return;
    ModeExclusif = modeExclusif;
    GenreProc = genreProc;
    IdentConnexion = identConnexion;
    Valider = valider;
    Action = action;
    IdentDemandeur = identDemandeur;
    InfosDemandeur = infosDemandeur.substr(0, 200);
    if (TerminerSaisie(true) || FermerAutresFenetres(nullptr)) {
        ChangementDiffere = true;
        return;
    }
    appliquerChangementModeExclusif(false);
}

void TFicheNetClient::TraiterChangementDiffere()
{
    if (ChangementDiffere)
        appliquerChangementModeExclusif(true);
}

void TFicheNetClient::appliquerChangementModeExclusif(bool differe)
{
    if (differe && (TerminerSaisie(true) || FermerAutresFenetres(nullptr)))
        return;
    ChangementDiffere = false;
    if (ModeExclusif) {
        Journaliser(NiveauJournal::Information, "Mode exclusif accord\xE9" " \xE0" " un autre poste.");
        TerminerSaisie(true);
    } else if (Valider) {
        // Exclusive mode released with its changes kept: the whole base again.
        Journaliser(NiveauJournal::Information, "Fin du mode exclusif : la base est recharg\xE9" "e.");
        rechargerApresModeExclusif();
    }
}

void TFicheNetClient::rechargerApresModeExclusif()
{
    // Until the new base is read, the pushed orders are held: a change sent
    // meanwhile would be done on the server but not in these tables, and
    // its answer could not be read here (a creation's new record not
    // found). So the calls wait, the web service still receiving them,
    // until the base is read, and are then processed on it; the call being
    // processed now ends first, on the tables it began with.
    serviceWeb_.ApresTraitementEnCours([this, numero = connexion_] {
        if (numero != connexion_ || sansRechargement_)
            return;
        switch (session_.EtatClient()) {
        case BaseChargee:
        case EnEdition:
            rechargementPublie_ = connexion_;
            session_.SetEtatClient(EnCoursDeChargementBase);
            demanderStream(GenreStreamBase);
            break;
        case EnCoursDeChargementBase:
            // The base being read may be the one of before: read once more.
            rechargementDemande_ = true;
            break;
        default:
            // No base yet: the one the start-up asks for is the new one.
            break;
        }
    });
}

void TFicheNetClient::ClientDonneesSurReponseDemandeModeExclusif(bool acceptee)
{
    if (!acceptee)
        afficherApresLecture([] {
            AfficherMessageDuProgramme("Impossible de passer en mode exclusif pour l'instant. Veuillez r\xE9" "it\xE9"
                                       "rer votre demande un peu plus tard.",
                                       std::string(), GMInformation, MDBOk);
        });
}

bool TFicheNetClient::ClientDonneesExecuterRequete(std::uint32_t requete, std::uint32_t valeur, const void* parametre,
                                                   std::uint32_t taille)
{
    return ExecuterRequeteParFamille(requete, valeur, taille, parametre);
}

bool TFicheNetClient::ExecuterRequeteParFamille(std::uint32_t requete, std::uint32_t valeur, std::uint32_t taille,
                                                const void* parametre)
{
    const auto it = familles_.find(requete & 0x0FFF0000u);
    if (it == familles_.end() || !it->second)
        return true;
    // The request changes settings the occupation figures are computed
    // from: a computation still waiting runs on the settings of before.
    base_.AssurerTauxOccupation();
    return it->second(requete, valeur, taille, parametre);
}

void TFicheNetClient::DefinirRoutineFamille(std::uint32_t famille, TRoutineRequete routine)
{
    familles_[famille & 0x0FFF0000u] = std::move(routine);
}

void TFicheNetClient::FermerBase(bool deconnecter)
{
    if (base_.Chargee()) {
        base_.SetChargee(false, base_.NomFichierBase());
        base_.ParametresNonModifies();
        if (deconnecter && client_.TcpActif() && client_.HorsModeExclusif()) {
            // A synchronous exchange, with its own limit.
            attendre("signal de fermeture de la base (0x80001)", ParametresClientServeur::DelaiRequeteSynchrone(),
                     false);
            const unsigned numero = connexion_;
            client_.SignalerFermetureBase();
            if (numero == connexion_)
                finEtape();
        }
        base_.LibererTables();
        base_.SetModificationsAcceptees(false);
        base_.SignalerBaseFermee();
    }
    base_.ReinitialiserOuverture();
}

void TFicheNetClient::AfficherMessageDeconnexion()
{
    if (MessageDeconnexion.empty())
        return;
    AfficherMessage(true, MessageDeconnexion, TitreDeconnexion, GMStandard, MDBOk, nullptr, 0, 0, 0, true);
    MessageDeconnexion.clear();
    TitreDeconnexion.clear();
}
