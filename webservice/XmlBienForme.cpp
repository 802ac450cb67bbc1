#include "webservice/XmlBienForme.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xmlbienforme {

// ---------------------------------------------------------------------------
// Classes of bytes

enum : uint8_t {
    kNom = 1,           // may stand in a name
    kDebutNom = 2,      // may start a name
    kBlanc = 4,         // space, TAB, LF, CR
    kArretTexte = 8,    // stops the scan of a text: markup, reference, ']', a character to look at
    kArretValeur = 16,  // stops the scan of an attribute value: quotes, '<', reference, a character to look at
    kArretBrut = 32,    // stops the scan of a comment, an instruction or a section: a character to look at
    kDeuxPoints = 64,   // ':'
    kNonAscii = 128,    // 0x80 or above
};

// A character to look at: a control character XML cannot carry, and but
// in Latin-1 any byte of 0x80 or above (a UTF-8 sequence to check, a byte
// US-ASCII does not have).
constexpr bool AExaminer(unsigned b, CodageXml codage)
{
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || (codage != CodageXml::Latin1 && b >= 0x80);
}

constexpr std::array<uint8_t, 256> Classes(CodageXml codage)
{
    std::array<uint8_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
        uint8_t c = 0;
        const bool lettre = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
        if (lettre || b == '_' || b == ':' || b >= 0x80)
            c |= kDebutNom | kNom;
        if ((b >= '0' && b <= '9') || b == '-' || b == '.')
            c |= kNom;
        if (b == ' ' || b == '\t' || b == '\n' || b == '\r')
            c |= kBlanc;
        if (AExaminer(b, codage))
            c |= kArretTexte | kArretValeur | kArretBrut;
        if (b == '<' || b == '&')
            c |= kArretTexte | kArretValeur;
        if (b == ']')
            c |= kArretTexte;
        if (b == '"' || b == '\'')
            c |= kArretValeur;
        if (b == ':')
            c |= kDeuxPoints;
        if (b >= 0x80)
            c |= kNonAscii;
        t[b] = c;
    }
    return t;
}

constexpr std::array<uint8_t, 256> kClassesUtf8 = Classes(CodageXml::Utf8);
constexpr std::array<uint8_t, 256> kClassesLatin1 = Classes(CodageXml::Latin1);
constexpr std::array<uint8_t, 256> kClassesAscii = Classes(CodageXml::Ascii);

constexpr const std::array<uint8_t, 256>& ClassesDe(CodageXml codage)
{
    return codage == CodageXml::Utf8 ? kClassesUtf8 : codage == CodageXml::Ascii ? kClassesAscii : kClassesLatin1;
}

constexpr std::string_view kNamespaceXml = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kNamespaceXmlns = "http://www.w3.org/2000/xmlns/";

