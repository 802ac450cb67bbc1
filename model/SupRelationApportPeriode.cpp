/*
 * Ignores the contribution number it receives and changes no state.
 */
#include "model/SupRelationApportPeriode.h"

void SupprimerApportsPeriodeDApport(uint32_t) {}
