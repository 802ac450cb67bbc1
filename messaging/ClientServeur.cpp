/*
 * Carries the client's side of the dialogue with the data server over a TCP and a UDP component,
 * whose events it passes on to the object's public callbacks. An order sent synchronously takes
 * the single exchange slot (occupe_), is serialized and sent, and waits while the event loop runs.
 * The reception handlers store the raw reply and raise reponseArrivee_, then the waiting sender
 * decodes it and frees the slot. Orders coming from the server are checked against the allowed
 * classes, executed here and answered if they ask for it. A failure during that work travels back
 * as a TOrdreDeclencherException, which the other side turns into an error.
 */
#include "messaging/ClientServeur.h"

#include "messaging/BaseUtilisateurs.h"
#include "messaging/ParametresClientServeur.h"
#include "messaging/TraceSimple.h"
#include "platform/Fiber.h"
#include "platform/MessageLoop.h"
#include "platform/SocketTimer.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/Journal.h"
#include "runtime/SysUtils.h"

#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// Name of an exception's class as the error text shows it.
std::string nomException(const std::exception& e)
{
    // Tested first, so that an EResultat, or a class derived from it, gives this one name whatever
    // ClassName would return.
    if (dynamic_cast<const EResultat*>(&e))
        return "EResultat";
    if (const auto* o = dynamic_cast<const TObject*>(&e))
        return o->ClassName();
    // The demangler allocates the name and returns null on failure; free accepts both. With the
    // Itanium ABI, "St13runtime_error" becomes "std::runtime_error"; when demangling fails the raw
    // name is used.
    int etat = 0;
    char* nom = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &etat);
    std::string r = etat == 0 && nom ? nom : typeid(e).name();
    std::free(nom);
    return r;
}

// Keeps a temporary object alive across a nested event loop (the collector
// of temporary objects runs at idle time, also inside the wait).
class GardeTemporaire {
public:
    // Remembers whether the object was temporary, so that the destructor restores only a state
    // changed here. A null object leaves etait_ false and is never dereferenced. The object must
    // outlive the guard.
    explicit GardeTemporaire(TSerializable* o) : o_(o), etait_(o && o->EstTemporaire())
    {
        if (etait_)
            o_->RendrePermanent();
    }
    ~GardeTemporaire()
    {
        if (etait_)
            o_->RendreTemporaire();
    }

private:
    TSerializable* o_;
    bool etait_;
};

// Copies the bytes out, so the result stays valid after the formatter is gone. A formatter without
// memory gives an empty vector.
TOctets octetsDe(TBinaryFormatter& f)
{
    const uint8_t* p = f.GetMemoire();
    return p ? TOctets(p, p + f.GetTaille()) : TOctets();
}

// Field order is name, integer 0, boolean false, object. lireRecord reads the same sequence, so
// the two must change together.
void ecrireRecord(IFormatter& f, const std::string& nom, TObject* valeur)
{
    f.EcrireChaine(nom);
    f.EcrireInteger(0);
    f.EcrireBooleen(false);
    f.EcrireObjet(valeur, nullptr);
}

std::unique_ptr<TObject> lireRecord(IFormatter& f)
{
    std::string nom;
    int32_t attribut = 0;
    bool temporaire = false;
    // The readers return what they consumed: 4 bytes for the integer, 1 for the boolean, a
    // negative value for a failed string. The name is read but not compared, so records are told
    // apart by their position alone.
    if (f.LireChaine(nom) < 0 || f.LireInteger(attribut) != 4 || f.LireBooleen(temporaire) != 1)
        throw EReadError("Erreur de lecture du flux");
    return std::unique_ptr<TObject>(f.LireObjet());
}

} // namespace

// ---- TOrdreDeclencherException ---------------------------------------------------

QZ_DEFINIR_CLASSE(TOrdreDeclencherException, TCommandeReseau)

TOrdreDeclencherException::TOrdreDeclencherException(const std::exception& e)
{
    // The text joins class and message: a std::runtime_error("x") gives "std::runtime_error : x".
    // Only an EResultat is also copied as an object; any other exception travels as text alone.
    erreur_ = TErreurPossedee(new TErreur(nomException(e) + " : " + e.what()));
    if (const auto* r = dynamic_cast<const EResultat*>(&e))
        exception_ = new EResultat(*r);
}