// The length of the UTF-8 sequence at `p` (before `fin`) and its code
// point, or 0 when it is not one: a bad first byte, a sequence cut short,
// an overlong form, a surrogate, beyond U+10FFFF.
size_t SequenceUtf8(const char* p, const char* fin, uint32_t& cp)
{
    const auto octet = [](char c) { return static_cast<unsigned char>(c); };
    const unsigned b = octet(*p);
    size_t n;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF && fin - p >= 2 && (octet(p[1]) & 0xC0) == 0x80) { // the usual accented letter
        cp = ((b & 0x1Fu) << 6) | (octet(p[1]) & 0x3Fu);
        return 2;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else
        return 0;
    if (static_cast<size_t>(fin - p) < n)
        return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned c = octet(p[k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// A character XML 1.0 allows.
constexpr bool EstCaractereXml(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

std::string Hexa(uint32_t v)
{
    static const char chiffres[] = "0123456789ABCDEF";
    std::string r;
    for (int decalage = v > 0xFFFF ? 20 : 12; decalage >= 0; decalage -= 4)
        r += chiffres[(v >> decalage) & 0xF];
    return r;
}

// ---------------------------------------------------------------------------
// Helpers of the scan

// A stack of plain items, the first `N` kept in place (no allocation for a
// usual request), beyond them on the heap.
template <class T, size_t N>
class Pile {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    Pile() = default;
    Pile(const Pile&) = delete;
    Pile& operator=(const Pile&) = delete;

    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    T* begin() { return donnees_; }
    T* end() { return donnees_ + n_; }
    const T* begin() const { return donnees_; }
    const T* end() const { return donnees_ + n_; }
    T& operator[](size_t i) { return donnees_[i]; }
    const T& operator[](size_t i) const { return donnees_[i]; }
    T& back() { return donnees_[n_ - 1]; }
    const T& back() const { return donnees_[n_ - 1]; }
    void clear() { n_ = 0; }
    void pop_back() { --n_; }
    void push_back(const T& v)
    {
        if (n_ == capacite_)
            Agrandir();
        ::new (static_cast<void*>(donnees_ + n_)) T(v);
        ++n_;
    }

private:
    void Agrandir()
    {
        std::vector<T> plus(capacite_ * 2);
        std::memcpy(static_cast<void*>(plus.data()), static_cast<const void*>(donnees_), n_ * sizeof(T));
        tas_ = std::move(plus);
        donnees_ = tas_.data();
        capacite_ = tas_.size();
    }

    alignas(T) unsigned char place_[N * sizeof(T)];
    std::vector<T> tas_;
    T* donnees_ = reinterpret_cast<T*>(place_);
    size_t capacite_ = N;
    size_t n_ = 0;
};

// Eight bytes of the text as one word (any alignment).
inline uint64_t Mot8(const char* p)
{
    uint64_t m;
    std::memcpy(&m, p, 8);
    return m;
}

inline uint32_t Mot4(const char* p)
{
    uint32_t m;
    std::memcpy(&m, p, 4);
    return m;
}

// From `p`, the first byte before `fin` that may stop the scan of a text,
// a value or a comment: a byte below 0x20, one of 0x80 or above unless
// `hautsPasses` (Latin-1, where each is a character), or one of `a` ..
// `d`; or a byte near `fin`. Sixteen bytes a turn where the
// processor has the instructions for it; the scan byte by byte from there
// says which byte stops it and how.
inline const char* AvantArretPossible(const char* p, const char* fin, bool hautsPasses, char a, char b, char c,
                                      char d)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c), vd = _mm_set1_epi8(d);
    // Below 0x20 compared with the sign (0x80 and above are below zero), or
    // without it (the bytes and 0x20 moved by 0x80 first).
    const __m128i decalage = _mm_set1_epi8(static_cast<char>(hautsPasses ? 0x80 : 0));
    const __m128i seuil = _mm_xor_si128(_mm_set1_epi8(0x20), decalage);
    while (fin - p >= 16) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i bas = _mm_cmplt_epi8(_mm_xor_si128(m, decalage), seuil);
        const __m128i arret = _mm_or_si128(
            _mm_or_si128(bas, _mm_cmpeq_epi8(m, va)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(m, vb), _mm_cmpeq_epi8(m, vc)), _mm_cmpeq_epi8(m, vd)));
        const unsigned masque = static_cast<unsigned>(_mm_movemask_epi8(arret));
        if (masque)
            return p + __builtin_ctz(masque);
        p += 16;
    }
#else
    (void)fin, (void)hautsPasses, (void)a, (void)b, (void)c, (void)d;
#endif
    return p;
}

// ---------------------------------------------------------------------------
// The check

struct Faute {
    std::string Message;
};

class Verificateur {
public:
    Verificateur(std::string_view texte, CodageXml codage)
        : p_(texte.data()), fin_(texte.data() + texte.size()), codage_(codage), utf8_(codage == CodageXml::Utf8),
          latin1_(codage == CodageXml::Latin1),
          classes_(ClassesDe(codage))
    {
    }

    // Throws Faute.
    void Document()
    {
        if (utf8_ && Suit("\xEF\xBB\xBF"))
            p_ += 3;
        debut_ = p_;
        bool racine = false;
        while (p_ < fin_) {
            if (*p_ != '<') {
                Passer<true>(kBlanc);
                if (p_ < fin_ && *p_ != '<') {
                    if (Classe(*p_) & kArretBrut)
                        Caractere();
                    Echouer(racine ? "texte apr\xE8s la fin de l'\xE9l\xE9ment racine"
                                   : "texte avant l'\xE9l\xE9ment racine");
                }
                continue;
            }
            const char suivant = fin_ - p_ >= 2 ? p_[1] : '\0';
            if (suivant == '?')
                Instruction();
            else if (suivant == '!') {
                if (Suit("<!--"))
                    Commentaire();
                else if (Suit("<!DOCTYPE"))
                    throw Faute{"Une requ\xEAte SOAP ne peut pas contenir de DTD"};
                else
                    Echouer("section <! hors de l'\xE9l\xE9ment racine");
            } else if (suivant == '/')
                Echouer("balise de fin hors de tout \xE9l\xE9ment");
            else if (racine)
                Echouer("\xE9l\xE9ment apr\xE8s la fin de l'\xE9l\xE9ment racine");
            else {
                racine = true;
                ElementRacine();
            }
        }
        if (!racine)
            Echouer("aucun \xE9l\xE9ment racine");
    }

private:
    struct Cadre {
        std::string_view Nom;
        size_t Liaisons; // the declarations the element made
    };
    struct Liaison {
        std::string_view Prefixe, Uri;
    };

    uint8_t Classe(char c) const { return classes_[static_cast<unsigned char>(c)]; }

    // Passes the bytes of a class (`dans`), or up to the next byte of one.
    // The scan runs on copies: a byte read may alias any member.
    template <bool dans>
    void Passer(uint8_t classe)
    {
        const char* p = p_;
        const char* const fin = fin_;
        const uint8_t* const classes = classes_.data();
        const auto passe = [&](char c) { return ((classes[static_cast<unsigned char>(c)] & classe) != 0) == dans; };
        while (p < fin && passe(*p))
            ++p;
        p_ = p;
    }

