/*
 * Carries the client/server protocol over TCP: the messages common to TCP components, a keep-alive
 * timer, and a client that queues unsent bytes, waits for replies and transfers compressed
 * streams. Socket events drive it: bytes read are queued and dispatched to the declared handlers,
 * while outgoing frames are ciphered if the mode asks for it, then sent or queued. Synchronous and
 * deferred exchanges share one set of reply fields, closed by ReponseRecue or ReponseEchouee. A
 * stream travels as a request, an announced size, blocks asked for one after another and an
 * acknowledgement; DeclarerMessagesStream must run before such messages are accepted.
 */
#include "messaging/CommunicationTcp.h"

#include "localisation/Traduction.h"

#include "messaging/AdresseIP.h"
#include "messaging/ParametresClientServeur.h"
#include "messaging/TraceSimple.h"
#include "platform/LargePages.h"
#include "platform/MessageLoop.h"
#include "platform/SocketTimer.h"
#include "platform/TcpSocket.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/Journal.h"
#include "runtime/Stream.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>

namespace {

// In milliseconds. EcrireOctets and the socket's read and write events stop the timer and enable
// it again when they are done.
constexpr int DELAI_KEEP_ALIVE = 60000;

std::string lireNomClasse(const std::uint8_t* p) { return LireChaineCourte(p, LONGUEUR_MAX_NOM_ORDRE); }

} // namespace

// A stream's content is inflated block by block as the blocks arrive, so
// that decompressing overlaps with waiting for the next block. The content
// goes into a block of memory of its own, fresh (zero) pages that inflate
// writes once, in large pages when it is big: each small page touched for
// the first time would cost a fault.
struct TCommunicationTcpClient::Decompression {
    z_stream z{};
    bool pret = false;
    // Set only when zlib reports the end of its stream. A transfer whose bytes have all arrived
    // without this flag is treated as truncated.
    bool fini = false;
    // Its size is the capacity, not the content: only the first `taille` bytes hold inflated data.
    platform::LargeBlock clair;
    std::size_t taille = 0;   // bytes of `clair` inflated so far

    explicit Decompression(std::int64_t tailleCompressee)
    {
        // If zlib cannot start, pret stays false: Ajouter then refuses every block and the
        // destructor leaves z alone.
        pret = inflateInit(&z) == Z_OK;
        // Timetable bases compress about fifteen to one.
        clair = platform::LargeBlock(
            static_cast<std::size_t>(std::min<std::int64_t>(tailleCompressee * 16, std::int64_t(64) << 20)));
    }
    ~Decompression()
    {
        if (pret)
            inflateEnd(&z);
    }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;

    // False when the bytes are not a compressed stream, the content would
    // pass `maximum` bytes or there is no memory for it. Bytes after the end
    // of the compressed stream are ignored.
    bool Ajouter(const std::uint8_t* p, std::size_t n, std::int64_t maximum)
    {
        if (!pret)
            return false;
        // zlib declares its input pointer without const, but inflate does not write to the input.
        z.next_in = const_cast<Bytef*>(p);
        z.avail_in = static_cast<uInt>(n);
        while (!fini && z.avail_in > 0) {
            if (taille == clair.size()) {
                // Full: a block twice as large takes what was inflated.
                try {
                    // Doubling keeps the number of copies low: 64 MiB becomes 128 MiB. The second
                    // term serves small blocks, so an empty one grows to 65536 bytes. Both blocks
                    // exist during the copy, so growth needs the old and new sizes together.
                    platform::LargeBlock plus(std::max<std::size_t>(clair.size() * 2, taille + 65536));
                    if (taille > 0)
                        std::memcpy(plus.data(), clair.data(), taille);
                    clair = std::move(plus);
                } catch (const std::bad_alloc&) {
                    return false;
                }
            }
            // avail_out is a uInt, so a larger free space is offered in several turns of the loop.
            const std::size_t place = std::min<std::size_t>(clair.size() - taille, std::numeric_limits<uInt>::max());
            auto* sortie = reinterpret_cast<Bytef*>(clair.data()) + taille;
            z.next_out = sortie;
            z.avail_out = static_cast<uInt>(place);
            // Kept to detect a call that makes no progress.
            const uInt entree = z.avail_in;
            const int r = inflate(&z, Z_NO_FLUSH);
            const auto produit = static_cast<std::size_t>(z.next_out - sortie);
            taille += produit;
            if (static_cast<std::int64_t>(taille) > maximum)
                return false;
            // Z_OK with nothing consumed and nothing produced would repeat for ever, so it counts
            // as a failure, like any zlib error.
            if (r == Z_STREAM_END)
                fini = true;
            else if (r != Z_OK || (produit == 0 && z.avail_in == entree))
                return false;
        }
        return true;
    }
};

// 256 MiB compressed and 1 GiB inflated. The first limit applies both to streams prepared here and
// to sizes announced by the peer, and it stays well inside the signed 32-bit sizes and positions
// of the messages.
std::int64_t TCommunicationTcpClient::TailleMaxStream = std::int64_t(256) << 20;
std::int64_t TCommunicationTcpClient::TailleMaxStreamDecompresse = std::int64_t(1) << 30;

// ---------------------------------------------------------------------------
// TCommunicationTcp

