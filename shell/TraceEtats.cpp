/*
 * Works out where the state trace is written and makes the trace object with its level read from
 * the machine settings. CreerTraceEtats takes its path from FichierTraceEtats and sets the level
 * before it offers the first line.
 */
#include "shell/TraceEtats.h"

#include "messaging/TraceSimple.h"
#include "platform/SettingsStore.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

std::string FichierTraceEtats()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        exe = fs::current_path(ec) / "quarzel-svcw";
    // Replaces what follows the last dot of the program's name, if there is one: "quarzel-svcw"
    // gives "quarzel-svcw.Etats.traces".
    exe.replace_extension(".Etats.traces");
    if (const char* logs = std::getenv("LOGS_DIRECTORY"); logs && *logs) {
        // The variable can list several folders separated by colons, and the first is used:
        // "/a:/b" gives "/a". Without a colon, find returns npos and substr keeps the whole text.
        const std::string dossier(logs);
        return (fs::path(dossier.substr(0, dossier.find(':'))) / exe.filename()).string();
    }
    return exe.string();
}

std::unique_ptr<TTraceSimple> CreerTraceEtats()
{
    auto trace = std::make_unique<TTraceSimple>("EtatClient", FichierTraceEtats(), false, 0, true);
    std::int32_t niveau = 0;
    if (platform::SettingsStore::readInteger(platform::SettingsScope::Machine, "Software\\Ostral Logiciels\\Traces",
                                             "EtatsClient", niveau) != platform::SettingsStatus::Ok)
        niveau = 0;
    trace->Activer(niveau);
    trace->Tracer("Traces des changements d'\xE9tat :", 1);
    return trace;
}
