#include "webservice/Soap.h"

#include "platform/CodePage.h"
#include "webservice/XmlBienForme.h"

#include <pugixml.hpp>

#include <iconv.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>

namespace {

// ---------------------------------------------------------------------------
// Messages of the run time (Windows-1252)

[[noreturn]] void FauteClient(const std::string& message) { throw EFauteSoap(CodeFauteSoap::Client, message); }

// ---------------------------------------------------------------------------
// Namespaces

constexpr std::string_view kSoap12Enveloppe = "http://www.w3.org/2003/05/soap-envelope";

bool EstNamespaceXsi(std::string_view uri)
{
    return uri == NamespaceXsi || uri == "http://www.w3.org/1999/XMLSchema-instance" ||
           uri == "http://www.w3.org/2000/10/XMLSchema-instance";
}

bool EstNamespaceXsd(std::string_view uri)
{
    return uri == NamespaceXsd || uri == "http://www.w3.org/1999/XMLSchema" ||
           uri == "http://www.w3.org/2000/10/XMLSchema";
}

struct NomQualifie {
    std::string_view Prefixe;
    std::string_view Local;
};

NomQualifie Decouper(std::string_view nom)
{
    auto p = nom.find(':');
    if (p == std::string_view::npos)
        return {{}, nom};
    return {nom.substr(0, p), nom.substr(p + 1)};
}

// The namespace URI bound to `prefixe` in the scope of `n` (the default
// namespace for an empty prefix). `lie` tells whether a binding was found.
std::string_view UriDuPrefixe(pugi::xml_node n, std::string_view prefixe, bool& lie)
{
    if (prefixe == "xml") {
        lie = true;
        return "http://www.w3.org/XML/1998/namespace";
    }
    // The declaration's name, "xmlns" or "xmlns:" and the prefix: on the
    // stack for a usual prefix.
    char place[64];
    std::string nomLong;
    const char* attr = "xmlns";
    if (!prefixe.empty()) {
        if (prefixe.size() + 7 <= sizeof place) {
            std::memcpy(place, "xmlns:", 6);
            std::memcpy(place + 6, prefixe.data(), prefixe.size());
            place[6 + prefixe.size()] = '\0';
            attr = place;
        } else {
            nomLong = "xmlns:" + std::string(prefixe);
            attr = nomLong.c_str();
        }
    }
    for (; n; n = n.parent()) {
        if (n.type() != pugi::node_element)
            continue;
        if (auto a = n.attribute(attr)) {
            lie = true;
            return a.value();
        }
    }
    lie = false;
    return {};
}

// Namespace URI and local name of an element. Raises a client fault for an
// undeclared prefix.
std::pair<std::string_view, std::string_view> NomElement(pugi::xml_node n)
{
    NomQualifie q = Decouper(n.name());
    bool lie = false;
    std::string_view uri = UriDuPrefixe(n, q.Prefixe, lie);
    if (!lie && !q.Prefixe.empty())
        FauteClient("Pr\xE9" "fixe non d\xE9" "clar\xE9" " : " + std::string(q.Prefixe));
    return {uri, q.Local};
}

// The attribute of `n` with this namespace test and local name.
template <class Test>
pugi::xml_attribute AttributQualifie(pugi::xml_node n, Test estNamespace, std::string_view local)
{
    for (pugi::xml_attribute a : n.attributes()) {
        NomQualifie q = Decouper(a.name());
        if (q.Prefixe.empty() || q.Prefixe == "xmlns" || q.Local != local)
            continue;
        bool lie = false;
        std::string_view uri = UriDuPrefixe(n, q.Prefixe, lie);
        if (lie && estNamespace(uri))
            return a;
    }
    return {};
}

// ---------------------------------------------------------------------------
// Text conversions

// UTF-8 (as pugixml hands texts out) -> Windows-1252, handed to `ecrire`
// in pieces (a run of ASCII in one piece, else a byte at a time); never
// more bytes out than in, so that the text can be written over itself.
// Refuses malformed UTF-8 and characters that Windows-1252 cannot hold.
template <class Ecrire>
void ConvertirUtf8En1252(std::string_view s, const std::string& contexte, Ecrire&& ecrire)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t n;
        if (b < 0x80) {
            // A run of ASCII goes over as it is, in one piece.
            size_t fin = i + 1;
            while (fin < s.size() && static_cast<unsigned char>(s[fin]) < 0x80)
                ++fin;
            ecrire(s.substr(i, fin - i));
            i = fin;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            n = 4;
        } else {
            FauteClient("Texte UTF-8 mal form\xE9 dans " + contexte);
        }
        if (i + n > s.size())
            FauteClient("Texte UTF-8 mal form\xE9 dans " + contexte);
        for (size_t k = 1; k < n; ++k) {
            unsigned char c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                FauteClient("Texte UTF-8 mal form\xE9 dans " + contexte);
            cp = (cp << 6) | (c & 0x3F);
        }
        static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            FauteClient("Texte UTF-8 mal form\xE9 dans " + contexte);
        int octet = cp <= 0xFFFF ? platform::unicodeToWindows1252(static_cast<char16_t>(cp)) : -1;
        if (octet < 0)
            FauteClient(Format("Caract\xE8re U+%.4x impossible \xE0 repr\xE9senter dans %s",
                               {static_cast<unsigned>(cp), contexte}));
        const char c = static_cast<char>(octet);
        ecrire(std::string_view(&c, 1));
        i += n;
    }
}

// ISO-8859-1 -> Windows-1252, handed to `ecrire` whole: the two agree on
// every byte but the C1 controls 0x80..0x9F, of which Windows-1252 holds
// only the five it leaves undefined (as themselves); any other is refused
// as the conversion from UTF-8 refuses it.
template <class Ecrire>
void ConvertirLatin1En1252(std::string_view s, const std::string& contexte, Ecrire&& ecrire)
{
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0 && platform::unicodeToWindows1252(b) < 0)
            FauteClient(Format("Caract\xE8re U+%.4x impossible \xE0 repr\xE9senter dans %s",
                               {static_cast<unsigned>(b), contexte}));
    }
    ecrire(s);
}

// The same written at the end of `out`.
void AjouterUtf8En1252(std::string& out, std::string_view s, const std::string& contexte)
{
    ConvertirUtf8En1252(s, contexte, [&out](std::string_view morceau) { out.append(morceau); });
}

std::string Utf8Vers1252(std::string_view s, const std::string& contexte)
{
    std::string out;
    out.reserve(s.size());
    AjouterUtf8En1252(out, s, contexte);
    return out;
}

