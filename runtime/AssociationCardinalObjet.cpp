/*
 * Emits the single compiled copy of the number-to-object association declared extern in the
 * header.
 */
#include "runtime/AssociationCardinalObjet.h"

#include "runtime/TemplateAssoc.tpp"

template class _TEMPLATE_ASSOC<uint32_t, TObject*, TraitsTAssociationCardinalObjet>;

QZ_DEFINIR_CLASSE_ABSTRAITE(TAssociationCardinalObjet, TObjetInterfacable)