    // Up to the next byte of a text's (kArretTexte) or a value's
    // (kArretValeur) stops, `a` .. `d` being its markup bytes: the bytes
    // where none may stop passed many at a time, then byte by byte.
    // `court`: the next stop is likely near (in a text, whose tags follow
    // one another and whose words have accents), looked for byte by byte
    // first.
    template <char a, char b, char c, char d>
    void PasserJusquA(uint8_t classe, bool court)
    {
        const char* p = p_;
        const char* const fin = fin_;
        if (court)
            for (const char* fin4 = p + std::min<ptrdiff_t>(fin - p, 4); p < fin4; ++p)
                if (Classe(*p) & classe) {
                    p_ = p;
                    return;
                }
        for (;;) {
            p = AvantArretPossible(p, fin, latin1_, a, b, c, d);
            if (p == fin || (Classe(*p) & classe))
                break;
            ++p; // a blank: of the run
            if (fin - p < 16) {
                p_ = p;
                Passer<false>(classe);
                return;
            }
        }
        p_ = p;
    }

    void PasserTexte(bool court) { PasserJusquA<'<', '&', ']', ']'>(kArretTexte, court); }
    void PasserValeur(bool court) { PasserJusquA<'"', '\'', '<', '&'>(kArretValeur, court); }

    // Whether the text goes on with `s` (a literal).
    template <size_t N>
    [[gnu::always_inline]] bool Suit(const char (&s)[N]) const
    {
        if (static_cast<size_t>(fin_ - p_) < N - 1)
            return false;
        for (size_t i = 0; i + 1 < N; ++i)
            if (p_[i] != s[i])
                return false;
        return true;
    }

    [[noreturn]] static void Echouer(const std::string& cause) { throw Faute{"XML mal form\xE9 : " + cause}; }