bool EstBlancXml(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view SansBlancsXml(std::string_view s)
{
    while (!s.empty() && EstBlancXml(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && EstBlancXml(s.back()))
        s.remove_suffix(1);
    return s;
}

// The value of xsi:nil (or xsi:null) that makes an element nil.
bool ValeurNil(std::string_view valeur)
{
    const std::string_view v = SansBlancsXml(valeur);
    return v == "true" || v == "1";
}

std::string MinusculesAscii(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// ---------------------------------------------------------------------------
// Reading the envelope

// How the bytes of a body stand for its characters, as the service reads
// them (UTF-16 and UTF-32 are written in UTF-8 first).
enum class EncodageCorps { Utf8, Latin1, Ascii, Windows1252 };

// The encoding of a name given by an XML declaration or a charset (lower
// case; none: UTF-8), or nothing for one the service does not read. Each
// encoding goes by many names (those of the IANA registry and the
// system's converters): they are compared without case and without the
// '-', '_', '.' and ':' that their spellings put in or leave out
// ("ISO8859-1", "latin-1", "ANSI_X3.4-1968").
std::optional<EncodageCorps> EncodageNomme(std::string_view nom)
{
    // The names nearly every body gives, as they come.
    if (nom.empty() || nom == "utf-8")
        return EncodageCorps::Utf8;
    if (nom == "iso-8859-1")
        return EncodageCorps::Latin1;
    std::string n;
    n.reserve(nom.size());
    for (const char c : nom)
        if (c != '-' && c != '_' && c != '.' && c != ':')
            n += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    using enum EncodageCorps;
    static constexpr std::pair<std::string_view, EncodageCorps> noms[] = {
        {"utf8", Utf8},          {"csutf8", Utf8},       {"unicode11utf8", Utf8},
        {"iso88591", Latin1},    {"iso885911987", Latin1}, {"latin1", Latin1},
        {"l1", Latin1},          {"isoir100", Latin1},   {"ibm819", Latin1},
        {"cp819", Latin1},       {"csisolatin1", Latin1}, {"88591", Latin1},
        {"usascii", Ascii},      {"ascii", Ascii},       {"ansix341968", Ascii},
        {"ansix341986", Ascii},  {"iso646us", Ascii},    {"iso646irv1991", Ascii},
        {"isoir6", Ascii},       {"us", Ascii},          {"ibm367", Ascii},
        {"cp367", Ascii},        {"csascii", Ascii},     {"windows1252", Windows1252},
        {"cp1252", Windows1252}, {"cswindows1252", Windows1252}, {"mswindows1252", Windows1252},
        {"xcp1252", Windows1252},
    };
    for (const auto& [alias, encodage] : noms)
        if (n == alias)
            return encodage;
    return std::nullopt;
}

// Whether the system's converters read each byte below 0x80 of the
// encoding `nom` as that ASCII character (ISO-8859-2, KOI8-R ... but
// not UTF-16, UTF-7 nor EBCDIC): a body made of such bytes alone
// then reads the same in it as in US-ASCII. False for a name they do not
// know.
bool EcritAsciiCommeAscii(const std::string& nom)
{
    // A name, not the converters' options ("//TRANSLIT").
    if (nom.empty() || nom.size() > 64 || nom.find_first_of("/, ") != std::string::npos)
        return false;
    const iconv_t conversion = ::iconv_open("UTF-8", nom.c_str());
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return false;
    char ascii[128];
    for (int i = 0; i < 128; ++i)
        ascii[i] = static_cast<char>(i);
    char sortie[4 * sizeof ascii];
    char* entree = ascii;
    std::size_t restant = sizeof ascii;
    char* ecrit = sortie;
    std::size_t place = sizeof sortie;
    const bool converti = ::iconv(conversion, &entree, &restant, &ecrit, &place) != static_cast<std::size_t>(-1) &&
                          ::iconv(conversion, nullptr, nullptr, &ecrit, &place) != static_cast<std::size_t>(-1);
    ::iconv_close(conversion);
    return converti && restant == 0 && std::string_view(sortie, static_cast<std::size_t>(ecrit - sortie)) ==
                                            std::string_view(ascii, sizeof ascii);
}

// How the well-formedness check reads a body in this encoding: every byte
// of Windows-1252 is a character, as every byte of Latin-1.
CodageXml CodageVerifie(EncodageCorps e)
{
    return e == EncodageCorps::Utf8 ? CodageXml::Utf8 : e == EncodageCorps::Ascii ? CodageXml::Ascii : CodageXml::Latin1;
}

// The encoding named by the XML declaration, lower case ("" when none).
std::string EncodageDeclare(std::string_view corps)
{
    if (corps.substr(0, 5) != "<?xml")
        return {};
    auto fin = corps.find("?>");
    if (fin == std::string_view::npos || fin > 512)
        return {};
    std::string_view decl = corps.substr(0, fin);
    auto p = decl.find("encoding");
    if (p == std::string_view::npos)
        return {};
    p += 8;
    while (p < decl.size() && (EstBlancXml(decl[p]) || decl[p] == '='))
        ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\''))
        return {};
    char q = decl[p++];
    auto e = decl.find(q, p);
    if (e == std::string_view::npos)
        return {};
    return MinusculesAscii(decl.substr(p, e - p));
}

// `verifie`: the body's encoding, the body known to be well-formed XML in
// it; nothing: to find from its declaration and to check.
std::optional<RequeteSoap> LireEnFlux(const TableOperationsSoap& table, std::string_view action,
                                      std::string_view corps, std::string* proprietaire,
                                      std::optional<EncodageCorps> verifie);

// A code point written in UTF-8 at the end of `out`.
void AjouterCaractereUtf8(std::string& out, uint32_t cp)
{
    const auto octet = [](uint32_t v) { return static_cast<char>(v); };
    if (cp < 0x80) {
        out += octet(cp);
    } else if (cp < 0x800) {
        out += octet(0xC0 | (cp >> 6));
        out += octet(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += octet(0xE0 | (cp >> 12));
        out += octet(0x80 | ((cp >> 6) & 0x3F));
        out += octet(0x80 | (cp & 0x3F));
    } else {
        out += octet(0xF0 | (cp >> 18));
        out += octet(0x80 | ((cp >> 12) & 0x3F));
        out += octet(0x80 | ((cp >> 6) & 0x3F));
        out += octet(0x80 | (cp & 0x3F));
    }
}

// A body in UTF-16 or UTF-32 (units of `taille` bytes, in the order its
// byte order mark, or its first character, tells) in UTF-8, the mark
// (`marque`: there is one) left out. A unit cut short, a
// surrogate out of its pair and a code point beyond U+10FFFF are client
// faults: the parser would drop them without a word. The UTF-8 is written
// over the body as long as it does not overtake what is still to read
// (always in UTF-32, and in UTF-16 for characters below U+0800, one of two
// bytes each at most), so that a large text costs no second copy; past
// that, the rest goes into a text of its own.
std::string Utf8DepuisUnicode(std::string&& corps, size_t taille, bool grosBoutiste, bool marque)
{
    const std::string malForme = std::string("Texte ") + (taille == 2 ? "UTF-16" : "UTF-32") + " mal form\xE9";
    if (corps.size() % taille != 0)
        FauteClient(malForme);
    const auto unite = [&](size_t i) {
        uint32_t v = 0;
        for (size_t k = 0; k < taille; ++k)
            v = (v << 8) | static_cast<unsigned char>(corps[i + (grosBoutiste ? k : taille - 1 - k)]);
        return v;
    };
    size_t ecrits = 0; // over the body
    std::string suite; // once written apart
    bool apart = false;
    std::string caractere;
    for (size_t i = marque ? taille : 0; i < corps.size(); i += taille) {
        uint32_t cp = unite(i);
        if (taille == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 2 < corps.size()) {
            const uint32_t bas = unite(i + 2);
            if (bas >= 0xDC00 && bas <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (bas - 0xDC00);
                i += 2;
            }
        }
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            FauteClient(malForme);
        caractere.clear();
        AjouterCaractereUtf8(caractere, cp);
        if (!apart && ecrits + caractere.size() > i + taille) {
            apart = true;
            suite.reserve(ecrits + (corps.size() - i) * 3 / 2);
            suite.assign(corps, 0, ecrits);
        }
        if (apart)
            suite += caractere;
        else {
            std::memcpy(corps.data() + ecrits, caractere.data(), caractere.size());
            ecrits += caractere.size();
        }
    }
    if (apart)
        return suite;
    corps.resize(ecrits);
    return std::move(corps);
}

class LecteurRequete {
    friend class LecteurFluxSoap; // decodes values as the document road does

public:
    LecteurRequete(const TableOperationsSoap& table) : table_(table) {}

    // Reads the request from its body, taken: the document is parsed in
    // the body's own memory, and both go with the reader, so that the
    // arguments alone outlive the reading. A large body is read straight
    // from its text first; the document is built only when that road gives
    // up.
    RequeteSoap Lire(std::string_view action, std::string&& corps, std::string_view jeuCaracteres)
    {
        corps_ = std::move(corps);
        const EncodageCorps encodage = Preparer(jeuCaracteres);
        // One rule for both roads: a body that is not well-formed XML is
        // read by neither, whatever either would make of it. Its fault
        // comes after the parser's own, which names the byte it stopped at.
        const std::optional<std::string> malForme = FauteXmlMalForme(corps_, CodageVerifie(encodage));
        if (!malForme && corps_.size() >= TailleLectureSoapEnFlux)
            if (std::optional<RequeteSoap> requete = LireEnFlux(table_, action, corps_, &corps_, encodage))
                return std::move(*requete);
        // The parser reads UTF-8 and Latin-1 (US-ASCII among it).
        if (encodage == EncodageCorps::Windows1252)
            corps_ = platform::windows1252ToUtf8(corps_);
        Analyser(encodage == EncodageCorps::Utf8 || encodage == EncodageCorps::Windows1252 ? pugi::encoding_utf8
                                                                                             : pugi::encoding_latin1);
        if (malForme)
            FauteClient(*malForme);
        pugi::xml_node env = doc_.document_element();
        if (!env)
            FauteClient("Requ\xEAte SOAP vide");
        auto [uriEnv, localEnv] = NomElement(env);
        if (localEnv != "Envelope")
            FauteClient("L'\xE9l\xE9ment racine n'est pas une enveloppe SOAP");
        if (uriEnv != NamespaceSoapEnveloppe) {
            std::string msg = uriEnv == kSoap12Enveloppe ? "Seul SOAP 1.1 est pris en charge"
                                                         : "Espace de noms d'enveloppe SOAP inconnu";
            throw EFauteSoap(CodeFauteSoap::VersionMismatch, msg);
        }
        pugi::xml_node body;
        for (pugi::xml_node n : env.children()) {
            if (n.type() != pugi::node_element)
                continue;
            auto [uri, local] = NomElement(n);
            if (uri != NamespaceSoapEnveloppe)
                continue;
            if (local == "Header")
                VerifierEntete(n);
            else if (local == "Body") {
                body = n;
                break;
            }
        }
        if (!body)
            FauteClient("Enveloppe SOAP sans corps (Body)");
        pugi::xml_node appel = PremierElement(body);
        if (!appel)
            FauteClient("Corps SOAP sans op\xE9ration");
        auto [uriOp, nomOp] = NomElement(appel);
        const OperationSoap* op = table_.Chercher(nomOp);
        if (!op)
            FauteClient("Op\xE9ration inconnue : " + std::string(nomOp));
        const PortSoap& port = table_.PortDe(*op);
        if (uriOp != port.Namespace)
            FauteClient("L'op\xE9ration " + op->Nom + " n'appartient pas \xE0 l'espace de noms " + std::string(uriOp));
        if (!action.empty() && action != ActionSoap(table_, *op))
            FauteClient("Action SOAP " + std::string(action) + " incoh\xE9rente avec l'op\xE9ration " + op->Nom);

        RequeteSoap requete;
        requete.Operation = op;
        for (const ParametreSoap& p : op->Parametres) {
            pugi::xml_node n;
            for (pugi::xml_node c : appel.children())
                if (c.type() == pugi::node_element && Decouper(c.name()).Local == p.Nom) {
                    n = c;
                    break;
                }
            if (!n) {
                // An array left out is the empty (nil) array: some clients
                // can write an empty array no other way. A scalar cannot be
                // guessed.
                if (!p.Type.Tableau)
                    FauteClient("Param\xE8tre absent : " + p.Nom);
                requete.Arguments.push_back(ValeurParDefaut(p.Type));
                continue;
            }
            requete.Arguments.push_back(Decoder(n, p.Type, p.Nom));
        }
        return requete;
    }

private:
    // The body's encoding: UTF-16 and UTF-32, told by their byte order
    // mark, or without one by how their first character ("<") is written,
    // as the parser tells them, are written in UTF-8 first; a UTF-8 mark
    // is taken off. A mark tells the encoding whatever the declaration or
    // the charset name. Any other body is read in the encoding its XML
    // declaration names; one that declares none, in the charset of its
    // Content-Type (what its sender says it wrote), or else in UTF-8. An
    // encoding named that the service does not read is a client fault:
    // read as another, the body would give other characters.
    EncodageCorps Preparer(std::string_view jeuCaracteres)
    {
        const auto debut = [this](std::string_view octets) {
            return corps_.starts_with(octets);
        };
        struct Forme {
            std::string_view Debut;
            size_t Taille;
            bool GrosBoutiste, Marque;
        };
        static constexpr Forme formes[] = {
            {std::string_view("\0\0\xFE\xFF", 4), 4, true, true},
            {std::string_view("\xFF\xFE\0\0", 4), 4, false, true},
            {std::string_view("\xFE\xFF", 2), 2, true, true},
            {std::string_view("\xFF\xFE", 2), 2, false, true},
            {std::string_view("\0\0\0<", 4), 4, true, false},
            {std::string_view("<\0\0\0", 4), 4, false, false},
            {std::string_view("\0<", 2), 2, true, false},
            {std::string_view("<\0", 2), 2, false, false},
        };
        if (corps_.size() >= 4) {
            for (const Forme& f : formes)
                if (debut(f.Debut)) {
                    corps_ = Utf8DepuisUnicode(std::move(corps_), f.Taille, f.GrosBoutiste, f.Marque);
                    return EncodageCorps::Utf8;
                }
            if (debut("\xEF\xBB\xBF")) {
                corps_.erase(0, 3);
                return EncodageCorps::Utf8;
            }
        }
        std::string enc = EncodageDeclare(corps_);
        if (enc.empty() && !jeuCaracteres.empty()) {
            enc = jeuCaracteres;
            if (enc.starts_with("utf-16") || enc.starts_with("utf-32") || enc.starts_with("ucs-"))
                FauteClient("Corps illisible dans l'encodage annonc\xE9 : " + enc);
        }
        if (const std::optional<EncodageCorps> encodage = EncodageNomme(enc))
            return *encodage;
        // Bytes all below 0x80 read the same in every encoding that writes
        // ASCII as ASCII: read as US-ASCII.
        if (std::all_of(corps_.begin(), corps_.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
            EcritAsciiCommeAscii(enc))
            return EncodageCorps::Ascii;
        FauteClient("Encodage non pris en charge : " + enc);
    }

    // What the parser's status means, in the words of the other faults.
    static const char* CauseAnalyse(pugi::xml_parse_status statut)
    {
        switch (statut) {
        case pugi::status_out_of_memory:
            return "m\xE9moire insuffisante";
        case pugi::status_unrecognized_tag:
            return "balise non reconnue";
        case pugi::status_bad_pi:
            return "instruction de traitement ou d\xE9" "claration mal form\xE9" "e";
        case pugi::status_bad_comment:
            return "commentaire mal form\xE9";
        case pugi::status_bad_cdata:
            return "section CDATA mal form\xE9" "e";
        case pugi::status_bad_doctype:
            return "d\xE9" "claration de type de document mal form\xE9" "e";
        case pugi::status_bad_pcdata:
            return "texte mal form\xE9";
        case pugi::status_bad_start_element:
            return "balise de d\xE9" "but mal form\xE9" "e";
        case pugi::status_bad_attribute:
            return "attribut mal form\xE9";
        case pugi::status_bad_end_element:
            return "balise de fin mal form\xE9" "e";
        case pugi::status_end_element_mismatch:
            return "balise de fin diff\xE9rente de la balise de d\xE9" "but";
        case pugi::status_no_document_element:
            return "aucun \xE9l\xE9ment racine";
        default:
            return "texte illisible";
        }
    }

    void Analyser(pugi::xml_encoding encodage)
    {
        // A text that is its element's first child is kept in the element
        // itself (one node per item of an array instead of two); in place,
        // the texts of the document lie in the body.
        unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_embed_pcdata;
        pugi::xml_parse_result r = doc_.load_buffer_inplace(corps_.data(), corps_.size(), options, encodage);
        if (!r)
            FauteClient(Format("XML mal form\xE9 (%s) \xE0 l'octet %d",
                               {CauseAnalyse(r.status), static_cast<long long>(r.offset)}));
        for (pugi::xml_node n : doc_.children())
            if (n.type() == pugi::node_doctype)
                FauteClient("Une requ\xEAte SOAP ne peut pas contenir de DTD");
    }

    static pugi::xml_node PremierElement(pugi::xml_node n)
    {
        for (pugi::xml_node c : n.children())
            if (c.type() == pugi::node_element)
                return c;
        return {};
    }

    void VerifierEntete(pugi::xml_node header)
    {
        for (pugi::xml_node h : header.children()) {
            if (h.type() != pugi::node_element)
                continue;
            pugi::xml_attribute mu = AttributQualifie(
                h, [](std::string_view u) { return u == NamespaceSoapEnveloppe; }, "mustUnderstand");
            if (mu && SansBlancsXml(mu.value()) == "1")
                throw EFauteSoap(CodeFauteSoap::MustUnderstand,
                                 "En-t\xEAte SOAP non compris : " + std::string(Decouper(h.name()).Local));
        }
    }

    pugi::xml_node Referencee(pugi::xml_node n, const std::string& contexte)
    {
        for (int profondeur = 0;; ++profondeur) {
            pugi::xml_attribute href = n.attribute("href");
            if (!href)
                return n;
            std::string_view ref = href.value();
            if (ref.empty() || ref[0] != '#')
                FauteClient("R\xE9" "f\xE9rence non prise en charge dans " + contexte + " : " + std::string(ref));
            if (profondeur >= 16)
                FauteClient("Cha\xEEne de r\xE9" "f\xE9rences trop longue dans " + contexte);
            if (!idsIndexes_) {
                idsIndexes_ = true;
                struct Collecteur : pugi::xml_tree_walker {
                    std::unordered_map<std::string, pugi::xml_node>* ids;
                    bool for_each(pugi::xml_node& e) override
                    {
                        if (e.type() == pugi::node_element)
                            if (pugi::xml_attribute id = e.attribute("id"))
                                ids->emplace(id.value(), e);
                        return true;
                    }
                } collecteur;
                collecteur.ids = &ids_;
                doc_.traverse(collecteur);
            }
            auto it = ids_.find(std::string(ref.substr(1)));
            if (it == ids_.end())
                FauteClient("R\xE9" "f\xE9rence introuvable dans " + contexte + " : " + std::string(ref));
            n = it->second;
        }
    }

    static bool EstNil(pugi::xml_node n)
    {
        pugi::xml_attribute nil = AttributQualifie(n, EstNamespaceXsi, "nil");
        if (!nil)
            nil = AttributQualifie(n, EstNamespaceXsi, "null");
        return nil && ValeurNil(nil.value());
    }

    static bool XsdCompatible(TypeScalaireSoap s, std::string_view local)
    {
        static const char* const entiers[] = {"unsignedInt", "unsignedShort", "unsignedByte", "unsignedLong",
                                              "int", "long", "short", "byte", "integer",
                                              "nonNegativeInteger", "positiveInteger"};
        switch (s) {
        case TypeScalaireSoap::Chaine:
            return local == "string" || local == "normalizedString" || local == "token";
        case TypeScalaireSoap::Booleen:
            return local == "boolean";
        case TypeScalaireSoap::Date:
            return local == "date";
        case TypeScalaireSoap::DateHeure:
            return local == "dateTime";
        case TypeScalaireSoap::Duree:
            return local == "double" || local == "float" || local == "decimal";
        case TypeScalaireSoap::PlacementSeances:
            return local == "NMTOKEN" || local == "string" || local == "token";
        default:
            for (const char* e : entiers)
                if (local == e)
                    return true;
            return false;
        }
    }

    // Whether an xsi:type of this namespace and local name fits the
    // declared type.
    static bool TypeXsiCompatible(std::string_view uri, std::string_view local, TypeSoap t)
    {
        if (uri == NamespaceServiceSvcW)
            return local == NomXmlType(t);
        if (uri == NamespaceSoapEncodage)
            return t.Tableau ? local == "Array" : XsdCompatible(t.Scalaire, local);
        if (EstNamespaceXsd(uri))
            return !t.Tableau && XsdCompatible(t.Scalaire, local);
        return false;
    }

    // Checks an xsi:type present on a value against the declared type.
    static void VerifierTypeXsi(pugi::xml_node n, TypeSoap t, const std::string& contexte)
    {
        pugi::xml_attribute a = AttributQualifie(n, EstNamespaceXsi, "type");
        if (!a)
            return;
        NomQualifie q = Decouper(SansBlancsXml(a.value()));
        bool lie = false;
        std::string_view uri = UriDuPrefixe(n, q.Prefixe, lie);
        if (!lie && !q.Prefixe.empty())
            FauteClient("Pr\xE9" "fixe non d\xE9" "clar\xE9 dans le type de " + contexte);
        if (!TypeXsiCompatible(uri, q.Local, t))
            FauteClient("Type " + std::string(a.value()) + " incompatible avec " + NomXmlType(t) + " pour " +
                        contexte);
    }

    ValeurSoap Decoder(pugi::xml_node n, TypeSoap t, const std::string& contexte)
    {
        n = Referencee(n, contexte);
        if (EstNil(n))
            return ValeurParDefaut(t);
        VerifierTypeXsi(n, t, contexte);
        if (!t.Tableau) {
            std::string morceaux;
            return DecoderScalaire(TexteSimple(n, contexte, morceaux), t.Scalaire, contexte);
        }

        if (!SansBlancsXml(n.value()).empty()) // a text first, kept in the element
            FauteClient("Tableau attendu pour " + contexte);
        size_t elements = 0;
        for (pugi::xml_node c : n.children()) {
            if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && !SansBlancsXml(c.value()).empty())
                FauteClient("Tableau attendu pour " + contexte);
            elements += c.type() == pugi::node_element;
        }
        ValeurSoap resultat = ValeurParDefaut(t);
        std::visit(
            [&](auto& tableau) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(tableau)>, std::monostate> &&
                              requires { tableau.reserve(elements); })
                    tableau.reserve(elements);
            },
            resultat);
        size_t rang = 0;
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            std::string ctx = contexte + "[" + std::to_string(rang++) + "]";
            ValeurSoap v = Decoder(c, Scalaire(t.Scalaire), ctx);
            std::visit(
                [&](auto& tableau) {
                    using T = std::decay_t<decltype(tableau)>;
                    if constexpr (std::is_same_v<T, std::vector<std::string>> ||
                                  std::is_same_v<T, std::vector<bool>> ||
                                  std::is_same_v<T, std::vector<uint32_t>> ||
                                  std::is_same_v<T, std::vector<double>>)
                        tableau.push_back(std::move(std::get<typename T::value_type>(v)));
                },
                resultat);
        }
        return resultat;
    }

    // The text of a simple value: where it lies in the document when it is
    // one piece (the usual case: no copy of a large text), else its pieces
    // joined in `morceaux`.
    static std::string_view TexteSimple(pugi::xml_node n, const std::string& contexte, std::string& morceaux)
    {
        std::string_view premier = n.value(); // a first text, kept in the element
        bool joint = false;
        for (pugi::xml_node c : n.children()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                if (!joint && premier.empty()) {
                    premier = c.value();
                    continue;
                }
                if (!joint) {
                    morceaux.assign(premier);
                    joint = true;
                }
                morceaux += c.value();
            } else if (c.type() == pugi::node_element)
                FauteClient("Valeur simple attendue pour " + contexte);
        }
        return joint ? std::string_view(morceaux) : premier;
    }

    static uint64_t LireEntierNonSigne(std::string_view s, uint64_t maximum, const std::string& contexte)
    {
        s = SansBlancsXml(s);
        if (!s.empty() && s[0] == '+')
            s.remove_prefix(1);
        if (s.empty() || s.size() > 20)
            FauteClient("Entier attendu pour " + contexte);
        uint64_t v = 0;
        for (char c : s) {
            if (c < '0' || c > '9')
                FauteClient("Entier attendu pour " + contexte);
            v = v * 10 + static_cast<uint64_t>(c - '0');
            if (v > maximum)
                FauteClient("Entier hors limites pour " + contexte);
        }
        return v;
    }

    static int LireChiffres(std::string_view s, size_t& p, size_t n, const std::string& contexte)
    {
        if (p + n > s.size())
            FauteClient("Date mal form\xE9" "e pour " + contexte);
        int v = 0;
        for (size_t k = 0; k < n; ++k) {
            char c = s[p + k];
            if (c < '0' || c > '9')
                FauteClient("Date mal form\xE9" "e pour " + contexte);
            v = v * 10 + (c - '0');
        }
        p += n;
        return v;
    }

    static void Attendre(std::string_view s, size_t& p, char c, const std::string& contexte)
    {
        if (p >= s.size() || s[p] != c)
            FauteClient("Date mal form\xE9" "e pour " + contexte);
        ++p;
    }

    // The time-zone designator is read and checked, then ignored: the value
    // is kept as the wall-clock time written.
    static void LireFuseau(std::string_view s, size_t& p, const std::string& contexte)
    {
        if (p == s.size())
            return;
        if (s[p] == 'Z')
            ++p;
        else if (s[p] == '+' || s[p] == '-') {
            ++p;
            LireChiffres(s, p, 2, contexte);
            Attendre(s, p, ':', contexte);
            LireChiffres(s, p, 2, contexte);
        }
        if (p != s.size())
            FauteClient("Date mal form\xE9" "e pour " + contexte);
    }

    static double LireDate(std::string_view s, bool avecHeure, const std::string& contexte)
    {
        s = SansBlancsXml(s);
        size_t p = 0;
        int annee = LireChiffres(s, p, 4, contexte);
        Attendre(s, p, '-', contexte);
        int mois = LireChiffres(s, p, 2, contexte);
        Attendre(s, p, '-', contexte);
        int jour = LireChiffres(s, p, 2, contexte);
        TDateTime d;
        if (!TryEncodeDate(annee, mois, jour, d))
            FauteClient("Date invalide pour " + contexte);
        if (avecHeure) {
            Attendre(s, p, 'T', contexte);
            int h = LireChiffres(s, p, 2, contexte);
            Attendre(s, p, ':', contexte);
            int mi = LireChiffres(s, p, 2, contexte);
            Attendre(s, p, ':', contexte);
            int se = LireChiffres(s, p, 2, contexte);
            int ms = 0;
            if (p < s.size() && s[p] == '.') {
                ++p;
                int chiffres = 0;
                while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
                    if (chiffres < 3)
                        ms = ms * 10 + (s[p] - '0');
                    ++chiffres;
                    ++p;
                }
                if (chiffres == 0)
                    FauteClient("Date mal form\xE9" "e pour " + contexte);
                for (int k = chiffres; k < 3; ++k)
                    ms *= 10;
            }
            if (h > 23 || mi > 59 || se > 59)
                FauteClient("Heure invalide pour " + contexte);
            d += EncodeTime(h, mi, se, ms);
        }
        LireFuseau(s, p, contexte);
        return d;
    }

    static double LireReel(std::string_view s, const std::string& contexte)
    {
        s = SansBlancsXml(s);
        // The XML Schema spellings, and those some clients write ("inf").
        std::string special = MinusculesAscii(s);
        if (special == "inf" || special == "+inf" || special == "infinity" || special == "+infinity")
            return HUGE_VAL;
        if (special == "-inf" || special == "-infinity")
            return -HUGE_VAL;
        if (special == "nan")
            return std::nan("");
        // Lexical form of xsd:double: sign, digits, optional fraction and exponent.
        size_t p = 0;
        if (p < s.size() && (s[p] == '+' || s[p] == '-'))
            ++p;
        size_t chiffres = 0;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9')
            ++p, ++chiffres;
        if (p < s.size() && s[p] == '.') {
            ++p;
            while (p < s.size() && s[p] >= '0' && s[p] <= '9')
                ++p, ++chiffres;
        }
        if (chiffres == 0)
            FauteClient("Nombre attendu pour " + contexte);
        if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
            ++p;
            if (p < s.size() && (s[p] == '+' || s[p] == '-'))
                ++p;
            size_t e = 0;
            while (p < s.size() && s[p] >= '0' && s[p] <= '9')
                ++p, ++e;
            if (e == 0)
                FauteClient("Nombre attendu pour " + contexte);
        }
        if (p != s.size())
            FauteClient("Nombre attendu pour " + contexte);
        std::string_view v = s[0] == '+' ? s.substr(1) : s;
        double d = 0;
        auto r = std::from_chars(v.data(), v.data() + v.size(), d);
        if (r.ec == std::errc::result_out_of_range)
            return v[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        if (r.ec != std::errc())
            FauteClient("Nombre attendu pour " + contexte);
        return d;
    }

    static ValeurSoap DecoderScalaire(std::string_view texte, TypeScalaireSoap s, const std::string& contexte)
    {
        switch (s) {
        case TypeScalaireSoap::Chaine:
            return Utf8Vers1252(texte, contexte);
        case TypeScalaireSoap::Booleen: {
            std::string_view v = SansBlancsXml(texte);
            if (v == "true" || v == "1")
                return true;
            if (v == "false" || v == "0")
                return false;
            FauteClient("Bool\xE9" "en attendu pour " + contexte);
        }
        case TypeScalaireSoap::Date:
            return LireDate(texte, false, contexte);
        case TypeScalaireSoap::DateHeure:
            return LireDate(texte, true, contexte);
        case TypeScalaireSoap::Duree:
            return LireReel(texte, contexte);
        case TypeScalaireSoap::Semaine:
            return static_cast<uint32_t>(LireEntierNonSigne(texte, 65535, contexte));
        case TypeScalaireSoap::PlacementSeances: {
            std::string_view v = SansBlancsXml(texte);
            for (uint32_t i = 0; i < 5; ++i)
                if (v == NomsPlacementSeances[i])
                    return i;
            FauteClient("Valeur de TQzSvcWPlacementSeances inconnue pour " + contexte);
        }
        default:
            return static_cast<uint32_t>(LireEntierNonSigne(texte, 0xFFFFFFFFu, contexte));
        }
    }

    const TableOperationsSoap& table_;
    std::string corps_; // the memory the document is parsed in
    pugi::xml_document doc_;
    bool idsIndexes_ = false;
    std::unordered_map<std::string, pugi::xml_node> ids_;
};