TCommunicationTcp::TCommunicationTcp()
    : TCommunicationIp(TransportTcp), minuterie_(std::make_unique<platform::SocketTimer>())
{
    // The timer is created stopped; RelancerMinuterie starts it once the connection is made.
    minuterie_->setInterval(DELAI_KEEP_ALIVE);
    minuterie_->setEnabled(false);
    minuterie_->onTimeout = [this] { SurMinuterie(); };

    DeclarerMessage(CM_ENVOYER_REQUETE, "CM_ENVOYER_REQUETE", TAILLE_ENTETE_REQUETE, TAILLE_MAX_TRAME,
                    [this](const TypeAdresseSocket&, const TypeInfosEchange& d, std::uint32_t n,
                           const std::uint8_t* p, std::uint32_t) {
                        const std::uint32_t code = LireU32(p + 2);
                        const std::uint32_t valeur = LireU32(p + 11);
                        const std::uint32_t taille = LireU32(p + 15);
                        // The declared minimum guarantees that n is at least the header size, so
                        // the subtraction cannot wrap. Adding the header to taille instead could
                        // overflow for a huge length field. Bytes after the announced length are
                        // ignored.
                        if (taille > n - TAILLE_ENTETE_REQUETE)
                            return true;   // length field beyond the payload: bad message
                        if (RequeteAutorisee(d.IdConnexion, code)) {
                            if (ExecuterRequete)
                                ExecuterRequete(*this, d.IdConnexion, code, valeur, p + TAILLE_ENTETE_REQUETE, taille);
                        } else {
                            // A refused request is answered with a single zero byte, so the peer
                            // does not wait for a reply that would not come.
                            const std::uint8_t refus = 0;
                            EnvoyerReponseRequete(DestinationParDefaut(), 1, &refus);
                        }
                        return true;
                    });
    DeclarerMessage(CM_ENVOYER_OrdreReseau, "CM_ENVOYER_OrdreReseau", TAILLE_ENTETE_ORDRE, TAILLE_MAX_TRAME,
                    [this](const TypeAdresseSocket&, const TypeInfosEchange& d, std::uint32_t n,
                           const std::uint8_t* p, std::uint32_t) {
                        const std::string classe = lireNomClasse(p + 7);
                        // The name field takes bytes 7 to 135 and the length follows at 136. The
                        // reply declared further down has the same two fields without the 7
                        // leading bytes: name at 0, length at 129.
                        const std::uint32_t taille = LireU32(p + 136);
                        if (taille > n - TAILLE_ENTETE_ORDRE)
                            return true;
                        if (OrdreAutorise(d.IdConnexion, classe) && ExecuterOrdreReseau)
                            ExecuterOrdreReseau(*this, d, classe, p + TAILLE_ENTETE_ORDRE, taille);
                        return true;
                    });
    DeclarerMessage(CM_REPONDRE_REQUETE, "CM_REPONDRE_REQUETE", 0, TAILLE_MAX_TRAME,
                    [this](const TypeAdresseSocket&, const TypeInfosEchange& d, std::uint32_t n,
                           const std::uint8_t* p, std::uint32_t) {
                        if (OnReceptionReponseRequete)
                            OnReceptionReponseRequete(d.IdConnexion, p, n);
                        return true;
                    });
    DeclarerMessage(CM_REPONDRE_OrdreReseau, "CM_REPONDRE_OrdreReseau", TAILLE_ENTETE_REPONSE_ORDRE,
                    TAILLE_MAX_TRAME,
                    [this](const TypeAdresseSocket&, const TypeInfosEchange& d, std::uint32_t n,
                           const std::uint8_t* p, std::uint32_t) {
                        const std::string classe = lireNomClasse(p);
                        const std::uint32_t taille = LireU32(p + 129);
                        if (taille > n - TAILLE_ENTETE_REPONSE_ORDRE)
                            return true;
                        if (OnReceptionReponseOrdre)
                            OnReceptionReponseOrdre(d, classe, p + TAILLE_ENTETE_REPONSE_ORDRE, taille);
                        return true;
                    });
}

TCommunicationTcp::~TCommunicationTcp() = default;

int TCommunicationTcp::DelaiKeepAlive() const { return minuterie_->interval(); }
void TCommunicationTcp::DefinirDelaiKeepAlive(int ms) { minuterie_->setInterval(ms); }
void TCommunicationTcp::ArreterMinuterie() { minuterie_->setEnabled(false); }
void TCommunicationTcp::MinuterieActive(bool actif) { minuterie_->setEnabled(actif); }
void TCommunicationTcp::RelancerMinuterie()
{
    // The Actif test matters after a write or read that ended in a deactivation: without it, the
    // timer just stopped would start again on a closed connection.
    if (KeepSocketTcpAlive && Actif())
        minuterie_->setEnabled(true);
}

void TCommunicationTcp::EnvoyerReponseRequete(const TypeInfosEchange& destination, std::uint32_t longueur,
                                              const void* donnees)
{
    EnvoyerOrdre(destination, CM_REPONDRE_REQUETE, longueur, donnees);
}

void TCommunicationTcp::EnvoyerReponseOrdreReseau(const TypeInfosEchange& destination, const std::string& nomClasse,
                                                  std::uint32_t longueur, const void* donnees)
{
    const TOctets p =
        ConstruireReponseOrdreReseau(nomClasse, static_cast<const std::uint8_t*>(donnees), longueur);
    EnvoyerOrdre(destination, CM_REPONDRE_OrdreReseau, static_cast<std::uint32_t>(p.size()), p.data());
}

void TCommunicationTcp::NotifierModeExclusif(bool mode, TypeGenreProcess genre, std::int32_t id)
{
    if (OnChangementModeExclusif)
        OnChangementModeExclusif(*this, mode, genre, id, DetailsExclusif.Valider, DetailsExclusif.Action,
                                 DetailsExclusif.IdDemandeur, DetailsExclusif.InfosDemandeur);
}

void TCommunicationTcp::ChangerModeExclusif(bool mode, TypeGenreProcess genre, std::int32_t id)
{
    // Each side has its own flag and any other kind is ignored. Setting a flag to the value it
    // already has fires no event, so repeated notices from the peer stay silent.
    bool* drapeau = genre == GP_Serveur ? &exclusifServeur_ : genre == GP_Client ? &exclusifClient_ : nullptr;
    if (!drapeau || *drapeau == mode)
        return;
    *drapeau = mode;
    NotifierModeExclusif(mode, genre, id);
}

void TCommunicationTcp::ChangerVerrouModeExclusif(bool verrou, TypeGenreProcess genre, std::int32_t id)
{
    bool* drapeau = genre == GP_Serveur ? &verrouServeur_ : genre == GP_Client ? &verrouClient_ : nullptr;
    if (!drapeau || *drapeau == verrou)
        return;
    *drapeau = verrou;
    if (OnChangementVerrouModeExclusif)
        OnChangementVerrouModeExclusif(*this, verrou, genre, id);
}

void TCommunicationTcp::ChangerTraitementLong(bool actif, TypeGenreProcess genre, std::int32_t id)
{
    bool* drapeau =
        genre == GP_Serveur ? &traitementLongServeur_ : genre == GP_Client ? &traitementLongClient_ : nullptr;
    // Unlike the two methods above, an unchanged value is not filtered out: each notice fires the
    // event, even when the flag was already in that state.
    if (!drapeau)
        return;
    *drapeau = actif;
    if (OnChangementTraitementLongEnCours)
        OnChangementTraitementLongEnCours(*this, actif, genre, id);
}

void TCommunicationTcp::EffacerModesExclusifs()
{
    // Cleared directly, so no change event is fired.
    exclusifClient_ = false;
    exclusifServeur_ = false;
}

void TCommunicationTcp::TraiterErreurSocket(int kind, int code, const std::string& nomPair)
{
    // A handler replaces the whole default treatment: CodeErreur and ErreurEvenement are not
    // updated, and nothing is traced or shown.
    if (SurErreurSocket) {
        SurErreurSocket(*this, kind, code);
        return;
    }
    CodeErreur = code;
    ErreurEvenement = kind;
    using K = platform::TcpSocket::ErrorKind;
    static const char* const cles[] = {"VclCommTcpErreurGenerale",           "VclCommTcpErreurEnvoi",
                                       "VclCommTcpErreurLecture",            "VclCommTcpErreurConnexion",
                                       "VclCommTcpErreurFermetureConnexion", "VclCommTcpErreurAcceptationConnexion"};
    // The kind indexes the table, so the order of the keys must follow the values of ErrorKind.
    // With 6 keys, 0 to 5 are looked up and any other value takes the unknown-error key.
    const std::string cle = kind >= 0 && kind <= 5 ? cles[kind] : "VclCommTcpErreurInconnue";
    auto texte = [](const std::string& c) { return TexteCle(c); };
    TraceReseau().TracerFormat("TCommunicationTcp(%x) : erreur socket %d (%s)", {Ident(), code, cle}, 1);
    // A failure while disconnecting is recorded and traced, but the user is not shown a message.
    if (kind == static_cast<int>(K::Disconnect))
        return;
    std::string message;
    // The format is itself a looked-up text. If it does not fit its arguments and Format throws,
    // the error text and the peer's name are simply joined.
    try {
        message = Format(texte("VclCommTcpErreurReseauFormat"), {texte(cle), nomPair});
    } catch (const std::exception&) {
        message = texte(cle) + " " + nomPair;
    }
    message += "\r\n" + texte("VclTcpIpV");
    TraceReseau().Tracer(message, 1);
    // A failure, shown as the program's other failures of the connection:
    // an alert titled with the error.
    AfficherMessageAvecDelai(message, texte(cle), 5000, GMAlerte, MDBOk, 0, true);
}

