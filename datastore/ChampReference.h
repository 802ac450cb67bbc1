// Reference columns: the column of a published field whose type is an
// article class. Values are TypeReferenceArticle (null: no article or no
// table). With ReferenceIndexee the column keeps a reverse index (its
// articles ordered by the article they reference). The column declares
// itself at the referentiel node of the referenced class so that deleting an
// article finds the articles that reference it (delete rules, Article.h).
#pragma once

#include "datastore/Champs.h"
#include "datastore/Index.h"

#include <memory>

// Element operations of references. Comparison: with p2 0, the reference
// order (tables by address, then article indexes); otherwise p2 is a
// TParametreInteger* holding a column number n, and a's value in column n of
// its table is compared with b's value in column n of b's table (-2 when b's
// article has no value there; EInvalidCast for columns of different classes
// or another parameter class). A list of references is thus kept in the
// order of a column's values.
struct TMethodesReferenceArticle {
    using Element = TypeReferenceArticle;
    static Element Zero() { return ReferenceArticleNulle; }
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
};

QZ_TRAITS_CHAMP(TTraitsChampReference, TMethodesReferenceArticle, void)

extern template class TChampTemplate<TTraitsChampReference>;

class TChampReference : public TChampTemplate<TTraitsChampReference> {
    QZ_CLASSE(TChampReference)
    TChampReference(const std::string& nom, TCustomTable* table, const TClasse* classeReferencee, bool referenceNulle,
                    TypeRegleSuppressionReference regle, bool referenceIndexee);
    ~TChampReference() override;

    const TClasse* ClasseReferencee() const { return classeReferencee_; }
    bool ReferenceNulle() const { return referenceNulle_; }
    TypeRegleSuppressionReference RegleSuppressionReference() const { return regle_; }
    TIndexReferences* Index() const { return index_.get(); }

    // The referenced class's name.
    std::string NomType() const override;
    bool EstReference() const override { return true; }
    // With an index: false (nothing placed) for a null reference that the
    // column forbids; else the index's answer. True without an index.
    bool PlacerDansIndex(uint32_t n) override;
    void RetirerDeIndex(uint32_t n, bool retrait) override;
    TypeReferenceArticle ValeurReference(uint32_t n) const override { return Valeur(n); }
    // The referenced article's text (its table's TexteArticle).
    std::string TexteValeur(uint32_t n) override;

    // Stores (numeroReference, tableReference) at n, keeping the index.
    void AffecterReference(uint32_t numeroReference, TCustomTable* tableReference, uint32_t n);
    void AffecterArticle(TArticle* article, uint32_t n);
    // Whether the table's integrity check accepts r.
    bool ReferenceAcceptable(const TypeReferenceArticle& r) const;
    // Resets every reference equal to r to null; true when one was reset.
    bool AnnulerReferences(const TypeReferenceArticle& r);
    // A new temporary list of the articles whose reference is r and that
    // the filter accepts (nullptr accepts all).
    TListeArticles* ArticlesReferencant(const TypeReferenceArticle& r, TCustomFiltreArticle* filtre);

protected:
    TChampReference(const TChampReference& s, const TParametreAssignationChamp& p);
    TCustomChamp* copierPour(const TParametreAssignationChamp& p) const override
    {
        return new TChampReference(*this, p);
    }

private:
    std::unique_ptr<TIndexReferences> index_;
    const TClasse* classeReferencee_ = nullptr;
    bool referenceNulle_ = true;
    TypeRegleSuppressionReference regle_ = RSR_ValeurParDefaut;
};
