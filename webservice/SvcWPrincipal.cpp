#include "webservice/SvcWPrincipal.h"

#include "platform/Fiber.h"
#include "platform/MessageLoop.h"
#include "runtime/SysUtils.h"
#include "webservice/ControlesHttp.h"
#include "webservice/Soap.h"
#include "localisation/Traduction.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <optional>
#include <utility>

namespace {

bool MemeTexteSansCasse(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view SansBlancs(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The time since `depuis`, for the journal.
std::string DureeMs(std::chrono::steady_clock::time_point depuis)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - depuis);
    return std::to_string(ms.count()) + " ms";
}

// The held calls not run, for the line that releases them: those whose
// connection was gone (reset: nobody to answer), and those whose client
// ended its side, closing the connection or shutting its sending side down
// only (the server cannot tell which): answered with the fault that says
// they were not run, which a client still reading reads.
std::string NonExecutes(std::size_t abandonnes, std::size_t fermes)
{
    std::string texte;
    if (abandonnes > 0)
        texte += ", dont " + std::to_string(abandonnes) + " abandonn\xE9s par leur client, non ex\xE9" "cut\xE9s";
    if (fermes > 0)
        texte += std::string(abandonnes > 0 ? " et " : ", dont ") + std::to_string(fermes) +
                 " non ex\xE9" "cut\xE9s, leur client ayant ferm\xE9 la connexion ou son envoi, r\xE9pondus par une faute";
    return texte;
}

TReponseHttp ReponseTexte(int statut, const char* raison, const std::string& texte)
{
    TReponseHttp reponse;
    reponse.Statut = statut;
    reponse.Raison = raison;
    reponse.TypeContenu = "text/plain; charset=iso-8859-1";
    reponse.Corps = texte + "\r\n";
    return reponse;
}

} // namespace

// --- connection -------------------------------------------------------------

TRequeteHttp TSvcWConnexion::Requete(bool avecCorps) const
{
    TRequeteHttp requete;
    requete.Methode = method();
    requete.Chemin = target();
    requete.Version = versionText();
    requete.Entetes = headers();
    if (avecCorps)
        requete.Corps = CorpsRequete;
    requete.Hote = HoteRequete();
    requete.SoapAction = SoapAction;
    return requete;
}

std::string TSvcWConnexion::HoteRequete() const
{
    const std::string& hote = host();
    if (HoteHttpValide(hote))
        return hote;
    return platform::urlAuthority(localAddress(), localPort());
}

void TSvcWConnexion::EnvoyerReponse(std::string texte, bool garderConnexion)
{
    sendAnswer(std::move(texte), garderConnexion);
}

bool TSvcWConnexion::RepondreErreur401(int32_t keepAlive)
{
    TReponseHttp reponse = ReponseTexte(401, "Unauthorized", TexteCle("EcrSvcWPrincipalErreur401"));
    reponse.GarderConnexion = keepAlive > 0 && clientKeepsAlive() && Interruption == TCauseInterruption::Aucune;
    if (reponse.GarderConnexion)
        reponse.EntetesSupplementaires.emplace_back("Keep-Alive", std::to_string(keepAlive));
    reponse.EntetesSupplementaires.emplace_back("WWW-Authenticate", "Basic Realm=QzSvcW");
    EnvoyerReponse(TexteReponseHttp(versionText(), reponse), reponse.GarderConnexion);
    Erreur401EnAttente = false;
    return reponse.GarderConnexion;
}

void TSvcWConnexion::RepondreErreur403()
{
    EnvoyerReponse(
        TexteReponseHttp(versionText(), ReponseTexte(403, "Forbidden", TexteCle("EcrSvcWPrincipalErreur403"))),
        false);
}

void TSvcWConnexion::RepondreErreur411()
{
    EnvoyerReponse(TexteReponseHttp(versionText(), ReponseTexte(411, "Length Required",
                                                                TexteCle("EcrSvcWPrincipalErreur411"))),
                   false);
}

void TSvcWConnexion::RepondreErreur413(int64_t limiteKo)
{
    std::string texte;
    try {
        texte = Format(TexteCle("EcrSvcWPrincipalErreur413_D"), {limiteKo});
    } catch (const std::exception&) {
        // A translation that lost its placeholder: the limit still shows.
        texte = TexteCle("EcrSvcWPrincipalErreur413_D") + " (" + std::to_string(limiteKo) + ")";
    }
    EnvoyerReponse(TexteReponseHttp(versionText(), ReponseTexte(413, "Request Entity Too Large", texte)), false);
}

void TSvcWConnexion::RepondreErreur500()
{
    EnvoyerReponse(TexteReponseHttp(versionText(), ReponseTexte(500, "Internal Server Error",
                                                                TexteCle("EcrSvcWPrincipalErreur500"))),
                   false);
}

void TSvcWConnexion::RepondreErreur501()
{
    EnvoyerReponse(TexteReponseHttp(versionText(), ReponseTexte(501, "Not Implemented",
                                                                TexteCle("EcrSvcWPrincipalErreur501"))),
                   false);
}

void TSvcWConnexion::RepondreHtml(std::string page)
{
    TReponseHttp reponse;
    reponse.TypeContenu = "text/html; charset=iso-8859-1";
    std::string entete = EnteteReponseHttp(versionText(), reponse, page.size());
    sendAnswer(std::move(entete), std::move(page), false);
}

void TSvcWConnexion::RepondreXml(std::string xml)
{
    // 200, "text/xml; charset=iso-8859-1", the connection closed: made once.
    static const TReponseHttp reponse;
    std::string entete = EnteteReponseHttp(versionText(), reponse, xml.size());
    sendAnswer(std::move(entete), std::move(xml), false);
}

