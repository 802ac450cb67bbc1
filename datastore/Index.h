// Indexes of the object database and sorted number arrays.
//
// TTableauIndices: a compact growable array of 32-bit article indexes used
// either as a sorted set (Inserer/Retirer) or as a list in the caller's order
// (AjouterEnFin/InsererA/SupprimerA). Positions are 1-based. Stream form: the
// count as a 32-bit integer, then count x 4 little-endian bytes.
//
// TIndex: the articles of a table ordered by a key of one or more columns,
// each ascending or descending and compared in a column-specific mode;
// articles with equal keys are ordered by article index. A changed article
// waits in a set of articles to place, and is placed by binary insertion
// before the next read; an index with a uniqueness rule places at once so
// that the table can refuse a duplicate at the moment of the change.
// TIndexReferences is the reverse index of a reference column.
//
// Main thread only. An index belongs to its table or reference column.
#pragma once

#include "datastore/TypesBase.h"
#include "runtime/Serialisation.h"
#include "runtime/Trace.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class TCustomTable;
class TCustomChamp;
class TArticle;
class TListeArticles;
class TCustomFiltreArticle;
class TChampReference;

class TTableauIndices : public TCustomSerializable, public ITracable {
    QZ_CLASSE(TTableauIndices)
    explicit TTableauIndices(int32_t taillePage = 16);
    explicit TTableauIndices(TVierge) : TTableauIndices(16) {}
    // Page size 16, then a copy of `source` when given.
    static TTableauIndices* CreateCopie(const TTableauIndices* source);

    int32_t NombreElements() const { return nombre_; }
    int32_t NombreMaxElements() const { return static_cast<int32_t>(cellules_.size()); }
    int32_t TaillePage() const { return taillePage_; }
    // Number at 1-based position p (1..NombreElements).
    uint32_t Element(int32_t p) const { return cellules_[static_cast<size_t>(p - 1)]; }
    // The numbers in order.
    std::vector<uint32_t> Valeurs() const { return {cellules_.begin(), cellules_.begin() + nombre_}; }

    void Vider();
    // Set insertion: false when present.
    bool Inserer(uint32_t v);
    // Set removal: false when absent.
    bool Retirer(uint32_t v);
    // Set search: true when present; `position` is its position or where it
    // belongs (1-based).
    bool Rechercher(uint32_t v, int32_t& position) const;
    bool AjouterEnFin(uint32_t v);
    // Inserts at 1-based p (beyond the count: the gap is filled with 0);
    // false for p < 1.
    bool InsererA(uint32_t v, int32_t p);
    // Removes the number at p; nothing outside 1..count.
    void SupprimerA(int32_t p);
    // Same capacity, count and cells; the page size stays.
    void Copier(const TTableauIndices& source);
    // Replaces the content by `valeurs`, in that order (capacity: whole
    // pages).
    void Remplacer(const std::vector<uint32_t>& valeurs);

    // Count, then the cells. Reading checks the count against the bytes left.
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

    // "Elements = [a, b]".
    std::string TexteElements() const;

    // Trace: "TaillePage", "NombreMaxElements", "NombreElements"; contents
    // one "Element" section per number (option set) or the line
    // "Elements = [...]".
    bool GetTraceActive() override { return traceActive_; }
    void SetTraceActive(bool a) override { traceActive_ = a; }
    std::string TracerAttributs(TCustomTraceur& traceur) override;
    std::string TracerContenu(bool option, TCustomTraceur& traceur) override;
    std::string Tracer(bool option, TCustomTraceur* traceur) override;
    std::string TexteTrace() override { return Tracer(false, nullptr); }

private:
    void agrandir(int32_t capaciteMin);

    int32_t nombre_ = 0;
    int32_t taillePage_ = 16;
    std::vector<uint32_t> cellules_; // size = capacity
    bool traceActive_ = true;
};

// One key item given as a record.
struct TypeCleIndex {
    int32_t NumeroChamp = 0;
    bool Descendant = false;
    int32_t Mode = 0;
};

class TIndex : public TObject, public ITracable {
public:
    // Creates the index over `table` (nullptr: an index filled by its
    // owner, see TIndexReferences), queues every article of the table and,
    // under a uniqueness rule, places them at once.
    TIndex(const std::string& nom, TypeRegleUnicite regle, const std::vector<TypeCleIndex>& cles,
           TCustomTable* table);
    ~TIndex() override;

    // A copy of `source` for the table `nouvelleTable` (columns looked up by
    // number in the new table).
    TIndex(const TIndex& source, TCustomTable* nouvelleTable);

