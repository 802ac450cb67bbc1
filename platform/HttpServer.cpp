#include "platform/HttpServer.h"

#include "platform/HttpAcceptor.h"
#include "platform/MessageLoop.h"

#include <QAbstractEventDispatcher>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace http = boost::beast::http;

namespace {

// Bytes taken from a socket in one go.
constexpr std::size_t ChunkBytes = 64 * 1024;
// Body bytes that count as progress for the read time-out.
constexpr std::uint64_t ProgressBytes = 1024;
// Sent bodies whose memory is kept for the next answers: SpareBodies of
// any size, more (up to one per open connection) while they hold no more
// than SpareBytes together; none smaller than SpareBodyBytes, all given
// back once no answer has been sent for SpareBodyMs. While answers go out
// a part per turn (connections of several addresses), as many answers are
// on their way as connections wait for them: with fewer spares, the next
// answers would be written into fresh memory, whose first touches cost
// more than writing them.
constexpr std::size_t SpareBodies = 8;
constexpr std::size_t SpareBytes = 64 * 1024 * 1024;
constexpr std::size_t SpareBodyBytes = 16 * 1024;
constexpr int SpareBodyMs = 1000;
// Requests of one peer address taken up in one turn of the event loop
// while connections of other addresses are open; the others wait for the
// next turns (see HttpServer::Impl::takeTurn).
constexpr unsigned RequestsPerTurn = 1;
// Request bytes read from one connection in one turn of the event loop.
constexpr std::size_t ReadBytesPerTurn = 256 * 1024;
// Answer bytes given to the sockets in one turn of the event loop, to one
// peer address (all its connections together) while connections of other
// addresses are open (see HttpConnection::Impl::send).
constexpr std::size_t SendBytesPerTurn = 128 * 1024;
// An answer just written goes to its socket at once, as far as the socket
// takes it, up to this many bytes whatever the part of its address: they
// are still in the processor's caches, and sending them costs far less
// than writing them did (the turn's own request). Sent later, a part per
// turn, an answer of a few hundred kilobytes was read back from memory
// once the other addresses' answers had pushed it out of the caches: it
// cost the processor twice as much per call (bench/README.md).
constexpr std::size_t FreshAnswerBytes = 1024 * 1024;
// The same for the answers to GET requests, all of them together, while
// other connections are open: a smaller part, since asking costs their
// clients nothing (a flood of WSDL requests leaves a caller half its rate
// or more with 64 KiB, not with 128 KiB; bench/README.md).
constexpr std::size_t DocumentBytesPerTurn = 64 * 1024;
// Request bytes a connection holds unparsed: a whole header (at most
// headerBytes) and what came behind it, the next requests of a client that
// sends them without waiting for the answers. The rest waits in the socket
// (the system's flow control holds the sender) until the parser has taken
// what is held.
constexpr std::size_t EarlyBytes = 64 * 1024;
// Bytes read and dropped after the last answer of a connection that closes
// with bytes still coming (its lingering close), besides the time limit:
// at most a refused body and a few requests behind it.
constexpr std::uint64_t LingerBytes = 1024 * 1024;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

std::string trimmed(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return std::string(s.substr(b, e - b));
}

// RFC 3986 (the "Host" field, RFC 9110 7.2, and the authority of a target
// in absolute form): a host, a registered name (not empty: an http URI
// names its host) or a bracketed IP literal, then ":" and a port, digits
// (none: the default port) naming a TCP port. Blanks, "@", "/" and the
// other delimiters have no place in it.
bool validHost(std::string_view host)
{
    const auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    const auto unreservedOrSubDelim = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
    };
    // Characters of a registered name or a zone: percent-encoded octets
    // and the rest as they are.
    const auto nameChars = [&](std::string_view s, bool subDelims) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%') {
                if (i + 2 >= s.size() || !hex(s[i + 1]) || !hex(s[i + 2]))
                    return false;
                i += 2;
            } else if (!(subDelims ? unreservedOrSubDelim(s[i])
                                   : (unreservedOrSubDelim(s[i]) &&
                                      std::string_view("!$&'()*+,;=").find(s[i]) == std::string_view::npos))) {
                return false;
            }
        }
        return true;
    };
    std::string_view port;
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos)
            return false;
        std::string_view literal = host.substr(1, close - 1);
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return false;
        port = rest.empty() ? rest : rest.substr(1);
        if (literal.starts_with('v') || literal.starts_with('V')) {
            // IPvFuture: "v", its version in hexadecimal, ".", the address.
            const std::size_t dot = literal.find('.');
            if (dot == std::string_view::npos || dot < 2 || dot + 1 == literal.size() ||
                !std::all_of(literal.begin() + 1, literal.begin() + static_cast<std::ptrdiff_t>(dot), hex) ||
                !std::all_of(literal.begin() + static_cast<std::ptrdiff_t>(dot) + 1, literal.end(),
                             [&](char c) { return c == ':' || unreservedOrSubDelim(c); }))
                return false;
        } else {
            // An IPv6 address, with a zone for a link-local one: as a URI
            // writes it (RFC 6874: "%25" then the zone's name) or with a
            // bare "%" as most clients send it ("[fe80::1%eth0]"). Either
            // reads as "%" then a name of unreserved characters and escapes
            // ("25eth0" is one), not empty.
            const std::size_t zone = literal.find('%');
            if (zone != std::string_view::npos) {
                if (zone + 1 == literal.size() || !nameChars(literal.substr(zone + 1), false))
                    return false;
                literal = literal.substr(0, zone);
            }
            in6_addr address{};
            if (literal.empty() || literal.size() > 45 ||
                ::inet_pton(AF_INET6, std::string(literal).c_str(), &address) != 1)
                return false;
        }
    } else {
        const std::size_t colon = host.find(':');
        const std::string_view name = host.substr(0, colon);
        if (colon != std::string_view::npos)
            port = host.substr(colon + 1);
        if (name.empty() || !nameChars(name, true))
            return false;
    }
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return port.empty() || std::stoul(std::string(port)) <= 65535;
}

// The path and the authority of a request target (RFC 9112 3.2): in origin
// form ("/wsdl?x") the target up to its "?", no authority; in absolute form
// ("http://host:port/wsdl?x", scheme http or https) the URI's path ("/"
// when it has none) and its authority, which names no user. False for any
// other form (an authority alone, "*"), which a GET or a POST may not use.
bool splitTarget(std::string_view target, std::string& path, std::string_view& authority)
{
    authority = {};
    const std::string_view beforeQuery = target.substr(0, target.find('?'));
    if (target.starts_with('/')) {
        path = beforeQuery;
        return true;
    }
    const std::size_t sep = beforeQuery.find("://");
    if (sep == std::string_view::npos || !(sameName(beforeQuery.substr(0, sep), "http") ||
                                           sameName(beforeQuery.substr(0, sep), "https")))
        return false;
    const std::string_view rest = beforeQuery.substr(sep + 3);
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!validHost(host))
        return false;
    authority = host;
    path = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    return true;
}


// The request parser: beast's own parsing of the request line, the fields
// and the body (its limits, lengths and chunks), what it finds kept as the
// connection hands it out: the fields in their order, each name as received
// and its value without the blanks around it (no map of fields besides),
// each piece of the body handed to a sink.
class Parser : public http::basic_parser<true> {
public:
    void (*sink)(void* context, const char* data, std::size_t size) = nullptr;
    void* context = nullptr;
    std::string method, target;
    int version = 11;
    std::vector<std::pair<std::string, std::string>> fields;

private:
    using View = boost::beast::string_view;
    using Error = boost::system::error_code;

    void on_request_impl(http::verb, View m, View t, int v, Error&) override
    {
        method.assign(m.data(), m.size());
        target.assign(t.data(), t.size());
        version = v;
    }
    void on_response_impl(int, View, int, Error&) override {}
    void on_field_impl(http::field, View name, View value, Error&) override
    {
        if (fields.empty())
            fields.reserve(8); // a usual request's fields in one allocation
        fields.emplace_back(std::string(name.data(), name.size()),
                            trimmed(std::string_view(value.data(), value.size())));
    }
    void on_header_impl(Error&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>&, Error&) override {}
    std::size_t on_body_impl(View body, Error&) override { return deliver(body); }
    void on_chunk_header_impl(std::uint64_t, View, Error&) override {}
    std::size_t on_chunk_body_impl(std::uint64_t, View body, Error&) override { return deliver(body); }
    void on_finish_impl(Error&) override {}

    std::size_t deliver(View body)
    {
        if (sink)
            sink(context, body.data(), body.size());
        return body.size();
    }
};

// The socket's own or its peer's address (nullopt when the system has
// none to give).
std::optional<QHostAddress> socketAddress(int fd, bool peer, std::uint16_t* port)
{
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    if ((peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n)
              : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n)) != 0)
        return std::nullopt;
    if (port)
        *port = a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    QHostAddress address(reinterpret_cast<sockaddr*>(&a));
    // A link-local address means nothing without its zone (the interface
    // it is on): named as the system names that interface, or by its index
    // when it has no name any more.
    if (a.ss_family == AF_INET6)
        if (const std::uint32_t zone = reinterpret_cast<const sockaddr_in6*>(&a)->sin6_scope_id; zone != 0) {
            char name[IF_NAMESIZE] = {};
            address.setScopeId(::if_indextoname(zone, name) ? QString::fromLocal8Bit(name) : QString::number(zone));
        }
    return address;
}

std::string dotted(const QHostAddress& a)
{
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    if (ok)
        return QHostAddress(v4).toString().toStdString();
    return a.toString().toStdString();
}

std::string plainAnswer(const std::string& version, const char* status, const char* type, const std::string& body)
{
    return version + " " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

bool requestWhole(std::string_view bytes, const HttpServerLimits& limits, bool* headerOnly, std::uint64_t* length)
{
    // Parsed as the connection will parse it, the body dropped: a request
    // the parser refuses is answered at once, whole as well.
    const std::string_view all = bytes;
    if (length)
        *length = 0;
    Parser parser;
    parser.eager(true);
    parser.header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(limits.headerBytes, UINT32_MAX)));
    parser.body_limit(limits.bodyBytes);
    while (!bytes.empty() && !parser.is_done()) {
        boost::system::error_code ec;
        const std::size_t n = parser.put(boost::asio::const_buffer(bytes.data(), bytes.size()), ec);
        if (ec == http::error::need_more && n == 0)
            break;
        if (ec && ec != http::error::need_more)
            return true;
        bytes.remove_prefix(n);
    }
    if (parser.is_done())
        return true;
    // A client that asks leave to send its body (HTTP/1.1, "Expect:
    // 100-continue", the first Expect field as the connection reads it)
    // may wait for the "100 Continue" before sending it: its header is all
    // that comes until the server reads it.
    if (length && parser.is_header_done() && !parser.chunked() && parser.content_length())
        if (const auto end = all.find("\r\n\r\n"); end != std::string_view::npos)
            *length = end + 4 + *parser.content_length();
    if (!parser.is_header_done() || parser.version != 11)
        return false;
    const auto expect = std::find_if(parser.fields.begin(), parser.fields.end(),
                                     [](const auto& f) { return sameName(f.first, "Expect"); });
    const bool asksLeave = expect != parser.fields.end() && sameName(expect->second, "100-continue");
    if (headerOnly)
        *headerOnly = asksLeave;
    return asksLeave;
}

// --- connection -------------------------------------------------------------

struct HttpConnection::Impl {
    // Queued: a whole request header waits for its address's turn (see
    // HttpServer::Impl::dispatch); nothing is read meanwhile.
    enum class Phase : std::uint8_t { Idle, Header, Queued, Body, Owed, Sending, Draining, Closed };

