// The loopback data server: a test and demonstration peer that speaks the
// server's side of the client/server protocol as the data client expects it.
// Not part of the installed product.
//
// What it does today:
//  - listens on 127.0.0.1 (port given, or any free one for tests);
//  - answers UDP presence requests (1 -> 2) and host requests (3 -> 6) on
//    the same address and port, unicast to the sender;
//  - on each connection sends the connection identifier (0x110002), answers
//    the client's host record and host requests with its own 361-byte host
//    record, and the version request with version 6.0.7.2;
//  - runs the login from the server's side: identifies the user by trial
//    decryption under each user's identification key, sends the challenge,
//    checks the answer, sends the session key, then ciphers both directions
//    and answers the ciphered login; refuses an unknown code with
//    {NonAutorise, LoginInconnu} and a wrong password with
//    {NonAutorise, MotDePasseIncorrect}, in plain frames;
//  - after login: sends the user information (groups, users, assignments)
//    and the server profiles on request; answers the user administration
//    requests and pushes the resulting user-data orders to every client;
//  - serves the whole-base stream (by default the store's base,
//    tools/loopback/BaseStream.h; tests may plug another image) and the
//    user-information stream in 4096-byte blocks;
//  - keeps a store of every table's records (tools/loopback/Store.h),
//    filled from the seed, and serves it in the whole-base stream, so the
//    changes made during a run are in the base the next client loads;
//  - answers every synchronous request (0x70001), bracketed by
//    0x70010/0x70011, after pushing the resulting modification orders to
//    every logged-in client, the requester included: by default the
//    requests of the tables the client builds are applied to the store
//    (tools/loopback/TableRequests.h), and a table's default-creation
//    request creates the defaults its table misses
//    (tools/loopback/DefaultRecords.h), a request its sender's rights
//    forbid being refused (tools/loopback/RequestRights.h); a test may plug
//    its own handler instead. Codes not known are answered with result 0,
//    so no client waits for nothing, and logged;
//  - keeps a log of the requests received, the table requests and the
//    user-administration requests (connection, code, parameter, data
//    size), that a test reads to show what a client sent, or that it sent
//    nothing;
//  - grants a client exclusive mode on request from a test; while a client
//    holds it, the store answers every request with a refusal and the other
//    clients are told that the server is in exclusive mode; when the client
//    gives the mode up, the server asks it for its base and its user
//    information (the stream messages, pulled in 4096-byte blocks), keeps
//    what arrives (the tables of the base replace the store's,
//    tools/loopback/ReceivedBase.h) and then releases the mode, telling the
//    others whether the base changed;
//  - hooks for tests and demos: push modification orders as if another
//    client had made them, send the server's text message, refuse
//    exclusive mode, announce exclusive mode or its lock, refuse a
//    stream request or leave it unanswered, answer the base-closing signal
//    or the user information or end a reload's base stream late, announce
//    the end of another client's exclusive mode, close every connection.
//
// Everything runs on the thread of the event loop that owns the server.
// Verbose logging names each message and its size, never its content:
// passwords, keys and session keys are never logged.
#pragma once

#include "tools/loopback/Seed.h"
#include "tools/loopback/Store.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace loopback {

using Bytes = std::vector<std::uint8_t>;

// A synchronous request received from a client.
struct Request {
    std::int32_t connection = 0;
    std::uint32_t code = 0;   // operation code
    std::uint32_t value = 0;
    Bytes data;
};

// What the handler makes of a request.
struct RequestResult {
    std::uint8_t result = 0;   // 0 = refused
    Bytes answer;              // answer data after the result byte
    std::vector<Bytes> orders; // modification orders pushed to every logged-in client first
    bool echo = false;         // send the request back to every client (settings families)
    // Test hooks: answer with an empty payload, or send no answer at all.
    bool emptyAnswer = false;
    bool noAnswer = false;
};

using RequestHandler = std::function<RequestResult(const Request&)>;

// A request as the log keeps it.
struct LoggedRequest {
    std::int32_t connection = 0;
    std::uint32_t code = 0;
    std::uint32_t value = 0;
    std::size_t size = 0;      // data bytes
};
// A network order received (0x70003): its class name and request part. The
// handler fills the reply's class name and reply part and returns true to
// answer with 0x70004; false sends nothing (as without a handler).
using OrderHandler =
    std::function<bool(const std::string& className, const Bytes& request, std::string& replyClass, Bytes& reply)>;
