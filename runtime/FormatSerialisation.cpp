/*
 * Supplies the class-system definition of the abstract base of the formats.
 */
#include "runtime/FormatSerialisation.h"

QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomFormatSerialisation, TObjetInterfacable)
