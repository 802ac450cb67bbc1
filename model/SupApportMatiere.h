// Subject contributions (".PAM"): what a subject brings to an element. The
// table is not built yet; the routines below answer as an empty table
// would.
#pragma once

#include <cstdint>

// Deletes every contribution of a subject (record number). No contribution
// exists yet: nothing is deleted and nothing is sent; true.
bool SupprimerApportsDeMatiere(uint32_t matiere);
