// Tables of the object database.
//
// TCustomTable stores every article of one article class (a TArticle
// descendant, datastore/Article.h) column by column: one column per published
// field, in the order of the class's published fields. An article is a
// 0-based number indexing the columns; operations whose names end in Numero
// take 1-based numbers. Freed numbers are reused last-in, first-out.
// Failures return false / nullptr / AucunArticle and keep a code in
// DerniereErreur (TexteErreur gives its text); nothing raises on bad input.
//
// TTable adds indexes with uniqueness rules, assignment with checks (an
// assignment refused by a uniqueness rule or at re-indexing changes
// nothing), deletion with the delete rules of the reference columns that
// point at the article, events before and after each assignment and
// deletion, article objects through its factory, and the XML export of its
// indexes and articles.
//
// Numbers 0x7FFFFFFF (AucunArticle) mean "no article" in both forms.
// Main thread only.
#pragma once

#include "datastore/Champ.h"
#include "datastore/Index.h"
#include "runtime/ObjetEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class TBase;
class TArticle;
class TFabriqueArticles;
class TListeArticles;
class TCustomTraiterArticle;
class TCustomFiltreArticle;
class TErreur;
class TResultat;

// Error codes kept in DerniereErreur.
enum : int32_t {
    ET_ArticleInexistant = -1,       // "CustomTable : Article inexistant"
    ET_Doublon = -2,                 // "Table : Création d'un doublon"
    ET_Indexation = -3,              // "Table : Erreur sur indexation"
    ET_IndexInexistant = -4,         // "Table : Index non existant"
    ET_Tri = -5,                     // "Table : Echec dans le tri des articles selon index"
    ET_SuppressionImpossible = -6,   // "CustomTable : Suppression article impossible"
    ET_AssignationImpossible = -7,   // "CustomTable : Assignation impossible"
    ET_TablePleine = -8,             // "CustomTable : Table pleine"
    ET_PasDeChampOriginal = -9,      // "TableDeTransitoires : Pas de champ original"
    ET_PasDArticleOriginal = -10,    // "TableDeTransitoires : Pas d'article original"
};

// Table events, allocated by InitialiserTables in this order.
extern TypeEventId EvtAvantAssignation;
extern TypeEventId EvtApresAssignation;
extern TypeEventId EvtAvantSuppression;
extern TypeEventId EvtApresSuppression;

class TCustomTable : public TObjetAbonnant {
    QZ_CLASSE(TCustomTable)
    // Declares the article class and creates one column per published field
    // (reference columns for fields of an article class). Raises
    // EDonneesInvalides naming the class and the field when a field's type
    // has no column class. `transitoire`: columns get no event of their own.
    TCustomTable(const TClasse* classeArticle, TBase* base, bool transitoire = false);
    ~TCustomTable() override;

    const TClasse* ClasseArticle() const { return classeArticle_; }
    TBase* Base() const { return base_; }
    int32_t NombreArticles() const { return nombreArticles_; }
    int32_t DerniereErreur() const { return derniereErreur_; }
    TFabriqueArticles* Fabrique() const { return fabrique_.get(); }
    bool EstTransitoire() const { return transitoire_; }

    int32_t NombreChamps() const { return static_cast<int32_t>(champs_.size()); }
    // Column at 0-based position i (nullptr outside).
    TCustomChamp* Champ(int32_t i) const;
    TCustomChamp* ChampNomme(const std::string& nom) const; // case ignored
    TCustomChamp* PremierChamp() const { return premierChamp_; }

    // Allocates a 0-based number (the last freed one first); false with -8
    // when none is left.
    virtual bool CreerArticle(uint32_t& numero);
    // Deletes the article of 1-based number; false with -1 when not in use.
    bool SupprimerArticle(uint32_t numero1);
    // Whether the 0-based number is in use.
    bool ArticleExiste(uint32_t numero) const;
    // The reference of 0-based article `numero` (a transient table gives the
    // article's origin).
    virtual TypeReferenceArticle ReferenceArticle(uint32_t numero);