    // The state is made once a connection, and the heap serves a block of
    // up to 1,032 bytes from its per-thread cache at a fraction of the cost
    // of a larger one: the flags lie together, the limits are the ones a
    // connection reads, and what few connections need is apart (Rare).
    HttpConnection* self = nullptr;
    HttpServer::Impl* server = nullptr;
    int fd = -1;
    Phase phase = Phase::Idle;
    std::uint8_t minor = 1; // HTTP/1.<minor>
    bool feeding = false;
    bool detached = false; // no socket: bytes come from receive(), answers go to Rare::sent
    // What its socket is watched for in the server's readiness set (see
    // ConnectionWatch): its requests' bytes (Reads), room for an answer
    // waiting for it (Writes); what the set holds now (`watched`), and
    // whether a change waits to be given to it.
    std::uint8_t wanted = 0, watched = 0;
    bool watchChanged = false;
    // Tells this connection's socket from a later one given the same
    // descriptor, in what the set reports.
    std::uint32_t watchSerial = 0;
    // Its slot in the server's open connections (see OpenConnections).
    std::uint32_t openSlot = 0;
    // Its reads watched by the loop's own look instead of the set, while
    // its whole request waits for its answer (see ConnectionWatch): the
    // slot of the notifier that watches them (NotByLoop: none).
    static constexpr std::uint32_t NotByLoop = UINT32_MAX;
    std::uint32_t loopSlot = NotByLoop;
    // The connection's one time limit at a time (armTimer): a header's
    // deadline, the wait for a kept-alive connection's next request, a body
    // or an answer that stalls, a lingering close. Never passes before
    // `due`; its place in the server's deadlines (NotDue: none armed).
    static constexpr std::size_t NotDue = SIZE_MAX;
    std::size_t dueSlot = NotDue;
    std::chrono::steady_clock::time_point due;
    bool deadlineArmed() const { return dueSlot != NotDue; }
    std::string head;                  // the answer being sent: its head,
    std::string body;                  // then its body, own
    std::shared_ptr<const std::string> sharedBody; // or shared (then `body` is empty)
    std::size_t outputSent = 0;        // of both
    // The server's limits a connection reads, taken at its start.
    struct Limits {
        std::size_t headerBytes = 0;
        std::uint64_t bodyBytes = 0;
        int headerTimeoutMs = 0;
        int readTimeoutMs = 0;
        int keepAliveTimeoutMs = 0;
        int lingerMs = 0;
        int emptyReadMs = 0;
        Limits& operator=(const HttpServerLimits& l)
        {
            headerBytes = l.headerBytes;
            bodyBytes = l.bodyBytes;
            headerTimeoutMs = l.headerTimeoutMs;
            readTimeoutMs = l.readTimeoutMs;
            keepAliveTimeoutMs = l.keepAliveTimeoutMs;
            lingerMs = l.lingerMs;
            emptyReadMs = l.emptyReadMs;
            return *this;
        }
    } limits;
    // The peer's address as the system gave it at the accept (its bytes),
    // for the turns the server shares out between addresses; counted among
    // the server's open addresses while the socket is open.
    std::string peerKey;

    std::optional<Parser> parser;
    // Bytes read and not yet parsed: input[inputStart..]. The parser takes
    // them from there; what it took is dropped only when the socket is read
    // again (or all of it was taken), so that cutting a request off the
    // front never moves the bytes behind it.
    std::string input;
    std::size_t inputStart = 0;
    std::size_t peakInput = 0;
    std::size_t held() const { return input.size() - inputStart; }
    // The most held: EarlyBytes, or a whole header when the limit is set higher.
    std::size_t holdBytes() const { return std::max(EarlyBytes, limits.headerBytes + 1); }
    void dropParsed()
    {
        input.erase(0, inputStart);
        inputStart = 0;
    }
    void clearInput()
    {
        input.clear();
        inputStart = 0;
    }

    std::string method, target, path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::uint64_t> contentLength;
    Body bodyMode = Body::Discard;
    bool fresh = false;                // the answer's first send, from the call that gave it
    bool counted = false;              // see peerKey
    bool originOrAbsolute = true; // the target's form, one a GET or a POST may use
    bool chunked = false;
    bool keepAlive = false;
    // Bytes beyond the current request came (and were dropped).
    bool surplus = false;
    // A kept-alive connection waiting for the first byte of its next request.
    bool awaitingFirstByte = false;
    // Its next request waits for the next pass of the loop: an answer kept
    // alive went out while others are connected (see answerWritten).
    bool yielded = false;
    // The client has sent all it will (its end of data: it closed, or shut
    // its sending side down and waits for the answers).
    bool inputEnded = false;
    // The last read found the socket empty (at seenEmptyAt), and its reads
    // have been watched ever since: bytes that came later would have been read
    // (and counted as surplus) at the loop's next look. An answer that ends
    // the connection soon after that read or the loop's last look
    // (limits.emptyReadMs) then closes it without asking the system again.
    bool seenEmpty = false;
    // Its answers leave at once, never held until the client acknowledges
    // the one before (set once the connection is kept alive).
    bool noDelay = false;
    std::uint64_t bodyRead = 0;
    std::uint64_t sinceArmed = 0;
    // The requests begun on the connection (newRequest).
    std::uint64_t requests = 0;
    std::chrono::steady_clock::time_point seenEmptyAt;
    void readEmptied(bool emptied)
    {
        seenEmpty = emptied;
        if (emptied)
            seenEmptyAt = std::chrono::steady_clock::now();
    }
    // When the connection last made progress: it began to wait for its
    // current request (or to linger after its last answer), completed a
    // header, or brought another ProgressBytes of its request (a trickle
    // does not count).
    std::chrono::steady_clock::time_point progressAt;
    std::uint64_t sinceProgress = 0; // request bytes since then
    // The pace the bound reads (see HttpAcceptor) of the part of the
    // request now read, from its beginning (the header: the connection's
    // acceptance, or the first byte of a kept-alive connection's next
    // request; the body: the end of its header).
    Pace pace;
    void partBegins() { pace.begin(std::chrono::steady_clock::now()); }
    // When the connection came (taken from the listening queue, into its
    // place or the waiting room), until its first read that brings bytes:
    // what that read takes (the bytes that waited in its socket, in the
    // room or since its acceptance) counts toward the pace as received at
    // the coming, and a body whose header it completes begins then too. A
    // lead a first burst buys runs from the coming: neither a wait in the
    // room nor bytes sent a moment after connecting buy a fresh one.
    std::chrono::steady_clock::time_point cameAt{};
    std::chrono::steady_clock::time_point paceNow() const { return paceAt(std::chrono::steady_clock::now()); }
    std::chrono::steady_clock::time_point paceAt(std::chrono::steady_clock::time_point at) const
    {
        return cameAt != std::chrono::steady_clock::time_point{} ? cameAt : at;
    }
    // When the bytes of the last read came: the system's stamp of the
    // newest of them (see receiveWithArrival), never before what the part
    // read counted already; the read's time when the system gives none. A
    // loop held elsewhere (a long call, a busy machine) reads a part late:
    // it counts toward the pace when it came.
    std::chrono::steady_clock::time_point readCame{};

    // What few connections need, made the first time one does.
    struct Rare {
        std::string sent;      // a detached connection's answers
        std::string authority; // of a target in absolute form
        // Bytes read and dropped since the last answer that ends the connection.
        std::uint64_t lingered = 0;
        // An exception out of onPostedData, called from within the parser: the
        // caller is answered once the parser has returned (see feed).
        std::exception_ptr sinkFailure;
    };
    std::unique_ptr<Rare> rare_;
    Rare& rare()
    {
        if (!rare_)
            rare_ = std::make_unique<Rare>();
        return *rare_;
    }
    std::uint64_t lingered() const { return rare_ ? rare_->lingered : 0; }
    // Its request is whole and its answer owed: nothing of it is read any
    // more, only what its client sends behind it, or its end.
    bool answerOwed() const { return phase == Phase::Owed && parser && parser->is_done(); }

    void start(HttpServer::Impl* owner, int socket, const HttpServerLimits& l);
    void newRequest(bool keptAlive);
    void pump();
    void feed();
    void headerDone();
    void dispatchRequest();
    void bodyDone();
    void send();
    void answerWritten();
    void refuse(std::string text);
    void close();
    // Closes the connection without its socket, handed to the caller.
    int release();
    // Runs one of the owner's events for the current request: what it
    // throws ends in failed(), never in the caller of this (the read, the
    // turn) whose bookkeeping frees the connection's turn for the others.
    template <class Event>
    void callOwner(Event&& event)
    {
        try {
            event();
        } catch (...) {
            failed(std::current_exception());
        }
    }
    void failed(std::exception_ptr failure);
    void endOfInput();
    bool dropIncoming();
    bool keepEarly();
    bool socketEmpty() const;
    bool clientKeepsAlive() const;
    const char* framingRefused() const;
    void armTimer(int ms);
    void stopTimer();
    void watchReads(bool on);
    void watchWrites(bool on);
    void timedOut();
    void progressed();
    static void sink(void* context, const char* data, std::size_t size);
};

