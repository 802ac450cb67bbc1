// Small value types shared by the object database: the reference to one
// article of one table, the article numbering convention, the life state of
// database objects, the uniqueness rule of an index, the delete rule of a
// reference column and the set of column numbers, with their text forms.
//
// Article numbering: inside a table an article is a 0-based index (what
// references, column stores and index arrays hold); the table operations
// whose names end in Numero, index positions and XML use index + 1.
// AucunArticle (0x7FFFFFFF) means "no article" in both forms and is never
// converted.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

class TCustomTable;

constexpr uint32_t AucunArticle = 0x7FFFFFFF;

// index -> number (index + 1), AucunArticle kept.
constexpr uint32_t NumeroDeIndice(uint32_t indice)
{
    return indice == AucunArticle ? AucunArticle : indice + 1;
}
// number -> index (number - 1), AucunArticle kept.
constexpr uint32_t IndiceDeNumero(uint32_t numero)
{
    return numero == AucunArticle ? AucunArticle : numero - 1;
}

// One article of one table. The original record also carried an interface
// reference that nothing ever set; it is left out.
struct TypeReferenceArticle {
    uint32_t IndiceArticle = AucunArticle;
    TCustomTable* Table = nullptr; // not owned
};

inline constexpr TypeReferenceArticle ReferenceArticleNulle{};

// Null when there is no article or no table (either suffices).
bool ReferenceArticleEstNulle(const TypeReferenceArticle& reference);
// -1, 0 or 1: tables first (by address, a total order stable for the life of
// the tables), then article indexes as unsigned numbers.
int ComparerReferencesArticle(const TypeReferenceArticle& a, const TypeReferenceArticle& b);
inline bool operator==(const TypeReferenceArticle& a, const TypeReferenceArticle& b)
{
    return a.Table == b.Table && a.IndiceArticle == b.IndiceArticle;
}

// Life state of a base, table, index or article object (one byte).
enum TypeEtat : uint8_t {
    EI_Valide = 0,
    EI_EnChargement = 1,
    EI_Detruite = 2,
};

// Uniqueness rule of an index (one byte).
enum TypeRegleUnicite : uint8_t {
    ruiSansRegle = 0,           // XML "sans"
    ruiCleUnique = 1,           // XML "unique"
    ruiCleUniqueSiNonNulle = 2, // XML "saufzero": all-null keys may repeat
};

// What deleting a referenced article does to the articles referencing it.
enum TypeRegleSuppressionReference : uint8_t {
    RSR_Suppression = 0,
    RSR_SuppressionInterdite = 1,
    RSR_ValeurParDefaut = 2,
};

// A set of column numbers 0..255. Adding a number above 255 is ignored.
class TypeEnsembleChamps {
public:
    TypeEnsembleChamps() = default;
    TypeEnsembleChamps(std::initializer_list<uint32_t> champs)
    {
        for (uint32_t c : champs)
            Inclure(c);
    }
    void Inclure(uint32_t champ)
    {
        if (champ <= 255)
            bits_.set(champ);
    }
    void Exclure(uint32_t champ)
    {
        if (champ <= 255)
            bits_.reset(champ);
    }
    bool Contient(uint32_t champ) const { return champ <= 255 && bits_.test(champ); }
    bool EstVide() const { return bits_.none(); }
    size_t Nombre() const { return bits_.count(); }
    static TypeEnsembleChamps Tous()
    {
        TypeEnsembleChamps e;
        e.bits_.set();
        return e;
    }
    bool operator==(const TypeEnsembleChamps& o) const { return bits_ == o.bits_; }

private:
    std::bitset<256> bits_;
};

class TChaineType {
public:
    // "EI_Valide", "EI_EnChargement", "EI_Detruite"; "Inconnu" otherwise.
    static std::string TexteEtat(uint8_t etat);
    // "ruiSansRegle", "ruiCleUnique", "ruiCleUniqueSiNonNulle"; "Inconnu".
    static std::string TexteRegleUnicite(uint8_t regle);
    // "RSR_Suppression", "RSR_SuppressionInterdite", "RSR_ValeurParDefaut"; "Inconnu".
    static std::string TexteRegleSuppressionReference(uint8_t regle);
    // Runs of consecutive numbers: "[0..2,5]", "[]" when empty.
    static std::string TexteEnsembleChamps(const TypeEnsembleChamps& ensemble);
};
