/*
 * Keeps named, tagged values in a tree whose levels are vectors sorted by name and searched by
 * halving. Stocker, Trouver and Supprimer share one scheme: split the path at its first point,
 * find the first name on this level, then recurse into the nested tree with the rest. Values enter
 * a level through TValeurProp, which takes over a fresh record but deeply copies one read from a
 * tree. Records read out share their nested tree with the store, so a change made through one
 * shows in the other.
 */
#include "runtime/Proprietes.h"

#include "runtime/Collation.h"

namespace {

const char* const kDoublon = "Les doublons ne sont pas autoris\xE9s dans cette liste";

// Rechercher and Egale both rely on this one order. Entries sorted by another comparison would no
// longer be found by the search.
int comparerNoms(const std::string& a, const std::string& b)
{
    return collation::compare(a, b, collation::Mode::Word);
}

// Possede stays 0, which lets TValeurProp take the record over without copying its nested tree.
TypeValeurPropriete avecTag(uint8_t tag)
{
    TypeValeurPropriete v;
    v.Tag = tag;
    return v;
}

bool valeursEgales(const TypeValeurPropriete& a, const TypeValeurPropriete& b)
{
    // Values are not converted between kinds: a tvEntier 5 and a tvCardinal 5 are unequal.
    if (a.Tag != b.Tag)
        return false;
    switch (a.Tag) {
    case tvEntier: return a.Entier == b.Entier;
    case tvCardinal: return a.Cardinal == b.Cardinal;
    case tvInt64: return a.Int64 == b.Int64;
    case tvQWord: return a.QWord == b.QWord;
    case tvExtended: return a.Extended == b.Extended;
    case tvChaine: return a.Chaine == b.Chaine;
    case tvBooleen: return a.Booleen == b.Booleen;
    case tvBlocFixe: return a.BlocFixe == b.BlocFixe;
    case tvBloc: return a.Bloc == b.Bloc;
    case tvProprietes:
        // If either tree is absent, the two are equal only when both are; otherwise the contents
        // decide, not the pointers.
        if (!a.Proprietes || !b.Proprietes)
            return a.Proprietes == b.Proprietes;
        return a.Proprietes->Egale(*b.Proprietes);
    default: return true;
    }
}

} // namespace

TypeValeurPropriete ValeurDeEntier(int32_t v)
{
    TypeValeurPropriete r = avecTag(tvEntier);
    r.Entier = v;
    return r;
}

TypeValeurPropriete ValeurDeCardinal(uint32_t v)
{
    TypeValeurPropriete r = avecTag(tvCardinal);
    r.Cardinal = v;
    return r;
}

TypeValeurPropriete ValeurDeInt64(int64_t v)
{
    TypeValeurPropriete r = avecTag(tvInt64);
    r.Int64 = v;
    return r;
}

TypeValeurPropriete ValeurDeQWord(uint64_t v)
{
    TypeValeurPropriete r = avecTag(tvQWord);
    r.QWord = v;
    return r;
}

TypeValeurPropriete ValeurDeExtended(const std::array<uint8_t, 10>& octets)
{
    TypeValeurPropriete r = avecTag(tvExtended);
    r.Extended = octets;
    return r;
}

TypeValeurPropriete ValeurDeChaine(const std::string& s)
{
    TypeValeurPropriete r = avecTag(tvChaine);
    // Without a zero byte, find gives npos and substr keeps the whole text; the five bytes "ab",
    // zero, "cd" give "ab".
    r.Chaine = s.substr(0, s.find('\0'));
    return r;
}

TypeValeurPropriete ValeurDeBooleen(bool b)
{
    TypeValeurPropriete r = avecTag(tvBooleen);
    r.Booleen = b;
    return r;
}

TypeValeurPropriete ValeurDeProprietes(std::unique_ptr<TProprietes> p)
{
    TypeValeurPropriete r = avecTag(tvProprietes);
    // A null pointer becomes an empty tree. Stocker uses this to create a missing level of a path.
    r.Proprietes = p ? std::shared_ptr<TProprietes>(std::move(p)) : std::make_shared<TProprietes>();
    return r;
}

TypeValeurPropriete ValeurDeBlocFixe(const std::array<uint8_t, 32>& octets)
{
    TypeValeurPropriete r = avecTag(tvBlocFixe);
    r.BlocFixe = octets;
    return r;
}

TypeValeurPropriete ValeurDeBloc(std::string octets)
{
    TypeValeurPropriete r = avecTag(tvBloc);
    r.Bloc = std::move(octets);
    return r;
}