void TSvcWConnexion::RepondreXml(std::shared_ptr<const std::string> xml)
{
    TReponseHttp reponse;
    reponse.TypeContenu = "text/xml; charset=iso-8859-1";
    std::string entete = EnteteReponseHttp(versionText(), reponse, xml ? xml->size() : 0);
    sendAnswer(std::move(entete), std::move(xml), false);
}

void TSvcWConnexion::RepondreWsdl(TCacheWsdl& rendus, bool literal, const std::function<std::string()>& wsdl)
{
    RepondreXml(rendus.Document(HoteRequete(), literal, wsdl));
}

// --- module -----------------------------------------------------------------

TFicheSvcWPrincipal::TFicheSvcWPrincipal(ITraitementSvcW* traitement, const std::string& nomPlanning)
    : traitement_(traitement), serveur_(std::make_unique<platform::HttpServer>())
{
    RegistreWindows.Racine = RacineParametresSvcW;
    LireParametres();
    NomPlanning = nomPlanning.substr(0, 32);

    serveur_->setConnectionFactory([this] {
        auto connexion = std::make_shared<TSvcWConnexion>();
        connexion->Rang = ++rangs_;
        return connexion;
    });
    serveur_->onStarted = [this] {
        serveurActif_ = true;
        if (SurServeurDemarre)
            SurServeurDemarre();
    };
    serveur_->onStopped = [this] {
        serveurActif_ = false;
        if (SurServeurArrete)
            SurServeurArrete();
    };
    // Callers turned away: a line when it begins, one when it ends with
    // their number, never a line per caller.
    serveur_->onTurnedAway = [this](platform::HttpServer::TurnedAway pourquoi, std::uint64_t nombre, bool fin) {
        const std::string n = std::to_string(nombre);
        if (pourquoi == platform::HttpServer::TurnedAway::Busy)
            Journaliser(fin ? "fin des refus : " + n + " connexion(s) refus\xE9" "e(s) (503)"
                            : "connexions refus\xE9" "es (503) : les " + std::to_string(actifs_.ConnexionsMaximum) +
                                  " connexions permises sont ouvertes");
        else if (pourquoi == platform::HttpServer::TurnedAway::NotWhole)
            Journaliser(fin ? "fin des refus : " + n + " connexion(s) refus\xE9" "e(s) (503), leur requ\xEAte "
                                                        "incompl\xE8te au terme de leur attente d'une place"
                            : "connexions refus\xE9" "es (503) : les " + std::to_string(actifs_.ConnexionsMaximum) +
                                  " connexions permises sont ouvertes ou r\xE9serv\xE9" "es un instant, leur "
                                  "requ\xEAte n'\xE9" "tait pas compl\xE8te dans le d\xE9lai accord\xE9");
        else if (pourquoi == platform::HttpServer::TurnedAway::Stopped) {
            // Begun and ended at the stop: its one line counts them.
            if (fin)
                Journaliser("arr\xEAt du serveur : " + n + " connexion(s) refus\xE9" "e(s) (503), leurs demandes non "
                            "ex\xE9" "cut\xE9" "es");
        } else if (pourquoi == platform::HttpServer::TurnedAway::Idle)
            Journaliser(fin ? "fin des fermetures : " + n +
                                  " connexion(s) inactive(s) ferm\xE9" "e(s) pour faire de la place"
                            : "connexions inactives ferm\xE9" "es pour faire de la place : les " +
                                  std::to_string(actifs_.ConnexionsMaximum) + " connexions permises sont ouvertes");
        else if (pourquoi == platform::HttpServer::TurnedAway::TimedOut)
            Journaliser(fin ? "fin des refus : " + n + " connexion(s) sans requ\xEAte compl\xE8te dans le d\xE9" "lai (408)"
                            : "connexions ferm\xE9" "es sans requ\xEAte compl\xE8te dans le d\xE9" "lai (408)");
        else if (pourquoi == platform::HttpServer::TurnedAway::MadeRoom)
            Journaliser(fin ? "fin des fermetures : " + n +
                                  " connexion(s) lente(s) ferm\xE9" "e(s) pour faire de la place"
                            : "connexions lentes ferm\xE9" "es pour faire de la place : les " +
                                  std::to_string(actifs_.ConnexionsMaximum) + " connexions permises sont ouvertes");
        else
            Journaliser(fin ? "connexions de nouveau accept\xE9" "es apr\xE8s " + n +
                                  " essais d'acceptation refus\xE9s par le syst\xE8me"
                            : "le syst\xE8me refuse de nouvelles connexions (faute de descripteurs ou de "
                              "m\xE9moire) : elles attendent dans sa file");
    };
    serveur_->onGetDocument = [this](platform::HttpConnection& c) {
        TraiterGetDocument(static_cast<TSvcWConnexion&>(c));
    };
    serveur_->onPostDocument = [this](platform::HttpConnection& c) {
        TraiterPostDocument(static_cast<TSvcWConnexion&>(c));
    };
    serveur_->onPostedData = [this](platform::HttpConnection& c, const char* donnees, std::size_t taille) {
        TraiterPostedData(static_cast<TSvcWConnexion&>(c), donnees, taille);
    };
    serveur_->onPostedDataComplete = [this](platform::HttpConnection& c) {
        TraiterPostedDataComplete(static_cast<TSvcWConnexion&>(c));
    };
}

TFicheSvcWPrincipal::~TFicheSvcWPrincipal()
{
    // A call suspended in its wait ends it unmet now, answered as at a
    // loss, while all it uses is still here.
    appel_.end();
    lecteur_.reset();
    serveur_->onStopped = nullptr;
    serveur_->onTurnedAway = nullptr;
    serveur_->close();
}

void TFicheSvcWPrincipal::LireParametres() { Parametres.Lire(RegistreWindows); }
void TFicheSvcWPrincipal::EcrireParametres() { Parametres.Ecrire(RegistreWindows); }

