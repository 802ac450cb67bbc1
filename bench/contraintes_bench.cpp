// Running the placement constraints for every course of a generated base,
// as the placement engine does before it picks a place: for each course
// that is not a parent, CalculerValPlaces writes every rule of the course
// and of its resources into the occupancy table over the course's potential
// weeks, then ChoisirPlace picks the best place. Run without and with the
// resource evaluator's scores.
//
// The model holds the base read as the web service reads it, from the
// whole stream the loopback data server would send for the seed of a
// base-size profile (built here in process, no socket).
//
// Printed per run over all courses: courses examined per second (one
// constraint check of a course: every rule for every one of its resources)
// and resources per second; then the heap in use before and after the runs.
//
//   contraintes_bench [--profile=demo|school|university] [benchmark options]
#include "dataclient/ApplicationNetlib.h"
#include "model/SupContraintes.h"
#include "model/SupCours.h"
#include "model/SupJoursOuvres.h"
#include "model/SupNetBase.h"
#include "model/SupRessource.h"
#include "model/SupValPlaces.h"
#include "platform/MessageLoop.h"
#include "shell/ModulesProgramme.h"
#include "tools/loopback/BaseStream.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/SeedGenerator.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

class ApplicationModele : public TApplicationNetlib {
protected:
    std::unique_ptr<TNetBase> CreerBase() override { return CreerSupNetBase(); }
};

std::size_t heapKb()
{
    const struct mallinfo2 m = mallinfo2();
    return (m.uordblks + m.hblkhd) / 1024;
}

struct Totaux {
    int64_t cours = 0;
    int64_t ressources = 0;
};

Totaux ExaminerTousLesCours(bool evaluation)
{
    Totaux t;
    TypeEnsembleTrie aucune{};
    std::vector<uint32_t> cours;
    for (bool encore = XiPremier(TableCours().Handle(), 0); encore; encore = XiSuivant(TableCours().Handle(), 0))
        if (CoursCourant().GenreCours != 0 && CoursCourant().Duree > 0)
            cours.push_back(TableCours().NumeroCourant());
    for (uint32_t numero : cours) {
        if (!TableCours().AllerA(numero))
            continue;
        const TypeCours c = CoursCourant();
        t.ressources += CalculerValPlaces(c.DomainePotentiel, false, evaluation, TypeParametresPlacement{}, 0,
                                          false, false);
        const TypeChoixPlace choix =
            ChoisirPlace(ValPlaces(), c.DomainePotentiel, TMethodesDomaine::NombreSemaines(c.DomainePotentiel),
                         aucune, c.Duree, {});
        benchmark::DoNotOptimize(choix.MeilleurePlace);
        ++t.cours;
    }
    return t;
}

std::string Profil = "school";

void TousLesCours(benchmark::State& state, bool evaluation)
{
    Totaux total;
    for (auto _ : state) {
        const Totaux t = ExaminerTousLesCours(evaluation);
        total.cours += t.cours;
        total.ressources += t.ressources;
    }
    const int64_t passes = std::max<int64_t>(state.iterations(), 1);
    state.counters["courses"] = static_cast<double>(total.cours / passes);
    state.counters["checks/s"] = benchmark::Counter(static_cast<double>(total.cours), benchmark::Counter::kIsRate);
    state.counters["resources/s"] =
        benchmark::Counter(static_cast<double>(total.ressources), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--profile=", 10) == 0)
            Profil = argv[i] + 10;
        else
            arguments.push_back(argv[i]);
    }
    int n = static_cast<int>(arguments.size());
    benchmark::Initialize(&n, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(n, arguments.data()))
        return 1;
    loopback::BaseProfile profil{};
    if (!loopback::baseProfileByName(Profil, profil)) {
        std::fprintf(stderr, "contraintes_bench: unknown profile %s\n", Profil.c_str());
        return 1;
    }

    platform::MessageLoop::createApplication({"contraintes_bench"}, platform::ApplicationKind::Headless);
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
            std::fprintf(stderr, "contraintes_bench: the base was not read: %s\n", erreur.c_str());
            return 1;
        }
        std::printf("base %s: %u courses, %u resources, %u places (%u a day)\n", Profil.c_str(),
                    TableCours().Nombre(), TableRessource().Nombre(), NbPlaces, PlacesParJour);
        const std::size_t avant = heapKb();
        benchmark::RegisterBenchmark(("EveryCourse/rules/" + Profil).c_str(), TousLesCours, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("EveryCourse/rules+evaluator/" + Profil).c_str(), TousLesCours, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        std::printf("heap in use: %zu kB with the base read, %zu kB after the runs\n", avant, heapKb());
        base->FermerBase();
    }
    FinaliserModulesProgramme();
    benchmark::Shutdown();
    return 0;
}
