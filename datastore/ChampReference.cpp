/*
 * Stores, for each article of a table, a reference to another article, and keeps the optional
 * reverse index in step with it. A change takes the article out of the index, stores the new
 * reference, then puts the article back, in that order. Searches by referenced article use the
 * index when there is one and otherwise scan the slots. Both constructors declare the column to
 * TReferentiel, and the destructor withdraws it under the same class.
 */
#include "datastore/ChampReference.h"

#include "datastore/Article.h"
#include "datastore/Base.h"
#include "datastore/Referentiel.h"
#include "datastore/Table.h"

const std::vector<std::string>& TTraitsChampReference::Types()
{
    // One entry is needed even though no type name applies: the template's NomType calls front()
    // on this list, which is undefined on an empty vector.
    static const std::vector<std::string> aucun{std::string()};
    return aucun;
}
std::string TTraitsChampReference::Texte(const TypeReferenceArticle& v)
{
    return v.Table ? v.Table->TexteArticle(v.IndiceArticle) : std::string();
}

int TMethodesReferenceArticle::Comparer(const Element& a, const Element& b, intptr_t, intptr_t p2)
{
    if (p2 == 0)
        return ComparerReferencesArticle(a, b);
    // p2 is read back as a TObject*, so the caller must convert its parameter to TObject* before
    // turning it into an integer; dynamic_cast then checks the real class.
    auto* parametre = dynamic_cast<TParametreInteger*>(reinterpret_cast<TObject*>(p2));
    if (!parametre)
        throw EInvalidCast("Transtypage de classe incorrect");
    const int32_t n = parametre->GetValeur();
    TCustomChamp* ca = a.Table ? a.Table->Champ(n) : nullptr;
    TCustomChamp* cb = b.Table ? b.Table->Champ(n) : nullptr;
    if (!ca || !cb)
        return -2;
    // The receiver supplies the second operand, so calling b's column keeps the sign as a against
    // b: 3 in a's article and 5 in b's give -1.
    return cb->ComparerArticles(*ca, a.IndiceArticle, b.IndiceArticle, 0, 0);
}

// The header declares this instantiation extern, so the template's members for references are
// emitted here.
template class TChampTemplate<TTraitsChampReference>;
QZ_DEFINIR_CLASSE_ABSTRAITE(TChampReference, TCustomChamp)

TChampReference::TChampReference(const std::string& nom, TCustomTable* table, const TClasse* classeReferencee,
                                 bool referenceNulle, TypeRegleSuppressionReference regle, bool referenceIndexee)
    : TChampTemplate<TTraitsChampReference>(nom, table), classeReferencee_(classeReferencee),
      referenceNulle_(referenceNulle), regle_(regle)
{
    TReferentiel::AjouterChampReference(this, classeReferencee_);
    if (referenceIndexee)
        index_ = std::make_unique<TIndexReferences>(this);
}

TChampReference::TChampReference(const TChampReference& s, const TParametreAssignationChamp& p)
    : TChampTemplate<TTraitsChampReference>(s, p), classeReferencee_(s.classeReferencee_),
      referenceNulle_(s.referenceNulle_), regle_(s.regle_)
{
    // References into the source base designate that base's table of the
    // same class.
    if (p.BaseSource) {
        for (Case& c : valeurs_) {
            TypeReferenceArticle& r = c.v;
            if (r.Table && r.Table->Base() == p.BaseSource)
                r.Table = p.BaseSource->Table(r.Table->ClasseArticle());
        }
    }
    // The copy has an index exactly when the source has one, whatever the destination table.
    if (s.index_)
        index_ = std::make_unique<TIndexReferences>(*s.index_, p.TableDestination);
    TReferentiel::AjouterChampReference(this, classeReferencee_);
}

TChampReference::~TChampReference()
{
    TReferentiel::RetirerChampReference(this, classeReferencee_);
    index_.reset();
}

std::string TChampReference::NomType() const
{
    return classeReferencee_ ? classeReferencee_->ClassName() : std::string();
}

