/*
 * Gives the base print definition its class descriptor, with a default-constructing factory.
 */
#include "runtime/DefinitionImpression.h"

QZ_DEFINIR_CLASSE_FABRIQUE(TDefinitionImpression, TObject, new TDefinitionImpression())
