/*
 * Scrambles short texts by XOR with the output of a 16-bit generator. Coder derives a 4-byte key
 * from the current date and the class or caller's key, puts it in front of the padded text and
 * scrambles the rest; Decoder applies the same XOR again and cuts at the first zero. Each Traiter
 * call reseeds the one generator state of the program, so any sequence under way in it is lost.
 */
#include "messaging/Codage.h"

#include "messaging/ParametresClientServeur.h"
#include "runtime/Octets.h"
#include "runtime/SysUtils.h"

#include <cmath>
#include <cstring>

namespace {

// Shared generator state; all arithmetic modulo 65536.
struct EtatGenerateur {
    std::uint16_t A = 0, B = 0, C = 0, D = 0;
    std::uint16_t K = 0, K2 = 0;
    // Outputs drawn ahead of use: Suivant returns one entry, picked by a second pair of words, and
    // refills it at once.
    std::uint16_t T[146] = {};
    bool initialise = false;
};

EtatGenerateur& etatGenerateur()
{
    static EtatGenerateur e;
    return e;
}

// S(x, y, k): t := x + y + k; k := k + 1; x := y; y := t with its bytes
// swapped; the result is the new y.
std::uint16_t S(std::uint16_t& x, std::uint16_t& y, std::uint16_t& k)
{
    // The sum is computed as an int and cut to 16 bits. With x = 1, y = 2, k = 3: t = 6, then k =
    // 4, x = 2 and y = 0x0600.
    const std::uint16_t t = static_cast<std::uint16_t>(x + y + k);
    k = static_cast<std::uint16_t>(k + 1);
    x = y;
    y = static_cast<std::uint16_t>((t << 8) | (t >> 8));
    return y;
}

} // namespace

void TNombreAleatoire::Initialiser(const std::string& graine)
{
    EtatGenerateur& e = etatGenerateur();
    e.A = 16001;
    e.B = 16007;
    e.C = 16033;
    e.D = 16057;
    e.K = 0;
    e.K2 = 1;
    const std::size_t n = graine.size() & 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t ch = static_cast<std::uint8_t>(graine[i]);
        std::uint16_t r = S(e.A, e.C, e.K);
        e.A = static_cast<std::uint16_t>(r + ch);
        // S moves its arguments too: this call leaves the old D in A and the new result in D
        // before B takes that result plus the character. Reordering these steps changes the whole
        // sequence, and codes already stored would no longer decode.
        r = S(e.A, e.D, e.K);
        e.B = static_cast<std::uint16_t>(r + ch);
        r = S(e.B, e.C, e.K);
        e.C = static_cast<std::uint16_t>(r + ch);
        r = S(e.B, e.D, e.K);
        e.D = static_cast<std::uint16_t>(r + ch);
    }
    for (auto& t : e.T)
        t = S(e.A, e.C, e.K);
    e.initialise = true;
}

std::uint16_t TNombreAleatoire::Suivant()
{
    EtatGenerateur& e = etatGenerateur();
    if (!e.initialise)
        Initialiser(std::string());
    if (e.K == 65534)
        e.K = 0;
    const std::uint16_t i = static_cast<std::uint16_t>(S(e.B, e.D, e.K2) % 146);
    const std::uint16_t r = e.T[i];
    e.T[i] = S(e.A, e.C, e.K);
    return r;
}

void TZoneEncryption::Traiter(std::uint8_t* octets, std::size_t n) const
{
    TNombreAleatoire::Initialiser(cle_);
    // One generator step per byte; the first ceil(n / 2) values scramble the
    // little-endian words, the rest only move the generator on.
    const std::size_t mots = (n + 1) / 2;
    // For n = 5, mots is 3: steps 0 and 1 change bytes 0 to 3, step 2 changes byte 4 alone, steps
    // 3 and 4 change nothing.
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint16_t v = TNombreAleatoire::Suivant();
        if (k < mots) {
            octets[2 * k] ^= static_cast<std::uint8_t>(v);
            if (2 * k + 1 < n)
                octets[2 * k + 1] ^= static_cast<std::uint8_t>(v >> 8);
        }
    }
}

