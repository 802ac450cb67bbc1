/*
 * Carries the protocol's frames over UDP and keeps, on the client side, the list of servers heard
 * from. The base class binds the socket, applies the send mode to outgoing frames and passes
 * received datagrams to ReceptionDatagramme. The client broadcasts a presence request at
 * activation and then at intervals, makes a record for a new sender that RequeteConnexion accepts,
 * and asks it for its host record. A record holds its own receive queue and expiry timer. Expiry,
 * a disconnection message and deactivation all remove it through abandonnerPair, and
 * SurServeursModifies tells the owner when the list or a server's details change.
 */
#include "messaging/CommunicationUdp.h"

#include "messaging/AdresseIP.h"
#include "messaging/TraceSimple.h"
#include "platform/SettingsStore.h"
#include "platform/SocketTimer.h"
#include "platform/TcpSocket.h"
#include "runtime/InterfaceUtilisateur.h"

#include <algorithm>


namespace {

std::string adresseDiffusionConfiguree()
{
    const char* cle = "Software\\Ostral Logiciels\\QUARZEL\\ClientServeur";
    std::string v;
    for (auto scope : {platform::SettingsScope::Machine, platform::SettingsScope::User})
        if (platform::SettingsStore::readString(scope, cle, "AdresseDiffusion", v) == platform::SettingsStatus::Ok &&
            TIPAddress::Parse(v))
            return v;
    return "255.255.255.255";
}

} // namespace

// ---------------------------------------------------------------------------
// TCommunicationUdp

TCommunicationUdp::TCommunicationUdp() : TCommunicationIp(TransportUdp)
{
    socket_.onReadyRead = [this] { lisible(); };
    socket_.onError = [this](platform::UdpSocket::ErrorKind k, const std::string&) { ErreurSocket(k); };
}

TCommunicationUdp::~TCommunicationUdp()
{
    // The handlers capture this, so they are detached before the close: nothing the socket still
    // reports can reach an object being destroyed.
    socket_.onReadyRead = nullptr;
    socket_.onError = nullptr;
    socket_.close();
}

bool TCommunicationUdp::ActiverCommunication()
{
    TTraceSimple& t = TraceReseau();
    t.TracerFormat("TCommunicationUdp(%x).ActiverCommunication (port local = \"%s\", adresse locale = \"%s\") --->",
                   {Ident(), PortLocal, AdresseLocale}, 1);
    const std::uint16_t port = platform::resolveServicePort(PortLocal, "udp");
    bool ok = true;
    // A port of 0 is an error only when PortLocal names something that did not resolve. For "0" or
    // an empty text it goes on to bind, where 0 lets the system choose the port.
    if (port == 0 && PortLocal != "0" && !PortLocal.empty()) {
        ok = false;
        ErreurSocket(platform::UdpSocket::ErrorKind::NameNotFound);
    } else if (!socket_.bind(AdresseLocale, port)) {
        ok = false;
        ErreurSocket(socket_.lastError());
    }
    if (ok)
        ok = TCommunicationIp::ActiverCommunication();
    t.TracerFormat("TCommunicationUdp(%x).ActiverCommunication () <---", {Ident()}, 1);
    return ok;
}

bool TCommunicationUdp::DesactiverCommunication(TypeModeDeconnexionApplicatif cause)
{
    TTraceSimple& t = TraceReseau();
    t.TracerFormat("TCommunicationUdp(%x).DesactiverCommunication () --->", {Ident()}, 1);
    TCommunicationIp::DesactiverCommunication(cause);
    // Closed last, so the socket is still open while the base class deactivates.
    socket_.close();
    t.TracerFormat("TCommunicationUdp(%x).DesactiverCommunication () <---", {Ident()}, 1);
    return true;
}

void TCommunicationUdp::ErreurSocket(platform::UdpSocket::ErrorKind kind)
{
    using K = platform::UdpSocket::ErrorKind;
    derniereErreur_ = static_cast<std::int32_t>(kind);
    std::string texte;
    switch (kind) {
    // The kind is recorded but no message is shown. The datagram is not queued for another try, so
    // it is lost, as UDP allows.
    case K::WouldBlock:
        return;
    case K::AddressInUse:
        texte = Format("Impossible d'activer le port udp '%s' car il est utilis\xE9 par une autre application.",
                       {PortLocal});
        break;
    case K::NameNotFound:
        texte = Format("R\xE9solution du port udp '%s' impossible. V\xE9rifier la configuration r\xE9seau.", {PortLocal});
        break;
    default:
        texte = "Une erreur r\xE9seau est survenue sur la communication UDP";
        break;
    }
    TraceReseau().Tracer(texte, 1);
    AfficherMessage(true, texte, "", GMInformation, MDBOk);
}

