// The referentiel: the process-wide catalogue of article classes.
//
// One node per article class, arranged like the class hierarchy with
// TArticle at the root. A node holds the fields the class publishes beyond
// its parent's, one entry per base (the base and the class's table in it, or
// a pass-through entry when only a subclass has a table there), and the
// reference columns that point at articles of the class. Tables register
// themselves here; bases reach their tables only through it.
//
// Declaring a class declares first the classes its reference fields point
// to, then its parent; a class already being declared (reference cycle) is
// not declared again. Declaring a class one of whose field types has no
// column class raises EInvalidOperation naming the class and the field.
//
// Main thread only.
#pragma once

#include "datastore/TypesBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class TClasse;
class TBase;
class TCustomTable;
class TChampPublie;
class TChampReference;
class TListeArticles;
class TCustomFiltreArticle;

struct TypeBaseEtTable {
    TBase* Base = nullptr;
    TCustomTable* Table = nullptr;
};

class TNoeudReferentiel {
public:
    TNoeudReferentiel(const TClasse* classe, TNoeudReferentiel* pere);
    ~TNoeudReferentiel();

    const TClasse* Classe() const { return classe_; }
    TNoeudReferentiel* Pere() const { return pere_; }
    int32_t NombreFils() const { return static_cast<int32_t>(fils_.size()); }
    TNoeudReferentiel* Fils(int32_t i) const { return fils_[static_cast<size_t>(i)].get(); }
    int32_t Profondeur() const { return profondeur_; }
    int32_t Rang() const { return rang_; }
    // "0", "0.1.2"...
    std::string Adresse() const;
    const std::vector<TypeBaseEtTable>& Entrees() const { return entrees_; }
    const std::vector<std::unique_ptr<TChampPublie>>& ChampsPropres() const { return champs_; }
    const std::vector<TChampReference*>& Referencants() const { return referencants_; }
    // Own fields of the ancestors first, then this node's.
    std::vector<TChampPublie*> TousChampsPublies() const;
    const TypeBaseEtTable* Entree(const TBase* base) const;
    // 0 for equal nodes or a node and its ancestor, else by sibling rank.
    static int Comparer(const TNoeudReferentiel* a, const TNoeudReferentiel* b);
    // "Classe = %s; Adresse = %s; Nombre champs = %d; Nombre tables = %d".
    std::string TexteTrace() const;

private:
    friend class TReferentiel;
    const TClasse* classe_;
    TNoeudReferentiel* pere_;
    std::vector<std::unique_ptr<TNoeudReferentiel>> fils_;
    std::vector<std::unique_ptr<TChampPublie>> champs_;
    std::vector<TypeBaseEtTable> entrees_; // sorted by base address
    std::vector<TChampReference*> referencants_;
    int32_t profondeur_ = 0;
    int32_t rang_ = 0;
};

class TReferentiel {
public:
    static TNoeudReferentiel* Racine();
    static bool Existe();
    // Frees the tree (end of program, tests).
    static void Finaliser();

    // The node of the class (created with its referenced classes and
    // ancestors); nullptr for a class that is not an article class or that is
    // being declared further up (reference cycle).
    static TNoeudReferentiel* DeclarerClasse(const TClasse* classe);
    static TNoeudReferentiel* Noeud(const TClasse* classe);
    // False when the class's node already has an entry for the table's base.
    static bool AjouterTable(TCustomTable* table);
    static bool RetirerTable(TCustomTable* table);
    static void AjouterChampReference(TChampReference* champ, const TClasse* classeReferencee);
    static void RetirerChampReference(TChampReference* champ, const TClasse* classeReferencee);
    // Every published field of the class, inherited first; the nodes own
    // them. Empty when the class has no node.
    static std::vector<TChampPublie*> ChampsPublies(const TClasse* classe);
    // The tables of the class and its subclasses in the base, tree order.
    static std::vector<TCustomTable*> Tables(const TClasse* classe, TBase* base);
    static int32_t NombreTablesDeBase(TBase* base);
    // Visits the tables of the base in tree order (a class's table stands for
    // its subtree); true when the visitor stopped the walk.
    static bool ParcourirTables(const std::function<bool(TCustomTable*)>& visiteur, TBase* base);
    // Frees the target's tables, then gives it structural copies of the
    // source's tables.
    static void CopierTables(TBase* source, TBase* cible);
    // Frees every table registered with the base (also those below a table
    // of an ancestor class, which the walks do not reach).
    static void RetirerBase(TBase* base);
    // A new temporary list of the articles of any table (of `base` when
    // given) that reference `reference` and that the filter accepts.
    static TListeArticles* ArticlesReferencant(const TypeReferenceArticle& reference, TCustomFiltreArticle* filtre,
                                               bool avecDoublons, TBase* base);

    // The referentiel's verifier (registered with the verification service
    // when the root is made): checks the tree after every structural change
    // (a new node, a reference column added or removed). Its pass reports,
    // under "TVerifierReferentiel.Verifier", a node whose parent node is not
    // its class's parent, an entry for a base missing at the parent, a class
    // and a subclass with tables in the same base, and reference columns
    // pointing at a class whose node comes after theirs.
    static class TCustomVerifiable* Verificateur();

    // The same for the reference of an article object.
    static TListeArticles* ArticlesReferencantArticle(class TArticle& article, TCustomFiltreArticle* filtre,
                                                      bool avecDoublons, TBase* base);
    // The access path of the class's published field at `position`
    // (nullptr for a stored field or a position beyond the fields).
    static const class TInfosAcces* InfosAcces(const TClasse* classe, int32_t position);

    // Sections: 1 "referentiel", 2 "schema", 4 "data".
    static void ExporterXML(pugi::xml_node parent, uint8_t sections, TBase* base);
};