void TFicheSvcWPrincipal::Journaliser(const std::string& ligne) const
{
    if (Journal)
        Journal(ligne);
    else
        std::cerr << "Service web : " << ligne << std::endl;
}

bool TFicheSvcWPrincipal::DemarrerServeurHttp()
{
    if (DroitActivationServiceWeb && !DroitActivationServiceWeb()) {
        Journaliser(TexteCle("SupRessourceSuppressionImpossibleDroitUtilisateur"));
        return false;
    }
    EcrireParametres();
    if (traitement_)
        traitement_->PreparerServices(Parametres.RPCLiteral);
    actifs_ = Parametres;
    cacheWsdl_.Vider(); // the documents are asked again of what serves them

    platform::HttpServerLimits limites;
    limites.bodyBytes = static_cast<std::uint64_t>(actifs_.TailleMaximale) * 1024;
    limites.readTimeoutMs = actifs_.DelaiLectureMs;
    limites.headerTimeoutMs = actifs_.DelaiEnteteMs;
    limites.keepAliveTimeoutMs = std::min(LingerTimeout * 1000, actifs_.DelaiLectureMs);
    limites.maxConnections = actifs_.ConnexionsMaximum;
    serveur_->setLimits(limites);
    if (!serveur_->listen(actifs_.AdresseIp, static_cast<std::uint16_t>(actifs_.PortIp))) {
        Journaliser("impossible d'\xE9" "couter sur " +
                    platform::urlAuthority(actifs_.AdresseIp, static_cast<std::uint16_t>(actifs_.PortIp)) + " : " +
                    serveur_->errorString());
        return false;
    }
    Journaliser("\xE0 l'\xE9" "coute sur " + platform::urlAuthority(actifs_.AdresseIp, serveur_->port()));
    // The room beyond the bound, as the descriptors the process may open
    // allow it (the program raises its limit at its start).
    Journaliser("salle d'attente : " + std::to_string(serveur_->waitingRoomPlaces()) +
                " places au-del\xE0 de la borne de " + std::to_string(actifs_.ConnexionsMaximum) + " connexions");
    if (NomProfilServeur)
        NomPlanning = NomProfilServeur().substr(0, 32);
    return true;
}

const char* const TFicheSvcWPrincipal::TexteConnexionPerdue =
    "La connexion au serveur de donn\xE9" "es a \xE9t\xE9 perdue : la modification demand\xE9" "e a pu \xEAtre "
    "faite ou non.";
const char* const TFicheSvcWPrincipal::TexteNonExecutee =
    "La connexion au serveur de donn\xE9" "es a \xE9t\xE9 perdue : la demande n'a pas \xE9t\xE9 ex\xE9" "cut\xE9" "e, "
    "elle peut \xEAtre envoy\xE9" "e de nouveau.";
const char* const TFicheSvcWPrincipal::TexteLectureImpossible =
    "La connexion au serveur de donn\xE9" "es a \xE9t\xE9 perdue : les donn\xE9" "es n'ont pas pu \xEAtre lues.";
const char* const TFicheSvcWPrincipal::TexteBaseRechargeeNonExecutee =
    "La base est recharg\xE9" "e depuis le serveur de donn\xE9" "es : la demande n'a pas \xE9t\xE9 ex\xE9" "cut\xE9" "e, "
    "elle peut \xEAtre envoy\xE9" "e de nouveau.";
const char* const TFicheSvcWPrincipal::TexteBaseRechargeeLectureImpossible =
    "La base est recharg\xE9" "e depuis le serveur de donn\xE9" "es : les donn\xE9" "es n'ont pas pu \xEAtre lues.";
const char* const TFicheSvcWPrincipal::TexteArretModificationIncertaine =
    "Le service web s'arr\xEAte sans la r\xE9ponse du serveur de donn\xE9" "es : la modification demand\xE9" "e a pu "
    "\xEAtre faite ou non.";
const char* const TFicheSvcWPrincipal::TexteArretNonExecutee =
    "Le service web est arr\xEAt\xE9 : la demande n'a pas \xE9t\xE9 ex\xE9" "cut\xE9" "e, elle peut \xEAtre "
    "envoy\xE9" "e de nouveau.";

