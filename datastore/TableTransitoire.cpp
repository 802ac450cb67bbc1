/*
 * Keeps working copies of articles in one table per class, remembers where each copy came from,
 * and sends edits and deletions back there. Lookups by class share one map, which Table fills and
 * Collecter, the destructor and Retirer empty. A copy's origin sits in a separate reference
 * column, and the write-back and delete methods read that column to find the target table. When a
 * source article or table goes away, OublierOrigineDe or OublierTableDe must run so that no copy
 * still points at it.
 */
#include "datastore/TableTransitoire.h"

#include "datastore/Article.h"
#include "datastore/ChampReference.h"
#include "datastore/Collectables.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/RamasseMiettes.h"

#include <map>

QZ_DEFINIR_CLASSE_ABSTRAITE(TTableDeTransitoires, TCustomTable)

namespace {
// A function-local static is built on the first call, so the map does not depend on the
// initialisation order of globals in other files.
std::map<const TClasse*, TTableDeTransitoires*>& carte()
{
    static std::map<const TClasse*, TTableDeTransitoires*> c;
    return c;
}
} // namespace

TTableDeTransitoires::TTableDeTransitoires(const TClasse* classeArticle) : TCustomTable(classeArticle, nullptr, true)
{
    fabrique_ = std::make_unique<TFabriqueTransitoires>(this);
    origine_ = std::make_unique<TChampReference>("ArticleOrigine", this, classeArticle, true, RSR_ValeurParDefaut,
                                                  true);
    // The origin column stands in as first column only when the base constructor set none;
    // CreerArticle and the destructor both test for this case.
    if (!premierChamp_)
        premierChamp_ = origine_.get();
    TSingletonCollectables::Ajouter(this);
}

TTableDeTransitoires::~TTableDeTransitoires()
{
    auto& c = carte();
    auto it = c.find(classeArticle_);
    // A collected table has already left the map and a newer one may be registered for the same
    // class, so only an entry that points to this object is erased.
    if (it != c.end() && it->second == this)
        c.erase(it);
    fabrique_.reset();
    TSingletonCollectables::Retirer(this);
    // Cleared before origine_ frees the column, so that the base destructor does not start with a
    // dangling pointer.
    if (premierChamp_ == origine_.get())
        premierChamp_ = nullptr;
    origine_.reset();
}

TTableDeTransitoires* TTableDeTransitoires::TableDeClasse(const TClasse* classeArticle)
{
    return TGestionnaireTablesTransitoires::Table(classeArticle);
}

void TTableDeTransitoires::OublierOrigineDe(const TClasse* classeArticle, uint32_t numero, TCustomTable* table)
{
    // TableExistante creates nothing: without a table there are no copies whose origin could need
    // clearing.
    if (TTableDeTransitoires* t = TGestionnaireTablesTransitoires::TableExistante(classeArticle))
        t->OublierOrigine(numero, table);
}

void TTableDeTransitoires::OublierTableDe(const TClasse* classeArticle, TCustomTable* table)
{
    TTableDeTransitoires* t = TGestionnaireTablesTransitoires::TableExistante(classeArticle);
    if (!t || !table)
        return;
    int32_t vus = 0;
    // Indexes may have gaps, so the loop ends on the count of live records. With live records at
    // 0, 2 and 5 it tests 0 to 5 and stops once vus reaches 3.
    for (uint32_t n = 0; vus < t->NombreArticles() && n < AucunArticle; ++n) {
        if (!t->ArticleExiste(n))
            continue;
        ++vus;
        if (t->origine_->Valeur(n).Table == table)
            t->origine_->AffecterReference(AucunArticle, nullptr, n);
    }
}

bool TTableDeTransitoires::CreerArticle(uint32_t& numero)
{
    if (!TCustomTable::CreerArticle(numero))
        return false;
    if (premierChamp_ != origine_.get())
        origine_->InitialiserValeur(numero);
    return true;
}

TypeReferenceArticle TTableDeTransitoires::ReferenceArticle(uint32_t numero)
{
    return origine_->Valeur(numero);
}

TCustomTable* TTableDeTransitoires::TableOrigine(uint32_t numero)
{
    return origine_->Valeur(numero).Table;
}

uint32_t TTableDeTransitoires::NumeroOrigine(uint32_t numero)
{
    // The column stores a 0-based index: an origin at index 4 is returned as 5.
    const TypeReferenceArticle r = origine_->Valeur(numero);
    return ReferenceArticleEstNulle(r) ? AucunArticle : NumeroDeIndice(r.IndiceArticle);
}

// numeroOrigine is stored unchanged, so it must be a 0-based index and not a value obtained from
// NumeroOrigine. A null origin is accepted; it clears the link and copies no values.
void TTableDeTransitoires::AffecterOrigine(uint32_t numeroOrigine, TCustomTable* tableOrigine,
                                           uint32_t numeroTransitoire, bool copier)
{
    origine_->AffecterReference(numeroOrigine, tableOrigine, numeroTransitoire);
    if (copier && tableOrigine && numeroOrigine != AucunArticle)
        CopierValeurs(*tableOrigine, numeroOrigine, numeroTransitoire);
}

