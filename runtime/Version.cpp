/*
 * Converts a version record to and from its fixed-size byte form and compares version numbers. The
 * comparisons all end in comparer, where the first differing part decides. The forms that take a
 * count subtract one to get the index of the last part, so a count of 0 becomes -1 and gives
 * false.
 */
#include "runtime/Version.h"

#include "runtime/ChainesRessources.h"
#include "runtime/SysUtils.h"

#include <algorithm>

TypeProcedureVersion ProcedureVersion = nullptr;

std::string VersionEnOctets(const TypeVersion& v)
{
    std::string r(TailleTypeVersion, '\0');
    // The length has to fit in one byte, so a longer name is cut at 255 bytes.
    size_t n = std::min<size_t>(v.Nom.size(), 255);
    r[0] = static_cast<char>(n);
    std::copy_n(v.Nom.data(), n, r.begin() + 1);
    // Lowest byte first: 0x01020304 is written as 04 03 02 01.
    for (size_t p = 0; p < 4; ++p)
        for (size_t i = 0; i < 4; ++i)
            r[256 + 4 * p + i] = static_cast<char>((v.Parties[p] >> (8 * i)) & 0xFF);
    return r;
}

TypeVersion VersionDepuisOctets(std::string_view o)
{
    // Tested before any indexing: the parts end at byte 271. Bytes after the record are ignored.
    if (o.size() < TailleTypeVersion)
        throw EReadError(LoadResString(SReadError));
    TypeVersion v;
    v.Nom.assign(o.substr(1, static_cast<unsigned char>(o[0])));
    for (size_t p = 0; p < 4; ++p) {
        uint32_t x = 0;
        for (int i = 3; i >= 0; --i)
            x = (x << 8) | static_cast<unsigned char>(o[256 + 4 * p + static_cast<size_t>(i)]);
        v.Parties[p] = x;
    }
    return v;
}

namespace {

// -1 when v is below g on the first `nombre` parts, 1 when above, 0 equal.
int comparer(const std::array<uint32_t, 4>& v, const std::array<uint32_t, 4>& g, int nombre)
{
    nombre = std::min(nombre, 4);
    for (int i = 0; i < nombre; ++i) {
        if (v[static_cast<size_t>(i)] < g[static_cast<size_t>(i)])
            return -1;
        if (v[static_cast<size_t>(i)] > g[static_cast<size_t>(i)])
            return 1;
    }
    return 0;
}

} // namespace

bool VersionAnterieure(const TypeVersion& v, const std::array<uint32_t, 4>& g, int dernier)
{
    return dernier >= 0 && comparer(v.Parties, g, dernier + 1) < 0;
}

bool VersionAnterieureOuEgale(const TypeVersion& v, const std::array<uint32_t, 4>& g, int dernier)
{
    // The test on dernier is needed: with no part to compare, comparer returns 0, which would pass
    // for equality.
    return dernier >= 0 && comparer(v.Parties, g, dernier + 1) <= 0;
}

bool VersionIdentique(const TypeVersion& v, const std::array<uint32_t, 4>& g, int dernier)
{
    return dernier >= 0 && comparer(v.Parties, g, dernier + 1) == 0;
}

bool VersionAnterieureA(const TypeVersion& v, uint32_t majeure, uint32_t mineure, uint32_t release, uint32_t build,
                        int nombre)
{
    return VersionAnterieure(v, {majeure, mineure, release, build}, nombre - 1);
}

bool VersionIdentiqueA(const TypeVersion& v, uint32_t majeure, uint32_t mineure, uint32_t release, uint32_t build,
                       int nombre)
{
    return VersionIdentique(v, {majeure, mineure, release, build}, nombre - 1);
}

bool VersionsIdentiques(const TypeVersion& v1, const TypeVersion& v2, int nombre)
{
    return VersionIdentique(v1, v2.Parties, nombre - 1);
}