TOrdreDeclencherException::TOrdreDeclencherException(TVierge v) : TCommandeReseau(v) {}

TOrdreDeclencherException::~TOrdreDeclencherException()
{
    // This order owns exception_: the constructor or lireParametres sets it, and lireParametres
    // deletes the old one before replacing it.
    delete exception_;
}

TResultat* TOrdreDeclencherException::Traiter()
{
    // Raises a new TErreur carrying the same text, so the one held in erreur_ stays with this
    // order. Without a held error the text is just "Exception".
    auto* copie = new TErreur(erreur_.Echec() ? erreur_.Erreur()->LeMessage() : std::string("Exception"));
    copie->Declencher();
    return nullptr; // not reached: Declencher raises
}

void TOrdreDeclencherException::ecrireParametres(IFormatter& f)
{
    ecrireRecord(f, "ErreurPourException", erreur_.Erreur());
    ecrireRecord(f, "ExceptionSerialisable", exception_);
}

void TOrdreDeclencherException::lireParametres(IFormatter& f)
{
    // Both records are read into local owners before a member changes, so a stream that breaks in
    // the second record leaves the previous error and exception in place and leaks nothing.
    std::unique_ptr<TObject> erreur = lireRecord(f);
    std::unique_ptr<TObject> exception = lireRecord(f);
    if (erreur && !dynamic_cast<TErreur*>(erreur.get()))
        ErreurClasseInattendue(erreur->ClassName());
    erreur_ = TErreurPossedee(static_cast<TErreur*>(erreur.release()));
    delete exception_;
    exception_ = exception.release();
    // The order deletes this object itself, so it must not also be left to the collector of
    // temporary objects.
    if (auto* t = Supports<ITemporaire>(exception_))
        t->RendrePermanent();
}

// A request is the two records followed by the reply-expected flag; a reply is the same two
// records followed by the result object. LireRequete and LireReponse depend on this order.
void TOrdreDeclencherException::EcrireRequete(IFormatter& f)
{
    ecrireParametres(f);
    f.EcrireBooleen(ReponseAttendue());
}

void TOrdreDeclencherException::LireRequete(IFormatter& f)
{
    lireParametres(f);
    bool attendue = false;
    if (f.LireBooleen(attendue) != 1)
        throw EReadError("Erreur de lecture du flux");
    reponseAttendue_ = attendue;
    // Once read, the order counts as temporary. Code that owns it by another means, such as a
    // local variable or a unique_ptr, has to call RendrePermanent afterwards.
    RendreTemporaire();
}

void TOrdreDeclencherException::EcrireReponse(IFormatter& f)
{
    ecrireParametres(f);
    f.EcrireObjet(Resultat(), nullptr);
}

void TOrdreDeclencherException::LireReponse(IFormatter& f)
{
    lireParametres(f);
    // The old result is dropped before the new one is read, so a failed read cannot leave a stale
    // result behind.
    DefinirResultat(nullptr);
    DefinirResultat(LireObjetDe<TResultat>(f).release());
    RendreTemporaire();
}

// ---- TOlClientServeur ---------------------------------------------------------------

QZ_DEFINIR_CLASSE_ABSTRAITE(TOlClientServeur, TObjetInterfacable)