// The decompressed whole-base stream.
using BaseImage = std::function<Bytes()>;
// What the server does with a client's request for a stream (test hook).
enum class StreamRequestAnswer { Serve, Refuse, Ignore };
// A step of a connection at which the server falls silent (test hook):
// once it accepted the connection (before the connection identifier), or
// when the client sends its host record, its identification (0x40101),
// authentication (0x40103) or login (0x40001), asks for the server
// profiles (0xD0001), the user information (0x10002), the base stream
// (0x50001 {0}), the user-information stream (0x50001 {1}), or signals the
// closing of its base (0x80001).
enum class MuteStep {
    None,
    Accepted,
    HostRecord,
    Identification,
    Authentication,
    Login,
    Profiles,
    UserInformation,
    BaseStream,
    UserInformationStream,
    BaseClosing,
};
// The step of that name ("accepted", "host", "identification",
// "authentication", "login", "profiles", "users", "base-stream",
// "user-stream", "base-closing"); None when the name is unknown.
MuteStep muteStepNamed(const std::string& name);

// A modification order: kind (0 create, 1 modify, 2 delete), table number,
// identifier, network record (none for a deletion).
Bytes modificationOrder(std::uint8_t kind, std::int32_t table, std::int32_t identifier, const Bytes& record = {});
// An empty whole-base stream: the name, then 43 empty items.
Bytes emptyBaseImage(const std::string& name);

class Server {
public:
    explicit Server(Seed seed = demoSeed());
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on address:port (port 0: any free one), and answers presence
    // and host requests on UDP at the same address and port. False when the
    // TCP port cannot be bound (a UDP port in use is only logged).
    bool listen(std::uint16_t port = 0, const std::string& address = "127.0.0.1");
    std::uint16_t port() const;
    // The UDP port answering presence (0 when it could not be bound).
    std::uint16_t udpPort() const;
    void close();

    void setLog(std::function<void(const std::string&)> log);
    // Replaces the store's application of requests (an empty handler puts
    // it back).
    void setRequestHandler(RequestHandler handler);
    void setOrderHandler(OrderHandler handler);
    void setBaseImage(BaseImage image);
    // Test hook: the server profiles and the end of their list are sent
    // this many milliseconds after the request (0: at once), as a slow
    // server would; other messages are served meanwhile.
    void setProfilesDelay(int milliseconds);
    // Test hook: the milliseconds by which the answer of a request is late
    // (0: at once; negative: held until answerHeld()), as a slow or stuck
    // server would be. The request is applied at once all the same; its
    // orders go with the answer. Other messages are served meanwhile.
    void setAnswerDelay(std::function<int(const Request&)> delay);
    // Test hook: a client acknowledged a whole stream of that kind (0 base,
    // 1 user information); it has read it by the time a message sent from
    // here arrives.
    void setStreamAcknowledged(std::function<void(std::int32_t connection, std::uint8_t kind)> handler);
    // Test hook: asked at each request of a client for a stream of that
    // kind: serve it (as when unset), refuse it (0x50003), or send nothing
    // at all, as a server that lost the request would.
    void setStreamRequestAnswer(std::function<StreamRequestAnswer(std::int32_t connection, std::uint8_t kind)> hook);
    // Test hook: the first connection that reaches `step` falls silent
    // there for good: it is neither answered nor closed, whatever it sends
    // next, as a hung server whose socket still accepts. Later connections
    // are served as usual.
    void setMuteAt(MuteStep step);
    // Test hook: the identification (MuteStep::Identification) or the
    // authentication (MuteStep::Authentication) of every client is answered
    // with this non-zero status and no cipher block: the server refuses the
    // step. Any other step, or status 0, puts the usual answers back.
    void setRefusedStep(MuteStep step, std::uint8_t status);
    // Test hooks: the answer of every base-closing signal (0x80001), or the
    // last block of every base stream served again on one connection (a
    // reload: the stream stays unfinished), goes this many milliseconds
    // late (0: at once; negative: held until answerHeld()). Other messages
    // are served meanwhile.
    void setBaseClosingDelay(int milliseconds);
    void setReloadStreamDelay(int milliseconds);
    // Test hook: the answer of every identification that the server
    // accepts goes this many milliseconds late (0: at once; negative: held
    // until answerHeld()), as a server slow to log a client in would be.
    void setIdentificationDelay(int milliseconds);
    // Test hook: the user information a logged-in client asks for
    // (0x10002), as after its login, goes this many milliseconds late (0:
    // at once; negative: held until answerHeld()), as a server slow to
    // list its users would be. Other messages are served meanwhile.
    void setUserInformationDelay(int milliseconds);
    // Test hook: every user administration request (a user, group, server
    // profile or assignment created, changed or deleted) is applied and
    // answered this many milliseconds late (0: at once; negative: held
    // until answerHeld()), as a server slow to administer would be. Other
    // messages are served meanwhile.
    void setAdministrationDelay(int milliseconds);
    // Sends what those hooks and setAnswerDelay hold, in the order it was
    // held.
    void answerHeld();
    // Test hook: as if another client had held the exclusive mode and given
    // it up with its changes kept: every logged-in client is told that the
    // server's mode began, then ended with "validate" (0x60005).
    void announceValidatedRelease();
    // Closes every client connection (a loss); the server still listens.
    void closeConnections();

