/*
 * Supplies the three-way comparisons that order the database's lists, each returning exactly -1, 0
 * or 1. Orders by text take the sign of CompareText, while orders by address go through a shared
 * pointer comparison.
 */
#include "datastore/ElementsBase.h"

#include "datastore/Article.h"
#include "datastore/Champ.h"
#include "datastore/Index.h"
#include "runtime/SysUtils.h"

#include <functional>

namespace {
int signe(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
template <class T>
int adresses(const T* a, const T* b)
{
    // std::less gives a total order even between pointers to unrelated objects, which the built-in
    // < does not guarantee.
    return std::less<const T*>()(a, b) ? -1 : (a == b ? 0 : 1);
}
} // namespace

int ComparerElementsChamp(const TCustomChamp* a, const TCustomChamp* b, intptr_t p1)
{
    switch (p1) {
    case 0: return signe(CompareText(a->Nom, b->Nom));
    case 1: return adresses(a, b);
    default: return 0;
    }
}

int ComparerElementsArticle(TArticle* a, TArticle* b, intptr_t p1)
{
    switch (p1) {
    case 0: return signe(a->Comparer(*b));
    // Equality is decided on the objects themselves, so two distinct articles never compare as
    // equal here.
    case 1: return a == b ? 0 : (a->Handle() < b->Handle() ? -1 : 1);
    default: return 0;
    }
}

int ComparerElementsIndex(const TIndex* a, const TIndex* b)
{
    return signe(CompareText(a->Nom(), b->Nom()));
}

int ComparerElementsBaseEtTable(const TypeBaseEtTable& a, const TypeBaseEtTable& b)
{
    return adresses(a.Base, b.Base);
}

int ComparerElementsItemInfoAcces(const TypeItemInfoAcces& a, const TypeItemInfoAcces& b)
{
    // A missing class counts as an empty name instead of being dereferenced.
    const int c = signe(CompareText(a.ClasseArticle ? a.ClasseArticle->ClassName() : std::string(),
                                    b.ClasseArticle ? b.ClasseArticle->ClassName() : std::string()));
    if (c != 0)
        return c;
    // Compared as unsigned, a negative number sorts after the positive ones: -1 becomes
    // 4294967295, so 5 comes before it.
    const auto x = static_cast<uint32_t>(a.NumeroChamp), y = static_cast<uint32_t>(b.NumeroChamp);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int ComparerElementsTableDeTransitoires(const TClasse* a, const TClasse* b)
{
    if (a == b)
        return 0;
    return CompareText(a->ClassName(), b->ClassName()) < 0 ? -1 : 1;
}

int ComparerElementsNomTypeEtClasseChamp(const TypeNomTypeEtClasseChamp& a, const TypeNomTypeEtClasseChamp& b)
{
    return signe(CompareText(a.Nom, b.Nom));
}