void VerifierTypeValeur(const TypeValeurPropriete& v, uint8_t attendu)
{
    // The tag must match exactly. ValeurEnEntier on a tvCardinal record raises "0 attendu 1",
    // although both hold 32 bits.
    if (v.Tag != attendu)
        throw EExceptionProprieteTypeMismatch(
            Format("Type mismatch : %d attendu %d trouv\xE9", {static_cast<int>(attendu), static_cast<int>(v.Tag)}));
}

int32_t ValeurEnEntier(const TypeValeurPropriete& v)
{
    VerifierTypeValeur(v, tvEntier);
    return v.Entier;
}

std::string ValeurEnChaine(const TypeValeurPropriete& v)
{
    VerifierTypeValeur(v, tvChaine);
    return v.Chaine;
}

bool ValeurEnBooleen(const TypeValeurPropriete& v)
{
    VerifierTypeValeur(v, tvBooleen);
    return v.Booleen;
}

TProprietes* ValeurEnProprietes(const TypeValeurPropriete& v)
{
    VerifierTypeValeur(v, tvProprietes);
    return v.Proprietes.get();
}

TProprietes::TValeurProp::TValeurProp(TypeValeurPropriete v) : valeur_(std::move(v))
{
    // Possede 1 means that a tree still holds the nested tree, so it is replaced by a deep copy.
    // Copier builds its entries through this same constructor, which carries the copy down level
    // by level.
    if (valeur_.Possede == 1 && valeur_.Tag == tvProprietes && valeur_.Proprietes)
        valeur_.Proprietes = std::shared_ptr<TProprietes>(valeur_.Proprietes->Copier());
    // A stored tvProprietes value thus has a tree in every case, and the path methods can follow
    // the pointer without a null test.
    if (valeur_.Tag == tvProprietes && !valeur_.Proprietes)
        valeur_.Proprietes = std::make_shared<TProprietes>();
    // Must come after the test above. Records copied out of the store now carry 1, so storing one
    // of them again makes a copy.
    valeur_.Possede = 1;
}

void TProprietes::Vider()
{
    entrees_.clear();
}

void TProprietes::DecouperChemin(const std::string& chemin, std::string& premier, std::string& reste)
{
    // "impression.marges.haut" gives "impression" and "marges.haut". A final point leaves reste
    // empty, so "a." leads to the same entry as "a"; "a..b" leaves ".b", which raises once the
    // next level splits it.
    size_t p = chemin.find('.');
    if (p == 0)
        throw EExceptionProprietePathInvalide(
            Format("S\xE9parateur \"%s\" mal plac\xE9 dans \"%s\"", {std::string("."), chemin}));
    if (p == std::string::npos) {
        premier = chemin;
        reste.clear();
    } else {
        premier = chemin.substr(0, p);
        reste = chemin.substr(p + 1);
    }
}

size_t TProprietes::Rechercher(const std::string& nom, bool& trouve) const
{
    size_t bas = 0, haut = entrees_.size();
    // Names before bas sort below nom and those from haut on sort above it. Looking for "d" among
    // "a", "c", "e": milieu 1 moves bas to 2, milieu 2 moves haut to 2, and 2 is returned as the
    // place to insert.
    while (bas < haut) {
        size_t milieu = (bas + haut) / 2;
        int c = comparerNoms(entrees_[milieu].first, nom);
        if (c == 0) {
            trouve = true;
            return milieu;
        }
        if (c < 0)
            bas = milieu + 1;
        else
            haut = milieu;
    }
    trouve = false;
    return bas;
}

void TProprietes::Stocker(const std::string& chemin, TypeValeurPropriete v, bool remplacer)
{
    std::string premier, reste;
    DecouperChemin(chemin, premier, reste);
    bool trouve = false;
    size_t i = Rechercher(premier, trouve);
    if (!reste.empty()) {
        if (trouve) {
            const TypeValeurPropriete& existant = entrees_[i].second->Valeur();
            if (existant.Tag != tvProprietes)
                throw EExceptionProprietePathInvalide(
                    Format("Path invalide : sous-propriete de type %d et non %d (tvProprietes)",
                           {static_cast<int>(existant.Tag), static_cast<int>(tvProprietes)}));
        } else {
            // Inserting at i keeps the order and makes i the index of the new level, which the
            // recursive call below relies on.
            entrees_.insert(entrees_.begin() + static_cast<std::ptrdiff_t>(i),
                            Entree(premier, std::make_unique<TValeurProp>(ValeurDeProprietes(nullptr))));
        }
        // The remplacer flag matters only at the last name; the levels on the way are reused in
        // both modes.
        entrees_[i].second->Valeur().Proprietes->Stocker(reste, std::move(v), remplacer);
        return;
    }
    if (trouve) {
        if (!remplacer)
            throw EListError(kDoublon);
        // The new value is complete, deep copy included, before the old one is destroyed, so a
        // failed copy leaves the entry as it was. The entry keeps the spelling of its name:
        // Definir on "HAUT" leaves an existing "haut" so written.
        entrees_[i].second = std::make_unique<TValeurProp>(std::move(v));
        return;
    }
    entrees_.insert(entrees_.begin() + static_cast<std::ptrdiff_t>(i),
                    Entree(premier, std::make_unique<TValeurProp>(std::move(v))));
}

