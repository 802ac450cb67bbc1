// Object database: creating articles through transient copies in a table
// with a unique index on an integer key and a non-unique one on a string,
// then reading articles by key position.

#include "datastore/Article.h"
#include "datastore/Base.h"
#include "datastore/Champs.h"
#include "datastore/Collectables.h"
#include "datastore/Table.h"
#include "runtime/Arbre.h"
#include "runtime/CustomParametre.h"
#include "runtime/Erreur.h"
#include "runtime/InfoTypes.h"
#include "runtime/ListeParametresPublies.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Serialisation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

class TMesure : public TArticle {
    QZ_CLASSE(TMesure)
    explicit TMesure(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TMesure, TArticle)

class TCrochetsMesure : public TCrochetsArticle {
public:
    void DefinirIndex(TTable& t) const override
    {
        // The order of these two calls matters: the benchmarks pass 2 to ArticleSelonIndex to read
        // through the string index, the second one added. The 0 and 1 in the segments are the
        // property numbers declared in initialiser.
        t.AjouterIndex("ParCode", {{0, false, 0}}, ruiCleUnique);
        t.AjouterIndex("ParNom", {{1, false, 0}}, ruiSansRegle);
    }
};

// Both benchmarks call this first, and the static flag makes later calls return at once, so the
// class is declared a single time.
void initialiser()
{
    static bool fait = false;
    if (fait)
        return;
    fait = true;
    InitialiserSerialisation();
    InitialiserParametres();
    InitialiserProprietesPubliees();
    InitialiserParametresPublies();
    InitialiserArbre();
    InitialiserResultat();
    InitialiserErreur();
    InitialiserBaseDeDonnees();
    TInfoTypes::DeclarerProprietes(TMesure::Classe(), {{"Code", "Integer", tkInteger, nullptr, 0, true},
                                                       {"Nom", "string", tkLString, nullptr, 1, true}});
    // Static because its address is handed over and must stay valid after this function returns.
    static TCrochetsMesure c;
    TArticle::DeclarerCrochets(TMesure::Classe(), &c);
}

// The caller owns what Collecter returns, so it is deleted here before the garbage collector runs.
void passe()
{
    delete TSingletonCollectables::Collecter();
    TSingletonRamasseMiettes::GetService()->Executer();
}

void remplir(TTable& t, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        TArticle* a = TArticle::Transitoire(&t, AucunArticle);
        a->SetInteger(0, static_cast<int32_t>(i));
        // 7919 shares no factor with 10000 or 100000, so each name occurs once and out of order:
        // with n = 10000, i = 1 gives "Nom 7919" and i = 2 gives "Nom 5838".
        a->SetString(1, "Nom " + std::to_string((i * 7919) % n));
        static_cast<void>(a->Creer(t));
        a->Liberer();
        if (i % 1024 == 0)
            passe();
    }
    // Handles what was left since the last multiple of 1024.
    passe();
}

void BM_CreationArticles(benchmark::State& state)
{
    initialiser();
    for (auto _ : state) {
        // The base is local to the iteration, so its construction and destruction are timed along
        // with the filling.
        TBase base("Bench");
        TTable* t = base.CreerTable(TMesure::Classe());
        remplir(*t, state.range(0));
        benchmark::DoNotOptimize(t->ArticleSelonIndex(1, 2)); // sorts the string index
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreationArticles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LectureParPosition(benchmark::State& state)
{
    initialiser();
    TBase base("Bench");
    TTable* t = base.CreerTable(TMesure::Classe());
    const int64_t n = state.range(0);
    remplir(*t, n);
    // Done before the loop so that the timed reads do not pay for the sort.
    t->ArticleSelonIndex(1, 2); // places the waiting articles
    uint32_t p = 1;
    for (auto _ : state) {
        const uint32_t numero = t->ArticleSelonIndex(p, 2);
        benchmark::DoNotOptimize(t->Article(numero)->GetString(1));
        // Positions run from 1 to n and then wrap: with n = 100000, 99999 leads to 100000 and
        // 100000 back to 1.
        p = p % static_cast<uint32_t>(n) + 1;
        if (p % 1024 == 0)
            passe();
    }
    passe();
}
BENCHMARK(BM_LectureParPosition)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
