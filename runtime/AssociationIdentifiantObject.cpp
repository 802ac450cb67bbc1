/*
 * Creates, serialises and orders 16-byte identifiers, and emits the compiled association keyed by
 * them. The association's key comparison goes through ComparerIdentifiants, so that order decides
 * which keys are the same. Bytes are written and read back unchanged, while the comparison reads
 * them as two little-endian halves.
 */
#include "runtime/AssociationIdentifiantObject.h"

#include "runtime/Serialisation.h"
#include "runtime/TemplateAssoc.tpp"

#include <cerrno>
#include <sys/random.h>

template class _TEMPLATE_ASSOC<TGUID, TObject*, TraitsTAssociationIdentifiantObject>;

QZ_DEFINIR_CLASSE_ABSTRAITE(TAssociationIdentifiantObject, TObjetInterfacable)

int32_t NouvelIdentifiant(TGUID& identifiant)
{
    TGUID g;
    size_t lus = 0;
    // getrandom may deliver fewer bytes than asked, so each pass requests only the rest; a call
    // interrupted by a signal is simply repeated.
    while (lus < g.Octets.size()) {
        ssize_t n = getrandom(g.Octets.data() + lus, g.Octets.size() - lus, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            identifiant = TGUID{};
            return errno ? errno : -1;
        }
        lus += static_cast<size_t>(n);
    }
    // Version 4 and variant bits, laid out as the platform's GUID record
    // (Data3 little-endian: the version is the high nibble of byte 7).
    g.Octets[7] = static_cast<uint8_t>((g.Octets[7] & 0x0F) | 0x40);
    // Keeps the low six bits and forces the top two to binary 10: 0xFF becomes 0xBF, 0x00 becomes
    // 0x80.
    g.Octets[8] = static_cast<uint8_t>((g.Octets[8] & 0x3F) | 0x80);
    identifiant = g;
    return 0;
}

void EcrireIdentifiant(const TGUID& identifiant, IFormatter& formatter)
{
    formatter.EcrireBrut(identifiant.Octets.data(), 16);
}

void LireIdentifiant(TGUID& identifiant, IFormatter& formatter)
{
    formatter.LireBrut(identifiant.Octets.data(), 16);
}

namespace {
int64_t entier64(const TGUID& g, size_t debut)
{
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(g.Octets[debut + i]) << (8 * i);
    return static_cast<int64_t>(v);
}
} // namespace

int ComparerIdentifiants(const TGUID& a, const TGUID& b)
{
    // The halves are signed: a first half with byte 7 equal to 0x80 is negative and sorts before
    // an all-zero one.
    for (size_t debut : {size_t{0}, size_t{8}}) {
        int64_t x = entier64(a, debut), y = entier64(b, debut);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
