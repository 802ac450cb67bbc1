// Transient tables: one per article class, outside every base, holding the
// transient copies that editing code works on (TArticle mode 1). Each record
// has an origin, the article it was copied from ("ArticleOrigine", a
// reference column that is not among the table's columns, so copies,
// comparisons, traces and XML never show it). Writing a record back goes to
// its origin's table with that table's checks.
//
// TGestionnaireTablesTransitoires keeps the map class -> table and makes the
// tables on demand. At each collection pass an empty transient table is
// taken out of the map and handed to the collector of temporary objects: a
// later request for the class gets a new table, never the one being freed.
#pragma once

#include "datastore/Table.h"
#include "runtime/Collectable.h"

#include <memory>

class TChampReference;

class TTableDeTransitoires : public TCustomTable, public ICollectable {
    QZ_CLASSE(TTableDeTransitoires)
    explicit TTableDeTransitoires(const TClasse* classeArticle);
    ~TTableDeTransitoires() override;

    // The transient table of the class (created on first use).
    static TTableDeTransitoires* TableDeClasse(const TClasse* classeArticle);
    // Every copy whose origin is (numero, table) loses its origin (called
    // when that article is deleted).
    static void OublierOrigineDe(const TClasse* classeArticle, uint32_t numero, TCustomTable* table);

    // Every copy of an article of `table` loses its origin (the table is
    // being destroyed).
    static void OublierTableDe(const TClasse* classeArticle, TCustomTable* table);

    TChampReference* ChampArticleOrigine() const { return origine_.get(); }

    bool CreerArticle(uint32_t& numero) override;
    // The ORIGIN of record `numero`.
    TypeReferenceArticle ReferenceArticle(uint32_t numero) override;
    TCustomTable* TableOrigine(uint32_t numero);
    // 1-based number of the origin, AucunArticle when none.
    uint32_t NumeroOrigine(uint32_t numero);
    void AffecterOrigine(uint32_t numeroOrigine, TCustomTable* tableOrigine, uint32_t numeroTransitoire, bool copier);
    bool CopierArticle(TArticle& article, uint32_t numero) override;
    // Writes the record back into its origin (-10 when it has none).
    bool AffecterArticleNumero(uint32_t numero1, TArticle& article) override;
    // Deletes the ORIGIN of the transient article.
    bool SupprimerArticleObjet(TArticle& article) override;
    void ReinitialiserValeurs(uint32_t numero);
    void OublierOrigine(uint32_t numero, TCustomTable* table);
    TArticle* CreerTransitoire(TCustomTable* source, uint32_t numero1, TArticle* article = nullptr);
    void LibererTransitoire(TArticle& article);
    std::string TexteErreur() const override;

    // ICollectable: an empty table leaves the map and goes to the collector.
    void Collecter(TypeOptionsCollecte options, TResultat*& resultat) override;
    TypeOptionsCollecte GetOptions() override { return options_; }
    void SetOptions(TypeOptionsCollecte o) override { options_ = o; }
    bool GetCollecteActive() override { return active_; }
    void SetCollecteActive(bool a) override { active_ = a; }
    void AjouterOptions(TypeOptionsCollecte o) override { options_ = options_ + o; }
    void RetirerOptions(TypeOptionsCollecte o) override { options_ = options_ - o; }

private:
    std::unique_ptr<TChampReference> origine_;
    TypeOptionsCollecte options_{OC_Globale, OC_AvecDestruction, OC_AvecTrace, OC_AvecMessage};
    bool active_ = true;
};

class TGestionnaireTablesTransitoires {
public:
    static TTableDeTransitoires* Table(const TClasse* classeArticle);
    // The table of the class when there is one (nothing created).
    static TTableDeTransitoires* TableExistante(const TClasse* classeArticle);
    static void Retirer(const TClasse* classeArticle);
    // Frees every transient table (end of program, tests).
    static void Finaliser();
};