void TFicheSvcWPrincipal::ArreterServeurHttp(TCauseInterruption cause)
{
    const bool actif = serveurActif_;
    // The service's own stop (the operator's, the program's end, or the
    // service manager's): the calls not begun are answered now, and the
    // requests still coming are not read on (the program may be ending).
    // At the service manager's stop the call being processed is let end
    // (ArretService), and told so if the stop cuts its wait short.
    if (cause == TCauseInterruption::Aucune)
        cause = TCauseInterruption::Arret;
    const bool arret = cause == TCauseInterruption::Arret || cause == TCauseInterruption::ArretService;
    if (cause == TCauseInterruption::ArretService)
        debutArret_ = std::chrono::steady_clock::now();
    // The calls held while the base was read again are answered below, as
    // any other waiting for its turn.
    if (retenue_.Active) {
        // Those gone meanwhile (a reset) cannot be answered; every other
        // is answered below with the fault of the stop's cause.
        std::size_t presents = 0;
        for (const auto& entree : requetesEnAttente_) {
            const auto connexion = attendEncore(entree.second);
            presents += connexion && connexion->Retenue;
        }
        Journaliser("appels lib\xE9r\xE9s \xE0 l'arr\xEAt du serveur : " + std::to_string(retenue_.Appels) +
                    " retenus pendant " + DureeMs(retenue_.Debut) +
                    NonExecutes(retenue_.Appels - std::min(retenue_.Appels, presents), 0));
        retenue_ = Retenue{};
    }
    // A request being processed keeps the road until its processing ends:
    // its caller is owed an answer, and so, when the server stops under
    // them, are the callers whose requests wait for their turn, and every
    // caller whose connection was made before the server stopped
    // listening: its request is read on, and answered once whole (see
    // TraiterPostedDataComplete). Only a connection kept alive between two
    // requests is closed: nothing of it is lost.
    // At the service's own stop, the call being processed keeps its own
    // answer, the requests waiting for their turn get the stop's fault, and
    // the server tells those whose requests are not whole yet that it is
    // busy.
    std::vector<std::shared_ptr<TSvcWConnexion>> enAttente;
    serveur_->close([&](platform::HttpConnection& c) {
        auto& connexion = static_cast<TSvcWConnexion&>(c);
        connexion.Retenue = false;
        if (connexion.EtatRequete == TSvcWConnexion::EtatEnTraitement) {
            if (cause != TCauseInterruption::Arret)
                connexion.Interruption = cause;
            return true;
        }
        if (connexion.betweenRequests())
            return false;
        const bool complete =
            connexion.EtatRequete == TSvcWConnexion::EtatCorpsRecu || connexion.LectureEnCours;
        // Its answer goes out whole (a document's too, whose request has no
        // state of a call); one read on since an earlier stop (a loss)
        // keeps that stop's answer.
        if (arret && !complete)
            return connexion.EtatRequete == TSvcWConnexion::EtatRepondu ||
                   connexion.Interruption != TCauseInterruption::Aucune || connexion.answerBytesLeft().first > 0;
        connexion.Interruption = arret ? TCauseInterruption::Arret : cause;
        if (complete)
            enAttente.push_back(std::static_pointer_cast<TSvcWConnexion>(connexion.sharedFromThis()));
        return true; // read on, or its answer (or its end) goes on
    });
    for (const auto& connexion : enAttente)
        RepondreInterrompue(*connexion);
    if (actif)
        Journaliser("arr\xEAt\xE9");
}

std::size_t TFicheSvcWPrincipal::TerminerEnvois(int limiteMs)
{
    const auto enEnvoi = [this] {
        std::vector<std::shared_ptr<TSvcWConnexion>> r;
        for (std::size_t i = 0, n = serveur_->connectionCount(); i < n; ++i) {
            auto connexion = std::static_pointer_cast<TSvcWConnexion>(serveur_->connection(i));
            if (connexion && connexion->answerBytesLeft().first > 0)
                r.push_back(std::move(connexion));
        }
        return r;
    };
    const auto debut = std::chrono::steady_clock::now();
    auto fin = debut + std::chrono::milliseconds(std::max(limiteMs, 0));
    if (FinAnnoncee)
        fin = std::min(fin, *FinAnnoncee);
    serveur_->endBy(fin);
    if (!enEnvoi().empty() && fin > debut && QCoreApplication::instance()) {
        // The program's own loop has ended: a loop of this wait's own, which
        // looks again at every event and at least every 50 ms.
        QEventLoop boucle;
        QTimer veille;
        const auto regarder = [&] {
            if (enEnvoi().empty() || std::chrono::steady_clock::now() >= fin)
                boucle.quit();
        };
        QObject::connect(&veille, &QTimer::timeout, regarder);
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &veille,
                         regarder);
        veille.setTimerType(Qt::PreciseTimer);
        veille.start(50);
        boucle.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const auto coupees = enEnvoi();
    for (const auto& connexion : coupees) {
        const auto [reste, total] = connexion->answerBytesLeft();
        Journaliser("arr\xEAt : r\xE9ponse coup\xE9" "e pour " + connexion->peerAddress() +
                    (connexion->SoapAction.empty() ? " (" + connexion->method() + " " + connexion->path() + ")"
                                                   : " (" + connexion->SoapAction + ")") +
                    ", " + std::to_string(total - reste) + " octets envoy\xE9s sur " + std::to_string(total));
        // Its connection ends now, not when the server goes: its caller
        // reads what went, then the end.
        connexion->end();
    }
    return coupees.size();
}

void TFicheSvcWPrincipal::RepondreInterrompue(TSvcWConnexion& connexion)
{
    if (connexion.Erreur401EnAttente) {
        {
            std::lock_guard verrou(verrou_);
            quitterAttente(connexion);
            connexion.EtatRequete = TSvcWConnexion::EtatRepondu;
        }
        connexion.RepondreErreur401(0);
        return;
    }
    RepondreFaute(connexion, fauteInterruption(connexion, connexion.Requete(), false));
}

void TFicheSvcWPrincipal::NoterDemandeServeur(TIssueDemandeServeur issue)
{
    if (!requeteEnTraitement_)
        return;
    switch (issue) {
    case TIssueDemandeServeur::Repondue: ++demandes_.Repondues; break;
    case TIssueDemandeServeur::SansReponse: ++demandes_.SansReponse; break;
    case TIssueDemandeServeur::NonEnvoyee: ++demandes_.NonEnvoyees; break;
    }
}

std::string TFicheSvcWPrincipal::fauteInterruption(const TSvcWConnexion& connexion, const TRequeteHttp& requete,
                                                   bool traitee) const
{
    if (connexion.Interruption == TCauseInterruption::Aucune)
        return {};
    // Set at the service's own stop on calls not begun only.
    if (connexion.Interruption == TCauseInterruption::Arret)
        return TexteArretNonExecutee;
    // Every request the call made was answered: the server's answers are
    // in hand, and the call's own answer says what became of it.
    if (traitee && demandes_.SansReponse == 0 && demandes_.NonEnvoyees == 0)
        return {};
    const bool rechargee = connexion.Interruption == TCauseInterruption::BaseRechargee;
    const bool lecture = traitement_ && traitement_->DemandeDeLecture(requete);
    // A request reached the server and was not answered, or a change was
    // made in part: nobody here knows what the server made of it.
    const bool incertaine = traitee && (demandes_.SansReponse > 0 || demandes_.Repondues > 0);
    // The service's stop cut the wait short: a change sent may or may not
    // have been made; any other call was not run, a read as a change, and
    // may be sent again.
    if (connexion.Interruption == TCauseInterruption::ArretService)
        return incertaine && !lecture ? TexteArretModificationIncertaine : TexteArretNonExecutee;
    if (lecture)
        return rechargee ? TexteBaseRechargeeLectureImpossible : TexteLectureImpossible;
    if (incertaine)
        return TexteConnexionPerdue;
    return rechargee ? TexteBaseRechargeeNonExecutee : TexteNonExecutee;
}