TOlClientServeur::TOlClientServeur()
    : tcp_(std::make_unique<TCommunicationTcpClient>()), udp_(std::make_unique<TCommunicationUdpClient>())
{
    // The handlers test the public callback when the event fires, not now, so callbacks may be
    // assigned or changed after construction. They capture this, which ties them to the object's
    // address.
    udp_->SurActivation = [this](TCommunicationIp&) {
        if (SurActivationUdp)
            SurActivationUdp(*this);
    };
    udp_->SurDesactivation = [this](TCommunicationIp&) {
        if (SurDesactivationUdp)
            SurDesactivationUdp(*this);
    };
    brancherTcp();
    // The user base is shared and not owned by this client. Subscriptions are keyed by this, which
    // is how the destructor finds them again.
    TBaseUtilisateurs& b = BaseUtilisateurs();
    b.Utilisateurs.Abonner(this, [this](TypeGenreModif g, std::uint32_t n, const TypeUtilisateur*) {
        if (SurChangementUtilisateurs)
            SurChangementUtilisateurs(*this, g, n);
    });
    b.Groupes.Abonner(this, [this](TypeGenreModif g, std::uint32_t n, const TypeGroupeUtilisateurs*) {
        if (SurChangementGroupesUtilisateurs)
            SurChangementGroupesUtilisateurs(*this, g, n);
    });
    b.ProfilsServeurs.Abonner(this, [this](TypeGenreModif g, std::uint32_t n, const TypeProfilServeur*) {
        if (SurChangementProfilsServeurs)
            SurChangementProfilsServeurs(*this, g, n);
    });
    b.Affectations.Abonner(this, [this](TypeGenreModif g, std::uint32_t n, const TypeAffectation*) {
        if (SurChangementAffectationsUtilisateurs)
            SurChangementAffectationsUtilisateurs(*this, g, n);
    });
}

TOlClientServeur::~TOlClientServeur()
{
    // The subscribed lambdas hold this, so they must be removed before the object goes; a later
    // change of the tables would otherwise call into a destroyed client.
    TBaseUtilisateurs& b = BaseUtilisateurs();
    b.Utilisateurs.Desabonner(this);
    b.Groupes.Desabonner(this);
    b.ProfilsServeurs.Desabonner(this);
    b.Affectations.Desabonner(this);
    // No event of this object may run while it is being destroyed.
    tcp_->SurDesactivation = nullptr;
    tcp_->SurDeconnexion = nullptr;
    tcp_->Desactiver(MDA_Aucun, true);
    udp_->SurDesactivation = nullptr;
    udp_->Desactiver(MDA_Aucun, true);
}

void TOlClientServeur::brancherTcp()
{
    TCommunicationTcpClient& t = *tcp_;
    t.SurActivation = [this](TCommunicationIp&) {
        if (SurActivationTcp)
            SurActivationTcp(*this);
    };
    t.SurDesactivation = [this](TCommunicationIp&) {
        // Internal state is settled before the public event, so a waiting exchange is already
        // released when the callback runs. The disconnection event calls TcpDesactive as well, so
        // it and its overrides must bear being run twice for one loss.
        TcpDesactive();
        if (SurDesactivationTcp)
            SurDesactivationTcp(*this);
    };
    t.SurConnexion = [this](TCommunicationTcp&, std::int32_t id) {
        if (SurConnexionServeur)
            SurConnexionServeur(*this, id);
    };
    t.SurDeconnexion = [this](TCommunicationTcp&, std::int32_t id) {
        TcpDesactive();
        if (SurDeconnexionServeur)
            SurDeconnexionServeur(*this, id);
    };
    t.SurCommunicationPrete = [this](TCommunicationTcp&, std::int32_t a, std::int32_t b) {
        if (SurCommunicationPrete)
            SurCommunicationPrete(*this, a, b);
    };
    // Goes through a virtual method rather than straight to the callback, so that a derived class
    // can act first; TOlClientDonnees closes the connection before the event fires.
    t.OnDeconnexionApplicatif = [this](TCommunicationTcp&, std::int32_t id, TypeModeDeconnexionApplicatif cause,
                                       double parametre) { DeconnexionApplicatifRecue(id, cause, parametre); };
    t.OnChangementModeExclusif = [this](TCommunicationTcp&, bool mode, TypeGenreProcess genre, std::int32_t id,
                                        std::uint8_t valider, TypeActionExclusive action, std::int32_t demandeur,
                                        const std::string& infos) {
        if (SurChangementModeExclusif)
            SurChangementModeExclusif(*this, mode, genre, id, valider, action, demandeur, infos);
    };
    t.OnChangementVerrouModeExclusif = [this](TCommunicationTcp&, bool verrou, TypeGenreProcess genre,
                                              std::int32_t id) {
        if (SurChangementVerrouModeExclusif)
            SurChangementVerrouModeExclusif(*this, verrou, genre, id);
    };
    t.ExecuterRequete = [this](TCommunicationTcp&, std::int32_t id, std::uint32_t code, std::uint32_t valeur,
                               const std::uint8_t* p, std::uint32_t n) {
        if (ExecuterRequete)
            ExecuterRequete(*this, id, code, valeur, p, n);
    };
    t.ExecuterOrdreReseau = [this](TCommunicationTcp&, const TypeInfosEchange& d, const std::string& classe,
                                   const std::uint8_t* p, std::uint32_t n) { RecevoirOrdre(d, classe, p, n); };
    // Replies to requests and replies to orders arrive by separate routes. Each receiver compares
    // its own kind with attente_, so one kind cannot end a wait for the other.
    t.OnReceptionReponseRequete = [this](std::int32_t id, const std::uint8_t* p, std::uint32_t n) {
        RecevoirReponse(id, p, n);
    };
    t.OnReceptionReponseOrdre = [this](const TypeInfosEchange& d, const std::string& classe, const std::uint8_t* p,
                                       std::uint32_t n) { RecevoirReponseOrdre(d, classe, p, n); };
    t.SurLireStream = [this](TCommunicationTcpClient&, Stream& flux, TypeGenreStream genre, const std::string&) {
        if (SurLireStream)
            SurLireStream(*this, flux, genre);
    };
    t.SurProgressionStream = [this](TCommunicationTcpClient&, TypeGenreStream genre, std::int64_t position,
                                    std::int64_t taille) {
        if (SurProgressionStream)
            SurProgressionStream(*this, genre, position, taille);
    };
    t.SurStreamRefuse = [this](TCommunicationTcpClient&, TypeGenreStream genre, const std::string&) {
        if (SurStreamRefuse)
            SurStreamRefuse(*this, genre);
    };
    t.SurPreparerStream = [this](TCommunicationTcpClient&, Stream& flux, TypeGenreStream genre,
                                 const std::string&) {
        return SurPreparerStream ? SurPreparerStream(*this, flux, genre) : false;
    };
    t.DeclarerMessagesStream();
    t.DeclarerMessage(CM_ENVOYER_MESSAGE, "CM_ENVOYER_MESSAGE", TAILLE_MESSAGE_STR, TAILLE_MESSAGE_STR,
                      [this](const TypeAdresseSocket&, const TypeInfosEchange& d, std::uint32_t n,
                             const std::uint8_t* p, std::uint32_t) {
                          MessageDuServeur(d, p, n);
                          return true;
                      });
}

