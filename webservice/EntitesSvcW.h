// Entities that several ports name: the groupings (resources of kind 1
// other than the kind's empty placeholder), whose key check raises the
// groupings service's invalid-key composite
// ("SupSvcWRegroupementsUnRegroupementInvalide" ...). A valid key leaves
// its record current. Main thread only.
#pragma once

#include "webservice/FamillesOperations.h"

#include <cstdint>

bool CleRegroupementValide(uint32_t cle);
const EntiteSvcW& RegroupementsSvcW();
// The invalid-key refusal for one grouping key; on return the grouping is
// the current resource.
void VerifierCleRegroupement(uint32_t cle);
