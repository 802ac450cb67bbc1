// Contributions per period (".RAP"): a diploma, TD or option tied to a
// subject contribution, optionally for one period of a calendar.
//
// The table is not built yet: the routines other units call answer as an
// empty table would.
#pragma once

#include <cstdint>

// Deletes the period relations of a contribution (record number). Empty
// table: nothing to delete.
void SupprimerApportsPeriodeDApport(uint32_t apport);
