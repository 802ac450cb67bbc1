// The web service as a whole program, started as scripts/run starts it,
// beside the loopback data server on a generated base (a base-size
// profile, random seed 1):
//
// - start-up: from the start of the service's process to its HTTP port
//   accepting, the data server already up, each start with a settings
//   folder of its own, new, as scripts/run makes one at each run; against
//   the floors that hold still: the libraries' floor (bench/start_floor,
//   timed just before each start), the whole-base stream, compressed as
//   the data server compresses it, through zlib's inflate alone, and apart
//   the first touch of as many fresh bytes (bench/PlanchersChargement.h).
//   The first two
//   starts are not counted: the first waits for the data server to build
//   and compress its base, which it keeps for the next ones; but the first
//   start also has the data server create the default records the
//   generated base lacks (a status, a subject), so the second waits for the
//   data server to build it again. From the third on, the base no longer
//   changes.
// - large answers: two operations that answer an array of keys, every
//   course (20,000 keys, about 970 kB, on the university base) and every
//   teacher (2,000 keys, about 105 kB), POSTed with a new connection per
//   request (as the front end's clients do) at concurrency 1 and 4, their
//   runs interleaved; the bytes per second of each, and the courses' over
//   the teachers'. Then the service's resident memory: before the load, at
//   its peak, right after the last answer and once the service has been
//   idle for a few seconds.
//
//   service_bench [demo|school|university] [--starts N] [--seconds S] [--runs R]
//                 [--service PATH] [--no-load] [--no-starts] [--first-call]
//
// --first-call: once each start is counted, the first request (every
// teacher) and the same request again, each timed on its own connection,
// with the service's processor time after each: what a first caller waits
// for work the start left to later.
//
// --service runs another build of the service (an older one, side by side
// with this one in the same script); the default is this build's.

#include "bench/PlanchersChargement.h"
#include "bench/PortLibre.h"
#include "tools/loopback/BaseStream.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/SeedGenerator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// A field of /proc/<pid>/status in kB ("VmRSS"), -1 when absent.
long statusKb(pid_t pid, const std::string& field)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// The minor page faults and the processor time (ms, user and system) of a
// process so far, from /proc/<pid>/stat; -1 when it cannot be read.
struct ProcessCounts {
    long faults = -1;
    double cpuMs = -1;
};
ProcessCounts processCounts(pid_t pid)
{
    ProcessCounts c;
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(f, line))
        return c;
    // The command's name is in parentheses and may hold spaces: the fields
    // are counted from the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return c;
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> fields;
    for (std::string w; rest >> w;)
        fields.push_back(w);
    // Fields 3 to 15 of stat(5) from "state": minflt is the 10th, utime and
    // stime the 14th and 15th.
    if (fields.size() < 13)
        return c;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    c.faults = std::strtol(fields[7].c_str(), nullptr, 10);
    c.cpuMs = (std::strtod(fields[11].c_str(), nullptr) + std::strtod(fields[12].c_str(), nullptr)) * 1000.0 / tick;
    return c;
}

double loadAverage()
{
    double a = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &a) != 1)
            a = -1;
        std::fclose(f);
    }
    return a;
}

int connectTo(std::uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

bool accepts(std::uint16_t port)
{
    const int s = connectTo(port);
    if (s < 0)
        return false;
    ::close(s);
    return true;
}

// Starts a program; stdout and stderr to `log` (nothing when empty).
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& log)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) {
            return v.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        });
        if (!replaced)
            env.push_back(v);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    const std::string out = log.empty() ? "/dev/null" : log;
    ::posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int r = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? pid : -1;
}

int runToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    const pid_t p = spawn(args, env, "");
    int status = -1;
    if (p > 0)
        ::waitpid(p, &status, 0);
    return status;
}

void stop(pid_t p)
{
    if (p <= 0)
        return;
    ::kill(p, SIGTERM);
    ::waitpid(p, nullptr, 0);
}

struct Operation {
    const char* name;
    const char* port;
};

