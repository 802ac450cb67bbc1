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
#include "bench/BaseGeneree.h"
#include "model/placement/SupContraintes.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupRessource.h"
#include "model/placement/SupValPlaces.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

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
    return benchbase::AvecBaseGeneree("contraintes_bench", argc, argv, [](const std::string& profil) {
        const std::size_t avant = benchbase::heapKb();
        benchmark::RegisterBenchmark(("EveryCourse/rules/" + profil).c_str(), TousLesCours, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("EveryCourse/rules+evaluator/" + profil).c_str(), TousLesCours, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        std::printf("heap in use: %zu kB with the base read, %zu kB after the runs\n", avant, benchbase::heapKb());
    });
}
