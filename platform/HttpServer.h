// HTTP/1.x server on the program's one event loop (system sockets watched
// through one epoll set behind one notifier of the loop, a few whole
// requests waiting for their answers by notifiers of their own, their time
// limits behind one timer, a standard request parser; none appears here).
//
// Every accepted connection is read as soon as bytes arrive, whatever the
// others do; the owner decides what to answer and when. While connections
// of more than one peer address are open, requests are taken up fairly
// between the addresses: in one turn of the event loop, one request of
// each address goes to the owner; the other requests of an address wait,
// their header read and the rest left unread, for the next turns, in their
// order of arrival. A client sending many requests at once, on many
// connections, thus takes no more of the thread per turn than one that
// sends a request at a time. Answers are shared out the same way: at most
// 128 KiB go to one address's sockets in a turn, the rest of a large
// answer at the next turns; only the first send of an answer, in the turn
// that wrote it, may give its socket up to 1 MiB (what writing it cost
// already, and cheaper now than once other answers have pushed it out of
// the processor's caches). The answers to GET requests (documents anyone
// may ask for at no cost) share one smaller budget, 64 KiB, all addresses
// together, while any other connection is open. With one address (a lone client, or
// every caller behind one proxy) nobody else waits for the thread:
// requests go to the owner as they come and answers as fast as their
// sockets take them. A connection reads at most 256 KiB of its request
// per turn, and holds at most 64 KiB unparsed (a request header and what
// came behind it): the rest waits in the socket, where the system's flow
// control holds the sender, until the parser has taken what is held; the
// parser takes each request from its place in what is held, the bytes
// behind it never moved. A connection whose client sends requests back to
// back without waiting for the answers has, while other connections are
// open, its next request taken at the next pass of the loop: one request a
// pass, as any other connection. Every connection waiting in the system's queue is accepted at
// once (up to a bound), so that none waits there behind another address's
// backlog, and read once all are taken; for 10 ms after a look found the
// queue empty, a lone address's connections are taken one a signal (a
// look that finds the queue empty costs a call to the system; a lone
// client's connection comes alone). The server answers
// by itself, before any event: a path holding ".." or starting with "\.",
// "\/" or "\\" ("HTTP/1.0 404 Not Found", closed), a method other than GET
// and POST ("501 Unimplemented", closed) and a request it cannot parse,
// an HTTP version other than 1.0 and 1.1 included, and a target neither in
// origin form nor in absolute form with an http or https URI ("400 Bad
// Request", closed); framing it does not read, whatever the body hides
// never taken for a request: an HTTP/1.1 request without Host, any with
// two or with one whose value is no host (RFC 3986: blanks, "@", a port
// that is not a number up to 65535, an empty value ...), a
// Transfer-Encoding that chunked does not end or any in HTTP/1.0 ("400
// Bad Request", closed), another transfer coding than chunked alone ("501
// Unimplemented", closed).
//
// A connection's life: read a request header -> onGetDocument or
// onPostDocument. The handler either sends an answer at once (the body, if
// any, is never read), or accepts the body: its bytes are then delivered by
// onPostedData (or read and dropped, never kept, when accepted as
// discarded) and onPostedDataComplete follows. Bytes that arrive while the
// answer is owed are the next request's: kept (up to 64 KiB, the rest
// left in the socket). An answer sent with keep-alive, to a client that
// keeps the connection (clientKeepsAlive), returns the connection to
// reading the next header, from those bytes first (at the next pass of
// the loop, never from within the call that sent it); any other answer
// drops them (and what comes while it is sent), shuts the sending side
// down once written, then closes: at once when the client sent its whole
// request and nothing more is there to read, otherwise after reading and
// dropping what still arrives, for a short while and up to 1 MiB (closing
// on unread bytes would reset the connection and discard the answer before
// the client read it). The client's end of data (it closed, or shut its
// sending side down to wait for its answers) does not end the connection:
// the requests it sent in full are answered, whole and in order, and the
// connection then closes; a request cut short by the end gets "400 Bad
// Request" (the client may still read); between requests it just closes.
//
// Bounds: header size, body size (larger declared bodies are the owner's to
// refuse; the parser never reads past the cap), a short deadline for a
// whole request header, a time limit on a body that makes no progress, and
// the number of open connections. No connection the server accepted is
// closed without an answer. When that number is reached, a new connection
// takes the place of one that reads a request (its header, its body, or
// waits for the next on a kept-alive connection) too slowly: behind the
// pace of 1 s for its header, and again for its body, and 1 s more for
// every 512 bytes of it received, counted to the byte (what came ahead of
// the pace buying at most 2 s from its coming: a burst is not banked), or
// without progress for longer than the header's deadline (progress: the
// start of a request, a whole header, every 1 KiB of the request); the one
// furthest past its time. Exactly: a part (header, body) is behind its
// pace when it brought less than 512 bytes for every second since it
// began, its first second free, or for every second since any moment some
// of it came, the first two free. A client sending at 512 bytes a second
// or more, each part of its request within a second of the one before,
// thus keeps its place; one at a steady r bytes a second below that gives
// it 2 s / (1 - r/512) after its last burst (8 s at three quarters of the
// pace), or 1 s / (1 - r/512) after the part began when it sent at that
// rate from the start (4 s at three quarters of the pace). What waits
// unread in a connection's socket counts as received: a loop busy
// elsewhere for a while (a long call) costs no connection its place, and a
// kept-alive connection whose next request waits there is reading it. The
// one pushed out is answered "503 Service Unavailable" and closed the lingering way below (a
// kept-alive one waiting for its next request with nothing of it in its
// socket is closed at once). When none is past its time, a kept-alive
// connection waiting for its next request with nothing of it in its socket
// gives its place before any connection that works (reads a request within
// its pace, holds one, or is answered): the one idle longest, closed at
// once, as an idle kept-alive connection may be (its client opens another,
// as after any such close). A connection lingering after its answer (see
// below) leaves its place first of all, not closed: it lingers on beside
// the refused ones, while fewer of those linger than the bound allows open
// connections. When there is none, the new one waits for a
// place, unread: the next place that comes free or is given up goes to a
// connection whose request is whole in its socket, one whole by its length
// (or its last chunk) before one taken as whole at 64 KiB, the first come
// first within each; one not whole yet takes only a place come free while
// no whole request waits, and no newcomer takes a place a whole request
// waits for.
// Whatever clients whose requests are still arriving do, they hold at
// most half the places (HttpServerLimits::arrivingPlaces): a request whole
// by its length that finds them holding more takes the place of the last
// come of them (its header or body begun 250 ms ago or more). An upload
// not whole whose body keeps the pace (1 KiB of it, 512 bytes a second from its first part) goes
// first within that half, and waits 2 s, up to 4 s more while it keeps its
// pace (platform/Admission.h). One whose request is not whole within 1 s
// (and a moment, once it brought 512 bytes), or that has no place within
// 2 s of being whole, or
// any when no place can come free (every open connection holds a complete
// request the owner holds, see setRequestsHeld, of a client that does not
// keep its connection: one that does may wait idle once answered, and one
// being answered leaves its place once its answer is out, whether it keeps
// the connection or not), is answered "503 Service Unavailable",
// whole, then its sending side is shut down and what its client sends is
// read and dropped until the client closes, for 2 s at most (a lingering
// close: closing on unread bytes would reset the connection, and the
// answer with it). A client therefore cannot hold the server by keeping
// connections open, from one address or many, and sending nothing, or a
// byte at a time, or a burst and then little, nor by opening new ones as fast as its are closed, nor
// push out a client that has just come or sends at a normal pace. While as
// many refused connections linger, or new ones wait for a place, as the
// room holds, the next wait in the system's listening queue until one has
// ended. The room holds as many as the bound allows open connections, or
// more where the process may open more descriptors: half of its
// descriptors less the bound (a silent one costs the loop nothing); so
// that a whole request is not left in the system's queue behind slow
// newcomers re-opening as fast as they are refused. When the system cannot give a connection of the
// queue (the process or the system is out of descriptors, or of memory), the
// queue is left alone for 100 ms, the open connections served meanwhile,
// rather than asked again at every pass. Both are told to the owner an
// episode at a time (onTurnedAway).
//
// An exception out of an event is the owner's failure to answer (see
// HttpConnection::fail): its caller is never left waiting in silence, and
// the requests of the other connections go on as before.
//
// Everything runs on the thread that owns the server; events are called
// from the event loop and may pump it (nested loops are allowed).
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class HttpServer;
class ConnectionWatch;
class OpenConnections;

