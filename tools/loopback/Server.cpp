/*
 * Plays the server side of the planning protocol over TCP and answers presence and host requests
 * over UDP. Each accepted socket becomes a Connection that climbs from Connected through
 * Identified and Authenticated to LoggedIn; readable() cuts frames out of what arrives and
 * dispatch() hands each message to its handler. The handlers work on the state shared in
 * Server::Impl (store, users, groups, profiles, assignments, exclusive mode) and tell the
 * logged-in clients of changes. A closed connection is parked in the graveyard until the event
 * loop comes round again. Nothing here locks, so the public calls and the socket callbacks must
 * run on one thread.
 */
#include "tools/loopback/Server.h"

#include "tools/loopback/BaseStream.h"
#include "tools/loopback/DefaultRecords.h"
#include "tools/loopback/CourseRequests.h"
#include "tools/loopback/CourseSplitRequests.h"
#include "tools/loopback/MemoRequests.h"
#include "tools/loopback/CourseLinkRequests.h"
#include "tools/loopback/GroupingRequests.h"
#include "tools/loopback/QuotaRequests.h"
#include "tools/loopback/ReceivedBase.h"
#include "tools/loopback/RequestRights.h"
#include "tools/loopback/TableRequests.h"

#include "messaging/Cryptageclientserveur.h"
#include "messaging/Octets.h"
#include "messaging/ParametresClientServeur.h"
#include "messaging/Trames.h"
#include "platform/SocketTimer.h"
#include "platform/TcpSocket.h"
#include "platform/UdpSocket.h"
#include "runtime/SysUtils.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>