bool TChampReference::PlacerDansIndex(uint32_t n)
{
    if (!index_ || !Table)
        return true;
    // A null reference in a column that forbids it stays out of the index, so the article cannot
    // be found there until it gets a reference.
    if (!referenceNulle_ && !Valeur(n).Table)
        return false;
    return index_->Placer(n, TypeEnsembleChamps{}, true, false);
}

void TChampReference::RetirerDeIndex(uint32_t n, bool retrait)
{
    if (index_)
        index_->Retirer(n, TypeEnsembleChamps{}, retrait);
}

std::string TChampReference::TexteValeur(uint32_t n)
{
    return TTraitsChampReference::Texte(Valeur(n));
}

void TChampReference::AffecterReference(uint32_t numeroReference, TCustomTable* tableReference, uint32_t n)
{
    // The index is ordered by reference, so the article must leave it while the old value is still
    // stored.
    RetirerDeIndex(n, true);
    TypeReferenceArticle r;
    // Both halves become null together: (7, nullptr) and (AucunArticle, some table) are each
    // stored as no article and no table.
    r.IndiceArticle = tableReference ? numeroReference : AucunArticle;
    r.Table = numeroReference != AucunArticle ? tableReference : nullptr;
    AffecterValeur(n, r);
    PlacerDansIndex(n);
}

void TChampReference::AffecterArticle(TArticle* article, uint32_t n)
{
    if (!article) {
        AffecterReference(AucunArticle, nullptr, n);
        return;
    }
    const TypeReferenceArticle r = article->Reference();
    AffecterReference(r.IndiceArticle, r.Table, n);
}

bool TChampReference::ReferenceAcceptable(const TypeReferenceArticle& r) const
{
    // Under this rule, a column that forbids null also refuses a non-null reference whose table
    // has no default article.
    if (regle_ == RSR_ValeurParDefaut) {
        const TArticle* d = r.Table ? TArticle::Crochets(classeReferencee_).ArticleParDefaut(*r.Table) : nullptr;
        return referenceNulle_ || d != nullptr;
    }
    return referenceNulle_ || r.Table != nullptr;
}

bool TChampReference::AnnulerReferences(const TypeReferenceArticle& r)
{
    bool fait = false;
    if (ReferenceArticleEstNulle(r))
        return false; // resetting to null would find the same articles again
    uint32_t precedent = AucunArticle;
    for (;;) {
        uint32_t m = AucunArticle;
        if (index_) {
            // The position is looked up afresh on each pass, because the previous reset has
            // changed the index. The loop ends once no entry equals r.
            uint32_t position = 0;
            bool egal = false;
            index_->RechercherReference(r, position, egal);
            if (egal)
                m = index_->ArticleALaPosition(position);
        } else if (!RechercherValeur(r, m, precedent)) {
            m = AucunArticle;
        }
        if (m == AucunArticle)
            break;
        RetirerDeIndex(m, true);
        AffecterValeur(m, ReferenceArticleNulle);
        PlacerDansIndex(m);
        // Only the scan uses this, to resume after the last reset: with matches in slots 2 and 5
        // it finds 2, restarts at 3, finds 5, restarts at 6 and stops.
        precedent = m;
        fait = true;
    }
    return fait;
}

TListeArticles* TChampReference::ArticlesReferencant(const TypeReferenceArticle& r, TCustomFiltreArticle* filtre)
{
    if (index_)
        return index_->ArticlesReferencant(r, filtre);
    auto* l = new TListeArticles(true, true);
    TCustomFiltreArticle parDefaut(false);
    TCustomFiltreArticle* f = filtre ? filtre : &parDefaut;
    uint32_t m = AucunArticle;
    // m is both the result and the starting point; this works because the start is passed by
    // value, before the search overwrites m.
    while (RechercherValeur(r, m, m)) {
        // The filter judges the article it currently designates, so it must be pointed at m before
        // Accepter is called.
        f->DefinirReference(TypeReferenceArticle{m, Table});
        if (f->Accepter(*this))
            l->AjouterReference(m, Table);
    }
    return l;
}