struct HttpServerLimits {
    std::size_t headerBytes = 32 * 1024;           // request line and header lines
    std::uint64_t bodyBytes = 64ull * 1024 * 1024;  // hard cap of any body
    // To read a whole request header: from the connection's acceptance, or
    // on a kept-alive connection from the first byte of the next request.
    // Past it, "408 Request Timeout", unless the header waits whole in the
    // socket (the loop had not read it yet): read then, it is served. None
    // of these time limits passes early, each counted on the steady clock.
    int headerTimeoutMs = 5000;
    // A body that brings less than 1 KiB in this time (stalled or
    // trickling) is dropped; an answer that cannot be sent in it too.
    int readTimeoutMs = 30000;
    int keepAliveTimeoutMs = 10000; // for the next request after a kept-alive answer
    int lingerMs = 2000;         // reading and dropping after the last answer
    // An answer that ends its connection within this time after the read
    // that found its socket empty, or after the event loop's last look at
    // the sockets while it watched it (the usual call: read, processed,
    // answered), closes it without asking the system whether anything came
    // behind the request; later, it asks, and bytes found there make it a
    // lingering close (an end that does not reset the connection, which
    // would discard the answer before the client read it). 0: always asks.
    int emptyReadMs = 2;
    int maxConnections = 100;    // open connections at once
    // Newcomers that may wait for a place at the bound, or linger refused,
    // at once (the next wait in the listening queue); 0: as many as the
    // bound allows open connections, or more where the process may open
    // more descriptors (half of them less the bound).
    int waitingRoom = 0;
    // The time without a caller turned away that ends an episode of them
    // (see HttpServer::onTurnedAway).
    int turnedAwayQuietMs = 5000;
    // At the bound, a kept-alive connection idle for less than this since
    // its last answer is not closed to make room: its client's next request
    // (the call with credentials after a 401) may be on its way.
    int idleGraceMs = 1000;
    // At the bound, a place that came free (every place taken within this
    // moment) is kept this long for a request whole by its length (a
    // caller's next connection): slow newcomers and the waiting room's
    // other requests take it only after. Below the bound no place is kept.
    int placeKeptMs = 50;
    // At the bound, the places that connections whose request is still
    // arriving (a header or a body being read) may hold at once: a request
    // whole by its length takes the place of one of them while they hold
    // more (see platform/Admission.h). 0: half the bound, rounded down.
    int arrivingPlaces = 0;
    // Connections the system may hold for us before they are accepted;
    // 0: the system's largest (systemListenBacklog()).
    int listenBacklog = 0;
};

