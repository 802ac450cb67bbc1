/*
 * Converts records between a packed network layout and a local struct by walking a table of field
 * rows, one switch per direction. Both converters first put the whole table through the same
 * check, so the switches can copy without testing bounds or widths again. Integers of either side
 * pass through a 64-bit value, which lets the two widths differ. References are translated between
 * identifiers and record numbers by the table model. Nothing is kept between calls.
 */
#include "model/frame/ChampsReseau.h"

#include "model/frame/TableModele.h"
#include "runtime/Octets.h"

#include <cstring>

namespace {

// Zero means the network length: a text row of capacity 20 with no local capacity has Longueur 21
// and LongueurLocale 0, so 21 bytes on both sides.
int32_t LongueurLocale(const TChampReseau& c)
{
    return c.LongueurLocale ? c.LongueurLocale : c.Longueur;
}

bool LargeurEntiere(int32_t n)
{
    return n == 1 || n == 2 || n == 4 || n == 8;
}

// Compares by subtraction because decalage + longueur could overflow. With taille 10 and longueur
// 4, offset 6 fits (6 <= 6) and 7 does not. An empty field is refused.
bool Dans(int32_t decalage, int32_t longueur, int32_t taille)
{
    return decalage >= 0 && longueur > 0 && longueur <= taille && decalage <= taille - longueur;
}

// Integers of the local record are the record struct's own (host order).
int64_t LireLocal(const uint8_t* p, int32_t n, bool signe)
{
    // The default case stands for 8 bytes, as ControlerChamp lets no other width through. memcpy
    // is used because a field's offset need not be aligned for its type.
    switch (n) {
    case 1: {
        uint8_t v;
        std::memcpy(&v, p, 1);
        return signe ? static_cast<int8_t>(v) : v;
    }
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return signe ? static_cast<int16_t>(v) : v;
    }
    case 4: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        // The 64-bit cast on the unsigned side sets the type of the whole expression. Without it
        // both sides would become uint32_t, and -1 would come back as 4294967295.
        return signe ? static_cast<int32_t>(v) : static_cast<int64_t>(v);
    }
    default: {
        int64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    }
}

// Keeps the low n bytes without a range check: 300 stored in one byte becomes 44.
void PoserLocal(uint8_t* p, int32_t n, int64_t v)
{
    switch (n) {
    case 1: {
        const auto x = static_cast<uint8_t>(v);
        std::memcpy(p, &x, 1);
        break;
    }
    case 2: {
        const auto x = static_cast<uint16_t>(v);
        std::memcpy(p, &x, 2);
        break;
    }
    case 4: {
        const auto x = static_cast<uint32_t>(v);
        std::memcpy(p, &x, 4);
        break;
    }
    default:
        std::memcpy(p, &v, 8);
        break;
    }
}

int64_t LireReseau(const uint8_t* p, int32_t n, bool signe)
{
    switch (n) {
    case 1:
        return signe ? int64_t{LireI8(p)} : int64_t{LireU8(p)};
    case 2:
        return signe ? int64_t{LireI16(p)} : int64_t{LireU16(p)};
    case 4:
        return signe ? int64_t{LireI32(p)} : int64_t{LireU32(p)};
    default:
        return LireI64(p);
    }
}

// Needs no sign flag, since cutting to the low bytes gives the same bits either way: -2 in two
// bytes goes as 0xFFFE.
void PoserReseau(uint8_t* p, int32_t n, int64_t v)
{
    switch (n) {
    case 1:
        PoserU8(p, static_cast<uint8_t>(v));
        break;
    case 2:
        PoserU16(p, static_cast<uint16_t>(v));
        break;
    case 4:
        PoserU32(p, static_cast<uint32_t>(v));
        break;
    default:
        PoserI64(p, v);
        break;
    }
}

std::string ControlerChamp(const TChampReseau& c, int32_t tailleReseau, int32_t tailleLocale)
{
    if (!Dans(c.Decalage, c.Longueur, tailleReseau))
        return "beyond the network record";
    // Must come before the local check: a Zero row has Local -1, which Dans would refuse.
    if (c.Genre == TGenreChamp::Zero)
        return {};
    const int32_t l = LongueurLocale(c);
    if (!Dans(c.Local, l, tailleLocale))
        return "beyond the local record";
    switch (c.Genre) {
    case TGenreChamp::Texte:
        // At least the length byte and one character; at most 256, because a length byte counts no
        // further than 255.
        return c.Longueur >= 2 && c.Longueur <= 256 && l >= 2 && l <= 256 ? std::string() : "text width";
    case TGenreChamp::Entier:
    case TGenreChamp::Cardinal:
        return LargeurEntiere(c.Longueur) && LargeurEntiere(l) ? std::string() : "integer width";
    case TGenreChamp::Octet:
        return c.Longueur == 1 && LargeurEntiere(l) ? std::string() : "byte width";
    case TGenreChamp::Reel:
        return c.Longueur == 8 && l == 8 ? std::string() : "double width";
    case TGenreChamp::Reference:
        return c.Longueur == 4 && l == 4 && c.Slot >= 0 && c.Slot < NombreTablesModele ? std::string()
                                                                                          : "reference";
    case TGenreChamp::Octets:
        // The copies use Longueur for both sides, so a different local length would overrun or
        // leave part of the field.
        return l == c.Longueur ? std::string() : "byte copy width";
    case TGenreChamp::Zero:
        break;
    }
    return {};
}

} // namespace