void TFicheSvcWPrincipal::RepondreFaute(TSvcWConnexion& connexion, const std::string& texte)
{
    {
        std::lock_guard verrou(verrou_);
        quitterAttente(connexion);
        connexion.EtatRequete = TSvcWConnexion::EtatRepondu;
    }
    connexion.CorpsRequete.clear();
    connexion.CorpsRequete.shrink_to_fit();
    Journaliser("faute pour " + connexion.peerAddress() + " (" + connexion.SoapAction + ") : " + texte);
    connexion.RepondreXml(FauteDeSecours(texte));
}

void TFicheSvcWPrincipal::ApresTraitementEnCours(std::function<void()> action)
{
    if (!action)
        return;
    if (requeteEnTraitement_) {
        apresTraitement_.push_back(std::move(action));
    } else {
        action();
        suivreRetenue();
    }
}

std::uint16_t TFicheSvcWPrincipal::PortEcoute() const { return serveur_->port(); }

// --- GET ----------------------------------------------------------------------

void TFicheSvcWPrincipal::TraiterGetDocument(TSvcWConnexion& connexion)
{
    const std::string& chemin = connexion.path();
    const bool literal = actifs_.RPCLiteral;
    auto document = [&](TDocumentSvcW d) { return traitement_ ? traitement_->Document(d, literal) : std::string(); };
    if (MemeTexteSansCasse(chemin, "/wsdl"))
        connexion.RepondreWsdl(cacheWsdl_, literal, [&] { return document(TDocumentSvcW::Wsdl); });
    else if (MemeTexteSansCasse(chemin, "/manuel"))
        connexion.RepondreHtml(document(TDocumentSvcW::Manuel));
    else if (MemeTexteSansCasse(chemin, "/appels"))
        connexion.RepondreHtml(document(TDocumentSvcW::Appels));
    else
        connexion.RepondreHtml(document(TDocumentSvcW::Accueil));
}

// --- POST ---------------------------------------------------------------------

void TFicheSvcWPrincipal::TraiterPostDocument(TSvcWConnexion& connexion)
{
    connexion.Erreur401EnAttente = false;
    connexion.SoapAction.clear();
    connexion.CorpsRequete.clear();
    // The client's address is asked of the system only for a log line.
    const auto client = [&connexion] { return connexion.peerAddress(); };

    // The size comes first: no body is read, or even read and dropped, past
    // the limit, with credentials or without.
    const std::optional<std::uint64_t> longueur = connexion.contentLength();
    if (actifs_.AppliquerTailleLimite && longueur &&
        static_cast<std::uint64_t>(actifs_.TailleLimite) * 1024 < *longueur) {
        Journaliser("413 pour " + client() + " : " + std::to_string(*longueur) + " octets");
        connexion.RepondreErreur413(actifs_.TailleLimite);
        return;
    }
    if (!longueur) {
        connexion.RepondreErreur411();
        return;
    }

    const std::optional<std::string> autorisation = connexion.header("Authorization");
    if (!autorisation) {
        connexion.Erreur401EnAttente = true;
        if (actifs_.DiffererErreur401)
            connexion.acceptBody(platform::HttpConnection::Body::Discard); // read, never kept
        else
            connexion.RepondreErreur401(0);
        return;
    }
    const std::string attendue = IdentifiantsHttp ? IdentifiantsHttp() : std::string();
    // A connection the server had accepted when it stopped at a loss of the
    // data server, whose request is read after the login went with the
    // loss: its call is never processed, and its caller is owed what every
    // call caught by the loss is told once its body is read (see
    // TraiterPostedDataComplete), not that the service is not connected.
    // The credentials cannot be checked any more; that fault gives nothing
    // away that the loss did not.
    const bool perdue = attendue.empty() && connexion.Interruption != TCauseInterruption::Aucune;
    if (attendue.empty() && !perdue) {
        Journaliser("500 pour " + client() + " : aucun utilisateur connect\xE9 au serveur de donn\xE9" "es");
        connexion.RepondreErreur500();
        return;
    }
    if (!perdue && !AutorisationBasicValide(*autorisation, attendue)) {
        Journaliser("403 pour " + client() + " : identifiants refus\xE9s");
        connexion.RepondreErreur403();
        return;
    }
    const std::optional<std::string> action = connexion.header("SOAPAction");
    if (!action) {
        connexion.RepondreErreur501();
        return;
    }
    // Taken apart in place, the action copied once.
    std::string_view valeur = SansBlancs(*action);
    if (valeur.size() >= 2 && valeur.front() == '"' && valeur.back() == '"')
        valeur = valeur.substr(1, valeur.size() - 2);
    else if (!valeur.empty() && valeur.front() == '"')
        valeur.remove_prefix(1); // an opening quote without its closing one
    connexion.SoapAction.assign(valeur);
    connexion.CorpsRequete.reserve(static_cast<std::size_t>(*longueur));
    connexion.acceptBody(platform::HttpConnection::Body::Deliver);
}

void TFicheSvcWPrincipal::TraiterPostedData(TSvcWConnexion& connexion, const char* donnees, std::size_t taille)
{
    if (!connexion.Erreur401EnAttente)
        connexion.CorpsRequete.append(donnees, taille);
}