void TCommunicationUdp::EnvoyerDatagramme(const TOctets& trame, std::uint32_t adresse, std::uint16_t port)
{
    // The mode is applied to a copy, which leaves the caller's frame unchanged for sending to the
    // next server.
    const TOctets t = AppliquerModeEnvoi(trame, modeEnvoi_);
    if (socket_.sendTo(t.data(), t.size(), adresse, port) < 0)
        ErreurSocket(socket_.lastError());
}

void TCommunicationUdp::lisible()
{
    std::vector<std::uint8_t> tampon(TAILLE_MAX_DATAGRAMME);
    // Drains what is waiting, since one ready-to-read event may stand for several datagrams.
    while (socket_.hasPendingDatagram()) {
        std::uint32_t adresse = 0;
        std::uint16_t port = 0;
        const long long n = socket_.receiveFrom(tampon.data(), tampon.size(), adresse, port);
        if (n < 0)
            break;
        // Our own broadcast coming back.
        if (port == socket_.localPort() && platform::UdpSocket::isLocalAddress(adresse))
            continue;
        // A server on this same machine still gets here, because its port differs from ours.
        ReceptionDatagramme({adresse, port}, tampon.data(), static_cast<std::size_t>(n));
        // Handling the datagram may have deactivated the component and closed the socket, so
        // reading stops there.
        if (!Actif())
            break;
    }
}

// ---------------------------------------------------------------------------
// TCommunicationUdpClient

TCommunicationUdpClient::TCommunicationUdpClient()
    : AdresseDiffusion(adresseDiffusionConfiguree()), presence_(std::make_unique<platform::SocketTimer>())
{
    presence_->setInterval(delaiPresence_);
    presence_->onTimeout = [this] { DemanderPresence(); };
    DeclarerMessage(CM_SIGNALER_PRESENCE, "CM_SIGNALER_PRESENCE", 0, 0,
                    [this](const TypeAdresseSocket& e, const TypeInfosEchange&, std::uint32_t, const std::uint8_t*,
                           std::uint32_t) {
                        // ReceptionDatagramme normally has a record for the sender before its
                        // messages are read; this test then prevents a second one for the same
                        // address.
                        if (!trouver(e) && RequeteConnexion(e)) {
                            const auto p = creerPair(e);
                            DemanderHost({p->Id, GP_Serveur});
                        }
                        return true;
                    });
}

TCommunicationUdpClient::~TCommunicationUdpClient()
{
    // The records are dropped directly rather than through abandonnerPair, so neither
    // PerteConnexion nor SurServeursModifies runs during destruction.
    presence_->setEnabled(false);
    pairs_.clear();
}

// Applies to the servers already listed as well as to later ones. The expiry must be longer than
// the presence interval: with 10,000 ms between requests and 5,000 ms of expiry, a server that
// speaks only when asked would be dropped before the next request.
void TCommunicationUdpClient::DefinirDelais(int presenceMs, int expirationMs)
{
    delaiPresence_ = presenceMs;
    delaiExpiration_ = expirationMs;
    presence_->setInterval(presenceMs);
    for (const auto& p : pairs_)
        p->Minuterie->setInterval(expirationMs);
}

bool TCommunicationUdpClient::ActiverCommunication()
{
    TTraceSimple& t = TraceReseau();
    t.TracerFormat(
        "TCommunicationUdpClient(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = \"%s\") --->",
        {Ident(), PortServeur, AdresseServeur}, 1);
    viderPairs();
    bool ok = TCommunicationUdp::ActiverCommunication();
    if (ok) {
        presence_->setEnabled(true);
        // The first request leaves at once instead of after a full interval.
        DemanderPresence();
    }
    t.TracerFormat("TCommunicationUdpClient(%x).ActiverCommunication () <---", {Ident()}, 1);
    return ok;
}

bool TCommunicationUdpClient::DesactiverCommunication(TypeModeDeconnexionApplicatif cause)
{
    TTraceSimple& t = TraceReseau();
    t.TracerFormat("TCommunicationUdpClient(%x).DesactiverCommunication () --->", {Ident()}, 1);
    presence_->setEnabled(false);
    TCommunicationUdp::DesactiverCommunication(cause);
    // The records go after the base class deactivation, so EnvoyerDonnees can still find their
    // addresses while it runs.
    viderPairs();
    t.TracerFormat("TCommunicationUdpClient(%x).DesactiverCommunication () <---", {Ident()}, 1);
    return true;
}

