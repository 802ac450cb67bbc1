// A plain HTTP GET for the few downloads the program makes (updated language
// modules). Runs a local event loop until the answer, an error or the
// timeout; needs a QCoreApplication. No proxy is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ReponseHttpGet {
    bool recue = false;              // an HTTP answer arrived
    int statut = 0;                  // HTTP status
    bool longueurConnue = false;     // the answer carried Content-Length
    std::int64_t longueur = 0;       // its value
    std::string corps;               // the body as received
    std::string erreur;              // why nothing arrived
};

// `entetes`: extra request headers as name/value pairs.
ReponseHttpGet httpGet(const std::string& url, const std::vector<std::pair<std::string, std::string>>& entetes,
                       int delaiMs = 30000);

} // namespace platform
