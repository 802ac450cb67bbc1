/*
 * Emits the single compiled copy of the class-to-class association declared extern in the header.
 */
#include "runtime/AssociationClasseClasse.h"

#include "runtime/TemplateAssoc.tpp"

template class _TEMPLATE_ASSOC<const TClasse*, const TClasse*, TraitsTAssociationClasseClasse>;

QZ_DEFINIR_CLASSE_ABSTRAITE(TAssociationClasseClasse, TObjetInterfacable)