void TOlClientServeur::DefinirGenreApplication(TypeGenreProcess g)
{
    genre_ = g;
    tcp_->GenreApplication = g;
    udp_->GenreApplication = g;
}

void TOlClientServeur::DefinirNomApplication(const std::string& nom)
{
    // Cut once here, so that the stored name and those of both components are identical.
    nom_ = nom.substr(0, LONGUEUR_MAX_NOM_APPLICATION);
    tcp_->NomApplication = nom_;
    udp_->NomApplication = nom_;
}

// True means that the components asked for are active, not that the server has answered: the TCP
// connection completes later. If TCP cannot start, UDP is asked to stop only when this same call
// included it; Activer(COMPOSANT_TCP) leaves a running UDP alone.
bool TOlClientServeur::Activer(std::uint8_t ensemble)
{
    if (ensemble & COMPOSANT_UDP) {
        udp_->Activer();
        if (!udp_->Actif())
            return false;
    }
    if (ensemble & COMPOSANT_TCP) {
        tcp_->Activer();
        if (!tcp_->Actif()) {
            if (ensemble & COMPOSANT_UDP)
                udp_->Desactiver(MDA_Aucun, false);
            return false;
        }
    }
    return true;
}

bool TOlClientServeur::Desactiver(TypeModeDeconnexionApplicatif cause, std::uint8_t ensemble, bool force)
{
    // An empty set stands for both components.
    if (ensemble == 0)
        ensemble = COMPOSANT_UDP | COMPOSANT_TCP;
    if ((ensemble & COMPOSANT_UDP) && udp_->Actif())
        udp_->Desactiver(cause, force);
    // When both are asked for, TCP is closed only once UDP is inactive. If UDP stays active after
    // an unforced stop, TCP is left untouched and the method returns false.
    if ((ensemble & COMPOSANT_TCP) && (!(ensemble & COMPOSANT_UDP) || !udp_->Actif()) && tcp_->Actif())
        tcp_->Desactiver(cause, force);
    return !((ensemble & COMPOSANT_UDP) && udp_->Actif()) && !((ensemble & COMPOSANT_TCP) && tcp_->Actif());
}