    // Copies every stored column value of article numeroSource of
    // tableSource (same article class) into `numero`.
    bool CopierValeurs(TCustomTable& tableSource, uint32_t numeroSource, uint32_t numero);
    // Writes the object's values into 0-based `numero` (AucunArticle: a new
    // article, `numero` receives it). Plain value copy here.
    virtual bool AssignerArticle(TArticle& article, uint32_t& numero);
    // AssignerArticle into a number in use: -1 when not in use, -7 when
    // refused.
    bool AffecterArticle(TArticle& article, uint32_t numero);
    virtual bool CopierArticle(TArticle& article, uint32_t numero);
    // Writes the object into 1-based numero1, which must be in use (-1).
    virtual bool AffecterArticleNumero(uint32_t numero1, TArticle& article);
    virtual bool SupprimerArticleObjet(TArticle& article);
    virtual bool SupprimerArticleNumero(uint32_t numero1);
    // Column by column comparison of article `numero` with an object of the
    // same class.
    int ComparerArticle(uint32_t numero, TArticle& article);

    // Text of DerniereErreur ("" for 0 or an unknown code).
    virtual std::string TexteErreur() const;
    // Null references that a column forbids: "Erreur de règle d'intégrité du
    // champ référence" with one child per column; nullptr when none.
    TResultat* VerifierReferences(uint32_t numero);
    // Applies the delete rules of the columns that reference article
    // `numero`; false with -6 when a cascade failed.
    bool DetruireReferencants(uint32_t numero);

    // Trace switch (on unless switched off).
    bool TraceActive() const { return traceActive_; }
    void SetTraceActive(bool b) { traceActive_ = b; }
    // "Table de '%s' (%d élément(s))" when the trace is on.
    virtual std::string TexteTrace();
    // The text of each column's value joined by " | "; "" when the trace is
    // off or the article does not exist.
    std::string TexteArticle(uint32_t numero);
    // The article as a "classe" block (article class name) with one
    // "name = text" line per column; "" when the trace is off or the
    // article does not exist. Tracer nullptr: the default tracer.
    std::string TracerArticle(uint32_t numero, TCustomTraceur* traceur = nullptr);

    // Appends a "table" element with "classe"; the returned element.
    virtual pugi::xml_node EcrireXML(pugi::xml_node parent, uint8_t mode);

    // Sets DerniereErreur (for the layers built on tables).
    void SetErreur(int32_t code) { derniereErreur_ = code; }

protected:
    // Blank table for structure copies (CopierStructure fills it).
    TCustomTable(const TCustomTable& source, TBase* baseSource, TBase* baseDestination);
    void creerChamps();
    void ajouterChamp(TCustomChamp* champ);

    const TClasse* classeArticle_ = nullptr;
    TBase* base_ = nullptr;
    bool transitoire_ = false;
    std::vector<std::unique_ptr<TCustomChamp>> champs_;
    TCustomChamp* premierChamp_ = nullptr;
    int32_t nombreArticles_ = 0;
    std::unique_ptr<TFabriqueArticles> fabrique_;
    std::vector<uint32_t> numerosLibres_;
    int32_t derniereErreur_ = 0;
    bool traceActive_ = true;
    bool enregistree_ = false; // at the referentiel
};

class TTable : public TCustomTable {
    QZ_CLASSE(TTable)
    // Creates the columns, the main index "Index0" (when asked) and the
    // indexes the article class declares; registers at the referentiel.
    TTable(const TClasse* classeArticle, TBase* base, bool avecIndexPrincipal = true);
    ~TTable() override;
    // A structural copy of `source` (columns with their values, indexes) in
    // baseDestination; references into baseSource are re-pointed to its
    // tables of the same classes. Owned by the caller.
    static TTable* CopierStructure(const TTable& source, TBase* baseSource, TBase* baseDestination);

