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
#include "dataclient/ApplicationNetlib.h"
#include "model/SupCours.h"
#include "model/SupDisponibiliteRessource.h"
#include "model/SupEvalRess.h"
#include "model/SupJoursOuvres.h"
#include "model/SupNetBase.h"
#include "model/SupParcours.h"
#include "model/SupRelationCours.h"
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

std::string Profil = "school";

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
        std::fprintf(stderr, "evaluation_bench: unknown profile %s\n", Profil.c_str());
        return 1;
    }

    platform::MessageLoop::createApplication({"evaluation_bench"}, platform::ApplicationKind::Headless);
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
            std::fprintf(stderr, "evaluation_bench: the base was not read: %s\n", erreur.c_str());
            return 1;
        }
        std::printf("base %s: %u courses, %u resources, %u places (%u a day)\n", Profil.c_str(),
                    TableCours().Nombre(), TableRessource().Nombre(), NbPlaces, PlacesParJour);
        const std::size_t avant = heapKb();
        benchmark::RegisterBenchmark(("EveryCourse/" + Profil).c_str(), TousLesCours)->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        const auto evaluateur = CreerEvalRess();
        std::printf("evaluator block: %zu bytes, occupancy table: %zu bytes (%u places x 128)\n",
                    dynamic_cast<TEvalOldRess&>(*evaluateur).OctetsBloc(), static_cast<std::size_t>(NbPlaces) * 128,
                    NbPlaces);
        std::printf("heap in use: %zu kB with the base read, %zu kB after the runs\n", avant, heapKb());
        base->FermerBase();
    }
    FinaliserModulesProgramme();
    benchmark::Shutdown();
    return 0;
}
