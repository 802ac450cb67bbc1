// Fuzz target over the reader of the user-parameter stream, the bytes the
// data server keeps for each user and sends back at each login: the whole
// input is one stream, read into an empty base of the current version,
// then written back.
// Any stream is acceptable; a crash, an exception out of the reader, or a
// written stream that does not start with the current version and end with
// the closing block is not.
#include "dataclient/ModulesDataclient.h"
#include "datastore/ModulesDatastore.h"
#include "localisation/ModulesLocalisation.h"
#include "messaging/ModulesMessaging.h"
#include "model/ModulesModel.h"
#include "model/SupNetBase.h"
#include "model/preferences/SupParametreUtilisateur.h"
#include "runtime/ModulesRuntime.h"
#include "runtime/Octets.h"
#include "runtime/Stream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

void verifier(bool condition, const char* quoi)
{
    if (!condition) {
        std::fprintf(stderr, "parametres_fuzz: %s\n", quoi);
        std::abort();
    }
}

// The modules and a base whose tables exist, empty.
bool Preparer()
{
    InitialiserModulesRuntime();
    InitialiserModulesDatastore();
    InitialiserModulesLocalisation();
    InitialiserModulesMessaging();
    InitialiserModulesDataclient();
    InitialiserModulesModel();
    // Kept for the whole run (never destroyed: the tables' registry goes
    // first at exit).
    static TSupNetBase* base = new TSupNetBase();
    TypeVersion v;
    v.Parties = {6, 0, 7, 0};
    base->ChangerVersion(v);
    base->CreerTables();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool pret = Preparer();
    (void)pret;
    ByteViewStream entree(data, static_cast<int64_t>(size));
    try {
        LireFluxParametresUtilisateur(entree);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "parametres_fuzz: %s\n", e.what());
        std::abort();
    }
    MemoryStream sortie;
    EcrireFluxParametresUtilisateur(sortie);
    const int64_t n = sortie.Size();
    verifier(n >= 256 + 8, "written stream shorter than a header");
    std::vector<uint8_t> octets(static_cast<size_t>(n));
    sortie.SetPosition(0);
    verifier(sortie.Read(octets.data(), n) == n, "written stream cannot be read back");
    verifier(LireI32(octets.data()) == 6 && LireI32(octets.data() + 4) == 0 && LireI32(octets.data() + 8) == 7,
             "written stream of another version");
    const uint8_t fin[8] = {4, 0, 0, 0, 3, 'F', 'I', 'N'};
    verifier(std::memcmp(octets.data() + n - 8, fin, 8) == 0, "written stream without its closing block");
    return 0;
}
