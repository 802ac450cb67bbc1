/*
 * Implements the object base that forwards interface queries to a controller, and a list of object
 * pointers that may own its entries. Removals share one pattern: the entry leaves items_ first,
 * then is freed if possede_ is set, so a destructor that looks at the list finds it consistent.
 */
#include "runtime/ObjetInterfacable.h"

#include "runtime/SysUtils.h"

#include <algorithm>

QZ_DEFINIR_CLASSE_ABSTRAITE(TObjetInterfacable, TObject)
QZ_DEFINIR_CLASSE(TListeObjetsInterfacable, TObject)

TObjetInterfacable::~TObjetInterfacable()
{
    controleur_ = nullptr;
}

TListeObjetsInterfacable::~TListeObjetsInterfacable()
{
    Clear();
    controleur_ = nullptr;
}

// `max` is inclusive: access passes Count() - 1, insertion passes Count() to allow the end. On an
// empty list, access has max -1 and every index throws.
void TListeObjetsInterfacable::verifierIndice(int32_t i, int32_t max) const
{
    if (i < 0 || i > max)
        throw EListError(Format("Indice de liste hors limites (%d)", {i}));
}

TObject* TListeObjetsInterfacable::Items(int32_t i) const
{
    verifierIndice(i, Count() - 1);
    return items_[static_cast<size_t>(i)];
}

void TListeObjetsInterfacable::SetItems(int32_t i, TObject* o)
{
    verifierIndice(i, Count() - 1);
    TObject* ancien = items_[static_cast<size_t>(i)];
    items_[static_cast<size_t>(i)] = o;
    // The test keeps SetItems(i, Items(i)) from freeing the object just stored.
    if (possede_ && ancien != o)
        delete ancien;
}

// Neither null nor duplicates are refused. An owning list must hold an object only once, or Clear
// would free it twice.
int32_t TListeObjetsInterfacable::Add(TObject* o)
{
    items_.push_back(o);
    return Count() - 1;
}

void TListeObjetsInterfacable::Insert(int32_t i, TObject* o)
{
    verifierIndice(i, Count());
    items_.insert(items_.begin() + i, o);
}

void TListeObjetsInterfacable::Delete(int32_t i)
{
    verifierIndice(i, Count() - 1);
    TObject* o = items_[static_cast<size_t>(i)];
    items_.erase(items_.begin() + i);
    if (possede_)
        delete o;
}

// The index returned is the one the entry had before removal.
int32_t TListeObjetsInterfacable::Remove(TObject* o)
{
    int32_t i = IndexOf(o);
    if (i >= 0)
        Delete(i);
    return i;
}

TObject* TListeObjetsInterfacable::Extract(TObject* o)
{
    int32_t i = IndexOf(o);
    if (i < 0)
        return nullptr;
    items_.erase(items_.begin() + i);
    return o;
}

int32_t TListeObjetsInterfacable::IndexOf(const TObject* o) const
{
    auto it = std::find(items_.begin(), items_.end(), o);
    return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

void TListeObjetsInterfacable::Clear()
{
    // Entries leave the list before they are freed, so a destructor that
    // looks at the list does not see a dangling entry.
    std::vector<TObject*> anciens;
    anciens.swap(items_);
    // Frees the last entry first.
    if (possede_)
        for (auto it = anciens.rbegin(); it != anciens.rend(); ++it)
            delete *it;
}
