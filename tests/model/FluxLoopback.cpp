/*
 * Takes the demo seed, swaps its places for the given ones and returns the stream, preferences and
 * grid values all drawn from that changed seed.
 */
#include "FluxLoopback.h"

#include "tools/loopback/BaseStream.h"

TFluxLoopback FluxLoopbackEssai(const std::vector<std::string>& lieux)
{
    loopback::Seed seed = loopback::demoSeed();
    // Left in, the demo's own places would precede the given ones.
    seed.places.clear();
    for (const auto& l : lieux)
        seed.places.push_back({l, 0});
    TFluxLoopback f;
    f.Flux = loopback::seededBaseImage(seed);
    f.Preferences = loopback::preferencesBlock(seed);
    f.PlacesParJour = seed.grid.placesPerDay;
    f.HeuresParJour = seed.grid.hoursPerDay;
    f.JoursOuvres = static_cast<uint8_t>(seed.grid.workingDays);
    f.Etablissement = seed.establishment;
    return f;
}