// What the open connections wait for, for the server that owns them: the
// readiness of their sockets, in one epoll set watched by one notifier of
// the loop, and their time limits, in one heap (earliest first) behind one
// timer armed for the earliest. A pass of the loop costs what became ready
// or came due, never what is open: the loop itself watches three
// descriptors whatever the number of connections, and the set gives only
// the sockets that are ready.
//
// The set is level-triggered: a socket that still holds bytes after a
// read that took its part of a turn (or after a request whose answer is
// owed stopped the reading) is given again at the next pass, with no new
// arrival needed. A socket watched for nothing leaves the set (an end or a
// reset would be reported at every pass otherwise). The changes a pass
// makes are given to the set when the loop next looks at the sockets:
// before it waits, after the idle work, or at the next pass's wake-up when
// it looked without waiting. A connection opened, answered and closed
// within a pass and its idle work costs the set nothing.
//
// A connection whose whole request waits across passes for its answer
// (behind other callers' requests, for the owner's idle pass) is watched
// for its reads by the loop's own look instead, a notifier of the loop on
// its socket (LoopWatchedMost of them at most, kept for the next ones):
// entering the loop's list costs no call to the system, where entering the
// set costs one, and its end, a reset or bytes sent behind it are seen at
// each look as the set's would be. Once its request is answered or its body
// read on, it goes to the set (or, closed, nowhere); beyond that number,
// to the set at once: each of them costs every look of the loop.
class ConnectionWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint8_t Reads = 1, Writes = 2;
    // Connections whose reads the loop's own look watches at most (see
    // above): a look costs each some tens of instructions, and the
    // system's poll of its socket.
    static constexpr std::size_t LoopWatchedMost = 32;

    ConnectionWatch()
    {
        readySet_ = ::epoll_create1(EPOLL_CLOEXEC);
        dueTimer_.setSingleShot(true);
        // A time limit is a promise to the client: none passes early. A
        // coarse timer (Qt's default) may fire up to 5 % before its time;
        // a precise one does not, and what is due is read from the clock
        // all the same when it fires.
        dueTimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&dueTimer_, &QTimer::timeout, [this] { serveDue(); });
    }
    ~ConnectionWatch()
    {
        for (HttpConnection::Impl* c : due_)
            c->dueSlot = HttpConnection::Impl::NotDue;
        for (const auto& w : byLoop_)
            if (HttpConnection::Impl* c = find(w->key))
                c->loopSlot = HttpConnection::Impl::NotByLoop;
        byLoop_.clear();
        readyNotifier_.reset();
        if (readySet_ >= 0)
            ::close(readySet_);
    }
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    // The loop watches the set from the server's first listen (the loop
    // may not exist before).
    void start()
    {
        if (readyNotifier_ || readySet_ < 0)
            return;
        readyNotifier_ = std::make_unique<QSocketNotifier>(readySet_, QSocketNotifier::Read);
        QObject::connect(readyNotifier_.get(), &QSocketNotifier::activated, [this] { serveReady(); });
    }
    // Changes wait for the loop's next look (see above) once the loop's
    // passes are followed; until then they are given to the set at once.
    void changesAtLooks() { atLooks_ = true; }

    // A connection's socket, watched for nothing yet.
    void adopt(HttpConnection::Impl& c)
    {
        const auto fd = static_cast<std::size_t>(c.fd);
        if (bySocket_.size() <= fd)
            bySocket_.resize(fd + 1, nullptr);
        bySocket_[fd] = &c;
        c.watchSerial = ++serial_;
        c.wanted = c.watched = 0;
        c.watchChanged = false;
        c.loopSlot = HttpConnection::Impl::NotByLoop;
    }
    void want(HttpConnection::Impl& c, std::uint8_t what, bool on)
    {
        if (c.fd < 0)
            return;
        const std::uint8_t wanted = on ? (c.wanted | what) : (c.wanted & ~what);
        if (wanted == c.wanted)
            return;
        c.wanted = wanted;
        changed(c);
    }
    // Its whole request no longer waits for its answer (answered, or its
    // body read on): a watch of the loop's own look goes to the set.
    void answerUnderWay(HttpConnection::Impl& c)
    {
        if (c.loopSlot != HttpConnection::Impl::NotByLoop)
            changed(c);
    }
    // The connection lets its socket go: closed (which takes it out of the
    // set), or handed on open (`handedOn`: taken out now).
    void forget(HttpConnection::Impl& c, bool handedOn)
    {
        cancel(c);
        if (c.fd < 0)
            return;
        leaveLoop(c); // before its socket closes
        if (handedOn && c.watched != 0 && readySet_ >= 0) {
            ::epoll_ctl(readySet_, EPOLL_CTL_DEL, c.fd, nullptr);
            --watchedCount_;
        } else if (c.watched != 0) {
            --watchedCount_;
        }
        c.wanted = c.watched = 0;
        c.watchChanged = false;
        const auto fd = static_cast<std::size_t>(c.fd);
        if (fd < bySocket_.size() && bySocket_[fd] == &c)
            bySocket_[fd] = nullptr;
    }
    // The loop is about to wait: what the connections want is in the set
    // for its look (after the idle work, which may have answered and
    // closed the connections a pass read: none of them costs the set).
    void passWaits()
    {
        applyChanges();
        lookedWithChanges_ = true;
    }
    // A pass begins: when the last one looked at the sockets without
    // waiting (the loop pumped, or work posted for it), what it changed
    // is given to the set for this one's look.
    void passBegins()
    {
        if (!lookedWithChanges_)
            applyChanges();
        lookedWithChanges_ = false;
    }
    void applyChanges()
    {
        if (changed_.empty())
            return;
        std::swap(changed_, applying_);
        for (const std::uint64_t k : applying_)
            if (HttpConnection::Impl* c = find(k)) {
                c->watchChanged = false;
                apply(*c);
            }
        applying_.clear();
    }

    // Arms the connection's time limit for `due` (armed again if it was).
    void arm(HttpConnection::Impl& c, Clock::time_point due)
    {
        c.due = due;
        if (c.dueSlot == HttpConnection::Impl::NotDue) {
            c.dueSlot = due_.size();
            due_.push_back(&c);
        }
        siftUp(c.dueSlot);
        siftDown(c.dueSlot);
        // The timer fires no later than the earliest: armed again only for
        // an earlier one (one cancelled meanwhile makes it fire for
        // nothing, and it is armed then for the next).
        if (due_.front() == &c && (!dueTimer_.isActive() || due < timerFor_))
            armTimer(Clock::now());
    }
    void cancel(HttpConnection::Impl& c)
    {
        const std::size_t slot = c.dueSlot;
        if (slot == HttpConnection::Impl::NotDue)
            return;
        c.dueSlot = HttpConnection::Impl::NotDue;
        HttpConnection::Impl* last = due_.back();
        due_.pop_back();
        if (slot < due_.size()) {
            due_[slot] = last;
            last->dueSlot = slot;
            siftUp(slot);
            siftDown(last->dueSlot);
        }
    }
    // For tests and diagnostics.
    std::size_t watched() const { return watchedCount_; }
    std::size_t deadlines() const { return due_.size(); }

private:
    void changed(HttpConnection::Impl& c)
    {
        if (!atLooks_) {
            apply(c);
        } else if (!c.watchChanged) {
            c.watchChanged = true;
            changed_.push_back(key(c));
        }
    }
    static std::uint64_t key(const HttpConnection::Impl& c)
    {
        return (std::uint64_t{c.watchSerial} << 32) | static_cast<std::uint32_t>(c.fd);
    }
    HttpConnection::Impl* find(std::uint64_t k) const
    {
        const auto fd = static_cast<std::size_t>(k & 0xffffffffu);
        HttpConnection::Impl* c = fd < bySocket_.size() ? bySocket_[fd] : nullptr;
        return c && c->watchSerial == static_cast<std::uint32_t>(k >> 32) ? c : nullptr;
    }
    void apply(HttpConnection::Impl& c)
    {
        if (readySet_ < 0 || c.fd < 0)
            return;
        // Outside the set, its reads alone wanted while its whole request
        // waits for its answer: the loop's own look, while it has room.
        if (c.watched == 0 && c.wanted == Reads && c.answerOwed() &&
            (c.loopSlot != HttpConnection::Impl::NotByLoop || loopWatched_ < LoopWatchedMost)) {
            watchByLoop(c);
            return;
        }
        leaveLoop(c);
        if (c.wanted == c.watched)
            return;
        epoll_event e{};
        e.events = ((c.wanted & Reads) ? static_cast<std::uint32_t>(EPOLLIN) : 0u) |
                   ((c.wanted & Writes) ? static_cast<std::uint32_t>(EPOLLOUT) : 0u);
        e.data.u64 = key(c);
        int op = c.watched == 0 ? EPOLL_CTL_ADD : c.wanted == 0 ? EPOLL_CTL_DEL : EPOLL_CTL_MOD;
        int done = ::epoll_ctl(readySet_, op, c.fd, &e);
        // The number of a socket closed while in the set, whose file some
        // other process still holds (a child between its fork and its
        // exec), may be in it still under the same number: changed then.
        if (done != 0 && op == EPOLL_CTL_ADD && errno == EEXIST)
            done = ::epoll_ctl(readySet_, op = EPOLL_CTL_MOD, c.fd, &e);
        if (done != 0 && op != EPOLL_CTL_DEL)
            return; // left as it was: asked again at the next change
        if (c.watched == 0)
            ++watchedCount_;
        else if (c.wanted == 0)
            --watchedCount_;
        c.watched = c.wanted;
    }
    void watchByLoop(HttpConnection::Impl& c)
    {
        if (c.loopSlot != HttpConnection::Impl::NotByLoop)
            return;
        std::uint32_t slot;
        if (!freeByLoop_.empty()) {
            slot = freeByLoop_.back();
            freeByLoop_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(byLoop_.size());
            byLoop_.push_back(std::make_unique<LoopWatch>());
            LoopWatch* w = byLoop_.back().get();
            QObject::connect(&w->notifier, &QSocketNotifier::activated, [this, w] { serveByLoop(*w); });
        }
        LoopWatch& w = *byLoop_[slot];
        w.key = key(c);
        w.notifier.setSocket(c.fd);
        w.notifier.setEnabled(true);
        c.loopSlot = slot;
        ++loopWatched_;
    }
    void leaveLoop(HttpConnection::Impl& c)
    {
        if (c.loopSlot == HttpConnection::Impl::NotByLoop)
            return;
        LoopWatch& w = *byLoop_[c.loopSlot];
        w.notifier.setEnabled(false);
        w.key = 0;
        freeByLoop_.push_back(c.loopSlot);
        c.loopSlot = HttpConnection::Impl::NotByLoop;
        --loopWatched_;
    }
    // The loop's look reports a socket it watches: served as the set's
    // report would be.
    struct LoopWatch;
    void serveByLoop(LoopWatch& w);
    void serveReady();
    void serveDue();
    void armTimer(Clock::time_point now)
    {
        timerFor_ = due_.front()->due;
        const auto wait = timerFor_ > now ? std::chrono::ceil<std::chrono::milliseconds>(timerFor_ - now)
                                          : std::chrono::milliseconds(0);
        dueTimer_.start(static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), INT_MAX)));
    }
    bool before(std::size_t a, std::size_t b) const { return due_[a]->due < due_[b]->due; }
    void place(std::size_t slot, HttpConnection::Impl* c)
    {
        due_[slot] = c;
        c->dueSlot = slot;
    }
    void siftUp(std::size_t slot)
    {
        while (slot > 0) {
            const std::size_t parent = (slot - 1) / 2;
            if (!before(slot, parent))
                return;
            HttpConnection::Impl* c = due_[slot];
            place(slot, due_[parent]);
            place(parent, c);
            slot = parent;
        }
    }
    void siftDown(std::size_t slot)
    {
        for (;;) {
            std::size_t first = slot;
            for (const std::size_t child : {2 * slot + 1, 2 * slot + 2})
                if (child < due_.size() && before(child, first))
                    first = child;
            if (first == slot)
                return;
            HttpConnection::Impl* c = due_[slot];
            place(slot, due_[first]);
            place(first, c);
            slot = first;
        }
    }

    int readySet_ = -1;
    std::unique_ptr<QSocketNotifier> readyNotifier_;
    // What the set reports in one look: room for every watched socket
    // (a look within a look, from a nested loop, reports into its own).
    std::vector<epoll_event> ready_;
    bool serving_ = false;
    // The connection of each descriptor (by its number), for what the set
    // reports.
    std::vector<HttpConnection::Impl*> bySocket_;
    std::vector<std::uint64_t> changed_, applying_; // connections whose wants changed
    std::uint32_t serial_ = 0;
    std::size_t watchedCount_ = 0;
    // The notifiers of the loop's own look (see above), each watching one
    // connection's socket for its reads (`key`), or none (in freeByLoop_).
    struct LoopWatch {
        QSocketNotifier notifier{QSocketNotifier::Read};
        std::uint64_t key = 0;
    };
    std::vector<std::unique_ptr<LoopWatch>> byLoop_;
    std::vector<std::uint32_t> freeByLoop_;
    std::size_t loopWatched_ = 0;
    bool atLooks_ = false;
    bool lookedWithChanges_ = false; // the last pass waited, its changes given to the set
    // The time limits, earliest first, and the one timer armed for the
    // earliest (at timerFor_).
    std::vector<HttpConnection::Impl*> due_;
    QTimer dueTimer_;
    Clock::time_point timerFor_;
};