// ---------------------------------------------------------------------------
// Reading straight from the text

// The road of large bodies, where a document would cost several times the
// body (a node and an attribute for each item of an array): the request is
// read in one pass over its text, without a copy, each value decoded where
// it lies. It takes the shape clients write -- a body of elements and
// attributes in UTF-8 or a single-byte encoding the service reads
// (ISO-8859-1, US-ASCII, Windows-1252), texts with the five named escapes
// and character references, no header entries -- and gives up on anything
// else (comments, CDATA, processing instructions, a DTD, other entities,
// multi-references, escapes or line ends in attribute values, another
// encoding) and on any fault of the request. The body is then read as a
// document, which reads what it gives up on and gives the fault: whatever
// this road accepts, the document road accepts with the same values.
//
// Given the body to own (`proprietaire`), a text parameter that makes up
// half the body or more is decoded over the body itself once all is read,
// and the body becomes its value: a large text costs no memory of its own.
class LecteurFluxSoap {
public:
    LecteurFluxSoap(const TableOperationsSoap& table, std::string_view corps, std::string* proprietaire,
                    std::optional<EncodageCorps> verifie)
        : table_(table), s_(corps), proprietaire_(proprietaire), encodage_(verifie)
    {
    }

    std::optional<RequeteSoap> Lire(std::string_view action)
    {
        try {
            return LireRequete(action);
        } catch (const Abandon&) {
        } catch (const Exception&) {
            // A fault of the request: the document road gives it.
        }
        return std::nullopt;
    }

private:
    struct Abandon {};
    [[noreturn]] static void Abandonner() { throw Abandon{}; }

