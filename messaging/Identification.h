// Login handshake of the client/server protocol, client side: the key
// strings, the message codes and the pieces the data client sends.
//
//  1. identification: 0x40101 = cipher block under K1 of 16 position bytes
//     (low 5 bits: 16 distinct values of 0..31), in a plain frame;
//  2. the server answers 0x40102 with a challenge ciphered under K2; the
//     client answers 0x40103 = block under K2 of 32 bytes (challenge byte i
//     at position (position i AND 31), random elsewhere) + 16 random bytes;
//  3. the server answers 0x40104 with the 16-byte session key under K2; both
//     directions switch to ciphered frames under the key's 16 raw bytes;
//  4. 0x40001 login (the first ciphered frame), answered by 0x40003.
// Byte layouts: docs/formats/login.md.
//
// Key strings and session keys are secrets: never trace them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr std::uint32_t CM_DEMANDER_LOGIN = 0x40001;
inline constexpr std::uint32_t CM_DEMANDER_LOGOUT = 0x40002;
inline constexpr std::uint32_t CM_REPONDRE_LOGIN = 0x40003;
inline constexpr std::uint32_t CM_DEMANDER_IDENTIFICATION = 0x40101;
inline constexpr std::uint32_t CM_REPONDRE_IDENTIFICATION = 0x40102;
inline constexpr std::uint32_t CM_DEMANDER_AUTHENTIFICATION = 0x40103;
inline constexpr std::uint32_t CM_REPONDRE_AUTHENTIFICATION = 0x40104;
inline constexpr std::uint32_t CM_RECONNEXION = 0xA0002;

// K1 = "$" + code + ":" + name + "$" (code cut to 3, name to 30).
std::string CleIdentification(const std::string& code, const std::string& nom);
// K2 = "$" + code + "-" + password + ":" + name + "-" + password2 + "$".
// The passwords are given as stored (the pass phrase when empty).
std::string CleAuthentification(const std::string& code, const std::string& motDePasse, const std::string& nom,
                                const std::string& motDePasse2);

// 16 position bytes: distinct low 5 bits in random order, random top 3 bits
// (operating system's secure generator).
std::array<std::uint8_t, 16> TirerPositionsIdentification();
// 32 random bytes with challenge byte i at position (positions[i] AND 31).
std::array<std::uint8_t, 32> ConstruireReponseDefi(const std::array<std::uint8_t, 16>& positions,
                                                   const std::uint8_t* defi16);