// ---------------------------------------------------------------------------
// TCommunicationTcpClient

TCommunicationTcpClient::TCommunicationTcpClient() : socket_(std::make_unique<platform::TcpSocket>())
{
    socket_->onConnected = [this] { ConnexionSocket(); };
    socket_->onDisconnected = [this] { DeconnexionSocket(); };
    socket_->onReadyRead = [this] { socketLisible(); };
    socket_->onReadyWrite = [this] { socketInscriptible(); };
    socket_->onError = [this](platform::TcpSocket::ErrorKind kind, int code, const std::string&) {
        // The peer named in the message: the one connected to, or the
        // address and port this client was trying to reach.
        const bool connecte = socket_->isConnected();
        // Taken before the socket is closed below, while the connected peer can still be named.
        const std::string pair = connecte ? socket_->peerName() : AdresseServeur + ":" + PortServeur;
        // With a custom handler, or for a send error, the socket is not closed here; what happens
        // to the connection is decided elsewhere.
        if (SurErreurSocket || kind == platform::TcpSocket::ErrorKind::Send) {
            TraiterErreurSocket(static_cast<int>(kind), code, pair);
            return;
        }
        // Default: the socket is closed (a failed connection attempt was
        // never connected, so it ends here), before the message: the
        // program says it is disconnected while the message shows, and the
        // message, which may wait for the user, acts on no connection made
        // meanwhile.
        if (connecte)
            socket_->close();
        else if (Actif())
            DeconnexionSocket();
        TraiterErreurSocket(static_cast<int>(kind), code, pair);
    };

    // Adapts the short handlers below to the table's signature by dropping the sender and the
    // code, which none of them uses.
    const auto decl = [this](std::uint32_t code, const char* nom, std::uint32_t min, std::uint32_t max,
                             std::function<bool(const TypeInfosEchange&, std::uint32_t, const std::uint8_t*)> f) {
        DeclarerMessage(code, nom, min, max,
                        [f = std::move(f)](const TypeAdresseSocket&, const TypeInfosEchange& d, std::uint32_t n,
                                           const std::uint8_t* p, std::uint32_t) { return f(d, n, p); });
    };
    decl(CM_ENVOYER_INFOS_VERSION, "CM_ENVOYER_INFOS_VERSION", TailleTypeVersion, TailleTypeVersion,
         [this](const TypeInfosEchange&, std::uint32_t n, const std::uint8_t* p) {
             // Stored before ReponseRecue, because the code that waits reads versionServeur_ as
             // soon as its wait ends. The exact payload bounds guarantee a complete version
             // record.
             versionServeur_ = VersionDepuisOctets(std::string_view(reinterpret_cast<const char*>(p), n));
             ReponseRecue();
             return true;
         });
    decl(CM_ENVOYER_IDENT_CONNEXION, "CM_ENVOYER_IDENT_CONNEXION", 8, 8,
         [this](const TypeInfosEchange& d, std::uint32_t, const std::uint8_t* p) {
             identConnexion(d, p);
             return true;
         });
    decl(CM_DEBUT_REQUETE, "CM_DEBUT_REQUETE", 0, 0, [this](const TypeInfosEchange& d, std::uint32_t, const std::uint8_t*) {
        if (SurDebutRequete)
            SurDebutRequete(*this, d.IdConnexion);
        return true;
    });
    decl(CM_FIN_REQUETE, "CM_FIN_REQUETE", 0, 0, [this](const TypeInfosEchange& d, std::uint32_t, const std::uint8_t*) {
        if (SurFinRequete)
            SurFinRequete(*this, d.IdConnexion);
        return true;
    });
    decl(CM_REPONDRE_ORDRE_UTIL, "CM_REPONDRE_ORDRE_UTIL", 5, 5,
         [this](const TypeInfosEchange& d, std::uint32_t, const std::uint8_t* p) {
             // One status byte at 0, then an int32 in bytes 1 to 4. Both are stored before the
             // wait is ended, since EnvoyerAdministration takes its result from these fields.
             octetReponse_ = p[0];
             valeurReponse_ = LireI32(p + 1);
             ReponseRecue();
             if (SurReponseOrdreUtil)
                 SurReponseOrdreUtil(d.IdConnexion, p[0], valeurReponse_);
             return true;
         });
    decl(CM_REPONDRE_TRAITEMENT_LONG, "CM_REPONDRE_TRAITEMENT_LONG", 1, 1,
         [this](const TypeInfosEchange&, std::uint32_t, const std::uint8_t* p) {
             reponseTraitementLong_ = p[0];
             ReponseRecue();
             return true;
         });
    decl(CM_TRAITEMENT_LONG_MODIFIE, "CM_TRAITEMENT_LONG_MODIFIE", 202, 202,
         [this](const TypeInfosEchange&, std::uint32_t, const std::uint8_t* p) {
             // Only the first byte of the 202 is used, as a flag for the server's side.
             ChangerTraitementLong(p[0] != 0, GP_Serveur, 0);
             return true;
         });
    decl(CM_REPONSE_HTTP_VIDE, "CM_REPONSE_HTTP_VIDE", 0, 0,
         [](const TypeInfosEchange&, std::uint32_t, const std::uint8_t*) { return true; });
}

TCommunicationTcpClient::~TCommunicationTcpClient()
{
    // Both may still hold code that uses this object, so they end first. The callbacks are then
    // removed so that closing the socket cannot call into an object being destroyed.
    verification_.end();
    lectures_.end();
    socket_->onConnected = nullptr;
    socket_->onDisconnected = nullptr;
    socket_->onReadyRead = nullptr;
    socket_->onReadyWrite = nullptr;
    socket_->onError = nullptr;
    socket_->close();
}

bool TCommunicationTcpClient::Connecte() const { return socket_->isConnected(); }

void TCommunicationTcpClient::DefinirModesEchange(const TypeModeEchange& envoi, const TypeModeEchange& reception)
{
    modeEnvoi_ = envoi;
    modeReception_ = reception;
}

std::size_t TCommunicationTcpClient::OctetsEnAttente() const { return fileEnvoi_.TailleDisponible(); }