    struct Attribut {
        std::string_view Nom, Valeur;
    };
    // An element open: its name and where its attributes start in
    // attributs_ (they run up to the next element's, or the end).
    struct Cadre {
        std::string_view Nom;
        size_t DebutAttributs;
    };

    enum class Suite { Element, Fin };

    RequeteSoap LireRequete(std::string_view action)
    {
        if (!encodage_) {
            encodage_ = EncodageNomme(EncodageDeclare(s_));
            if (!encodage_)
                Abandonner();
            // A body that is not well-formed XML is the document road's to
            // refuse (a NUL among others: it ends the text for the parser).
            if (FauteXmlMalForme(s_, CodageVerifie(*encodage_)))
                Abandonner();
        }
        if (s_.starts_with("<?xml") && s_.size() > 5 && EstBlancXml(s_[5])) {
            const size_t fin = s_.find("?>");
            if (fin == std::string_view::npos)
                Abandonner();
            p_ = fin + 2;
        }
        SauterBlancs();
        if (Car() != '<' || OuvrirElement())
            Abandonner();
        auto [uriEnv, localEnv] = NomCourant();
        if (localEnv != "Envelope" || uriEnv != NamespaceSoapEnveloppe)
            Abandonner();
        std::string_view texte;
        for (;;) {
            if (Avancer(texte) == Suite::Fin)
                Abandonner(); // no Body
            const bool vide = OuvrirElement();
            auto [uri, local] = NomCourant();
            if (uri == NamespaceSoapEnveloppe && local == "Body") {
                if (vide)
                    Abandonner();
                break;
            }
            if (uri == NamespaceSoapEnveloppe && local == "Header" && !vide) {
                // The entries of a header are the document road's to check.
                if (Avancer(texte) != Suite::Fin)
                    Abandonner();
                FermerElement();
                continue;
            }
            Sauter(vide);
        }
        if (Avancer(texte) == Suite::Fin)
            Abandonner(); // no operation
        const bool appelVide = OuvrirElement();
        auto [uriOp, nomOp] = NomCourant();
        const OperationSoap* op = table_.Chercher(nomOp);
        if (!op || uriOp != table_.PortDe(*op).Namespace)
            Abandonner();
        if (!action.empty() && action != ActionSoap(table_, *op))
            Abandonner();
        const std::vector<ParametreSoap>& parametres = op->Parametres;
        for (size_t i = 0; i < parametres.size(); ++i)
            for (size_t j = i + 1; j < parametres.size(); ++j)
                if (parametres[i].Nom == parametres[j].Nom)
                    Abandonner();

        RequeteSoap requete;
        requete.Operation = op;
        requete.Arguments.resize(parametres.size());
        std::vector<bool> lus(parametres.size());
        if (appelVide)
            Depiler();
        else
            for (;;) {
                if (Avancer(texte) == Suite::Fin) {
                    FermerElement();
                    break;
                }
                const bool vide = OuvrirElement();
                // Parameters are matched by local name alone, the first of
                // a name taken.
                const std::string_view local = Decouper(pile_.back().Nom).Local;
                size_t i = 0;
                while (i < parametres.size() && parametres[i].Nom != local)
                    ++i;
                if (i == parametres.size() || lus[i]) {
                    Sauter(vide);
                    continue;
                }
                lus[i] = true;
                differable_ = proprietaire_ && !differe_ && parametres[i].Type == Scalaire(TypeScalaireSoap::Chaine);
                requete.Arguments[i] = DecoderValeur(vide, parametres[i].Type);
                if (differable_ && differe_)
                    rangDiffere_ = i;
                differable_ = false;
            }
        for (size_t i = 0; i < parametres.size(); ++i)
            if (!lus[i]) {
                if (!parametres[i].Type.Tableau)
                    Abandonner();
                requete.Arguments[i] = ValeurParDefaut(parametres[i].Type);
            }
        SauterContenu(); // the rest of the Body
        SauterContenu(); // the rest of the Envelope
        SauterBlancs();
        if (p_ != s_.size())
            Abandonner();
        if (differe_)
            DecoderSurLeCorps(requete.Arguments[rangDiffere_], *differe_);
        return requete;
    }

