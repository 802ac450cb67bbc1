// The loopback data server's whole-base stream for a seed with these
// places (kept in its own file: the server's headers and the network
// base's declare the same names).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TFluxLoopback {
    std::vector<uint8_t> Flux;
    std::vector<uint8_t> Preferences;
    uint32_t PlacesParJour = 0, HeuresParJour = 0;
    uint8_t JoursOuvres = 0;
    std::string Etablissement;
};

TFluxLoopback FluxLoopbackEssai(const std::vector<std::string>& lieux);