bool TCommunicationTcpClient::ActiverCommunication()
{
    TTraceSimple& t = TraceReseau();
    t.TracerFormat("TCommunicationTcpClient(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = \"%s\") --->",
                   {Ident(), PortServeur, AdresseServeur}, 1);
    idConnexion_ = 0;
    // A new connection starts clean: bytes left from an earlier one (possibly
    // ciphered under its session key) must not reach the new peer.
    fileEnvoi_.Vider();
    fileReception_.Vider();
    bool ok = false;
    try {
        const std::uint16_t port = platform::resolveServicePort(PortServeur, "tcp");
        std::string hote;
        for (char c : AdresseServeur)
            if (c != ' ' && c != '\t')
                hote += c;
        if (const auto a = TIPAddress::Parse(hote))
            hote = a->ToString();
        else
            hote = AdresseServeur;
        // Success here means that the attempt could be started. ConnexionSocket runs when the
        // connection is made, so the component can be active before Connecte() is true; a later
        // failure arrives through onError.
        socket_->connectToHost(hote, port);
        ok = true;
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        t.TracerFormat("TCommunicationTcp(%x).ActiverCommunication (port local = \"%s\", adresse locale = \"%s\") --->",
                       {Ident(), PortLocal, AdresseLocale}, 1);
        ok = TCommunicationIp::ActiverCommunication();
        t.TracerFormat("TCommunicationTcp(%x).ActiverCommunication () <---", {Ident()}, 1);
    }
    t.TracerFormat("TCommunicationTcpClient(%x).ActiverCommunication () <---", {Ident()}, 1);
    return ok;
}

bool TCommunicationTcpClient::DesactiverCommunication(TypeModeDeconnexionApplicatif cause)
{
    TTraceSimple& t = TraceReseau();
    t.TracerFormat("TCommunicationTcpClient(%x).DesactiverCommunication () --->", {Ident()}, 1);
    // The base goes first: it sends CM_DECONNEXION while the socket is open and the cipher mode
    // still set, then clears actif_. A disconnection event caused by the close below therefore
    // finds the component inactive and does not deactivate it again.
    TCommunicationIp::DesactiverCommunication(cause);
    ArreterMinuterie();
    exclusifClient_ = false;
    traitementLongClient_ = false;
    socket_->close();
    // Back to the default modes only after the close: the next connection starts with them, while
    // the farewell message above still used the modes agreed with the peer.
    modeEnvoi_ = TypeModeEchange{};
    modeReception_ = TypeModeEchange{};
    idConnexion_ = 0;
    // What was half done on this connection goes with it: a stream being
    // received, a stream request waiting for a release of held orders.
    decompression_.reset();
    demandesDifferees_.clear();
    // An exchange still open can no longer be answered. Failing it lets a synchronous wait return
    // and a deferred one call its completion.
    if (!reponseArrivee_)
        ReponseEchouee();
    t.TracerFormat("TCommunicationTcpClient(%x).DesactiverCommunication () <---", {Ident()}, 1);
    return true;
}

void TCommunicationTcpClient::ConnexionSocket()
{
    TTraceSimple& t = TraceReseau();
    t.Tracer("TCommunicationTcpClient.ConnexionSocket() --->", 1);
    CodeErreur = 0;
    if (SurConnexion)
        SurConnexion(*this, idConnexion_);
    RelancerMinuterie();
    t.Tracer("TCommunicationTcpClient.ConnexionSocket() <---", 1);
}

void TCommunicationTcpClient::DeconnexionSocket()
{
    TTraceSimple& t = TraceReseau();
    t.Tracer("TCommunicationTcpClient.DeconnexionSocket() --->", 1);
    // Saved first because the deactivation sets idConnexion_ to 0, while SurDeconnexion has to
    // report the connection that was lost.
    const std::int32_t id = idConnexion_;
    // No cause is given since the peer can no longer be told. The call is not forced, so
    // SurRequeteDesactivation is still asked.
    if (Actif())
        Desactiver(MDA_Aucun, false);
    if (SurDeconnexion)
        SurDeconnexion(*this, id);
    t.Tracer("TCommunicationTcpClient.DeconnexionSocket() <---", 1);
}

void TCommunicationTcpClient::FermerSocket(TypeModeDeconnexionApplicatif cause) { Desactiver(cause, false); }

// The keep-alive goes through EcrireOctets like any frame, and that write enables the timer again
// for the next one.
void TCommunicationTcpClient::SurMinuterie() { EnvoyerOrdre(DestinationParDefaut(), CM_KEEP_ALIVE); }

void TCommunicationTcpClient::EnvoyerDonnees(const TypeInfosEchange& destination, const TOctets& trame)
{
    // This connection leads to the server only, so a frame for any other kind of addressee is
    // dropped without notice.
    if (destination.Genre != GP_Serveur)
        return;
    // Ciphering covers the complete frame, header included, and comes before queuing: queued bytes
    // are final and must leave in the order in which they were ciphered.
    if (modeEnvoi_.Mode == 2) {
        const TOctets chiffree = AppliquerModeEnvoi(trame, modeEnvoi_);
        EcrireOctets(chiffree.data(), chiffree.size());
    } else {
        EcrireOctets(trame.data(), trame.size());
    }
}

void TCommunicationTcpClient::EcrireOctets(const std::uint8_t* donnees, std::size_t n)
{
    ArreterMinuterie();
    std::size_t fait = 0;
    // Direct sending is allowed only when nothing is queued. Otherwise these bytes would overtake
    // older ones and land in the middle of another frame.
    if (fileEnvoi_.TailleDisponible() == 0) {
        while (fait < n && socket_->isConnected()) {
            const std::size_t piece = std::min(n - fait, TAILLE_PAQUET_SOCKET);
            const std::size_t pris = socket_->send(donnees + fait, piece);
            fait += pris;
            // A short send means that the socket takes no more for now. The remainder is queued
            // and leaves from socketInscriptible.
            if (pris < piece)
                break;
        }
    }
    // On a socket that is not connected the remainder is dropped, not kept for a later connection.
    if (fait < n && socket_->isConnected()) {
        fileEnvoi_.Ajouter(donnees + fait, n - fait);
        // A peer that no longer reads would make the queue grow without end, so past the limit the
        // connection is closed. No cause is given, because a disconnection message would only join
        // the same blocked queue.
        if (fileEnvoi_.TailleDisponible() > limiteFile_) {
            TraceReseau().TracerFormat("TCommunicationTcpClient(%x) : %d octets en attente d'envoi, fermeture",
                                       {Ident(), static_cast<unsigned long long>(fileEnvoi_.TailleDisponible())}, 1);
            FermerSocket(MDA_Aucun);
        }
    }
    RelancerMinuterie();
}

void TCommunicationTcpClient::socketInscriptible()
{
    ArreterMinuterie();
    fileEnvoi_.EnvoyerVersSocket(*socket_);
    RelancerMinuterie();
}