bool TTableDeTransitoires::CopierArticle(TArticle& article, uint32_t numero)
{
    if (!ArticleExiste(numero)) {
        derniereErreur_ = ET_ArticleInexistant;
        return false;
    }
    // The base call works on n, so numero still names the right record when the origin is stored
    // below.
    uint32_t n = numero;
    if (!TCustomTable::AssignerArticle(article, n)) {
        derniereErreur_ = ET_AssignationImpossible;
        return false;
    }
    const TypeReferenceArticle r = article.Reference();
    origine_->AffecterReference(r.IndiceArticle, r.Table, numero);
    return true;
}

bool TTableDeTransitoires::AffecterArticleNumero(uint32_t numero1, TArticle& article)
{
    // Record number 1 is read at index 0, and an origin index of 4 is passed on as number 5.
    const TypeReferenceArticle r = origine_->Valeur(IndiceDeNumero(numero1));
    if (ReferenceArticleEstNulle(r)) {
        derniereErreur_ = ET_PasDArticleOriginal;
        return false;
    }
    return r.Table->AffecterArticleNumero(NumeroDeIndice(r.IndiceArticle), article);
}

bool TTableDeTransitoires::SupprimerArticleObjet(TArticle& article)
{
    const TypeReferenceArticle r = origine_->Valeur(article.Numero());
    // No origin means nothing to delete, which counts as success. The link is cleared after a
    // deletion, so a second call returns true without touching the other table.
    if (ReferenceArticleEstNulle(r))
        return true;
    if (r.Table->SupprimerArticleNumero(NumeroDeIndice(r.IndiceArticle))) {
        origine_->AffecterReference(AucunArticle, nullptr, article.Numero());
        return true;
    }
    derniereErreur_ = ET_SuppressionImpossible;
    return false;
}

void TTableDeTransitoires::ReinitialiserValeurs(uint32_t numero)
{
    if (numero == AucunArticle)
        return;
    // The origin column is not in champs_, so the record keeps its link while its values are
    // cleared.
    for (auto& c : champs_)
        c->EffacerValeur(numero);
}

void TTableDeTransitoires::OublierOrigine(uint32_t numero, TCustomTable* table)
{
    const TypeReferenceArticle r{numero, table};
    if (ReferenceArticleEstNulle(r))
        return;
    origine_->AnnulerReferences(r);
}

TArticle* TTableDeTransitoires::CreerTransitoire(TCustomTable* source, uint32_t numero1, TArticle* article)
{
    // The cast relies on the constructor having put a TFabriqueTransitoires in fabrique_.
    return static_cast<TFabriqueTransitoires*>(fabrique_.get())->CreerTransitoire(source, numero1, article);
}

void TTableDeTransitoires::LibererTransitoire(TArticle& article)
{
    // The link is dropped while the article still knows its record number, before the factory
    // takes it back.
    if (article.Numero() != AucunArticle)
        origine_->AffecterReference(AucunArticle, nullptr, article.Numero());
    static_cast<TFabriqueTransitoires*>(fabrique_.get())->Restituer(&article);
}

std::string TTableDeTransitoires::TexteErreur() const
{
    switch (derniereErreur_) {
    case ET_PasDArticleOriginal: return "TableDeTransitoires : Pas d'article original";
    case ET_PasDeChampOriginal: return "TableDeTransitoires : Pas de champ original";
    default: return TCustomTable::TexteErreur();
    }
}

void TTableDeTransitoires::Collecter(TypeOptionsCollecte, TResultat*&)
{
    if (nombreArticles_ != 0)
        return;
    // Out of the map first: a later request makes a new table instead of
    // receiving this one, which the collector frees.
    auto& c = carte();
    auto it = c.find(classeArticle_);
    if (it != c.end() && it->second == this)
        c.erase(it);
    TSingletonCollectables::Retirer(this);
    TSingletonRamasseMiettes::Ajouter(this);
}

TTableDeTransitoires* TGestionnaireTablesTransitoires::Table(const TClasse* classeArticle)
{
    auto& c = carte();
    auto it = c.find(classeArticle);
    if (it != c.end())
        return it->second;
    auto* t = new TTableDeTransitoires(classeArticle);
    c[classeArticle] = t;
    TClasseFinalisable::Enregistrer(&TGestionnaireTablesTransitoires::Finaliser);
    return t;
}

TTableDeTransitoires* TGestionnaireTablesTransitoires::TableExistante(const TClasse* classeArticle)
{
    auto& c = carte();
    auto it = c.find(classeArticle);
    return it == c.end() ? nullptr : it->second;
}

// Only the map entry goes; the table is not deleted, and Finaliser can no longer reach it.
void TGestionnaireTablesTransitoires::Retirer(const TClasse* classeArticle)
{
    carte().erase(classeArticle);
}

void TGestionnaireTablesTransitoires::Finaliser()
{
    auto& c = carte();
    // The loop ends only because each destructor erases its own entry, so the map key must stay
    // equal to the table's classeArticle_.
    while (!c.empty()) {
        TTableDeTransitoires* t = c.begin()->second;
        TSingletonRamasseMiettes::Retirer(t);
        delete t; // its destructor removes the entry
    }
}