    static const std::string& SansContexte()
    {
        static const std::string vide; // faults give up: their text is not needed
        return vide;
    }

    // The large text put off, checked already: decoded over the body (never
    // longer than what it is decoded from, and nothing reads the body
    // after), which then becomes the value.
    void DecoderSurLeCorps(ValeurSoap& valeur, std::string_view brut)
    {
        char* const corps = proprietaire_->data();
        size_t ecrits = 0;
        const auto ecrire = [&](std::string_view morceau) {
            std::memmove(corps + ecrits, morceau.data(), morceau.size());
            ecrits += morceau.size();
        };
        En1252(brut, ecrire);
        proprietaire_->resize(ecrits);
        valeur = std::move(*proprietaire_);
        s_ = {};
    }

    // The value of the element just opened (its frame on top), read up to
    // its end.
    ValeurSoap DecoderValeur(bool vide, TypeSoap t)
    {
        for (const Attribut& a : AttributsCourants())
            if (a.Nom == "href")
                Abandonner();
        if (EstNilCourant()) {
            Sauter(vide);
            return ValeurParDefaut(t);
        }
        VerifierTypeCourant(t);
        if (!t.Tableau)
            return DecoderScalaireCourant(vide, t.Scalaire);
        ValeurSoap resultat = ValeurParDefaut(t);
        if (vide) {
            Depiler();
            return resultat;
        }
        std::visit(
            [&](auto& tableau) {
                using T = std::decay_t<decltype(tableau)>;
                if constexpr (std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::vector<bool>> ||
                              std::is_same_v<T, std::vector<uint32_t>> || std::is_same_v<T, std::vector<double>>)
                    LireItems(tableau, t.Scalaire);
            },
            resultat);
        return resultat;
    }

    // The items of an array, whatever their names, up to the array's end;
    // blanks alone between them.
    template <class Tableau>
    void LireItems(Tableau& tableau, TypeScalaireSoap s)
    {
        std::string_view texte;
        for (;;) {
            const Suite suite = Avancer(texte);
            if (!SansBlancsXml(texte).empty())
                Abandonner();
            if (suite == Suite::Fin) {
                FermerElement();
                return;
            }
            const bool vide = OuvrirElement();
            ValeurSoap v = DecoderValeur(vide, Scalaire(s));
            tableau.push_back(std::move(std::get<typename Tableau::value_type>(v)));
        }
    }

    ValeurSoap DecoderScalaireCourant(bool vide, TypeScalaireSoap s)
    {
        std::string_view brut;
        if (vide)
            Depiler();
        else {
            if (Avancer(brut) != Suite::Fin)
                Abandonner(); // an element, a comment or a CDATA section inside
            FermerElement();
        }
        // A text of blanks alone is no text, as for the document's parser.
        if (brut.find_first_not_of(" \t\r\n") == std::string_view::npos)
            brut = {};
        const std::string& sansContexte = SansContexte();
        if (s == TypeScalaireSoap::Chaine && differable_ && !brut.empty() && brut.size() >= s_.size() / 2) {
            // Checked now, decoded once the whole body is read.
            En1252(brut, [](std::string_view) {});
            differe_ = brut;
            return std::string();
        }
        if (s == TypeScalaireSoap::Chaine) {
            std::string texte;
            texte.reserve(brut.size());
            En1252(brut, [&texte](std::string_view morceau) { texte.append(morceau); });
            return texte;
        }
        if (brut.find_first_of("&\r") == std::string_view::npos)
            return LecteurRequete::DecoderScalaire(brut, s, sansContexte);
        std::string utf8;
        const auto ajouter = [&utf8](std::string_view morceau) { utf8 += morceau; };
        Dechiffrer(brut, ajouter, ajouter); // anything but ASCII is refused in these values
        return LecteurRequete::DecoderScalaire(utf8, s, sansContexte);
    }

