// Little-endian integers in byte buffers, and the identifier buffer.
//
// Every integer of a message, a request, a modification order or a stored
// file is little-endian. These are the only readers and writers of them:
// values are assembled byte by byte, so nothing depends on the host's byte
// order or on the alignment of the bytes. The caller checks that the bytes
// are there (a reader reads exactly the width of its type).
//
// Identifier buffer (data of requests about several records, and answers):
// int32 count N, then N int32 identifiers; 4 + 4 * N bytes, an empty list
// being the 4 bytes of a zero count.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using TOctets = std::vector<std::uint8_t>;

// ---- Generic forms --------------------------------------------------------

template <std::integral T>
T LirePetitBoutiste(const void* p)
{
    using U = std::make_unsigned_t<T>;
    const auto* o = static_cast<const std::uint8_t*>(p);
    U v = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        v = static_cast<U>(static_cast<std::uint64_t>(v) << 8 | o[i]);
    return static_cast<T>(v);
}

template <std::integral T>
void PoserPetitBoutiste(void* p, T valeur)
{
    using U = std::make_unsigned_t<T>;
    auto* o = static_cast<std::uint8_t*>(p);
    auto v = static_cast<U>(valeur);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        o[i] = static_cast<std::uint8_t>(v & 0xFFu);
        v = static_cast<U>(static_cast<std::uint64_t>(v) >> 8);
    }
}

template <std::integral T>
void AjouterPetitBoutiste(TOctets& b, T valeur)
{
    const std::size_t n = b.size();
    b.resize(n + sizeof(T));
    PoserPetitBoutiste(b.data() + n, valeur);
}

// ---- Readers ----------------------------------------------------------------

inline std::uint8_t LireU8(const void* p) { return LirePetitBoutiste<std::uint8_t>(p); }
inline std::int8_t LireI8(const void* p) { return LirePetitBoutiste<std::int8_t>(p); }
inline std::uint16_t LireU16(const void* p) { return LirePetitBoutiste<std::uint16_t>(p); }
inline std::int16_t LireI16(const void* p) { return LirePetitBoutiste<std::int16_t>(p); }
inline std::uint32_t LireU32(const void* p) { return LirePetitBoutiste<std::uint32_t>(p); }
inline std::int32_t LireI32(const void* p) { return LirePetitBoutiste<std::int32_t>(p); }
inline std::uint64_t LireU64(const void* p) { return LirePetitBoutiste<std::uint64_t>(p); }
inline std::int64_t LireI64(const void* p) { return LirePetitBoutiste<std::int64_t>(p); }
// An 8-byte IEEE double (its bit pattern, little-endian).
inline double LireR64(const void* p) { return std::bit_cast<double>(LireU64(p)); }

// ---- Writers into bytes the caller has sized --------------------------------

inline void PoserU8(void* p, std::uint8_t v) { PoserPetitBoutiste(p, v); }
inline void PoserI8(void* p, std::int8_t v) { PoserPetitBoutiste(p, v); }
inline void PoserU16(void* p, std::uint16_t v) { PoserPetitBoutiste(p, v); }
inline void PoserI16(void* p, std::int16_t v) { PoserPetitBoutiste(p, v); }
inline void PoserU32(void* p, std::uint32_t v) { PoserPetitBoutiste(p, v); }
inline void PoserI32(void* p, std::int32_t v) { PoserPetitBoutiste(p, v); }
inline void PoserU64(void* p, std::uint64_t v) { PoserPetitBoutiste(p, v); }
inline void PoserI64(void* p, std::int64_t v) { PoserPetitBoutiste(p, v); }
inline void PoserR64(void* p, double v) { PoserU64(p, std::bit_cast<std::uint64_t>(v)); }

// ---- Appenders ----------------------------------------------------------------

inline void AjouterU8(TOctets& b, std::uint8_t v) { b.push_back(v); }
inline void AjouterI8(TOctets& b, std::int8_t v) { AjouterPetitBoutiste(b, v); }
inline void AjouterU16(TOctets& b, std::uint16_t v) { AjouterPetitBoutiste(b, v); }
inline void AjouterI16(TOctets& b, std::int16_t v) { AjouterPetitBoutiste(b, v); }
inline void AjouterU32(TOctets& b, std::uint32_t v) { AjouterPetitBoutiste(b, v); }
inline void AjouterI32(TOctets& b, std::int32_t v) { AjouterPetitBoutiste(b, v); }
inline void AjouterU64(TOctets& b, std::uint64_t v) { AjouterPetitBoutiste(b, v); }
inline void AjouterI64(TOctets& b, std::int64_t v) { AjouterPetitBoutiste(b, v); }
inline void AjouterR64(TOctets& b, double v) { AjouterU64(b, std::bit_cast<std::uint64_t>(v)); }
inline void AjouterOctets(TOctets& b, const void* p, std::size_t n)
{
    const auto* q = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), q, q + n);
}

// ---- Identifier buffer ----------------------------------------------------------

// Appends the identifier buffer of the list (count, then the identifiers in
// list order).
inline void AjouterBufferIdentifiants(TOctets& b, std::span<const std::int32_t> identifiants)
{
    b.reserve(b.size() + 4 + 4 * identifiants.size());
    AjouterI32(b, static_cast<std::int32_t>(identifiants.size()));
    for (const std::int32_t id : identifiants)
        AjouterI32(b, id);
}

// An identifier buffer of `taille` bytes, read where it lies. The count it
// states comes from outside: check it before reading that many identifiers.
class TLecteurIdentifiants {
public:
    TLecteurIdentifiants(const void* buffer, std::size_t taille)
        : octets_(static_cast<const std::uint8_t*>(buffer)),
          nombre_(octets_ && taille >= 4 ? LireI32(octets_) : 0),
          contenus_(octets_ && taille >= 4
                        ? static_cast<std::int32_t>(std::min<std::size_t>((taille - 4) / 4, INT32_MAX))
                        : 0),
          entete_(octets_ && taille >= 4)
    {
    }

    // The count as written; 0 when the buffer has fewer than 4 bytes.
    std::int32_t Nombre() const { return nombre_; }
    // How many whole identifiers the bytes after the count hold.
    std::int32_t Contenus() const { return contenus_; }
    // The buffer has its count, and the count is neither negative nor larger
    // than the identifiers that the bytes hold (extra bytes are allowed).
    bool Complet() const { return entete_ && nombre_ >= 0 && nombre_ <= contenus_; }
    // Identifier i (0-based, below Contenus()).
    std::int32_t operator[](std::int32_t i) const { return LireI32(octets_ + 4 + 4 * static_cast<std::size_t>(i)); }

private:
    const std::uint8_t* octets_;
    std::int32_t nombre_;
    std::int32_t contenus_;
    bool entete_;
};
