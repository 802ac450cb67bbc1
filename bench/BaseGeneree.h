// What the benchmarks that work on a generated base in the model share:
// reading --profile=demo|school|university from the command line (the
// other arguments go to the benchmark library), reading the base as the web
// service reads it, from the whole stream the loopback data server would
// send for the profile's seed (built here in process, no socket), and the
// heap in use.
#pragma once

#include "dataclient/ApplicationNetlib.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/SupNetBase.h"
#include "model/tables/SupRessource.h"
#include "platform/MessageLoop.h"
#include "shell/ModulesProgramme.h"
#include "tools/loopback/BaseStream.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/SeedGenerator.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace benchbase {

inline std::size_t heapKb()
{
    const struct mallinfo2 m = mallinfo2();
    return (m.uordblks + m.hblkhd) / 1024;
}

class ApplicationModele : public TApplicationNetlib {
protected:
    std::unique_ptr<TNetBase> CreerBase() override { return CreerSupNetBase(); }
};

// Runs `corps` with the generated base of --profile (school by default)
// read into the model; returns main's exit status. `corps` registers and
// runs its benchmarks and gets the profile's name.
inline int AvecBaseGeneree(const char* programme, int argc, char** argv,
                           const std::function<void(const std::string& profil)>& corps)
{
    std::string nomProfil = "school";
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--profile=", 10) == 0)
            nomProfil = argv[i] + 10;
        else
            arguments.push_back(argv[i]);
    }
    int n = static_cast<int>(arguments.size());
    benchmark::Initialize(&n, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(n, arguments.data()))
        return 1;
    loopback::BaseProfile profil{};
    if (!loopback::baseProfileByName(nomProfil, profil)) {
        std::fprintf(stderr, "%s: unknown profile %s\n", programme, nomProfil.c_str());
        return 1;
    }

    platform::MessageLoop::createApplication({programme}, platform::ApplicationKind::Headless);
    InitialiserModulesProgramme();
    {
        ApplicationModele app;
        IndiceBaseCourante() = 0;
        auto* base = dynamic_cast<TSupNetBase*>(BaseReseauParIndex(0));
        loopback::Seed seed;
        std::string erreur;
        loopback::SeedGeneratorOptions options;
        options.profile = profil;
        if (!base || !loopback::parseSeed(loopback::generateSeed(options).text, seed, erreur) ||
            !base->OuvrirBase(loopback::seededBaseImage(seed), erreur) || !erreur.empty()) {
            std::fprintf(stderr, "%s: the base was not read: %s\n", programme, erreur.c_str());
            return 1;
        }
        std::printf("base %s: %u courses, %u resources, %u places (%u a day)\n", nomProfil.c_str(),
                    TableCours().Nombre(), TableRessource().Nombre(), NbPlaces, PlacesParJour);
        corps(nomProfil);
        base->FermerBase();
    }
    FinaliserModulesProgramme();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchbase
