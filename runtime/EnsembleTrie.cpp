/*
 * Implements sets of unsigned 32-bit values as ascending arrays: binary search, insertion,
 * removal, merging and a flat byte form. Searches, insertions and removals by value all go through
 * EnsemblePosition, and the union and intersection passes depend on the same strict order. Growing
 * and shrinking go through Redimensionner, which may move or free the block, so a pointer taken
 * from Valeurs must be read again afterwards. Capacite is a logical count: the block behind it may
 * hold more.
 */
#include "runtime/EnsembleTrie.h"

#include "runtime/Memoire.h"
#include "runtime/Octets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

namespace {

constexpr int32_t Pas = 5;

// Resizes the set to `capacite` values; new slots are zero. The set grows
// and shrinks by 5 values at a time, so the block itself is given room
// ahead (half its size again) and only reallocated when `capacite` no
// longer fits in it or would fill less than a quarter of it: otherwise a
// long append would copy the block at every fifth value.
void Redimensionner(TypeEnsembleTrie& e, int32_t capacite)
{
    // Equal capacity alone is not enough to stop here: EnsembleCopier can leave Capacite 5 with a
    // nullptr block, and such a set still needs its block.
    if (capacite == e.Capacite && (capacite == 0) == (e.Valeurs == nullptr))
        return;
    if (capacite <= 0) {
        LibererMemoireDe(e.Valeurs);
        e.Capacite = 0;
        return;
    }
    const int32_t ancienne = e.Valeurs == nullptr ? 0 : e.Capacite;
    const std::size_t voulu = static_cast<std::size_t>(capacite) * sizeof(uint32_t);
    const std::size_t tient = e.Valeurs == nullptr ? 0 : malloc_usable_size(e.Valeurs);
    if (voulu > tient || voulu < tient / 4) {
        // When 10 values (40 bytes) no longer fit, 60 bytes are requested, so the later step to 15
        // values needs no reallocation. A shrink asks for the exact size.
        const std::size_t taille = voulu > tient ? voulu + voulu / 2 : voulu;
        void* b = std::realloc(e.Valeurs, taille);
        if (b == nullptr)
            throw std::bad_alloc();
        e.Valeurs = static_cast<uint32_t*>(b);
    }
    // New slots are cleared even when the block did not move, because its spare room holds
    // indeterminate bytes.
    if (capacite > ancienne)
        std::memset(e.Valeurs + ancienne, 0, static_cast<std::size_t>(capacite - ancienne) * sizeof(uint32_t));
    e.Capacite = capacite;
}

void Grandir(TypeEnsembleTrie& e)
{
    if (e.Nombre >= e.Capacite || e.Valeurs == nullptr)
        Redimensionner(e, e.Capacite + Pas);
}

} // namespace

void EnsembleInitialiser(TypeEnsembleTrie& e)
{
    e.Capacite = Pas;
    e.Nombre = 0;
    e.Valeurs = static_cast<uint32_t*>(AllouerMemoire(Pas * sizeof(uint32_t)));
}

void EnsembleVider(TypeEnsembleTrie& e)
{
    LibererMemoireDe(e.Valeurs);
    e.Nombre = 0;
    e.Capacite = 0;
}

void EnsembleReinitialiser(TypeEnsembleTrie& e)
{
    EnsembleVider(e);
    EnsembleInitialiser(e);
}

int32_t EnsemblePosition(uint32_t x, const TypeEnsembleTrie& e)
{
    // Position lo holds a value <= x (or is 0) and position hi a value >= x (or is Nombre + 1). In
    // {10, 20, 30}, 25 gives lo 2, then hi 3, and the answer is 3. For 20 both tests succeed at
    // mid 2, so lo and hi meet there and the loop ends.
    int32_t lo = 0, hi = e.Nombre + 1;
    while (lo + 1 < hi) {
        const int32_t mid = (lo + hi) / 2;
        const uint32_t v = e.Valeurs[mid - 1];
        if (x <= v)
            hi = mid;
        if (v <= x)
            lo = mid;
    }
    return hi;
}

bool EnsembleChercher(uint32_t x, const TypeEnsembleTrie& e, int32_t& position)
{
    position = EnsemblePosition(x, e);
    // The range test comes first: Nombre + 1 has no value to read, and an empty set may have no
    // block.
    return position >= 1 && position <= e.Nombre && e.Valeurs[position - 1] == x;
}

bool EnsembleContient(const TypeEnsembleTrie& e, uint32_t x)
{
    int32_t p = 0;
    return EnsembleChercher(x, e, p);
}

bool EnsembleAjouter(uint32_t x, TypeEnsembleTrie& e)
{
    int32_t p = 0;
    if (EnsembleChercher(x, e, p))
        return false;
    Grandir(e);
    // Read after Grandir, which may have moved the block. Adding 25 to {10, 20, 30} gives p = 3:
    // one value moves up and 25 goes to index 2.
    uint32_t* v = e.Valeurs;
    std::memmove(v + p, v + p - 1, static_cast<std::size_t>(e.Nombre - (p - 1)) * sizeof(uint32_t));
    v[p - 1] = x;
    ++e.Nombre;
    return true;
}

bool EnsembleInclure(TypeEnsembleTrie& e, uint32_t x) { return EnsembleAjouter(x, e); }

bool EnsembleAjouterEnFin(uint32_t x, TypeEnsembleTrie& e)
{
    Grandir(e);
    e.Valeurs[e.Nombre++] = x;
    return true;
}

void EnsembleSupprimerA(int32_t position, TypeEnsembleTrie& e)
{
    uint32_t* v = e.Valeurs;
    std::memmove(v + position - 1, v + position, static_cast<std::size_t>(e.Nombre - position) * sizeof(uint32_t));
    v[e.Nombre - 1] = 0;
    --e.Nombre;
    // The test is an equality, made after the removal: with Capacite 10, going from 6 to 5 values
    // shrinks to 5, and going from 1 to 0 at Capacite 5 frees the block.
    if (e.Nombre == e.Capacite - Pas)
        Redimensionner(e, e.Capacite - Pas);
}

bool EnsembleRetirer(uint32_t x, TypeEnsembleTrie& e)
{
    int32_t p = 0;
    if (!EnsembleChercher(x, e, p))
        return false;
    EnsembleSupprimerA(p, e);
    return true;
}

void EnsembleCopier(const TypeEnsembleTrie& source, TypeEnsembleTrie& destination)
{
    destination.Capacite = source.Capacite;
    destination.Nombre = source.Nombre;
    destination.Valeurs = nullptr;
    if (source.Valeurs != nullptr) {
        destination.Valeurs = static_cast<uint32_t*>(AllouerMemoire(static_cast<std::size_t>(source.Capacite) * sizeof(uint32_t)));
        std::memcpy(destination.Valeurs, source.Valeurs, static_cast<std::size_t>(source.Capacite) * sizeof(uint32_t));
    }
}

void EnsembleUnion(const TypeEnsembleTrie& source, TypeEnsembleTrie& destination)
{
    if (destination.Valeurs == nullptr) {
        EnsembleCopier(source, destination);
        return;
    }
    const int32_t nd = destination.Nombre, ns = source.Nombre;
    int32_t capacite = destination.Capacite;
    // Makes room for the case without common values: 4 + 3 values in a capacity of 5 give 10.
    // Common values leave some of it unused.
    while (capacite < nd + ns)
        capacite += Pas;
    Redimensionner(destination, capacite);
    if (ns == 0)
        return;
    // Merge from the top down, in place: the result never overtakes the
    // values of the destination still to be read.
    uint32_t* d = destination.Valeurs;
    const uint32_t* s = source.Valeurs;
    // First count the result so that the merge can write at its final place.
    int32_t total = 0;
    for (int32_t i = 0, j = 0; i < nd || j < ns;) {
        if (j >= ns || (i < nd && d[i] < s[j]))
            ++i;
        else if (i >= nd || s[j] < d[i])
            ++j;
        else {
            ++i;
            ++j;
        }
        ++total;
    }
    int32_t i = nd - 1, j = ns - 1, k = total - 1;
    // {1, 3, 5} with {3, 4} counts 4 values: 5 goes to index 3, 4 to index 2, the shared 3 to
    // index 1. The source is then used up and 1 is already in place, which is why only j ends the
    // loop.
    while (j >= 0) {
        if (i >= 0 && d[i] > s[j])
            d[k--] = d[i--];
        else if (i >= 0 && d[i] == s[j]) {
            d[k--] = d[i--];
            --j;
        } else
            d[k--] = s[j--];
    }
    destination.Nombre = total;
}

