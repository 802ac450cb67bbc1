// Loading a whole-base stream of 1,000,000 records: zlib decompression of the
// stream as it arrives from the data server, then the conversion of each
// 36-byte network record into its Xi record (identifier index kept), through
// the network base and its network Xi table. Bytes processed count the
// decompressed stream; the peak resident size is printed at the end.

#include "dataclient/NetBase.h"
#include "dataclient/NetXi.h"
#include "runtime/Erreur.h"
#include "runtime/Serialisation.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int32_t N = 1000000;
// A record in use fills bytes 0 to 31: number, value, a length byte and room for 23 characters.
// fluxBase and the NetXiToXi conversion must agree on these offsets.
constexpr int32_t Taille = 36;

// Id stays first because the index segment set in creerXi covers 4 bytes at offset 0.
struct Article {
    int32_t Id;
    int32_t Numero;
    int32_t Valeur;
    TypeChaineCourte<23> Nom;
};

class BaseBanc : public TNetBase {
public:
    // Removes the tables while this class's members still exist, since the ApresVidage callback
    // captures this and reaches handle through it.
    ~BaseBanc() override { SupprimerTables(); }
    void DeclarerTables(const TypeVersion&) override
    {
        // handle is still null when its address is passed here; creerXi fills it at the end of
        // this method.
        table = CreerTable(&handle, Taille, ".BNC", ".BNC", true);
        TypeProceduresNetXi p;
        // Sets every field but Id. The name starts at byte 9, its length is in byte 8, and the
        // length is capped at 23 so that a larger one cannot overrun Nom.
        p.NetXiToXi = [](const uint8_t* r, void* l, int32_t, int32_t) {
            auto* a = static_cast<Article*>(l);
            std::memcpy(&a->Numero, r, 4);
            std::memcpy(&a->Valeur, r + 4, 4);
            a->Nom.Affecter(std::string_view(reinterpret_cast<const char*>(r + 9), std::min<uint8_t>(r[8], 23)));
            return true;
        };
        p.ApresVidage = [this](TNetXi&) { creerXi(); };
        table->DefinirConversions(std::move(p));
        creerXi();
    }
    void creerXi()
    {
        // Both DeclarerTables and the ApresVidage callback come here, so an existing handle is
        // kept and a new one is made only when it is null.
        if (handle)
            return;
        XiCreer(handle, 0, sizeof(Article), 1);
        XiDefinirIndex(handle, 1, 1, true);
        XiDefinirSegmentDecalage(handle, 1, 1, 0, 4, ComparerEntiers32);
    }
    TypeHandleXi handle = nullptr;
    TNetXi* table = nullptr;
};

// The decompressed stream: name, an empty control item, the table image
// (header record, then N records of which every 10th is free).
std::vector<uint8_t> fluxBase()
{
    std::vector<uint8_t> f(256, 0);
    const char nom[] = "BANC.SMP";
    f[0] = sizeof(nom) - 1;
    std::memcpy(&f[1], nom, sizeof(nom) - 1);
    auto entier = [&](int32_t v) {
        for (int k = 0; k < 4; ++k)
            f.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    entier(0);
    // The byte size counts the header record too: 1,000,001 records of 36 bytes give 36,000,036,
    // which fits an int32_t.
    entier((N + 1) * Taille);
    f.insert(f.end(), Taille, 0xFF);
    for (int32_t i = 1; i <= N; ++i) {
        const size_t debut = f.size();
        f.resize(debut + Taille, 0);
        if (i % 10 == 0) {
            std::memset(&f[debut], 0xFF, Taille);
            continue;
        }
        std::memcpy(&f[debut], &i, 4);
        const int32_t v = i * 7;
        std::memcpy(&f[debut + 4], &v, 4);
        // The longest name is "Article 999999", 14 characters, because record 1,000,000 is a free
        // one; it stays under the cap of 23.
        const std::string n = "Article " + std::to_string(i);
        f[debut + 8] = static_cast<uint8_t>(n.size());
        std::memcpy(&f[debut + 9], n.data(), n.size());
    }
    return f;
}

std::vector<uint8_t> compresser(const std::vector<uint8_t>& brut)
{
    // compressBound gives the worst case, so the buffer is large enough; compress2 then puts the
    // real size in n, and the resize below trims to it.
    uLongf n = compressBound(brut.size());
    std::vector<uint8_t> z(n);
    if (compress2(z.data(), &n, brut.data(), brut.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("compress2");
    z.resize(n);
    return z;
}

// Inflates in 4096-byte output blocks, as the stream transfer hands them on.
void decompresser(const std::vector<uint8_t>& z, MemoryStream& sortie)
{
    z_stream s{};
    inflateInit(&s);
    s.next_in = const_cast<Bytef*>(z.data());
    s.avail_in = static_cast<uInt>(z.size());
    uint8_t bloc[4096];
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        s.next_out = bloc;
        s.avail_out = sizeof(bloc);
        r = inflate(&s, Z_NO_FLUSH);
        // Input cut short ends here as well: inflate reports Z_BUF_ERROR once it can make no
        // progress, so the loop cannot spin.
        if (r != Z_OK && r != Z_STREAM_END)
            throw std::runtime_error("inflate");
        sortie.Write(bloc, static_cast<int64_t>(sizeof(bloc) - s.avail_out));
    }
    inflateEnd(&s);
}

// The peak is that of the whole process, so it includes building the two static streams. Returns 0
// when the line is not found.
long picMemoireKo()
{
    std::ifstream in("/proc/self/status");
    std::string ligne;
    while (std::getline(in, ligne))
        if (ligne.rfind("VmHWM:", 0) == 0)
            return std::stol(ligne.substr(6));
    return 0;
}

void BM_ChargerFluxBase(benchmark::State& state)
{
    InitialiserNetBase();
    // Both streams are static and built before the loop, so their cost is not timed.
    static const std::vector<uint8_t> brut = fluxBase();
    static const std::vector<uint8_t> z = compresser(brut);
    for (auto _ : state) {
        BaseBanc base;
        base.ChangerVersion(TypeVersion{"", {6, 0, 7, 0}});
        MemoryStream flux;
        decompresser(z, flux);
        flux.SetPosition(0);
        const TErreurPossedee e = base.ChargerFluxServeur(flux);
        // Of the 1,000,000 records 100,000 are free, so a complete load holds 900,000 articles.
        if (e.Echec() || base.table->NombreArticles() != N - N / 10)
            state.SkipWithError("chargement incomplet");
        benchmark::DoNotOptimize(base.table->NumeroMax());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(brut.size()));
    state.counters["compresse_Mo"] = static_cast<double>(z.size()) / 1e6;
    state.counters["flux_Mo"] = static_cast<double>(brut.size()) / 1e6;
    state.counters["pic_memoire_Mo"] = static_cast<double>(picMemoireKo()) / 1024.0;
}
BENCHMARK(BM_ChargerFluxBase)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