// The largest listening queue the system grants
// (/proc/sys/net/core/somaxconn, SOMAXCONN when it cannot be read).
int systemListenBacklog();

// One accepted connection. The owner may derive from it to keep its own
// per-connection state (see HttpServer::setConnectionFactory). Owned by
// the server as a shared pointer; a handler that pumps the event loop keeps
// a shared pointer (sharedFromThis) while it works, since the peer may go
// away meanwhile: operations on a closed connection do nothing.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection();
    virtual ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    std::shared_ptr<HttpConnection> sharedFromThis() { return shared_from_this(); }

    // The current request (valid from its header event until the next).
    const std::string& method() const;   // "GET", "POST"
    // The target's path: in origin form ("/wsdl?x") up to its "?", in
    // absolute form ("http://host:port/wsdl?x") the URI's path ("/wsdl").
    const std::string& path() const;
    const std::string& target() const;   // as received
    // The host the request names: the authority of a target in absolute
    // form (which takes the place of the Host field, RFC 9112 3.2.2), else
    // the Host field's value; empty for an HTTP/1.0 request naming none.
    const std::string& host() const;
    int versionMinor() const;            // HTTP/1.<minor>; 0 or 1
    std::string versionText() const;     // "HTTP/1.0" or "HTTP/1.1"
    // Header lines in order; values without surrounding blanks.
    const std::vector<std::pair<std::string, std::string>>& headers() const;
    // First header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    // The declared Content-Length, nullopt when absent (or chunked).
    std::optional<std::uint64_t> contentLength() const;
    bool chunked() const;

    // Dotted address the request came in on, and the peer's; a link-local
    // IPv6 one with its zone ("fe80::1%eth0").
    std::string localAddress() const;
    std::uint16_t localPort() const;
    std::string peerAddress() const;
    std::uint16_t peerPort() const;

    enum class Body { Deliver, Discard };
    // Reads the current POST's body (see above). Only after onPostDocument.
    void acceptBody(Body mode);
    // Sends one complete answer text (status line, headers, body).
    void sendAnswer(std::string text, bool keepAlive);
    // Sends an answer given as its head (status line and header lines, the
    // empty line that ends them included) and its body: both go to the
    // system together (one gathered write while the socket takes them),
    // the body as it lies, never copied.
    void sendAnswer(std::string head, std::string body, bool keepAlive);
    // The same with a body shared with others (a document kept by the
    // owner): written from where it lies, held until sent, never changed.
    void sendAnswer(std::string head, std::shared_ptr<const std::string> body, bool keepAlive);
    // An empty text to write a body into, holding the memory of an earlier
    // answer's body when the server kept one: a large answer then costs
    // no allocation, and no fresh pages from the system, once the first has
    // been sent. The server keeps the memory of sent bodies (a few of
    // them, or as many as the answers on their way at once) and gives it
    // back once no answer has been sent for a second.
    std::string answerBuffer();
    // Closes at once (no answer).
    void close();
    // Ends the connection now, its answer however far it went (the program
    // ends): what its client sent is read out first, as at a lingering
    // close's end, so that the client sees the end of what was sent, not a
    // reset.
    void end();
    // The owner's work for the current request failed with `failure`: an
    // exception out of one of its events (the server calls this by itself
    // for those) or out of work done later for the request. A request not
    // answered yet gets "500 Internal Server Error" and the connection
    // closes; an answer already on its way still goes out whole and ends
    // the connection; one already sent and kept alive ends it now. Never a
    // second answer. `failure` then goes to the event loop's exception
    // handler (the operator's log), after the caller was answered.
    void fail(std::exception_ptr failure);
    // The client lets the connection carry its next request after this
    // one's answer: HTTP/1.1 without a "close" token in its Connection
    // header, HTTP/1.0 with a "keep-alive" token. An answer sent with
    // keep-alive while the client does not is sent as one that closes
    // (the owner writes its header lines accordingly).
    bool clientKeepsAlive() const;
    // Kept alive after an answer and waiting for its next request, nothing
    // of which has come: closing it now drops no request.
    bool betweenRequests() const;

    bool isOpen() const;
    // An answer is being sent: the bytes of it not written to the socket
    // yet, and its whole size (head and body); 0 and 0 otherwise.
    std::pair<std::size_t, std::size_t> answerBytesLeft() const;
    // A detached connection (HttpServer::openDetached): bytes from its peer,
    // handled as if read from a socket (while an answer is owed, kept up to
    // the bound above and the rest dropped), and every text it has sent.
    void receive(std::string_view bytes);
    const std::string& sentText() const;
    // Body bytes of the current request that went through the parser, and
    // the most bytes this connection ever held unparsed in its own input
    // buffer (for tests and diagnostics: bounded by the read chunk and the
    // header limit whatever the peer sends).
    std::uint64_t bodyBytesRead() const;
    std::size_t peakInputBytes() const;
    // The client has sent all it will (it closed, or shut its sending side
    // down to wait for its answers), or reset the connection: its end of
    // data was read, or the socket has it behind bytes not read yet.
    bool inputEnded() const;

