// Runs a fuzz target over saved inputs, for builds without libFuzzer: each
// argument is a file or a folder of files. Prints how many inputs ran.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool rejouer(const std::filesystem::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", chemin.c_str());
        return false;
    }
    const std::vector<std::uint8_t> octets{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(octets.data(), octets.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int lus = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        std::error_code e;
        if (std::filesystem::is_directory(p, e)) {
            for (const auto& entree : std::filesystem::directory_iterator(p)) {
                if (!entree.is_regular_file() || !rejouer(entree.path()))
                    continue;
                ++lus;
            }
        } else if (rejouer(p)) {
            ++lus;
        } else {
            return 1;
        }
    }
    std::printf("%d inputs\n", lus);
    return lus > 0 ? 0 : 1;
}
