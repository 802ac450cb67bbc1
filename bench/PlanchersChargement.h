// The floors of a base load that hold still, for the benchmarks that
// compare a load or a start with them: the whole-base stream, compressed
// as the data server compresses it,
//
// - through zlib's inflate alone, into memory already touched: what any
//   load must spend decompressing, whatever memory it writes to;
// - apart, the first touch of as many fresh bytes, in a block of the kind
//   the load inflates into (platform::LargeBlock: large pages from 1 MiB):
//   on a virtual machine a page touched for the first time costs far more
//   than the bytes written to it, and every load writes the stream into
//   fresh memory.
//
// The earlier floor (inflate into a fresh vector, then a copy into
// another) was mostly two rounds of fresh small pages: a load that
// inflates into large pages could beat it.
#pragma once

#include "platform/LargePages.h"

#include <zlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <time.h>
#include <vector>

namespace planchers {

struct Mesures {
    std::vector<double> ms, cpuMs;   // elapsed and this thread's processor time, per run
};

struct PlanchersChargement {
    std::size_t octets = 0, compresses = 0;
    Mesures inflate, toucher;
};

inline double cpuFilMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <class F>
void chronometrer(Mesures& m, F&& f)
{
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const double c0 = cpuFilMs();
    f();
    m.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    m.cpuMs.push_back(cpuFilMs() - c0);
}

// `runs` runs of each floor over `stream`. Throws std::runtime_error when
// the stream does not come back whole.
inline PlanchersChargement mesurer(const std::vector<std::uint8_t>& stream, int runs)
{
    PlanchersChargement r;
    r.octets = stream.size();
    uLongf taille = compressBound(static_cast<uLong>(stream.size()));
    std::vector<std::uint8_t> compresse(taille);
    if (compress2(compresse.data(), &taille, stream.data(), static_cast<uLong>(stream.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflate");
    compresse.resize(taille);
    r.compresses = taille;

    // Inflate alone: the output touched once before the runs.
    std::vector<std::uint8_t> sortie(stream.size() + 1, 1);
    auto inflater = [&] {
        uLongf n = static_cast<uLongf>(sortie.size());
        if (uncompress(sortie.data(), &n, compresse.data(), static_cast<uLong>(compresse.size())) != Z_OK ||
            n != stream.size())
            throw std::runtime_error("inflate");
    };
    inflater();
    for (int i = 0; i < runs; ++i)
        chronometrer(r.inflate, inflater);

    // Fresh pages: a block of the stream's size, a byte written per small
    // page, given back.
    for (int i = 0; i < runs; ++i)
        chronometrer(r.toucher, [&] {
            platform::LargeBlock bloc(stream.size());
            volatile std::byte* p = bloc.data();
            for (std::size_t o = 0; o < stream.size(); o += 4096)
                p[o] = std::byte{1};
        });
    return r;
}

} // namespace planchers
