/*
 * Reads two fields at raw addresses and reduces their difference to -1, 0 or 1. The field
 * comparators share one signature, so code can hold any of them as a pointer, and the numeric
 * block versions step through the field and leave each element to a scalar comparison. The caller
 * must pass addresses that hold the full length of the field.
 */
#include "runtime/Comparai.h"

#include "runtime/Collation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// memcmp may return any magnitude, so only its sign is passed on.
int32_t Signe(int v) { return (v > 0) - (v < 0); }

// Copying the bytes allows a field at any address, aligned for T or not.
template <class T>
T Lire(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::string_view ChaineCourte(const void* p, int32_t taille)
{
    const auto* b = static_cast<const unsigned char*>(p);
    std::size_t n = b[0];
    // A field of 11 bytes holds at most 10 characters, so a length byte of 200 is read as 10. With
    // a size of 0 or less the length byte is taken as it is.
    if (taille > 0 && n > static_cast<std::size_t>(taille - 1))
        n = static_cast<std::size_t>(taille - 1);
    return {reinterpret_cast<const char*>(b + 1), n};
}

} // namespace

int32_t ComparerBlocs(const void* a, const void* b, int32_t taille)
{
    // A negative size would turn into a huge count in the cast below.
    if (taille <= 0)
        return 0;
    return Signe(std::memcmp(a, b, static_cast<std::size_t>(taille)));
}

int32_t ComparerChainesCourtes(const void* a, const void* b, int32_t taille)
{
    return collation::compare(ChaineCourte(a, taille), ChaineCourte(b, taille), collation::Mode::String);
}

int32_t ComparerOctets(const void* a, const void* b, int32_t)
{
    return Signe(int(*static_cast<const unsigned char*>(a)) - int(*static_cast<const unsigned char*>(b)));
}

int32_t ComparerOctetsInverse(const void* a, const void* b, int32_t) { return ComparerOctets(b, a); }

int32_t ComparerCardinaux(const void* a, const void* b, int32_t)
{
    // Compared rather than subtracted, since a difference such as 0xFFFFFFFF - 1 does not fit the
    // signed result.
    const auto x = Lire<uint32_t>(a), y = Lire<uint32_t>(b);
    return (x > y) - (x < y);
}

// Words are read in the machine's byte order, so on a little-endian machine the result can differ
// from ComparerBlocs: bytes 00 01 00 00 make 256 and come after FF 00 00 00, which is 255.
int32_t ComparerBlocsCardinaux(const void* a, const void* b, int32_t taille)
{
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    for (int32_t i = 0; i + 4 <= taille; i += 4)
        if (int32_t r = ComparerCardinaux(pa + i, pb + i))
            return r;
    return 0;
}

int32_t ComparerEntiers(const void* a, const void* b, int32_t)
{
    const auto x = Lire<int32_t>(a), y = Lire<int32_t>(b);
    return (x > y) - (x < y);
}

int32_t ComparerEntiers32(const void* a, const void* b, int32_t p) { return ComparerEntiers(a, b, p); }

int32_t ComparerReelsTolerant(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return 0;
    const long double la = a, lb = b;
    // The floor of 1e-12 applies while the smaller magnitude is below 1; above that the tolerance
    // grows with it, so 1e15 and 1e15 + 500 are equal, the limit being about 1000. Opposite
    // infinities give an infinite tolerance and an infinite gap, hence 0.
    const long double tolerance = std::max(std::min(std::fabs(la), std::fabs(lb)) * 1e-12L, 1e-12L);
    const long double ecart = la > lb ? la - lb : lb - la;
    // inf - inf is NaN, which the original's comparison took as "within".
    if (std::isnan(ecart) || ecart <= tolerance)
        return 0;
    return la < lb ? -1 : 1;
}

int32_t ComparerBlocsReels(const void* a, const void* b, int32_t taille)
{
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    for (int32_t i = 0; i + 8 <= taille; i += 8)
        if (int32_t r = ComparerReelsTolerant(Lire<double>(pa + i), Lire<double>(pb + i)))
            return r;
    return 0;
}

int32_t ComparerReels(const void* a, const void* b, int32_t taille) { return ComparerBlocsReels(a, b, taille); }

bool ToujoursVrai(void*) { return true; }

int32_t CompterAppel(void* compteur)
{
    ++*static_cast<int32_t*>(compteur);
    return 0;
}
