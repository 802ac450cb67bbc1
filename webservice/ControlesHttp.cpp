/*
 * Checks the Authorization and Host values of an HTTP request and converts base64 both ways. A
 * received Authorization value and the expected one go through the same path: blanks trimmed,
 * scheme name matched, remainder decoded, then the decoded bytes compared. Malformed text comes
 * back as nullopt from the decoder and ends as a plain false, with no exception raised for it. The
 * Host check takes a bracketed address or a name, then applies one port rule to both. Nothing here
 * keeps state between calls.
 */
#include "webservice/ControlesHttp.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

// The value of each Base64 character, -1 for a byte that is not one.
constexpr std::array<signed char, 256> ValeursBase64()
{
    std::array<signed char, 256> t{};
    for (auto& v : t)
        v = -1;
    // A character's position is its value: 'A' gives 0, 'a' 26, '0' 52, '+' 62 and '/' 63.
    constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < Alphabet.size(); ++i)
        t[static_cast<unsigned char>(Alphabet[i])] = static_cast<signed char>(i);
    return t;
}

constexpr std::array<signed char, 256> kValeursBase64 = ValeursBase64();

// char may be signed, so without the cast a byte above 127 would index before the table.
int ValeurBase64(char c) { return kValeursBase64[static_cast<unsigned char>(c)]; }

std::string_view SansBlancs(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The decoded credentials of a Basic value.
std::optional<std::string> IdentifiantsBasic(std::string_view valeur)
{
    valeur = SansBlancs(valeur);
    constexpr std::string_view Schema = "basic";
    // At least one character must follow the name, which also makes the front() read further down
    // valid.
    if (valeur.size() <= Schema.size())
        return std::nullopt;
    for (std::size_t i = 0; i < Schema.size(); ++i) {
        char c = valeur[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != Schema[i])
            return std::nullopt;
    }
    valeur.remove_prefix(Schema.size());
    // A blank has to separate the name from the text, so "Basic TWE=" goes on to decoding and
    // "BasicTWE=" is refused.
    if (valeur.front() != ' ' && valeur.front() != '\t')
        return std::nullopt;
    return DecoderBase64(SansBlancs(valeur));
}

} // namespace

std::optional<std::string> DecoderBase64(std::string_view texte)
{
    // An empty text passes this test and decodes to an empty string, which is not the same result
    // as nullopt.
    if (texte.size() % 4 != 0)
        return std::nullopt;
    // Written in place, then cut to what the padding leaves.
    std::string octets(texte.size() / 4 * 3, '\0');
    std::size_t n = 0;
    for (std::size_t i = 0; i < texte.size(); i += 4) {
        const bool dernier = i + 4 == texte.size();
        int v[4];
        int remplissage = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = texte[i + k];
            // '=' counts as padding only in the last two places of the last group. Anywhere else
            // it falls through to the table, which holds -1 for it, and the text is refused.
            if (c == '=' && dernier && k >= 2) {
                v[k] = 0;
                ++remplissage;
                continue;
            }
            if (remplissage > 0)
                return std::nullopt; // a character after '='
            v[k] = ValeurBase64(c);
            if (v[k] < 0)
                return std::nullopt;
        }
        // Four values of 6 bits make 24 bits, that is three bytes. "TWE=" has the values 19, 22, 4
        // and 0, giving 0x4D6100: the bytes "Ma" and a zero low byte. "TWF=" gives 0x4D6140, whose
        // low byte is not zero, so it is refused below.
        const std::uint32_t bloc = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                                   (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
        // Unused bits of the last character must be zero (one text per value).
        if ((remplissage == 1 && (bloc & 0xFF)) || (remplissage == 2 && (bloc & 0xFFFF)))
            return std::nullopt;
        octets[n++] = static_cast<char>((bloc >> 16) & 0xFF);
        if (remplissage < 2)
            octets[n++] = static_cast<char>((bloc >> 8) & 0xFF);
        if (remplissage < 1)
            octets[n++] = static_cast<char>(bloc & 0xFF);
    }
    octets.resize(n);
    return octets;
}

