/*
 * Stores the properties declared for each class in one map guarded by a mutex, and assembles the
 * list of a class by walking up its parents. Callers get copies, so they hold no reference into
 * the map once the lock is released.
 */
#include "runtime/InfoTypes.h"

#include <map>
#include <mutex>

namespace {

struct Registre {
    std::mutex verrou;
    std::map<const TClasse*, std::vector<TInfoPropriete>> proprietes;
};

Registre& registreTypes()
{
    static Registre r;
    return r;
}

} // namespace

std::string NomTypeKind(uint8_t type)
{
    // Indexed by ordinal: the order must match TTypeKind.
    static const char* const noms[] = {"tkUnknown", "tkInteger", "tkChar", "tkEnumeration", "tkFloat",
                                       "tkString", "tkSet", "tkClass", "tkMethod", "tkWChar",
                                       "tkLString", "tkWString", "tkVariant", "tkArray", "tkRecord",
                                       "tkInterface", "tkInt64", "tkDynArray"};
    return type < std::size(noms) ? noms[type] : "tkUnknown";
}

void TInfoTypes::DeclarerProprietes(const TClasse* classe, std::vector<TInfoPropriete> proprietes)
{
    std::lock_guard lock(registreTypes().verrou);
    registreTypes().proprietes[classe] = std::move(proprietes);
}

std::vector<TInfoPropriete> TInfoTypes::ProprietesPubliees(const TClasse* classe)
{
    std::vector<const TClasse*> lignee;
    // Inserting at the front turns the walk from child to parent into root-first order.
    for (const TClasse* c = classe; c; c = c->ClassParent())
        lignee.insert(lignee.begin(), c);
    std::vector<TInfoPropriete> r;
    std::lock_guard lock(registreTypes().verrou);
    for (const TClasse* c : lignee) {
        auto it = registreTypes().proprietes.find(c);
        // A class that declared nothing is skipped; its ancestors still count.
        if (it != registreTypes().proprietes.end())
            r.insert(r.end(), it->second.begin(), it->second.end());
    }
    return r;
}
