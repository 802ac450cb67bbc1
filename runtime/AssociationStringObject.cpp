/*
 * Emits the single compiled copy of the name-to-object association declared extern in the header.
 */
#include "runtime/AssociationStringObject.h"

#include "runtime/TemplateAssoc.tpp"

template class _TEMPLATE_ASSOC<std::string, TObject*, TraitsTAssociationStringObject>;

QZ_DEFINIR_CLASSE_ABSTRAITE(TAssociationStringObject, TObjetInterfacable)
