// The exception-log switch. The program keeps the call-stack log of
// unhandled exceptions switched off: they go to the message loop's default
// exception display only, and no log file is ever written.
#pragma once

#include <exception>

class TObject;

// A routine that would log an unhandled exception (sender, exception).
using TRoutineTraceException = void (*)(TObject* emetteur, const std::exception& e);

// The switch: installs nothing, whatever the routine.
void ActiverTraceExceptions(TRoutineTraceException routine);

// Module initialisations, called in the program's fixed order.
void SupDebugInitialiserModule();
void DebugInitialiserModule();
void DebugFinaliserModule();