private:
    friend class HttpServer;
    friend class ConnectionWatch; // the server's watch of its connections' sockets and time limits
    friend class OpenConnections; // the server's open connections, in the order of acceptance
    struct Impl;
    std::unique_ptr<Impl> d;
};

class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Creates the object of each accepted connection (a plain
    // HttpConnection when unset).
    void setConnectionFactory(std::function<std::shared_ptr<HttpConnection>()> factory);
    // Takes effect for connections accepted afterwards.
    void setLimits(const HttpServerLimits& limits);
    const HttpServerLimits& limits() const;
    // The owner holds the requests it has taken up (a base read again, say):
    // their places do not come free until it lets them go, so at the bound
    // those waiting for a place are told at once (see the waiting room).
    // While it does not, a request waiting for its turn gives its place
    // once answered, whatever its client does with the connection.
    void setRequestsHeld(bool held);

    // Listens on a dotted IPv4 or an IPv6 address ("0.0.0.0": every IPv4
    // interface; "::": every address, IPv6 and IPv4; a link-local one with
    // its zone by name or index, "fe80::1%eth0" or "fe80::1%2") and port
    // (0: any free one). False with errorString() on failure.
    bool listen(const std::string& address, std::uint16_t port);
    // Stops listening and ends every connection (onStopped follows when
    // it was listening), none without an answer but those the owner
    // holds: one whose request was not taken up (its header or its body
    // still coming, nothing of it come yet, or waiting for its address's
    // turn) and those waiting for a place at the bound are told the server
    // is busy ("503 Service Unavailable", as at the bound, then the
    // lingering close), counted as turned away at the stop (onTurnedAway,
    // Stopped); one lingering after its answer lingers on; one kept alive
    // between two requests, or whose answer is being sent, is closed. One
    // whose request the owner holds (taken up, not answered yet) is closed:
    // whether it ran is the owner's to say, before. The lingering closes
    // go on with the event loop, and end when the server goes, within the
    // time each had left (and by endBy's moment).
    void close();
    // The same, except the connections `spare` answers true for: they stay
    // open, served by the event loop, until they close themselves (after
    // their answer, as any other). The connections the system holds in the
    // listening queue, and those waiting for a place at the bound whose
    // requests are whole in their sockets, are accepted first and asked of
    // `spare` too; they are read from the next pass of the loop, and those
    // not spared are told the server is busy (503, as at the bound) rather
    // than closed unread. Those waiting for a place without a whole request
    // are told so at once, as by close(); the other connections not spared
    // end as close() says.
    void close(const std::function<bool(HttpConnection&)>& spare);
    // The server's end is due by `end` (a stop whose end was promised for
    // a moment): the lingering closes still under way when it goes take at
    // most what is left until then, none once it has passed. What their
    // clients sent is read out first all the same, so that none is reset
    // under its answer.
    void endBy(std::chrono::steady_clock::time_point end);
    bool isListening() const;
    std::uint16_t port() const;
    // The listening queue asked of the system at the last listen().
    int listenBacklog() const;
    std::string errorString() const;

    // A connection without a socket, made by the connection factory and
    // handled like an accepted one (not counted against maxConnections; no
    // time limit closes it unless the event loop runs): for driving the
    // request road from bytes in memory, as the fuzz targets do.
    std::shared_ptr<HttpConnection> openDetached();

    // Open connections, in the order they were accepted.
    std::size_t connectionCount() const;
    // Accepts the system refused for want of resources (descriptors,
    // memory), and whether the listening socket is left alone after the
    // last of them for a short while (the connections already open are
    // served meanwhile; the queue is looked at again after it): for tests
    // and diagnostics.
    std::uint64_t refusedAccepts() const;
    bool acceptPaused() const;
    // Newcomers waiting for a place at the bound, and those of them whose
    // request was seen whole in their socket: for tests and diagnostics.
    std::size_t waitingConnections() const;
    // The open connections fill the bound, or newcomers wait for a place:
    // a kept-alive answer then holds a place another caller waits for.
    bool nearBound() const;
    std::size_t wholeWaitingConnections() const;
    // The newcomers that may wait for a place at the bound, or linger
    // refused, at once (see HttpServerLimits::waitingRoom): set when the
    // server begins to listen, from the descriptors the process may open.
    std::size_t waitingRoomPlaces() const;
    // The memory of sent bodies kept for the next answers (see
    // HttpConnection::answerBuffer), in bytes: 0 once given back.
    std::size_t spareBodyBytes() const;
    // The peer addresses of the open connections, each once: whether
    // answers are shared out in turns depends on it. For tests and
    // diagnostics.
    std::size_t openAddressCount() const;
    std::shared_ptr<HttpConnection> connection(std::size_t index) const;

    std::function<void()> onStarted;
    std::function<void()> onStopped;
    std::function<void(HttpConnection&)> onGetDocument;
    std::function<void(HttpConnection&)> onPostDocument;
    std::function<void(HttpConnection&, const char* data, std::size_t size)> onPostedData;
    std::function<void(HttpConnection&)> onPostedDataComplete;
    // Callers turned away, told an episode at a time, never a call per
    // caller: at the first of an episode (`ended` false, `count` 1) and at
    // its end, once none was turned away for turnedAwayQuietMs (`ended`
    // true, `count` the callers of the whole episode). Busy: connections
    // answered 503 at the bound of open connections. Resources: accepts
    // the system refused for want of descriptors or memory (the
    // connections wait in the listening queue meanwhile). MadeRoom:
    // connections that read their request too slowly, closed at the bound
    // to make room for a newcomer (see above). Stopped: connections told
    // the server is busy (503) when it stopped (see close), an episode
    // that begins and ends within that call. Idle: kept-alive connections
    // waiting for their next request, closed at the bound to make room
    // (one whose next request was found in its socket answered 503).
    // TimedOut: connections whose request header was not whole within
    // headerTimeoutMs, answered "408 Request Timeout". NotWhole: newcomers
    // that waited for a place at the bound and were answered 503 because
    // their request was not whole within a second of their coming (Busy:
    // the others, whose requests were whole, or when no place could come
    // free).
    enum class TurnedAway { Busy, Resources, MadeRoom, Stopped, Idle, TimedOut, NotWhole };
    std::function<void(TurnedAway why, std::uint64_t count, bool ended)> onTurnedAway;

private:
    friend class HttpConnection;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The address under which this machine is reached by others, for the
// addresses it shows: its first non-loopback IPv4 address, or "127.0.0.1"
// when it has none.
std::string firstLocalAddress();

// "address:port" as a URL writes it (RFC 3986, 6874): an IPv6 address in
// brackets, its zone after "%25" ("[fe80::1%25eth0]:8080").
std::string urlAuthority(const std::string& address, std::uint16_t port);

} // namespace platform
