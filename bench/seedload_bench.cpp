// Loading a generated base from the loopback data server: qz-seed-gen's
// generator writes the seed of a base-size profile (demo, school,
// university) or of a number of records spread over the tables (100,000
// unless given), the loopback data server runs on it as its own process,
// and this program logs in as the data client and asks for the whole-base
// stream a few times, reading it into the model's tables each time (the
// path the web service takes).
//
// Printed: the median and extremes of the load time, from the request to
// the model holding the base, and of its phases: the server's preparation
// (building and compressing the stream until it announces its size), the
// transfer (one block of at most 4,100 bytes per request, each inflated
// while the next travels), what follows the last block until the model
// reads, and the model's reading; the floors that hold still
// (bench/PlanchersChargement.h): the same stream bytes (compressed as the
// server compresses them) through zlib's inflate alone, and apart the first
// touch of as many fresh bytes; the client's resident memory (VmRSS, peak
// VmHWM), heap in use and the blocks mapped apart from the heap (the
// received stream, the tables' record pages: platform::LargeBlock) before
// the first load, after each load and after the last, and the server's
// peak; what the base gives back when it is closed; and the bytes the
// model's records and indexes take at the least (per table: records x
// (record size + 4 bytes per index)). The client's processor time (load,
// reading, floors) is printed besides the elapsed times: on a shared
// machine it moves less.
//
//   seedload_bench [demo|school|university|records [runs]]

#include "dataclient/ApplicationNetlib.h"
#include "messaging/ClientDonnees.h"
#include "datastore/Xi.h"
#include "runtime/Stream.h"
#include "model/SupNetBase.h"
#include "bench/PlanchersChargement.h"
#include "bench/PortLibre.h"
#include "platform/LargePages.h"
#include "platform/MessageLoop.h"
#include "platform/SocketTimer.h"
#include "shell/ModulesProgramme.h"
#include "tools/loopback/SeedGenerator.h"
#include "tools/loopback/Store.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class ApplicationModele : public TApplicationNetlib {
protected:
    std::unique_ptr<TNetBase> CreerBase() override { return CreerSupNetBase(); }
};

