/*
 * Builds nothing: callers get a null pointer whatever they pass.
 */
#include "model/SupContraintesSites.h"

std::unique_ptr<TContraintesSites> CreerContraintesSites(TValPlaces&, const TypeDomaineHebdomadaire&, uint8_t, bool)
{
    return nullptr;
}
