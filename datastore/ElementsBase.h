// Element comparisons of the object database's lists (columns, articles,
// index names, base entries, access-path steps, transient tables, registry
// entries), as the arrays of these elements order them. References are in
// datastore/ChampReference.h (TMethodesReferenceArticle).
#pragma once

#include "datastore/Referentiel.h"

#include <cstdint>

class TCustomChamp;
class TArticle;
class TIndex;
struct TypeItemInfoAcces;
struct TypeNomTypeEtClasseChamp;

// By p1: 0 the names (case ignored), 1 the addresses, otherwise equal.
int ComparerElementsChamp(const TCustomChamp* a, const TCustomChamp* b, intptr_t p1);
// By p1: 0 TArticle::Comparer, 1 the creation serials (Handle), otherwise
// equal.
int ComparerElementsArticle(TArticle* a, TArticle* b, intptr_t p1);
// The index names, case ignored.
int ComparerElementsIndex(const TIndex* a, const TIndex* b);
// The bases alone, by address (the tables take no part).
int ComparerElementsBaseEtTable(const TypeBaseEtTable& a, const TypeBaseEtTable& b);
// The class names, then the column numbers (unsigned); the filters take no
// part.
int ComparerElementsItemInfoAcces(const TypeItemInfoAcces& a, const TypeItemInfoAcces& b);
// 0 for the same class, else by class name (-1 before, 1 otherwise).
int ComparerElementsTableDeTransitoires(const TClasse* a, const TClasse* b);
// The names, case ignored.
int ComparerElementsNomTypeEtClasseChamp(const TypeNomTypeEtClasseChamp& a, const TypeNomTypeEtClasseChamp& b);