void TCommunicationTcpClient::socketLisible()
{
    ArreterMinuterie();
    fileReception_.RecevoirDeSocket(*socket_);
    RelancerMinuterie();
    const TypeAdresseSocket emetteur{socket_->peerAddress(), socket_->peerPort()};
    // The receive mode is read at every frame: the login switches it between
    // two frames of the same read.
    LireMessages(fileReception_, emetteur, modeReception_);
}

void TCommunicationTcpClient::LaisserPartir()
{
    // What is queued leaves before the socket closes (at most 100 ms).
    for (int i = 0; i < 10 && socket_->isConnected(); ++i) {
        fileEnvoi_.EnvoyerVersSocket(*socket_);
        socket_->flush(10);
        if (fileEnvoi_.TailleDisponible() == 0 && socket_->bytesPending() == 0)
            break;
    }
}

bool TCommunicationTcpClient::TraiterEnvoyerHost(const TypeAdresseSocket&, const TypeInfosEchange& d,
                                                 std::uint32_t n, const std::uint8_t* p)
{
    // The table accepts 33 to 361 bytes, but this client reads only the full record; any other
    // length is ignored and reading goes on.
    if (n != TAILLE_HOST_SERVEUR)
        return true;
    TypeEnvoiHostServeur host;
    std::copy(p, p + TAILLE_HOST_SERVEUR, host.begin());
    return ReceptionHost(d.IdConnexion, host);
}

bool TCommunicationTcpClient::TraiterDemanderHost(const TypeAdresseSocket&, const TypeInfosEchange&)
{
    EnvoyerHost(DestinationParDefaut());
    return true;
}

bool TCommunicationTcpClient::TraiterDeconnexion(const TypeAdresseSocket&, const TypeInfosEchange& d, std::uint32_t,
                                                 const std::uint8_t* p)
{
    if (OnDeconnexionApplicatif)
        OnDeconnexionApplicatif(*this, d.IdConnexion, static_cast<TypeModeDeconnexionApplicatif>(p[0]), LireR64(p + 8));
    // False stops the reading of further frames. The socket is not closed here: that is left to
    // the event's handler or to the disconnection that follows.
    return false;
}

// --- Service messages -------------------------------------------------------

void TCommunicationTcpClient::identConnexion(const TypeInfosEchange& d, const std::uint8_t* p)
{
    const std::int32_t a = LireI32(p);
    const std::int32_t b = LireI32(p + 4);
    if (a == 0) {
        // When a is 0 the message gives this client its own identifier. A repeat of the one
        // already held is ignored entirely, so the events, the host record and the version check
        // do not run twice. When a is not 0, idConnexion_ is left alone.
        if (b == idConnexion_)
            return;
        idConnexion_ = d.IdConnexion;
    }
    if (SurIdentConnexion)
        SurIdentConnexion(a, b);
    if (SurCommunicationPrete)
        SurCommunicationPrete(*this, a, b);
    if (a == 0)
        EnvoyerHost(DestinationParDefaut());
    // The check needs a reply from the server, which arrives through the same socket events as the
    // message being handled now. It is therefore handed to verification_ and not waited for in
    // this handler.
    if (VerificationVersion) {
        TraceReseau().Tracer("R\xE9" "cup\xE9ration de la version du serveur", 1);
        verification_.start([this] {
            TypeVersion v;
            DemanderVersionServeur(v);
            // Its owner may have gone meanwhile (its check with it).
            if (VerificationVersion && !VerificationVersion(*this, v))
                Desactiver(MDA_VersionsIncompatibles, false);
        });
    }
}

bool TCommunicationTcpClient::DemanderVersionServeur(TypeVersion& version)
{
    bool ok = true;
    const auto& parts = versionServeur_.Parties;
    // An all-zero version stands for "not known yet", and only then is the server asked. The
    // reply's handler fills versionServeur_ before the wait ends; after a failure it is put back
    // to zero, so the next call asks again.
    if (std::all_of(parts.begin(), parts.end(), [](std::uint32_t x) { return x == 0; })) {
        ok = EnvoyerOrdreSynchrone(DestinationParDefaut(), CM_DEMANDER_INFOS_VERSION, delaiVersion_);
        if (!ok)
            versionServeur_ = TypeVersion{};
    }
    version = versionServeur_;
    return ok;
}

bool TCommunicationTcpClient::EnvoyerOrdreSynchrone(const TypeInfosEchange& destination, std::uint32_t code,
                                                     int delaiMs)
{
    return EnvoyerOrdreDonneesSynchrone(destination, code, 0, nullptr, delaiMs);
}

bool TCommunicationTcpClient::EnvoyerOrdreDonneesSynchrone(const TypeInfosEchange& destination, std::uint32_t code,
                                                            std::uint32_t longueur, const void* donnees, int delaiMs)
{
    // An exchange whose code has not taken its reply yet is waited out,
    // unless that code is below this one on its own stack: it can go on
    // only once this code has returned.
    const bool attendreFin = platform::Fiber::canSuspend() || platform::Fiber::suspended(occupant_);
    // Both flags describe this exchange alone. EnvoyerAdministration reads them afterwards to tell
    // a message never sent from one left without an answer.
    echangeEnvoye_ = false;
    attenteAbandonnee_ = false;
    if (!platform::MessageLoop::pumpUntil(
            [this, attendreFin] { return reponseArrivee_ && !(attendreFin && echangeOuvert_); })) {
        // The loop stopped before the turn of this exchange came: nothing has been sent, so
        // echangeEnvoye_ stays false.
        attenteAbandonnee_ = true;
        return false;
    }
    // This exchange may run inside the wait of another whose reply has arrived but has not been
    // read. If that one succeeded and this one fails, the outer wait would read false; the saved
    // value is put back at the end to prevent it.
    const bool sauve = resultatReponse_;
    reponseArrivee_ = false;
    echangeOuvert_ = true;
    occupant_ = platform::Fiber::current();
    EnvoyerOrdre(destination, code, longueur, donnees);
    // Nothing can answer on a connection that is not there.
    if (!Actif() || !socket_->isConnected())
        ReponseEchouee();
    else
        echangeEnvoye_ = true;
    // If the exchange was failed just above, reponseArrivee_ is already true and there is nothing
    // to wait for.
    const bool r = AttendreReponse(delaiMs);
    // Cleared only after the result is in hand: until then, another exchange that can wait its
    // turn must not overwrite the shared reply fields.
    echangeOuvert_ = false;
    occupant_ = nullptr;
    resultatReponse_ = sauve;
    return r;
}

namespace {
// The innermost wait being measured. The open measures form a chain through parent_, which lets
// each one learn how much of its time went to waits begun inside it.
TMesureAttente* gAttenteCourante = nullptr;
} // namespace

TMesureAttente::TMesureAttente() : parent_(gAttenteCourante), debut_(std::chrono::steady_clock::now())
{
    gAttenteCourante = this;
}

TMesureAttente::~TMesureAttente() { Terminer(); }

