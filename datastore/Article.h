// Articles of the object database, their factories, lists, visitors and
// filters.
//
// TArticle is the base of every record class. A descendant declares its data
// as published properties (runtime/InfoTypes.h) whose index is the column
// position; the accessors (GetInteger(i), SetString(i, v)...) read and write
// that column of the article's table at the article's number. An article
// object is only a view (table + number), in one of two modes:
//   0  a view of an article of a real table: setters write straight into the
//      table, without checks, index updates or events;
//   1  a transient copy held in the class's transient table
//      (datastore/TableTransitoire.h): editing code sets its properties,
//      then writes it back with Modifier (checks, indexes, events of the
//      origin's table) or makes a new article with Creer(table).
// Article objects are made only by the factories of the tables and are all
// freed at the next collection pass of the collectables service: use them
// within the current pass of the loop and do not keep them.
//
// Class hooks: an article class may register a TCrochetsArticle (indexes of
// its tables, default articles, the published-field options of its
// reference fields, the per-article check). A class without hooks uses its
// parent's.
//
// Declaring an article class and using its table:
//
//   class TPersonne : public TArticle {            // Personne.h
//       QZ_CLASSE(TPersonne)
//       explicit TPersonne(TVierge v) : TArticle(v) {}
//   };
//   QZ_DEFINIR_CLASSE(TPersonne, TArticle)         // Personne.cpp
//   // module initialisation, after InitialiserBaseDeDonnees():
//   TInfoTypes::DeclarerProprietes(TPersonne::Classe(),
//       {{"Nom", "string", tkLString, nullptr, 0, true},      // index = column
//        {"Ville", "TVille", tkClass, TVille::Classe(), 1, true}}); // reference
//   TArticle::DeclarerCrochets(TPersonne::Classe(), &crochets); // optional
//
//   TTable* t = base.CreerTable(TPersonne::Classe()); // the base owns it
//   TArticle* a = TArticle::Transitoire(t, AucunArticle); // blank copy
//   a->SetString(0, "Dupont");
//   if (auto e = a->Creer(*t); e.Echec()) ...     // refused: e says why
//   TArticle* c = t->Article(1, 1);               // copy of article 1
//   c->SetString(0, "Durand");
//   c->Modifier();                                // written back with checks
//   t->Article(1)->GetString(0);                  // a view (mode 0)
//
// Main thread only.
#pragma once

#include "datastore/TypesBase.h"
#include "runtime/Collectable.h"
#include "runtime/ErreurPossedee.h"
#include "runtime/ObjetTemporaire.h"
#include "runtime/ProprietePubliee.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class TCustomTable;
class TTable;
class TTableDeTransitoires;
class TCustomChamp;
class TChampReference;
class TErreur;
class TResultat;
class TArticle;
class TCustomTraiterArticle;
class TListeArticles;

// The published fields of an article class (items TChampPublie, not owned).
class TListeChampsPublies : public TListeProprietesPubliees {
    QZ_CLASSE(TListeChampsPublies)
    explicit TListeChampsPublies(const TClasse* classeArticle);
    explicit TListeChampsPublies(TVierge v) : TListeProprietesPubliees(v) {}
    class TChampPublie* Champ(int32_t position) const;
};

// Class-level hooks of an article class.
class TCrochetsArticle {
public:
    virtual ~TCrochetsArticle() = default;
    // Adds the class's indexes to a new table (AjouterIndex).
    virtual void DefinirIndex(TTable&) const {}
    // Creates the class's default articles in a table of a base.
    virtual void CreerArticlesParDefaut(TTable&) const {}
    // The article a RSR_ValeurParDefaut reference receives when the article
    // it designated is deleted; nullptr for none.
    virtual TArticle* ArticleParDefaut(TCustomTable&) const { return nullptr; }
    // Changes the options of the class's own published fields.
    virtual void AjusterChampsPublies(TListeChampsPublies&) const {}
    // The check of one article (nullptr when correct).
    virtual TResultat* Verifier(TArticle&, uint8_t) const { return nullptr; }
};

class TArticle : public TObjetInterfacable {
    QZ_CLASSE(TArticle)
    explicit TArticle(TVierge v) : TObjetInterfacable(v) {}
    ~TArticle() override;

    // Registers the hooks of an article class (not owned; they live for the
    // run). The class must derive from TArticle.
    static void DeclarerCrochets(const TClasse* classe, const TCrochetsArticle* crochets);
    // The hooks of the class or its nearest ancestor with hooks (default
    // hooks otherwise).
    static const TCrochetsArticle& Crochets(const TClasse* classe);
    // A new list of the published fields of the class (inherited first);
    // owned by the caller, and the items too.
    static TListeChampsPublies* CreerChampsPublies(const TClasse* classe);

    int32_t Handle() const { return handle_; }
    uint8_t Mode() const { return mode_; }
    TCustomTable* Table() const { return table_; }
    uint32_t Numero() const { return numero_; }
    TypeEtat Etat() const { return etat_; }
    uint32_t PositionIndex = 0;

