// The web-service settings, kept in the user's settings under one key, and
// the rules by which they are edited.
#pragma once

#include <cstdint>
#include <string>

class TRegistre;

// Key of the web-service settings.
inline constexpr const char* RacineParametresSvcW = "Software\\Ostral Logiciels\\Quarzel\\Vozevod are";

struct TParametresSvcW {
    int32_t PortIp = 8080;                // listening TCP port
    bool RPCLiteral = false;              // literal instead of encoded SOAP messages
    int32_t TailleLimite = 100;           // size limit of a POST body, in KB (1024 bytes)
    bool AppliquerTailleLimite = false;   // the size limit applies
    bool DiffererTraitementSoap = true;   // SOAP requests wait for the idle pass, one per pass
    bool DiffererErreur401 = true;        // a POST without credentials gets its 401 after its body
    bool UniquementTypesSimples = false;  // answers rewritten to plain XML Schema types

    // Bounds of the HTTP server.
    std::string AdresseIp = "0.0.0.0";    // listening address ("0.0.0.0": every interface)
    int32_t TailleMaximale = 65536;       // hard cap of any POST body, in KB, limit applied or not
    int32_t ConnexionsMaximum = 2000;     // open connections at once
    int32_t DelaiLectureMs = 30000;       // a body that makes no progress is dropped after it
    int32_t DelaiEnteteMs = 5000;         // to read a whole request header
    // At the service's stop (SIGTERM), the call being processed waits this
    // long for the data server's answer before it is answered without it.
    int32_t DelaiArretMs = 20000;

    // Reads every value (names as the fields; booleans stored as 0 or 1,
    // true when not 0) from `registre` at its current Racine. A value that
    // is missing, or out of its range (a port outside 0..65535, a size or
    // count not above 0, a delay that TRegistre::LireDelaiCle refuses: for
    // the header deadline above DelaiEnteteMaximumMs, for the stop's wait
    // above DelaiArretMaximumMs), takes its default; a delay refused is
    // reported with the bounds of its own setting.
    void Lire(TRegistre& registre);
    // A header deadline longer than this would let slow clients hold the
    // server again.
    static constexpr int32_t DelaiEnteteMaximumMs = 60000;
    // A stop's wait longer than this would outlast the service manager's
    // stop time-out (dist/quarzel-svcw@.service.in, TimeoutStopSec).
    static constexpr int32_t DelaiArretMaximumMs = 60000;
    // Writes them: PortIp, RPCLiteral, AppliquerTailleLimite, TailleLimite,
    // DiffererTraitementSoap, DiffererErreur401, UniquementTypesSimples,
    // then the bounds.
    void Ecrire(TRegistre& registre) const;
};

// Editing rules. A port text is accepted when it reads as an integer from
// 0 to 65535, a limit text when it reads as an integer above 0; on
// acceptance the value is stored in `valeur`, otherwise it is left as it
// was. Leading and trailing blanks are allowed, nothing else.
bool ValiderPortIp(const std::string& texte, int32_t& valeur);
bool ValiderTailleLimite(const std::string& texte, int32_t& valeur);
// The service address shown beside the port: "http://" + the listening
// address + ":" + port; for the wildcard address (every interface: empty,
// "0.0.0.0" or "::") the machine's first local address stands in its
// place. An IPv6 address is written in brackets, its zone after "%25".
std::string UrlDocumentWsdl(const std::string& adresseEcoute, int32_t port);
// A key typed in a number field is kept: the digits and Backspace.
bool CaractereSaisieNombre(char c);