std::string ControlerChamps(std::span<const TChampReseau> champs, int32_t tailleReseau, int32_t tailleLocale)
{
    // Stops at the first bad row and numbers rows from 0, for example "field row 2 (offset 12):
    // integer width".
    for (std::size_t i = 0; i < champs.size(); ++i) {
        const std::string e = ControlerChamp(champs[i], tailleReseau, tailleLocale);
        if (!e.empty())
            return "field row " + std::to_string(i) + " (offset " + std::to_string(champs[i].Decalage) + "): " + e;
    }
    return {};
}

bool ChampsVersLocal(std::span<const TChampReseau> champs, const uint8_t* reseau, int32_t tailleReseau, void* local,
                     int32_t tailleLocale)
{
    if (!ControlerChamps(champs, tailleReseau, tailleLocale).empty())
        return false;
    auto* l = static_cast<uint8_t*>(local);
    for (const TChampReseau& c : champs) {
        const uint8_t* s = reseau + c.Decalage;
        uint8_t* d = l + c.Local;
        const int32_t n = LongueurLocale(c);
        switch (c.Genre) {
        case TGenreChamp::Texte:
            // Capacities are one less than the field widths, the length byte taking the first
            // byte.
            CopierChaineCourte(s, c.Longueur - 1, d, n - 1);
            break;
        case TGenreChamp::Entier:
        case TGenreChamp::Cardinal:
        case TGenreChamp::Octet:
            // The sign matters only when reading. Network bytes worth 0xFFFE, put in a 4-byte
            // local field, give -2 for Entier and 65534 for Cardinal.
            PoserLocal(d, n, LireReseau(s, c.Longueur, c.Genre == TGenreChamp::Entier));
            break;
        case TGenreChamp::Reel: {
            const double v = LireR64(s);
            std::memcpy(d, &v, 8);
            break;
        }
        case TGenreChamp::Reference: {
            // The present number is read first as the fallback for an identifier no record holds,
            // so the local field must be initialised before the call.
            const auto actuel = static_cast<uint32_t>(LireLocal(d, 4, false));
            PoserLocal(d, 4, NumeroDeReference(c.Slot, LireI32(s), actuel));
            break;
        }
        case TGenreChamp::Octets:
            std::memcpy(d, s, static_cast<std::size_t>(c.Longueur));
            break;
        case TGenreChamp::Zero:
            break;
        }
    }
    return true;
}

bool ChampsVersReseau(std::span<const TChampReseau> champs, const void* local, int32_t tailleLocale, uint8_t* reseau,
                      int32_t tailleReseau)
{
    if (!ControlerChamps(champs, tailleReseau, tailleLocale).empty())
        return false;
    // Comes after the check, so a refused table leaves the buffer untouched, and before the rows,
    // so gaps and Zero rows need no further writing.
    std::memset(reseau, 0, static_cast<std::size_t>(tailleReseau));
    const auto* l = static_cast<const uint8_t*>(local);
    for (const TChampReseau& c : champs) {
        const uint8_t* s = l + c.Local;
        uint8_t* d = reseau + c.Decalage;
        const int32_t n = LongueurLocale(c);
        switch (c.Genre) {
        case TGenreChamp::Texte:
            CopierChaineCourte(s, n - 1, d, c.Longueur - 1);
            break;
        case TGenreChamp::Entier:
        case TGenreChamp::Cardinal:
        case TGenreChamp::Octet:
            // Read at the local width, then cut to the network width: a local 70000 sent in two
            // bytes arrives as 4464.
            PoserReseau(d, c.Longueur, LireLocal(s, n, c.Genre == TGenreChamp::Entier));
            break;
        case TGenreChamp::Reel: {
            double v;
            std::memcpy(&v, s, 8);
            PoserR64(d, v);
            break;
        }
        case TGenreChamp::Reference:
            PoserI32(d, IdentifiantDeReference(c.Slot, static_cast<uint32_t>(LireLocal(s, 4, false))));
            break;
        case TGenreChamp::Octets:
            std::memcpy(d, s, static_cast<std::size_t>(c.Longueur));
            break;
        case TGenreChamp::Zero:
            break;
        }
    }
    return true;
}
