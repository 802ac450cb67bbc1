// Xi tables: insert, keyed search and walk over 1,000,000 records of 64 bytes
// with 3 secondary indexes (unsigned code, unique; group then real value;
// text name by the collation).

#include "datastore/Xi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// The three numeric fields take 16 bytes and Reste 16, which leaves 32 for Nom. The assertion
// below stops the build if a changed field moves the record away from 64 bytes, the size the
// results are quoted for.
struct Rec {
    uint32_t Code;
    int32_t Groupe;
    double Valeur;
    TypeChaineCourte<31> Nom;
    char Reste[16];
};
static_assert(sizeof(Rec) == 64);

constexpr uint32_t N = 1000000;

// Each definirIndex announces how many segments the index has, and that many definirSegment calls
// follow. Index 2 compares Groupe first and Valeur only between equal groups.
std::unique_ptr<XiTable<Rec>> NouvelleTable()
{
    auto t = std::make_unique<XiTable<Rec>>(0, 3);
    t->definirIndex(1, 1, true);
    t->definirSegment(1, 1, &Rec::Code, ComparerCardinaux);
    t->definirIndex(2, 2, false);
    t->definirSegment(2, 1, &Rec::Groupe, ComparerEntiers);
    t->definirSegment(2, 2, &Rec::Valeur, ComparerReels);
    t->definirIndex(3, 1, false);
    t->definirSegment(3, 1, &Rec::Nom, ComparerChainesCourtes);
    return t;
}

void Remplir(Rec& r, uint32_t code, int32_t groupe, double valeur)
{
    // The target is the table's reused working record, so clearing it keeps bytes of the previous
    // record out of Reste.
    r = Rec{};
    r.Code = code;
    r.Groupe = groupe;
    r.Valeur = valeur;
    char nom[32];
    // Zero padding to seven digits makes text order follow code order up to N: 250 gives "Salle
    // 0000250".
    std::snprintf(nom, sizeof nom, "Salle %07u", code);
    r.Nom.Affecter(nom);
}

// Keys arrive in index order: every insert lands at the end of each index.
void InsererOrdonne(XiTable<Rec>& t, uint32_t n)
{
    for (uint32_t i = 1; i <= n; ++i) {
        // Record 250 gets group 2 and value 50, record 300 group 3 and value 0, so the pair rises
        // with i. BM_ChercherGroupeValeur rebuilds its keys by the same division and must change
        // with it.
        Remplir(t.travail(), i, static_cast<int32_t>(i / 100), i % 100);
        t.inserer();
    }
}

// Built on the first call, then shared by the search and walk benchmarks, which insert nothing.
// They call it before their timed loop, so the million inserts stay out of their figures.
XiTable<Rec>& TablePleine()
{
    static std::unique_ptr<XiTable<Rec>> t = [] {
        auto table = NouvelleTable();
        InsererOrdonne(*table, N);
        return table;
    }();
    return *t;
}

void BM_InsererOrdonne(benchmark::State& state)
{
    // Creating and destroying the table falls inside the timed loop, so both count in the cost per
    // insert.
    for (auto _ : state) {
        auto t = NouvelleTable();
        InsererOrdonne(*t, N);
        benchmark::DoNotOptimize(t->nombre());
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_InsererOrdonne)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keys in random order: each insert moves on average half of every index
// array (one block move per index), so the cost grows with the table.
void BM_InsererAleatoire(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    std::vector<uint32_t> codes(n);
    for (uint32_t i = 0; i < n; ++i)
        codes[i] = i + 1;
    // The fixed seed repeats the same order from run to run, and the shuffle is done before timing
    // starts.
    std::shuffle(codes.begin(), codes.end(), std::mt19937(7));
    for (auto _ : state) {
        auto t = NouvelleTable();
        for (uint32_t c : codes) {
            // Codes 1 and 7001 both give group 1 and value 1; index 2 takes such duplicates
            // because it is not unique.
            Remplir(t->travail(), c, static_cast<int32_t>(c % 1000), c % 7);
            t->inserer();
        }
        benchmark::DoNotOptimize(t->nombre());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InsererAleatoire)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChercherCode(benchmark::State& state)
{
    XiTable<Rec>& t = TablePleine();
    std::mt19937 g(1);
    for (auto _ : state) {
        // The draw lies in 1..N, so every key sought exists in the table.
        t.travail().Code = g() % N + 1;
        benchmark::DoNotOptimize(t.chercher(1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChercherCode);

void BM_ChercherGroupeValeur(benchmark::State& state)
{
    XiTable<Rec>& t = TablePleine();
    std::mt19937 g(2);
    for (auto _ : state) {
        // Both key parts come from one draw, so the pair exists. Separate draws could ask for
        // group 0 with value 0, which no record holds since codes start at 1.
        const uint32_t i = g() % N + 1;
        t.travail().Groupe = static_cast<int32_t>(i / 100);
        t.travail().Valeur = i % 100;
        benchmark::DoNotOptimize(t.chercher(2));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChercherGroupeValeur);

void BM_ChercherNom(benchmark::State& state)
{
    XiTable<Rec>& t = TablePleine();
    std::mt19937 g(3);
    char nom[32];
    for (auto _ : state) {
        // The key has a small s where Remplir stores a capital, so a match relies on the collation
        // treating them as equal.
        std::snprintf(nom, sizeof nom, "salle %07u", static_cast<unsigned>(g() % N + 1));
        t.travail().Nom.Affecter(nom);
        benchmark::DoNotOptimize(t.chercher(3));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChercherNom);

// Walk of a whole index by XiParcourir (collect, then visit each record).
void BM_Parcourir(benchmark::State& state)
{
    XiTable<Rec>& t = TablePleine();
    const int32_t index = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        uint64_t somme = 0;
        t.parcourir(index, [&](void*) {
            // The visitor ignores its argument and reads the visited record from the working
            // record.
            somme += t.travail().Code;
            return false;
        });
        benchmark::DoNotOptimize(somme);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_Parcourir)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Stepping with XiPremier / XiSuivant.
void BM_Suivant(benchmark::State& state)
{
    XiTable<Rec>& t = TablePleine();
    for (auto _ : state) {
        uint64_t somme = 0;
        // A zero valeur from premier or suivant ends the walk; each step goes on from the position
        // the previous call left in the table.
        for (bool ok = t.premier(2).valeur != 0; ok; ok = t.suivant(2).valeur != 0)
            somme += t.travail().Code;
        benchmark::DoNotOptimize(somme);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_Suivant)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
