// Runs a fuzz target over saved inputs, for builds without libFuzzer: each
// argument is a file or a folder of files. Prints how many inputs ran.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

int rejouerTout(int argc, char** argv)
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

} // namespace

int main(int argc, char** argv)
{
    // A target that makes a Qt application object would have Qt make a
    // runtime folder ($TMPDIR/runtime-<user>) where the session has none:
    // the replay gives it one of its own, removed at the end.
    std::string dossierExecution;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::error_code e;
        std::string modele = (std::filesystem::temp_directory_path(e) / "qzfuzz-runtime-XXXXXX").string();
        if (::mkdtemp(modele.data())) {
            dossierExecution = modele;
            setenv("XDG_RUNTIME_DIR", dossierExecution.c_str(), 1);
        }
    }
    const int code = rejouerTout(argc, argv);
    if (!dossierExecution.empty()) {
        std::error_code e;
        std::filesystem::remove_all(dossierExecution, e);
    }
    return code;
}