void TMesureAttente::Terminer()
{
    // Terminer is called explicitly to read the durations, then again by the destructor. This test
    // keeps the second call from counting the time twice.
    if (terminee_)
        return;
    terminee_ = true;
    duree_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut_).count();
    // A wait suspended in a fiber may end before one begun after it (the
    // operator's, on the program's own stack): it leaves the chain where
    // it is, so that no measure keeps a parent that is gone.
    if (gAttenteCourante == this) {
        gAttenteCourante = parent_;
    } else {
        for (TMesureAttente* m = gAttenteCourante; m; m = m->parent_)
            if (m->parent_ == this) {
                m->parent_ = parent_;
                break;
            }
    }
    // Only the direct parent is credited, with the full duration. If a wait of 5000 ms contains
    // one of 3000 ms that itself contains one of 1000 ms, the outer records 3000 and the middle
    // 1000, so nothing is added twice.
    if (parent_)
        parent_->imbriquee_ += duree_;
}

std::string TexteAttenteDepassee(std::int64_t duree, std::int64_t imbriquee, std::int64_t limite)
{
    // The nested part is mentioned only when there is one, so that a limit passed because of
    // another wait can be told from a slow reply to this one.
    if (imbriquee <= 0)
        return Format("apr\xE8s %d ms (limite %d ms)", {duree, limite});
    return Format("apr\xE8s %d ms (limite %d ms), dont %d ms d'une autre attente du serveur de donn\xE9" "es men\xE9" "e "
                  "pendant celle-ci",
                  {duree, limite, imbriquee});
}

bool TCommunicationTcpClient::AttendreReponse(int delaiMs)
{
    std::unique_ptr<platform::SocketTimer> limite;
    delaiDepasse_ = false;
    TMesureAttente mesure;
    // A delay of 0 or less sets no limit: the wait then ends only on a reply, a disconnection or
    // the end of the loop. The timer is local to this call, so it cannot expire on a later
    // exchange.
    if (delaiMs > 0) {
        limite = std::make_unique<platform::SocketTimer>();
        limite->setSingleShot(true);
        limite->setInterval(delaiMs);
        limite->onTimeout = [this] {
            // The reply may have arrived while the waiting code has not resumed yet; a late
            // timeout must not turn that success into a failure.
            if (reponseArrivee_)
                return;
            delaiDepasse_ = true;
            ReponseEchouee();
        };
        limite->setEnabled(true);
    }
    // The loop ended without a reply. The exchange is closed as failed so that reponseArrivee_
    // does not stay false and block the next one.
    if (!platform::MessageLoop::pumpUntil([this] { return reponseArrivee_; })) {
        attenteAbandonnee_ = true;
        ReponseEchouee();
    }
    if (limite)
        limite->setEnabled(false);
    mesure.Terminer();
    dureeAttente_ = mesure.Duree();
    dureeImbriquee_ = mesure.DureeImbriquee();
    return resultatReponse_;
}

bool TCommunicationTcpClient::EnvoyerOrdreDiffere(const TypeInfosEchange& destination, std::uint32_t code,
                                                  int delaiMs, std::function<void(bool, bool)> fin)
{
    // Replies do not say which request they answer, so a deferred request starts only when no
    // other exchange is open. On false nothing was sent and `fin` will not be called; the caller
    // has to try again later.
    if (!reponseArrivee_ || finDifferee_ || echangeOuvert_)
        return false;
    reponseArrivee_ = false;
    delaiDepasse_ = false;
    finDifferee_ = std::move(fin);
    debutDiffere_ = std::chrono::steady_clock::now();
    // The timer is created once and reused; terminerDiffere stops it at the end of each deferred
    // exchange.
    if (!limiteDifferee_) {
        limiteDifferee_ = std::make_unique<platform::SocketTimer>();
        limiteDifferee_->setSingleShot(true);
        limiteDifferee_->onTimeout = [this] {
            if (reponseArrivee_ || !finDifferee_)
                return;
            delaiDepasse_ = true;
            ReponseEchouee();
        };
    }
    if (delaiMs > 0) {
        limiteDifferee_->setInterval(delaiMs);
        limiteDifferee_->setEnabled(true);
    }
    // From here `fin` is called later, with the result and whether the limit was passed. If the
    // connection is missing, the failure below reaches it in the same way, never from inside this
    // call.
    EnvoyerOrdre(destination, code, 0, nullptr);
    // Nothing can answer on a connection that is not there.
    if (!Actif() || !socket_->isConnected())
        ReponseEchouee();
    return true;
}

void TCommunicationTcpClient::terminerDiffere()
{
    // ReponseRecue and ReponseEchouee come here for synchronous exchanges too, which have no
    // completion to run.
    if (!finDifferee_)
        return;
    limiteDifferee_->setEnabled(false);
    dureeAttente_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                          debutDiffere_)
                        .count();
    dureeImbriquee_ = 0;
    // Run from an event of its own: the reply's handler, the timeout or
    // the deactivation are under way here.
    if (!relaisDiffere_) {
        relaisDiffere_ = std::make_unique<platform::SocketTimer>();
        relaisDiffere_->setSingleShot(true);
        relaisDiffere_->setInterval(0);
    }
    // The completion and both results are moved or copied into the timer's handler: a new exchange
    // may change the members before the event runs.
    relaisDiffere_->onTimeout = [fin = std::move(finDifferee_), resultat = resultatReponse_,
                                 delai = delaiDepasse_] { fin(resultat, delai); };
    // A moved-from function has no guaranteed state, so it is emptied explicitly. An empty
    // finDifferee_ is what lets the next deferred exchange start.
    finDifferee_ = nullptr;
    relaisDiffere_->setEnabled(true);
}

void TCommunicationTcpClient::ReponseRecue()
{
    reponseArrivee_ = true;
    resultatReponse_ = true;
    terminerDiffere();
}

void TCommunicationTcpClient::ReponseEchouee()
{
    // Ends the open exchange as failed, whether from a timeout, a closed connection or a stopped
    // loop; delaiDepasse_ singles out the first of these.
    reponseArrivee_ = true;
    resultatReponse_ = false;
    terminerDiffere();
}

bool TCommunicationTcpClient::EnvoyerAdministration(std::uint32_t code, const void* donnees, std::uint32_t longueur,
                                                    bool attendre, std::int32_t* valeur)
{
    // Without waiting, true means only that the message was handed over, and the value is 0
    // because no answer is read.
    if (!attendre) {
        EnvoyerOrdre(DestinationParDefaut(), code, longueur, donnees);
        if (valeur)
            *valeur = 0;
        return true;
    }
    const bool ok = EnvoyerOrdreDonneesSynchrone(DestinationParDefaut(), code, longueur, donnees,
                                                 ParametresClientServeur::DelaiRequeteSynchrone());
    // Decided before the connection may be closed below, while Actif() still describes the end of
    // the wait. An unsent message gives NonEnvoyee, a loop that stopped on a live connection gives
    // AttenteAbandonnee, and every other failure, a passed limit included, gives ConnexionPerdue.
    issueAdministration_ = ok || !echangeEnvoye_ ? (ok ? IssueAdministration::Repondue : IssueAdministration::NonEnvoyee)
                           : attenteAbandonnee_ && Actif() ? IssueAdministration::AttenteAbandonnee
                                                           : IssueAdministration::ConnexionPerdue;
    if (!ok && delaiDepasse_) {
        // The answer names no message: one that came late would end the
        // next wait. The connection goes, as after any other wait's limit.
        const std::string texte =
            Format("Message d'administration 0x%x : pas de r\xE9ponse du serveur de donn\xE9" "es %s ; la connexion "
                   "est ferm\xE9" "e, l'issue de la demande est inconnue.",
                   {static_cast<std::int64_t>(code),
                    TexteAttenteDepassee(dureeAttente_, dureeImbriquee_, ParametresClientServeur::DelaiRequeteSynchrone())});
        TraceReseau().Tracer(texte, 1);
        Journaliser(NiveauJournal::Avertissement, texte);
        // Forced, so that SurRequeteDesactivation cannot keep a connection on which a late answer
        // could still arrive.
        if (Actif())
            Desactiver(MDA_Aucun, true);
    }
    // The value is delivered for any answer, even when the method returns false because the status
    // byte is 0. Without an answer it is 0.
    if (valeur)
        *valeur = ok ? valeurReponse_ : 0;
    return ok && octetReponse_ != 0;
}