std::string EncoderBase64(std::string_view octets)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string texte;
    // Rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    texte.reserve((octets.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < octets.size(); i += 3) {
        const std::size_t n = octets.size() - i < 3 ? octets.size() - i : 3;
        // The cast through unsigned char keeps a byte above 127 from spreading its sign over the
        // higher bits.
        std::uint32_t bloc = static_cast<std::uint32_t>(static_cast<unsigned char>(octets[i])) << 16;
        if (n > 1)
            bloc |= static_cast<std::uint32_t>(static_cast<unsigned char>(octets[i + 1])) << 8;
        if (n > 2)
            bloc |= static_cast<unsigned char>(octets[i + 2]);
        texte += Alphabet[(bloc >> 18) & 63];
        texte += Alphabet[(bloc >> 12) & 63];
        // '=' stands for each byte the last group lacks: "M" alone becomes "TQ==", "Ma" becomes
        // "TWE=".
        texte += n > 1 ? Alphabet[(bloc >> 6) & 63] : '=';
        texte += n > 2 ? Alphabet[bloc & 63] : '=';
    }
    return texte;
}

bool AutorisationBasicValide(std::string_view recue, std::string_view attendue)
{
    const auto attendus = IdentifiantsBasic(attendue);
    const auto recus = IdentifiantsBasic(recue);
    // An absent or empty expected value matches nothing, not even empty received credentials.
    if (!attendus || attendus->empty())
        return false;
    // Walk the whole expected text whatever was received, so that the time
    // taken tells nothing of where the two differ.
    const std::string vide;
    const std::string& r = recus ? *recus : vide;
    // A malformed received value is walked as an empty text; starting from 1 keeps the result
    // false whatever the loop finds.
    unsigned difference = recus ? 0u : 1u;
    // Catches a received text that merely begins with the expected one, since the loop stops at
    // the expected length.
    difference |= r.size() == attendus->size() ? 0u : 1u;
    for (std::size_t i = 0; i < attendus->size(); ++i) {
        const unsigned char a = static_cast<unsigned char>((*attendus)[i]);
        // Past the end of the received text the complement of the expected byte is used, so the
        // two differ in every bit.
        const unsigned char b = i < r.size() ? static_cast<unsigned char>(r[i]) : static_cast<unsigned char>(~a);
        difference |= static_cast<unsigned>(a ^ b);
    }
    return difference == 0;
}

bool HoteHttpValide(std::string_view hote)
{
    if (hote.empty() || hote.size() > 261)
        return false;
    std::string_view nom = hote;
    std::string_view port;
    if (hote.front() == '[') {
        const auto fin = hote.find(']');
        // A closing bracket at position 1 means "[]", an empty address.
        if (fin == std::string_view::npos || fin < 2)
            return false;
        // The address, then for a link-local one "%" and its zone (the
        // "%25eth0" of a URI or the "%eth0" most clients write: letters,
        // digits, "-", "." and "_" after the "%").
        const auto litteral = hote.substr(1, fin - 1);
        const auto zone = litteral.find('%');
        // Refuses a zone without an address and a "%" with nothing after it. Without any "%", npos
        // + 1 wraps to 0, which cannot equal the size of a literal already known not to be empty.
        if (zone == 0 || zone + 1 == litteral.size())
            return false;
        for (char c : litteral.substr(0, zone))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
                return false;
        if (zone != std::string_view::npos)
            for (char c : litteral.substr(zone + 1))
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                      c == '.' || c == '_'))
                    return false;
        const auto reste = hote.substr(fin + 1);
        if (!reste.empty()) {
            if (reste.front() != ':')
                return false;
            port = reste.substr(1);
            if (port.empty())
                return false;
        }
        nom = {};
    } else {
        // The cut is at the first colon, so any later one lands in the port and fails its digit
        // test: an IPv6 address such as "fe80::1" is accepted only in brackets.
        const auto deuxPoints = hote.find(':');
        if (deuxPoints != std::string_view::npos) {
            nom = hote.substr(0, deuxPoints);
            port = hote.substr(deuxPoints + 1);
            if (port.empty())
                return false;
        }
        if (nom.empty() || nom.size() > 253)
            return false;
        for (char c : nom)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                  c == '.' || c == '_'))
                return false;
    }
    // Five digits at most keep the sum below 100000, far from overflow. Leading zeros count, so
    // "000080" is refused, while an absent port gives 0 and passes.
    if (port.size() > 5)
        return false;
    std::uint32_t valeur = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return false;
        valeur = valeur * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return valeur <= 65535;
}
