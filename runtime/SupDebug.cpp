/*
 * Keeps exception logging switched off and traces module start and end: ActiverTraceExceptions
 * ignores the routine it is given, so TracerException, itself empty, is passed but never called.
 */
#include "runtime/SupDebug.h"

#include "runtime/TracerModule.h"

namespace {

void TracerException(TObject*, const std::exception&) {}

} // namespace

void ActiverTraceExceptions(TRoutineTraceException)
{
    // Switched off: the default exception display stays in place.
}

void SupDebugInitialiserModule()
{
    TracerModule("Initialisation du module SupDebug.");
    ActiverTraceExceptions(&TracerException);
}

void DebugInitialiserModule()
{
    TracerModule("Initialisation du module Debug.");
}

void DebugFinaliserModule()
{
    TracerModule("Finalisation du module Debug.");
}