// A field of /proc/<pid>/status in kB ("VmHWM"), -1 when absent.
long statusKb(const std::string& pid, const std::string& field)
{
    std::ifstream f("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// The bytes malloc has handed out and not taken back (main arena and large
// blocks), in kB: what the program holds, whether or not the allocator has
// given its free memory back to the system.
std::size_t heapKb()
{
    const struct mallinfo2 m = mallinfo2();
    return (m.uordblks + m.hblkhd) / 1024;
}

// The blocks mapped apart from the heap (platform::LargeBlock: the
// received stream, the record pages of the tables read with the base),
// in kB: malloc's count does not see them.
std::size_t mappedKb() { return platform::LargeBlock::mappedBytes() / 1024; }

// What the program holds: the heap in use and those blocks.
std::size_t heldKb() { return heapKb() + mappedKb(); }

bool accepts(std::uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Pumps the loop until `done` or `seconds` have passed.
bool waitFor(const std::function<bool()>& done, int seconds = 120)
{
    platform::SocketTimer tick;
    tick.setInterval(10);
    tick.onTimeout = [] {};
    tick.setEnabled(true);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        platform::pumpEventsOnce();
    }
    return true;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The processor time of this thread (every part of a load runs on it), in
// ms: on a shared machine it moves less than the elapsed time, which
// counts the waits for a processor.
double cpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void printTimes(const char* what, std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    std::printf("%-34s median %8.1f ms   min %8.1f   max %8.1f   (%zu runs)\n", what, t[t.size() / 2], t.front(),
                t.back(), t.size());
}

int fail(const char* what)
{
    std::fprintf(stderr, "seedload_bench: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    loopback::SeedGeneratorOptions options;
    options.records = 100000;
    if (argc > 1 && !loopback::baseProfileByName(argv[1], options.profile))
        options.records = std::strtoul(argv[1], nullptr, 10);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    // The seed's text is let go before anything is measured.
    std::vector<loopback::GeneratedTable> tables;
    char folder[] = "/tmp/seedload_bench.XXXXXX";
    if (!::mkdtemp(folder))
        return fail("no temporary folder");
    const std::string seedPath = std::string(folder) + "/generated.seed";
    {
        const loopback::GeneratedSeed generated = loopback::generateSeed(options);
        std::ofstream(seedPath, std::ios::binary) << generated.text;
        tables = generated.tables;
        std::size_t records = 0;
        for (const loopback::GeneratedTable& t : tables)
            records += t.lines;
        std::printf("seed %s: %zu records, %zu bytes:", argc > 1 ? argv[1] : "100000", records, generated.text.size());
    }
    for (const loopback::GeneratedTable& t : tables)
        std::printf(" %s %zu", t.table.c_str(), t.records);
    std::printf("\n");

    const std::uint16_t port = freePort();
    const std::string portText = std::to_string(port);
    const char* serverArgs[] = {QZ_LOOPBACK_SERVER, "--port", portText.c_str(), "--seed", seedPath.c_str(), nullptr};
    pid_t server = 0;
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const int spawned =
        ::posix_spawn(&server, QZ_LOOPBACK_SERVER, &quiet, nullptr, const_cast<char**>(serverArgs), environ);
    ::posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return fail("cannot start " QZ_LOOPBACK_SERVER);
    const auto serverUp = Clock::now() + std::chrono::seconds(60);
    while (!accepts(port) && Clock::now() < serverUp)
        ::usleep(20000);

    platform::MessageLoop::createApplication({"seedload_bench"}, platform::ApplicationKind::Headless);
    InitialiserModulesProgramme();
    int code = 0;
    {
        ApplicationModele app;
        IndiceBaseCourante() = 0;
        auto* base = dynamic_cast<TSupNetBase*>(BaseReseauParIndex(0));
        TOlClientDonnees client;
        client.DefinirGenreApplication(GP_ServiceWeb);
        client.DefinirAdresseIpServeur("127.0.0.1");
        client.DefinirPortTcpServeur(portText);
        client.VersionLocale.Parties = {6, 0, 7, 2};
        bool host = false, loaded = false;
        int login = 0;
        std::string error;
        Clock::time_point readStart, announced, received, loadedAt;
        double cpuStart = 0, cpuReadStart = 0, cpuLoaded = 0;
        int blocks = 0;
        std::vector<double> total, reading, preparing, transfer, unpacking, cpuTotal, cpuReading;
        std::vector<std::uint8_t> lastStream;
        bool keepStream = false;
        client.SurReceptionHostServeur = [&](TOlClient&, std::int32_t, const TypeEnvoiHostServeur&) {
            host = true;
            return true;
        };
        client.SurReponseLogin = [&](std::int32_t, std::uint32_t, TypeStatutConnection, TypeResultatReponseLogin r) {
            login = r == LoginOk ? 1 : 2;
        };
        // The phases of a load: the server builds and compresses the stream
        // until it announces its size, the blocks travel one request each
        // and are inflated as they come, then the model reads the whole.
        client.SurProgressionStream = [&](TOlClientServeur&, TypeGenreStream genre, std::int64_t position,
                                          std::int64_t taille) {
            if (genre != StreamBase)
                return;
            if (position == 0) {
                announced = Clock::now();
                blocks = 0;
            } else {
                ++blocks;
            }
            if (position == taille)
                received = Clock::now();
        };
        client.SurLireStream = [&](TOlClientServeur&, Stream& f, TypeGenreStream genre) {
            if (genre != StreamBase)
                return;
            // As the web service does: the stream in memory is read where
            // it lies.
            readStart = Clock::now();
            cpuReadStart = cpuMs();
            unpacking.push_back(ms(readStart - received));
            const uint8_t* octets = f.OctetsEnMemoire();
            if (!octets) {
                error = "the stream is not in memory";
                loaded = true;
                return;
            }
            if (!base->OuvrirBase(std::span<const uint8_t>(octets, static_cast<std::size_t>(f.Size())), error) && error.empty())
                error = "the base was not read";
            loadedAt = Clock::now();
            cpuLoaded = cpuMs();
            reading.push_back(ms(loadedAt - readStart));
            cpuReading.push_back(cpuLoaded - cpuReadStart);
            if (keepStream)   // the last load's, for the floor, out of the loads timed before
                lastStream.assign(octets, octets + f.Size());
            loaded = true;
        };
        client.Activer();
        if (!base || !waitFor([&] { return host; }))
            return fail("no answer from the server");
        client.EnvoyerIdentification(client.IdentConnexion(), "ABC", "", "", "SECRET");
        if (!waitFor([&] { return login != 0; }) || login != 1)
            return fail("login refused");

        const std::string self = std::to_string(::getpid()), serverPid = std::to_string(server);
        const long rssBefore = statusKb(self, "VmRSS"), hwmBefore = statusKb(self, "VmHWM");
        const std::size_t heapBefore = heapKb(), mappedBefore = mappedKb();
        for (int i = 0; i < runs && code == 0; ++i) {
            loaded = false;
            keepStream = i == runs - 1;
            const auto start = Clock::now();
            cpuStart = cpuMs();
            client.DemanderStream(StreamBase);
            if (!waitFor([&] { return loaded; }) || !error.empty()) {
                std::fprintf(stderr, "seedload_bench: load %d: %s\n", i + 1,
                             error.empty() ? "no stream" : error.c_str());
                code = 1;
                break;
            }
            total.push_back(ms(loadedAt - start));
            cpuTotal.push_back(cpuLoaded - cpuStart);
            preparing.push_back(ms(announced - start));
            transfer.push_back(ms(received - announced));
            std::printf("load %d: %7.1f ms (%.1f + %.1f + %.1f + %.1f)   VmRSS %6ld kB   VmHWM %6ld kB   heap in use %6zu kB"
                        "   mapped blocks %6zu kB\n",
                        i + 1, total.back(), preparing.back(), transfer.back(), unpacking.back(), reading.back(),
                        statusKb(self, "VmRSS"), statusKb(self, "VmHWM"), heapKb(), mappedKb());
        }
        if (code == 0) {
            // The heap without this program's copy of the last stream.
            const std::size_t heapAfter = heapKb() - lastStream.capacity() / 1024, mappedAfter = mappedKb();
            const std::size_t heldBefore = heapBefore + mappedBefore, heldAfter = heapAfter + mappedAfter;
            const long rssAnonAfter = statusKb(self, "RssAnon");
            std::size_t held = 0, recordBytes = 0;
            for (int slot = 0; slot < loopback::Store::kTables; ++slot)
                if (TTableModele* u = base->Unite(slot); u && u->Existe()) {
                    held += u->Nombre();
                    recordBytes += static_cast<std::size_t>(u->Nombre()) *
                                   static_cast<std::size_t>(XiTailleEnregistrement(u->Handle()) +
                                                            4 * XiNombreIndex(u->Handle()));
                }
            std::printf("records held by the model: %zu, their bytes and index entries: %zu kB\n", held,
                        recordBytes / 1024);
            // What the base itself holds: what closing it gives back (the
            // growth above also counts what the first load sets up once for
            // the program: texts of the language, column defaults, tables'
            // declarations).
            base->FermerBase();
            const std::size_t heapClosed = heapKb() - lastStream.capacity() / 1024;
            const std::size_t heldClosed = heapClosed + mappedKb();
            const long rssAnonClosed = statusKb(self, "RssAnon");
            // The floors: the last stream, compressed as the server does,
            // through inflate alone; the first touch of as many fresh bytes.
            planchers::PlanchersChargement floors;
            try {
                floors = planchers::mesurer(lastStream, runs);
            } catch (const std::exception& e) {
                return fail(e.what());
            }
            std::printf("stream: %zu bytes, %zu compressed\n", floors.octets, floors.compresses);
            printTimes("load (request to model)", total);
            printTimes("  server's preparation", preparing);
            printTimes("  transfer and decompression", transfer);
            {
                std::vector<double> perBlock;
                for (double t : transfer)
                    perBlock.push_back(t / std::max(1, blocks));
                char what[64];
                std::snprintf(what, sizeof what, "    per block (%d blocks)", blocks);
                printTimes(what, perBlock);
            }
            printTimes("  after the last block", unpacking);
            printTimes("  model's reading of the stream", reading);
            printTimes("floor: inflate alone", floors.inflate.ms);
            printTimes("floor apart: touching fresh pages", floors.toucher.ms);
            printTimes("client's processor time, load", cpuTotal);
            printTimes("  of which the model's reading", cpuReading);
            printTimes("processor time, inflate alone", floors.inflate.cpuMs);
            printTimes("processor time, touching pages", floors.toucher.cpuMs);
            auto median = [](std::vector<double> t) {
                std::sort(t.begin(), t.end());
                return t[t.size() / 2];
            };
            const double inflate = median(floors.inflate.ms), touch = median(floors.toucher.ms);
            const double cpuInflate = median(floors.inflate.cpuMs), cpuTouch = median(floors.toucher.cpuMs);
            std::printf("load / inflate alone %.1f   load / (inflate and touching) %.1f   "
                        "client's part / (inflate and touching) %.1f\n",
                        median(total) / inflate, median(total) / (inflate + touch),
                        (median(unpacking) + median(reading)) / (inflate + touch));
            std::printf("processor time: client's load / inflate alone %.1f   / (inflate and touching) %.1f   "
                        "reading / (inflate and touching) %.1f\n",
                        median(cpuTotal) / cpuInflate, median(cpuTotal) / (cpuInflate + cpuTouch),
                        median(cpuReading) / (cpuInflate + cpuTouch));
            std::printf("client VmRSS  before %7ld kB   after %7ld kB\n", rssBefore, statusKb(self, "VmRSS"));
            std::printf("client VmHWM  before %7ld kB   after %7ld kB\n", hwmBefore, statusKb(self, "VmHWM"));
            std::printf("heap in use   before %7zu kB   after %7zu kB (without the bench's copy of the stream)\n",
                        heapBefore, heapAfter);
            std::printf("mapped blocks before %7zu kB   after %7zu kB   closed %7zu kB\n", mappedBefore, mappedAfter,
                        mappedKb());
            std::printf("client RssAnon after %7ld kB   closed %7ld kB\n", rssAnonAfter, rssAnonClosed);
            const double records = static_cast<double>(recordBytes) / 1024;
            std::printf("growth (heap and mapped blocks) / records' bytes and index entries %.2f   (heap alone %.2f)\n",
                        (static_cast<double>(heldAfter) - static_cast<double>(heldBefore)) / records,
                        (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / records);
            std::printf("held by the base (heap and mapped blocks given back when it is closed) %.0f kB, / records' "
                        "bytes and index entries %.2f   (heap alone %.2f, resident anonymous pages %.2f)\n",
                        static_cast<double>(heldAfter) - static_cast<double>(heldClosed),
                        (static_cast<double>(heldAfter) - static_cast<double>(heldClosed)) / records,
                        (static_cast<double>(heapAfter) - static_cast<double>(heapClosed)) / records,
                        static_cast<double>(rssAnonAfter - rssAnonClosed) / records);
            std::printf("server VmHWM  %7ld kB\n", statusKb(serverPid, "VmHWM"));
        }
        base->FermerBase();
    }
    FinaliserModulesProgramme();
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    std::remove(seedPath.c_str());
    ::rmdir(folder);
    return code;
}