// The open connections in the order they were accepted, which the
// admission policy reads by rank (the oldest first, ties broken in that
// order). Each connection knows its slot: a close empties it at once,
// whatever the number open, and the gaps are closed up, the order kept,
// when a rank is asked (the policy's walks over every place) or once they
// are half the slots; the gaps at the end go at once.
class OpenConnections {
public:
    void add(std::shared_ptr<HttpConnection> c)
    {
        c->d->openSlot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(std::move(c));
    }
    // Whether `c` was open (the caller keeps its own reference).
    bool remove(HttpConnection* c)
    {
        const std::size_t slot = c->d->openSlot;
        if (slot >= slots_.size() || slots_[slot].get() != c)
            return false;
        slots_[slot].reset();
        ++gaps_;
        while (!slots_.empty() && !slots_.back()) {
            slots_.pop_back();
            --gaps_;
        }
        if (gaps_ > 16 && 2 * gaps_ > slots_.size())
            closeGaps();
        return true;
    }
    std::size_t size() const { return slots_.size() - gaps_; }
    const std::shared_ptr<HttpConnection>& at(std::size_t rank) const
    {
        if (gaps_ > 0)
            closeGaps();
        return slots_[rank];
    }
    // The open connections, in their order.
    std::vector<std::shared_ptr<HttpConnection>> all() const
    {
        if (gaps_ > 0)
            closeGaps();
        return slots_;
    }
    void clear()
    {
        slots_.clear();
        gaps_ = 0;
    }

private:
    void closeGaps() const
    {
        std::size_t to = 0;
        for (std::size_t from = 0; from < slots_.size(); ++from)
            if (slots_[from]) {
                slots_[from]->d->openSlot = static_cast<std::uint32_t>(to);
                if (to != from)
                    slots_[to] = std::move(slots_[from]);
                ++to;
            }
        slots_.resize(to);
        gaps_ = 0;
    }
    mutable std::vector<std::shared_ptr<HttpConnection>> slots_;
    mutable std::size_t gaps_ = 0;
};

struct HttpServer::Impl final : HttpAcceptorHost {
    HttpServer* self = nullptr;
    std::uint16_t listeningPort = 0;
    // The connections' readiness and time limits (see ConnectionWatch).
    ConnectionWatch watch;
    OpenConnections connections;
    std::function<std::shared_ptr<HttpConnection>()> factory;
    HttpServerLimits limits;
    std::string error;
    bool listening = false;
    bool requestsHeld = false; // see setRequestsHeld
    int backlog = 0;
    // The loop's looks at the sockets: when it last began to wait for them
    // (lookAsked), and the last such wait whose events have all been
    // handled (lastLook): bytes that came to a watched socket before then
    // have been read.
    std::chrono::steady_clock::time_point lookAsked, lastLook;
    // Memory of sent bodies for the next answers (see answerBuffer).
    std::vector<std::string> spareBodies;
    std::size_t spareBytes = 0; // their capacities
    QTimer spareRelease;
    std::chrono::steady_clock::time_point lastKept;
    // Requests shared out between the peers' addresses: an address has at
    // most RequestsPerTurn requests taken up (handed to the owner) in one
    // turn; the others wait, in their order of arrival, for the next turns,
    // one of each address per turn. A turn is a pass of the event loop
    // (from its wake-up); while requests wait, it ends when `turn` (due at
    // once) fires, in the same pass, after the sockets.
    struct Served {
        std::string peer;
        unsigned requests = 0;
        std::size_t bytes = 0; // of answers
    };
    std::vector<Served> servedThisTurn;
    // The bytes of the answers to GET requests in this turn, all addresses
    // together.
    Served documents;
    std::vector<std::weak_ptr<HttpConnection>> queued;
    QTimer turn;
    bool watchingPasses = false;
    // The peer addresses of the open sockets, with how many each: while
    // there is one, nobody else is owed a turn and none is counted. Found
    // by their bytes, whatever the number of addresses open.
    std::unordered_map<std::string, unsigned> addresses;
    // Kept-alive connections holding the start of their next request, read
    // while the answer before it was owed: read on at the next pass (not
    // from within the owner's call that sent the answer).
    std::vector<std::weak_ptr<HttpConnection>> resumed;
    QTimer resume;
    // Takes the connections of the listening queue (declared last: its
    // signals reach the fields above).
    HttpAcceptor acceptor{*this, limits};

    Impl()
    {
        spareRelease.setSingleShot(true);
        QObject::connect(&spareRelease, &QTimer::timeout, [this] { releaseSpareBodies(); });
        turn.setSingleShot(true);
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [this] { nextTurn(); });
        resume.setSingleShot(true);
        resume.setInterval(0);
        QObject::connect(&resume, &QTimer::timeout, [this] { resumeEarly(); });
    }
    void keepBody(std::string&& body);
    std::string takeBody();
    bool takeTurn(const std::string& peer);
    Served& served(const std::string& peer);
    Served* servedNow(const std::string& peer)
    {
        for (Served& s : servedThisTurn)
            if (s.peer == peer)
                return &s;
        return nullptr;
    }
    void nextTurn();
    void newTurn()
    {
        servedThisTurn.clear();
        documents.bytes = 0;
    }
    void join(const std::string& peer) { ++addresses[peer]; }
    void leave(const std::string& peer)
    {
        if (const auto it = addresses.find(peer); it != addresses.end() && --it->second == 0)
            addresses.erase(it);
    }
    bool severalAddresses() const { return addresses.size() > 1; }
    void resumeEarly();
    void releaseSpareBodies();
    // What the acceptor asks.
    std::size_t openConnections() const override { return connections.size(); }
    Place place(std::size_t index) const override;
    Place placeAsRead(std::size_t index) const override;
    bool comesFree(std::size_t index) const override;
    void countUnread(const HttpConnection::Impl& c, Place& p) const;
    int takeOut(std::size_t index) override { return connections.at(index)->d->release(); }
    void turnedAway(HttpServer::TurnedAway why, std::uint64_t count, bool ended) override
    {
        if (self->onTurnedAway)
            self->onTurnedAway(why, count, ended);
    }
    std::shared_ptr<HttpConnection> adopt(int fd, const sockaddr_storage& peer,
                                          std::chrono::steady_clock::time_point waitedSince, bool paced) override;
    void read(HttpConnection& connection) override { connection.d->pump(); }
    void stopListening(const std::vector<int>& busy = {}, const std::vector<int>& answered = {});
    void remove(HttpConnection* c)
    {
        if (connections.remove(c))
            acceptor.placeCameFree();
    }
};

HttpConnection::HttpConnection() : d(std::make_unique<Impl>())
{
    // glibc's heap serves blocks of up to 1,032 bytes (on 64 bits) from its
    // per-thread cache; a larger one, made and freed once a connection,
    // costs its bins' work at every call (see the members' comments).
    static_assert(sizeof(void*) != 8 || sizeof(Impl) <= 1032, "the connection's state outgrew the heap's cache");
    d->self = this;
}

HttpConnection::~HttpConnection()
{
    if (d->server)
        d->server->watch.forget(*d, false);
    if (d->fd >= 0) {
        ::close(d->fd);
        d->fd = -1;
    }
}

void ConnectionWatch::serveReady()
{
    // Each socket reported ready is served as the loop's own look would
    // serve it: read while its reads are watched, given more of its answer
    // while its writes are. What a look reports is taken whole (room for
    // every watched socket), so that the pass that follows a look has
    // served what that look saw.
    epoll_event nested[64];
    epoll_event* batch = nested;
    std::size_t room = std::size(nested);
    const bool outer = !serving_;
    if (outer) {
        if (ready_.size() < std::max<std::size_t>(64, watchedCount_))
            ready_.resize(std::max<std::size_t>(64, watchedCount_));
        batch = ready_.data();
        room = ready_.size();
    }
    int n;
    do
        n = ::epoll_wait(readySet_, batch, static_cast<int>(std::min<std::size_t>(room, INT_MAX)), 0);
    while (n < 0 && errno == EINTR);
    serving_ = true;
    for (int i = 0; i < n; ++i) {
        const std::uint64_t k = batch[i].data.u64;
        const std::uint32_t events = batch[i].events;
        HttpConnection::Impl* c = find(k); // closed meanwhile: none
        if (!c)
            continue;
        auto keep = c->self->shared_from_this();
        if ((c->wanted & Reads) && (events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
            c->pump();
        if ((c = find(k)) && (c->wanted & Writes) && (events & (EPOLLOUT | EPOLLHUP | EPOLLERR)))
            c->send();
    }
    if (outer)
        serving_ = false;
}

void ConnectionWatch::serveByLoop(LoopWatch& w)
{
    HttpConnection::Impl* c = find(w.key);
    if (!c)
        return;
    auto keep = c->self->shared_from_this();
    if (c->wanted & Reads)
        c->pump();
}

void ConnectionWatch::serveDue()
{
    // What is due by the clock now, earliest first; none before its time.
    const auto now = Clock::now();
    while (!due_.empty() && due_.front()->due <= now) {
        HttpConnection::Impl& c = *due_.front();
        cancel(c);
        auto keep = c.self->shared_from_this();
        if (c.detached)
            c.close();
        else
            c.timedOut();
    }
    if (!due_.empty())
        armTimer(Clock::now());
}

void HttpConnection::Impl::start(HttpServer::Impl* owner, int socket, const HttpServerLimits& l)
{
    server = owner;
    fd = socket;
    limits = l;
    server->watch.adopt(*this);
    watchReads(true);
    newRequest(false);
}

void HttpConnection::Impl::newRequest(bool keptAlive)
{
    parser.emplace();
    parser->eager(false);
    parser->header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(limits.headerBytes, UINT32_MAX)));
    parser->body_limit(limits.bodyBytes);
    parser->sink = &Impl::sink;
    parser->context = this;
    method.clear();
    target.clear();
    path.clear();
    if (rare_)
        rare_->authority.clear();
    headers.clear();
    contentLength.reset();
    chunked = false;
    bodyRead = 0;
    bodyMode = Body::Discard;
    surplus = false;
    yielded = false;
    phase = Phase::Header;
    ++requests;
    awaitingFirstByte = keptAlive;
    progressed();
    partBegins();
    armTimer(keptAlive ? limits.keepAliveTimeoutMs : limits.headerTimeoutMs);
}

void HttpConnection::Impl::timedOut()
{
    // A kept-alive connection whose next request did not begin in time
    // closes, unless that request waits unread in its socket (the loop has
    // not looked yet): it came in time, and is read. One whose header is
    // not whole within its deadline (nothing of it came, or a part) is
    // told so, "408 Request Timeout", then the lingering close; unless the
    // rest of it, or the whole of it, waits in its socket: it came in time,
    // the loop had not read it yet (busy elsewhere, or pumped with the
    // sockets left out), and it is read now and served when whole. A body
    // that stops is told so too, "408 Request Timeout" (the same reading
    // of what waits first); once the server stopped listening (the data
    // server lost, a body read on to be answered), "503 Service
    // Unavailable", as the stop tells a body not whole: no request
    // accepted is closed without an answer because its body stopped. Any
    // other time limit (an answer its client does not take, a lingering
    // close) just closes.
    if (phase == Phase::Header && awaitingFirstByte && held() == 0 && fd >= 0 && !socketEmpty()) {
        awaitingFirstByte = false;
        armTimer(limits.headerTimeoutMs);
        partBegins();
        pump();
        return;
    }
    if (phase == Phase::Header && !awaitingFirstByte && fd >= 0 && server) {
        if (!feeding && !socketEmpty()) {
            auto keep = self->shared_from_this();
            const std::uint64_t request = requests;
            pump();
            if (phase != Phase::Header || fd < 0 || requests != request)
                return; // its header was whole: served (or refused) as any
        }
        server->acceptor.timedOut();
        refuse(plainAnswer("HTTP/1.1", "408 Request Timeout", "text/plain", "408 Request Timeout"));
        return;
    }
    if (phase == Phase::Body && fd >= 0 && server) {
        if (!feeding && !socketEmpty()) {
            // What came in time and moves it (its time limit armed again),
            // or makes it whole, keeps it.
            auto keep = self->shared_from_this();
            const auto before = due;
            pump();
            if (phase != Phase::Body || fd < 0 || due != before)
                return;
        }
        if (!server->listening)
            refuse(plainAnswer("HTTP/1.1", "503 Service Unavailable", "text/plain", "503 Service Unavailable"));
        else
            refuse(plainAnswer(minor == 0 ? "HTTP/1.0" : "HTTP/1.1", "408 Request Timeout", "text/plain",
                               "408 Request Timeout"));
        return;
    }
    close();
}

