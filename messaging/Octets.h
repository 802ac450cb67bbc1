// Byte buffers of the client/server messages: the little-endian integers
// (runtime/Octets.h) and the short strings of the protocol's records.
#pragma once

#include "runtime/Octets.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Short string (length byte then `capacite` characters, unused bytes 0) as
// the records of the protocol hold them. A longer text is cut to capacite.
void PoserChaineCourte(std::uint8_t* p, const std::string& texte, std::size_t capacite);
void AjouterChaineCourte(TOctets& b, const std::string& texte, std::size_t capacite);
// Reads a short string of the given capacity; a length byte above the
// capacity (outside input) is clamped to it.
std::string LireChaineCourte(const std::uint8_t* p, std::size_t capacite);
