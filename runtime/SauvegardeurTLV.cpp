/*
 * Stores a tree of named, typed values as a binary block and reads it back. Writing appends to one
 * string, recursing into nested trees; the stream form assembles that string first and then writes
 * it. Reading runs the same recursion over a Lecteur, which hides whether the bytes come from a
 * string or a stream and checks lengths before allocating. Entries with an unknown tag or an
 * unexpected size are skipped by their stored size, so the entries after them can still be read.
 */
#include "runtime/SauvegardeurTLV.h"

#include "runtime/ChainesRessources.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kEntete[] = "TLVtlv";
constexpr size_t kTailleEntete = 6;

// Lowest byte first whatever the machine's byte order: 258 (0x102) is stored as 02 01 00 00.
void ecrireInt32(std::string& s, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void ecrireUInt64(std::string& s, uint64_t u)
{
    for (int i = 0; i < 8; ++i)
        s.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void ecrireTaille(std::string& s, size_t taille)
{
    // Sizes are stored as signed 32-bit integers and the reader refuses negative ones, so this is
    // the largest size that can be read back.
    if (taille > 0x7FFFFFFF)
        throw EExceptionSauvegardeurTLV("EcrireTLV : propri\xE9t\xE9 trop grande");
    ecrireInt32(s, static_cast<int32_t>(taille));
}

// A block is the header, the entry count, then for each entry the name's length, the name, the
// tag, the value's size and the value. An entry named "a" holding a tvEntier takes 4 + 1 + 1 + 4 +
// 4 = 14 bytes, and an empty tree takes 10. lireBloc must follow any change made here.
void ecrireBloc(const TProprietes& arbre, std::string& s)
{
    s.append(kEntete, kTailleEntete);
    ecrireInt32(s, arbre.Nombre());
    for (int i = 0; i < arbre.Nombre(); ++i) {
        std::string nom;
        TypeValeurPropriete v;
        arbre.Element(i, nom, v);
        if (nom.empty())
            throw EExceptionSauvegardeurTLV("EcrireTLV : \xE9" "criture d'une propri\xE9t\xE9 de nom vide");
        // Tested before the entry's first byte is appended, because the switch has no default and
        // would otherwise leave a tag with neither size nor value.
        if (v.Tag > kDernierTagPropriete)
            throw EExceptionSauvegardeurTLV(
                Format("Tag de type %d inconnu dans EcrireTLV", {static_cast<int>(v.Tag)}));
        ecrireTaille(s, nom.size());
        s += nom;
        s.push_back(static_cast<char>(v.Tag));
        switch (v.Tag) {
        case tvEntier:
            ecrireInt32(s, 4);
            ecrireInt32(s, v.Entier);
            break;
        case tvCardinal:
            ecrireInt32(s, 4);
            ecrireInt32(s, static_cast<int32_t>(v.Cardinal));
            break;
        case tvInt64:
            ecrireInt32(s, 8);
            ecrireUInt64(s, static_cast<uint64_t>(v.Int64));
            break;
        case tvQWord:
            ecrireInt32(s, 8);
            ecrireUInt64(s, v.QWord);
            break;
        case tvExtended:
            ecrireInt32(s, 10);
            s.append(reinterpret_cast<const char*>(v.Extended.data()), v.Extended.size());
            break;
        case tvChaine: {
            // The text stops at its first NUL: "ab\0cd" is stored as the 2 bytes "ab". Without a
            // NUL, find gives npos and substr keeps the whole text.
            std::string texte = v.Chaine.substr(0, v.Chaine.find('\0'));
            ecrireTaille(s, texte.size());
            s += texte;
            break;
        }
        case tvBooleen:
            ecrireInt32(s, 1);
            s.push_back(v.Booleen ? 1 : 0);
            break;
        case tvProprietes:
            // A nested tree has no size field, since its own header and count delimit it; the
            // reader leaves the size out for this tag too. A null tree is stored as an empty block
            // and comes back as an empty tree, not as null.
            if (v.Proprietes)
                ecrireBloc(*v.Proprietes, s);
            else
                ecrireBloc(TProprietes(), s);
            break;
        case tvBlocFixe:
            ecrireInt32(s, 32);
            s.append(reinterpret_cast<const char*>(v.BlocFixe.data()), v.BlocFixe.size());
            break;
        case tvBloc:
            ecrireTaille(s, v.Bloc.size());
            s += v.Bloc;
            break;
        }
    }
}

// Where a block is read from: checks every length against the bytes left
// before anything is allocated.
class Lecteur {
public:
    virtual ~Lecteur() = default;

    // The other read methods all go through here. A length beyond the bytes left consumes the rest
    // of the source before raising, so the caller's position ends at the end of the data.
    std::string Octets(size_t n)
    {
        if (n > Restant()) {
            ToutConsommer();
            throw EReadError(LoadResString(SReadError));
        }
        std::string r(n, '\0');
        if (n > 0 && !Lire(r.data(), n))
            throw EReadError(LoadResString(SReadError));
        return r;
    }
    int32_t Int32()
    {
        std::string b = Octets(4);
        uint32_t u = 0;
        for (int i = 3; i >= 0; --i)
            u = (u << 8) | static_cast<unsigned char>(b[static_cast<size_t>(i)]);
        return static_cast<int32_t>(u);
    }
    uint64_t UInt64()
    {
        std::string b = Octets(8);
        uint64_t u = 0;
        for (int i = 7; i >= 0; --i)
            u = (u << 8) | static_cast<unsigned char>(b[static_cast<size_t>(i)]);
        return u;
    }
    uint8_t Octet() { return static_cast<uint8_t>(Octets(1)[0]); }

protected:
    virtual size_t Restant() = 0;
    virtual bool Lire(char* destination, size_t n) = 0;
    virtual void ToutConsommer() = 0;
};

class LecteurTexte : public Lecteur {
public:
    LecteurTexte(std::string_view d, size_t& p) : donnees_(d), position_(p) {}

protected:
    // A position past the end counts as no bytes left; a plain unsigned subtraction, such as 3 -
    // 5, would wrap to a huge number and let the read through.
    size_t Restant() override { return position_ <= donnees_.size() ? donnees_.size() - position_ : 0; }
    bool Lire(char* destination, size_t n) override
    {
        std::memcpy(destination, donnees_.data() + position_, n);
        position_ += n;
        return true;
    }
    void ToutConsommer() override { position_ = donnees_.size(); }

private:
    std::string_view donnees_;
    // Refers to the caller's variable, which therefore shows how far the read went even when an
    // exception leaves lireBloc. That variable must outlive the reader.
    size_t& position_;
};

class LecteurFlux : public Lecteur {
public:
    explicit LecteurFlux(Stream& flux) : flux_(flux) {}

protected:
    // A negative remainder is raised to 0 before the cast, which would otherwise turn it into a
    // huge size.
    size_t Restant() override { return static_cast<size_t>(std::max<int64_t>(flux_.Remaining(), 0)); }
    bool Lire(char* destination, size_t n) override
    {
        return flux_.Read(destination, static_cast<int64_t>(n)) == static_cast<int64_t>(n);
    }
    void ToutConsommer() override { flux_.Seek(0, SeekOrigin::End); }

private:
    Stream& flux_;
};

std::string hex(std::string_view b)
{
    static const char chiffres[] = "0123456789ABCDEF";
    std::string r;
    for (char c : b) {
        r.push_back(chiffres[(static_cast<unsigned char>(c) >> 4) & 0xF]);
        r.push_back(chiffres[static_cast<unsigned char>(c) & 0xF]);
    }
    return r;
}

// Reads one block into arbre and returns how many unknown tags it met, at this level and below. It
// calls itself for nested trees.
int lireBloc(TProprietes& arbre, Lecteur& l, int profondeur)
{
    // The outer block is level 1, so level 64 is still read and level 65 raises before any of its
    // bytes are consumed. This bounds the recursion on the call stack.
    if (profondeur > TSauvegardeurTLV::kProfondeurMax)
        throw EExceptionSauvegardeurTLV(
            Format("Corruption : plus de %d niveaux de propri\xE9t\xE9s imbriqu\xE9" "es",
                   {TSauvegardeurTLV::kProfondeurMax}));
    // Emptied before the header is checked, so a wrong header leaves an empty tree rather than the
    // old contents.
    arbre.Vider();
    std::string entete = l.Octets(kTailleEntete);
    if (entete != std::string_view(kEntete, kTailleEntete))
        throw EExceptionSauvegardeurTLV(
            Format("Header \"%s\" non respect\xE9, trouv\xE9 $%s", {std::string(kEntete), hex(entete)}));
    int32_t n = l.Int32();
    if (n < 0)
        throw EExceptionSauvegardeurTLV(Format("Corruption : header indique %d propri\xE9t\xE9s", {n}));
    int inconnus = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t longueur = l.Int32();
        if (longueur < 1)
            throw EExceptionSauvegardeurTLV("Corruption : nom de propri\xE9t\xE9 vide");
        std::string nom = l.Octets(static_cast<size_t>(longueur));
        uint8_t tag = l.Octet();
        int32_t taille = 0;
        if (tag != tvProprietes) {
            taille = l.Int32();
            if (taille < 0)
                throw EExceptionSauvegardeurTLV("Corruption : taille de propri\xE9t\xE9 vide");
        }
        const size_t s = static_cast<size_t>(taille);
        // Consuming the whole value keeps the reader aligned on the next entry. A tvEntier
        // announced with 8 bytes is dropped this way: it is not added to the tree, nor counted as
        // unknown.
        auto fixe = [&](size_t attendu) {
            if (s == attendu)
                return true;
            l.Octets(s); // another size: skipped, no value
            return false;
        };
        TypeValeurPropriete v;
        bool valeur = false;
        switch (tag) {
        case tvEntier:
        case tvCardinal:
            if ((valeur = fixe(4))) {
                int32_t x = l.Int32();
                // Both types share the same 4 bytes: a cardinal of 4294967295 is read as -1 and
                // the cast restores it.
                v = tag == tvEntier ? ValeurDeEntier(x) : ValeurDeCardinal(static_cast<uint32_t>(x));
            }
            break;
        case tvInt64:
        case tvQWord:
            if ((valeur = fixe(8))) {
                uint64_t x = l.UInt64();
                v = tag == tvInt64 ? ValeurDeInt64(static_cast<int64_t>(x)) : ValeurDeQWord(x);
            }
            break;
        case tvExtended:
            if ((valeur = fixe(10))) {
                std::array<uint8_t, 10> x{};
                std::memcpy(x.data(), l.Octets(10).data(), 10);
                v = ValeurDeExtended(x);
            }
            break;
        case tvBooleen:
            if ((valeur = fixe(1)))
                v = ValeurDeBooleen(l.Octet() != 0);
            break;
        case tvBlocFixe:
            if ((valeur = fixe(32))) {
                std::array<uint8_t, 32> x{};
                std::memcpy(x.data(), l.Octets(32).data(), 32);
                v = ValeurDeBlocFixe(x);
            }
            break;
        case tvChaine:
            v = ValeurDeChaine(l.Octets(s));
            valeur = true;
            break;
        case tvBloc:
            v = ValeurDeBloc(l.Octets(s));
            valeur = true;
            break;
        case tvProprietes: {
            // The subtree joins its parent only once it is complete, so an error inside it
            // discards what it held, while the parent keeps its earlier entries.
            auto sous = std::make_unique<TProprietes>();
            inconnus += lireBloc(*sous, l, profondeur + 1);
            v = ValeurDeProprietes(std::move(sous));
            valeur = true;
            break;
        }
        // Skipping relies on an unknown tag being followed by a size field, as every known tag but
        // tvProprietes is.
        default:
            l.Octets(s);
            ++inconnus;
            break;
        }
        if (valeur)
            arbre.Ajouter(nom, std::move(v));
    }
    return inconnus;
}

} // namespace

