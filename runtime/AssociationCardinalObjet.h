// Unsigned numbers to objects; null value nullptr. An owning association
// frees the objects that leave it.
#pragma once

#include "runtime/AssocCommun.h"
#include "runtime/TemplateAssoc.h"

#include <cstdint>

struct TraitsTAssociationCardinalObjet {
    static int ComparerCles(const uint32_t& a, const uint32_t& b) { return ComparerCardinaux32(a, b); }
    // Values are equal only when they are the same object; two objects with equal contents remain
    // different values.
    static int ComparerValeurs(TObject* const& a, TObject* const& b) { return ComparerAdresses(a, b); }
    static void LibererValeur(TObject*& v) {
        // Deleting nullptr does nothing, and clearing v keeps the slot from holding the address of
        // a freed object.
        delete v;
        v = nullptr;
    }
};

// Includers do not instantiate the members themselves, so the arguments here must match those in
// the .cpp exactly or linking fails.
extern template class _TEMPLATE_ASSOC<uint32_t, TObject*, TraitsTAssociationCardinalObjet>;

class TAssociationCardinalObjet : public _TEMPLATE_ASSOC<uint32_t, TObject*, TraitsTAssociationCardinalObjet> {
    QZ_CLASSE(TAssociationCardinalObjet)
    explicit TAssociationCardinalObjet(bool possedeValeurs, bool indexValeurs = false)
        : _TEMPLATE_ASSOC(nullptr, possedeValeurs, indexValeurs) {}
};
