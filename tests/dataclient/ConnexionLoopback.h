// One data client logged in to a loopback data server in process: the
// shell's part of the start-up road (host, login, base stream read into the
// network base, user information) and the pushed orders applied to the
// base. Shared by the tests that put the data client on the real road.
#pragma once

#include "messaging/ClientDonnees.h"
#include "runtime/ErreurPossedee.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TNetBase;
class TResultat;

namespace nbtest {

class ConnexionLoopback {
public:
    // `base` receives the whole-base stream; it outlives the connection.
    explicit ConnexionLoopback(TNetBase& base);
    ~ConnexionLoopback();

    // Connects to 127.0.0.1:port and logs in; false (with a Google Test
    // failure) when the host, the login or its answer do not come.
    bool seConnecter(std::uint16_t port, const std::string& utilisateur = "ABC",
                     const std::string& motDePasse = "SECRET");
    // Asks for the base stream, reads it into the base, then asks the user
    // information; true once both are read.
    bool charger();

    TOlClientDonnees& client() { return *client_; }
    // What reading the base stream answered (nullptr: read whole); the
    // connection frees it.
    TResultat* erreurLecture() const { return erreur_.Erreur(); }
    // Pushed orders the base refused since the connection was made.
    int ordresRefuses() const { return ordresRefuses_; }
    // Called before the base stream is read (a base of the model closes
    // what it held).
    std::function<void()> avantLecture;
    // Called once the base stream is read, before the user information is
    // asked (the shell's own steps after a load).
    std::function<void()> apresLecture;
    // When set, a refused pushed order fails the test with its reason.
    bool refusEstUneErreur = true;

private:
    TNetBase& base_;
    std::unique_ptr<TOlClientDonnees> client_;
    TErreurPossedee erreur_;
    bool hostRecu_ = false;
    int login_ = 0;
    bool chargee_ = false;
    int ordresRefuses_ = 0;
};

} // namespace nbtest