void TFicheSvcWPrincipal::TraiterPostedDataComplete(TSvcWConnexion& connexion)
{
    // The server stopped at a loss of the data server after this
    // connection was made: its request is answered, never processed.
    if (connexion.Interruption != TCauseInterruption::Aucune) {
        RepondreInterrompue(connexion);
        return;
    }
    if (!connexion.Erreur401EnAttente && connexion.CorpsRequete.size() >= SeuilLectureAnticipee &&
        LireAvantSonTour(connexion))
        return;
    CorpsPret(connexion);
}

void TFicheSvcWPrincipal::CorpsPret(TSvcWConnexion& connexion)
{
    if (!ChangerEtatRequete(connexion, TSvcWConnexion::EtatCorpsRecu))
        return;
    // While the base is read again the request waits, processed at once or
    // not: its answer would come from tables being replaced.
    suivreRetenue();
    if (!actifs_.DiffererTraitementSoap && !appelsSuspendus())
        TraiterRequeteSoap(connexion);
}

bool TFicheSvcWPrincipal::LireAvantSonTour(TSvcWConnexion& connexion)
{
    if (!traitement_)
        return false;
    if (!lecteur_)
        lecteur_ = std::make_unique<TLecteurAnticipeSvcW>();
    // What the reader's thread works on is its own: the body, the action
    // and, once read, the reading or the exception that stopped it.
    struct Travail {
        std::string Action, TypeContenu, Corps;
        std::shared_ptr<TLectureAnticipee> Lecture;
        std::string Echec;
    };
    auto travail = std::make_shared<Travail>();
    travail->Action = connexion.SoapAction;
    travail->TypeContenu = connexion.header("Content-Type").value_or(std::string());
    travail->Corps = std::move(connexion.CorpsRequete);
    connexion.CorpsRequete = std::string();
    connexion.LectureEnCours = true;
    connexion.TravailLecture = travail;
    const ITraitementSvcW* traitement = traitement_;
    std::weak_ptr<TSvcWConnexion> faible = std::static_pointer_cast<TSvcWConnexion>(connexion.sharedFromThis());
    // The readings wait for the reader one behind the other: each holds
    // its body only through its connection, so that the bodies of callers
    // gone meanwhile (a reset) are not kept, nor read, however many come.
    std::weak_ptr<Travail> aLire = travail;
    lecteur_->Lancer(
        [aLire, traitement] {
            const std::shared_ptr<Travail> travail = aLire.lock();
            if (!travail)
                return; // its connection is gone, and its body with it
            try {
                travail->Lecture = traitement->LireSoap(travail->Action, travail->TypeContenu, travail->Corps);
            } catch (const std::exception& e) {
                travail->Echec = e.what();
            } catch (...) {
                travail->Echec = "erreur interne du service web";
            }
            if (travail->Lecture)
                travail->Corps = std::string();
        },
        [this, aLire, faible] {
            const auto connexion = faible.lock();
            if (!connexion || !connexion->LectureEnCours)
                return;
            const std::shared_ptr<Travail> travail = aLire.lock();
            connexion->LectureEnCours = false;
            connexion->TravailLecture.reset();
            // Closed, or answered meanwhile (the server stopped with a fault).
            if (!travail || !connexion->isOpen() || connexion->EtatRequete != TSvcWConnexion::EtatLibre)
                return;
            // Run by the loop for this connection alone: whatever throws
            // here is its caller's answer, never its silence.
            try {
                if (!travail->Echec.empty()) {
                    RepondreFaute(*connexion, travail->Echec);
                    return;
                }
                if (travail->Lecture)
                    connexion->Lecture = std::move(travail->Lecture);
                else
                    connexion->CorpsRequete = std::move(travail->Corps); // not read ahead: as it came
                CorpsPret(*connexion);
            } catch (...) {
                connexion->fail(std::current_exception());
            }
        });
    return true;
}

// --- request states and processing --------------------------------------------

bool TFicheSvcWPrincipal::ChangerEtatRequete(TSvcWConnexion& connexion, uint8_t nouvel)
{
    std::lock_guard verrou(verrou_);
    bool permis = nouvel == connexion.EtatRequete + 1 ||
                  (connexion.EtatRequete == TSvcWConnexion::EtatRepondu && nouvel == TSvcWConnexion::EtatLibre);
    if (permis && !connexion.Erreur401EnAttente) {
        if (nouvel == TSvcWConnexion::EtatEnTraitement) {
            if (requeteEnTraitement_)
                permis = false;
            else
                requeteEnTraitement_ = true;
        } else if (nouvel == TSvcWConnexion::EtatRepondu) {
            requeteEnTraitement_ = false;
        }
    }
    if (!permis)
        return false;
    // The requests waiting for their turn are kept apart, in the order of
    // their connections: the idle pass looks at them alone.
    if (nouvel == TSvcWConnexion::EtatCorpsRecu) {
        if (connexion.Rang == 0)
            connexion.Rang = ++rangs_; // made by another factory: ranked as it comes whole
        requetesEnAttente_.insert_or_assign(connexion.Rang, connexion.weak_from_this());
    } else {
        quitterAttente(connexion);
    }
    connexion.EtatRequete = nouvel;
    return true;
}

void TFicheSvcWPrincipal::quitterAttente(const TSvcWConnexion& connexion)
{
    if (connexion.EtatRequete == TSvcWConnexion::EtatCorpsRecu)
        requetesEnAttente_.erase(connexion.Rang);
}

std::shared_ptr<TSvcWConnexion> TFicheSvcWPrincipal::attendEncore(const std::weak_ptr<platform::HttpConnection>& entree)
{
    auto connexion = std::static_pointer_cast<TSvcWConnexion>(entree.lock());
    if (connexion && connexion->isOpen() && connexion->EtatRequete == TSvcWConnexion::EtatCorpsRecu)
        return connexion;
    return nullptr;
}