void TOlClientServeur::InitialiserPorts()
{
    tcp_->PortLocal = "0";
    tcp_->PortServeur = "0";
    udp_->PortLocal = "0";
    udp_->PortServeur = "0";
}

void TOlClientServeur::AfficherTraceProtocole() { ::AfficherTraceProtocole(); }

void TOlClientServeur::EnvoyerDeconnexion(TypeModeDeconnexionApplicatif cause)
{
    tcp_->EnvoyerDeconnexion(tcp_->DestinationParDefaut(), cause);
}

void TOlClientServeur::EnvoyerMessageBrut(const std::uint8_t* message296)
{
    // The length is not passed by the caller: the buffer must hold at least TAILLE_MESSAGE_STR
    // bytes.
    tcp_->EnvoyerOrdre(tcp_->DestinationParDefaut(), CM_ENVOYER_MESSAGE, TAILLE_MESSAGE_STR, message296);
}

// Runs the event loop until reponseArrivee_ is raised; the caller must have cleared it before
// sending. False means the time limit passed or the loop ended first. True does not promise a
// reply, since a lost connection raises the same flag without data. A delay of zero or less sets
// no limit.
bool TOlClientServeur::attendreReponse(std::int32_t delai)
{
    std::unique_ptr<platform::SocketTimer> limite;
    delaiDepasse_ = false;
    delaiAttente_ = delai;
    TMesureAttente mesure;
    if (delai > 0) {
        limite = std::make_unique<platform::SocketTimer>();
        limite->setSingleShot(true);
        limite->setInterval(delai);
        limite->onTimeout = [this] {
            // The timer can fire after the reply was stored but before the loop tests its
            // condition again; the reply then wins.
            if (reponseArrivee_)
                return;
            delaiDepasse_ = true;
            // Raising the flag ends the wait and also makes both receivers refuse a reply that
            // comes after the limit.
            reponseArrivee_ = true;
        };
        limite->setEnabled(true);
    }
    const bool ferme = !platform::MessageLoop::pumpUntil([this] { return reponseArrivee_; });
    if (limite)
        limite->setEnabled(false);
    mesure.Terminer();
    dureeAttente_ = mesure.Duree();
    dureeImbriquee_ = mesure.DureeImbriquee();
    return !delaiDepasse_ && !ferme;
}

// The receivers do not check which request or order a reply belongs to, so after a time limit a
// late one could be taken for the answer to the next exchange. Closing the connection rules that
// out.
void TOlClientServeur::abandonnerConnexion(const std::string& echange)
{
    // The literals are split after \xE9 because a hexadecimal escape takes every hex digit that
    // follows: the "e" of "es" would otherwise become part of the character code.
    const std::string texte =
        Format("%s : pas de r\xE9ponse du serveur de donn\xE9" "es %s ; la connexion est ferm\xE9" "e, l'issue de la "
               "demande est inconnue.",
               {echange,
                TexteAttenteDepassee(dureeAttente_, dureeImbriquee_, delaiAttente_)});
    TraceReseau().Tracer(texte, 1);
    Journaliser(NiveauJournal::Avertissement, texte);
    if (tcp_->Actif())
        tcp_->Desactiver(MDA_Aucun, true);
}

bool TOlClientServeur::prendreEchange()
{
    // A loop, not a single test: several callers may wait for the slot, and another one can take
    // it before this one resumes.
    while (occupe_) {
        // Waiting makes sense only if this fiber can be suspended or the occupant already is.
        // Otherwise the occupant would be stuck beneath this call and could not finish, so the
        // method returns false at once.
        const bool attendre = platform::Fiber::canSuspend() || platform::Fiber::suspended(occupant_);
        if (!attendre || !platform::MessageLoop::pumpUntil([this] { return !occupe_; }))
            return false;
    }
    occupe_ = true;
    occupant_ = platform::Fiber::current();
    return true;
}