void TCommunicationUdpClient::DemanderPresence()
{
    std::uint8_t p[TAILLE_DEMANDER_PRESENCE] = {};
    p[0] = GenreApplication;
    PoserChaineCourte(p + 1, NomApplication, LONGUEUR_MAX_NOM_APPLICATION);
    // No server is addressed by identifier here: GP_Relais selects the broadcast branch of
    // EnvoyerDonnees.
    EnvoyerOrdre({0, GP_Relais}, CM_DEMANDER_PRESENCE, TAILLE_DEMANDER_PRESENCE, p);
}

void TCommunicationUdpClient::EnvoyerDonnees(const TypeInfosEchange& destination, const TOctets& trame)
{
    switch (destination.Genre) {
    case GP_Inconnu:
        // Works on a copy because a failed send shows a message, and the list may change
        // meanwhile; the shared pointers keep the records valid.
        for (const auto& p : std::vector<std::shared_ptr<TypePairUdp>>(pairs_))
            EnvoyerDatagramme(trame, p->Adresse.Adresse, p->Adresse.Port);
        break;
    case GP_Serveur:
        // An identifier no longer in the list sends nothing and reports nothing.
        if (const TypePairUdp* p = PairParId(destination.IdConnexion))
            EnvoyerDatagramme(trame, p->Adresse.Adresse, p->Adresse.Port);
        break;
    case GP_Relais: {
        // Address and port are worked out at each send, so a change to either takes effect at the
        // next request. If one is unusable, nothing is sent.
        const auto a = TIPAddress::Parse(AdresseDiffusion);
        const std::uint16_t port = platform::resolveServicePort(PortServeur, "udp");
        if (a && port != 0)
            EnvoyerDatagramme(trame, a->Hote(), port);
        break;
    }
    default:
        break;
    }
}

std::shared_ptr<TypePairUdp> TCommunicationUdpClient::trouver(const TypeAdresseSocket& a) const
{
    for (const auto& p : pairs_)
        if (p->Adresse == a)
            return p;
    return nullptr;
}

// The pointer is borrowed: it must not be kept past the removal of the record.
const TypePairUdp* TCommunicationUdpClient::PairParId(std::int32_t id) const
{
    for (const auto& p : pairs_)
        if (p->Id == id)
            return p.get();
    return nullptr;
}

std::vector<const TypePairUdp*> TCommunicationUdpClient::Serveurs() const
{
    std::vector<const TypePairUdp*> r;
    for (const auto& p : pairs_)
        r.push_back(p.get());
    // False sorts before true, so servers whose host record has not arrived come first, then the
    // others by name: (true, "B"), (false, ""), (true, "A") becomes "", "A", "B". Equal entries
    // keep their order of discovery.
    std::stable_sort(r.begin(), r.end(), [](const TypePairUdp* a, const TypePairUdp* b) {
        return std::tie(a->HostConnu, a->NomServeur) < std::tie(b->HostConnu, b->NomServeur);
    });
    return r;
}

std::shared_ptr<TypePairUdp> TCommunicationUdpClient::creerPair(const TypeAdresseSocket& a)
{
    auto p = std::make_shared<TypePairUdp>();
    p->Adresse = a;
    p->Id = prochainId_++;
    p->Minuterie = std::make_unique<platform::SocketTimer>();
    p->Minuterie->setSingleShot(true);
    p->Minuterie->setInterval(delaiExpiration_);
    const std::int32_t id = p->Id;
    // The timer holds the identifier, not the shared pointer, which would make the record own
    // itself through its timer. A stale identifier is harmless, as abandonnerPair ignores it.
    p->Minuterie->onTimeout = [this, id] { abandonnerPair(id); };
    p->Minuterie->setEnabled(true);
    pairs_.push_back(p);
    TraceReseau().TracerFormat("TCommunicationUdpClient(%x) : serveur #%d", {Ident(), id}, 1);
    signalerModification();
    return p;
}

void TCommunicationUdpClient::abandonnerPair(std::int32_t id)
{
    const auto it = std::find_if(pairs_.begin(), pairs_.end(), [id](const auto& p) { return p->Id == id; });
    if (it == pairs_.end())
        return;
    // Called while the record is still listed, so that its handlers can look the server up by
    // identifier.
    PerteConnexion(id);
    // The record may still be in use up the stack (its queue being read):
    // the shared pointer keeps it until then.
    std::shared_ptr<TypePairUdp> p = *it;
    p->Minuterie->onTimeout = nullptr;
    p->Minuterie->setEnabled(false);
    pairs_.erase(std::find(pairs_.begin(), pairs_.end(), p));
    signalerModification();
}