void TProprietes::Ajouter(const std::string& chemin, TypeValeurPropriete v)
{
    Stocker(chemin, std::move(v), false);
}

void TProprietes::Definir(const std::string& chemin, TypeValeurPropriete v)
{
    Stocker(chemin, std::move(v), true);
}

const TProprietes::TValeurProp* TProprietes::Trouver(const std::string& chemin) const
{
    std::string premier, reste;
    DecouperChemin(chemin, premier, reste);
    bool trouve = false;
    size_t i = Rechercher(premier, trouve);
    // A name missing at any level gives nullptr; only a badly placed point or a step through a
    // plain value raises.
    if (!trouve)
        return nullptr;
    const TValeurProp* e = entrees_[i].second.get();
    if (reste.empty())
        return e;
    if (e->Valeur().Tag != tvProprietes)
        throw EExceptionProprietePathInvalide(
            Format("Path invalide : sous-propri\xE9t\xE9 de type %d et non %d (tvProprietes)",
                   {static_cast<int>(e->Valeur().Tag), static_cast<int>(tvProprietes)}));
    return e->Valeur().Proprietes->Trouver(reste);
}

bool TProprietes::Chercher(const std::string& chemin, TypeValeurPropriete& v) const
{
    const TValeurProp* e = Trouver(chemin);
    if (!e)
        return false;
    // The string and block are copied, but the nested tree is shared with the entry.
    v = e->Valeur();
    return true;
}

void TProprietes::Lire(const std::string& chemin, TypeValeurPropriete& v) const
{
    if (!Chercher(chemin, v))
        throw EExceptionProprieteInexistante(Format("Propri\xE9t\xE9 non trouv\xE9" "e : %s", {chemin}));
}

bool TProprietes::Existe(const std::string& chemin) const
{
    try {
        return Trouver(chemin) != nullptr;
    } catch (const EExceptionProprietePathInvalide&) {
        // A path with a misplaced point, such as ".a", also ends here and counts as absent.
        return false;
    }
}

bool TProprietes::Supprimer(const std::string& chemin, TypeValeurPropriete* retire)
{
    std::string premier, reste;
    DecouperChemin(chemin, premier, reste);
    bool trouve = false;
    size_t i = Rechercher(premier, trouve);
    if (!trouve)
        return false;
    if (!reste.empty()) {
        const TypeValeurPropriete& e = entrees_[i].second->Valeur();
        if (e.Tag != tvProprietes)
            throw EExceptionProprietePathInvalide(
                Format("Path invalide : sous-propri\xE9t\xE9 de type %d et non %d (tvProprietes)",
                       {static_cast<int>(e.Tag), static_cast<int>(tvProprietes)}));
        // The parent stays in place even when this removes its last entry, so an empty tree can
        // remain.
        return e.Proprietes->Supprimer(reste, retire);
    }
    if (retire) {
        *retire = entrees_[i].second->Valeur();
        // The record is copied before erase destroys the entry. With Possede back at 0, storing it
        // elsewhere moves the nested tree without a deep copy.
        retire->Possede = 0;
    }
    entrees_.erase(entrees_.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

std::unique_ptr<TProprietes> TProprietes::Copier() const
{
    auto copie = std::make_unique<TProprietes>();
    copie->entrees_.reserve(entrees_.size());
    // The source is already sorted, so appending in its order keeps the copy searchable.
    for (const Entree& e : entrees_)
        copie->entrees_.emplace_back(e.first, std::make_unique<TValeurProp>(e.second->Valeur()));
    return copie;
}

void TProprietes::Element(int position, std::string& nom, TypeValeurPropriete& v) const
{
    if (position < 0 || position >= Nombre())
        throw EExceptionProprieteInexistante(Format("Index propri\xE9t\xE9 hors limites (%d)", {position}));
    nom = entrees_[static_cast<size_t>(position)].first;
    v = entrees_[static_cast<size_t>(position)].second->Valeur();
}

bool TProprietes::Egale(const TProprietes& autre) const
{
    if (entrees_.size() != autre.entrees_.size())
        return false;
    // Both lists stand in the same order, so comparing entries position by position is enough.
    for (size_t i = 0; i < entrees_.size(); ++i) {
        if (comparerNoms(entrees_[i].first, autre.entrees_[i].first) != 0)
            return false;
        if (!valeursEgales(entrees_[i].second->Valeur(), autre.entrees_[i].second->Valeur()))
            return false;
    }
    return true;
}