    // A text in Windows-1252, handed to `ecrire` in pieces: never more
    // bytes than it is written with.
    template <class Ecrire>
    void En1252(std::string_view brut, Ecrire&& ecrire) const
    {
        const std::string& sansContexte = SansContexte();
        const auto depuisUtf8 = [&](std::string_view utf8) { ConvertirUtf8En1252(utf8, sansContexte, ecrire); };
        switch (*encodage_) {
        case EncodageCorps::Utf8:
            Dechiffrer(brut, depuisUtf8, depuisUtf8);
            break;
        case EncodageCorps::Windows1252:
            Dechiffrer(brut, ecrire, depuisUtf8);
            break;
        default: // Latin-1, and US-ASCII, checked to hold no other byte
            Dechiffrer(
                brut, [&](std::string_view latin1) { ConvertirLatin1En1252(latin1, sansContexte, ecrire); },
                depuisUtf8);
        }
    }

    // A text as the document's parser reads it (the five named escapes,
    // character references, CR LF and CR as LF), handed in pieces cut at
    // ASCII characters only: to `ajouter` those written in the body's
    // encoding, to `ajouterUtf8` the characters of escapes and references
    // in UTF-8.
    template <class Ajouter, class AjouterUtf8>
    static void Dechiffrer(std::string_view brut, Ajouter&& ajouter, AjouterUtf8&& ajouterUtf8)
    {
        size_t debut = 0;
        size_t i = 0;
        while (i < brut.size()) {
            const char c = brut[i];
            if (c != '&' && c != '\r') {
                ++i;
                continue;
            }
            ajouter(brut.substr(debut, i - debut));
            if (c == '\r') {
                ajouter("\n");
                i += i + 1 < brut.size() && brut[i + 1] == '\n' ? 2 : 1;
                debut = i;
                continue;
            }
            const size_t pointVirgule = brut.find(';', i);
            if (pointVirgule == std::string_view::npos || pointVirgule - i > 10)
                Abandonner();
            const std::string_view nom = brut.substr(i + 1, pointVirgule - i - 1);
            if (nom == "amp")
                ajouter("&");
            else if (nom == "lt")
                ajouter("<");
            else if (nom == "gt")
                ajouter(">");
            else if (nom == "quot")
                ajouter("\"");
            else if (nom == "apos")
                ajouter("'");
            else if (nom.size() >= 2 && nom[0] == '#') {
                char utf8[4];
                ajouterUtf8(std::string_view(utf8, EncoderReference(nom.substr(1), utf8)));
            } else
                Abandonner();
            i = pointVirgule + 1;
            debut = i;
        }
        ajouter(brut.substr(debut));
    }

