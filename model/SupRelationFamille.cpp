/*
 * Ignores both the element and its kind, changing no state.
 */
#include "model/SupRelationFamille.h"

void SupprimerRelationsFamilleDeElement(uint32_t, uint8_t) {}