void TCommunicationUdpClient::viderPairs()
{
    // The identifiers are collected first because abandonnerPair erases from the list being
    // walked.
    std::vector<std::int32_t> ids;
    for (const auto& p : pairs_)
        ids.push_back(p->Id);
    for (std::int32_t id : ids)
        abandonnerPair(id);
    // Each removal has already signalled the change, so this covers the empty list: three servers
    // give three signals, none gives one.
    if (ids.empty())
        signalerModification();
}

void TCommunicationUdpClient::signalerModification()
{
    if (SurServeursModifies)
        SurServeursModifies(*this);
}

void TCommunicationUdpClient::ReceptionDatagramme(const TypeAdresseSocket& e, const std::uint8_t* d, std::size_t n)
{
    // This shared pointer keeps the record and its queue alive while LireMessages reads them, even
    // if a message leads to abandonnerPair.
    std::shared_ptr<TypePairUdp> p = trouver(e);
    if (p) {
        // Any datagram from a known server counts as a sign of life, not only an answer to the
        // presence request.
        p->Minuterie->setEnabled(true);
    } else {
        // A refused sender leaves no record, and its datagram is dropped.
        if (!RequeteConnexion(e))
            return;
        p = creerPair(e);
        DemanderHost({p->Id, GP_Serveur});
        if (!Actif())
            return;
    }
    // Each server has its own queue, so bytes from two senders never mix within a frame.
    p->FileReception.Ajouter(d, n);
    LireMessages(p->FileReception, e, modeReception_);
}

bool TCommunicationUdpClient::TraiterDemanderHost(const TypeAdresseSocket& e, const TypeInfosEchange&)
{
    if (const auto p = trouver(e))
        EnvoyerHost({p->Id, GP_Serveur});
    return true;
}

bool TCommunicationUdpClient::TraiterEnvoyerHost(const TypeAdresseSocket& e, const TypeInfosEchange&,
                                                 std::uint32_t n, const std::uint8_t* d)
{
    const auto p = trouver(e);
    // A record of any other length is ignored, leaving the server's details as they were.
    if (!p || (n != TAILLE_HOST_SERVEUR && n != TAILLE_HOST_SERVEUR_ANCIEN))
        return true;
    TypeEnvoiHostServeur host{};
    if (n == TAILLE_HOST_SERVEUR) {
        std::copy(d, d + TAILLE_HOST_SERVEUR, host.begin());
        p->PortTcp = LireU16(d + HOST_SRV_PORT_TCP);
        p->Version = VersionDepuisOctets(std::string_view(reinterpret_cast<const char*>(d + HOST_SRV_VERSION),
                                                          TailleTypeVersion));
    } else {
        // The older record: no version (7.0.0.0 is assumed), no server value.
        std::copy(d, d + HOST_SRV_PORT_TCP, host.begin());
        // The port sits at another offset in the older record. It is rewritten at the current
        // offset, as is the assumed version, so ReceptionHost gets a single layout; fields the
        // older record lacks stay zero.
        p->PortTcp = LireU16(d + HOST_SRV_ANCIEN_PORT_TCP);
        PoserU16(host.data() + HOST_SRV_PORT_TCP, p->PortTcp);
        p->Version = TypeVersion{};
        p->Version.Parties = {7, 0, 0, 0};
        const std::string v = VersionEnOctets(p->Version);
        std::copy(v.begin(), v.end(), host.begin() + HOST_SRV_VERSION);
    }
    p->NomServeur = LireChaineCourte(d + HOST_SRV_NOM, 50);
    p->Chaine = LireChaineCourte(d + HOST_SRV_CHAINE, 30);
    // Name, port and version are filled in before ReceptionHost, so its handlers see a complete
    // record, and Serveurs() now sorts this server among the known ones.
    p->HostConnu = true;
    const bool r = ReceptionHost(p->Id, host);
    signalerModification();
    return r;
}

bool TCommunicationUdpClient::TraiterDeconnexion(const TypeAdresseSocket& e, const TypeInfosEchange&, std::uint32_t,
                                                 const std::uint8_t*)
{
    // A server that says it is leaving is removed at once, by the same path as an expiry; an
    // unknown sender changes nothing.
    if (const auto p = trouver(e))
        abandonnerPair(p->Id);
    return false;
}