// Returns nullptr when the order was sent and no reply was expected, or when the reply carries no
// error. The reply is read into the caller's own order, where its result is then found.
TErreur* TOlClientServeur::EnvoyerOrdreReseauSynchrone(TOrdreReseau* ordre, bool afficherAttente)
{
    if (!ordre)
        return new TErreur("TOlClientServeur.EnvoyerOrdreReseauSynchrone : ordre = NIL");
    if (occupe_ && !(platform::Fiber::canSuspend() || platform::Fiber::suspended(occupant_)))
        return new TErreur("TOlClientServeur.EnvoyerOrdreReseauSynchrone : un \xE9" "change synchrone est d\xE9j\xE0 en cours");
    if (!tcp_->Actif())
        return new TErreur("TOlClientServeur.EnvoyerOrdreReseauSynchrone : pas de connexion au serveur");

    GardeTemporaire garde(ordre);
    if (!prendreEchange())
        return new TErreur("TOlClientServeur.EnvoyerOrdreReseauSynchrone : un \xE9" "change synchrone est d\xE9j\xE0 en cours");
    // Waiting for the slot runs the event loop, during which the connection may have dropped,
    // hence the second test. The slot is already taken here and has to be given back by hand.
    if (!tcp_->Actif()) {
        occupe_ = false;
        return new TErreur("TOlClientServeur.EnvoyerOrdreReseauSynchrone : pas de connexion au serveur");
    }
    attente_ = Attente::Ordre;
    AvantEchangeSynchrone(afficherAttente);
    // Cleared before the send: the flag is still raised from the previous exchange and would end
    // the new wait immediately.
    reponseArrivee_ = false;
    codeReponse_ = 0;
    avecDonnees_ = false;
    donneesReponse_.clear();

    TBinaryFormatter f;
    f.EcrireObjet(ordre, TFSModeRequete::Instance());
    const TOctets requete = octetsDe(f);
    // The class name is sent beside the serialized order, which lets a receiver refuse a class
    // before decoding anything, as RecevoirOrdre does.
    tcp_->EnvoyerOrdreReseau(tcp_->DestinationParDefaut(), ordre->ClassName(),
                             static_cast<std::uint32_t>(requete.size()), requete.data());

    bool dansLesTemps = true;
    if (ordre->ReponseAttendue()) {
        dansLesTemps = attendreReponse(ParametresClientServeur::DelaiRequeteSynchrone());
        if (delaiDepasse_) {
            // What may have come in the meantime is not this order's reply.
            avecDonnees_ = false;
            donneesReponse_.clear();
            abandonnerConnexion("Ordre " + ordre->ClassName());
        }
    }

    TErreur* resultat = nullptr;
    if (avecDonnees_ && !donneesReponse_.empty()) {
        try {
            MemoryStream flux;
            flux.Write(donneesReponse_.data(), static_cast<std::int64_t>(donneesReponse_.size()));
            flux.SetPosition(0);
            TBinaryFormatter lecteur(&flux);
            std::string nom, nomFormat;
            // A reply stream opens with the class name and the format name. They are read by hand
            // because the class decides which object receives the rest; a format other than the
            // reply mode is rejected.
            if (lecteur.LireChaine(nom) < 0 || lecteur.LireChaine(nomFormat) < 0 || lecteur.GetLectureIncomplete() ||
                nomFormat != TFSModeReponse::Classe()->ClassName())
                throw EReadError("Erreur de lecture du flux");
            if (nom == TOrdreDeclencherException::Classe()->ClassName()) {
                TOrdreDeclencherException exception{TVierge{}};
                exception.LireReponse(lecteur);
                // LireReponse has marked this local object temporary; it must be permanent again
                // before it goes out of scope, or the collector could reach it.
                exception.RendrePermanent();
                resultat = new TErreur(exception.ErreurPourException() ? exception.ErreurPourException()->LeMessage()
                                                                         : std::string("Exception"));
            } else if (nom == ordre->ClassName()) {
                ordre->LireReponse(lecteur);
                ordre->RendrePermanent(); // the guard restores its state
                resultat = ordre->Erreur();
            } else {
                resultat = new TErreur(Format("TOlClientServeur.EnvoyerOrdreReseauSynchrone : r\xE9ponse inattendue %s",
                                              {nom}));
            }
        } catch (const std::exception& e) {
            // A decoding failure becomes the returned error instead of leaving the method, so the
            // code below still frees the slot.
            resultat = new TErreur(std::string("TOlClientServeur.EnvoyerOrdreReseauSynchrone : ") + e.what());
        }
    } else if (ordre->ReponseAttendue()) {
        // Without data, the first text covers an empty reply or a lost connection, the second a
        // passed limit or an ended event loop.
        resultat = new TErreur(dansLesTemps ? "TOlClientServeur.EnvoyerOrdreReseauSynchrone : BufferReponse = NIL"
                                            : "TOlClientServeur.EnvoyerOrdreReseauSynchrone : d\xE9lai d\xE9pass\xE9");
    }
    avecDonnees_ = false;
    donneesReponse_.clear();
    // Called while the slot is still held, so an exchange started from this hook finds it
    // occupied. occupe_ is cleared last.
    ApresEchangeSynchrone(afficherAttente);
    occupe_ = false;
    return resultat;
}

