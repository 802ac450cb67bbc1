// The data client bound to the two routines through which every change of
// the timetable base goes (dataclient/ApplicationNetlib.h): the synchronous
// request of the model's changes (EnvoyerRequeteAuServeur) goes through the
// client, and each modification order the client receives is applied to the
// current base (AppliquerOrdreModif).
//
// The requests are bound for the life of the program's data client, the
// orders while a module follows the client:
//   TLiaisonClientDonnees liaison(client);
//   liaison.LierRequetes();
//   liaison.SurIssueRequete = ...;          // optional: what became of each request
//   liaison.LierOrdresModif([](const std::string& raison) { ...load the base again... });
//   ...
//   liaison.DelierOrdresModif();
//   liaison.DelierRequetes();
//
// Main thread only, like the data client.
#pragma once

#include "messaging/ClientDonnees.h"

#include <functional>
#include <string>

class TLiaisonClientDonnees {
public:
    explicit TLiaisonClientDonnees(TOlClientDonnees& client) : client_(client) {}
    // Requests still bound are unbound: nothing goes to a binding that is gone.
    ~TLiaisonClientDonnees();
    TLiaisonClientDonnees(const TLiaisonClientDonnees&) = delete;
    TLiaisonClientDonnees& operator=(const TLiaisonClientDonnees&) = delete;

    // Every request of the model goes through the client's synchronous
    // request (DefinirClientRequetes); once each has returned,
    // SurIssueRequete, when set, is told what became of it.
    void LierRequetes();
    // No data client for the requests any more.
    void DelierRequetes();
    std::function<void(TOlClientDonnees::IssueRequete)> SurIssueRequete;

    // Each order the client receives is applied to the current base; one
    // the base refuses (TResultatOrdreModif::Refuse) goes to `surRefus` with
    // the line that says why: this copy no longer matches the server's.
    void LierOrdresModif(std::function<void(const std::string& raison)> surRefus);
    // The client's orders are no longer handled.
    void DelierOrdresModif();

private:
    TOlClientDonnees& client_;
    bool requetesLiees_ = false;
};