    // A character reference ("233" or "xE9") written in UTF-8 into `utf8`;
    // its length. Gives up on NUL, beyond U+10FFFF and on forms the
    // document's parser would leave as they are.
    static size_t EncoderReference(std::string_view chiffres, char* utf8)
    {
        const bool hexa = chiffres[0] == 'x';
        if (hexa)
            chiffres.remove_prefix(1);
        if (chiffres.empty() || chiffres.size() > 7)
            Abandonner();
        uint32_t cp = 0;
        for (char c : chiffres) {
            uint32_t v;
            if (c >= '0' && c <= '9')
                v = static_cast<uint32_t>(c - '0');
            else if (hexa && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                v = static_cast<uint32_t>((c | 0x20) - 'a' + 10);
            else
                Abandonner();
            cp = cp * (hexa ? 16 : 10) + v;
        }
        if (cp == 0 || cp > 0x10FFFF)
            Abandonner();
        const auto octet = [](uint32_t v) { return static_cast<char>(v); };
        if (cp < 0x80) {
            utf8[0] = octet(cp);
            return 1;
        }
        if (cp < 0x800) {
            utf8[0] = octet(0xC0 | (cp >> 6));
            utf8[1] = octet(0x80 | (cp & 0x3F));
            return 2;
        }
        if (cp < 0x10000) {
            utf8[0] = octet(0xE0 | (cp >> 12));
            utf8[1] = octet(0x80 | ((cp >> 6) & 0x3F));
            utf8[2] = octet(0x80 | (cp & 0x3F));
            return 3;
        }
        utf8[0] = octet(0xF0 | (cp >> 18));
        utf8[1] = octet(0x80 | ((cp >> 12) & 0x3F));
        utf8[2] = octet(0x80 | ((cp >> 6) & 0x3F));
        utf8[3] = octet(0x80 | (cp & 0x3F));
        return 4;
    }

    // ----- namespaces, in the scope of the element on top

    std::span<const Attribut> AttributsDe(size_t cadre) const
    {
        const size_t fin = cadre + 1 < pile_.size() ? pile_[cadre + 1].DebutAttributs : attributs_.size();
        return std::span<const Attribut>(attributs_).subspan(pile_[cadre].DebutAttributs,
                                                              fin - pile_[cadre].DebutAttributs);
    }
    std::span<const Attribut> AttributsCourants() const { return AttributsDe(pile_.size() - 1); }

    std::string_view Uri(std::string_view prefixe, bool& lie) const
    {
        if (prefixe == "xml") {
            lie = true;
            return "http://www.w3.org/XML/1998/namespace";
        }
        for (size_t cadre = pile_.size(); cadre-- > 0;)
            for (const Attribut& a : AttributsDe(cadre)) {
                const bool trouve = prefixe.empty() ? a.Nom == "xmlns"
                                                    : a.Nom.size() == 6 + prefixe.size() &&
                                                          a.Nom.starts_with("xmlns:") && a.Nom.substr(6) == prefixe;
                if (trouve) {
                    lie = true;
                    return a.Valeur;
                }
            }
        lie = false;
        return {};
    }

    std::pair<std::string_view, std::string_view> NomCourant() const
    {
        const NomQualifie q = Decouper(pile_.back().Nom);
        bool lie = false;
        const std::string_view uri = Uri(q.Prefixe, lie);
        if (!lie && !q.Prefixe.empty())
            Abandonner();
        return {uri, q.Local};
    }

    template <class Test>
    const Attribut* AttributQualifieCourant(Test estNamespace, std::string_view local) const
    {
        for (const Attribut& a : AttributsCourants()) {
            const NomQualifie q = Decouper(a.Nom);
            if (q.Prefixe.empty() || q.Prefixe == "xmlns" || q.Local != local)
                continue;
            bool lie = false;
            const std::string_view uri = Uri(q.Prefixe, lie);
            if (lie && estNamespace(uri))
                return &a;
        }
        return nullptr;
    }

    bool EstNilCourant() const
    {
        const Attribut* nil = AttributQualifieCourant(EstNamespaceXsi, "nil");
        if (!nil)
            nil = AttributQualifieCourant(EstNamespaceXsi, "null");
        return nil && ValeurNil(nil->Valeur);
    }

    void VerifierTypeCourant(TypeSoap t) const
    {
        const Attribut* a = AttributQualifieCourant(EstNamespaceXsi, "type");
        if (!a)
            return;
        const NomQualifie q = Decouper(SansBlancsXml(a->Valeur));
        bool lie = false;
        const std::string_view uri = Uri(q.Prefixe, lie);
        if ((!lie && !q.Prefixe.empty()) || !LecteurRequete::TypeXsiCompatible(uri, q.Local, t))
            Abandonner();
    }

    // ----- the text's markup

    char Car() const { return p_ < s_.size() ? s_[p_] : '\0'; }

    void SauterBlancs()
    {
        while (p_ < s_.size() && EstBlancXml(s_[p_]))
            ++p_;
    }

    // Names of ASCII letters, digits and "_:.-" only.
    static bool DebutDeNom(char c)
    {
        return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c == ':';
    }
    static bool DansUnNom(char c) { return DebutDeNom(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

    std::string_view LireNom()
    {
        const size_t debut = p_;
        if (!DebutDeNom(Car()))
            Abandonner();
        while (p_ < s_.size() && DansUnNom(s_[p_]))
            ++p_;
        return s_.substr(debut, p_ - debut);
    }

    // The text up to the next markup, and what that markup is: an
    // element's start, or the end of the element on top.
    Suite Avancer(std::string_view& texte)
    {
        const size_t chevron = s_.find('<', p_);
        if (chevron == std::string_view::npos)
            Abandonner();
        texte = s_.substr(p_, chevron - p_);
        p_ = chevron;
        return s_.compare(p_, 2, "</") == 0 ? Suite::Fin : Suite::Element;
    }

    // Reads a start tag and pushes its frame; true when the element is
    // empty ("<a/>"), whose frame the caller pops once it has read the
    // attributes.
    bool OuvrirElement()
    {
        ++p_; // '<'
        pile_.push_back({LireNom(), attributs_.size()});
        for (;;) {
            const size_t avant = p_;
            SauterBlancs();
            if (Car() == '>') {
                ++p_;
                return false;
            }
            if (Car() == '/') {
                if (s_.compare(p_, 2, "/>") != 0)
                    Abandonner();
                p_ += 2;
                return true;
            }
            if (p_ == avant)
                Abandonner(); // attributes stand apart
            const std::string_view nom = LireNom();
            SauterBlancs();
            if (Car() != '=')
                Abandonner();
            ++p_;
            SauterBlancs();
            const char guillemet = Car();
            if (guillemet != '"' && guillemet != '\'')
                Abandonner();
            const size_t fin = s_.find(guillemet, ++p_);
            if (fin == std::string_view::npos)
                Abandonner();
            const std::string_view valeur = s_.substr(p_, fin - p_);
            // Values are taken as they are written: what the document's
            // parser would rewrite (escapes, line ends, tabs) gives up.
            if (valeur.find_first_of("&<\t\n\r") != std::string_view::npos)
                Abandonner();
            for (const Attribut& a : AttributsCourants())
                if (a.Nom == nom)
                    Abandonner();
            attributs_.push_back({nom, valeur});
            p_ = fin + 1;
        }
    }

    void Depiler()
    {
        attributs_.resize(pile_.back().DebutAttributs);
        pile_.pop_back();
    }

    // At "</": the end of the element on top.
    void FermerElement()
    {
        p_ += 2;
        if (LireNom() != pile_.back().Nom)
            Abandonner();
        SauterBlancs();
        if (Car() != '>')
            Abandonner();
        ++p_;
        Depiler();
    }

    // The element just opened, skipped whole.
    void Sauter(bool vide)
    {
        if (vide)
            Depiler();
        else
            SauterContenu();
    }

    // The rest of the element on top, whatever it holds, up to its end.
    void SauterContenu()
    {
        const size_t profondeur = pile_.size();
        std::string_view texte;
        while (pile_.size() >= profondeur) {
            if (Avancer(texte) == Suite::Fin)
                FermerElement();
            else if (OuvrirElement())
                Depiler();
        }
    }

    const TableOperationsSoap& table_;
    std::string_view s_;
    std::string* proprietaire_; // the body's owner, or null
    std::optional<EncodageCorps> encodage_; // once known
    size_t p_ = 0;
    std::vector<Cadre> pile_;
    std::vector<Attribut> attributs_;
    bool differable_ = false;              // the value being read is a text parameter's
    std::optional<std::string_view> differe_; // the large text put off
    size_t rangDiffere_ = 0;               // its parameter
};

std::optional<RequeteSoap> LireEnFlux(const TableOperationsSoap& table, std::string_view action,
                                      std::string_view corps, std::string* proprietaire,
                                      std::optional<EncodageCorps> verifie)
{
    return LecteurFluxSoap(table, corps, proprietaire, verifie).Lire(action);
}

// ---------------------------------------------------------------------------
// Writing

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";

std::string PrefixeType(TypeScalaireSoap s)
{
    return (EstTypeService(s) ? "NS2:" : "xsd:") + std::string(NomXmlScalaire(s));
}

std::string TexteReel(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "INF" : "-INF";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string TexteDate(double d, bool avecHeure)
{
    int a, m, j;
    DecodeDate(d, a, m, j);
    char buf[64];
    if (!avecHeure) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", a, m, j);
        return buf;
    }
    int h, mi, s, ms;
    DecodeTime(d, h, mi, s, ms);
    if (ms)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", a, m, j, h, mi, s, ms);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", a, m, j, h, mi, s);
    return buf;
}

template <class T>
std::string TexteScalaire(TypeScalaireSoap s, const T& v)
{
    if constexpr (std::is_same_v<T, std::string>)
        return TexteXmlLatin1(v);
    else if constexpr (std::is_same_v<T, bool>)
        return v ? "true" : "false";
    else if constexpr (std::is_same_v<T, double>) {
        if (s == TypeScalaireSoap::Date || s == TypeScalaireSoap::DateHeure)
            return TexteDate(v, s == TypeScalaireSoap::DateHeure);
        return TexteReel(v);
    } else {
        if (s == TypeScalaireSoap::PlacementSeances) {
            if (v > 4)
                throw EConvertError("Valeur de TQzSvcWPlacementSeances hors limites");
            return NomsPlacementSeances[v];
        }
        return std::to_string(v);
    }
}

void EcrireElementScalaire(std::string& out, std::string_view nom, TypeScalaireSoap s, const std::string& texte,
                           bool encodee)
{
    using namespace std::string_view_literals;
    out += '<';
    out += nom;
    if (encodee) {
        out += " xsi:type=\""sv;
        out += PrefixeType(s);
        out += '"';
    }
    out += '>';
    out += texte;
    out += "</"sv;
    out += nom;
    out += '>';
}

// An array's element; `typeXsi` is its type attribute with the space
// before it (empty in the literal form).
void EcrireItem(std::string& out, std::string_view typeXsi, std::string_view texte)
{
    out += "<item";
    out += typeXsi;
    out += '>';
    out += texte;
    out += "</item>";
}

// The decimal digits of `v` written at `p`, two at a time from a table;
// returns the end. Written here rather than through std::to_chars so that
// the items of a large array cost no call per key, however the compiler
// chooses to inline.
char* EcrireDecimal(char* p, uint32_t v)
{
    static constexpr char kPaires[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                      "8081828384858687888990919293949596979899";
    std::size_t n = 1;
    for (uint32_t puissance = 10; n < 10 && v >= puissance; puissance *= 10)
        ++n;
    char* const fin = p + n;
    char* q = fin;
    while (v >= 100) {
        const uint32_t i = (v % 100) * 2;
        v /= 100;
        q -= 2;
        q[0] = kPaires[i];
        q[1] = kPaires[i + 1];
    }
    if (v >= 10) {
        q[-2] = kPaires[v * 2];
        q[-1] = kPaires[v * 2 + 1];
    } else {
        q[-1] = static_cast<char>('0' + v);
    }
    return fin;
}

// The items of an array of keys: each one's opening tag (type attribute
// included), digits and closing tag gathered in a block on the stack, the
// block appended to the answer whenever it is nearly full. An answer of
// many keys costs a few appends in all, not several per key.
void EcrireItemsCles(std::string& out, std::string_view typeXsi, const std::vector<uint32_t>& v)
{
    const std::string ouverture = "<item" + std::string(typeXsi) + '>';
    constexpr std::string_view fermeture = "</item>";
    const std::size_t parItem = ouverture.size() + 10 + fermeture.size();
    char bloc[4096];
    if (parItem > sizeof bloc) { // a type name no service has: item by item
        for (const uint32_t e : v) {
            char chiffres[10];
            out += ouverture;
            out.append(chiffres, EcrireDecimal(chiffres, e));
            out += fermeture;
        }
        return;
    }
    char* p = bloc;
    for (const uint32_t e : v) {
        if (static_cast<std::size_t>(bloc + sizeof bloc - p) < parItem) {
            out.append(bloc, p);
            p = bloc;
        }
        std::memcpy(p, ouverture.data(), ouverture.size());
        p = EcrireDecimal(p + ouverture.size(), e);
        std::memcpy(p, fermeture.data(), fermeture.size());
        p += fermeture.size();
    }
    out.append(bloc, p);
}

template <class T>
void EcrireTableau(std::string& out, std::string_view nom, TypeScalaireSoap s, const std::vector<T>& v, bool encodee)
{
    // The items' type attribute is written once and copied into each item;
    // keys are written straight from their digits: an answer of many keys
    // costs no text of its own per key.
    std::string typeXsi;
    out += '<';
    out += nom;
    if (encodee) {
        const std::string prefixe = PrefixeType(s);
        out += " xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"";
        out += prefixe;
        out += '[';
        out += std::to_string(v.size());
        out += "]\"";
        typeXsi = " xsi:type=\"" + prefixe + '"';
    }
    out += '>';
    out.reserve(out.size() + v.size() * (typeXsi.size() + 24) + nom.size() + 3);
    bool ecrits = false;
    if constexpr (std::is_same_v<T, uint32_t>) {
        if (s != TypeScalaireSoap::PlacementSeances) {
            EcrireItemsCles(out, typeXsi, v);
            ecrits = true;
        }
    }
    if (!ecrits) {
        for (const auto& e : v)
            EcrireItem(out, typeXsi, TexteScalaire(s, static_cast<T>(e)));
    }
    out += "</";
    out += nom;
    out += '>';
}

void EcrireValeur(std::string& out, std::string_view nom, TypeSoap t, const ValeurSoap& v, bool encodee)
{
    auto incompatible = [&]() {
        throw EInvalidCast("R\xE9sultat d'un type autre que " + NomXmlType(t));
    };
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                incompatible();
            else if constexpr (std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::vector<bool>> ||
                               std::is_same_v<T, std::vector<uint32_t>> || std::is_same_v<T, std::vector<double>>) {
                if (!t.Tableau || !(ValeurParDefaut(t).index() == v.index()))
                    incompatible();
                EcrireTableau(out, nom, t.Scalaire, x, encodee);
            } else {
                if (t.Tableau || !(ValeurParDefaut(t).index() == v.index()))
                    incompatible();
                EcrireElementScalaire(out, nom, t.Scalaire, TexteScalaire(t.Scalaire, x), encodee);
            }
        },
        v);
}

const char* NomCodeFaute(CodeFauteSoap c)
{
    switch (c) {
    case CodeFauteSoap::VersionMismatch:
        return "SOAP-ENV:VersionMismatch";
    case CodeFauteSoap::MustUnderstand:
        return "SOAP-ENV:MustUnderstand";
    case CodeFauteSoap::Client:
        return "SOAP-ENV:Client";
    default:
        return "SOAP-ENV:Server";
    }
}

} // namespace

namespace {

// The bytes every form writes as they are: neither markup, quotes, control
// characters nor the bytes 0x80 to 0x9F, which ISO-8859-1 does not carry.
constexpr std::array<bool, 256> OctetsTelsQuels()
{
    std::array<bool, 256> t{};
    for (unsigned b = 0x20; b < 256; ++b)
        t[b] = b != '&' && b != '<' && b != '>' && b != '"' && b != '\'' && !(b >= 0x80 && b < 0xA0);
    return t;
}

constexpr std::array<bool, 256> kTelsQuels = OctetsTelsQuels();

} // namespace