    // Not detached, has a table and (mode 0) its number is in use.
    bool EstValide() const;
    void Detacher();
    // Mode 0: the article itself; mode 1: its origin; not valid: null.
    TypeReferenceArticle Reference() const;
    // Re-points the object: a transient copy takes (numero1 - 1, table) as
    // origin (values copied when `copier`); a mode-0 object takes the table
    // and number.
    void Rattacher(TCustomTable* table, uint32_t numero1, bool copier);
    void DetacherOrigine();
    // A transient copy goes back to its transient table's pool.
    void Liberer();
    // Different classes by class name (case ignored), else column by
    // column.
    int Comparer(TArticle& autre);

    // Editing.
    void Reinitialiser();
    bool Assigner(TArticle& source);
    bool Copier(TArticle& source);
    // nullptr on success; otherwise "%s.Creer : Impossible de créer
    // l'article" with the table's error text as child.
    [[nodiscard]] TErreurPossedee Creer(TTable& table);
    [[nodiscard]] TErreurPossedee Modifier(TArticle* source = nullptr);
    [[nodiscard]] TErreurPossedee Supprimer();
    // nullptr when the article may be deleted; else "Suppression article
    // Impossible : %s" (with the refusing referencing article's error).
    [[nodiscard]] TErreurPossedee TesterSuppression();
    // A new temporary list of the deletable articles of `liste`.
    TListeArticles* ArticlesSupprimables(TListeArticles& liste);
    TResultat* Verifier(uint8_t genre);

    std::string TexteTrace();
    // An "article" element with the 1-based "numero" and one "champ" per
    // column holding the value's text (converted to UTF-8).
    pugi::xml_node EcrireXML(pugi::xml_node parent, uint8_t mode);

    // Accessors of the published fields, by column position. EInvalidCast
    // when the column is of another class.
    uint32_t GetCardinal(int32_t i) const;
    void SetCardinal(int32_t i, uint32_t v);
    int32_t GetInteger(int32_t i) const;
    void SetInteger(int32_t i, int32_t v);
    std::string GetString(int32_t i) const;
    void SetString(int32_t i, const std::string& v);
    TObject* GetObject(int32_t i) const;
    void SetObject(int32_t i, TObject* v);
    double GetDouble(int32_t i) const;
    void SetDouble(int32_t i, double v);
    bool GetBooleen(int32_t i) const;
    void SetBooleen(int32_t i, bool v);
    TypeReferenceArticle GetReference(int32_t i) const;
    // Stores a reference to `article` (nullptr: the null reference).
    void SetReference(int32_t i, TArticle* article);
    TCustomChamp* ChampNumero(int32_t i) const;

    // A new transient copy of article numero1 of `table` (through the
    // class's transient table).
    static TArticle* Transitoire(TCustomTable* table, uint32_t numero1);

    // Used by the factories and tables.
    static TArticle* Construire(const TClasse* classe, TCustomTable* table, uint8_t mode, uint32_t numero1);
    void LibererParFabrique();
    void SetNumero(uint32_t n) { numero_ = n; }
    void SetTable(TCustomTable* t) { table_ = t; }

private:
    int32_t handle_ = 0;
    uint8_t mode_ = 0;
    TCustomTable* table_ = nullptr;
    uint32_t numero_ = AucunArticle;
    TypeEtat etat_ = EI_Valide;
};

// The article objects handed out for one table (mode 0): the same object for
// a number within a pass; freed at the next collection.
class TFabriqueArticles : public TObject, public ICollectable {
public:
    // Registers with the collectables service (datastore/Collectables.h).
    explicit TFabriqueArticles(TCustomTable* table);
    ~TFabriqueArticles() override;
    // The object of 0-based `numero`, nullptr with -1 when not in use.
    TArticle* Article(uint32_t numero);
    // Detaches and pools the object of `numero` (after its deletion).
    void Liberer(uint32_t numero);
    // Frees every object handed out (a warning line per transient copy in
    // the default tracer).
    void Collecter(TypeOptionsCollecte options, TResultat*& resultat) override;
    int32_t NombreEnCache() const;
    // Number of warnings written by collections so far (whole run).
    static int32_t NombreAvertissements();

    TypeOptionsCollecte GetOptions() override { return options_; }
    void SetOptions(TypeOptionsCollecte o) override { options_ = o; }
    bool GetCollecteActive() override { return active_; }
    void SetCollecteActive(bool a) override { active_ = a; }
    void AjouterOptions(TypeOptionsCollecte o) override { options_ = options_ + o; }
    void RetirerOptions(TypeOptionsCollecte o) override { options_ = options_ - o; }

protected:
    TCustomTable* table_;
    std::vector<TArticle*> cache_;
    std::vector<TArticle*> reserve_;
    TypeOptionsCollecte options_{OC_Globale, OC_AvecDestruction, OC_AvecTrace, OC_AvecMessage};
    bool active_ = true;
};