    const std::string& Nom() const { return nom_; }
    TCustomTable* Table() const { return table_; }
    TypeEtat Etat() const { return etat_; }
    void SetEtat(TypeEtat e) { etat_ = e; }
    TypeRegleUnicite Regle() const { return regle_; }
    const TypeEnsembleChamps& ChampsConcernes() const { return champsConcernes_; }
    int32_t NombreChamps() const { return static_cast<int32_t>(cles_.size()); }
    int32_t NombreTries() const { return tries_.NombreElements(); }
    int32_t NombreATrier() const { return aTrier_.NombreElements(); }

    void AjouterCle(int32_t numeroChamp, bool descendant, int32_t mode);

    // Places article n (changed columns S): see the class comment. False
    // when a uniqueness rule refuses it (nothing changed).
    bool Placer(uint32_t n, const TypeEnsembleChamps& s, bool force, bool nouveau);
    // Takes n out (retrait: it leaves the table) or, when its key columns
    // are about to change, moves it to the waiting set. Must run while n's
    // key values are still those it was placed with.
    void Retirer(uint32_t n, const TypeEnsembleChamps& s, bool retrait);
    // Places every waiting article that can be placed; false when one
    // cannot (it stays waiting, the failure is traced, EchecPlacement).
    bool PlacerEnAttente();
    // Where the object's key values stand: 0 found (egal: another article
    // with an equal key; otherwise the object itself), 1 not found (position
    // of the first greater key), 2 after every key (position AucunArticle).
    int Rechercher(TArticle& article, uint32_t& position, bool& egal);
    // The object's new key would break the uniqueness rule.
    bool EstDoublon(TArticle& article, const TypeEnsembleChamps& s);
    // 1-based position of article n, or NombreTries + 1 when not placed.
    uint32_t Position(uint32_t n);
    // Article index at 1-based position p, or AucunArticle.
    uint32_t ArticleALaPosition(uint32_t p);
    // A new temporary list of the placed articles in key order.
    TListeArticles* ListeArticles();

    // Schema mode only: an "index" element with "nom", "unicite" and one
    // "champ" per key item ("sens", "mode").
    void EcrireXML(pugi::xml_node parent, uint8_t mode);

    // Trace: "Nom", "Etat", "Table de classe", "RegleUnicite",
    // "NombreChamps", "ChampsConcernes", "Nombre articles triés",
    // "Nombre articles à trier"; contents: the sorted list, then the waiting
    // set.
    bool GetTraceActive() override { return traceActive_; }
    void SetTraceActive(bool a) override { traceActive_ = a; }
    std::string TracerAttributs(TCustomTraceur& traceur) override;
    std::string TracerContenu(bool option, TCustomTraceur& traceur) override;
    std::string Tracer(bool option, TCustomTraceur* traceur) override;
    std::string TexteTrace() override { return Tracer(false, nullptr); }

    // Whether a waiting article could not be placed at the last update.
    bool EchecPlacement() const { return echecPlacement_; }

protected:
    struct Cle {
        TCustomChamp* Champ = nullptr;
        int32_t NumeroChamp = 0;
        bool Descendant = false;
        int32_t Mode = 0;
    };
    int comparerArticles(uint32_t a, uint32_t b) const;
    int comparerObjet(TArticle& article, uint32_t b) const;
    bool toutesClesNulles(uint32_t n) const;
    bool toutesClesNullesObjet(TArticle& article) const;
    // Position search for n: whether n is there; `position`; `egal`.
    bool chercherPosition(uint32_t n, int32_t& position, bool& egal) const;
    void mettreAJour();

    std::string nom_;
    TCustomTable* table_ = nullptr;
    TypeEtat etat_ = EI_Valide;
    TypeRegleUnicite regle_ = ruiSansRegle;
    TypeEnsembleChamps champsConcernes_;
    std::vector<Cle> cles_;
    TTableauIndices tries_{512};
    TTableauIndices aTrier_{512};
    bool echecPlacement_ = false;
    bool traceActive_ = true;
};

class TIndexReferences : public TIndex {
public:
    explicit TIndexReferences(TChampReference* champ);
    TIndexReferences(const TIndexReferences& source, TCustomTable* nouvelleTable) : TIndex(source, nouvelleTable) {}

    // Like Rechercher, for the first article referencing r.
    int RechercherReference(const TypeReferenceArticle& r, uint32_t& position, bool& egal);
    // A new temporary list of the articles whose reference is r and that the
    // filter accepts (nullptr accepts all).
    TListeArticles* ArticlesReferencant(const TypeReferenceArticle& r, TCustomFiltreArticle* filtre);
};
