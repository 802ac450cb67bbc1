// The trace of the client's state changes: one line per change ("de
// <ancien> à <nouveau>") in "<program>.Etats.traces", written when the
// machine setting "EtatsClient" of the key "Software\Ostral Logiciels\Traces"
// is 1 or more (read once, when the trace is made; absent: nothing is
// written). The file lies in the service's logs folder ($LOGS_DIRECTORY,
// systemd's LogsDirectory=) when there is one, else beside the executable.
#pragma once

#include <memory>
#include <string>

class TTraceSimple;

// The trace, its level read and, when active, its first line written.
std::unique_ptr<TTraceSimple> CreerTraceEtats();
// The trace file's path.
std::string FichierTraceEtats();