    // Connections and their state.
    std::vector<std::int32_t> connections() const;
    bool loggedIn(std::int32_t connection) const;
    std::string userOf(std::int32_t connection) const;

    // Hooks: push orders to every logged-in client (as one 0x90001 per order,
    // or one 0x90002 when batched).
    void pushOrders(const std::vector<Bytes>& orders, bool batched = false);
    // Sends 0x60005 (212 bytes) to one connection.
    void announceExclusiveMode(std::int32_t connection, std::uint8_t processKind, bool mode, bool validate = false,
                               std::uint8_t action = 0, std::int32_t requester = 0,
                               const std::string& requesterInfo = std::string());
    // Sends 0x60011 (2 bytes) to one connection.
    void announceExclusiveLock(std::int32_t connection, std::uint8_t processKind, bool lock);
    // Grants exclusive mode to one logged-in client, as the answer to its
    // demand (0x60002 {1}) and the change of mode (0x60005, client, on; the
    // other logged-in clients get 0x60005, server, on):
    // the client then changes its own tables and sends no request. Another
    // client holding it keeps it (false); false for an unknown connection.
    bool grantExclusiveMode(std::int32_t connection);
    // Takes it back (0x60004 {1}, then 0x60005, client, off) without asking
    // anything of the client; false when the connection does not hold it.
    bool releaseExclusiveMode(std::int32_t connection);
    // The client gives the mode up: the server asks it for its base (0x50001
    // {0}) and keeps it, then for its user information ({1}) and keeps it,
    // then releases the mode as above and tells the other clients, with
    // "validate" set when the base was kept. A stream refused or not
    // readable keeps what the server had. Returns at once (the mode is held
    // until the streams are in); false when the connection does not hold
    // the mode or is giving it up already.
    bool giveUpExclusiveMode(std::int32_t connection);
    // The connection that holds exclusive mode, 0 when none.
    std::int32_t exclusiveHolder() const;

    // The requests received since the start or the last clearing.
    const std::vector<LoggedRequest>& requestLog() const;
    // The user administration messages of the request log (server
    // profiles, users, groups, assignments).
    std::vector<LoggedRequest> administrationLog() const;
    void clearRequestLog();
    // The server's copy of the base.
    const Store& store() const;

    // Sends the data server's text message (0x12, 296 bytes) to one
    // connection: the text (Windows-1252, cut at 255 characters) at offset
    // 32, the date of sending at offset 24, the rest 0.
    void sendMessage(std::int32_t connection, const std::string& text);
    // Sends one connection the refusal of a demand for exclusive mode
    // (0x60002 {0}), as a server that cannot grant it for now answers.
    void refuseExclusiveMode(std::int32_t connection);

    // Sends any message to one connection (tests).
    void sendRaw(std::int32_t connection, std::uint32_t code, const Bytes& payload);

    // The server's copy of the user base.
    const std::vector<TypeUtilisateur>& users() const;
    const std::vector<TypeGroupeUtilisateurs>& groups() const;
    const std::vector<TypeProfilServeur>& profiles() const;
    const std::vector<TypeAffectation>& assignments() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace loopback