void TSauvegardeurTLV::EcrireTLV(const TProprietes* arbre, std::string& sortie)
{
    if (arbre)
        ecrireBloc(*arbre, sortie);
}

int TSauvegardeurTLV::LireTLV(TProprietes& arbre, std::string_view entree, size_t& position)
{
    LecteurTexte l(entree, position);
    return lireBloc(arbre, l, 1);
}

int TSauvegardeurTLV::LireTLV(TProprietes& arbre, std::string_view entree)
{
    // The end position is dropped, so bytes after the block go unnoticed; the overload taking a
    // position lets the caller see them.
    size_t position = 0;
    return LireTLV(arbre, entree, position);
}

void TSauvegardeurTLV::EcrireTLV(const TProprietes* arbre, Stream& flux)
{
    if (!arbre)
        return;
    std::string s;
    try {
        ecrireBloc(*arbre, s);
    } catch (...) {
        // What was assembled before the failure is written, as a writer
        // going straight to the stream would have done.
        flux.Write(s.data(), static_cast<int64_t>(s.size()));
        throw;
    }
    // A short write raises here, so a truncated block does not pass for a complete one.
    if (flux.Write(s.data(), static_cast<int64_t>(s.size())) != static_cast<int64_t>(s.size()))
        throw EWriteError(LoadResString(SWriteError));
}

int TSauvegardeurTLV::LireTLV(TProprietes& arbre, Stream& flux)
{
    LecteurFlux l(flux);
    return lireBloc(arbre, l, 1);
}