std::string TexteXmlLatin1(std::string_view texte, FormeTexteXml forme)
{
    const bool attribut = forme == FormeTexteXml::Attribut;
    const bool secours = forme == FormeTexteXml::FauteDeSecours;
    std::string out;
    out.reserve(texte.size() + texte.size() / 8);
    const char* p = texte.data();
    const char* const fin = p + texte.size();
    while (p < fin) {
        // The bytes written as they are go in one run.
        const char* const run = p;
        while (p < fin && kTelsQuels[static_cast<unsigned char>(*p)])
            ++p;
        out.append(run, static_cast<size_t>(p - run));
        if (p == fin)
            break;
        const char c = *p++;
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '\r':
            out += secours ? "\r" : "&#13;";
            continue;
        case '"':
            out += attribut || secours ? "&quot;" : "\"";
            continue;
        case '\'':
            out += secours ? "&apos;" : "'";
            continue;
        case '\n':
            out += attribut ? "&#10;" : "\n";
            continue;
        case '\t':
            out += attribut ? "&#9;" : "\t";
            continue;
        default:
            break;
        }
        if (b < 0x20) {
            // XML 1.0 cannot carry these control characters at all.
            out += '?';
        } else {
            // 0x80 to 0x9F: Windows-1252's own characters.
            const char16_t u = platform::windows1252ToUnicode(b);
            if (secours && u < 0x100)
                out.push_back(c);
            else
                out += "&#" + std::to_string(static_cast<unsigned>(u)) + ";";
        }
    }
    return out;
}

RequeteSoap LireRequeteSoap(const TableOperationsSoap& table, std::string_view action, std::string_view corps)
{
    return LireRequeteSoap(table, action, std::string(corps));
}

RequeteSoap LireRequeteSoap(const TableOperationsSoap& table, std::string_view action, std::string&& corps,
                            std::string_view jeuCaracteres)
{
    LecteurRequete lecteur(table);
    return lecteur.Lire(action, std::move(corps), jeuCaracteres);
}

std::optional<RequeteSoap> LireRequeteSoapEnFlux(const TableOperationsSoap& table, std::string_view action,
                                                 std::string_view corps)
{
    return LireEnFlux(table, action, corps, nullptr, std::nullopt);
}

std::string EcrireReponseSoap(const TableOperationsSoap& table, const OperationSoap& op, const ValeurSoap& resultat,
                              FormeMessagesSoap forme)
{
    std::string out;
    out.reserve(512);
    EcrireReponseSoap(table, op, resultat, forme, out);
    return out;
}

void EcrireReponseSoap(const TableOperationsSoap& table, const OperationSoap& op, const ValeurSoap& resultat,
                       FormeMessagesSoap forme, std::string& out)
{
    using namespace std::string_view_literals;
    const bool encodee = forme == FormeMessagesSoap::Encodee;
    const PortSoap& port = table.PortDe(op);
    // The envelope and a short result in one allocation, rather than
    // through the doublings of an empty text.
    if (out.capacity() - out.size() < 1024)
        out.reserve(out.size() + 1024);
    out += kDeclaration;
    out += "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\""sv;
    out += NamespaceSoapEnveloppe;
    out += "\" xmlns:xsd=\""sv;
    out += NamespaceXsd;
    out += "\" xmlns:xsi=\""sv;
    out += NamespaceXsi;
    out += "\" xmlns:SOAP-ENC=\""sv;
    out += NamespaceSoapEncodage;
    out += "\" xmlns:NS2=\""sv;
    out += NamespaceServiceSvcW;
    out += "\"><SOAP-ENV:Body><NS1:"sv;
    out += op.Nom;
    out += "Response xmlns:NS1=\""sv;
    out += TexteXmlLatin1(port.Namespace, FormeTexteXml::Attribut);
    out += '"';
    if (encodee) {
        out += " SOAP-ENV:encodingStyle=\""sv;
        out += NamespaceSoapEncodage;
        out += '"';
    }
    out += '>';
    if (op.AvecResultat)
        EcrireValeur(out, "return", op.Resultat, resultat, encodee);
    out += "</NS1:"sv;
    out += op.Nom;
    out += "Response></SOAP-ENV:Body></SOAP-ENV:Envelope>"sv;
}

std::string EcrireFauteSoap(CodeFauteSoap code, std::string_view message)
{
    using namespace std::string_view_literals;
    std::string out;
    out += kDeclaration;
    out += "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\""sv;
    out += NamespaceSoapEnveloppe;
    out += "\"><SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>"sv;
    out += NomCodeFaute(code);
    out += "</faultcode><faultstring>"sv;
    out += TexteXmlLatin1(message);
    out += "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>"sv;
    return out;
}

std::string InvoquerSoap(const TableOperationsSoap& table, FormeMessagesSoap forme, std::string_view action,
                         std::string_view corps)
{
    std::string reponse;
    InvoquerSoap(table, forme, action, corps, reponse);
    return reponse;
}

void InvoquerSoap(const TableOperationsSoap& table, FormeMessagesSoap forme, std::string_view action,
                  std::string_view corps, std::string& reponse)
{
    InvoquerSoap(table, forme, action, std::string(corps), reponse);
}

void InvoquerSoap(const TableOperationsSoap& table, FormeMessagesSoap forme, std::string_view action,
                  std::string&& corps, std::string& reponse, std::string_view jeuCaracteres)
{
    ExecuterRequeteSoap(table, forme, LireRequeteSoapOuFaute(table, action, std::move(corps), jeuCaracteres),
                        reponse);
}

std::string JeuCaracteresContenu(std::string_view typeContenu)
{
    // The parameters after the media type: name=value, the value a token
    // or a quoted string.
    std::size_t p = typeContenu.find(';');
    while (p != std::string_view::npos) {
        std::string_view parametre = typeContenu.substr(p + 1);
        const std::size_t suivant = parametre.find(';');
        parametre = SansBlancsXml(parametre.substr(0, suivant));
        p = suivant == std::string_view::npos ? suivant : p + 1 + suivant;
        const std::size_t egal = parametre.find('=');
        if (egal == std::string_view::npos || MinusculesAscii(SansBlancsXml(parametre.substr(0, egal))) != "charset")
            continue;
        std::string_view valeur = SansBlancsXml(parametre.substr(egal + 1));
        if (valeur.size() >= 2 && valeur.front() == '"' && valeur.back() == '"')
            valeur = valeur.substr(1, valeur.size() - 2);
        return MinusculesAscii(valeur);
    }
    return {};
}

LectureSoap LireRequeteSoapOuFaute(const TableOperationsSoap& table, std::string_view action, std::string&& corps,
                                   std::string_view jeuCaracteres)
{
    LectureSoap lecture;
    try {
        lecture.Requete = LireRequeteSoap(table, action, std::move(corps), jeuCaracteres);
    } catch (const EFauteSoap& f) {
        lecture = LectureSoap();
        lecture.EnFaute = true;
        lecture.Code = f.Code();
        lecture.MessageFaute = f.message();
    } catch (const Exception& e) {
        lecture = LectureSoap();
        lecture.EnFaute = true;
        lecture.Code = CodeFauteSoap::Server;
        lecture.MessageFaute = e.message();
    }
    return lecture;
}

void ExecuterRequeteSoap(const TableOperationsSoap& table, FormeMessagesSoap forme, LectureSoap&& lecture,
                         std::string& reponse)
{
    reponse.clear();
    if (lecture.EnFaute) {
        reponse += EcrireFauteSoap(lecture.Code, lecture.MessageFaute);
        return;
    }
    try {
        RequeteSoap requete = std::move(lecture.Requete);
        const OperationSoap& op = *requete.Operation;
        if (!op.Gestionnaire)
            throw ERemotableException("Op\xE9ration non disponible : " + op.Nom);
        ValeurSoap resultat = op.Gestionnaire(requete.Arguments);
        EcrireReponseSoap(table, op, resultat, forme, reponse);
    } catch (const EFauteSoap& f) {
        // Nothing of an answer begun stays before the fault.
        reponse.clear();
        reponse += EcrireFauteSoap(f.Code(), f.message());
    } catch (const Exception& e) {
        reponse.clear();
        reponse += EcrireFauteSoap(CodeFauteSoap::Server, e.message());
    }
}

std::string SimplifierTypesReponse(std::string_view reponse)
{
    static const std::pair<const char*, const char*> kEtapes[] = {
        {"NS2:TQzSvcWCleMatiereType", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleMatiere", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleModule", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleCursus", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleEnseignant", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleDiplome", "xsd:unsignedInt"},
        {"NS2:TQzSvcWClePartition", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleTDOption", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleEtudiant", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleRegroupement", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleSalle", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleCours", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleFamille", "xsd:unsignedInt"},
        {"NS2:TQzSvcWCleRubrique", "xsd:unsignedInt"},
        {"NS2:TQzSvcWPlacementSeances", "xsd:NMTOKEN"},
        {"NS2:TQzSvcWDuree", "xsd:double"},
        {"NS2:TQzSvcWSemaine", "xsd:unsignedShort"},
    };
    std::string r = StringReplaceAll(reponse, " xmlns:NS2=\"" + std::string(NamespaceServiceSvcW) + "\"", "");
    for (const auto& [quoi, par] : kEtapes)
        r = StringReplaceAll(r, quoi, par);
    return r;
}