// Sends without waiting. True means the order was handed to the connection; a reply, if one comes
// while no order is waited for, is processed by RecevoirReponseOrdre. Identifier 0 keeps the
// default destination.
bool TOlClientServeur::EnvoyerOrdreReseau(TOrdreReseau* ordre, std::int32_t identConnexion)
{
    if (!ordre || !tcp_->Actif())
        return false;
    TBinaryFormatter f;
    f.EcrireObjet(ordre, TFSModeRequete::Instance());
    const TOctets requete = octetsDe(f);
    TypeInfosEchange d = tcp_->DestinationParDefaut();
    if (identConnexion != 0)
        d.IdConnexion = identConnexion;
    tcp_->EnvoyerOrdreReseau(d, ordre->ClassName(), static_cast<std::uint32_t>(requete.size()), requete.data());
    return true;
}

void TOlClientServeur::RecevoirReponse(std::int32_t, const std::uint8_t* p, std::uint32_t n)
{
    // Ignored when no request is waiting, or when the wait has already ended by a reply, a time
    // limit or a disconnection.
    if (!occupe_ || attente_ != Attente::Requete || reponseArrivee_)
        return;
    if (n == 0) {
        codeReponse_ = 0;
        avecDonnees_ = false;
        donneesReponse_.clear();
    } else {
        // The first byte is the result code, the rest is data. The bytes 01 41 42 give code 1 and
        // the data 41 42; a lone 01 gives code 1 and no data.
        codeReponse_ = p[0];
        donneesReponse_.assign(p + 1, p + n);
        avecDonnees_ = n > 1;
    }
    reponseArrivee_ = true;
    // Marks a real answer: the time limit and TcpDesactive raise reponseArrivee_ but not this
    // flag.
    reponseRecue_ = true;
}

void TOlClientServeur::RecevoirReponseOrdre(const TypeInfosEchange&, const std::string&, const std::uint8_t* p,
                                             std::uint32_t n)
{
    if (occupe_ && attente_ == Attente::Ordre && !reponseArrivee_) {
        // Stored undecoded: the waiting sender reads the bytes into its own order once its wait
        // ends.
        donneesReponse_.assign(p, p + n);
        avecDonnees_ = n > 0;
        reponseArrivee_ = true;
        return;
    }
    // Nobody waits for it: read it back (allowed classes only) and let it
    // handle itself.
    try {
        MemoryStream flux;
        flux.Write(p, n);
        flux.SetPosition(0);
        TBinaryFormatter lecteur(&flux);
        if (auto ordre = LireOrdreRecevable(lecteur, TFSModeReponse::Instance()))
            ordre->TraiterReponseAsynchrone();
    } catch (const std::exception& e) {
        TraceReseau().Tracer(std::string("TOlClientServeur.RecevoirReponseOrdre : ") + e.what(), 1);
    }
}

