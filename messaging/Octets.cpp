/*
 * Lays short strings into fixed-size record fields and reads them back; the appending form grows
 * the buffer, then fills the new tail through the in-place one.
 */
#include "messaging/Octets.h"

#include <algorithm>
#include <cstring>

void PoserChaineCourte(std::uint8_t* p, const std::string& texte, std::size_t capacite)
{
    // The third bound keeps the count within its single byte when capacite exceeds 255.
    const std::size_t n = std::min({texte.size(), capacite, std::size_t{255}});
    std::memset(p, 0, capacite + 1);
    p[0] = static_cast<std::uint8_t>(n);
    if (n)
        std::memcpy(p + 1, texte.data(), n);
}

void AjouterChaineCourte(TOctets& b, const std::string& texte, std::size_t capacite)
{
    const std::size_t debut = b.size();
    b.resize(debut + capacite + 1);
    PoserChaineCourte(b.data() + debut, texte, capacite);
}

std::string LireChaineCourte(const std::uint8_t* p, std::size_t capacite)
{
    const std::size_t n = std::min<std::size_t>(p[0], capacite);
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}
