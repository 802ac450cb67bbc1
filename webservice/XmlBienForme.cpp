#include "webservice/XmlBienForme.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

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
};

// A character to look at: a control character XML cannot carry, and in
// UTF-8 the first byte of U+FFFE and U+FFFF.
constexpr bool AExaminer(unsigned b, bool utf8)
{
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || (utf8 && b == 0xEF);
}

constexpr std::array<uint8_t, 256> Classes(bool utf8)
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
        if (AExaminer(b, utf8))
            c |= kArretTexte | kArretValeur | kArretBrut;
        if (b == '<' || b == '&')
            c |= kArretTexte | kArretValeur;
        if (b == ']')
            c |= kArretTexte;
        if (b == '"' || b == '\'')
            c |= kArretValeur;
        t[b] = c;
    }
    return t;
}

constexpr std::array<uint8_t, 256> kClassesUtf8 = Classes(true);
constexpr std::array<uint8_t, 256> kClassesLatin1 = Classes(false);

constexpr std::string_view kNamespaceXml = "http://www.w3.org/XML/1998/namespace";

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
// The check

struct Faute {
    std::string Message;
};

class Verificateur {
public:
    Verificateur(std::string_view texte, CodageXml codage)
        : p_(texte.data()), fin_(texte.data() + texte.size()), utf8_(codage == CodageXml::Utf8),
          classes_(utf8_ ? kClassesUtf8 : kClassesLatin1)
    {
        pile_.reserve(16);
        attributs_.reserve(8);
        liaisons_.reserve(16);
    }

