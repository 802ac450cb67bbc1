// The version record of the program and of its data files, and the
// comparisons of four-part version numbers (major, minor, release, build),
// part by part, unsigned, from major to build.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct TypeVersion {
    std::string Nom;                        // at most 255 bytes are kept
    std::array<uint32_t, 4> Parties{};      // major, minor, release, build
};

// The 272-byte record: the name as a short string (length byte, then 255
// bytes, unused ones zero), then the four parts as little-endian uint32.
constexpr size_t TailleTypeVersion = 272;
std::string VersionEnOctets(const TypeVersion& v);
// Raises EReadError when fewer than 272 bytes are given.
TypeVersion VersionDepuisOctets(std::string_view octets);

// Filled in by the application during its start-up; null until then.
using TypeProcedureVersion = void (*)(TypeVersion& version);
extern TypeProcedureVersion ProcedureVersion;

// `dernier` is the index of the last part compared (0 = major .. 3); a
// negative one gives False. Values above 3 count as 3.
bool VersionAnterieure(const TypeVersion& v, const std::array<uint32_t, 4>& g, int dernier);
bool VersionAnterieureOuEgale(const TypeVersion& v, const std::array<uint32_t, 4>& g, int dernier);
bool VersionIdentique(const TypeVersion& v, const std::array<uint32_t, 4>& g, int dernier);
// `nombre` is the count of parts compared (1..4); 0 gives False.
bool VersionAnterieureA(const TypeVersion& v, uint32_t majeure, uint32_t mineure, uint32_t release, uint32_t build,
                        int nombre);
bool VersionIdentiqueA(const TypeVersion& v, uint32_t majeure, uint32_t mineure, uint32_t release, uint32_t build,
                       int nombre);
bool VersionsIdentiques(const TypeVersion& v1, const TypeVersion& v2, int nombre);
