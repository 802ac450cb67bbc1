// TProprietes: a small tree of named, tagged values reached by dotted paths
// ("impression.marges.haut"); a value can itself be a tree. Names are
// compared without regard to case (the program's collation, word sort), and
// entries stand in that order. TSauvegardeurTLV (SauvegardeurTLV.h) stores a
// tree as a "TLVtlv" block.
//
// Failures raise exceptions of the EExceptionPropriete family, EListError
// for a duplicate name. A tree is used by one thread at a time.
#pragma once

#include "runtime/SysUtils.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

QZ_DECLARE_EXCEPTION(EExceptionPropriete, Exception)
QZ_DECLARE_EXCEPTION(EExceptionProprieteTypeMismatch, EExceptionPropriete)
QZ_DECLARE_EXCEPTION(EExceptionProprieteInexistante, EExceptionPropriete)
QZ_DECLARE_EXCEPTION(EExceptionProprietePathInvalide, EExceptionPropriete)

class TProprietes;

// The kind of a value; the numbers are the tags of the TLV block.
enum TypeTagPropriete : uint8_t {
    tvEntier = 0,     // 32-bit signed integer
    tvCardinal = 1,   // 32-bit value
    tvInt64 = 2,      // 64-bit value
    tvExtended = 3,   // x87 80-bit real, kept as its 10 bytes
    tvChaine = 4,     // 8-bit string (ends at its first zero byte)
    tvBooleen = 5,
    tvProprietes = 6, // nested tree
    tvBlocFixe = 7,   // 32 bytes
    tvBloc = 8,       // block of any size
    tvQWord = 9,      // 64-bit value
};
constexpr uint8_t kDernierTagPropriete = 9;

// One tagged value. Only the member of its tag is meaningful. A record
// built by the Valeur... builders has Possede 0; one obtained from a tree
// (Chercher, Lire, Element) has Possede 1 and its nested tree is borrowed
// from the tree (valid while the entry exists).
struct TypeValeurPropriete {
    uint8_t Possede = 0;
    uint8_t Tag = tvEntier;
    int32_t Entier = 0;
    uint32_t Cardinal = 0;
    int64_t Int64 = 0;
    uint64_t QWord = 0;
    std::array<uint8_t, 10> Extended{};
    std::string Chaine;
    bool Booleen = false;
    std::shared_ptr<TProprietes> Proprietes;
    std::array<uint8_t, 32> BlocFixe{};
    std::string Bloc;
};

TypeValeurPropriete ValeurDeEntier(int32_t v);
TypeValeurPropriete ValeurDeCardinal(uint32_t v);
TypeValeurPropriete ValeurDeInt64(int64_t v);
TypeValeurPropriete ValeurDeQWord(uint64_t v);
TypeValeurPropriete ValeurDeExtended(const std::array<uint8_t, 10>& octets);
// A copy of the text up to its first zero byte.
TypeValeurPropriete ValeurDeChaine(const std::string& s);
TypeValeurPropriete ValeurDeBooleen(bool b);
// The record carries the tree; storing it makes the tree the store's.
TypeValeurPropriete ValeurDeProprietes(std::unique_ptr<TProprietes> p);
TypeValeurPropriete ValeurDeBlocFixe(const std::array<uint8_t, 32>& octets);
TypeValeurPropriete ValeurDeBloc(std::string octets);

// Raises EExceptionProprieteTypeMismatch ("Type mismatch : %d attendu %d
// trouvé", expected then found) when the record's tag is not `attendu`.
void VerifierTypeValeur(const TypeValeurPropriete& v, uint8_t attendu);
int32_t ValeurEnEntier(const TypeValeurPropriete& v);
std::string ValeurEnChaine(const TypeValeurPropriete& v);
bool ValeurEnBooleen(const TypeValeurPropriete& v);
// The nested tree (borrowed from the record).
TProprietes* ValeurEnProprietes(const TypeValeurPropriete& v);

class TProprietes {
public:
    // One stored value; it owns its string, block and nested tree.
    class TValeurProp {
    public:
        // A record with Possede 0 is taken over as it is; one with Possede 1
        // (read from a tree) is copied, its nested tree deeply, so that no
        // tree is ever held twice.
        explicit TValeurProp(TypeValeurPropriete v);
        const TypeValeurPropriete& Valeur() const { return valeur_; }

    private:
        TypeValeurPropriete valeur_;
    };

    TProprietes() = default;
    TProprietes(const TProprietes&) = delete;
    TProprietes& operator=(const TProprietes&) = delete;

    void Vider();
    // Stores under the path, creating the nested trees on the way; an
    // existing name at the last step raises EListError. The value is
    // dropped when the store fails.
    void Ajouter(const std::string& chemin, TypeValeurPropriete v);
    // The same, replacing an existing value at the last step.
    void Definir(const std::string& chemin, TypeValeurPropriete v);
    // True when the path leads to a value; `v` then is a copy of it with
    // Possede 1. A step through a value that is not a tree raises
    // EExceptionProprietePathInvalide.
    bool Chercher(const std::string& chemin, TypeValeurPropriete& v) const;
    // As Chercher; a missing path raises EExceptionProprieteInexistante
    // ("Propriété non trouvée : %s").
    void Lire(const std::string& chemin, TypeValeurPropriete& v) const;
    // Never raises for a path through a value that is not a tree.
    bool Existe(const std::string& chemin) const;
    // Removes the entry at the end of the path and hands its value to the
    // caller (`retire`, Possede 0: a nested tree is then the caller's).
    // False when the last name is missing.
    bool Supprimer(const std::string& chemin, TypeValeurPropriete* retire = nullptr);
    // A deep copy.
    std::unique_ptr<TProprietes> Copier() const;
    int Nombre() const { return static_cast<int>(entrees_.size()); }
    // The entry at a position of the sorted list; out of range raises
    // EExceptionProprieteInexistante ("Index propriété hors limites (%d)").
    void Element(int position, std::string& nom, TypeValeurPropriete& v) const;

    // Splits at the first "."; a path starting with "." raises
    // EExceptionProprietePathInvalide.
    static void DecouperChemin(const std::string& chemin, std::string& premier, std::string& reste);

    // Same names (in the tree's sense) and equal values, nested trees
    // compared deeply.
    bool Egale(const TProprietes& autre) const;

private:
    using Entree = std::pair<std::string, std::unique_ptr<TValeurProp>>;

    // Position of a name, or of where it would be inserted; `trouve` tells.
    size_t Rechercher(const std::string& nom, bool& trouve) const;
    void Stocker(const std::string& chemin, TypeValeurPropriete v, bool remplacer);
    const TValeurProp* Trouver(const std::string& chemin) const;

    std::vector<Entree> entrees_;
};