    // Two names compared byte by byte: names are short, a call to compare
    // them would cost more than the comparison.
    [[gnu::always_inline]] static bool Egaux(std::string_view a, std::string_view b)
    {
        const size_t n = a.size();
        if (n != b.size())
            return false;
        const char* x = a.data();
        const char* y = b.data();
        if (n >= 8) { // eight bytes a turn, the last eight overlapping the turn before
            for (size_t i = 0; i + 8 < n; i += 8)
                if (Mot8(x + i) != Mot8(y + i))
                    return false;
            return Mot8(x + n - 8) == Mot8(y + n - 8);
        }
        if (n >= 4)
            return Mot4(x) == Mot4(y) && Mot4(x + n - 4) == Mot4(y + n - 4);
        for (size_t i = 0; i < n; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    }

    // A piece of the text quoted in a message: Windows-1252, cut short.
    std::string Cite(std::string_view s) const
    {
        const bool coupe = s.size() > 64;
        if (coupe)
            s = s.substr(0, 64);
        std::string r;
        if (utf8_)
            r = platform::utf8ToWindows1252(s);
        else
            for (char c : s)
                r += static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0 ? '?' : c;
        return coupe ? r + "..." : r;
    }

    [[noreturn]] void FinDuTexte(const std::string& dans) const { Echouer("fin du texte dans " + dans); }

    void SauterBlancs()
    {
        Passer<true>(kBlanc);
    }

    // At a character to look at: passes it, or gives its fault.
    void Caractere()
    {
        const auto b = static_cast<unsigned char>(*p_);
        if (b < 0x20)
            Echouer("caract\xE8re interdit U+" + Hexa(b));
        if (b < 0x80) {
            ++p_;
            return;
        }
        // A run of characters that are not ASCII (an accented word) in one
        // go, rather than back through the scan for each.
        const char* p = p_;
        const char* const fin = fin_;
        do
            p += CaractereHaut(p, fin);
        while (p < fin && static_cast<unsigned char>(*p) >= 0x80);
        p_ = p;
    }

    // The character of a byte of 0x80 or above at `p` (before `fin`): its
    // length, or its fault. In Latin-1 any byte is one; in US-ASCII none
    // is; in UTF-8 it starts a sequence that must be one, of a character
    // XML allows.
    size_t CaractereHaut(const char* p, const char* fin) const
    {
        const auto b = static_cast<unsigned char>(*p);
        if (codage_ == CodageXml::Latin1)
            return 1;
        if (codage_ == CodageXml::Ascii)
            Echouer("octet 0x" + Hexa(b).substr(2) + " hors de l'encodage d\xE9" "clar\xE9 (US-ASCII)" + Lieu());
        uint32_t cp = 0;
        const size_t n = SequenceUtf8(p, fin, cp);
        if (n == 0)
            Echouer("s\xE9quence UTF-8 invalide (octet 0x" + Hexa(b).substr(2) + ")" + Lieu());
        if (cp == 0xFFFE || cp == 0xFFFF)
            Echouer("caract\xE8re interdit U+" + Hexa(cp));
        return n;
    }

    // Where the check stands, for a fault about a byte: the tag being read
    // or the element whose content it is.
    std::string Lieu() const
    {
        if (!balise_.empty())
            return " dans la balise de l'\xE9l\xE9ment " + Cite(balise_);
        if (!pile_.empty())
            return " dans l'\xE9l\xE9ment " + Cite(pile_.back().Nom);
        return " hors de l'\xE9l\xE9ment racine";
    }

    // A name and the length of its prefix (0 without one). A qualified
    // name has at most one ':' between two non-empty parts (":a", "a:" and
    // "a:b:c" are faults).
    struct NomLu {
        std::string_view Texte;
        size_t Prefixe = 0;
        std::string_view LePrefixe() const { return Texte.substr(0, Prefixe); }
        std::string_view Local() const { return Prefixe ? Texte.substr(Prefixe + 1) : Texte; }
    };

    struct Attribut {
        NomLu Nom;
        std::string_view Valeur;
    };

    NomLu LireNom(const char* dans)
    {
        const char* const debut = p_;
        if (p_ == fin_ || !(Classe(*p_) & kDebutNom))
            Echouer(std::string("nom attendu dans ") + dans);
        const char* p = p_;
        const char* const fin = fin_;
        const uint8_t* const classes = classes_.data();
        const char* deuxPoints = nullptr; // the first ':'
        unsigned nDeuxPoints = 0;
        bool nonAscii = false;
#if defined(__SSE2__)
        // Sixteen bytes a turn: which are of a name (signed, 0x80 and above
        // are below zero), which are ':', which are not ASCII.
        const __m128i minuscules = _mm_set1_epi8(0x20), zero = _mm_setzero_si128();
        while (fin - p >= 16) {
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i bas = _mm_or_si128(m, minuscules);
            const __m128i lettre =
                _mm_and_si128(_mm_cmpgt_epi8(bas, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(bas, _mm_set1_epi8('z' + 1)));
            const __m128i chiffre =
                _mm_and_si128(_mm_cmpgt_epi8(m, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(m, _mm_set1_epi8('9' + 1)));
            const __m128i dp = _mm_cmpeq_epi8(m, _mm_set1_epi8(':'));
            const __m128i haut = _mm_cmplt_epi8(m, zero);
            const __m128i signes = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(m, _mm_set1_epi8('_')),
                                                             _mm_cmpeq_epi8(m, _mm_set1_epi8('.'))),
                                                _mm_cmpeq_epi8(m, _mm_set1_epi8('-')));
            const __m128i nom = _mm_or_si128(_mm_or_si128(lettre, chiffre), _mm_or_si128(_mm_or_si128(dp, haut), signes));
            const unsigned horsNom = ~static_cast<unsigned>(_mm_movemask_epi8(nom)) & 0xFFFFu;
            const unsigned n = horsNom ? static_cast<unsigned>(__builtin_ctz(horsNom)) : 16;
            const unsigned garde = (1u << n) - 1;
            if (const unsigned d = static_cast<unsigned>(_mm_movemask_epi8(dp)) & garde) {
                if (!deuxPoints)
                    deuxPoints = p + __builtin_ctz(d);
                nDeuxPoints += (d & (d - 1)) ? 2 : 1; // one, or more
            }
            nonAscii = nonAscii || (static_cast<unsigned>(_mm_movemask_epi8(haut)) & garde) != 0;
            p += n;
            if (horsNom)
                break;
        }
#endif
        for (uint8_t c; p < fin && ((c = classes[static_cast<unsigned char>(*p)]) & kNom); ++p) {
            if (c & kDeuxPoints) {
                if (!deuxPoints)
                    deuxPoints = p;
                ++nDeuxPoints;
            }
            nonAscii = nonAscii || (c & kNonAscii);
        }
        p_ = p;
        if (nonAscii && codage_ != CodageXml::Latin1)
            for (const char* c = debut; c < p;)
                c += static_cast<unsigned char>(*c) < 0x80 ? 1 : CaractereHaut(c, p);
        const std::string_view texte(debut, static_cast<size_t>(p - debut));
        if (!deuxPoints)
            return {texte, 0};
        // One ':' between two non-empty parts.
        if (nDeuxPoints > 1 || deuxPoints == debut || deuxPoints + 1 == p)
            Echouer("nom qualifi\xE9 mal form\xE9 : " + Cite(texte));
        return {texte, static_cast<size_t>(deuxPoints - debut)};
    }

    // At '&': a character reference or one of the five predefined entities.
    void Reference()
    {
        const char* debut = p_++;
        const auto cite = [&] { return Cite(std::string_view(debut, static_cast<size_t>(p_ - debut))); };
        // A reference that is not one, quoted up to its ';' when near.
        const auto citeMalFormee = [&] {
            const std::string_view suite(debut, std::min<size_t>(static_cast<size_t>(fin_ - debut), 16));
            const size_t pointVirgule = suite.find(';');
            return pointVirgule == std::string_view::npos ? cite() : Cite(suite.substr(0, pointVirgule + 1));
        };
        if (p_ < fin_ && *p_ == '#') {
            ++p_;
            const bool hexa = p_ < fin_ && *p_ == 'x';
            if (hexa)
                ++p_;
            uint32_t code = 0;
            size_t chiffres = 0;
            for (; p_ < fin_; ++p_, ++chiffres) {
                const char c = *p_;
                uint32_t v;
                if (c >= '0' && c <= '9')
                    v = static_cast<uint32_t>(c - '0');
                else if (hexa && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                    v = static_cast<uint32_t>((c | 0x20) - 'a' + 10);
                else
                    break;
                code = std::min<uint32_t>(code * (hexa ? 16 : 10) + v, 0x110000); // never overflows
            }
            if (chiffres == 0 || p_ == fin_ || *p_ != ';')
                Echouer("r\xE9" "f\xE9rence de caract\xE8re mal form\xE9" "e : " + citeMalFormee());
            ++p_;
            if (!EstCaractereXml(code))
                Echouer("r\xE9" "f\xE9rence \xE0 un caract\xE8re interdit : " + cite());
            return;
        }
        if (p_ == fin_ || !(Classe(*p_) & kDebutNom))
            Echouer("caract\xE8re & hors d'une r\xE9" "f\xE9rence (\xE0 \xE9" "crire &amp;)");
        const char* nom = p_;
        Passer<true>(kNom);
        if (p_ == fin_ || *p_ != ';')
            Echouer("r\xE9" "f\xE9rence mal form\xE9" "e : " + citeMalFormee());
        const std::string_view n(nom, static_cast<size_t>(p_ - nom));
        ++p_;
        if (n != "amp" && n != "lt" && n != "gt" && n != "quot" && n != "apos")
            Echouer("entit\xE9 non d\xE9" "finie : " + cite());
    }

    // The character data of the element on top, up to the next markup.
    void Texte()
    {
        for (;;) {
            PasserTexte(true);
            if (p_ == fin_)
                FinDuTexte("l'\xE9l\xE9ment " + Cite(pile_.back().Nom));
            switch (*p_) {
            case '<':
                return;
            case '&':
                Reference();
                break;
            case ']':
                if (Suit("]]>"))
                    Echouer("]]> hors d'une section CDATA");
                ++p_;
                break;
            default:
                Caractere();
            }
        }
    }

    // The text of a comment, an instruction or a section up to `terminaison`.
    template <size_t N>
    void Brut(const char (&terminaison)[N], const char* dans)
    {
        const char t = terminaison[0];
        for (;;) {
            // Up to the terminator's first byte or a character to look at.
            p_ = AvantArretPossible(p_, fin_, latin1_, t, t, t, t);
            while (p_ < fin_ && *p_ != t && !(Classe(*p_) & kArretBrut))
                ++p_;
            if (p_ == fin_)
                FinDuTexte(dans);
            if (*p_ != terminaison[0])
                Caractere();
            else if (Suit(terminaison)) {
                p_ += N - 1;
                return;
            } else
                ++p_;
        }
    }

    void Commentaire()
    {
        p_ += 4; // "<!--"
        Brut("--", "un commentaire");
        if (p_ == fin_ || *p_ != '>')
            Echouer("-- dans un commentaire");
        ++p_;
    }

    // A processing instruction, or the XML declaration: named "xml" (in
    // any case, a reserved name), only at the very start of the text.
    void Instruction()
    {
        const char* const debut = p_;
        p_ += 2; // "<?"
        if (p_ == fin_ || !(Classe(*p_) & kDebutNom))
            Echouer("nom attendu dans une instruction de traitement");
        const char* const nom = p_;
        Passer<true>(kNom);
        if (p_ - nom == 3 && (nom[0] | 0x20) == 'x' && (nom[1] | 0x20) == 'm' && (nom[2] | 0x20) == 'l') {
            if (std::string_view(nom, 3) != "xml")
                Echouer("nom d'instruction de traitement r\xE9serv\xE9 : " + Cite(std::string_view(nom, 3)));
            if (debut != debut_)
                Echouer("d\xE9" "claration XML ailleurs qu'au d\xE9" "but du texte");
            Declaration();
            return;
        }
        if (Suit("?>")) {
            p_ += 2;
            return;
        }
        if (p_ == fin_ || !(Classe(*p_) & kBlanc))
            Echouer("instruction de traitement mal form\xE9" "e");
        Brut("?>", "une instruction de traitement");
    }

    // The XML declaration after its name, up to its end: the version, then
    // the encoding's name and standalone, each but the version optional, in
    // that order, each after a blank. A version 1.x document is read as
    // XML 1.0 reads it; any other version, or none, is not XML 1.0.
    void Declaration()
    {
        static constexpr const char* malFormee = "d\xE9" "claration XML mal form\xE9" "e";
        // ' nom="valeur"' (or in single quotes) next: its value; nothing
        // (and nothing passed) when that name does not follow a blank.
        // The scan runs on copies of the bounds (a byte read may alias any
        // member); the blanks of a declaration are few, passed one by one.
        const auto pseudoAttribut = [&](std::string_view nom) -> std::optional<std::string_view> {
            const char* p = p_;
            const char* const fin = fin_;
            const auto blancs = [&] {
                const char* const avant = p;
                while (p < fin && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                    ++p;
                return p != avant;
            };
            if (!blancs() || static_cast<size_t>(fin - p) < nom.size() || std::memcmp(p, nom.data(), nom.size()) != 0)
                return std::nullopt;
            p += nom.size();
            blancs();
            if (p == fin || *p != '=')
                Echouer(malFormee);
            ++p;
            blancs();
            if (p == fin || (*p != '"' && *p != '\''))
                Echouer(malFormee);
            const char guillemet = *p++;
            const char* const debut = p;
            while (p < fin && *p != guillemet && *p != '?' && *p != '<')
                ++p;
            if (p == fin || *p != guillemet)
                Echouer(malFormee);
            p_ = p + 1;
            return std::string_view(debut, static_cast<size_t>(p - debut));
        };
        const auto chiffres = [](std::string_view v) {
            return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        const std::optional<std::string_view> version = pseudoAttribut("version");
        if (!version)
            Echouer("d\xE9" "claration XML sans version");
        if (!version->starts_with("1.") || !chiffres(version->substr(2)))
            Echouer("version XML non prise en charge : " + Cite(*version));
        if (const std::optional<std::string_view> encodage = pseudoAttribut("encoding")) {
            const auto lettre = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
            if (encodage->empty() || !lettre(encodage->front()) ||
                !std::all_of(encodage->begin(), encodage->end(), [&](char c) {
                    return lettre(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
                }))
                Echouer("nom d'encodage mal form\xE9 : " + Cite(*encodage));
        }
        if (const std::optional<std::string_view> autonome = pseudoAttribut("standalone"))
            if (*autonome != "yes" && *autonome != "no")
                Echouer(malFormee);
        SauterBlancs();
        if (!Suit("?>"))
            Echouer(malFormee);
        p_ += 2;
    }

    // The root element, whole.
    void ElementRacine()
    {
        if (OuvrirElement())
            return;
        while (!pile_.empty()) {
            Texte();
            // At '<': what follows it says what the markup is.
            const char suivant = fin_ - p_ >= 2 ? p_[1] : '\0';
            if (suivant == '/')
                FermerElement();
            else if (suivant == '?')
                Instruction();
            else if (suivant != '!')
                OuvrirElement();
            else if (Suit("<!--"))
                Commentaire();
            else if (Suit("<![CDATA[")) {
                p_ += 9;
                Brut("]]>", "une section CDATA");
            } else if (Suit("<!DOCTYPE"))
                throw Faute{"Une requ\xEAte SOAP ne peut pas contenir de DTD"};
            else
                Echouer("section <! inconnue dans l'\xE9l\xE9ment " + Cite(pile_.back().Nom));
        }
    }

    // At '<' of a start tag: reads it, checks its names, and pushes the
    // element unless it is empty ("<a/>"); true for an empty element.
    bool OuvrirElement()
    {
        ++p_;
        const NomLu element = LireNom("une balise");
        const std::string_view nom = element.Texte;
        balise_ = nom;
        attributs_.clear();
        bool vide = false;
        for (;;) {
            const char* avant = p_;
            SauterBlancs();
            if (p_ == fin_)
                FinDuTexte("la balise de l'\xE9l\xE9ment " + Cite(nom));
            if (*p_ == '>') {
                ++p_;
                break;
            }
            if (*p_ == '/') {
                if (!Suit("/>"))
                    Echouer("balise de l'\xE9l\xE9ment " + Cite(nom) + " mal form\xE9" "e");
                p_ += 2;
                vide = true;
                break;
            }
            if (p_ == avant)
                Echouer("attributs non s\xE9par\xE9s dans la balise de l'\xE9l\xE9ment " + Cite(nom));
            const NomLu lu = LireNom("une balise");
            const std::string_view attribut = lu.Texte;
            SauterBlancs();
            if (p_ == fin_ || *p_ != '=')
                Echouer("attribut " + Cite(attribut) + " sans valeur");
            ++p_;
            SauterBlancs();
            if (p_ == fin_ || (*p_ != '"' && *p_ != '\''))
                Echouer("valeur de l'attribut " + Cite(attribut) + " sans guillemets");
            const char guillemet = *p_++;
            const char* valeur = p_;
            Valeur(guillemet, attribut);
            attributs_.push_back({lu, std::string_view(valeur, static_cast<size_t>(p_ - valeur))});
            ++p_;
        }
        balise_ = {};
        VerifierNoms(element);
        if (vide)
            RetirerLiaisons(liaisonsElement_);
        else
            pile_.push_back({nom, liaisonsElement_});
        return vide;
    }

    // An attribute's value up to its closing quote.
    void Valeur(char guillemet, std::string_view attribut)
    {
        for (;;) {
            PasserValeur(false);
            if (p_ == fin_)
                FinDuTexte("la valeur de l'attribut " + Cite(attribut));
            const char c = *p_;
            if (c == guillemet)
                return;
            if (c == '"' || c == '\'')
                ++p_;
            else if (c == '<')
                Echouer("caract\xE8re < dans la valeur de l'attribut " + Cite(attribut));
            else if (c == '&')
                Reference();
            else
                Caractere();
        }
    }

    void FermerElement()
    {
        p_ += 2;
        // The usual end tag, of the element on top, is passed without
        // reading its name as a name.
        const std::string_view ouvert = pile_.back().Nom;
        std::string_view nom;
        const bool usuelle = static_cast<size_t>(fin_ - p_) > ouvert.size() &&
                             Egaux(std::string_view(p_, ouvert.size()), ouvert) && !(Classe(p_[ouvert.size()]) & kNom);
        if (usuelle) {
            nom = std::string_view(p_, ouvert.size());
            p_ += ouvert.size();
        } else
            nom = LireNom("une balise de fin").Texte;
        SauterBlancs();
        if (p_ == fin_ || *p_ != '>')
            Echouer("balise de fin de l'\xE9l\xE9ment " + Cite(nom) + " mal form\xE9" "e");
        ++p_;
        if (!usuelle && !Egaux(nom, ouvert))
            Echouer("balise de fin </" + Cite(nom) + "> dans l'\xE9l\xE9ment " + Cite(pile_.back().Nom));
        RetirerLiaisons(pile_.back().Liaisons);
        pile_.pop_back();
    }

    // ----- names and namespaces

    // The namespace bound to a prefix in scope.
    std::optional<std::string_view> Uri(std::string_view prefixe) const
    {
        if (Egaux(prefixe, "xml"))
            return kNamespaceXml;
        if (!indexActif_) {
            for (size_t i = liaisons_.size(); i-- > 0;)
                if (Egaux(liaisons_[i].Prefixe, prefixe))
                    return liaisons_[i].Uri;
            return std::nullopt;
        }
        const auto i = index_.find(prefixe);
        if (i == index_.end() || i->second.empty())
            return std::nullopt;
        return i->second.back();
    }

    // Up to this many declarations in scope, a prefix is looked for among
    // them; beyond, through an index (a body of many declarations costs no
    // more than one of few).
    static constexpr size_t kLiaisonsSansIndex = 8;

    void Lier(std::string_view prefixe, std::string_view uri)
    {
        liaisons_.push_back({prefixe, uri});
        if (!indexActif_ && liaisons_.size() > kLiaisonsSansIndex) {
            indexActif_ = true;
            for (const Liaison& l : liaisons_)
                index_[l.Prefixe].push_back(l.Uri);
        } else if (indexActif_)
            index_[prefixe].push_back(uri);
    }

    void RetirerLiaisons(size_t n)
    {
        for (; n > 0; --n) {
            if (indexActif_)
                index_[liaisons_.back().Prefixe].pop_back();
            liaisons_.pop_back();
        }
    }

    // An attribute's namespace and local name, ordered as a pair.
    struct Qualifie {
        std::string_view Uri, Local;
        auto operator<=>(const Qualifie&) const = default;
    };

    static bool Egaux(const Qualifie& a, const Qualifie& b)
    {
        return Egaux(a.Local, b.Local) && Egaux(a.Uri, b.Uri);
    }

    // The first key of `cles` found twice, if any: compared two by two when
    // they are few, sorted else.
    template <class Cle, size_t N>
    static std::optional<Cle> Doublon(Pile<Cle, N>& cles)
    {
        if (cles.size() <= 8) {
            for (size_t i = 0; i < cles.size(); ++i)
                for (size_t j = i + 1; j < cles.size(); ++j)
                    if (Egaux(cles[i], cles[j]))
                        return cles[i];
            return std::nullopt;
        }
        std::sort(cles.begin(), cles.end());
        const auto d = std::adjacent_find(cles.begin(), cles.end());
        if (d == cles.end())
            return std::nullopt;
        return *d;
    }

    // The first attribute name of the start tag found twice, if any.
    std::optional<std::string_view> NomEnDouble()
    {
        if (attributs_.size() <= 8) { // as Doublon does, without a copy
            for (size_t i = 0; i < attributs_.size(); ++i)
                for (size_t j = i + 1; j < attributs_.size(); ++j)
                    if (Egaux(attributs_[i].Nom.Texte, attributs_[j].Nom.Texte))
                        return attributs_[i].Nom.Texte;
            return std::nullopt;
        }
        noms_.clear();
        for (const Attribut& a : attributs_)
            noms_.push_back(a.Nom.Texte);
        return Doublon(noms_);
    }

    // A declaration of `prefixe` (empty: the default namespace) for `uri`:
    // a prefix is bound to a name, never undone (XML 1.0); "xml" to its
    // own namespace alone, and only "xml" to it; "xmlns" never declared,
    // its namespace bound to nothing.
    void VerifierDeclaration(std::string_view prefixe, std::string_view uri) const
    {
        // The declaration as the messages quote it, written only for one.
        const auto declaration = [&] { return prefixe.empty() ? std::string("xmlns") : "xmlns:" + Cite(prefixe); };
        if (!prefixe.empty() && uri.empty())
            Echouer("espace de noms vide pour le pr\xE9" "fixe " + Cite(prefixe) + " (" + declaration() + "=\"\")");
        if (Egaux(prefixe, "xmlns"))
            Echouer("le pr\xE9" "fixe xmlns ne peut pas \xEAtre d\xE9" "clar\xE9");
        if (Egaux(prefixe, "xml") != Egaux(uri, kNamespaceXml))
            Echouer(Egaux(prefixe, "xml") ? "le pr\xE9" "fixe xml li\xE9 \xE0 un autre espace de noms que " +
                                                std::string(kNamespaceXml)
                                          : "l'espace de noms " + std::string(kNamespaceXml) +
                                                " li\xE9 \xE0 un autre pr\xE9" "fixe que xml (" + declaration() + ")");
        if (Egaux(uri, kNamespaceXmlns))
            Echouer("l'espace de noms " + std::string(kNamespaceXmlns) + " li\xE9 \xE0 un pr\xE9" "fixe (" +
                    declaration() + ")");
    }

    static bool EstDeclaration(const NomLu& n) { return n.Prefixe == 5 && Egaux(n.Texte.substr(0, 5), "xmlns"); }

    // The names of the start tag just read: attributes once each, the
    // element's declarations made, every prefix declared.
    void VerifierNoms(const NomLu& element)
    {
        liaisonsElement_ = 0;
        bool qualifies = false;
        if (!attributs_.empty()) {
            if (attributs_.size() > 1) {
                if (const auto d = NomEnDouble())
                    Echouer("attribut en double dans l'\xE9l\xE9ment " + Cite(element.Texte) + " : " + Cite(*d));
            }
            // Undone by the caller for an empty element, by its end tag
            // else; a fault ends the check, whatever is left bound.
            for (const Attribut& a : attributs_) {
                if (EstDeclaration(a.Nom)) {
                    VerifierDeclaration(a.Nom.Local(), a.Valeur);
                    Lier(a.Nom.Local(), a.Valeur);
                    ++liaisonsElement_;
                } else {
                    if (Egaux(a.Nom.Texte, "xmlns"))
                        VerifierDeclaration({}, a.Valeur);
                    qualifies = qualifies || a.Nom.Prefixe != 0;
                }
            }
        }
        if (element.Prefixe && !Uri(element.LePrefixe()))
            Echouer("pr\xE9" "fixe non d\xE9" "clar\xE9 : " + Cite(element.LePrefixe()) + " (\xE9l\xE9ment " +
                    Cite(element.Texte) + ")");
        if (!qualifies)
            return;
        qualifies_.clear();
        for (const Attribut& a : attributs_) {
            if (!a.Nom.Prefixe || EstDeclaration(a.Nom))
                continue;
            const std::optional<std::string_view> uri = Uri(a.Nom.LePrefixe());
            if (!uri)
                Echouer("pr\xE9" "fixe non d\xE9" "clar\xE9 : " + Cite(a.Nom.LePrefixe()) + " (attribut " +
                        Cite(a.Nom.Texte) + ")");
            qualifies_.push_back({*uri, a.Nom.Local()});
        }
        if (qualifies_.size() > 1)
            if (const auto d = Doublon(qualifies_))
                Echouer("attribut en double dans l'\xE9l\xE9ment " + Cite(element.Texte) + " : " + Cite(d->Local) +
                        " deux fois dans l'espace de noms " + Cite(d->Uri));
    }

    const char* p_;
    const char* const fin_;
    const CodageXml codage_;
    const bool utf8_;
    const bool latin1_;
    const char* debut_ = nullptr; // after the byte order mark: where the XML declaration may stand
    std::string_view balise_;      // the name of the start tag being read
    const std::array<uint8_t, 256>& classes_;
    Pile<Cadre, 16> pile_;
    Pile<Attribut, 8> attributs_; // of the start tag being read
    Pile<std::string_view, 8> noms_;
    Pile<Qualifie, 8> qualifies_;
    size_t liaisonsElement_ = 0;
    Pile<Liaison, 16> liaisons_; // in scope, innermost last
    bool indexActif_ = false;
    std::unordered_map<std::string_view, std::vector<std::string_view>> index_;
};

} // namespace xmlbienforme

std::optional<std::string> FauteXmlMalForme(std::string_view texte, CodageXml codage)
{
    try {
        xmlbienforme::Verificateur(texte, codage).Document();
    } catch (const xmlbienforme::Faute& f) {
        return f.Message;
    }
    return std::nullopt;
}
