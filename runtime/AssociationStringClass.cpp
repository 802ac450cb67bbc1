/*
 * Emits the single compiled copy of the name-to-class association declared extern in the header.
 */
#include "runtime/AssociationStringClass.h"

#include "runtime/TemplateAssoc.tpp"

template class _TEMPLATE_ASSOC<std::string, const TClasse*, TraitsTAssociationStringClass>;

QZ_DEFINIR_CLASSE_ABSTRAITE(TAssociationStringClass, TObjetInterfacable)