namespace loopback {

namespace {

// The user administration's messages: server profiles (0x0001....), users,
// groups and assignments (0x000D.... to 0x000F....).
bool estAdministration(std::uint32_t code)
{
    // The upper 16 bits of a code are its family: 0xD0004 gives 0xD, an administration message,
    // while 0x40001 gives 4, which is not one. The log and the administration delay both go by
    // this test, so a new code in these four families gets them without further change.
    const std::uint32_t famille = code >> 16;
    return famille == 0x1 || famille == 0xD || famille == 0xE || famille == 0xF;
}


// Message codes (server side).
constexpr std::uint32_t kDemanderPresence = 1;
constexpr std::uint32_t kEnvoyerMessage = 0x12;
constexpr std::uint32_t kSignalerPresence = 2;
constexpr std::uint32_t kDemanderHost = 3;
constexpr std::uint32_t kEnvoyerHost = 6;
constexpr std::uint32_t kDemanderInfosUtilisateurs = 0x10002;
constexpr std::uint32_t kEnvoyerUtilisateur = 0x10004;
constexpr std::uint32_t kFinInfosUtilisateurs = 0x10005;
constexpr std::uint32_t kCreerUtilisateur = 0x10008;
constexpr std::uint32_t kModifierUtilisateur = 0x10009;
constexpr std::uint32_t kSupprimerUtilisateur = 0x10010;
constexpr std::uint32_t kDemanderLogin = 0x40001;
constexpr std::uint32_t kDemanderLogout = 0x40002;
constexpr std::uint32_t kRepondreLogin = 0x40003;
constexpr std::uint32_t kDemanderIdentification = 0x40101;
constexpr std::uint32_t kRepondreIdentification = 0x40102;
constexpr std::uint32_t kDemanderAuthentification = 0x40103;
constexpr std::uint32_t kRepondreAuthentification = 0x40104;
// The six stream codes serve both directions: the server sends 0x50002 to announce its own stream
// and receives it when a client announces one.
constexpr std::uint32_t kDemanderStream = 0x50001;
constexpr std::uint32_t kStreamPret = 0x50002;
constexpr std::uint32_t kStreamRefuse = 0x50003;
constexpr std::uint32_t kDemanderStreamSuivant = 0x50004;
constexpr std::uint32_t kEnvoyerStream = 0x50005;
constexpr std::uint32_t kStreamBienRecu = 0x50006;
constexpr std::uint32_t kRepondreDemModeExclusif = 0x60002;
constexpr std::uint32_t kRepondreLibModeExclusif = 0x60004;
constexpr std::uint32_t kModeExclusifModifie = 0x60005;
constexpr std::uint32_t kVerrouModeExclusifModifie = 0x60011;
constexpr std::uint32_t kEnvoyerRequete = 0x70001;
constexpr std::uint32_t kRepondreRequete = 0x70002;
constexpr std::uint32_t kEnvoyerOrdreReseau = 0x70003;
constexpr std::uint32_t kRepondreOrdreReseau = 0x70004;
constexpr std::uint32_t kDebutRequete = 0x70010;
constexpr std::uint32_t kFinRequete = 0x70011;
constexpr std::uint32_t kSignalerFermetureBase = 0x80001;
constexpr std::uint32_t kEnvoyerOrdreModif = 0x90001;
constexpr std::uint32_t kEnvoyerOrdresModifs = 0x90002;
constexpr std::uint32_t kEnvoyerOrdreModifUtil = 0x90003;
constexpr std::uint32_t kRepondreOrdreUtil = 0x90004;
constexpr std::uint32_t kDeconnexion = 0xA0001;
constexpr std::uint32_t kDemanderProfils = 0xD0001;
constexpr std::uint32_t kEnvoyerProfil = 0xD0002;
constexpr std::uint32_t kFinProfils = 0xD0003;
constexpr std::uint32_t kCreerProfil = 0xD0004;
constexpr std::uint32_t kModifierProfil = 0xD0005;
constexpr std::uint32_t kSupprimerProfil = 0xD0006;
constexpr std::uint32_t kCreerGroupe = 0xE0001;
constexpr std::uint32_t kModifierGroupe = 0xE0002;
constexpr std::uint32_t kSupprimerGroupe = 0xE0003;
constexpr std::uint32_t kEnvoyerGroupe = 0xE0004;
constexpr std::uint32_t kEnvoyerAffectation = 0xF0002;
constexpr std::uint32_t kCreerAffectation = 0xF0004;
constexpr std::uint32_t kModifierAffectation = 0xF0005;
constexpr std::uint32_t kSupprimerAffectation = 0xF0006;
constexpr std::uint32_t kDemanderVersion = 0x100001;
constexpr std::uint32_t kEnvoyerVersion = 0x100002;
constexpr std::uint32_t kIdentConnexion = 0x110002;

// Access asked and granted at login.
constexpr std::uint8_t AutoriseModif = 0, AutoriseModifRestreinte = 1, AutoriseConsult = 2, DemandeModif = 3,
                       DemandeModifRestreinte = 4, DemandeConsult = 5, NonAutorise = 6, DemandeInvite = 7,
                       DemandeAdmin = 8, DemandeAutomatique = 9;

// The most stream content one block carries; a client asking for more gets this much.
constexpr std::size_t kBloc = 4096;
// The block area of 0x50005 is sent at this full length however little data it holds, so the
// message is 8 + 4100 = 4108 bytes, and askedStreamBlock() refuses another length.
constexpr std::size_t kZoneBloc = 4100;

std::string hex(std::uint32_t code) { return "0x" + IntToHex(code, 1); }

// Compresses in one call into a buffer of the worst-case size, so the output cannot run out of
// room. An empty result means failure: even an empty input compresses to a few bytes of header and
// checksum, which lets callers use emptiness as "nothing here".
Bytes zlibCompress(const Bytes& in)
{
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    Bytes out(n);
    if (compress2(out.data(), &n, in.data(), static_cast<uLong>(in.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    // compress2 has replaced the bound in `n` by the real length.
    out.resize(n);
    return out;
}

// The content of a compressed stream, at most `limit` bytes; false when it
// does not inflate whole.
bool zlibInflate(const Bytes& in, Bytes& out, std::size_t limit)
{
    // Zeroing the structure selects zlib's default allocators and gives inflateInit the null input
    // it expects.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    out.clear();
    // zlib declares the input pointer non-const but does not write through it.
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    std::uint8_t chunk[16384];
    int r = Z_OK;
    // Each pass fills at most one chunk. The loop goes on while zlib reports progress and leaves
    // on the end marker, on an error or on one of the stops below.
    while (r == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END)
            break;
        // What this pass produced is the chunk less the room left in it.
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        // Tested after the append, so `out` may pass the limit by up to one chunk before the
        // stream is given up; this bounds memory for a small input that inflates enormously.
        if (out.size() > limit) {
            r = Z_DATA_ERROR;
            break;
        }
        // No input left, room left in the chunk and no end marker: another call could not
        // progress. With the chunk exactly full, zlib may still hold output, so the loop must run
        // once more.
        if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            r = Z_BUF_ERROR; // cut short
    }
    // Reached on success and on every failure after inflateInit, so zlib's state is freed in each
    // case.
    inflateEnd(&z);
    return r == Z_STREAM_END;
}

// Bounds of a stream received from a client: compressed and inflated.
constexpr std::uint32_t kMaxStreamIn = 256u << 20;
// One gibibyte of inflated content, against 256 MiB compressed. Both bounds are needed, as the
// compressed size says little about the inflated one.
constexpr std::size_t kMaxStreamContent = std::size_t{1} << 30;

// The payload of 0x60005.
Bytes exclusiveModePayload(std::uint8_t processKind, bool mode, bool validate, std::uint8_t action,
                           std::int32_t requester, const std::string& requesterInfo)
{
    // The payload has a fixed length and starts zeroed, so the bytes not set here go out as zero.
    // The requester's text takes a length byte and up to 200 characters from offset 8, ending at
    // 208 at the latest.
    Bytes p(212, 0);
    p[0] = processKind;
    p[1] = mode ? 1 : 0;
    p[2] = validate ? 1 : 0;
    p[3] = action;
    PoserU32(p.data() + 4, static_cast<std::uint32_t>(requester));
    PoserChaineCourte(p.data() + 8, requesterInfo, 200);
    return p;
}

} // namespace

// Puts a nine-byte header (kind, table, identifier) before the record, which is copied as it is.
// An empty record gives an order of nine bytes.
Bytes modificationOrder(std::uint8_t kind, std::int32_t table, std::int32_t identifier, const Bytes& record)
{
    Bytes o;
    AjouterU8(o, kind);
    AjouterU32(o, static_cast<std::uint32_t>(table));
    AjouterU32(o, static_cast<std::uint32_t>(identifier));
    o.insert(o.end(), record.begin(), record.end());
    return o;
}

// A name field of 256 bytes (a length byte and up to 255 characters) followed by 43 zero uint32
// values: 256 + 43 * 4 = 428 bytes whatever the name.
Bytes emptyBaseImage(const std::string& name)
{
    Bytes o(256, 0);
    PoserChaineCourte(o.data(), name, 255);
    for (int i = 0; i < 43; ++i)
        AjouterU32(o, 0);
    return o;
}

// What the server knows of one client. Impl::connections owns it until drop() moves it to the
// graveyard; the socket callbacks hold its plain address, which stays the same through both moves
// because only the unique_ptr moves.
struct Connection {
    // Taken from Impl::nextId, which starts at 1, so 0 is free to mean "no connection", as in
    // Impl::exclusive.
    std::int32_t id = 0;
    std::unique_ptr<platform::TcpSocket> socket;
    // Received bytes not yet cut into frames; a frame may arrive in several pieces.
    TBufferDynamique in;
    // Finished frames, ciphered where needed, that the socket has not taken yet.
    Bytes out;
    // Plain until authentication() gives both directions the session key.
    TypeModeEchange sendMode, recvMode;
    // Set by the first drop(). The socket can report both an error and a disconnection, and the
    // second report must find nothing left to do.
    bool closed = false;

    // authentication() and login() each demand exactly the state before theirs, so steps cannot be
    // skipped; refuse() falls back to Connected. Broadcasts go by LoggedIn.
    enum class State { Connected, Identified, Authenticated, LoggedIn } state = State::Connected;
    // The 16 bytes the client sent at identification. Each names, by its low five bits, the place
    // in the client's authentication block where one challenge byte must stand.
    std::array<std::uint8_t, 16> positions{};
    // Drawn at random at each identification and compared in authentication().
    std::array<std::uint8_t, 16> challenge{};
    // Built at identification and cleared once it has served or the client is refused.
    std::string keyAuth;   // K2; secret
    std::string code;      // as the client wrote it
    // Set at identification and not reset by a refusal or a logout, so test `state` before taking
    // it for a logged-in user.
    std::uint32_t user = 0;

    // Kept until the client acknowledges it or asks another stream; a connection is served one
    // stream at a time.
    Bytes streamOut;       // compressed stream being served
    std::uint8_t streamKind = 0;
    // A value above 1 means the client is reloading, which is what reloadStreamDelay looks for.
    int baseStreams = 0;   // base streams served on this connection

    // A stream this server asked of the client: its kind (-1: none), the
    // announced compressed size and what arrived of it.
    int askedKind = -1;
    // streamIn never grows past this size, and askedStreamBlock() relies on that when it subtracts
    // one from the other.
    std::uint32_t streamInSize = 0;
    Bytes streamIn;
    // The client is giving the exclusive mode up: its base, then its user
    // information, are asked before the mode is released.
    bool givingUp = false;
    // Whether the base received while giving up was accepted; releaseGivenUp() passes it to the
    // other clients as the validate flag.
    bool baseKept = false;
    // Silent (test hook): nothing is answered or sent any more.
    bool mute = false;
};

// The server's whole state and behaviour; the public methods of Server are thin entries to it.
// Work done later captures a connection's identifier, not its address, and looks it up again, for
// the client may have left meanwhile.
struct Server::Impl {
    // Still read after the store is built from it: planning name and number, grid and announced
    // port.
    Seed seed;
    // Working copies of the seed's lists, here and in the three below. Administration messages
    // change these and leave the seed as it was.
    std::vector<TypeUtilisateur> users;
    std::vector<TypeGroupeUtilisateurs> groups;
    std::vector<TypeProfilServeur> profiles;
    std::vector<TypeAffectation> assignments;
    // Serving a user who has no block yet creates an empty entry here, sent as a block of size 0.
    std::map<std::string, Bytes> userInfo; // per user code: the user-parameter block
    Store store;
    // Grows until clearRequestLog().
    std::vector<LoggedRequest> requestLog;
    // 0 when nobody holds it. While it is set, the built-in request path refuses requests, the
    // holder's own included.
    std::int32_t exclusive = 0;            // the connection holding exclusive mode

    platform::TcpServer listener;
    platform::UdpSocket udp;
    std::map<std::int32_t, std::unique_ptr<Connection>> connections;
    // drop() is often reached from a callback of the very socket being dropped, so destroying the
    // connection there would destroy an object still running. It waits here instead.
    std::vector<std::unique_ptr<Connection>> graveyard;
    // Fires once, after the current callbacks have returned, and empties the graveyard.
    platform::SocketTimer reaper;
    // Only counts up, so a late answer meant for a closed connection cannot reach a newer one.
    std::int32_t nextId = 1;
    std::function<void(const std::string&)> log;
    // When set, it replaces the whole built-in path of request(): the exclusive-mode test, the
    // rights test and the table functions.
    RequestHandler handler;
    OrderHandler orderHandler;
    // When set, it supplies the content of stream 0, and the cache below is not used.
    BaseImage baseImage;
    // The compressed base stream of the store at one version with one set of
    // site options: a base asked again without a change in between is sent
    // without being built and compressed again (the bytes are the same).
    struct CompressedBase {
        std::uint64_t version = 0;
        std::array<std::uint8_t, 36> siteOptions{};
        // Empty until the first base stream is built, which is how streamAsked() knows nothing is
        // cached.
        Bytes bytes;
    } compressedBase;
    int profilesDelay = 0;
    // A timer must outlive its wait, so the list owns it. Entries stay until the server is
    // destroyed; removing one from its own callback would destroy the function being run.
    std::vector<std::unique_ptr<platform::SocketTimer>> profileTimers;
    // Returns milliseconds for one request: 0 answers now, a positive value later, a negative one
    // holds the answer until answerHeld().
    std::function<int(const Request&)> answerDelay;
    std::vector<std::unique_ptr<platform::SocketTimer>> answerTimers;
    // Called with the connection and the stream kind after a client acknowledged a stream.
    std::function<void(std::int32_t, std::uint8_t)> streamAcknowledged;
    // Decides for each stream asked whether to serve, refuse or ignore it; without it they are
    // served.
    std::function<StreamRequestAnswer(std::int32_t, std::uint8_t)> streamRequestAnswer;
    MuteStep muteAt = MuteStep::None;
    // Test hooks: the answer of a base-closing signal, and the last block
    // of a base stream served again on one connection (a reload), go this
    // many milliseconds late (negative: held until answerHeld()).
    int baseClosingDelay = 0, reloadStreamDelay = 0;
    // Test hook: the answer of the identification goes this many
    // milliseconds late (negative: held until answerHeld()).
    int identificationDelay = 0;
    // Test hook: the user information goes this many milliseconds late
    // (negative: held until answerHeld()).
    int userInformationDelay = 0;
    // Test hook: the user administration requests are applied and answered
    // this many milliseconds late (negative: held until answerHeld()).
    int administrationDelay = 0;
    // Test hook: the step of the login answered with this non-zero status.
    MuteStep refusedStep = MuteStep::None;
    std::uint8_t refusedStatus = 0;
    // The held sends in the order they were held; answerHeld() runs them in that order.
    std::vector<std::function<void()>> held;
    std::vector<std::unique_ptr<platform::SocketTimer>> lateTimers;

    // Runs `send` on connection `id` (if still there) `delay` ms late, or
    // holds it (negative).
    void later(std::int32_t id, int delay, const std::string& what, std::function<void(Connection&)> send)
    {
        // The connection is looked up when the send is due, not now. One that has gone is only
        // traced.
        auto envoi = [this, id, what, send = std::move(send)] {
            auto it = connections.find(id);
            trace("conn " + std::to_string(id) + " " + what + " sent" +
                  (it == connections.end() ? ": connection gone" : ""));
            if (it != connections.end())
                send(*it->second);
        };
        // Callers test for zero beforehand and send at once in that case; a zero reaching this
        // method would still go through a timer.
        if (delay < 0) {
            trace("conn " + std::to_string(id) + " " + what + " held (test)");
            held.push_back(std::move(envoi));
            return;
        }
        trace("conn " + std::to_string(id) + " " + what + " in " + std::to_string(delay) + " ms (test)");
        auto timer = std::make_unique<platform::SocketTimer>();
        timer->setSingleShot(true);
        timer->setInterval(delay);
        // The callback is in place before the timer is started.
        timer->onTimeout = std::move(envoi);
        timer->setEnabled(true);
        lateTimers.push_back(std::move(timer));
    }

    // The connection falls silent when it reaches the step the test named,
    // the first time only.
    bool silence(Connection& c, MuteStep step)
    {
        // A connection already silent swallows every later message, whatever its step.
        if (c.mute)
            return true;
        // dispatch() passes None for a message that is no named step. Without the first test, None
        // would equal an unset muteAt and silence ordinary connections.
        if (muteAt == MuteStep::None || muteAt != step)
            return false;
        // Disarmed before returning, so a client that connects again is answered normally.
        muteAt = MuteStep::None;
        c.mute = true;
        trace("conn " + std::to_string(c.id) + " falls silent (test)");
        return true;
    }

    void trace(const std::string& s)
    {
        if (log)
            log(s);
    }

    // ---- sending ------------------------------------------------------------
    void flush(Connection& c)
    {
        // Hands the queue over in pieces of at most 1024 bytes: 2500 bytes go as 1024, 1024 and
        // 452. A short send means the socket is full, so the rest stays in `out` until
        // onReadyWrite calls back.
        while (!c.out.empty() && c.socket && c.socket->isConnected()) {
            const std::size_t n = std::min<std::size_t>(c.out.size(), 1024);
            const std::size_t taken = c.socket->send(c.out.data(), n);
            c.out.erase(c.out.begin(), c.out.begin() + static_cast<long>(taken));
            if (taken < n)
                break;
        }
    }

    // Wraps the payload in a message, the message in a frame, ciphers the frame by the
    // connection's mode and queues it. `plain` leaves the ciphering out, for the handshake answers
    // a client must read before it has the session key. Closed or silenced connections get
    // nothing, so callers need not test for them.
    void send(Connection& c, std::uint32_t code, const std::uint8_t* p, std::size_t n, bool plain = false)
    {
        if (c.closed || c.mute)
            return;
        const TOctets msg = ConstruireMessage(code, TypeInfosEchange{c.id, GP_Serveur}, p, n);
        TOctets frame;
        if (!ConstruireTrame(msg.data(), msg.size(), frame))
            return;
        if (!plain)
            frame = AppliquerModeEnvoi(frame, c.sendMode);
        trace("conn " + std::to_string(c.id) + " -> " + hex(code) + " (" + std::to_string(n) + " bytes" +
              (!plain && c.sendMode.Mode == 2 ? ", ciphered)" : ")"));
        // Sends go through this one queue, so messages leave in the order of the calls even when
        // the socket is slow.
        c.out.insert(c.out.end(), frame.begin(), frame.end());
        flush(c);
    }
    void send(Connection& c, std::uint32_t code, const Bytes& p = {}, bool plain = false)
    {
        send(c, code, p.data(), p.size(), plain);
    }
    // A client still in its handshake is left out, for it does not hold the data these messages
    // modify.
    void sendAll(std::uint32_t code, const Bytes& p)
    {
        for (auto& [id, c] : connections)
            if (c->state == Connection::State::LoggedIn)
                send(*c, code, p);
    }

    // ---- records ------------------------------------------------------------
    Bytes hostRecord() const
    {
        // Layout: planning name at 0, host name at 51, port at 83, version at 85, planning number
        // at 357. The strings take a length byte plus their maximum, so the host name ends at 81
        // and byte 82 stays zero.
        Bytes h(TAILLE_HOST_SERVEUR_BYTES, 0);
        PoserChaineCourte(h.data(), seed.planningName, 50);
        PoserChaineCourte(h.data() + 51, "loopback", 30);
        // A port given in the seed is only announced; the listener keeps its own.
        PoserU16(h.data() + 83, seed.tcpPort ? seed.tcpPort : listener.port());
        writeVersion(h.data() + 85);
        PoserU32(h.data() + 357, static_cast<std::uint32_t>(seed.planningNumber));
        return h;
    }
    // The version block of 272 bytes starts at 85 and ends at 357, then come the four bytes of the
    // number: 361.
    static constexpr std::size_t TAILLE_HOST_SERVEUR_BYTES = 361;
    // Writes exactly 272 bytes, so the caller must have that much room at `p`: a string field of
    // 256 bytes and four uint32 values.
    static void writeVersion(std::uint8_t* p)
    {
        std::memset(p, 0, 272);
        PoserChaineCourte(p, "Serveur de bouclage", 255);
        PoserU32(p + 256, 6);
        PoserU32(p + 260, 0);
        PoserU32(p + 264, 7);
        PoserU32(p + 268, 2);
    }

    // Null when no user has the number. The pointer goes into `users` and must not be kept across
    // a change of that list.
    const TypeUtilisateur* userByNumber(std::uint32_t n) const
    {
        for (const auto& u : users)
            if (u.Numero == n)
                return &u;
        return nullptr;
    }

    std::string storedPassword(const TypeUtilisateur& u) const { return u.MotDePasse.ValeurEnClair(); }

    // ---- connection lifecycle ----------------------------------------------
    void accept()
    {
        // One notification may stand for several waiting connections, so all are taken.
        while (auto s = listener.nextPendingConnection()) {
            auto c = std::make_unique<Connection>();
            c->id = nextId++;
            c->socket = std::move(s);
            // The plain pointer is needed because `c` is moved into the map below, and the
            // callbacks must reach the object afterwards.
            Connection* raw = c.get();
            c->socket->onReadyRead = [this, raw] { readable(*raw); };
            c->socket->onReadyWrite = [this, raw] { flush(*raw); };
            // A disconnection and an error both end in drop(), which acts on the first alone.
            c->socket->onDisconnected = [this, raw] { drop(*raw); };
            c->socket->onError = [this, raw](platform::TcpSocket::ErrorKind, int, const std::string&) {
                drop(*raw);
            };
            // Registered before anything is sent, for a send that loses the connection must find
            // it in the map to retire it.
            connections[c->id] = std::move(c);
            trace("conn " + std::to_string(raw->id) + " accepted");
            if (silence(*raw, MuteStep::Accepted))
                continue;
            // Eight bytes: a zero, then the identifier the client is known by.
            Bytes p;
            AjouterU32(p, 0);
            AjouterU32(p, static_cast<std::uint32_t>(raw->id));
            send(*raw, kIdentConnexion, p);
        }
    }

    // Retires a connection: frees the exclusive mode it held, moves it to the graveyard and takes
    // it out of the serving set. `c` stays valid until the reaper fires, so callers further up the
    // stack can still read c.closed.
    void drop(Connection& c)
    {
        if (c.closed)
            return;
        // Set first, because the announcements below may come back here for the same connection.
        c.closed = true;
        // A holder that vanishes releases the mode, or requests would be refused from then on. The
        // others are told the base has not changed, since no changed base was received.
        if (exclusive == c.id) {
            exclusive = 0;
            announceServerMode(c.id, false, false);
        }
        trace("conn " + std::to_string(c.id) + " closed");
        auto it = connections.find(c.id);
        if (it != connections.end()) {
            // Ownership moves before the entry is erased; erasing first would destroy the
            // connection.
            graveyard.push_back(std::move(it->second));
            connections.erase(it);
        }
        // Done once the connection has left the map, so a change of service is announced to the
        // remaining clients only.
        markServing(c.id, false);
        reaper.setEnabled(true);
    }

    // Takes in what the socket has, then handles each complete frame. A partial frame stays in
    // c.in for the next call.
    void readable(Connection& c)
    {
        if (c.closed || !c.socket)
            return;
        c.in.RecevoirDeSocket(*c.socket);
        for (;;) {
            // The message just handled may have closed the connection, as 0xA0001 does; the frames
            // behind it are then left alone.
            if (c.closed)
                return;
            TypeMessageRecu m;
            // The receive mode is read afresh for each frame. authentication() changes it, so a
            // frame waiting in the same buffer is already read with the session key.
            const auto r = LireTrame(c.in, c.recvMode, m);
            if (r == TypeLectureTrame::Incomplet)
                return;
            if (r == TypeLectureTrame::Erreur) {
                trace("conn " + std::to_string(c.id) + " bad frame: " + m.Erreur);
                return;
            }
            if (m.Code == 0)
                continue;
            trace("conn " + std::to_string(c.id) + " <- " + hex(m.Code) + " (" + std::to_string(m.Donnees.size()) +
                  " bytes)");
            dispatch(c, m.Code, m.Donnees);
        }
    }

    // ---- UDP presence --------------------------------------------------------
    // Presence requests (1) get an empty presence signal (2), host requests
    // (3) the server's host record (6), always unicast to the sender, in
    // plain frames.
    void udpReadable()
    {
        // Larger than any UDP payload, so no datagram is cut.
        std::vector<std::uint8_t> datagram(65536);
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        // Reads until nothing is waiting. An empty datagram gives n = 0 and no frame, and the loop
        // goes on to the next.
        for (;;) {
            const long long n = udp.receiveFrom(datagram.data(), datagram.size(), address, port);
            if (n < 0)
                return;
            // A fresh buffer for each datagram: frames do not run on from one to the next, and the
            // rest of a damaged one must not spoil its successor.
            TBufferDynamique in;
            in.Ajouter(datagram.data(), static_cast<std::size_t>(n));
            const TypeModeEchange plain;
            // One datagram may carry several messages; the first piece that is not a complete
            // message ends it.
            for (;;) {
                TypeMessageRecu m;
                if (LireTrame(in, plain, m) != TypeLectureTrame::Message)
                    break;
                trace("udp <- " + hex(m.Code) + " (" + std::to_string(m.Donnees.size()) + " bytes)");
                if (m.Code == kDemanderPresence)
                    sendUdp(kSignalerPresence, {}, address, port);
                else if (m.Code == kDemanderHost)
                    sendUdp(kEnvoyerHost, hostRecord(), address, port);
            }
        }
    }

    void sendUdp(std::uint32_t code, const Bytes& p, std::uint32_t address, std::uint16_t port)
    {
        // The connection identifier is 0, as a UDP sender has no connection.
        const TOctets msg = ConstruireMessage(code, TypeInfosEchange{0, GP_Serveur}, p.data(), p.size());
        TOctets frame;
        if (!ConstruireTrame(msg.data(), msg.size(), frame))
            return;
        trace("udp -> " + hex(code) + " (" + std::to_string(p.size()) + " bytes)");
        udp.sendTo(frame.data(), frame.size(), address, port);
    }

    // The end marker goes out even when there is no profile, for it is how the client knows the
    // list is complete.
    void sendProfiles(Connection& c)
    {
        for (const auto& pr : profiles)
            send(c, kEnvoyerProfil, pr.Octets.data(), pr.Octets.size());
        send(c, kFinProfils);
    }

    // The groups, the users and the assignments as the server has them now,
    // then the end of the list.
    void sendUserInformation(Connection& c)
    {
        for (const auto& g : groups)
            send(c, kEnvoyerGroupe, EcrireGroupeCrypte(g));
        for (const auto& u : users)
            send(c, kEnvoyerUtilisateur, EcrireUtilisateurCrypte(u));
        // An assignment names a group and a user by number, so both lists have gone out before it.
        for (const auto& a : assignments) {
            const auto r = a.VersOctets();
            send(c, kEnvoyerAffectation, r.data(), r.size());
        }
        send(c, kFinInfosUtilisateurs);
    }

    // ---- dispatch -------------------------------------------------------------
    void dispatch(Connection& c, std::uint32_t code, const Bytes& p)
    {
        // Taken before the switch, as the first group of messages is served in any state and the
        // second only after login.
        const bool logged = c.state == Connection::State::LoggedIn;
        const std::pair<std::uint32_t, MuteStep> etapes[] = {
            {kEnvoyerHost, MuteStep::HostRecord},          {kDemanderIdentification, MuteStep::Identification},
            {kDemanderAuthentification, MuteStep::Authentication}, {kDemanderLogin, MuteStep::Login},
            {kDemanderProfils, MuteStep::Profiles},        {kDemanderInfosUtilisateurs, MuteStep::UserInformation},
            {kSignalerFermetureBase, MuteStep::BaseClosing}};
        MuteStep etape = MuteStep::None;
        // A code outside the table leaves the step at None, which silences nothing new but still
        // stops a connection that is already mute.
        for (const auto& [c2, e] : etapes)
            if (c2 == code)
                etape = e;
        // Both stream kinds share one code, so the single payload byte tells the steps apart: 0 is
        // the base, another value the user information.
        if (code == kDemanderStream && p.size() == 1)
            etape = p[0] == 0 ? MuteStep::BaseStream : MuteStep::UserInformationStream;
        // Comes before any handling, so the message at which a connection falls silent has no
        // effect on the server either.
        if (silence(c, etape))
            return;
        switch (code) {
        case kEnvoyerHost:
        case kDemanderHost:
            send(c, kEnvoyerHost, hostRecord());
            return;
        case kDemanderVersion: {
            Bytes v(272, 0);
            writeVersion(v.data());
            send(c, kEnvoyerVersion, v);
            return;
        }
        case kDemanderIdentification:
            identification(c, p);
            return;
        case kDemanderAuthentification:
            authentication(c, p);
            return;
        case kDemanderLogin:
            login(c, p);
            return;
        case kDemanderLogout:
            // The socket stays open. The client stops counting as a holder of the base, which may
            // take the planning out of service.
            if (logged) {
                c.state = Connection::State::Connected;
                c.sendMode = TypeModeEchange{};
                markServing(c.id, false);
            }
            return;
        case kDeconnexion:
            if (c.socket)
                c.socket->close();
            return;
        case kDemanderProfils:
            // The plannings are listed before the login too: a client picks
            // its planning from them.
            if (profilesDelay > 0) {
                auto timer = std::make_unique<platform::SocketTimer>();
                timer->setSingleShot(true);
                timer->setInterval(profilesDelay);
                // Captures the identifier, since the client may be gone when the timer fires.
                timer->onTimeout = [this, id = c.id] {
                    auto it = connections.find(id);
                    if (it != connections.end())
                        sendProfiles(*it->second);
                };
                timer->setEnabled(true);
                profileTimers.push_back(std::move(timer));
                return;
            }
            sendProfiles(c);
            return;
        default:
            break;
        }
        // From here on a login is required; the single byte 0 is the refusal of a request.
        if (!logged) {
            // Nothing else is served before login; a request still gets its
            // refusal so that no client waits.
            if (code == kEnvoyerRequete)
                send(c, kRepondreRequete, Bytes{0});
            return;
        }
        switch (code) {
        case kDemanderInfosUtilisateurs:
            if (userInformationDelay != 0) {
                later(c.id, userInformationDelay, "user information", [this](Connection& l) { sendUserInformation(l); });
                return;
            }
            sendUserInformation(c);
            return;
        case kDemanderStream:
            streamAsked(c, p);
            return;
        case kDemanderStreamSuivant:
            streamNext(c, p);
            return;
        case kStreamPret:
            askedStreamReady(c, p);
            return;
        case kEnvoyerStream:
            askedStreamBlock(c, p);
            return;
        case kStreamRefuse:
            // askedKind is -1 when nothing was asked, which no payload byte can equal, so an
            // unexpected refusal is ignored.
            if (p.size() == 8 && p[0] == c.askedKind) {
                trace("conn " + std::to_string(c.id) + " refused stream " + std::to_string(p[0]));
                askedStreamEnded(c, false, {});
            }
            return;
        case kStreamBienRecu:
            // The client has the whole stream, so its copy here can go.
            c.streamOut.clear();
            // Acknowledging stream 0 means the client now holds the base, and that is what puts
            // the planning in service.
            if (p.size() == 1 && p[0] == 0)
                markServing(c.id, true);
            if (streamAcknowledged && p.size() == 1)
                streamAcknowledged(c.id, p[0]);
            return;
        case kEnvoyerRequete:
            request(c, p);
            return;
        case kEnvoyerOrdreReseau:
            order(c, p);
            return;
        case kSignalerFermetureBase:
            if (baseClosingDelay != 0)
                later(c.id, baseClosingDelay, "base-closing answer",
                      [this](Connection& k) { answerAdmin(k, true, 0); });
            else
                answerAdmin(c, true, 0);
            return;
        default:
            // The delayed form copies the code and the payload, because `p` belongs to the message
            // being read and is gone when the closure runs.
            if (administrationDelay != 0 && estAdministration(code))
                later(c.id, administrationDelay, "administration answer",
                      [this, code, p](Connection& k) { admin(k, code, p); });
            else
                admin(c, code, p);
            return;
        }
    }

    // ---- login ----------------------------------------------------------------
    void refuse(Connection& c, std::uint8_t result)
    {
        // Two bytes, no access and the reason, sent plain since the client may have no session
        // key. The connection returns to Connected without its key, so the client has to identify
        // itself again.
        const Bytes p{NonAutorise, result};
        send(c, kRepondreLogin, p, true);
        c.state = Connection::State::Connected;
        c.keyAuth.clear();
    }

    // The test hook of a refused step: its answer with the status, no block.
    bool refuseStep(Connection& c, MuteStep step)
    {
        // True when the step was answered here and the caller must stop. The connection's state is
        // left as it was.
        if (refusedStep != step)
            return false;
        trace("conn " + std::to_string(c.id) + " step refused with status " + std::to_string(refusedStatus) +
              " (test)");
        if (step == MuteStep::Identification) {
            // The layout of a real identification answer with its ciphered block left out: 37
            // bytes and the two closing zeros give 39, the status standing at 36.
            Bytes answer(39, 0);
            answer[36] = refusedStatus;
            send(c, kRepondreIdentification, answer, true);
        } else {
            // Here the status is the first byte, and the block length at 52 stays zero.
            Bytes answer(59, 0);
            answer[0] = refusedStatus;
            send(c, kRepondreAuthentification, answer, true);
        }
        return true;
    }

    // The message does not name the user. The server builds the key each known user would have and
    // tries it; the key that opens the payload into 16 bytes tells who is calling. On success it
    // prepares the authentication key and sends a fresh challenge ciphered with it.
    void identification(Connection& c, const Bytes& p)
    {
        if (c.state == Connection::State::LoggedIn || refuseStep(c, MuteStep::Identification))
            return;
        const std::string empty;
        for (const auto& u : users) {
            // The client's key comes from the code as typed, so three spellings are tried: for
            // "Abc" these are "Abc", "ABC" and "abc". Another mix, such as "aBC", finds no match.
            for (const std::string& code : {u.Code, UpperCase(u.Code), LowerCase(u.Code)}) {
                const std::string k1 = "$" + code + ":" + empty + "$";
                TOctets plain;
                // The length test also sets aside a key that happens to decipher the payload into
                // something of another size.
                if (!TClassCryptageClientServeur::Dechiffrer(k1, p.data(), p.size(), plain) || plain.size() != 16)
                    continue;
                std::copy(plain.begin(), plain.end(), c.positions.begin());
                // The spelling that matched is kept, since the authentication key is built from
                // the same text on both sides.
                c.code = code;
                c.user = u.Numero;
                const std::string phrase = ParametresClientServeur::PhraseSansMotDePasse();
                std::string password = storedPassword(u);
                // The key mixes code, password and phrase, so a client with another password
                // derives another key and its next message fails in authentication().
                c.keyAuth = "$" + code + "-" + password + ":" + empty + "-" + phrase + "$";
                // Wipes this local copy of the password once the key is built.
                std::fill(password.begin(), password.end(), '\0');
                TirerOctetsAleatoires(c.challenge.data(), 16);
                const TOctets block = TClassCryptageClientServeur::Chiffrer(c.keyAuth, c.challenge.data(), 16);
                // Layout: the code at 0, the user's number at 32, the status at 36, then the
                // ciphered challenge and two zero bytes.
                Bytes answer(37, 0);
                PoserChaineCourte(answer.data(), code, 3);
                PoserU32(answer.data() + 32, u.Numero);
                answer[36] = 0;
                answer.insert(answer.end(), block.begin(), block.end());
                answer.push_back(0);
                answer.push_back(0);
                // The state moves on before the answer goes, so with a delayed answer the
                // connection is already Identified while the client still waits.
                c.state = Connection::State::Identified;
                trace("conn " + std::to_string(c.id) + " identified user " + u.Code);
                if (identificationDelay != 0)
                    later(c.id, identificationDelay, "identification answer",
                          [this, answer](Connection& k) { send(k, kRepondreIdentification, answer, true); });
                else
                    send(c, kRepondreIdentification, answer, true);
                return;
            }
        }
        // Reached when no user's key opened the payload.
        trace("conn " + std::to_string(c.id) + " unknown user");
        refuse(c, LoginInconnu);
    }

    // The client must return the challenge bytes at the places it chose itself, ciphered with the
    // key that depends on the password. If they match, it receives a random session key, and both
    // directions are ciphered from then on.
    void authentication(Connection& c, const Bytes& p)
    {
        if (c.state != Connection::State::Identified || refuseStep(c, MuteStep::Authentication))
            return;
        TOctets plain;
        // A payload that does not decipher, or not to 48 bytes, is reported as a wrong password,
        // because a wrong password gives a wrong key.
        if (!TClassCryptageClientServeur::Dechiffrer(c.keyAuth, p.data(), p.size(), plain) || plain.size() != 48) {
            trace("conn " + std::to_string(c.id) + " wrong password");
            refuse(c, MotDePasseIncorrect);
            return;
        }
        // Position 37 gives 37 & 31 = 5, so plain[5] must equal this challenge byte. The mask
        // keeps the index within the first 32 of the 48 bytes.
        for (int i = 0; i < 16; ++i)
            if (plain[c.positions[i] & 31] != c.challenge[i]) {
                trace("conn " + std::to_string(c.id) + " wrong challenge answer");
                refuse(c, MotDePasseIncorrect);
                return;
            }
        // A new key for each authentication, sent ciphered with keyAuth.
        std::uint8_t key[16];
        TirerOctetsAleatoires(key, 16);
        const TOctets block = TClassCryptageClientServeur::Chiffrer(c.keyAuth, key, 16);
        // A header of 56 bytes carrying the block's length in its last four, then the block.
        Bytes answer(56, 0);
        PoserU32(answer.data() + 52, static_cast<std::uint32_t>(block.size()));
        answer.insert(answer.end(), block.begin(), block.end());
        // Has to leave before the modes change: the client can decipher nothing with the session
        // key until it has read this message.
        send(c, kRepondreAuthentification, answer, true);
        // The session key is copied into a string for the modes, then the local array is wiped.
        const std::string session(reinterpret_cast<const char*>(key), 16);
        std::memset(key, 0, sizeof key);
        c.sendMode = TypeModeEchange{2, session};
        c.recvMode = TypeModeEchange{2, session};
        c.keyAuth.clear();
        c.state = Connection::State::Authenticated;
    }

    // Checks the planning number and the access asked, then the user's right to the planning, and
    // answers with the access granted and a result. The payload is the number, the access byte and
    // three bytes not read here.
    void login(Connection& c, const Bytes& p)
    {
        if (c.state != Connection::State::Authenticated || p.size() != 8)
            return;
        const std::int32_t value = LireI32(p.data());
        const std::uint8_t asked = p[4];
        // An access value the switch does not know leaves this as it is, and the login is refused
        // below.
        std::uint8_t granted = NonAutorise;
        // A guest gets consultation; administration and automatic access get full modification.
        switch (asked) {
        case DemandeModif: granted = AutoriseModif; break;
        case DemandeModifRestreinte: granted = AutoriseModifRestreinte; break;
        case DemandeConsult: granted = AutoriseConsult; break;
        case DemandeInvite: granted = AutoriseConsult; break;
        case DemandeAdmin:
        case DemandeAutomatique: granted = AutoriseModif; break;
        default: break;
        }
        std::uint8_t result = LoginOk;
        const TypeUtilisateur* u = userByNumber(c.user);
        // The order of the tests decides which reason the client sees: another planning first,
        // then an unknown access, an unknown user and a missing assignment.
        if (value != seed.planningNumber)
            result = ConnexionRefusee;
        else if (granted == NonAutorise)
            result = ConnexionRefusee;
        else if (!u)
            result = LoginInconnu;
        else if (!SameText(u->Code, CODE_SUPERVISEUR)) {
            // Users other than the supervisor need an assignment to this planning; any group will
            // do.
            bool assigned = false;
            for (const auto& a : assignments)
                if (a.Utilisateur == u->Numero && a.Profil == static_cast<std::uint32_t>(seed.planningNumber))
                    assigned = true;
            if (!assigned)
                result = GroupeInconnu;
        }
        // A refusal must not carry the access worked out above.
        if (result != LoginOk)
            granted = NonAutorise;
        const Bytes answer{granted, result};
        // Sent ciphered, unlike the answer of refuse(). A refused login leaves the connection
        // Authenticated, so the client may ask again without a new handshake.
        send(c, kRepondreLogin, answer);
        if (result == LoginOk) {
            c.state = Connection::State::LoggedIn;
            trace("conn " + std::to_string(c.id) + " logged in");
        }
    }

    // ---- streams ----------------------------------------------------------------
    void streamAsked(Connection& c, const Bytes& p)
    {
        if (p.size() != 1)
            return;
        const std::uint8_t kind = p[0];
        // Without a hook every stream is served.
        const StreamRequestAnswer how =
            streamRequestAnswer ? streamRequestAnswer(c.id, kind) : StreamRequestAnswer::Serve;
        if (how == StreamRequestAnswer::Ignore) {
            trace("conn " + std::to_string(c.id) + " stream " + std::to_string(kind) + " left unanswered (test)");
            return;
        }
        if (how == StreamRequestAnswer::Refuse) {
            trace("conn " + std::to_string(c.id) + " stream " + std::to_string(kind) + " refused (test)");
            Bytes r(8, 0);
            r[0] = kind;
            send(c, kStreamRefuse, r);
            return;
        }
        Bytes content;
        if (kind == 0 && !baseImage) {
            CompressedBase& cached = compressedBase;
            // Rebuilt when nothing is cached yet or when the store's version or its site options
            // have changed.
            if (cached.bytes.empty() || cached.version != store.version() || cached.siteOptions != store.siteOptions)
                cached = {store.version(), store.siteOptions, zlibCompress(loopback::baseImage(seed, store))};
            // A copy for this connection, so a change of the store during the transfer cannot mix
            // two versions of the base.
            c.streamOut = cached.bytes;
        } else if (kind == 0) {
            content = baseImage();
        } else if (kind == 1) {
            // The content is the block's size as uint32, then the block; a user no longer known
            // gets a size of 0.
            const TypeUtilisateur* u = userByNumber(c.user);
            const Bytes& block = u ? userInfo[u->Code] : Bytes();
            AjouterU32(content, static_cast<std::uint32_t>(block.size()));
            content.insert(content.end(), block.begin(), block.end());
        } else {
            // Another kind is refused, not ignored, so the client does not wait.
            Bytes r(8, 0);
            r[0] = kind;
            send(c, kStreamRefuse, r);
            return;
        }
        // The built-in base comes from the cache already compressed; the other contents are
        // compressed here.
        if (kind != 0 || baseImage)
            c.streamOut = zlibCompress(content);
        c.streamKind = kind;
        if (kind == 0)
            ++c.baseStreams;
        // The kind at 0 and the compressed size at 4, from which the client knows how much to ask.
        Bytes r(8, 0);
        r[0] = kind;
        PoserU32(r.data() + 4, static_cast<std::uint32_t>(c.streamOut.size()));
        send(c, kStreamPret, r);
    }

    // The client drives the transfer by naming a kind, a position and a size, and the server keeps
    // no position. A stream of 10,000 bytes gives 4096 bytes at 0, 4096 at 4096 and 1808 at 8192.
    void streamNext(Connection& c, const Bytes& p)
    {
        if (p.size() != 12)
            return;
        const std::uint32_t position = LireU32(p.data() + 4);
        // Cut to one block, as the area behind the header has no room for more.
        const std::uint32_t size = std::min<std::uint32_t>(LireU32(p.data() + 8), kBloc);
        Bytes r(8 + kZoneBloc, 0);
        r[0] = p[0];
        std::uint32_t n = 0;
        // Another kind, or a position at or past the end, is answered with an empty block. The
        // test also keeps the subtraction below from wrapping.
        if (p[0] == c.streamKind && position < c.streamOut.size()) {
            n = std::min<std::uint32_t>(size, static_cast<std::uint32_t>(c.streamOut.size() - position));
            std::memcpy(r.data() + 8, c.streamOut.data() + position, n);
        }
        PoserU32(r.data() + 4, n);
        // Delays one block only, the last of a second or later base stream; the test on `n` leaves
        // out empty answers.
        if (reloadStreamDelay != 0 && p[0] == 0 && c.streamKind == 0 && c.baseStreams > 1 && n > 0 &&
            position + n == c.streamOut.size()) {
            later(c.id, reloadStreamDelay, "last block of the base stream",
                  [this, r](Connection& k) { send(k, kEnvoyerStream, r); });
            return;
        }
        send(c, kEnvoyerStream, r);
    }

    // ---- streams asked of a client ------------------------------------------------
    // The server pulls a client's stream as a client pulls the server's:
    // 0x50001 asks, the client announces (0x50002) or refuses (0x50003),
    // blocks of 4096 bytes are asked (0x50004) and arrive (0x50005), the
    // whole is acknowledged (0x50006).
    void askStream(Connection& c, std::uint8_t kind)
    {
        // Set before the request goes out, since the client's messages are matched against it.
        c.askedKind = kind;
        c.streamInSize = 0;
        c.streamIn.clear();
        send(c, kDemanderStream, Bytes{kind});
    }

    // The next position is simply what has arrived so far.
    void askBlock(Connection& c)
    {
        Bytes r(12, 0);
        r[0] = static_cast<std::uint8_t>(c.askedKind);
        PoserU32(r.data() + 4, static_cast<std::uint32_t>(c.streamIn.size()));
        PoserU32(r.data() + 8, static_cast<std::uint32_t>(kBloc));
        send(c, kDemanderStreamSuivant, r);
    }

    void askedStreamReady(Connection& c, const Bytes& p)
    {
        // With nothing asked, askedKind is -1 and no announcement matches.
        if (p.size() != 8 || p[0] != c.askedKind)
            return;
        const std::uint32_t size = LireU32(p.data() + 4);
        // Tested before memory is reserved for the announced size.
        if (size > kMaxStreamIn) {
            trace("conn " + std::to_string(c.id) + " stream " + std::to_string(p[0]) + " too large");
            askedStreamEnded(c, false, {});
            return;
        }
        c.streamInSize = size;
        c.streamIn.clear();
        c.streamIn.reserve(size);
        // Asked even when the announced size is 0: the empty block that answers it completes the
        // stream, which then fails to inflate and is not kept.
        askBlock(c);
    }

    void askedStreamBlock(Connection& c, const Bytes& p)
    {
        if (p.size() != 8 + kZoneBloc || c.askedKind < 0 || p[0] != c.askedKind)
            return;
        const std::uint32_t n = LireU32(p.data() + 4);
        // Refuses a block longer than the limit, one that would pass the announced size, and an
        // empty one before the end, which would have the same position asked forever.
        if (n > kBloc || n > c.streamInSize - c.streamIn.size() || (n == 0 && c.streamIn.size() < c.streamInSize)) {
            trace("conn " + std::to_string(c.id) + " bad block of stream " + std::to_string(p[0]));
            askedStreamEnded(c, false, {});
            return;
        }
        // The data starts after the eight-byte header; the padding behind it is ignored.
        c.streamIn.insert(c.streamIn.end(), p.begin() + 8, p.begin() + 8 + n);
        if (c.streamIn.size() < c.streamInSize) {
            askBlock(c);
            return;
        }
        // This acknowledges the transfer alone. It goes out before the content is inflated, so it
        // does not tell the client that the content was accepted.
        send(c, kStreamBienRecu, Bytes{p[0]});
        Bytes content;
        const bool whole = zlibInflate(c.streamIn, content, kMaxStreamContent);
        if (!whole)
            trace("conn " + std::to_string(c.id) + " stream " + std::to_string(p[0]) + " does not inflate");
        askedStreamEnded(c, whole, content);
    }

    // What arrived (or nothing, `ok` false) is kept; a client giving the
    // exclusive mode up is then asked the next stream, or released.
    void askedStreamEnded(Connection& c, bool ok, const Bytes& content)
    {
        // The kind is saved and askedKind reset first, because the steps below may ask the next
        // stream, which sets it again.
        const int kind = c.askedKind;
        c.askedKind = -1;
        c.streamIn.clear();
        // A base can be large, so its memory is given back between transfers and not held by the
        // connection.
        c.streamIn.shrink_to_fit();
        if (kind == 0) {
            std::string error;
            // When the transfer failed, keepReceivedBase() is not called at all and the store
            // stays as it is.
            c.baseKept = ok && keepReceivedBase(content, store, error);
            if (c.baseKept)
                trace("conn " + std::to_string(c.id) + " base kept");
            else
                trace("conn " + std::to_string(c.id) + " base not kept, the server keeps its own" +
                      (error.empty() ? std::string() : ": " + error));
            // The user information is asked whether or not the base was kept.
            if (c.givingUp)
                askStream(c, 1);
            return;
        }
        if (kind == 1 && ok) {
            // The block: its uint32 size, then the user-parameter stream.
            const TypeUtilisateur* u = userByNumber(c.user);
            // The announced size must fit what follows it; 10 bytes of content allow a size of at
            // most 6. Having at least four bytes is tested before the subtraction.
            const std::size_t n = content.size() >= 4 ? LireU32(content.data()) : 0;
            if (u && content.size() >= 4 && n <= content.size() - 4) {
                userInfo[u->Code] = Bytes(content.begin() + 4, content.begin() + 4 + n);
                trace("conn " + std::to_string(c.id) + " user information kept");
            }
        }
        // The mode is released whatever became of the second stream, or it would stay held.
        if (c.givingUp)
            releaseGivenUp(c);
    }

    // ---- exclusive mode -------------------------------------------------------
    // The server's own exclusive flag, announced to the clients other than
    // the holder; the end says whether the base changed (validate).
    void announceServerMode(std::int32_t holder, bool mode, bool validate)
    {
        const Bytes p = exclusiveModePayload(static_cast<std::uint8_t>(GP_Serveur), mode, validate, 0, holder, {});
        for (auto& [id, other] : connections)
            if (id != holder && other->state == Connection::State::LoggedIn)
                send(*other, kModeExclusifModifie, p);
    }

    // The last step of giving up: answers the holder, then tells it of its own mode's end and the
    // others of the server's.
    void releaseGivenUp(Connection& c)
    {
        c.givingUp = false;
        // The mode may have been released or lost while the streams were arriving; then there is
        // nothing left to announce.
        if (exclusive != c.id)
            return;
        exclusive = 0;
        send(c, kRepondreLibModeExclusif, Bytes{1});
        send(c, kModeExclusifModifie,
             exclusiveModePayload(static_cast<std::uint8_t>(GP_Client), false, false, 0, c.id, {}));
        // The flag tells the other clients whether the server's base was replaced.
        announceServerMode(c.id, false, c.baseKept);
    }

    // ---- requests ---------------------------------------------------------------
    // The first right `r` needs that its sender lacks, -1 when none.
    int missingRight(const Connection& c, const Request& r) const
    {
        // When several rights are lacking, the order of the list decides which one is named in the
        // trace.
        for (const int right : rightsNeeded(r, store))
            if (!holdsRight(users, groups, assignments, c.user, static_cast<std::uint32_t>(seed.planningNumber),
                            right))
                return right;
        return -1;
    }

    // Checks the lengths, logs the request, finds its result, then sends the begin mark, the
    // orders to the logged-in clients, the end mark and the sender's answer.
    void request(Connection& c, const Bytes& p)
    {
        if (p.size() < TAILLE_ENTETE_REQUETE) {
            send(c, kRepondreRequete, Bytes{0});
            return;
        }
        // Within the header the code is at 2, the value at 11 and the data's length at 15.
        const std::uint32_t n = LireU32(p.data() + 15);
        // The subtraction cannot wrap, as the header's length was tested first. Bytes beyond the
        // announced length are ignored.
        if (n > p.size() - TAILLE_ENTETE_REQUETE) {
            send(c, kRepondreRequete, Bytes{0});
            return;
        }
        Request r;
        r.connection = c.id;
        r.code = LireU32(p.data() + 2);
        r.value = LireU32(p.data() + 11);
        r.data.assign(p.begin() + TAILLE_ENTETE_REQUETE, p.begin() + TAILLE_ENTETE_REQUETE + n);
        // Logged before any test of rights or mode, so refused requests are in the log too; those
        // with wrong lengths are not.
        requestLog.push_back({r.connection, r.code, r.value, r.data.size()});
        RequestResult result;
        if (handler) {
            result = handler(r);
        } else if (exclusive != 0) {
            trace("conn " + std::to_string(c.id) + " request " + hex(r.code) + " refused: conn " +
                  std::to_string(exclusive) + " holds exclusive mode");
        } else if (const int right = missingRight(c, r); right >= 0) {
            trace("conn " + std::to_string(c.id) + " request " + hex(r.code) + " refused: its sender lacks right " +
                  std::to_string(right));
        } else {
            // Each function reports through `known` whether the code is one of its own, and the
            // next is tried only when it is not, so the order here decides who handles a code.
            bool known = true;
            if (isDefaultCreation(r.code))
                result = createDefaultRecords(store, r, seed.grid);
            else
                result = applyTableRequest(store, r, known);
            if (!known)
                result = applyMemoRequest(store, r, known);
            if (!known)
                result = applyQuotaRequest(store, r, known);
            if (!known)
                result = applyCourseLinkRequest(store, r, known);
            if (!known)
                result = applyCourseRequest(store, r, seed.grid, known);
            if (!known)
                result = applyCourseSplitRequest(store, r, known);
            if (!known)
                result = applyGroupingRequest(store, r, seed.grid, known);
            if (!known)
                trace("conn " + std::to_string(c.id) + " request " + hex(r.code) + " not known, refused");
            else if (result.result == 0)
                trace("conn " + std::to_string(c.id) + " request " + hex(r.code) + " refused");
        }
        // The store has already changed at this point; a late answer delays what the clients see,
        // not the effect.
        if (answerLater(c.id, r, result))
            return;
        // Sending may lose the connection, so its identifier is kept and looked up again before
        // the closing messages.
        const std::int32_t id = c.id;
        send(c, kDebutRequete);
        for (const auto& o : result.orders)
            sendAll(kEnvoyerOrdreModif, o);
        if (result.echo)
            for (auto& [cid, other] : connections)
                if (other->state == Connection::State::LoggedIn) {
                    // Rebuilt for each client, because the header carries the connection
                    // identifier of the one receiving it.
                    const TOctets e = ConstruireRequete(r.code, TypeInfosEchange{cid, GP_Serveur}, r.value,
                                                        r.data.data(), r.data.size());
                    send(*other, kEnvoyerRequete, e);
                }
        auto it = connections.find(id);
        if (it == connections.end())
            return;
        send(*it->second, kFinRequete);
        // Without an answer the bracket has still been closed, so no client is left inside an open
        // request.
        if (result.noAnswer)
            return;
        // An answer of no bytes at all, as distinct from the single byte 0 of a refusal.
        if (result.emptyAnswer) {
            send(*it->second, kRepondreRequete, Bytes{});
            return;
        }
        // The result byte comes first, then what the request returned.
        Bytes answer{result.result};
        answer.insert(answer.end(), result.answer.begin(), result.answer.end());
        send(*it->second, kRepondreRequete, answer);
    }

    // The test hook of a late answer: the request is applied, its orders,
    // its bracket and its answer go `answerDelay` milliseconds later, or
    // when answerHeld() is called (negative). False when the answer goes now.
    bool answerLater(std::int32_t id, const Request& r, const RequestResult& result)
    {
        const int delay = answerDelay ? answerDelay(r) : 0;
        if (delay == 0)
            return false;
        // The request and its result are copied, for both are gone from request() when this runs.
        auto envoi = [this, id, r, result] {
            auto it = connections.find(id);
            trace("conn " + std::to_string(id) + " request " + hex(r.code) + ": late answer due" +
                  (it == connections.end() ? ", connection gone" : ""));
            if (it == connections.end())
                return;
            send(*it->second, kDebutRequete);
            for (const auto& o : result.orders)
                sendAll(kEnvoyerOrdreModif, o);
            // The orders go to all clients and may have lost this one, so the earlier iterator
            // cannot be trusted any more.
            it = connections.find(id);
            if (it == connections.end())
                return;
            send(*it->second, kFinRequete);
            Bytes answer{result.result};
            answer.insert(answer.end(), result.answer.begin(), result.answer.end());
            send(*it->second, kRepondreRequete, answer);
        };
        if (delay < 0) {
            trace("conn " + std::to_string(id) + " request " + hex(r.code) + ": answer held");
            held.push_back(std::move(envoi));
            return true;
        }
        trace("conn " + std::to_string(id) + " request " + hex(r.code) + ": answer in " + std::to_string(delay) +
              " ms");
        auto timer = std::make_unique<platform::SocketTimer>();
        timer->setSingleShot(true);
        timer->setInterval(delay);
        timer->onTimeout = std::move(envoi);
        timer->setEnabled(true);
        answerTimers.push_back(std::move(timer));
        return true;
    }

    // ---- network orders ----------------------------------------------------------------
    void order(Connection& c, const Bytes& p)
    {
        if (!orderHandler || p.size() < TAILLE_ENTETE_ORDRE) {
            trace("conn " + std::to_string(c.id) + " network order not served");
            return;
        }
        // The class name is at 7 and the content's length at 136; the length is tested against
        // what arrived before the copy.
        const std::string className = LireChaineCourte(p.data() + 7, LONGUEUR_MAX_NOM_ORDRE);
        const std::uint32_t n = LireU32(p.data() + 136);
        if (n > p.size() - TAILLE_ENTETE_ORDRE)
            return;
        const Bytes request(p.begin() + TAILLE_ENTETE_ORDRE, p.begin() + TAILLE_ENTETE_ORDRE + n);
        std::string replyClass;
        Bytes reply;
        if (!orderHandler(className, request, replyClass, reply))
            return;
        const TOctets r = ConstruireReponseOrdreReseau(replyClass, reply.data(), reply.size());
        send(c, kRepondreOrdreReseau, r);
    }

    // ---- user administration -------------------------------------------------------
    void answerAdmin(Connection& c, bool ok, std::uint32_t number)
    {
        // Five bytes: success or not, then the number of the record concerned, 0 when there is
        // none to name.
        Bytes a(5, 0);
        a[0] = ok ? 1 : 0;
        PoserU32(a.data() + 1, number);
        send(c, kRepondreOrdreUtil, a);
    }

    // Tells the logged-in clients, the one that asked included, of a change to an administration
    // record. `type` is 1 for a profile, 2 for a user, 3 for a group and 4 for an assignment; a
    // deletion carries no data.
    void pushUserData(std::uint8_t kind, std::int32_t type, std::uint32_t number, const Bytes& data)
    {
        Bytes o;
        AjouterU8(o, kind);
        AjouterU32(o, static_cast<std::uint32_t>(type));
        AjouterU32(o, number);
        o.insert(o.end(), data.begin(), data.end());
        sendAll(kEnvoyerOrdreModifUtil, o);
    }

    // One above the highest number in use, so gaps are not filled: 1, 2 and 5 give 6, and an empty
    // list gives 1. Once the highest record is deleted, its number can be given again.
    template <typename R>
    static std::uint32_t nextNumber(const std::vector<R>& v)
    {
        std::uint32_t m = 0;
        for (const auto& r : v)
            m = std::max(m, numberOf(r));
        return m + 1;
    }
    // These overloads let nextNumber(), find() and remove() work on the four record types alike;
    // the profile holds its number inside its bytes and so has a method for it.
    static std::uint32_t numberOf(const TypeUtilisateur& r) { return r.Numero; }
    static std::uint32_t numberOf(const TypeGroupeUtilisateurs& r) { return r.Numero; }
    static std::uint32_t numberOf(const TypeProfilServeur& r) { return r.Numero(); }
    static std::uint32_t numberOf(const TypeAffectation& r) { return r.Numero; }

    // Returns the index of the record, or -1.
    template <typename R>
    static long find(const std::vector<R>& v, std::uint32_t n)
    {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (numberOf(v[i]) == n)
                return static_cast<long>(i);
        return -1;
    }

    // Each case checks the message, changes the list, announces the change and then answers, so
    // the asking client receives the change before its confirmation. Failures answer with number
    // 0, or with the record's own number when it was read but is not in the list.
    void admin(Connection& c, std::uint32_t code, const Bytes& p)
    {
        // The user-administration requests go to the log as the table
        // requests do.
        if (estAdministration(code))
            requestLog.push_back({c.id, code, 0, p.size()});
        switch (code) {
        case kCreerUtilisateur: {
            // A length byte and three characters.
            if (p.size() != 4) return answerAdmin(c, false, 0);
            const std::string newCode = LireChaineCourte(p.data(), 3);
            // Codes are compared without regard to case, because identification() tries several
            // spellings of a code and could not tell two such users apart.
            for (const auto& u : users)
                if (newCode.empty() || SameText(u.Code, newCode))
                    return answerAdmin(c, false, 0);
            TypeUtilisateur u;
            u.Numero = nextNumber(users);
            u.Code = newCode;
            u.Affichage = newCode;
            // The new user has an empty password, put in the same stored form as the seed's.
            u.MotDePasse.AffecterEnClair(MotDePasseStocke(std::string()));
            u.MotDePasseModifiable = true;
            users.push_back(u);
            pushUserData(GM_Creation, 2, u.Numero, EcrireUtilisateurEnClair(u));
            return answerAdmin(c, true, u.Numero);
        }
        case kModifierUtilisateur: {
            TypeUtilisateur u;
            if (!LireUtilisateurCrypte(p.data(), p.size(), u)) return answerAdmin(c, false, 0);
            const long i = find(users, u.Numero);
            if (i < 0) return answerAdmin(c, false, u.Numero);
            // The record is replaced as a whole, so the client must send every field and not just
            // the changed ones.
            users[static_cast<std::size_t>(i)] = u;
            pushUserData(GM_Modification, 2, u.Numero, EcrireUtilisateurEnClair(u));
            return answerAdmin(c, true, u.Numero);
        }
        case kSupprimerUtilisateur:
            return remove(c, users, p, 2);
        case kCreerGroupe: {
            // A length byte and 32 characters.
            if (p.size() != 33) return answerAdmin(c, false, 0);
            TypeGroupeUtilisateurs g = TBaseUtilisateurs::PreparerNouveauGroupe();
            g.Numero = nextNumber(groups);
            g.Nom = LireChaineCourte(p.data(), 32);
            for (const auto& x : groups)
                if (SameText(x.Nom, g.Nom)) return answerAdmin(c, false, 0);
            groups.push_back(g);
            const auto r = g.VersOctets();
            pushUserData(GM_Creation, 3, g.Numero, Bytes(r.begin(), r.end()));
            return answerAdmin(c, true, g.Numero);
        }
        case kModifierGroupe: {
            TypeGroupeUtilisateurs g;
            if (!LireGroupeCrypte(p.data(), p.size(), g)) return answerAdmin(c, false, 0);
            const long i = find(groups, g.Numero);
            if (i < 0) return answerAdmin(c, false, g.Numero);
            g.Recu = true;
            groups[static_cast<std::size_t>(i)] = g;
            const auto r = g.VersOctets();
            pushUserData(GM_Modification, 3, g.Numero, Bytes(r.begin(), r.end()));
            return answerAdmin(c, true, g.Numero);
        }
        case kSupprimerGroupe:
            return remove(c, groups, p, 3);
        case kCreerProfil:
        case kModifierProfil: {
            // Creation and modification carry the same full record. A creation ignores the number
            // in it and assigns the next one; a modification finds the profile by it.
            if (p.size() != TAILLE_PROFIL_SERVEUR) return answerAdmin(c, false, 0);
            TypeProfilServeur pr;
            std::copy(p.begin(), p.end(), pr.Octets.begin());
            std::uint8_t kind = GM_Modification;
            if (code == kCreerProfil) {
                pr.DefinirNumero(nextNumber(profiles));
                profiles.push_back(pr);
                kind = GM_Creation;
            } else {
                const long i = find(profiles, pr.Numero());
                if (i < 0) return answerAdmin(c, false, pr.Numero());
                profiles[static_cast<std::size_t>(i)] = pr;
            }
            pushUserData(kind, 1, pr.Numero(), Bytes(pr.Octets.begin(), pr.Octets.end()));
            return answerAdmin(c, true, pr.Numero());
        }
        case kSupprimerProfil:
            return remove(c, profiles, p, 1);
        case kCreerAffectation:
        case kModifierAffectation: {
            if (p.size() != TAILLE_AFFECTATION) return answerAdmin(c, false, 0);
            TypeAffectation a = TypeAffectation::DepuisOctets(p.data());
            a.Recu = true;
            // What every client's table would refuse is refused here: an
            // unknown profile, group or user, an administration group for a
            // user not allowed to administer, a second assignment of a user
            // to a profile.
            const long g = find(groups, a.Groupe), u = find(users, a.Utilisateur);
            if (g < 0 || u < 0 || find(profiles, a.Profil) < 0) return answerAdmin(c, false, 0);
            // Indexing is possible here because both searches were found not to be negative just
            // above.
            if (groups[static_cast<std::size_t>(g)].Type == TG_Administration &&
                !users[static_cast<std::size_t>(u)].AutoriseAdministrer)
                return answerAdmin(c, false, 0);
            // On a modification the assignment's own entry is passed over, so giving assignment 7
            // another group does not clash with itself.
            for (const auto& x : assignments)
                if (x.Profil == a.Profil && x.Utilisateur == a.Utilisateur &&
                    (code == kCreerAffectation || x.Numero != a.Numero))
                    return answerAdmin(c, false, 0);
            std::uint8_t kind = GM_Modification;
            if (code == kCreerAffectation) {
                // Numbered after the checks, so a refused creation uses up no number.
                a.Numero = nextNumber(assignments);
                assignments.push_back(a);
                kind = GM_Creation;
            } else {
                const long i = find(assignments, a.Numero);
                if (i < 0) return answerAdmin(c, false, a.Numero);
                assignments[static_cast<std::size_t>(i)] = a;
            }
            const auto r = a.VersOctets();
            pushUserData(kind, 4, a.Numero, Bytes(r.begin(), r.end()));
            return answerAdmin(c, true, a.Numero);
        }
        case kSupprimerAffectation:
            return remove(c, assignments, p, 4);
        default:
            // 0xD0100, 0xD0101 and anything else of the administration
            // families: refused, but answered.
            if ((code >> 16) == 0x1 || (code >> 16) == 0xD || (code >> 16) == 0xE || (code >> 16) == 0xF)
                answerAdmin(c, false, 0);
            return;
        }
    }

    // ---- the planning in service ---------------------------------------------------
    // As a data server does, the planning served is marked loaded and in
    // service (its profile's bytes 372 and 373) while a client that logged
    // in to it holds its base: from the base received to its logout or
    // disconnection. Every client is told of each change of the profile.
    std::set<std::int32_t> serving;

    // Keeps the set of connections that hold the base and acts only when it becomes empty or stops
    // being so. With two clients, the first to load announces the service and the last to leave
    // ends it; what happens between changes nothing.
    void markServing(std::int32_t connection, bool holdsBase)
    {
        const bool before = !serving.empty();
        // A set, so a client that reloads its base still counts once.
        if (holdsBase)
            serving.insert(connection);
        else
            serving.erase(connection);
        const bool now = !serving.empty();
        // The set is up to date even when the planning has no profile; there is then nothing to
        // mark or announce.
        const long i = find(profiles, static_cast<std::uint32_t>(seed.planningNumber));
        if (now == before || i < 0)
            return;
        TypeProfilServeur& pr = profiles[static_cast<std::size_t>(i)];
        pr.Octets[372] = now ? 1 : 0;
        pr.Octets[373] = now ? 1 : 0;
        trace("planning " + std::to_string(pr.Numero()) + (now ? " in service" : " out of service"));
        pushUserData(GM_Modification, 1, pr.Numero(), Bytes(pr.Octets.begin(), pr.Octets.end()));
    }

    // Deletes one record by number from any of the four lists; `type` must be the one
    // pushUserData() uses for that list.
    template <typename R>
    void remove(Connection& c, std::vector<R>& v, const Bytes& p, std::int32_t type)
    {
        if (p.size() != 4)
            return answerAdmin(c, false, 0);
        const std::uint32_t n = LireU32(p.data());
        const long i = find(v, n);
        if (i < 0)
            return answerAdmin(c, false, n);
        // The assignments of a deleted profile, user or group go with it,
        // each announced to the clients before the record itself, so that no
        // table ever holds an assignment to a record that is gone.
        if (type != 4)
            dropAssignmentsOf(type, n);
        // The index is still right, because dropAssignmentsOf() changes the assignments alone and
        // is not called when `v` is that list.
        v.erase(v.begin() + i);
        pushUserData(GM_Suppression, type, n, Bytes());
        answerAdmin(c, true, n);
    }

    void dropAssignmentsOf(std::int32_t type, std::uint32_t n)
    {
        const auto refersTo = [type, n](const TypeAffectation& a) {
            return (type == 1 && a.Profil == n) || (type == 2 && a.Utilisateur == n) ||
                   (type == 3 && a.Groupe == n);
        };
        // The numbers are gathered before the erasure, since the records no longer exist when the
        // deletions are announced.
        std::vector<std::uint32_t> dropped;
        for (const auto& a : assignments)
            if (refersTo(a))
                dropped.push_back(a.Numero);
        std::erase_if(assignments, refersTo);
        for (std::uint32_t number : dropped)
            pushUserData(GM_Suppression, 4, number, Bytes());
    }
};

// Builds the working state from the seed and connects the callbacks, without listening yet;
// listen() does that.
Server::Server(Seed seed) : d(std::make_unique<Impl>())
{
    d->seed = std::move(seed);
    // Built from the member, as the parameter has just been moved from.
    d->store = Store(d->seed);
    for (const auto& s : d->seed.users) {
        TypeUtilisateur u;
        u.Numero = s.number;
        u.Code = s.code;
        u.Affichage = s.display;
        u.Nom = s.name;
        // The seed holds the password as text; the conversion gives the stored form from which
        // identification() builds its key.
        u.MotDePasse.AffecterEnClair(MotDePasseStocke(s.password));
        u.MotDePasseModifiable = s.changeable;
        u.AutoriseAdministrer = s.admin;
        u.Recu = true;
        d->users.push_back(u);
    }
    d->groups = d->seed.groups;
    d->profiles = d->seed.profiles;
    d->assignments = d->seed.assignments;
    // The callbacks capture this object's address, so it must stay in place as long as they can
    // fire.
    d->listener.onNewConnection = [this] { d->accept(); };
    d->reaper.setSingleShot(true);
    // With an interval of 0 the timer fires as soon as control is back in the event loop.
    d->reaper.setInterval(0);
    d->reaper.onTimeout = [this] { d->graveyard.clear(); };
}

Server::~Server()
{
    for (auto& [id, c] : d->connections) {
        c->closed = true;
        if (c->socket) {
            // The callbacks are cut before the close, because drop() would erase from the map this
            // loop is walking.
            c->socket->onDisconnected = nullptr;
            c->socket->onError = nullptr;
            c->socket->onReadyRead = nullptr;
            c->socket->onReadyWrite = nullptr;
            c->socket->close();
        }
    }
    d->listener.close();
}

// False only when TCP cannot listen. A failed UDP binding is traced and shows as udpPort()
// returning 0.
bool Server::listen(std::uint16_t port, const std::string& address)
{
    if (!d->listener.listen(address, port))
        return false;
    // Presence on UDP, on the same port; a port taken by another program
    // only costs the discovery.
    d->udp.onReadyRead = [this] { d->udpReadable(); };
    // The listener's own port is used, not the parameter, so that both match even when the system
    // chose the port.
    if (!d->udp.bind(address, d->listener.port()))
        d->trace("udp: cannot bind " + address + ":" + std::to_string(d->listener.port()) + ": " + d->udp.lastErrorText());
    return true;
}

std::uint16_t Server::udpPort() const { return d->udp.isBound() ? d->udp.localPort() : 0; }
std::uint16_t Server::port() const { return d->listener.port(); }
// The two listening sockets go first, so no new client arrives while the connections are being
// closed.
void Server::close()
{
    d->listener.close();
    d->udp.close();
    closeConnections();
}

void Server::setLog(std::function<void(const std::string&)> log) { d->log = std::move(log); }
void Server::setRequestHandler(RequestHandler handler) { d->handler = std::move(handler); }
// A negative value counts as none here, unlike the other delays, where it means held.
void Server::setProfilesDelay(int milliseconds) { d->profilesDelay = milliseconds > 0 ? milliseconds : 0; }
void Server::setAnswerDelay(std::function<int(const Request&)> delay) { d->answerDelay = std::move(delay); }
void Server::setOrderHandler(OrderHandler handler) { d->orderHandler = std::move(handler); }
void Server::setBaseImage(BaseImage image) { d->baseImage = std::move(image); }
void Server::setStreamAcknowledged(std::function<void(std::int32_t, std::uint8_t)> handler)
{
    d->streamAcknowledged = std::move(handler);
}
// A name outside the table gives None, which arms nothing.
MuteStep muteStepNamed(const std::string& name)
{
    const std::pair<const char*, MuteStep> noms[] = {
        {"accepted", MuteStep::Accepted},      {"host", MuteStep::HostRecord},
        {"identification", MuteStep::Identification}, {"authentication", MuteStep::Authentication},
        {"login", MuteStep::Login},            {"profiles", MuteStep::Profiles},
        {"users", MuteStep::UserInformation},  {"base-stream", MuteStep::BaseStream},
        {"user-stream", MuteStep::UserInformationStream}, {"base-closing", MuteStep::BaseClosing}};
    for (const auto& [nom, etape] : noms)
        if (name == nom)
            return etape;
    return MuteStep::None;
}

void Server::setMuteAt(MuteStep step) { d->muteAt = step; }

void Server::setRefusedStep(MuteStep step, std::uint8_t status)
{
    // Only these two steps have an answer with a status. Another step, or a status of 0, which
    // means success, switches the hook off.
    d->refusedStep = status != 0 && (step == MuteStep::Identification || step == MuteStep::Authentication)
                         ? step
                         : MuteStep::None;
    d->refusedStatus = status;
}

void Server::setBaseClosingDelay(int milliseconds) { d->baseClosingDelay = milliseconds; }
void Server::setReloadStreamDelay(int milliseconds) { d->reloadStreamDelay = milliseconds; }
void Server::setIdentificationDelay(int milliseconds) { d->identificationDelay = milliseconds; }
void Server::setUserInformationDelay(int milliseconds) { d->userInformationDelay = milliseconds; }
void Server::setAdministrationDelay(int milliseconds) { d->administrationDelay = milliseconds; }

void Server::answerHeld()
{
    // Taken out first, so an answer held anew while these run waits for the next call and does not
    // disturb the loop.
    auto held = std::move(d->held);
    // A moved-from vector has no guaranteed content, hence the explicit clear.
    d->held.clear();
    for (auto& envoi : held)
        envoi();
}

void Server::announceValidatedRelease()
{
    // An identifier no client holds: another client's mode.
    const std::int32_t autre = d->nextId + 1000;
    d->trace("test: exclusive mode of another client given up with its changes kept");
    // As no connection has this identifier, none is left out as the holder: each logged-in client
    // sees the mode begin, then end with the base changed.
    d->announceServerMode(autre, true, false);
    d->announceServerMode(autre, false, true);
}

void Server::closeConnections()
{
    // The identifiers are gathered first, since closing a socket may take its connection out of
    // the map.
    std::vector<std::int32_t> ids;
    for (auto& [id, c] : d->connections)
        ids.push_back(id);
    d->trace("test: every connection closed");
    for (auto id : ids) {
        // Looked up again, as an earlier close may have removed this one too.
        auto it = d->connections.find(id);
        if (it != d->connections.end() && it->second->socket)
            it->second->socket->close();
    }
}

void Server::setStreamRequestAnswer(std::function<StreamRequestAnswer(std::int32_t, std::uint8_t)> hook)
{
    d->streamRequestAnswer = std::move(hook);
}

// Every open connection in ascending order, those not logged in included.
std::vector<std::int32_t> Server::connections() const
{
    std::vector<std::int32_t> v;
    for (const auto& [id, c] : d->connections)
        v.push_back(id);
    return v;
}

bool Server::loggedIn(std::int32_t connection) const
{
    auto it = d->connections.find(connection);
    return it != d->connections.end() && it->second->state == Connection::State::LoggedIn;
}

// Names the user as soon as identification has succeeded, before the password is checked; use
// loggedIn() to know whether the login is complete.
std::string Server::userOf(std::int32_t connection) const
{
    auto it = d->connections.find(connection);
    if (it == d->connections.end())
        return std::string();
    const TypeUtilisateur* u = d->userByNumber(it->second->user);
    return u ? u->Code : std::string();
}

// Sends the orders to the logged-in clients, one message each or together in one. In the batch a
// uint32 size precedes each order: orders of 9 and 30 bytes make 4 + 9 + 4 + 30 = 47 bytes. An
// empty batch still sends a message, an empty list unbatched sends none.
void Server::pushOrders(const std::vector<Bytes>& orders, bool batched)
{
    if (!batched) {
        for (const auto& o : orders)
            d->sendAll(kEnvoyerOrdreModif, o);
        return;
    }
    Bytes all;
    for (const auto& o : orders) {
        AjouterU32(all, static_cast<std::uint32_t>(o.size()));
        all.insert(all.end(), o.begin(), o.end());
    }
    d->sendAll(kEnvoyerOrdresModifs, all);
}

// Sends the notice alone; who holds the mode on this server does not change.
void Server::announceExclusiveMode(std::int32_t connection, std::uint8_t processKind, bool mode, bool validate,
                                   std::uint8_t action, std::int32_t requester, const std::string& requesterInfo)
{
    sendRaw(connection, kModeExclusifModifie,
            exclusiveModePayload(processKind, mode, validate, action, requester, requesterInfo));
}

void Server::announceExclusiveLock(std::int32_t connection, std::uint8_t processKind, bool lock)
{
    sendRaw(connection, kVerrouModeExclusifModifie, Bytes{processKind, static_cast<std::uint8_t>(lock ? 1 : 0)});
}

void Server::sendMessage(std::int32_t connection, const std::string& text)
{
    // The date is at 24, the text's length at 32 and the text from 33. With at most 255 characters
    // it ends before 288, within the 296 bytes.
    Bytes m(296, 0);
    // The date of sending, in days since 30 December 1899.
    const double jours =
        25569.0 + std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() / 86400.0;
    // 25569 days separate that date from 1 January 1970, where the clock's count starts, so noon
    // on that day gives 25569.5. The time is UTC.
    std::memcpy(m.data() + 24, &jours, sizeof jours);
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    m[32] = static_cast<std::uint8_t>(n);
    std::memcpy(m.data() + 33, text.data(), n);
    sendRaw(connection, kEnvoyerMessage, m);
}

// Only answers the client; a mode already held stays with its holder.
void Server::refuseExclusiveMode(std::int32_t connection) { sendRaw(connection, kRepondreDemModeExclusif, Bytes{0}); }

// Goes through the ordinary send(), so the message is framed and ciphered as the connection
// requires. The login state is not tested, and an unknown identifier does nothing.
void Server::sendRaw(std::int32_t connection, std::uint32_t code, const Bytes& payload)
{
    auto it = d->connections.find(connection);
    if (it != d->connections.end())
        d->send(*it->second, code, payload);
}

// Succeeds for a logged-in client when the mode is free or already its own. From then on the
// built-in path refuses requests until the mode is released.
bool Server::grantExclusiveMode(std::int32_t connection)
{
    auto it = d->connections.find(connection);
    if (it == d->connections.end() || it->second->state != Connection::State::LoggedIn ||
        (d->exclusive != 0 && d->exclusive != connection))
        return false;
    // Granting twice repeats the answer to the holder but does not announce the mode to the others
    // again.
    const bool already = d->exclusive == connection;
    d->exclusive = connection;
    d->send(*it->second, kRepondreDemModeExclusif, Bytes{1});
    announceExclusiveMode(connection, static_cast<std::uint8_t>(GP_Client), true, false, 0, connection);
    if (!already)
        d->announceServerMode(connection, true, false);
    return true;
}

// Ends the mode at once, without asking the holder for its base, so the others are told that
// nothing changed.
bool Server::releaseExclusiveMode(std::int32_t connection)
{
    // 0 has to be ruled out, since it would equal the value that stands for "nobody" and pass as
    // the holder.
    if (connection == 0 || d->exclusive != connection)
        return false;
    d->exclusive = 0;
    d->announceServerMode(connection, false, false);
    auto it = d->connections.find(connection);
    // The mode is released even though there is no client left to tell.
    if (it == d->connections.end())
        return true;
    // Cancels a giving up under way, so the end of a stream still arriving does not release the
    // mode a second time.
    it->second->givingUp = false;
    d->send(*it->second, kRepondreLibModeExclusif, Bytes{1});
    announceExclusiveMode(connection, static_cast<std::uint8_t>(GP_Client), false, false, 0, connection);
    return true;
}

// Starts the release and returns before it is complete: the base is asked, then the user
// information, and releaseGivenUp() ends the mode when the second stream has ended. Requests stay
// refused meanwhile. False when the connection is not the holder or is already giving up.
bool Server::giveUpExclusiveMode(std::int32_t connection)
{
    auto it = d->connections.find(connection);
    if (connection == 0 || d->exclusive != connection || it == d->connections.end() || it->second->givingUp)
        return false;
    Connection& c = *it->second;
    c.givingUp = true;
    // Cleared so that the outcome of an earlier base is not announced for this one.
    c.baseKept = false;
    d->askStream(c, 0);
    return true;
}

std::int32_t Server::exclusiveHolder() const { return d->exclusive; }
const std::vector<LoggedRequest>& Server::requestLog() const { return d->requestLog; }
void Server::clearRequestLog() { d->requestLog.clear(); }
// Picks the administration requests out of the common log, in the order they came.
std::vector<LoggedRequest> Server::administrationLog() const
{
    std::vector<LoggedRequest> v;
    for (const LoggedRequest& r : d->requestLog)
        if (estAdministration(r.code))
            v.push_back(r);
    return v;
}
const Store& Server::store() const { return d->store; }

// These four return the live lists, which later administration messages change; copy what must
// last.
const std::vector<TypeUtilisateur>& Server::users() const { return d->users; }
const std::vector<TypeGroupeUtilisateurs>& Server::groups() const { return d->groups; }
const std::vector<TypeProfilServeur>& Server::profiles() const { return d->profiles; }
const std::vector<TypeAffectation>& Server::assignments() const { return d->assignments; }

} // namespace loopback