bool TOlClientServeur::RecevoirOrdre(const TypeInfosEchange& d, const std::string& nomClasse, const std::uint8_t* p,
                                     std::uint32_t n)
{
    // The announced class is checked before a byte of the content is decoded. The method returns
    // true even for a refused order: it counts as dealt with.
    if (!TOrdresRecevables::ClasseAutorisee(nomClasse)) {
        TraceReseau().Tracer("TOlClientServeur.RecevoirOrdre : ordre refus\xE9 " + nomClasse.substr(0, 128), 1);
        return true;
    }
    std::unique_ptr<TOrdreReseau> ordre;
    bool reponseAttendue = false;
    try {
        MemoryStream flux;
        flux.Write(p, n);
        flux.SetPosition(0);
        TBinaryFormatter lecteur(&flux);
        ordre = LireOrdreRecevable(lecteur, TFSModeRequete::Instance());
        if (!ordre)
            return true;
        // The unique_ptr owns the order, and executing it may run the event loop, where the
        // collector could otherwise delete it too.
        ordre->RendrePermanent();
        // Noted before execution, so that the handler below knows whether the sender awaits a
        // reply. It stays false if reading the order fails, and nothing is then sent back.
        reponseAttendue = ordre->ReponseAttendue();
        ordre->ExecuterSelonComportement(TComportementLocal::Instance());
        if (reponseAttendue)
            EnvoyerReponseOrdre(ordre.get(), d.IdConnexion);
    } catch (const std::exception& e) {
        TOrdreDeclencherException exception(e);
        exception.RendrePermanent();
        if (reponseAttendue)
            EnvoyerReponseOrdre(&exception, d.IdConnexion);
    }
    return true;
}

void TOlClientServeur::EnvoyerReponseOrdre(TOrdreReseau* ordre, std::int32_t id)
{
    TBinaryFormatter f;
    std::string nom = ordre->ClassName();
    try {
        f.EcrireObjet(ordre, TFSModeReponse::Instance());
    } catch (const std::exception& e) {
        // The first formatter may hold a half-written reply, so the exception is written to a
        // fresh one and sent under its own class name. The waiting side gets an error instead of
        // running into its time limit.
        TOrdreDeclencherException exception(e);
        exception.RendrePermanent();
        TBinaryFormatter g;
        g.EcrireObjet(&exception, TFSModeReponse::Instance());
        const TOctets octets = octetsDe(g);
        TypeInfosEchange d = tcp_->DestinationParDefaut();
        if (id)
            d.IdConnexion = id;
        tcp_->EnvoyerReponseOrdreReseau(d, exception.ClassName(), static_cast<std::uint32_t>(octets.size()),
                                        octets.data());
        return;
    }
    const TOctets octets = octetsDe(f);
    TypeInfosEchange d = tcp_->DestinationParDefaut();
    if (id)
        d.IdConnexion = id;
    // The announced name is cut to its maximum length; the reader of a synchronous reply goes by
    // the class name inside the stream.
    tcp_->EnvoyerReponseOrdreReseau(d, nom.substr(0, LONGUEUR_MAX_NOM_ORDRE), static_cast<std::uint32_t>(octets.size()),
                                    octets.data());
}

bool TOlClientServeur::MessageDuServeur(const TypeInfosEchange&, const std::uint8_t* p, std::uint32_t n)
{
    // The text is read at offset 32 with no further bound, so a message of another size is dropped
    // first.
    if (n != TAILLE_MESSAGE_STR)
        return true;
    const std::string texte = LireChaineCourte(p + 32, 255);
    // A callback that returns true has dealt with the message; otherwise its text goes to the
    // network trace.
    if (SurReceptionMessage && SurReceptionMessage(*this, texte, p))
        return true;
    TraceReseau().Tracer("Message du serveur : " + texte, 1);
    return true;
}

void TOlClientServeur::DeconnexionApplicatifRecue(std::int32_t id, TypeModeDeconnexionApplicatif cause,
                                                  double parametre)
{
    if (DeconnexionApplicatif)
        DeconnexionApplicatif(*this, id, cause, parametre);
}

void TOlClientServeur::TcpDesactive()
{
    // Releases a waiting exchange when the connection is lost. No data is stored, so the sender of
    // an order that expects a reply reports an error.
    if (occupe_)
        reponseArrivee_ = true;
}

// Has to run before orders are exchanged: the class must be registered by name and also be on the
// allowed list, which RecevoirOrdre consults before it decodes an order.
void InitialiserClientServeur()
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(TOrdreDeclencherException::Classe());
    TOrdresRecevables::Autoriser(TOrdreDeclencherException::Classe());
}
