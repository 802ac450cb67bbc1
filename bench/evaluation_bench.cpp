// Evaluating every course of a generated base with the resource evaluator,
// as the placement engine scores the places of a course: for each course
// that is not a parent, the occupancy table is cleared over the course's
// potential weeks, and for each teacher, diploma and tutorial group or
// option of the course the evaluator is prepared, told the resource's
// blocking unavailabilities and its other placed courses, and its scores
// added to the table (TValPlaces::AjouterEvaluation); then ChoisirPlace
// picks the best place.
//
// The model holds the base read as the web service reads it, from the
// whole stream the loopback data server would send for the seed of a
// base-size profile (built here in process, no socket).
//
// Printed per run over all courses: evaluations (one place and week of one
// resource) per second and courses per second, the share the evaluator's
// cache answered; then the bytes of the evaluator's block and of the
// occupancy table, and the heap in use before and after the runs.
//
//   evaluation_bench [--profile=demo|school|university] [benchmark options]
#include "bench/BaseGeneree.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/placement/SupEvalRess.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/placement/SupParcours.h"
#include "model/tables/SupRelationCours.h"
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
    int64_t evaluations = 0;
};

// Counts the evaluations it passes on.
class EvalComptee : public TEvalRess {
public:
    explicit EvalComptee(TEvalRess& e) : e_(e) {}
    void Preparer(uint8_t genre) override { e_.Preparer(genre); }
    void AjouterIndisponibilite(const D& s, int32_t a, int32_t b) override { e_.AjouterIndisponibilite(s, a, b); }
    void AjouterOccupation(const D& s, int32_t p, int32_t d) override { e_.AjouterOccupation(s, p, d); }
    int16_t Evaluer(int32_t place, int32_t semaine, const TypePoidsPlacement& poids, int32_t duree) override
    {
        ++evaluations;
        return e_.Evaluer(place, semaine, poids, duree);
    }
    int64_t evaluations = 0;

private:
    TEvalRess& e_;
};

bool EvaluePar(uint8_t genre)
{
    return genre == GenreProfesseur || genre == GenreDiplome || genre == GenreTD || genre == GenreOption;
}

// Scores every course that is not a parent; the course table's position is
// kept by the walks.
Totaux EvaluerTousLesCours(TEvalRess& evaluateur, TValPlaces& table)
{
    Totaux t;
    EvalComptee compte(evaluateur);
    const TypePoidsPlacement poids;
    TypeEnsembleTrie aucune{};
    std::vector<uint32_t> cours;
    for (bool encore = XiPremier(TableCours().Handle(), 0); encore; encore = XiSuivant(TableCours().Handle(), 0))
        if (CoursCourant().GenreCours != 0 && CoursCourant().Duree > 0)
            cours.push_back(TableCours().NumeroCourant());
    for (uint32_t numero : cours) {
        if (!TableCours().AllerA(numero))
            continue;
        const TypeCours c = CoursCourant();
        table.Initialiser(0);
        table.Domaine = c.DomainePotentiel;
        ParcourirRessourcesDuCours(
            [&] {
                const uint8_t genre = RessourceCourant().Genre;
                if (!EvaluePar(genre))
                    return false;
                const D semaines = RelationCoursCourant().SemainesRelation * c.DomainePotentiel;
                compte.Preparer(genre);
                ParcourirIndisponibilitesRessource(
                    [&] {
                        const TypeIndisponibilite& i = IndisponibiliteCourant();
                        compte.AjouterIndisponibilite(i.Semaines, i.PremierePlace, i.DernierePlace);
                        return false;
                    },
                    GenreIndisponibilite, semaines, false);
                ParcourirCoursDeRessource(
                    [&] {
                        const TypeCours& o = CoursCourant();
                        if (TableCours().NumeroCourant() != numero && o.GenreCours != 0 &&
                            EtatPlace(o.EtatPlacement) && o.Place < static_cast<int32_t>(NbPlaces))
                            compte.AjouterOccupation(o.Domaine * RelationCoursCourant().SemainesRelation, o.Place,
                                                     o.Duree);
                        return false;
                    },
                    false, semaines, false, false);
                table.AjouterEvaluation(compte, semaines, poids, c.Duree);
                return false;
            },
            false, c.DomainePotentiel, false);
        const TypeChoixPlace choix =
            ChoisirPlace(table, c.DomainePotentiel, TMethodesDomaine::NombreSemaines(c.DomainePotentiel), aucune,
                         c.Duree, {});
        benchmark::DoNotOptimize(choix.MeilleurePlace);
        ++t.cours;
    }
    t.evaluations = compte.evaluations;
    return t;
}


void TousLesCours(benchmark::State& state)
{
    auto evaluateur = CreerEvalRess();
    TValPlaces table(static_cast<int32_t>(NbPlaces), 2);
    Totaux total;
    ViderCacheEval();
    for (auto _ : state) {
        const Totaux t = EvaluerTousLesCours(*evaluateur, table);
        total.cours += t.cours;
        total.evaluations += t.evaluations;
    }
    const TypeStatistiquesCacheEval cache = StatistiquesCacheEval();
    const int64_t passes = std::max<int64_t>(state.iterations(), 1);
    state.counters["courses"] = static_cast<double>(total.cours / passes);
    state.counters["evaluations"] = static_cast<double>(total.evaluations / passes);
    state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(total.evaluations),
                                                         benchmark::Counter::kIsRate);
    state.counters["courses/s"] = benchmark::Counter(static_cast<double>(total.cours), benchmark::Counter::kIsRate);
    const double toutes = static_cast<double>(cache.Trouvees + cache.Calculees);
    state.counters["cache_hits_%"] = toutes > 0 ? 100.0 * static_cast<double>(cache.Trouvees) / toutes : 0;
}

} // namespace

int main(int argc, char** argv)
{
    return benchbase::AvecBaseGeneree("evaluation_bench", argc, argv, [](const std::string& profil) {
        const std::size_t avant = benchbase::heapKb();
        benchmark::RegisterBenchmark(("EveryCourse/" + profil).c_str(), TousLesCours)->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        const auto evaluateur = CreerEvalRess();
        std::printf("evaluator block: %zu bytes, occupancy table: %zu bytes (%u places x 128)\n",
                    dynamic_cast<TEvalOldRess&>(*evaluateur).OctetsBloc(), static_cast<std::size_t>(NbPlaces) * 128,
                    NbPlaces);
        std::printf("heap in use: %zu kB with the base read, %zu kB after the runs\n", avant, benchbase::heapKb());
    });
}
