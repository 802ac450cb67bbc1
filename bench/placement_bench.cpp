// Placing every course of a generated base from an empty grid in exclusive
// mode, as a placement run does: each course that is not a parent is taken
// off the grid first (outside the measure); then, in record order, each is
// evaluated over its potential weeks (every placement rule of the course
// and its resources, the resource evaluator, the choice of the best place
// and weeks) and placed there (the weeks separated into a course of their
// own when they are only part of the course's, the family compacted).
//
// The model holds the base read as the web service reads it, from the
// whole stream the loopback data server would send for the seed of a
// base-size profile (built here in process, no socket).
//
// Printed: courses tried and placed, the share placed, courses per second;
// then the heap in use before, at its highest during and after the run.
//
//   placement_bench [--profile=demo|school|university] [benchmark options]
#include "bench/BaseGeneree.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupDiagnostic.h"
#include "model/placement/SupEvalRess.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/placement/SupPlacementCours.h"
#include "model/tables/SupRessource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

std::size_t pic = 0;

// Every course that is not a parent taken off the grid (state 3, no place),
// written locally without a trace: the starting point of a placement run.
std::vector<uint32_t> Vider()
{
    std::vector<uint32_t> cours;
    TTableModele& t = TableCours();
    for (bool encore = XiPremier(t.Handle(), 0); encore; encore = XiSuivant(t.Handle(), 0))
        if (CoursCourant().GenreCours != 0 && CoursCourant().Duree > 0)
            cours.push_back(t.NumeroCourant());
    for (uint32_t n : cours)
        if (t.AllerA(n)) {
            TypeCours& c = CoursCourant();
            c.EtatPlacement = 3;
            c.Place = static_cast<int32_t>(NbPlaces);
            if (c.Mobile != 0)
                c.Domaine = D{};
            XiModifier(t.Handle());
        }
    return cours;
}


// Each course in record order: evaluated over its potential weeks, then
// placed at the place and on the weeks the evaluation chose, when it chose
// one.
void PlacerTout(benchmark::State& state)
{
    int64_t places = 0, essais = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<uint32_t> cours = Vider();
        state.ResumeTiming();
        const TypePoidsPlacement poids;
        for (uint32_t n : cours) {
            if (!TableCours().AllerA(n))
                continue; // merged into a sibling by a compaction
            ++essais;
            const D potentiel = CoursCourant().DomainePotentiel;
            EvaluerCours(false, true, false, potentiel, poids, 0, 0, false);
            const TypeCours c = CoursCourant();
            if (c.PlaceMemorisee < 0 || c.PlaceMemorisee >= static_cast<int32_t>(NbPlaces) ||
                c.DomaineMemorise.EstVide())
                continue;
            if (PoserCoursCourant(2, potentiel, poids, 0, 0, false, c.DomaineMemorise, c.PlaceMemorisee, nullptr,
                                  false))
                ++places;
            pic = std::max(pic, benchbase::heapKb());
        }
    }
    state.counters["courses"] = static_cast<double>(essais);
    state.counters["placed"] = static_cast<double>(places);
    state.counters["share placed"] = essais > 0 ? static_cast<double>(places) / static_cast<double>(essais) : 0.0;
    state.counters["courses/s"] = benchmark::Counter(static_cast<double>(essais), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    return benchbase::AvecBaseGeneree("placement_bench", argc, argv, [](const std::string& profil) {
        DefinirHorsModeExclusif([] { return false; });
        CreerDiagnostics(static_cast<int32_t>(NbPlaces));
        const std::size_t avant = benchbase::heapKb();
        benchmark::RegisterBenchmark(("PlaceEveryCourseFromEmpty/" + profil).c_str(), PlacerTout)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RunSpecifiedBenchmarks();
        std::printf("heap in use: %zu kB with the base read, %zu kB after the runs (peak %zu kB)\n", avant,
                    benchbase::heapKb(), pic);
        LibererDiagnostics();
        DefinirHorsModeExclusif(nullptr);
    });
}
