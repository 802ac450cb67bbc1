// Real SOAP clients (the Python libraries zeep and suds) driven by the
// tests: one client process runs a whole list of calls, so that a test pays
// one interpreter start and one WSDL load, not one per call.
#pragma once

#include "tests/support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qztest {

// One call: the port ("PortMatieres", "PortAdmin"...), the operation, and
// its arguments in parameter order as a JSON array of [name, value] pairs
// (see tests/support/appels_soap.py for dates and infinities), e.g.
// R"([["ALibelle", "Maths"], ["ACode", "MA"]])".
struct AppelSoap {
    std::string Port;
    std::string Operation;
    std::string Arguments = "[]";
};

struct SortieAppelsSoap {
    int Code = -1;                   // the client's exit code (0: every call made)
    std::vector<std::string> Lignes; // one JSON line per call: the result, or {"fault": text}
    std::string Erreurs;             // the client's standard error
};

// True when python3 can import zeep and suds.
bool ClientsSoapDisponibles();

// Runs the calls with `client` ("zeep" or "suds") against the WSDL served
// at http://127.0.0.1:<port>/wsdl, with Basic authentication. The event
// loop runs meanwhile (the server may live in this process). The deadline
// guards against a hang only: a long list on a busy machine takes minutes.
SortieAppelsSoap AppelerSoap(const std::string& client, uint16_t port, const std::string& utilisateur,
                             const std::string& motDePasse, const std::vector<AppelSoap>& appels,
                             int delaiMs = 2 * DelaiGardeMs);

// A JSON text literal of `texte` (UTF-8 in, ASCII escapes out).
std::string TexteJson(const std::string& texte);

} // namespace qztest
