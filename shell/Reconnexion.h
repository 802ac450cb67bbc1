// What the service does where the windowed program would wait for its user:
//  - a connection at rest (state 1) starts again from state 2 after a
//    back-off delay (doubling from DelaiInitialMs up to DelaiMaximalMs, back
//    to the start once the editing state is reached); a server that refuses
//    this address for a while is not asked again before the end of that
//    time (FinBlacklistage), or before a day when that end is further:
//    whatever the server announced, two attempts are never more than
//    AttenteMaximaleMs apart, and each is logged;
//  - a refusal that waiting cannot cure (server version, address refused,
//    login refused) ends the service with a clear message and the
//    configuration status, so that the service manager does not restart it
//    in a loop.
//
// Main thread only.
#pragma once

#include "runtime/SysUtils.h"
#include "shell/NetClient.h"
#include "shell/SessionClient.h"

#include <cstdint>
#include <functional>
#include <string>

// Exit status of a refusal that needs the operator (EX_CONFIG).
constexpr int CodeSortieConfiguration = 78;

class TReconnexion {
public:
    // Observes the session's state changes (it takes SurChangementEtat over,
    // calling the former observer first). Both must outlive this object.
    TReconnexion(TSessionClient& session, TFicheNetClient& netClient);
    ~TReconnexion();
    TReconnexion(const TReconnexion&) = delete;
    TReconnexion& operator=(const TReconnexion&) = delete;

    int DelaiInitialMs = 1000;
    int DelaiMaximalMs = 60000;
    // The longest single wait given to Planifier (a longer wait goes in
    // several steps; the timer's range is 24.8 days).
    int PasMaximalMs = 86400000;
    // The longest wait between two attempts, a ban included (one day).
    std::int64_t AttenteMaximaleMs = 86400000;
    // The delay of the next attempt.
    int DelaiCourantMs() const { return delai_ < DelaiInitialMs ? DelaiInitialMs : delai_; }

    // Runs `action` after `ms` milliseconds on the main loop (default: a
    // single-shot Qt timer; tests replace it). A newer plan replaces an older
    // one that has not run yet.
    std::function<void(int ms, std::function<void()> action)> Planifier;
    // Ends the program with a status and the reason (default: logs the
    // reason and ends the message loop).
    std::function<void(int code, const std::string& raison)> Arreter;
    // The clock (tests).
    std::function<TDateTime()> Maintenant = [] { return Now(); };

private:
    void changement(TypeEtatClient ancien, TypeEtatClient nouveau);
    void auRepos();
    // Waits `ms` (in steps of at most PasMaximalMs), then starts again from
    // state 2 unless the state changed meanwhile or a ban still runs.
    void attendre(std::int64_t ms);

    TSessionClient& session_;
    TFicheNetClient& netClient_;
    std::function<void(TypeEtatClient, TypeEtatClient)> precedent_;
    int delai_ = 0;
    // When the current wait began (Maintenant()).
    TDateTime debutAttente_ = 0;
    unsigned generation_ = 0;
    struct Minuterie;
    Minuterie* minuterie_ = nullptr;
};