void TZoneEncryption::Traiter(std::string& octets) const
{
    Traiter(reinterpret_cast<std::uint8_t*>(octets.data()), octets.size());
}

std::string TEncryption::Chiffrer(const std::string& texte, std::size_t n)
{
    if (n > texte.size())
        n = texte.size();
    std::string cle = texte.substr(0, n);
    std::string reste = texte.substr(n);
    TZoneEncryption(cle).Traiter(reste);
    return cle + reste;
}

const std::string& TCustomCodage::CleParDefaut() const { return ParametresClientServeur::CleCodageDefaut(); }
const std::string& TLogin::CleParDefaut() const { return ParametresClientServeur::CleCodageLogin(); }

std::string TCustomCodage::Coder(const std::string& enClair, const std::string& cleDonnee) const
{
    const std::size_t L = LongueurMaximale();
    std::string cle = cleDonnee.empty() ? CleParDefaut() : cleDonnee;
    // A key of fewer than 4 characters leaves no room for the salt: extend it.
    while (cle.size() < 4)
        cle.push_back('0');

    const TDateTime maintenant = Now();
    // The salt: the first 4 bytes of the date's 8-byte image.
    std::uint8_t image[8];
    PoserR64(image, maintenant);
    const std::string sel(reinterpret_cast<const char*>(image), 4);

    // With the key "ABCDEF" this is the salt, "EF", then "ABCDEF". Chiffrer keeps the salt as its
    // key and scrambles the rest, whose first 4 bytes become the derived key. At least 4 key
    // characters guarantee that those 4 bytes exist.
    const std::string travail = sel + cle.substr(4) + cle;
    const std::string cleDerivee = TEncryption::Chiffrer(travail, 4).substr(4, 4);

    const long long jour = static_cast<long long>(std::trunc(maintenant));
    const long long date = static_cast<long long>(std::trunc(Date()));
    std::string corps = enClair;
    corps.push_back('\0');
    corps += IntToStr(jour) + IntToStr(date) + IntToStr(jour) + IntToStr(jour) + IntToStr(jour) + IntToStr(date);

    std::string resultat = cleDerivee + corps;
    // Cuts or pads to the fixed length. With L = 12, "abc" gives 4 key bytes, "abc", a zero and 8
    // digits. A text of 12 characters or more is cut to 12 and loses its zero, a case Decoder
    // handles by returning all that follows the key.
    resultat.resize(L + 4, '\0');
    return TEncryption::Chiffrer(resultat, 4);
}

std::string TCustomCodage::Decoder(const std::string& code) const
{
    if (code.empty())
        return std::string();
    const std::string clair = TEncryption::Chiffrer(code, 4);
    if (clair.size() <= 4)
        return std::string();
    const std::size_t fin = clair.find('\0', 4);
    if (fin == std::string::npos)
        return clair.substr(4);
    return clair.substr(4, fin - 4);
}

void TCustomCodage::DefinirCodeDepuisTableau(const char* caracteres, std::size_t dernier)
{
    std::string c(caracteres, caracteres + dernier + 1);
    c.resize(LongueurMaximale() + 4, '\0');
    DefinirCode(c);
}

std::string TCustomCodage::CodeDepuisTableau(const char* caracteres, std::size_t dernier)
{
    std::string c(caracteres, caracteres + dernier + 1);
    c.resize(dernier + 2, '\0');
    return c;
}

int TCustomCodage::Comparer(const TCustomCodage& autre) const
{
    // The codes themselves cannot be compared: the salt makes the same text code differently from
    // one moment to another.
    const int c = ValeurEnClair().compare(autre.ValeurEnClair());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TCustomCodage::Serialiser(IFormatter& formatter, const TCustomFormatSerialisation*)
{
    formatter.EcrireChaine(code_);
}

void TCustomCodage::Deserialiser(IFormatter& formatter, const TCustomFormatSerialisation*)
{
    std::string c;
    // Read into a local first, so that code_ keeps its value if the read throws.
    formatter.LireChaine(c);
    code_ = std::move(c);
}
