/*
 * Builds the login key strings and the client's random blocks. ConstruireReponseDefi needs the
 * very positions that TirerPositionsIdentification drew for the same login.
 */
#include "messaging/Identification.h"

#include "messaging/Cryptageclientserveur.h"

std::string CleIdentification(const std::string& code, const std::string& nom)
{
    return "$" + code.substr(0, 3) + ":" + nom.substr(0, 30) + "$";
}

std::string CleAuthentification(const std::string& code, const std::string& motDePasse, const std::string& nom,
                                const std::string& motDePasse2)
{
    // Unlike code and name, the passwords go in uncut.
    return "$" + code.substr(0, 3) + "-" + motDePasse + ":" + nom.substr(0, 30) + "-" + motDePasse2 + "$";
}

std::array<std::uint8_t, 16> TirerPositionsIdentification()
{
    std::array<std::uint8_t, 16> positions{};
    bool pris[32] = {};
    std::uint8_t alea[32];
    TirerOctetsAleatoires(alea, sizeof alea);
    for (int i = 0; i < 16; ++i) {
        // k uniform in 0 .. 31 - i (rejection keeps it unbiased).
        const unsigned borne = 32u - static_cast<unsigned>(i);
        unsigned k;
        for (;;) {
            std::uint8_t r;
            TirerOctetsAleatoires(&r, 1);
            // At i = 5, borne is 27 and limite 243, so bytes 243..255 are redrawn.
            const unsigned limite = 256u - (256u % borne);
            if (r < limite) {
                k = r % borne;
                break;
            }
        }
        // Walks to the free value of rank k. There are 32 - i free values and k is below that, so
        // one is always found.
        int valeur = -1;
        for (int v = 0; v < 32; ++v)
            if (!pris[v] && k-- == 0) {
                valeur = v;
                break;
            }
        pris[valeur] = true;
        // Value 5 with random bits 0xE0 gives 0xE5; masking with 31 returns 5.
        positions[i] = static_cast<std::uint8_t>(valeur | (alea[i] & 0xE0));
    }
    return positions;
}

std::array<std::uint8_t, 32> ConstruireReponseDefi(const std::array<std::uint8_t, 16>& positions,
                                                   const std::uint8_t* defi16)
{
    std::array<std::uint8_t, 32> reponse{};
    TirerOctetsAleatoires(reponse.data(), reponse.size());
    // Distinct positions keep challenge bytes from overwriting each other; the other 16 bytes stay
    // random.
    for (int i = 0; i < 16; ++i)
        reponse[positions[i] & 31] = defi16[i];
    return reponse;
}
