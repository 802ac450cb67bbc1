// Class names (byte comparison, case-sensitive) to class descriptors; null
// value nullptr. Classes are never freed.
#pragma once

#include "runtime/AssocCommun.h"
#include "runtime/TemplateAssoc.h"

#include <cstdint>
#include <string>

struct TraitsTAssociationStringClass {
    // Names that differ only in case are separate keys, and the comparison takes the stored bytes
    // as they are, with no code page conversion.
    static int ComparerCles(const std::string& a, const std::string& b) { return ComparerChainesOrdinal(a, b); }
    static int ComparerValeurs(const TClasse* const& a, const TClasse* const& b) { return ComparerAdresses(a, b); }
    // Does nothing, so even an association built with possedeValeurs true leaves the descriptors
    // alive.
    static void LibererValeur(const TClasse*&) {}
};

extern template class _TEMPLATE_ASSOC<std::string, const TClasse*, TraitsTAssociationStringClass>;

// Both constructor flags default to false, so a plain declaration gives an association that
// neither owns nor indexes its values.
class TAssociationStringClass : public _TEMPLATE_ASSOC<std::string, const TClasse*, TraitsTAssociationStringClass> {
    QZ_CLASSE(TAssociationStringClass)
    explicit TAssociationStringClass(bool possedeValeurs = false, bool indexValeurs = false)
        : _TEMPLATE_ASSOC(nullptr, possedeValeurs, indexValeurs) {}
};