// The transient copies of one transient table, pooled for reuse.
class TFabriqueTransitoires : public TFabriqueArticles {
public:
    using TFabriqueArticles::TFabriqueArticles;
    // A copy of article numero1 of `source` (a table), of the object
    // `article`, or a blank one.
    TArticle* CreerTransitoire(TCustomTable* source, uint32_t numero1, TArticle* article = nullptr);
    // Takes the object back into the pool.
    void Restituer(TArticle* article);
    void Collecter(TypeOptionsCollecte options, TResultat*& resultat) override;
};

// Holds a reference and gives the referenced article as a transient copy,
// the same object as long as the reference does not change.
class TArticleEtReference : public TObjetTemporaire {
public:
    TArticleEtReference() = default;
    ~TArticleEtReference() override;
    void DefinirReference(const TypeReferenceArticle& reference);
    const TypeReferenceArticle& Reference() const { return reference_; }
    TArticle* Article();
    uint32_t Numero() const { return NumeroDeIndice(reference_.IndiceArticle); }

private:
    TypeReferenceArticle reference_;
    TArticle* article_ = nullptr;
};

// A list of article references, walked with a visitor.
class TListeArticles : public TObjetTemporaire {
    QZ_CLASSE(TListeArticles)
    // A temporary list is freed at the next collection pass unless freed
    // before.
    explicit TListeArticles(bool temporaire = true, bool avecDoublons = true);
    static TListeArticles* CreateCopie(const TListeArticles& source, bool temporaire = true);

    int32_t Nombre() const { return static_cast<int32_t>(refs_.size()); }
    const TypeReferenceArticle& Element(int32_t i) const { return refs_[static_cast<size_t>(i)]; }
    const std::vector<TypeReferenceArticle>& Elements() const { return refs_; }
    void Vider() { refs_.clear(); }
    void CopierDepuis(const TListeArticles& source, int32_t debut);
    void Ajouter(const TListeArticles& autre);
    // Without duplicates, an entry already present is not added again.
    void AjouterReference(uint32_t numero, TCustomTable* table);
    void AjouterArticle(TArticle& article);
    bool RetirerReference(uint32_t numero, TCustomTable* table);
    bool Contient(const TypeReferenceArticle& r) const;
    // Visits each entry from `debut`; entries whose article no longer
    // exists (or that are not in a TTable) are dropped without a visit.
    // True when the visitor stopped the walk.
    bool Parcourir(TCustomTraiterArticle& visiteur, int32_t debut = 0);

private:
    std::vector<TypeReferenceArticle> refs_;
    bool avecDoublons_;
};

class TCustomTraiterArticle : public TArticleEtReference {
public:
    // True stops the walk.
    virtual bool Traiter(TListeArticles&) { return false; }
    int32_t PositionListe = 0;
};

// Decides, column by column, which referencing articles enter a listing.
class TCustomFiltreArticle : public TArticleEtReference {
public:
    explicit TCustomFiltreArticle(bool ignorerTransitoires = false) : IgnorerTransitoires(ignorerTransitoires) {}
    virtual bool Accepter(TChampReference&) { return true; }
    bool IgnorerTransitoires;
};

class TFiltreSuppressionReferencant : public TCustomFiltreArticle {
public:
    TFiltreSuppressionReferencant() : TCustomFiltreArticle(true) {}
    bool Accepter(TChampReference& champ) override;
    bool SuppressionInterdite = false;
};

class TFiltreDestructionReferencant : public TCustomFiltreArticle {
public:
    TFiltreDestructionReferencant() : TCustomFiltreArticle(true) {}
    bool Accepter(TChampReference& champ) override;
};

class TListerArticleSupprimable : public TCustomTraiterArticle {
public:
    TListerArticleSupprimable();
    bool Traiter(TListeArticles&) override;
    std::unique_ptr<TListeArticles> Resultats;
};

class TVerifierArticle : public TCustomTraiterArticle {
public:
    explicit TVerifierArticle(uint8_t genre) : genre_(genre) {}
    bool Traiter(TListeArticles&) override;
    TResultat* Resultat = nullptr;

private:
    uint8_t genre_;
};

class TTracerArticle : public TCustomTraiterArticle {
public:
    bool Traiter(TListeArticles&) override;
    std::string Texte;
};

class TTesterSuppressionImpossible : public TCustomTraiterArticle {
public:
    bool Traiter(TListeArticles&) override;
    TErreurPossedee Resultat;
};

class TTraiterDestruction : public TCustomTraiterArticle {
public:
    bool Traiter(TListeArticles&) override;
};

class TSaveArticleToXMLNode : public TCustomTraiterArticle {
public:
    TSaveArticleToXMLNode(pugi::xml_node* noeud, uint8_t mode) : noeud_(noeud), mode_(mode) {}
    bool Traiter(TListeArticles&) override;

private:
    pugi::xml_node* noeud_;
    uint8_t mode_;
};

// Module initialisation: registers TArticle and TListeChampsPublies.
void InitialiserArticles();