void HttpConnection::Impl::progressed()
{
    sinceProgress = 0;
    progressAt = std::chrono::steady_clock::now();
}

void HttpConnection::Impl::armTimer(int ms)
{
    if (ms > 0 && server)
        server->watch.arm(*this, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
    else
        stopTimer();
}

void HttpConnection::Impl::stopTimer()
{
    if (server)
        server->watch.cancel(*this);
}

void HttpConnection::Impl::watchReads(bool on)
{
    if (server && fd >= 0)
        server->watch.want(*this, ConnectionWatch::Reads, on);
}

void HttpConnection::Impl::watchWrites(bool on)
{
    if (server && fd >= 0)
        server->watch.want(*this, ConnectionWatch::Writes, on);
}

void HttpConnection::Impl::sink(void* context, const char* data, std::size_t size)
{
    auto* impl = static_cast<Impl*>(context);
    impl->bodyRead += size;
    if (impl->bodyMode == Body::Deliver && impl->server && impl->server->self->onPostedData) {
        try {
            impl->server->self->onPostedData(*impl->self, data, size);
        } catch (...) {
            // Nothing more goes to the owner; the parser is left to return
            // before the connection is answered.
            impl->bodyMode = Body::Discard;
            impl->rare().sinkFailure = std::current_exception();
        }
    }
}

bool HttpConnection::Impl::dropIncoming()
{
    // Read out and dropped: a part per turn (others wait for the thread),
    // LingerBytes in all; then the connection closes.
    char scratch[16 * 1024];
    std::size_t budget = ReadBytesPerTurn;
    while (budget > 0) {
        const ssize_t n = ::recv(fd, scratch, std::min(sizeof scratch, budget), 0);
        if (n > 0) {
            surplus = true;
            budget -= static_cast<std::size_t>(n);
            if ((rare().lingered += static_cast<std::uint64_t>(n)) >= LingerBytes)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        inputEnded = inputEnded || n == 0;
        if (phase == Phase::Sending) {
            // The client sent all it had to: the answer still goes.
            watchReads(false);
            return true;
        }
        close(); // the peer closed or reset: the normal end after an answer
        return false;
    }
    if (lingered() < LingerBytes)
        return true; // the rest at the next turns
    if (phase == Phase::Sending) {
        watchReads(false); // the answer first; its end reads on
        return true;
    }
    close();
    return false;
}

bool HttpConnection::Impl::socketEmpty() const
{
    if (fd < 0)
        return true;
    char c = 0;
    const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EINTR);
}

bool HttpConnection::Impl::clientKeepsAlive() const
{
    // The tokens of every Connection header: "close" ends the connection
    // after this answer; HTTP/1.0 keeps it only when asked ("keep-alive").
    bool close = false, keep = false;
    for (const auto& [name, value] : headers) {
        if (!sameName(name, "Connection"))
            continue;
        std::string_view rest(value);
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string token = trimmed(rest.substr(0, comma));
            close = close || sameName(token, "close");
            keep = keep || sameName(token, "keep-alive");
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return !close && (minor == 1 || keep);
}

const char* HttpConnection::Impl::framingRefused() const
{
    // RFC 9112 3.2: an HTTP/1.1 request names its host, and no request
    // names two (which one the request is for would be a guess).
    const auto hosts = std::count_if(headers.begin(), headers.end(),
                                     [](const auto& h) { return sameName(h.first, "Host"); });
    if (hosts > 1 || (hosts == 0 && minor == 1))
        return "400 Bad Request";
    // Nor one whose value is no host (3.2, RFC 3986 3.2.2).
    for (const auto& [name, value] : headers)
        if (sameName(name, "Host") && !validHost(value))
            return "400 Bad Request";
    // Transfer codings, every Transfer-Encoding field in its order: this
    // server decodes none but chunked, alone. A body of any other is not
    // read (its length would be a guess, and a client or a proxy in front
    // that reads the body by its coding would take what follows it for the
    // next request, where this server would run what the body hides): 400
    // when chunked does not end the list, as RFC 9112 6.3 asks, 501 for a
    // coding not implemented (6.1), 400 in an HTTP/1.0 request, which has
    // no transfer coding at all (6.1). Each closes the connection.
    std::vector<std::string> codings;
    bool named = false;
    for (const auto& [name, value] : headers) {
        if (!sameName(name, "Transfer-Encoding"))
            continue;
        named = true;
        std::string_view rest(value);
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            std::string token = trimmed(rest.substr(0, comma));
            if (!token.empty())
                codings.push_back(std::move(token));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    if (!named)
        return nullptr;
    if (minor == 0 || codings.empty() || !sameName(codings.back(), "chunked"))
        return "400 Bad Request";
    return codings.size() == 1 ? nullptr : "501 Unimplemented";
}

bool HttpConnection::Impl::keepEarly()
{
    // A client may send its next request without waiting for this answer:
    // its bytes are kept for when this answer leaves the connection open,
    // up to EarlyBytes (the rest waits in the socket, unread, until then).
    // An answer that ends the connection will drop them: read out instead.
    if (phase == Phase::Sending && !keepAlive)
        return dropIncoming();
    if (held() < holdBytes() && inputStart > 0)
        dropParsed();
    while (held() < holdBytes()) {
        char scratch[16 * 1024];
        const ssize_t n = ::recv(fd, scratch, std::min(sizeof scratch, holdBytes() - held()), 0);
        if (n > 0) {
            surplus = true;
            input.append(scratch, static_cast<std::size_t>(n));
            peakInput = std::max(peakInput, input.size());
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            readEmptied(true);
            return true;
        }
        if (n == 0) {
            endOfInput(); // its answers are still owed
            return phase != Phase::Closed;
        }
        close(); // the connection was reset: nobody reads an answer
        return false;
    }
    seenEmpty = false;
    watchReads(false); // until the answer has gone
    return true;
}

void HttpConnection::Impl::pump()
{
    if (feeding) {
        seenEmpty = false; // bytes came that the running feed loop has not read
        return;            // it picks them up when it returns
    }
    if (fd < 0) {
        if (detached) {
            auto keep = self->shared_from_this();
            feeding = true;
            feed();
            feeding = false;
        }
        return;
    }
    auto keep = self->shared_from_this();
    feeding = true;
    bool more = true; // the socket may hold bytes not read yet
    // A large body is read over several turns of the loop, ReadBytesPerTurn
    // at a time (its socket is reported again while bytes wait): the
    // other connections are served in between.
    std::size_t budget = ReadBytesPerTurn;
    bool brought = false; // bytes read (the first ones count at cameAt)
    while (fd >= 0 && phase != Phase::Closed && !yielded) {
        if (phase == Phase::Header || phase == Phase::Body) {
            // What is held goes to the parser first; the socket is read
            // only for what the parser lacks, up to EarlyBytes held.
            const Phase was = phase;
            const std::size_t had = held();
            feed();
            if (phase != was || held() != had)
                continue;
            if (!more || budget == 0)
                break; // waiting for more bytes, or the next turn
            if (inputStart > 0)
                dropParsed(); // the rest of a header, never more than the header limit
            const std::size_t room = std::min(ChunkBytes, holdBytes() - std::min(holdBytes(), held()));
            if (room == 0)
                break;
            // Read through one buffer of the thread, so that a request
            // costs neither a large allocation nor the clearing of one;
            // the input keeps only what arrived.
            thread_local char chunk[ChunkBytes];
            std::chrono::steady_clock::time_point came;
            const ssize_t got = receiveWithArrival(fd, chunk, room, 0, std::chrono::steady_clock::now(), came);
            if (got > 0) {
                const auto n = static_cast<std::size_t>(got);
                more = n == room; // a short read emptied the socket
                readEmptied(!more);
                budget -= std::min(budget, n);
                input.append(chunk, n);
                peakInput = std::max(peakInput, input.size());
                // The next request on a kept-alive connection has begun:
                // its header has the same deadline as a first one.
                if (phase == Phase::Header && awaitingFirstByte) {
                    awaitingFirstByte = false;
                    armTimer(limits.headerTimeoutMs);
                    partBegins();
                }
                readCame = std::max(came, pace.lastAt());
                pace.received(n, paceAt(readCame), readCame);
                brought = true;
                // A body keeps its connection only while it moves: at
                // least ProgressBytes per time-out (a trickle does not
                // count).
                if (phase == Phase::Body) {
                    sinceArmed += n;
                    if (sinceArmed >= ProgressBytes) {
                        sinceArmed = 0;
                        armTimer(limits.readTimeoutMs);
                    }
                }
                sinceProgress += n;
                if (sinceProgress >= ProgressBytes)
                    progressed();
            } else if (got == 0) {
                endOfInput();
                break;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                close(); // the connection was reset: nobody reads an answer
                break;
            } else {
                more = errno == EINTR;
                readEmptied(!more);
            }
        } else {
            if (more && (phase == Phase::Owed || phase == Phase::Sending)) // not emptied by this call's own read
                keepEarly();
            else if (more && phase == Phase::Draining)
                dropIncoming();
            break;
        }
    }
    feeding = false;
    if (brought)
        cameAt = {};
}

void HttpConnection::Impl::feed()
{
    while ((phase == Phase::Header || phase == Phase::Body) && !yielded) {
        if (phase == Phase::Body && parser->is_done()) {
            bodyDone(); // an answer sent at once with keep-alive reads on
            continue;
        }
        if (held() == 0)
            return;
        boost::system::error_code ec;
        const std::size_t n = parser->put(boost::asio::const_buffer(input.data() + inputStart, held()), ec);
        inputStart += n;
        if (inputStart == input.size())
            clearInput();
        if (rare_ && rare_->sinkFailure) {
            failed(std::exchange(rare_->sinkFailure, nullptr));
            return;
        }
        if (ec == http::error::need_more) {
            if (n == 0)
                return;
            continue;
        }
        if (ec) {
            if (ec == http::error::body_limit)
                refuse(plainAnswer(parser->version == 10 ? "HTTP/1.0" : "HTTP/1.1",
                                   "413 Request Entity Too Large",
                                   "text/plain", "413 Request Entity Too Large"));
            else
                refuse(plainAnswer("HTTP/1.1", "400 Bad Request", "text/plain", "400 Bad Request"));
            return;
        }
        if (phase == Phase::Header && parser->is_header_done())
            headerDone();
        else if (n == 0)
            return;
    }
}

void HttpConnection::Impl::headerDone()
{
    method = std::move(parser->method);
    target = std::move(parser->target);
    // A target in absolute form reaches what its path does in origin form.
    std::string_view authority;
    originOrAbsolute = splitTarget(target, path, authority);
    if (!authority.empty())
        rare().authority = authority;
    if (!originOrAbsolute)
        path = target.substr(0, target.find('?'));
    minor = parser->version == 10 ? 0 : 1; // the parser takes 1.0 and 1.1 only
    headers = std::move(parser->fields);
    if (auto len = parser->content_length())
        contentLength = *len;
    chunked = parser->chunked();
    stopTimer();
    phase = Phase::Owed;
    progressed(); // a body that follows starts from here
    pace.begin(paceNow());
    // What of the body came with the header (in the same read) counts
    // toward the body's pace as what comes after.
    pace.received(contentLength ? std::min<std::uint64_t>(held(), *contentLength) : held(), paceNow(), readCame);

    // Two sets of credentials leave it open which one the request stands
    // on: refused as malformed, as the parser refuses two lengths.
    if (std::count_if(headers.begin(), headers.end(),
                      [](const auto& h) { return sameName(h.first, "Authorization"); }) > 1) {
        refuse(plainAnswer("HTTP/1.1", "400 Bad Request", "text/plain", "400 Bad Request"));
        return;
    }
    const std::string version = minor == 0 ? "HTTP/1.0" : "HTTP/1.1";
    const auto unimplemented = [&version] {
        return version + " 501 Unimplemented\r\nContent-Type: text/plain\r\nContent-Length: 17\r\n"
                         "Connection: close\r\n\r\n501 Unimplemented";
    };
    if (const char* status = framingRefused()) {
        refuse(std::string_view(status).starts_with("501") ? unimplemented()
                                                            : plainAnswer(version, status, "text/plain", status));
        return;
    }
    if (method != "GET" && method != "POST") {
        refuse(unimplemented());
        return;
    }
    if (path.find("..") != std::string::npos || path.rfind("\\.", 0) == 0 || path.rfind("\\/", 0) == 0 ||
        path.rfind("\\\\", 0) == 0) {
        const std::string page = "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY><H1>404 Not Found</H1>"
                                 "The requested URL was not found on this server.<P></BODY></HTML>\r\n";
        refuse("HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " +
               std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
        return;
    }
    // An authority alone or "*" (the forms of CONNECT and OPTIONS), or an
    // absolute form whose scheme or authority is not an http URI's.
    if (!originOrAbsolute) {
        refuse(plainAnswer(version, "400 Bad Request", "text/plain", "400 Bad Request"));
        return;
    }
    if (!server)
        return;
    if (fd >= 0 && !server->takeTurn(peerKey)) {
        // Its address had its turn: the request waits, unread beyond its
        // header, for the next one.
        phase = Phase::Queued;
        seenEmpty = false;
        watchReads(false);
        server->queued.push_back(self->weak_from_this());
        if (!server->turn.isActive())
            server->turn.start();
        return;
    }
    dispatchRequest();
}

void HttpConnection::Impl::dispatchRequest()
{
    if (!server)
        return;
    auto& events = *server->self;
    if (method == "GET") {
        if (events.onGetDocument)
            callOwner([&] { events.onGetDocument(*self); });
    } else if (events.onPostDocument) {
        callOwner([&] { events.onPostDocument(*self); });
    }
}

void HttpConnection::Impl::bodyDone()
{
    // Bytes beyond the declared length are the next request's: kept.
    surplus = surplus || held() > 0;
    phase = Phase::Owed;
    stopTimer();
    if (server && server->self->onPostedDataComplete)
        callOwner([&] { server->self->onPostedDataComplete(*self); });
}

void HttpConnection::Impl::failed(std::exception_ptr failure)
{
    // The owner may have dropped its last reference to the connection.
    auto keep = self->shared_from_this();
    try {
        switch (phase) {
        case Phase::Owed:
        case Phase::Body:
            // Nothing of an answer has gone: the caller is told, and the
            // connection ends (the owner's state for it is not to be
            // trusted with the next request).
            refuse(plainAnswer(minor == 0 ? "HTTP/1.0" : "HTTP/1.1", "500 Internal Server Error", "text/plain",
                               "500 Internal Server Error"));
            break;
        case Phase::Sending:
            keepAlive = false; // the answer goes out whole, then the end
            break;
        case Phase::Header:
        case Phase::Queued:
            close(); // answered and kept alive: no next request
            break;
        case Phase::Idle:
        case Phase::Draining:
        case Phase::Closed:
            break;
        }
    } catch (...) {
        close(); // not even the refusal could be made: at least the end
    }
    MessageLoop::handleException(failure);
}

void HttpConnection::Impl::refuse(std::string text)
{
    self->sendAnswer(std::move(text), false);
}

void HttpConnection::Impl::answerWritten()
{
    if (!inputEnded)
        watchReads(true); // stopped when the early bytes filled up
    if (keepAlive) {
        // Bytes that came while the answer was owed begin the next request:
        // read on from them, in their order, at the next pass (the owner
        // may still be in the call that sent this answer) or by the read
        // under way. While others are connected, a connection's next
        // request waits for the next pass whatever it holds: a client
        // sending its requests back to back takes a turn like any other.
        newRequest(true);
        // A client that has sent all it will and whose requests are all
        // answered: nothing more can come.
        if (inputEnded && held() == 0) {
            close();
            return;
        }
        // The next answers on the connection go out as they are written: a
        // client that sent its requests back to back, and acknowledges late
        // what it reads, does not get them in bursts.
        if (fd >= 0 && !noDelay) {
            const int on = 1;
            noDelay = ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
        }
        const bool others = fd >= 0 && server && server->connections.size() > 1;
        if (held() > 0 || (feeding && others)) {
            if (held() > 0) {
                awaitingFirstByte = false;
                armTimer(limits.headerTimeoutMs);
            }
            if (server && (!feeding || others)) {
                yielded = feeding;
                if (yielded) {
                    seenEmpty = false;
                    watchReads(false); // until its turn
                }
                server->resumed.push_back(self->weak_from_this());
                if (!server->resume.isActive())
                    server->resume.start();
            }
        }
        return;
    }
    // Any other answer ends the connection: what came after the request is
    // dropped.
    surplus = surplus || held() > 0;
    clearInput();
    // The connection closes now when nothing of the client waits unread:
    // it sent its whole request and nothing more (its end follows the
    // answer). Otherwise its sending side is shut down and what still
    // arrives is read and dropped for a while, so that closing does not
    // reset the connection (which discards the answer) before the client
    // has read it.
    // Seen empty since the read that emptied it, or since the loop's last
    // look at it, whichever came last.
    const bool emptyNow = seenEmpty && server &&
                          std::chrono::steady_clock::now() - std::max(seenEmptyAt, server->lastLook) <
                              std::chrono::milliseconds(limits.emptyReadMs);
    if (inputEnded || (parser && parser->is_done() && !surplus && (emptyNow || socketEmpty()))) {
        close();
        return;
    }
    phase = Phase::Draining;
    progressed();
    if (lingered() >= LingerBytes) {
        close();
        return;
    }
    if (fd >= 0)
        ::shutdown(fd, SHUT_WR);
    armTimer(limits.lingerMs > 0 ? limits.lingerMs : 1);
    // Its place may go to a caller waiting for one (see makeRoom).
    if (server)
        server->acceptor.placeCameFree();
}

void HttpConnection::Impl::endOfInput()
{
    // The client's end of data is not the end of the connection: a client
    // may shut its sending side down once its requests are sent, and wait
    // for their answers. What it sent in full is answered (the answers go
    // out whole), then the connection closes. A request cut short can
    // never be completed: a client that still reads is told so (the
    // parser reports the message as partial); one that had sent nothing
    // of a next request just sees the connection end.
    inputEnded = true;
    watchReads(false); // the end would be signalled again and again
    switch (phase) {
    case Phase::Idle:
    case Phase::Header:
    case Phase::Body:
        if (phase == Phase::Body || held() > 0 || (parser && parser->got_some()))
            refuse(plainAnswer(phase == Phase::Body && minor == 0 ? "HTTP/1.0" : "HTTP/1.1", "400 Bad Request",
                               "text/plain", "400 Bad Request"));
        else
            close();
        break;
    case Phase::Draining:
        close();
        break;
    case Phase::Queued:
    case Phase::Owed:
    case Phase::Sending:
    case Phase::Closed:
        break; // the answer goes out, then the connection closes
    }
}

void HttpConnection::Impl::close()
{
    if (phase == Phase::Closed)
        return;
    phase = Phase::Closed;
    stopTimer();
    auto keep = self->shared_from_this();
    if (fd >= 0) {
        if (server) {
            server->watch.forget(*this, false);
            if (counted)
                server->leave(peerKey);
            counted = false;
        }
        ::close(fd);
        fd = -1;
    }
    head.clear();
    head.shrink_to_fit();
    sharedBody.reset();
    if (server)
        server->keepBody(std::move(body));
    body = std::string();
    clearInput();
    input.shrink_to_fit();
    parser.reset();
    if (server)
        server->remove(self);
    server = nullptr;
}

int HttpConnection::Impl::release()
{
    if (!server || fd < 0) {
        close();
        return -1;
    }
    server->watch.forget(*this, true);
    const int socket = std::exchange(fd, -1);
    if (counted)
        server->leave(peerKey);
    counted = false;
    close();
    return socket;
}

const std::string& HttpConnection::method() const { return d->method; }
const std::string& HttpConnection::path() const { return d->path; }
const std::string& HttpConnection::target() const { return d->target; }
const std::string& HttpConnection::host() const
{
    if (d->rare_ && !d->rare_->authority.empty())
        return d->rare_->authority;
    for (const auto& [name, value] : d->headers)
        if (sameName(name, "Host"))
            return value;
    static const std::string none;
    return none;
}
int HttpConnection::versionMinor() const { return d->minor; }
std::string HttpConnection::versionText() const { return d->minor == 0 ? "HTTP/1.0" : "HTTP/1.1"; }
const std::vector<std::pair<std::string, std::string>>& HttpConnection::headers() const { return d->headers; }

std::optional<std::string> HttpConnection::header(std::string_view name) const
{
    for (const auto& [n, v] : d->headers)
        if (sameName(n, name))
            return v;
    return std::nullopt;
}

std::optional<std::uint64_t> HttpConnection::contentLength() const { return d->contentLength; }
bool HttpConnection::chunked() const { return d->chunked; }

std::string HttpConnection::localAddress() const
{
    const auto a = d->fd >= 0 ? socketAddress(d->fd, false, nullptr) : std::nullopt;
    return a ? dotted(*a) : std::string();
}
std::uint16_t HttpConnection::localPort() const
{
    std::uint16_t port = 0;
    if (d->fd >= 0)
        socketAddress(d->fd, false, &port);
    return port;
}
std::string HttpConnection::peerAddress() const
{
    const auto a = d->fd >= 0 ? socketAddress(d->fd, true, nullptr) : std::nullopt;
    return a ? dotted(*a) : std::string();
}
std::uint16_t HttpConnection::peerPort() const
{
    std::uint16_t port = 0;
    if (d->fd >= 0)
        socketAddress(d->fd, true, &port);
    return port;
}

void HttpConnection::acceptBody(Body mode)
{
    if (d->phase != Impl::Phase::Owed || !d->parser || !d->parser->is_header_done() || d->method != "POST")
        return;
    d->bodyMode = mode;
    d->phase = Impl::Phase::Body;
    if (d->server)
        d->server->watch.answerUnderWay(*d);
    d->sinceArmed = 0;
    // A client that waits for leave before sending its body gets it now
    // (a refusal instead is sent without it, and no body is read).
    const auto expect = header("Expect");
    if (d->minor == 1 && expect && sameName(*expect, "100-continue") && !d->parser->is_done()) {
        if (d->fd >= 0)
            (void)::send(d->fd, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL); // an empty buffer takes it whole
        else
            d->rare().sent += "HTTP/1.1 100 Continue\r\n\r\n";
        // Its client sends its body from now on: the body's pace begins.
        d->progressed();
        d->partBegins();
    }
    d->armTimer(d->limits.readTimeoutMs);
    if (!d->feeding)
        d->pump();
}

void HttpConnection::sendAnswer(std::string text, bool keepAlive)
{
    sendAnswer(std::move(text), std::string(), keepAlive);
}

void HttpConnection::sendAnswer(std::string head, std::string body, bool keepAlive)
{
    if ((d->fd < 0 && !d->detached) || d->phase == Impl::Phase::Closed || d->phase == Impl::Phase::Sending ||
        d->phase == Impl::Phase::Draining) {
        if (d->server)
            d->server->keepBody(std::move(body));
        return;
    }
    d->keepAlive = keepAlive && d->clientKeepsAlive();
    d->phase = Impl::Phase::Sending;
    d->stopTimer();
    if (d->server)
        d->server->watch.answerUnderWay(*d);
    if (d->fd < 0) {
        d->rare().sent += head;
        d->rare().sent += body;
        if (d->server)
            d->server->keepBody(std::move(body));
        d->answerWritten();
        return;
    }
    d->head = std::move(head);
    d->body = std::move(body);
    d->outputSent = 0;
    d->fresh = true;
    d->send();
}

void HttpConnection::sendAnswer(std::string head, std::shared_ptr<const std::string> body, bool keepAlive)
{
    if (!body) {
        sendAnswer(std::move(head), std::string(), keepAlive);
        return;
    }
    if ((d->fd < 0 && !d->detached) || d->phase == Impl::Phase::Closed || d->phase == Impl::Phase::Sending ||
        d->phase == Impl::Phase::Draining)
        return;
    d->keepAlive = keepAlive && d->clientKeepsAlive();
    d->phase = Impl::Phase::Sending;
    d->stopTimer();
    if (d->server)
        d->server->watch.answerUnderWay(*d);
    if (d->fd < 0) {
        d->rare().sent += head;
        d->rare().sent += *body;
        d->answerWritten();
        return;
    }
    d->head = std::move(head);
    d->body.clear();
    d->sharedBody = std::move(body);
    d->outputSent = 0;
    d->fresh = true;
    d->send();
}

std::string HttpConnection::answerBuffer()
{
    return d->server ? d->server->takeBody() : std::string();
}

void HttpConnection::Impl::send()
{
    // Straight to the system: an answer usually fits its buffer whole. The
    // rest waits for room, each step of it within the read time-out. The
    // head and the body go in one call, each from where it lies. While
    // others may be waiting, at most a part goes in one turn of the event
    // loop (below): a large answer (or many to one client) cannot hold the
    // thread from the other clients for long; the rest follows at the next
    // turns.
    bool moved = false;
    const std::string_view body = sharedBody ? std::string_view(*sharedBody) : std::string_view(this->body);
    const std::size_t total = head.size() + body.size();
    // What is counted depends on who else may be waiting. The documents
    // (answers to GET: anyone may ask for them, and asking costs nothing)
    // share one smaller part while other connections are open, whatever
    // their addresses: a flood of them from many addresses gets no more of
    // the thread than from one. Other answers are counted per address while
    // connections of other addresses are open (an answer within the budget,
    // to an address that sent nothing else in this turn, goes without being
    // counted); with one address, nobody else is waiting for the thread and
    // an answer goes out as fast as its socket takes it.
    HttpServer::Impl::Served* part = nullptr;
    if (method == "GET") {
        if (server->connections.size() > 1)
            part = &server->documents;
    } else if (server->severalAddresses()) {
        part = server->servedNow(peerKey);
        if (!part && total - outputSent > SendBytesPerTurn)
            part = &server->served(peerKey);
    }
    const std::size_t perTurn = part == &server->documents ? DocumentBytesPerTurn : SendBytesPerTurn;
    const std::size_t freshUpTo = std::exchange(fresh, false) && part && part != &server->documents
                                      ? FreshAnswerBytes
                                      : 0;
    while (outputSent < total) {
        std::size_t budget = part ? perTurn - std::min(perTurn, part->bytes) : total - outputSent;
        if (outputSent < freshUpTo)
            budget = std::max(budget, freshUpTo - outputSent);
        if (budget == 0) {
            // The socket may still take more: its room is reported at the
            // next turn.
            watchWrites(true);
            // Its time runs from its last progress, not restarted at each
            // turn that found the part taken by others.
            if (moved || !deadlineArmed())
                armTimer(limits.readTimeoutMs);
            return;
        }
        iovec parts[2];
        int count = 0;
        std::size_t room = std::min(total - outputSent, budget);
        if (outputSent < head.size()) {
            const std::size_t h = std::min(head.size() - outputSent, room);
            parts[count++] = {head.data() + outputSent, h};
            if (!body.empty() && room > h)
                parts[count++] = {const_cast<char*>(body.data()), room - h};
        } else {
            parts[count++] = {const_cast<char*>(body.data()) + (outputSent - head.size()), room};
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<decltype(message.msg_iovlen)>(count);
        const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n > 0) {
            outputSent += static_cast<std::size_t>(n);
            if (part)
                part->bytes += static_cast<std::size_t>(n);
            moved = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            watchWrites(true);
            if (moved || !deadlineArmed())
                armTimer(limits.readTimeoutMs);
            return;
        }
        close(); // the peer is gone
        return;
    }
    watchWrites(false);
    head.clear();
    sharedBody.reset();
    server->keepBody(std::move(this->body));
    this->body = std::string();
    outputSent = 0;
    answerWritten();
}

void HttpConnection::close() { d->close(); }
void HttpConnection::end()
{
    if (d->fd >= 0)
        readOutBeforeClose(d->fd);
    d->close();
}
void HttpConnection::fail(std::exception_ptr failure) { d->failed(std::move(failure)); }
bool HttpConnection::clientKeepsAlive() const { return d->clientKeepsAlive(); }

bool HttpConnection::betweenRequests() const
{
    return d->phase == Impl::Phase::Header && d->awaitingFirstByte && d->held() == 0 && d->socketEmpty();
}
bool HttpConnection::isOpen() const { return d->phase != Impl::Phase::Closed && (d->fd >= 0 || d->detached); }

std::pair<std::size_t, std::size_t> HttpConnection::answerBytesLeft() const
{
    if (d->phase != Impl::Phase::Sending || !isOpen())
        return {0, 0};
    const std::size_t total = d->head.size() + (d->sharedBody ? d->sharedBody->size() : d->body.size());
    return {total - std::min(total, d->outputSent), total};
}

void HttpConnection::receive(std::string_view bytes)
{
    if (!d->detached || d->fd >= 0)
        return;
    const bool reading = d->phase == Impl::Phase::Header || d->phase == Impl::Phase::Body;
    if (!reading) {
        // While an answer is owed the next request's bytes are kept, as a
        // socket's (up to EarlyBytes; beyond, where a socket would hold
        // them, they are dropped); once the connection ends, dropped.
        if (d->phase != Impl::Phase::Owed && d->phase != Impl::Phase::Sending)
            return;
        bytes = bytes.substr(0, d->holdBytes() - std::min(d->holdBytes(), d->held()));
        d->surplus = d->surplus || !bytes.empty();
    }
    if (d->inputStart > 0)
        d->dropParsed();
    d->input.append(bytes);
    d->peakInput = std::max(d->peakInput, d->input.size());
    if (reading)
        d->pump();
}

const std::string& HttpConnection::sentText() const
{
    static const std::string none;
    return d->rare_ ? d->rare_->sent : none;
}
std::uint64_t HttpConnection::bodyBytesRead() const { return d->bodyRead; }
std::size_t HttpConnection::peakInputBytes() const { return d->peakInput; }
bool HttpConnection::inputEnded() const
{
    if (d->inputEnded || d->fd < 0)
        return d->inputEnded;
    // Its end may wait in the socket behind bytes not read yet (requests
    // sent behind the one being answered, beyond what is held): the system
    // says the peer's FIN came in (or the connection was reset) whatever
    // is still queued before it, without a byte being taken.
    pollfd p{d->fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// --- server -----------------------------------------------------------------

HttpServer::HttpServer() : d(std::make_unique<Impl>())
{
    d->self = this;
}

HttpServer::~HttpServer()
{
    onStopped = nullptr;
    onTurnedAway = nullptr;
    close();
}

void HttpServer::setConnectionFactory(std::function<std::shared_ptr<HttpConnection>()> factory)
{
    d->factory = std::move(factory);
}

void HttpServer::setLimits(const HttpServerLimits& limits) { d->limits = limits; }
void HttpServer::setRequestsHeld(bool held) { d->requestsHeld = held; }
const HttpServerLimits& HttpServer::limits() const { return d->limits; }

bool HttpServer::listen(const std::string& address, std::uint16_t port)
{
    if (d->listening)
        close();
    QHostAddress host;
    if (!host.setAddress(QString::fromStdString(address))) {
        d->error = "invalid listening address \"" + address + "\"";
        return false;
    }
    // A zone given by name ("fe80::1%eth0") or by index ("%2").
    unsigned zone = 0;
    if (const QString scope = host.scopeId(); !scope.isEmpty()) {
        bool number = false;
        zone = scope.toUInt(&number);
        if (!number && (zone = ::if_nametoindex(scope.toStdString().c_str())) == 0) {
            d->error = "no network interface named \"" + scope.toStdString() + "\"";
            return false;
        }
    }
    d->backlog = d->limits.listenBacklog > 0 ? d->limits.listenBacklog : systemListenBacklog();
    sockaddr_storage a{};
    socklen_t length = 0;
    // "::" is every address, IPv6's and IPv4's (the socket takes both
    // below), not IPv4's alone; an IPv4-mapped address is its IPv4 one.
    const bool every = host == QHostAddress(QHostAddress::AnyIPv6);
    bool v4 = false;
    const quint32 ipv4 = host.toIPv4Address(&v4);
    if (v4 && !every) {
        auto* in = reinterpret_cast<sockaddr_in*>(&a);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(ipv4);
        length = sizeof *in;
    } else {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&a);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        in6->sin6_scope_id = zone;
        length = sizeof *in6;
    }
    const int fd = ::socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1, off = 0;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        // Whatever the system's default (net.ipv6.bindv6only).
        (every && ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 || ::listen(fd, d->backlog) != 0) {
        d->error = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // The system stamps what comes to the connections taken from it with
    // the time it came: the waiting room and the places judge a request's
    // pace by when its parts came, not by when a loop held elsewhere looked
    // at them or read them (see receiveWithArrival). Without it, by the look
    // or the read.
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    std::uint16_t bound = 0;
    socketAddress(fd, false, &bound);
    d->listeningPort = bound;
    d->watch.start();
    d->acceptor.start(fd);
    d->error.clear();
    d->listening = true;
    if (!d->watchingPasses && QAbstractEventDispatcher::instance()) {
        // Each pass of the loop begins a turn, unless requests wait (their
        // turn ends with `turn`).
        d->watchingPasses = true;
        d->watch.changesAtLooks();
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &d->turn, [this] {
            d->watch.passBegins();
            d->lastLook = d->lookAsked;
            d->acceptor.passEnded(d->lookAsked);
            if (d->queued.empty())
                d->newTurn();
        });
        // After the idle work (connected before): the wait that follows.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &d->turn,
                         [this] {
                             d->watch.passWaits();
                             d->lookAsked = std::chrono::steady_clock::now();
                             d->acceptor.passWaits();
                         });
    }
    if (onStarted)
        onStarted();
    return true;
}

void HttpServer::close() { close({}); }

void HttpServer::close(const std::function<bool(HttpConnection&)>& spare)
{
    const bool was = d->listening;
    const std::size_t open = d->connections.size();
    if (spare)
        d->acceptor.acceptAll(); // those the system holds are the owner's to spare too
    // Those just taken (from the waiting room or the system's queue), not
    // read yet, that the owner does not spare are told that the server is
    // busy, as at the bound: none is closed without an answer.
    // So is an open one whose request was not taken up; one lingering
    // after its answer lingers on (closed now, it could be reset under its
    // answer); closed at once: one kept alive between two requests (nothing
    // of it is lost), one whose answer is being sent, and one whose request
    // the owner holds (it answers for it).
    using Phase = HttpConnection::Impl::Phase;
    auto all = d->connections.all(); // closing removes them from the list
    std::vector<std::shared_ptr<HttpConnection>> closed;
    std::vector<int> busy, answered;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!spare || !spare(*all[i])) {
            const Phase phase = all[i]->d->phase;
            if (i < open && (phase == Phase::Sending || phase == Phase::Owed || phase == Phase::Closed ||
                             all[i]->betweenRequests()))
                closed.push_back(all[i]);
            else if (const int fd = all[i]->d->release(); fd >= 0)
                (phase == Phase::Draining ? answered : busy).push_back(fd);
        }
    d->stopListening(busy, answered);
    d->listening = false;
    for (auto& c : closed)
        c->close();
    if (!spare)
        d->connections.clear();
    if (was && onStopped)
        onStopped();
}

void HttpServer::endBy(std::chrono::steady_clock::time_point end) { d->acceptor.lingerBy(end); }

bool HttpServer::isListening() const { return d->listening; }
std::uint16_t HttpServer::port() const { return d->listening ? d->listeningPort : 0; }
int HttpServer::listenBacklog() const { return d->backlog; }
std::string HttpServer::errorString() const { return d->error; }
std::size_t HttpServer::connectionCount() const { return d->connections.size(); }
std::uint64_t HttpServer::refusedAccepts() const { return d->acceptor.refusedAccepts(); }
bool HttpServer::acceptPaused() const { return d->acceptor.paused(); }
std::size_t HttpServer::waitingConnections() const { return d->acceptor.waiting(); }
bool HttpServer::nearBound() const
{
    const auto bound = static_cast<std::size_t>(std::max(d->limits.maxConnections, 0));
    return bound > 0 && (d->connections.size() >= bound || d->acceptor.waiting() > 0);
}

std::size_t HttpServer::wholeWaitingConnections() const { return d->acceptor.wholeWaiting(); }
std::size_t HttpServer::waitingRoomPlaces() const { return d->acceptor.roomPlaces(); }
std::size_t HttpServer::openAddressCount() const
{
    return d->addresses.size();
}

std::size_t HttpServer::spareBodyBytes() const
{
    std::size_t n = 0;
    for (const std::string& b : d->spareBodies)
        n += b.capacity();
    return n;
}

std::shared_ptr<HttpConnection> HttpServer::openDetached()
{
    auto c = d->factory ? d->factory() : std::make_shared<HttpConnection>();
    d->connections.add(c);
    Impl* owner = d.get();
    HttpConnection::Impl& impl = *c->d;
    impl.detached = true;
    impl.server = owner;
    impl.limits = d->limits;
    impl.newRequest(false);
    return c;
}

std::shared_ptr<HttpConnection> HttpServer::connection(std::size_t index) const
{
    return index < d->connections.size() ? d->connections.at(index) : nullptr;
}

void HttpServer::Impl::keepBody(std::string&& body)
{
    if (body.capacity() < SpareBodyBytes)
        return;
    body.clear();
    const bool room = spareBodies.size() < SpareBodies ||
                      (spareBodies.size() < connections.size() && spareBytes + body.capacity() <= SpareBytes);
    if (!room) {
        // The largest are worth keeping.
        auto smallest = std::min_element(spareBodies.begin(), spareBodies.end(),
                                         [](const std::string& a, const std::string& b) {
                                             return a.capacity() < b.capacity();
                                         });
        if (smallest->capacity() >= body.capacity())
            return;
        spareBytes = spareBytes - smallest->capacity() + body.capacity();
        *smallest = std::move(body);
    } else {
        spareBytes += body.capacity();
        spareBodies.push_back(std::move(body));
    }
    // The release waits for a second without answers; the timer is set
    // once per burst, not per answer.
    lastKept = std::chrono::steady_clock::now();
    if (!spareRelease.isActive())
        spareRelease.start(SpareBodyMs);
}

std::string HttpServer::Impl::takeBody()
{
    if (spareBodies.empty())
        return std::string();
    std::string body = std::move(spareBodies.back());
    spareBodies.pop_back();
    spareBytes -= body.capacity();
    return body;
}

void HttpServer::Impl::releaseSpareBodies()
{
    const auto idle = std::chrono::steady_clock::now() - lastKept;
    const auto wait = std::chrono::milliseconds(SpareBodyMs);
    if (idle < wait && !spareBodies.empty()) {
        spareRelease.start(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(wait - idle).count()) + 1);
        return;
    }
    spareBodies.clear();
    spareBodies.shrink_to_fit();
    spareBytes = 0;
}

void HttpServer::Impl::stopListening(const std::vector<int>& busy, const std::vector<int>& answered)
{
    acceptor.stop(busy, answered);
    listeningPort = 0;
}

HttpAcceptorHost::Place HttpServer::Impl::placeAsRead(std::size_t index) const
{
    using Phase = HttpConnection::Impl::Phase;
    const HttpConnection::Impl& c = *connections.at(index)->d;
    Place p;
    p.reading = c.phase == Phase::Header || c.phase == Phase::Body;
    p.progressAt = c.progressAt;
    p.betweenRequests = c.phase == Phase::Header && c.awaitingFirstByte && c.held() == 0;
    p.paceDue = c.pace.due();
    p.partBegan = c.pace.begun();
    p.partFirstAt = c.pace.firstAt();
    p.partLastAt = c.pace.lastAt();
    p.partAfterFirst = c.pace.afterFirst();
    p.lingering = c.phase == Phase::Draining;
    return p;
}

HttpAcceptorHost::Place HttpServer::Impl::place(std::size_t index) const
{
    Place p = placeAsRead(index);
    if (p.reading)
        countUnread(*connections.at(index)->d, p);
    return p;
}

bool HttpServer::Impl::comesFree(std::size_t index) const
{
    using Phase = HttpConnection::Impl::Phase;
    const HttpConnection::Impl& c = *connections.at(index)->d;
    // An answer under way, whatever it says of the connection (a 401 at
    // the bound closes it), ends in a lingering close or an idle wait once
    // out, however long it waits for its client to take it or for its turn
    // beside other addresses: either gives the place. A request not
    // answered yet, waiting for its turn or under way, gives it once
    // answered (closed then, or idle and given up), unless the owner holds
    // the requests it took up (a base read again): then only a client that
    // keeps its connection may be given up idle once its request is let go,
    // and the others hold their places until then.
    return c.phase == Phase::Sending ||
           ((c.phase == Phase::Owed || c.phase == Phase::Queued) && (!requestsHeld || c.clientKeepsAlive()));
}

void HttpServer::Impl::countUnread(const HttpConnection::Impl& c, Place& p) const
{
    // A connection is judged with what its client sent: the bytes waiting
    // unread in its socket (a loop busy elsewhere, a long call on a large
    // base, has not read them yet) count as the read that takes them will
    // count them, as if read now: toward its pace and its progress; a
    // kept-alive connection holding the start of its next request there
    // is no longer between requests, its header's pace begun. Asked of the
    // system only for a connection that would otherwise give its place.
    const auto now = std::chrono::steady_clock::now();
    const bool stalled = limits.headerTimeoutMs > 0 &&
                         now - p.progressAt > std::chrono::milliseconds(limits.headerTimeoutMs);
    if (c.fd < 0 || !(p.betweenRequests || now > p.paceDue || stalled))
        return;
    int unread = 0;
    if (::ioctl(c.fd, FIONREAD, &unread) != 0 || unread <= 0)
        return;
    const auto bytes = static_cast<std::uint64_t>(unread);
    Pace pace = c.pace;
    if (c.awaitingFirstByte && c.held() == 0) {
        // Its next request has begun: its header's pace from now on.
        p.betweenRequests = false;
        pace.begin(now);
    }
    pace.received(bytes, c.paceNow(), now); // its first bytes: as the read will count them
    p.paceDue = pace.due();
    if (c.sinceProgress + bytes >= ProgressBytes)
        p.progressAt = now;
}

std::shared_ptr<HttpConnection> HttpServer::Impl::adopt(int fd, const sockaddr_storage& peer,
                                                        std::chrono::steady_clock::time_point waitedSince, bool paced)
{
    auto c = factory ? factory() : std::make_shared<HttpConnection>();
    connections.add(c);
    // The address alone (not the port): one client's many connections
    // share its turns.
    if (peer.ss_family == AF_INET)
        c->d->peerKey.assign(reinterpret_cast<const char*>(&reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr), 4);
    else if (peer.ss_family == AF_INET6)
        c->d->peerKey.assign(reinterpret_cast<const char*>(&reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr),
                             16);
    join(c->d->peerKey);
    c->d->counted = true;
    c->d->start(this, fd, limits); // read when its bytes arrive
    c->d->cameAt = waitedSince != std::chrono::steady_clock::time_point{} ? waitedSince
                                                                          : std::chrono::steady_clock::now();
    if (paced)
        c->d->pace.beginPaced(c->d->cameAt);
    else
        c->d->pace.begin(c->d->cameAt);
    return c;
}

HttpServer::Impl::Served& HttpServer::Impl::served(const std::string& peer)
{
    auto it = std::find_if(servedThisTurn.begin(), servedThisTurn.end(),
                           [&](const Served& s) { return s.peer == peer; });
    if (it != servedThisTurn.end())
        return *it;
    servedThisTurn.push_back(Served{peer});
    return servedThisTurn.back();
}

bool HttpServer::Impl::takeTurn(const std::string& peer)
{
    // Turns are owed to others only: the requests of a lone address go to
    // the owner at once (after those of its own that wait already).
    if (!severalAddresses() && queued.empty())
        return true;
    Served& s = served(peer);
    if (s.requests >= RequestsPerTurn)
        return false;
    ++s.requests;
    return true;
}

void HttpServer::Impl::nextTurn()
{
    newTurn();
    if (queued.empty())
        return;
    // One waiting request of each address, in their order of arrival.
    std::vector<std::shared_ptr<HttpConnection>> now;
    auto waiting = std::move(queued);
    queued.clear();
    for (auto& w : waiting) {
        auto c = w.lock();
        if (!c || c->d->phase != HttpConnection::Impl::Phase::Queued)
            continue; // closed meanwhile
        if (takeTurn(c->d->peerKey))
            now.push_back(std::move(c));
        else
            queued.push_back(std::move(w));
    }
    // The owner may pump the event loop: the list is rebuilt before.
    for (auto& c : now) {
        auto& impl = *c->d;
        if (impl.phase != HttpConnection::Impl::Phase::Queued)
            continue;
        impl.phase = HttpConnection::Impl::Phase::Owed;
        impl.watchReads(true);
        impl.dispatchRequest();
    }
    if (!queued.empty() && !turn.isActive())
        turn.start();
}

void HttpServer::Impl::resumeEarly()
{
    auto waiting = std::move(resumed);
    resumed.clear();
    for (auto& w : waiting) {
        auto c = w.lock();
        if (!c || c->d->phase != HttpConnection::Impl::Phase::Header)
            continue;
        auto& impl = *c->d;
        impl.yielded = false;
        impl.watchReads(true);
        if (impl.held() > 0 || impl.fd >= 0)
            impl.pump();
    }
}

int systemListenBacklog()
{
    std::ifstream file("/proc/sys/net/core/somaxconn");
    long value = 0;
    if (file >> value && value > 0)
        return static_cast<int>(std::min<long>(value, INT_MAX));
    return SOMAXCONN;
}

std::string firstLocalAddress()
{
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString().toStdString();
    return "127.0.0.1";
}

std::string urlAuthority(const std::string& address, std::uint16_t port)
{
    if (address.find(':') == std::string::npos)
        return address + ":" + std::to_string(port);
    const std::size_t zone = address.find('%');
    const std::string literal =
        zone == std::string::npos ? address : address.substr(0, zone) + "%25" + address.substr(zone + 1);
    return "[" + literal + "]:" + std::to_string(port);
}

} // namespace platform
