// Names (byte comparison, case-sensitive) to objects; null value nullptr.
// An owning association frees the objects that leave it.
#pragma once

#include "runtime/AssocCommun.h"
#include "runtime/TemplateAssoc.h"

#include <cstdint>
#include <string>

struct TraitsTAssociationStringObject {
    static int ComparerCles(const std::string& a, const std::string& b) { return ComparerChainesOrdinal(a, b); }
    static int ComparerValeurs(TObject* const& a, TObject* const& b) { return ComparerAdresses(a, b); }
    static void LibererValeur(TObject*& v) {
        delete v;
        v = nullptr;
    }
};

extern template class _TEMPLATE_ASSOC<std::string, TObject*, TraitsTAssociationStringObject>;

class TAssociationStringObject : public _TEMPLATE_ASSOC<std::string, TObject*, TraitsTAssociationStringObject> {
    QZ_CLASSE(TAssociationStringObject)
    explicit TAssociationStringObject(bool possedeValeurs, bool indexValeurs = false)
        : _TEMPLATE_ASSOC(nullptr, possedeValeurs, indexValeurs) {}
};