void EnsembleDifference(const TypeEnsembleTrie& source, TypeEnsembleTrie& destination)
{
    if (destination.Valeurs == nullptr) {
        EnsembleInitialiser(destination);
        return;
    }
    for (int32_t j = 0; j < source.Nombre; ++j)
        EnsembleRetirer(source.Valeurs[j], destination);
}

bool EnsembleIntersection(TypeEnsembleTrie& e, const TypeEnsembleTrie& autre)
{
    // Keep the values found in the other set, compacting in place, and leave
    // the block as one removal at a time would have left it.
    int32_t garde = 0, k = 0;
    for (int32_t i = 0; i < e.Nombre; ++i) {
        const uint32_t v = e.Valeurs[i];
        // k never moves back, since both sets ascend; an unsorted set would lose matches.
        while (k < autre.Nombre && autre.Valeurs[k] < v)
            ++k;
        if (k < autre.Nombre && autre.Valeurs[k] == v)
            e.Valeurs[garde++] = v;
    }
    int32_t capacite = e.Capacite;
    // Replays the shrink test of EnsembleSupprimerA: from 7 values in a capacity of 10 down to 3,
    // n passes 5 and the capacity becomes 5. Down to 0 it becomes 0, and Redimensionner frees the
    // block.
    for (int32_t n = e.Nombre; n > garde;) {
        --n;
        if (n == capacite - Pas)
            capacite -= Pas;
    }
    // Must run before Nombre changes, as it bounds the loop, and before the resize, which may free
    // the block.
    for (int32_t i = garde; i < e.Nombre; ++i)
        e.Valeurs[i] = 0;
    e.Nombre = garde;
    Redimensionner(e, capacite);
    return e.Nombre > 0;
}

int EnsembleComparer(const TypeEnsembleTrie& a, const TypeEnsembleTrie& b)
{
    if (a.Nombre != b.Nombre)
        return a.Nombre < b.Nombre ? -1 : 1;
    for (int32_t i = 0; i < a.Nombre; ++i)
        if (a.Valeurs[i] != b.Valeurs[i])
            return a.Valeurs[i] < b.Valeurs[i] ? -1 : 1;
    return 0;
}

void EnsembleTrier(TypeEnsembleTrie& e)
{
    if (e.Nombre > 1)
        std::sort(e.Valeurs, e.Valeurs + e.Nombre);
}

void EnsembleVersBloc(const TypeEnsembleTrie& e, int32_t& taille, void*& bloc)
{
    taille = 4 + 4 * e.Nombre;
    auto* p = static_cast<unsigned char*>(AllouerMemoire(static_cast<std::size_t>(taille)));
    PoserU32(p, static_cast<uint32_t>(e.Nombre));
    for (int32_t i = 0; i < e.Nombre; ++i)
        PoserU32(p + 4 + 4 * i, e.Valeurs[i]);
    bloc = p;
}

// The count is the only length in the block, so the caller must supply 4 + 4 x count readable
// bytes.
const void* EnsembleDepuisBloc(const void* bloc, TypeEnsembleTrie& e)
{
    const auto* p = static_cast<const unsigned char*>(bloc);
    int32_t n = static_cast<int32_t>(LireU32(p));
    if (n < 0)
        n = 0;
    EnsembleInitialiser(e);
    for (int32_t i = 0; i < n; ++i)
        EnsembleAjouterEnFin(LireU32(p + 4 + 4 * i), e);
    return p + 4 + 4 * static_cast<std::size_t>(n);
}