std::string TFicheSvcWPrincipal::FauteDeSecours(const std::string& message)
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
           "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" >\r\n"
           "  <soapenv:Body>\r\n"
           "    <soapenv:Fault>\r\n"
           "      <faultcode>soapenv:Server</faultcode>\r\n"
           "      <faultstring>" +
           TexteXmlLatin1(message, FormeTexteXml::FauteDeSecours) +
           "</faultstring>\r\n"
           "    </soapenv:Fault>\r\n"
           "  </soapenv:Body>\r\n"
           "</soapenv:Envelope>";
}

bool TFicheSvcWPrincipal::TraiterRequeteSoap(TSvcWConnexion& connexion)
{
    if (!ChangerEtatRequete(connexion, TSvcWConnexion::EtatEnTraitement))
        return false;
    // The peer may go away while the processing pumps the event loop.
    auto garde = connexion.sharedFromThis();

    if (connexion.Erreur401EnAttente) {
        ChangerEtatRequete(connexion, TSvcWConnexion::EtatRepondu);
        // At the bound, or close to it, the connection is not kept for the
        // call with credentials: it takes a new one (through the waiting
        // room), rather than keep a place its client may find closed to
        // make room when it sends that call. Kept, it waits for that call
        // as long as the server waits for a kept-alive connection's next
        // request (LingerTimeout, or DelaiLectureMs when shorter), which its
        // "Keep-Alive" says in whole seconds, never more than the wait: under
        // a second none can be promised, and the 401 closes its connection.
        const int32_t garde = serveur_->limits().keepAliveTimeoutMs / 1000;
        if (connexion.RepondreErreur401(serveur_->nearBound() ? 0 : garde))
            ChangerEtatRequete(connexion, TSvcWConnexion::EtatLibre); // kept alive for the next request
        return true;
    }
    // On a stack of its own: a wait for the data server suspends the call
    // back to the loop, and no window opened meanwhile holds its answer.
    // The next call waits for its turn all the same (requeteEnTraitement_).
    // The fiber's stack holds the connection from its first step: what the
    // fiber is given is two pointers, which its function keeps in place
    // (no allocation a call).
    gardeAppel_ = std::move(garde);
    try {
        appel_.start([this, appel = &connexion] {
            const auto gardee = std::move(gardeAppel_);
            TraiterAppelSoap(*appel);
        });
    } catch (...) {
        gardeAppel_.reset();
        throw;
    }
    return true;
}

void TFicheSvcWPrincipal::TraiterAppelSoap(TSvcWConnexion& connexion)
{
    // The answer is written once, into memory the server kept from earlier
    // answers, and sent from there.
    std::string reponse = connexion.answerBuffer();
    bool repondu = false;
    std::string echec;
    demandes_ = Demandes{};
    // Built once in place (its texts are not moved in and out again).
    std::optional<TRequeteHttp> requete;
    try {
        if (!traitement_)
            throw std::runtime_error("aucun service SOAP n'est disponible");
        requete.emplace(connexion.Requete(false));
        requete->Corps = std::move(connexion.CorpsRequete); // the body is not copied
        connexion.CorpsRequete = std::string();
        requete->Lecture = std::move(connexion.Lecture);
        try {
            traitement_->TraiterSoap(*requete, reponse);
        } catch (...) {
            ChangerEtatRequete(connexion, TSvcWConnexion::EtatRepondu);
            throw;
        }
        ChangerEtatRequete(connexion, TSvcWConnexion::EtatRepondu);
        if (actifs_.UniquementTypesSimples)
            reponse = traitement_->SimplifierTypesReponse(reponse);
        repondu = true;
    } catch (const std::exception& e) {
        echec = e.what();
    } catch (...) {
        // Nothing may escape into the event loop.
        echec = "erreur interne du service web";
    }
    if (connexion.EtatRequete == TSvcWConnexion::EtatEnTraitement)
        ChangerEtatRequete(connexion, TSvcWConnexion::EtatRepondu);
    connexion.CorpsRequete.clear();
    connexion.CorpsRequete.shrink_to_fit();
    // The server stopped under the call while it waited for the data
    // server: unless the server's answers are in hand, what the processing
    // made of it is not the data server's answer.
    static const TRequeteHttp aucune;
    try {
        const std::string faute = fauteInterruption(connexion, requete ? *requete : aucune, true);
        // The service's stop let this call end: the journal says how long it
        // waited and what its caller was told.
        if (connexion.Interruption == TCauseInterruption::ArretService)
            Journaliser("arr\xEAt : l'appel en cours (" + connexion.SoapAction + ") se termine " +
                        DureeMs(debutArret_) + " apr\xE8s l'arr\xEAt demand\xE9 ; " +
                        (!faute.empty() ? "son client re\xE7oit une faute" :
                         repondu        ? "son client re\xE7oit sa r\xE9ponse, le serveur de donn\xE9" "es ayant r\xE9pondu"
                                        : "son client re\xE7oit la faute de son traitement"));
        connexion.Interruption = TCauseInterruption::Aucune;
        requete.reset();
        if (!faute.empty()) {
            Journaliser("faute pour " + connexion.peerAddress() + " (" + connexion.SoapAction + ") : " + faute);
            connexion.RepondreXml(FauteDeSecours(faute));
        } else if (repondu) {
            connexion.RepondreXml(std::move(reponse));
        } else {
            Journaliser("faute de secours pour " + connexion.peerAddress() + " : " + echec);
            connexion.RepondreXml(FauteDeSecours(echec));
        }
    } catch (...) {
        // The answer itself could not be made (memory, the log): the
        // caller is still answered, and what waits for the end of the
        // processing still runs.
        connexion.Interruption = TCauseInterruption::Aucune;
        connexion.fail(std::current_exception());
    }
    // What waited for the end of the processing (the base's closing).
    auto actions = std::move(apresTraitement_);
    apresTraitement_.clear();
    for (auto& action : actions)
        action();
    // One of them may have begun to read the base again: the requests
    // waiting for their turn are held from now on.
    if (!actions.empty())
        suivreRetenue();
}

