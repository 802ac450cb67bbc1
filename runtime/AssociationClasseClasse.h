// Class descriptors to class descriptors; the null value is TObject's
// descriptor.
#pragma once

#include "runtime/AssocCommun.h"
#include "runtime/TemplateAssoc.h"

#include <cstdint>

struct TraitsTAssociationClasseClasse {
    // Descriptors are ordered by address, not by class name, so the order can differ from one run
    // to the next.
    static int ComparerCles(const TClasse* const& a, const TClasse* const& b) { return ComparerAdresses(a, b); }
    static int ComparerValeurs(const TClasse* const& a, const TClasse* const& b) { return ComparerAdresses(a, b); }
    // Empty because the descriptors are not owned here; the constructor below also passes false
    // for the ownership argument, leaving callers no choice.
    static void LibererValeur(const TClasse*&) {}
};

extern template class _TEMPLATE_ASSOC<const TClasse*, const TClasse*, TraitsTAssociationClasseClasse>;

class TAssociationClasseClasse : public _TEMPLATE_ASSOC<const TClasse*, const TClasse*, TraitsTAssociationClasseClasse> {
    QZ_CLASSE(TAssociationClasseClasse)
    explicit TAssociationClasseClasse()
        : _TEMPLATE_ASSOC(TObject::Classe(), false, false) {}
};
