/*
 * Emits the single compiled copy of the number-to-text association declared extern in the header.
 */
#include "runtime/AssociationCardinalString.h"

#include "runtime/TemplateAssoc.tpp"

template class _TEMPLATE_ASSOC<uint32_t, std::string, TraitsTAssociationCardinalString>;

QZ_DEFINIR_CLASSE_ABSTRAITE(TAssociationCardinalString, TObjetInterfacable)
