// Client/server frames: encode (message, zlib frame, optional cipher block)
// and decode (queue, frame reader, decipher, inflate) of one message, in MB/s
// of payload. Payloads: compressible (a repeated record pattern, like table
// images) and incompressible (random bytes), 1 KiB, 64 KiB and 1 MiB.
// Build with -DQZ_BENCH=ON in Release; run bench/frames_bench.

#include "messaging/Trames.h"

#include <benchmark/benchmark.h>

#include <random>

#include <zlib.h>

namespace {

const TypeModeEchange kChiffre{2, std::string("\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF\x01", 16)};

TOctets charge(std::size_t n, bool compressible)
{
    TOctets p(n);
    std::mt19937 g(42);
    for (std::size_t i = 0; i < n; ++i)
        p[i] = compressible ? static_cast<std::uint8_t>("Salle 12 - cours de math\xE9matiques "[i % 34] + (i / 340) % 3)
                            : static_cast<std::uint8_t>(g());
    return p;
}

TOctets encoder(const TOctets& p, bool chiffre)
{
    const TOctets m = ConstruireMessage(0x90001, {7, GP_Serveur}, p.data(), p.size());
    TOctets t;
    ConstruireTrame(m.data(), m.size(), t);
    return chiffre ? AppliquerModeEnvoi(t, kChiffre) : t;
}

void Encodage(benchmark::State& s)
{
    const TOctets p = charge(static_cast<std::size_t>(s.range(0)), s.range(1) != 0);
    const bool chiffre = s.range(2) != 0;
    for (auto _ : s)
        benchmark::DoNotOptimize(encoder(p, chiffre));
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * s.range(0));
}

// The writing of a frame as it is (the thread's compression state kept
// from one frame to the next) and, side by side, the former writing of its
// body: a level-9 compression state set up and freed for every frame
// (zlib's one-call compress2).
void EncodageEtatGarde(benchmark::State& s)
{
    const TOctets p = charge(static_cast<std::size_t>(s.range(0)), s.range(1) != 0);
    for (auto _ : s)
        benchmark::DoNotOptimize(encoder(p, false));
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * s.range(0));
}

void EncodageEtatParTrame(benchmark::State& s)
{
    const TOctets p = charge(static_cast<std::size_t>(s.range(0)), s.range(1) != 0);
    for (auto _ : s) {
        const TOctets m = ConstruireMessage(0x90001, {7, GP_Serveur}, p.data(), p.size());
        uLongf n = compressBound(static_cast<uLong>(m.size()));
        TOctets t(6 + n);
        compress2(t.data() + 6, &n, m.data(), static_cast<uLong>(m.size()), Z_BEST_COMPRESSION);
        t.resize(6 + n);
        benchmark::DoNotOptimize(t);
    }
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * s.range(0));
}

void Decodage(benchmark::State& s)
{
    const TOctets p = charge(static_cast<std::size_t>(s.range(0)), s.range(1) != 0);
    const bool chiffre = s.range(2) != 0;
    const TOctets t = encoder(p, chiffre);
    for (auto _ : s) {
        TBufferDynamique f;
        f.Ajouter(t.data(), t.size());
        TypeMessageRecu m;
        if (LireTrame(f, chiffre ? kChiffre : TypeModeEchange{}, m) != TypeLectureTrame::Message ||
            m.Donnees.size() != p.size())
            s.SkipWithError("frame not read back");
        benchmark::DoNotOptimize(m);
    }
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * s.range(0));
}

void Arguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"bytes", "compressible", "ciphered"});
    for (std::int64_t n : {1 << 10, 1 << 16, 1 << 20})
        for (int c : {1, 0})
            for (int k : {0, 1})
                b->Args({n, c, k});
}

// Small messages (requests, answers, orders): where setting up the
// compression state weighs most.
void Petits(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"bytes", "compressible"});
    for (std::int64_t n : {64, 1 << 10, 1 << 16})
        b->Args({n, 1});
}

BENCHMARK(Encodage)->Apply(Arguments);
BENCHMARK(EncodageEtatGarde)->Apply(Petits);
BENCHMARK(EncodageEtatParTrame)->Apply(Petits);
BENCHMARK(Decodage)->Apply(Arguments);

} // namespace

BENCHMARK_MAIN();
