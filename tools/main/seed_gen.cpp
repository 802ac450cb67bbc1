// Writes a generated seed for the loopback data server:
//   qz-seed-gen --records N [--random-seed S] [--out FILE]
//   qz-seed-gen --profile demo|school|university [--random-seed S] [--out FILE]
// The same arguments give the same bytes. Without --out the seed goes to
// the standard output; the records per table go to the standard error.
#include "tools/loopback/SeedGenerator.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// The whole text must be decimal digits and the value at most limit: "12x" stops strtoull at the x
// and answers false. value may be written even then, so callers use it only after true.
bool number(const char* text, unsigned long long limit, unsigned long long& value)
{
    // strtoull itself accepts leading spaces and a sign, and turns "-1" into the largest value.
    // Requiring a digit first refuses these, and an empty text too.
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // refuse a good number.
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && value <= limit;
}

int usage()
{
    std::cerr << "usage: qz-seed-gen --records N | --profile demo|school|university [--random-seed S] [--out FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    loopback::SeedGeneratorOptions options;
    std::string out;
    bool haveRecords = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        unsigned long long v = 0;
        // An option given last, without its value, matches no branch and ends in usage.
        if (a == "--records" && i + 1 < argc) {
            if (!number(argv[++i], loopback::seedGeneratorCapacity(), v)) {
                std::cerr << "bad record count (0 to " << loopback::seedGeneratorCapacity() << ")\n";
                return 2;
            }
            options.records = static_cast<std::size_t>(v);
            haveRecords = true;
        } else if (a == "--profile" && i + 1 < argc) {
            if (!loopback::baseProfileByName(argv[++i], options.profile)) {
                std::cerr << "bad profile (demo, school or university)\n";
                return 2;
            }
        } else if (a == "--random-seed" && i + 1 < argc) {
            if (!number(argv[++i], ~0ull, v)) {
                std::cerr << "bad random seed\n";
                return 2;
            }
            options.randomSeed = v;
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            return usage();
        }
    }
    // Exactly one source must be chosen: none or both make the two sides equal. haveRecords is
    // kept apart from the number so that --records 0 counts as given.
    if (haveRecords == (options.profile != loopback::BaseProfile::None))
        return usage();
    const loopback::GeneratedSeed seed = loopback::generateSeed(options);
    if (out.empty()) {
        std::cout << seed.text << std::flush;
        if (!std::cout) {
            std::cerr << "cannot write the seed\n";
            return 1;
        }
    } else {
        std::ofstream f(out, std::ios::binary | std::ios::trunc);
        f << seed.text;
        // Closing writes out the buffer, so a late write failure shows in the test below.
        f.close();
        if (!f) {
            std::cerr << "cannot write " << out << "\n";
            return 1;
        }
    }
    for (const loopback::GeneratedTable& t : seed.tables)
        std::cerr << t.table << ' ' << t.records << '\n';
    return 0;
}