    // Throws Faute.
    void Document()
    {
        if (utf8_ && Suit("\xEF\xBB\xBF"))
            p_ += 3;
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
            if (Suit("<?"))
                Instruction();
            else if (Suit("<!--"))
                Commentaire();
            else if (Suit("<!DOCTYPE"))
                throw Faute{"Une requ\xEAte SOAP ne peut pas contenir de DTD"};
            else if (Suit("<!"))
                Echouer("section <! hors de l'\xE9l\xE9ment racine");
            else if (Suit("</"))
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

    bool Suit(std::string_view s) const
    {
        return static_cast<size_t>(fin_ - p_) >= s.size() && std::string_view(p_, s.size()) == s;
    }

    [[noreturn]] static void Echouer(const std::string& cause) { throw Faute{"XML mal form\xE9 : " + cause}; }

    // Two names compared byte by byte: names are short, a call to compare
    // them would cost more than the comparison.
    static bool Egaux(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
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
        if (b == 0xEF && fin_ - p_ >= 3 && static_cast<unsigned char>(p_[1]) == 0xBF &&
            (static_cast<unsigned char>(p_[2]) & 0xFE) == 0xBE)
            Echouer("caract\xE8re interdit U+" + Hexa(0xFFFEu + (static_cast<unsigned char>(p_[2]) & 1u)));
        ++p_;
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
        const char* deuxPoints = nullptr;
        bool qualifie = true;
        for (; p < fin && (classes[static_cast<unsigned char>(*p)] & kNom); ++p)
            if (*p == ':') {
                qualifie = !deuxPoints && p != debut;
                deuxPoints = p;
            }
        p_ = p;
        const std::string_view texte(debut, static_cast<size_t>(p - debut));
        if (!deuxPoints)
            return {texte, 0};
        if (!qualifie || deuxPoints + 1 == p)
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
            Passer<false>(kArretTexte);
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
    void Brut(std::string_view terminaison, const char* dans)
    {
        for (;;) {
            while (p_ < fin_ && *p_ != terminaison[0] && !(Classe(*p_) & kArretBrut))
                ++p_;
            if (p_ == fin_)
                FinDuTexte(dans);
            if (*p_ != terminaison[0])
                Caractere();
            else if (Suit(terminaison)) {
                p_ += terminaison.size();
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

    void Instruction()
    {
        p_ += 2; // "<?"
        if (p_ == fin_ || !(Classe(*p_) & kDebutNom))
            Echouer("nom attendu dans une instruction de traitement");
        Passer<true>(kNom);
        if (Suit("?>")) {
            p_ += 2;
            return;
        }
        if (p_ == fin_ || !(Classe(*p_) & kBlanc))
            Echouer("instruction de traitement mal form\xE9" "e");
        Brut("?>", "une instruction de traitement");
    }

    // The root element, whole.
    void ElementRacine()
    {
        if (OuvrirElement())
            return;
        while (!pile_.empty()) {
            Texte();
            if (Suit("</"))
                FermerElement();
            else if (Suit("<?"))
                Instruction();
            else if (Suit("<!--"))
                Commentaire();
            else if (Suit("<![CDATA[")) {
                p_ += 9;
                Brut("]]>", "une section CDATA");
            } else if (Suit("<!DOCTYPE"))
                throw Faute{"Une requ\xEAte SOAP ne peut pas contenir de DTD"};
            else if (Suit("<!"))
                Echouer("section <! inconnue dans l'\xE9l\xE9ment " + Cite(pile_.back().Nom));
            else
                OuvrirElement();
        }
    }

    // At '<' of a start tag: reads it, checks its names, and pushes the
    // element unless it is empty ("<a/>"); true for an empty element.
    bool OuvrirElement()
    {
        ++p_;
        const NomLu element = LireNom("une balise");
        const std::string_view nom = element.Texte;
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
            Passer<false>(kArretValeur);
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
        if (static_cast<size_t>(fin_ - p_) > ouvert.size() && Egaux(std::string_view(p_, ouvert.size()), ouvert) &&
            !(Classe(p_[ouvert.size()]) & kNom)) {
            nom = std::string_view(p_, ouvert.size());
            p_ += ouvert.size();
        } else
            nom = LireNom("une balise de fin").Texte;
        SauterBlancs();
        if (p_ == fin_ || *p_ != '>')
            Echouer("balise de fin de l'\xE9l\xE9ment " + Cite(nom) + " mal form\xE9" "e");
        ++p_;
        if (!Egaux(nom, pile_.back().Nom))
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
            for (auto l = liaisons_.rbegin(); l != liaisons_.rend(); ++l)
                if (Egaux(l->Prefixe, prefixe))
                    return l->Uri;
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

    static bool Egaux(const std::pair<std::string_view, std::string_view>& a,
                      const std::pair<std::string_view, std::string_view>& b)
    {
        return Egaux(a.second, b.second) && Egaux(a.first, b.first);
    }

    // The first key of `cles` found twice, if any: compared two by two when
    // they are few, sorted else.
    template <class Cle>
    static std::optional<Cle> Doublon(std::vector<Cle>& cles)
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

    static bool EstDeclaration(const NomLu& n) { return n.Prefixe == 5 && n.Texte.starts_with("xmlns:"); }

    // The names of the start tag just read: attributes once each, the
    // element's declarations made, every prefix declared.
    void VerifierNoms(const NomLu& element)
    {
        liaisonsElement_ = 0;
        bool qualifies = false;
        if (!attributs_.empty()) {
            if (attributs_.size() > 1) {
                noms_.clear();
                for (const Attribut& a : attributs_)
                    noms_.push_back(a.Nom.Texte);
                if (const auto d = Doublon(noms_))
                    Echouer("attribut en double dans l'\xE9l\xE9ment " + Cite(element.Texte) + " : " + Cite(*d));
            }
            // Undone by the caller for an empty element, by its end tag
            // else; a fault ends the check, whatever is left bound.
            for (const Attribut& a : attributs_) {
                if (EstDeclaration(a.Nom)) {
                    Lier(a.Nom.Local(), a.Valeur);
                    ++liaisonsElement_;
                } else
                    qualifies = qualifies || a.Nom.Prefixe != 0;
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
                Echouer("attribut en double dans l'\xE9l\xE9ment " + Cite(element.Texte) + " : " + Cite(d->second) +
                        " deux fois dans l'espace de noms " + Cite(d->first));
    }

    const char* p_;
    const char* const fin_;
    const bool utf8_;
    const std::array<uint8_t, 256>& classes_;
    std::vector<Cadre> pile_;
    std::vector<Attribut> attributs_; // of the start tag being read
    std::vector<std::string_view> noms_;
    std::vector<std::pair<std::string_view, std::string_view>> qualifies_; // namespace and local name
    size_t liaisonsElement_ = 0;
    std::vector<Liaison> liaisons_; // in scope, innermost last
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
