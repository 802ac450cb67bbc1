// Byte buffers and little-endian field access for the client/server
// messages. Every integer on the wire is little-endian and is assembled byte
// by byte; nothing here depends on the host's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using TOctets = std::vector<std::uint8_t>;

// Readers: the caller guarantees that p points at enough bytes.
inline std::uint16_t LireU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LireU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t LireI32(const std::uint8_t* p) { return static_cast<std::int32_t>(LireU32(p)); }

// Writers into a buffer the caller has sized.
inline void PoserU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PoserU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Appenders.
inline void AjouterU8(TOctets& b, std::uint8_t v) { b.push_back(v); }
inline void AjouterU16(TOctets& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void AjouterU32(TOctets& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void AjouterOctets(TOctets& b, const void* p, std::size_t n)
{
    const auto* q = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), q, q + n);
}

// Short string (length byte then `capacite` characters, unused bytes 0) as
// the records of the protocol hold them. A longer text is cut to capacite.
void PoserChaineCourte(std::uint8_t* p, const std::string& texte, std::size_t capacite);
void AjouterChaineCourte(TOctets& b, const std::string& texte, std::size_t capacite);
// Reads a short string of the given capacity; a length byte above the
// capacity (outside input) is clamped to it.
std::string LireChaineCourte(const std::uint8_t* p, std::size_t capacite);