// --- Streams ----------------------------------------------------------------

void TCommunicationTcpClient::DeclarerMessagesStream()
{
    const auto decl = [this](std::uint32_t code, const char* nom, std::uint32_t taille,
                             bool (TCommunicationTcpClient::*f)(const std::uint8_t*)) {
        // The minimum equals the maximum, so a message of another size never reaches these
        // handlers, which read fixed offsets without testing the length.
        DeclarerMessage(code, nom, taille, taille,
                        [this, f](const TypeAdresseSocket&, const TypeInfosEchange&, std::uint32_t,
                                  const std::uint8_t* p, std::uint32_t) { return (this->*f)(p); });
    };
    decl(CM_DEMANDER_STREAM, "CM_DEMANDER_STREAM", 1, &TCommunicationTcpClient::streamDemande);
    decl(CM_STREAM_PRET, "CM_STREAM_PRET", 8, &TCommunicationTcpClient::streamPret);
    decl(CM_STREAM_REFUSE, "CM_STREAM_REFUSE", 8, &TCommunicationTcpClient::streamRefuse);
    decl(CM_DEMANDER_STREAM_SUIVANT, "CM_DEMANDER_STREAM_SUIVANT", 12, &TCommunicationTcpClient::streamSuivantDemande);
    decl(CM_ENVOYER_STREAM, "CM_ENVOYER_STREAM", TAILLE_ENVOYER_STREAM, &TCommunicationTcpClient::streamRecu);
    decl(CM_STREAM_BIEN_RECU, "CM_STREAM_BIEN_RECU", 1, &TCommunicationTcpClient::streamBienRecu);
}

void TCommunicationTcpClient::envoyerStream(TypeGenreStream genre, std::uint32_t code, const TOctets& charge)
{
    TOctets p = charge;
    // The kind always takes byte 0, so a payload must have at least one byte; the callers leave
    // that place free.
    p[0] = genre;
    EnvoyerOrdre(DestinationParDefaut(), code, static_cast<std::uint32_t>(p.size()), p.data());
}

void TCommunicationTcpClient::RetenirOrdresModif()
{
    retenue_ = true;
    if (SurRetenirOrdresModif)
        SurRetenirOrdresModif(*this);
}

void TCommunicationTcpClient::LibererOrdresModif()
{
    retenue_ = false;
    // While the held orders are being released, DemanderStream puts its requests aside, so that
    // they leave after those orders and not among them.
    liberationEnCours_ = true;
    if (SurLibererOrdresModif) {
        try {
            SurLibererOrdresModif(*this);
        } catch (...) {
            // The flag must not survive an exception, or later stream requests would be put aside
            // with no release under way to send them. Those already put aside stay for the next
            // release or are dropped at deactivation.
            liberationEnCours_ = false;
            throw;
        }
    }
    liberationEnCours_ = false;
    // The flag is down again, so DemanderStream really sends and the queue shrinks at each turn.
    // Each request is removed before it is sent, so it cannot be sent twice.
    while (!demandesDifferees_.empty()) {
        const auto [dest, genre] = demandesDifferees_.front();
        demandesDifferees_.pop_front();
        DemanderStream(dest, genre);
    }
}

void TCommunicationTcpClient::DemanderStream(const TypeInfosEchange& destination, TypeGenreStream genre)
{
    // The hold starts before the request leaves and ends when a StreamInfosUtilisateur content has
    // been read, in streamRecu. StreamBase itself is never put aside, even during a release.
    if (genre == StreamBase) {
        RetenirOrdresModif();
    } else if (liberationEnCours_) {
        demandesDifferees_.emplace_back(destination, genre);
        return;
    }
    const std::uint8_t g = genre;
    EnvoyerOrdre(destination, CM_DEMANDER_STREAM, 1, &g);
}

bool TCommunicationTcpClient::streamDemande(const std::uint8_t* p)
{
    const auto genre = static_cast<TypeGenreStream>(p[0]);
    // A new request replaces the stream being served.
    fluxEnvoi_.reset();
    // The peer waits for an answer: whenever no content can be prepared it
    // gets the refusal, never silence.
    const auto refuser = [this, genre](const char* raison) {
        TraceReseau().TracerFormat("TCommunicationTcpClient(%x) : stream %d refus\xE9 (%s)",
                                   {Ident(), int(genre), raison}, 1);
        envoyerStream(genre, CM_STREAM_REFUSE, TOctets(8, 0));
        return true;
    };
    // Without the StreamDisponible event, every request is refused.
    if (!StreamDisponible || !StreamDisponible(genre))
        return refuser("non disponible");
    MemoryStream contenu;
    bool ok = true;
    try {
        // With no preparing event the content is empty but still valid: it is compressed and
        // offered like any other.
        ok = SurPreparerStream ? SurPreparerStream(*this, contenu, genre, std::string()) : true;
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok)
        return refuser("contenu non pr\xE9par\xE9");
    const std::vector<std::uint8_t>& brut = contenu.Bytes();
    // compressBound gives the largest size the result can take, so the buffer is always
    // sufficient; compress2 then replaces taille with the real size, and only that many bytes are
    // kept.
    uLongf taille = compressBound(static_cast<uLong>(brut.size()));
    std::vector<std::uint8_t> comprime(taille);
    if (compress2(comprime.data(), &taille, brut.data(), static_cast<uLong>(brut.size()), Z_DEFAULT_COMPRESSION) !=
            Z_OK ||
        static_cast<std::int64_t>(taille) > TailleMaxStream)
        return refuser("compression");
    fluxEnvoi_ = std::make_unique<MemoryStream>();
    fluxEnvoi_->Write(comprime.data(), static_cast<std::int64_t>(taille));
    fluxEnvoi_->SetPosition(0);
    // The kind is byte 0, bytes 1 to 3 are zero and the compressed size is in bytes 4 to 7. The
    // receiver asks for blocks until it has that many bytes.
    TOctets pret(8, 0);
    PoserU32(pret.data() + 4, static_cast<std::uint32_t>(taille));
    envoyerStream(genre, CM_STREAM_PRET, pret);
    if (CompterStream)
        CompterStream(+1);
    return true;
}

