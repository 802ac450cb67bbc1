// The shared state of the timetable base that the table units read and
// write: the number each table got when it was declared, and the highest
// numbers given so far, which the preferences block carries. The base
// (model/SupNetBase.h) holds and fills them; a table unit that needs them
// includes this header, not the base.
//
// Main thread only.
#pragma once

#include "model/frame/TableModele.h"

#include <array>
#include <cstdint>

// Table numbers by slot, filled by the declarations.
extern std::array<int32_t, NombreTablesModele> NumerosTables;
// The highest number known per table (own number fields, not identifiers),
// carried by the preferences block. Indexes: 7 ".ELE", 11 ".MAT", 15 ".SIT",
// 16 ".TSI", 17 ".RES", 18 ".PRT", 24 ".MCR", 38 ".PSI".
extern std::array<uint32_t, NombreTablesModele> DerniersIdentifiants;

// The timetable base in use is being read (its loading state is on).
bool BaseModeleEnChargement();