    TypeEtat Etat() const { return etat_; }
    void SetEtat(TypeEtat e) { etat_ = e; }
    uint32_t IndexDoublon() const { return indexDoublon_; }
    int32_t NumeroIndexPrincipal() const { return 0; }
    int32_t NombreIndex() const { return static_cast<int32_t>(index_.size()); }
    int32_t NombreIndexDeclares() const { return nombreIndexDeclares_; }
    TIndex* Index(int32_t i) const;

    // Adds an index; its number, or AucunArticle when it could not be made.
    uint32_t AjouterIndex(const std::string& nom, const std::vector<TypeCleIndex>& cles, TypeRegleUnicite regle);
    uint32_t AjouterIndexDecrit(const std::string& nom, const std::vector<TypeCleIndex>& cles,
                                TypeRegleUnicite regle)
    {
        return AjouterIndex(nom, cles, regle);
    }
    // A new temporary list of the articles in the order of index
    // `numeroIndex`; nullptr with -4 when there is no such index.
    TListeArticles* ListeArticlesIndex(int32_t numeroIndex);
    // Walks the index with the visitor: true when the visitor stopped it.
    bool ParcourirIndex(int32_t numeroIndex, TCustomTraiterArticle& visiteur);
    // 1-based position of the object's key in the index; trouve 0 (found),
    // 1 (insertion place), 2 (after the last, or no index: -4).
    uint32_t PositionDansIndex(TArticle& article, int32_t numeroIndex, int& trouve);
    // 1-based number of the article at 1-based position, or AucunArticle.
    uint32_t ArticleSelonIndex(uint32_t position, int32_t numeroIndex);
    // Article object at a position; mode 1: a transient copy.
    TArticle* ArticleDansIndex(int32_t numeroIndex, uint32_t position, uint8_t mode);

    // Mode 1: a new transient copy of article numero1 (in use); else the
    // factory's object (nullptr with -1 when not in use).
    TArticle* Article(uint32_t numero1, uint8_t mode = 0);
    void CreerArticlesParDefaut();
    // A new article with the object's values; its 1-based number or
    // AucunArticle. The object then designates the new article.
    uint32_t CreerDepuisArticle(TArticle& article);

    bool AssignerArticle(TArticle& article, uint32_t& numero) override;
    bool AffecterArticleNumero(uint32_t numero1, TArticle& article) override;
    bool SupprimerArticleObjet(TArticle& article) override;
    bool SupprimerArticleNumero(uint32_t numero1) override;
    std::string TexteErreur() const override;
    // Articles of this table whose reference column `numeroChamp` designates
    // `reference`, through the filter.
    TListeArticles* ArticlesReferencant(const TypeReferenceArticle& reference, int32_t numeroChamp,
                                        TCustomFiltreArticle* filtre);

    // Whether the article is being deleted further up the stack (a cascade
    // through a reference cycle leaves it to that deletion).
    static bool EnSuppression(const TCustomTable* table, uint32_t numero);

    // Verifies the articles to verify (all of them the first time).
    TResultat* VerifierArticles(uint8_t genre);

    // The articles' texts, one per line (CR LF), in "Index0" order.
    std::string TexteTrace() override;
    // With `avec`: a "classe" block (table class) with "Nombre Articles" and
    // a "table" block holding every article's block in "Index0" order;
    // without: the one-line "Table de '%s' (%d élément(s))".
    std::string Tracer(bool avec, TCustomTraceur* traceur = nullptr);
    pugi::xml_node EcrireXML(pugi::xml_node parent, uint8_t mode) override;

private:
    TTable(const TTable& source, TBase* baseSource, TBase* baseDestination);
    void desindexer(uint32_t n, const TypeEnsembleChamps& s, bool retrait);
    bool indexer(uint32_t n, const TypeEnsembleChamps& s, bool creation);

    std::vector<std::unique_ptr<TIndex>> index_;
    uint32_t indexDoublon_ = AucunArticle;
    TypeEtat etat_ = EI_Valide;
    int32_t nombreIndexDeclares_ = 0;
    std::unique_ptr<TListeArticles> articlesAVerifier_;
};

// Module initialisation: the four table events, the column classes.
void InitialiserTables();