bool TCommunicationTcpClient::streamSuivantDemande(const std::uint8_t* p)
{
    const auto genre = static_cast<TypeGenreStream>(p[0]);
    const std::int64_t position = LireI32(p + 4);
    // The requested size is brought between 0 and one block, so a negative or oversized request
    // cannot make the read run past the buffer.
    const std::int64_t demande = std::clamp<std::int64_t>(LireI32(p + 8), 0, TAILLE_BLOC_STREAM);
    // Always the full message size, whatever n is, because the receiver's table accepts no other.
    // The length is at 4 and the data starts at 8; the unused end stays zero.
    TOctets bloc(TAILLE_ENVOYER_STREAM, 0);
    std::int64_t n = 0;
    // With no stream being served, or a position outside it, the answer still goes out, with a
    // length of 0.
    if (fluxEnvoi_ && position >= 0 && position < fluxEnvoi_->Size()) {
        fluxEnvoi_->SetPosition(position);
        n = fluxEnvoi_->Read(bloc.data() + 8, demande);
    }
    PoserU32(bloc.data() + 4, static_cast<std::uint32_t>(n));
    envoyerStream(genre, CM_ENVOYER_STREAM, bloc);
    return true;
}

bool TCommunicationTcpClient::streamBienRecu(const std::uint8_t*)
{
    // A second acknowledgement finds nothing to release, so it neither ends a wait nor lowers the
    // count again.
    if (!fluxEnvoi_)
        return true;
    fluxEnvoi_.reset();
    ReponseRecue();
    if (CompterStream)
        CompterStream(-1);
    return true;
}

bool TCommunicationTcpClient::streamRefuse(const std::uint8_t* p)
{
    if (SurStreamRefuse)
        SurStreamRefuse(*this, static_cast<TypeGenreStream>(p[0]), std::string());
    return true;
}

void TCommunicationTcpClient::demanderBloc(TypeGenreStream genre, std::int64_t position)
{
    TOctets d(12, 0);
    // The position is in bytes 4 to 7 and the size in 8 to 11. A full block is always asked for;
    // near the end the sender returns what is left.
    PoserU32(d.data() + 4, static_cast<std::uint32_t>(position));
    PoserU32(d.data() + 8, TAILLE_BLOC_STREAM);
    envoyerStream(genre, CM_DEMANDER_STREAM_SUIVANT, d);
}

void TCommunicationTcpClient::abandonnerReception(TypeGenreStream genre, const char* raison)
{
    TraceReseau().TracerFormat("TCommunicationTcpClient(%x) : stream %d abandonn\xE9 (%s)", {Ident(), int(genre), raison},
                               1);
    // Dropped before the event, whose handler may start another transfer. Blocks already on their
    // way are then ignored by streamRecu. The application gets the same event as for a refusal by
    // the peer.
    decompression_.reset();
    if (SurStreamRefuse)
        SurStreamRefuse(*this, genre, std::string());
}

bool TCommunicationTcpClient::streamPret(const std::uint8_t* p)
{
    const auto genre = static_cast<TypeGenreStream>(p[0]);
    const std::int64_t taille = LireI32(p + 4);
    // Checked before any memory is reserved, since the reservation is computed from this announced
    // size.
    if (taille < 0 || taille > TailleMaxStream) {
        abandonnerReception(genre, "taille annonc\xE9" "e");
        return true;
    }
    // Replaces a transfer still under way: from now on only blocks of the new kind are taken.
    decompression_ = std::make_unique<Decompression>(taille);
    genreReception_ = genre;
    if (SurProgressionStream)
        SurProgressionStream(*this, genre, 0, taille);
    tailleAttendue_ = taille;
    recu_ = 0;
    demanderBloc(genre, 0);
    return true;
}

bool TCommunicationTcpClient::streamRecu(const std::uint8_t* p)
{
    const auto genre = static_cast<TypeGenreStream>(p[0]);
    // Blocks can still arrive after a transfer was abandoned, because the next one is requested
    // early. They are ignored, as are those of another kind.
    if (!decompression_ || genre != genreReception_)
        return true;
    const std::int64_t n = LireI32(p + 4);
    // A block may exceed neither the data area of the message nor the announced total. With 10000
    // expected and 8000 received, 2000 is accepted and 2001 abandons the transfer.
    if (n < 0 || n > static_cast<std::int64_t>(TAILLE_ZONE_STREAM) || recu_ + n > tailleAttendue_) {
        abandonnerReception(genre, "bloc");
        return true;
    }
    if (n > 0) {
        recu_ += n;
        // The next block is asked for before this one is inflated, so that
        // the server's answer travels while the client decompresses.
        if (recu_ < tailleAttendue_)
            demanderBloc(genre, recu_);
        if (!decompression_->Ajouter(p + 8, static_cast<std::size_t>(n), TailleMaxStreamDecompresse)) {
            abandonnerReception(genre, "contenu");
            return true;
        }
        if (SurProgressionStream)
            SurProgressionStream(*this, genre, recu_, tailleAttendue_);
        // (The handler may have closed the connection, and the transfer with it.)
        if (!decompression_ || recu_ < tailleAttendue_)
            return true;
    } else if (recu_ < tailleAttendue_) {
        // An empty block before the end adds nothing, so the same position is asked for again.
        demanderBloc(genre, recu_);
        return true;
    }
    // Reached only when the announced size has arrived in full. The acknowledgement goes out
    // before the content is judged, so the sender can release its copy either way.
    const std::uint8_t g = genre;
    EnvoyerOrdre(DestinationParDefaut(), CM_STREAM_BIEN_RECU, 1, &g);
    // The handlers below may pump the loop, and a new transfer may start:
    // this one is taken out first.
    std::unique_ptr<Decompression> recu = std::move(decompression_);
    // All announced bytes are here, but zlib has not met the end of its stream. An announced size
    // of 0 ends here too, since nothing was ever inflated.
    if (!recu->fini) {
        abandonnerReception(genre, "contenu");   // truncated
        return true;
    }
    // The handlers may wait for the data server (the base in hand is closed
    // on it before the new one is read): on a stack of their own, so that
    // the wait suspends back to the loop and no window opened meanwhile
    // holds it. They read the content where it was inflated, which goes
    // with them.
    std::shared_ptr<Decompression> contenuRecu(std::move(recu));
    lectures_.start([this, contenuRecu, genre] {
        ByteViewStream contenu(reinterpret_cast<const std::uint8_t*>(contenuRecu->clair.data()),
                               static_cast<std::int64_t>(contenuRecu->taille));
        if (SurLireStream)
            SurLireStream(*this, contenu, genre, std::string());
        // Ends the hold begun when StreamBase was requested. It comes after SurLireStream, so the
        // held orders are released only once the new content has been read.
        if (genre == StreamInfosUtilisateur)
            LibererOrdresModif();
    });
    return true;
}