std::string request(const Operation& op)
{
    const std::string ns = std::string("urn:QzSvcWDonnees-Port") + op.port;
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
        "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body "
        "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><NS1:" +
        std::string(op.name) + " xmlns:NS1=\"" + ns + "\"/></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    // "ABC:SECRET", as scripts/run's login.
    return "POST /" + std::string(op.port) + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
           "SOAPAction: \"" + ns + "#" + op.name + "\"\r\nAuthorization: Basic QUJDOlNFQ1JFVA==\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One request on a new connection, read to the server's end; the answer's
// size, 0 on any failure or a status other than 200.
std::size_t call(std::uint16_t port, const std::string& text, std::vector<char>& buffer, std::string* keep = nullptr)
{
    const int s = connectTo(port);
    if (s < 0)
        return 0;
    const int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(s, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            ::close(s);
            return 0;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::size_t total = 0;
    bool ok = false;
    for (;;) {
        const ssize_t n = ::recv(s, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        if (total == 0)
            ok = n >= 12 && std::memcmp(buffer.data() + 8, " 200", 4) == 0;
        if (keep)
            keep->append(buffer.data(), static_cast<std::size_t>(n));
        total += static_cast<std::size_t>(n);
    }
    ::close(s);
    return ok ? total : 0;
}

struct LoadResult {
    double seconds = 0;
    std::size_t requests = 0, failures = 0;
    double bytes = 0;
    std::vector<double> latencies; // µs
};

LoadResult load(std::uint16_t port, const std::string& text, int concurrency, double seconds)
{
    std::vector<LoadResult> parts(static_cast<std::size_t>(concurrency));
    std::atomic<bool> go{false};
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> workers;
    for (auto& part : parts)
        workers.emplace_back([&, p = &part] {
            std::vector<char> buffer(256 * 1024);
            while (!go.load())
                std::this_thread::yield();
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                const std::size_t n = call(port, text, buffer);
                if (n == 0) {
                    ++p->failures;
                    continue;
                }
                p->latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                ++p->requests;
                p->bytes += static_cast<double>(n);
            }
        });
    const auto t0 = Clock::now();
    go = true;
    for (auto& w : workers)
        w.join();
    LoadResult r;
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    for (auto& p : parts) {
        r.requests += p.requests;
        r.failures += p.failures;
        r.bytes += p.bytes;
        r.latencies.insert(r.latencies.end(), p.latencies.begin(), p.latencies.end());
    }
    return r;
}

int fail(const std::string& what)
{
    std::fprintf(stderr, "service_bench: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string profileName = "university", service = QZ_SERVICE;
    int starts = 5, runs = 3;
    double seconds = 5;
    bool withLoad = true, withStarts = true, firstCall = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--starts" && i + 1 < argc)
            starts = std::max(1, std::atoi(argv[++i]));
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seconds" && i + 1 < argc)
            seconds = std::max(0.5, std::atof(argv[++i]));
        else if (a == "--service" && i + 1 < argc)
            service = argv[++i];
        else if (a == "--no-load")
            withLoad = false;
        else if (a == "--no-starts")
            withStarts = false;
        else if (a == "--first-call")
            firstCall = true;
        else if (a.rfind("--", 0) != 0)
            profileName = a;
        else
            return fail("usage: service_bench [demo|school|university] [--starts N] [--seconds S] [--runs R] "
                        "[--service PATH] [--no-load] [--no-starts] [--first-call]");
    }
    loopback::SeedGeneratorOptions options;
    options.randomSeed = 1;
    if (!loopback::baseProfileByName(profileName, options.profile))
        return fail("no base profile " + profileName);

    char folderName[] = "/tmp/service_bench.XXXXXX";
    if (!::mkdtemp(folderName))
        return fail("no temporary folder");
    const std::filesystem::path folder = folderName;
    const std::string seedPath = (folder / "generated.seed").string();
    std::vector<std::uint8_t> stream;
    {
        const loopback::GeneratedSeed generated = loopback::generateSeed(options);
        std::ofstream(seedPath, std::ios::binary) << generated.text;
        loopback::Seed seed;
        std::string error;
        if (!loopback::parseSeed(generated.text, seed, error))
            return fail("seed: " + error);
        stream = loopback::seededBaseImage(seed);
    }
    std::printf("service %s\nbase %s: stream of %zu bytes; load average %.1f\n", service.c_str(), profileName.c_str(),
                stream.size(), loadAverage());

    // The floors of a load: the stream's bytes, compressed as the data
    // server compresses them, through inflate alone; the first touch of as
    // many fresh bytes.
    double inflateFloor = 0, touchFloor = 0;
    {
        planchers::PlanchersChargement floors;
        try {
            floors = planchers::mesurer(stream, std::max(starts, 5));
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        stream = {};
        inflateFloor = median(floors.inflate.ms);
        touchFloor = median(floors.toucher.ms);
        std::printf("floors: inflate alone (%zu compressed bytes) median %.1f ms; touching %zu fresh bytes "
                    "median %.1f ms\n",
                    floors.compresses, inflateFloor, floors.octets, touchFloor);
    }

    const std::uint16_t dataPort = freePort(), httpPort = freePort();
    const pid_t loopbackServer =
        spawn({QZ_LOOPBACK_SERVER, "--port", std::to_string(dataPort), "--seed", seedPath}, {}, "");
    if (loopbackServer <= 0)
        return fail("cannot start " QZ_LOOPBACK_SERVER);
    for (const auto until = Clock::now() + std::chrono::seconds(120); !accepts(dataPort);) {
        if (Clock::now() > until)
            return fail("the loopback data server does not listen");
        ::usleep(10000);
    }

    // Settings and the service's login in a private folder, new for each
    // start, as scripts/run makes one at each run (written before the
    // start's clock runs).
    const std::string key = "Software\\Ostral Logiciels\\Quarzel\\Vozevod are";
    const std::vector<std::vector<std::string>> settings = {
        {"--user", key + "\\Connexion", "Derniere Sauvegarde", "--string", "2026-01-01T00:00:00"},
        {"--user", key + "\\Connexion", "Adresse IP du Serveur", "--string", "127.0.0.1"},
        {"--user", key + "\\Connexion", "Port TCP du Serveur", "--string", std::to_string(dataPort)},
        {"--user", key + "\\Connexion", "Mode Connexion Serveur", "--int", "2"},
        {"--user", key, "AdresseIp", "--string", "127.0.0.1"},
        {"--user", key, "PortIp", "--int", std::to_string(httpPort)},
    };
    std::vector<std::string> serviceEnv;
    auto newSettings = [&](int start) -> bool {
        const std::filesystem::path d = folder / ("start-" + std::to_string(start));
        std::error_code e;
        for (const char* sub : {"config", "machine", "credentials", "run"})
            std::filesystem::create_directories(d / sub, e);
        ::chmod((d / "credentials").c_str(), 0700);
        {
            std::ofstream((d / "credentials" / "login").string()) << "3 ABCSECRET\n";
            ::chmod((d / "credentials" / "login").c_str(), 0600);
        }
        const std::vector<std::string> settingsEnv = {"QZ_SETTINGS_USER_DIR=" + (d / "config").string(),
                                                      "QZ_SETTINGS_MACHINE_DIR=" + (d / "machine").string()};
        for (const auto& s : settings) {
            std::vector<std::string> args = {QZ_SETTINGS};
            args.insert(args.end(), s.begin(), s.end());
            if (runToEnd(args, settingsEnv) != 0)
                return false;
        }
        serviceEnv = settingsEnv;
        serviceEnv.push_back("CREDENTIALS_DIRECTORY=" + (d / "credentials").string());
        serviceEnv.push_back("RUNTIME_DIRECTORY=" + (d / "run").string());
        return true;
    };
    const std::string log = (folder / "service.log").string();

    // Start-ups: the service's process until its HTTP port accepts.
    pid_t running = -1;
    auto startService = [&](double& elapsed) -> bool {
        const auto t0 = Clock::now();
        running = spawn({service, "DEMO", "-svc"}, serviceEnv, log);
        if (running <= 0)
            return false;
        const auto until = t0 + std::chrono::seconds(300);
        while (!accepts(httpPort)) {
            int status = 0;
            if (::waitpid(running, &status, WNOHANG) == running || Clock::now() > until) {
                running = -1;
                return false;
            }
            ::usleep(1000);
        }
        elapsed = ms(Clock::now() - t0);
        return true;
    };
    // The floor of any start with the service's libraries: a program linked
    // with them that returns from main, timed to its end just before each
    // counted start (the same machine load for both).
    auto startFloorProgram = [&]() -> double {
        const auto t0 = Clock::now();
        if (runToEnd({QZ_START_FLOOR}, {}) != 0)
            return -1;
        return ms(Clock::now() - t0);
    };
    std::vector<double> startTimes, programFloors, firstCalls, secondCalls;
    const int uncounted = 2;
    const int totalStarts = withStarts ? starts + uncounted : 1;
    for (int i = 0; i < totalStarts; ++i) {
        const bool counted = withStarts && i >= uncounted;
        if (counted) {
            const double f = startFloorProgram();
            if (f < 0)
                return fail("cannot run " QZ_START_FLOOR);
            programFloors.push_back(f);
        }
        if (!newSettings(i)) {
            stop(loopbackServer);
            return fail("qz-settings failed");
        }
        double elapsed = 0;
        if (!startService(elapsed)) {
            stop(loopbackServer);
            return fail("the service did not start; its log: " + log);
        }
        const ProcessCounts counts = processCounts(running);
        std::printf("start %d: %8.1f ms%s   VmRSS %ld kB   page faults %ld   processor %.0f ms", i, elapsed,
                    counted ? "" : i == 0 ? " (the data server builds its compressed base: not counted)"
                                          : " (the data server builds it again, with the default records: not counted)",
                    statusKb(running, "VmRSS"), counts.faults, counts.cpuMs);
        if (counted)
            std::printf("   libraries' floor %.1f ms", programFloors.back());
        std::printf("\n");
        if (counted)
            startTimes.push_back(elapsed);
        if (firstCall && counted) {
            const std::string text = request({"TousLesEnseignants", "Enseignants"});
            std::vector<char> buffer(256 * 1024);
            double took[2] = {};
            double cpu[2] = {};
            for (int k = 0; k < 2; ++k) {
                const auto t0 = Clock::now();
                if (call(httpPort, text, buffer) == 0) {
                    stop(running);
                    stop(loopbackServer);
                    return fail("no answer to the first call; the service's log: " + log);
                }
                took[k] = ms(Clock::now() - t0);
                cpu[k] = processCounts(running).cpuMs;
            }
            firstCalls.push_back(took[0]);
            secondCalls.push_back(took[1]);
            std::printf("         first call %6.1f ms (processor %.0f ms), the same again %6.1f ms (processor %.0f ms)\n",
                        took[0], cpu[0], took[1], cpu[1]);
        }
        if (i + 1 < totalStarts || !withLoad) {
            stop(running);
            running = -1;
        }
    }
    if (!startTimes.empty()) {
        const double start = median(startTimes), libraries = median(programFloors);
        std::printf("start-up: median %.1f ms, least %.1f, greatest %.1f (%zu starts)\n", start,
                    *std::min_element(startTimes.begin(), startTimes.end()),
                    *std::max_element(startTimes.begin(), startTimes.end()), startTimes.size());
        std::printf("floors: libraries (bench/start_floor: the service's libraries, main returns) %.1f ms; "
                    "inflate alone %.1f ms; touching the stream's fresh pages %.1f ms; the three together %.1f ms\n",
                    libraries, inflateFloor, touchFloor, libraries + inflateFloor + touchFloor);
        std::printf("start / libraries %.1f   start / inflate alone %.1f   start / the three together %.1f   "
                    "the start beyond the libraries: %.1f ms, %.1f times inflate alone, %.1f times inflate and "
                    "touching\n",
                    start / libraries, start / inflateFloor, start / (libraries + inflateFloor + touchFloor),
                    start - libraries, (start - libraries) / inflateFloor,
                    (start - libraries) / (inflateFloor + touchFloor));
    }
    if (!firstCalls.empty())
        std::printf("first call: median %.1f ms, the same again %.1f ms\n", median(firstCalls), median(secondCalls));

    int code = 0;
    if (withLoad && running > 0) {
        const Operation operations[] = {{"TousLesEnseignants", "Enseignants"}, {"TousLesCours", "Cours"}};
        std::string texts[2];
        std::vector<char> buffer(256 * 1024);
        for (int k = 0; k < 2; ++k) {
            texts[k] = request(operations[k]);
            std::string answer;
            const std::size_t n = call(httpPort, texts[k], buffer, &answer);
            const std::string expected = std::string(operations[k].name) + "Response";
            if (n == 0 || answer.find(expected) == std::string::npos) {
                code = fail(std::string("no answer to ") + operations[k].name + ": " + answer.substr(0, 300));
                break;
            }
            const std::size_t keys = [&] {
                std::size_t c = 0;
                for (std::size_t p = 0; (p = answer.find("<item", p)) != std::string::npos; ++p)
                    ++c;
                return c;
            }();
            std::printf("%s answers %zu bytes (%zu keys)\n", operations[k].name, n, keys);
        }
        if (code == 0) {
            const long rssBefore = statusKb(running, "VmRSS"), hwmBefore = statusKb(running, "VmHWM");
            const double loadBefore = loadAverage();
            std::printf("\nconcurrency  operation            run  req/s    MB/s   p50 (us)  p99 (us)  failures\n");
            for (const int concurrency : {1, 4}) {
                std::vector<double> mbs[2], rps[2], p50[2], p99[2];
                for (int run = 0; run < runs; ++run)
                    for (int k = 0; k < 2; ++k) {
                        const LoadResult r = load(httpPort, texts[k], concurrency, seconds);
                        mbs[k].push_back(r.bytes / r.seconds / 1e6);
                        rps[k].push_back(static_cast<double>(r.requests) / r.seconds);
                        p50[k].push_back(percentile(r.latencies, 0.5));
                        p99[k].push_back(percentile(r.latencies, 0.99));
                        std::printf("%11d  %-19s %4d  %6.0f  %7.1f  %8.0f  %8.0f  %zu\n", concurrency,
                                    operations[k].name, run + 1, rps[k].back(), mbs[k].back(), p50[k].back(),
                                    p99[k].back(), r.failures);
                        std::fflush(stdout);
                    }
                for (int k = 0; k < 2; ++k)
                    std::printf("median c=%d %-19s req/s %.0f  MB/s %.1f  p50 %.0f us  p99 %.0f us\n", concurrency,
                                operations[k].name, median(rps[k]), median(mbs[k]), median(p50[k]),
                                median(p99[k]));
                std::printf("concurrency %d: bytes/s of TousLesCours / TousLesEnseignants %.2f\n\n", concurrency,
                            median(mbs[1]) / median(mbs[0]));
            }
            const long rssAfter = statusKb(running, "VmRSS"), hwmAfter = statusKb(running, "VmHWM");
            ::sleep(3);
            const long rssIdle = statusKb(running, "VmRSS");
            std::printf("service VmRSS before the load %ld kB, right after it %ld kB, after 3 s idle %ld kB; "
                        "VmHWM before %ld kB, after %ld kB\n",
                        rssBefore, rssAfter, rssIdle, hwmBefore, hwmAfter);
            std::printf("load average %.1f before the load, %.1f after\n", loadBefore, loadAverage());
        }
        stop(running);
    }
    stop(loopbackServer);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return code;
}