bool TFicheSvcWPrincipal::appelsSuspendus() const { return AppelsSuspendus && AppelsSuspendus(); }

void TFicheSvcWPrincipal::suivreRetenue()
{
    const bool suspendus = appelsSuspendus();
    // Held, the calls' places do not come free: at the bound a newcomer is
    // told so at once rather than at the end of its wait.
    if (serveur_)
        serveur_->setRequestsHeld(suspendus);
    if (suspendus)
        retenirAppels();
    else if (retenue_.Active)
        libererAppels();
}

void TFicheSvcWPrincipal::retenirAppels()
{
    if (!serveur_)
        return;
    // A 401 owed is no call: it waits too, and is answered as it would be.
    std::size_t nouveaux = 0;
    for (const auto& entree : requetesEnAttente_) {
        const auto connexion = attendEncore(entree.second);
        if (connexion && !connexion->Retenue && !connexion->Erreur401EnAttente) {
            connexion->Retenue = true;
            ++nouveaux;
        }
    }
    if (nouveaux == 0)
        return;
    if (!retenue_.Active) {
        retenue_ = Retenue{true, 0, std::chrono::steady_clock::now()};
        Journaliser("appels retenus : la base est relue depuis le serveur de donn\xE9" "es (" +
                    std::to_string(nouveaux) + " en attente)");
    }
    retenue_.Appels += nouveaux;
}

void TFicheSvcWPrincipal::libererAppels()
{
    const Retenue retenue = retenue_;
    retenue_ = Retenue{};
    // Those held wait among the requests waiting for their turn (a
    // connection gone meanwhile is no longer there to be found).
    std::vector<std::shared_ptr<TSvcWConnexion>> retenues;
    for (const auto& entree : requetesEnAttente_) {
        const auto connexion = std::static_pointer_cast<TSvcWConnexion>(entree.second.lock());
        if (connexion && connexion->Retenue) {
            connexion->Retenue = false;
            retenues.push_back(connexion);
        }
    }
    // Gone meanwhile (a reset): their calls cannot run, nor be answered.
    std::size_t abandonnes = retenue.Appels - std::min(retenue.Appels, retenues.size());
    // Their client ended its side while they waited, whatever its
    // connection still holds unread: most likely it gave up (its own time
    // limit), and a change made now would be made for nobody, and made
    // again by its retry. A client that only shut its sending side down to
    // wait reads the fault that says so: counted apart, answered.
    std::vector<std::shared_ptr<TSvcWConnexion>> lachees;
    for (const auto& connexion : retenues) {
        if (!connexion->isOpen())
            ++abandonnes;
        else if (connexion->EtatRequete == TSvcWConnexion::EtatCorpsRecu && connexion->inputEnded())
            lachees.push_back(connexion);
    }
    Journaliser("appels lib\xE9r\xE9s : " + std::to_string(retenue.Appels) + " retenus pendant " +
                DureeMs(retenue.Debut) + NonExecutes(abandonnes, lachees.size()));
    for (const auto& connexion : lachees) {
        connexion->Interruption = TCauseInterruption::BaseRechargee;
        RepondreInterrompue(*connexion);
    }
}

bool TFicheSvcWPrincipal::RequeteDiffereeEnAttente() const
{
    // The entries of connections closed meanwhile go as they are met.
    for (auto it = requetesEnAttente_.begin(); it != requetesEnAttente_.end();) {
        if (attendEncore(it->second))
            return true;
        it = requetesEnAttente_.erase(it);
    }
    return false;
}

void TFicheSvcWPrincipal::TraiterRequetesDifferees(bool& done)
{
    suivreRetenue();
    if (appelsSuspendus()) {
        if (ApresRequetesDifferees)
            ApresRequetesDifferees();
        return;
    }
    // In the order the connections were accepted, from the one after the
    // connection served last while it is open, else from the first, round
    // the requests waiting: a connection whose client sends its requests
    // one behind the other, each waiting here when the next pass comes,
    // does not keep the others from their turn. The pass looks at the
    // requests waiting alone, by their connections' ranks; the processing
    // may change them (it pumps the loop), so each step looks again from
    // the rank last seen.
    std::uint64_t depart = 0;
    if (const auto dernier = dernierDiffere_.lock(); dernier && dernier->isOpen())
        depart = static_cast<const TSvcWConnexion&>(*dernier).Rang;
    std::uint64_t vu = depart;
    bool autourDuDebut = false; // past the last rank, on from the first
    for (;;) {
        auto it = requetesEnAttente_.upper_bound(vu);
        if (it == requetesEnAttente_.end() && !autourDuDebut) {
            autourDuDebut = true;
            vu = 0; // ranks begin at 1
            it = requetesEnAttente_.begin();
        }
        if (it == requetesEnAttente_.end() || (autourDuDebut && it->first > depart))
            break;
        const auto connexion = attendEncore(it->second);
        if (!connexion) {
            requetesEnAttente_.erase(it); // its connection closed meanwhile
            continue;
        }
        vu = it->first;
        bool traitee = false;
        try {
            traitee = TraiterRequeteSoap(*connexion);
        } catch (...) {
            // What waited for the end of the processing failed, after the
            // answer went: the request was served all the same, and the
            // pass ends as any other.
            traitee = true;
            platform::MessageLoop::handleException(std::current_exception());
        }
        if (traitee) {
            dernierDiffere_ = connexion;
            done = false;
            break;
        }
    }
    if (ApresRequetesDifferees)
        ApresRequetesDifferees();
}
