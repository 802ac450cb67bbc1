// Resources (".RES"): teachers, diplomas, TD and options, rooms.
//
// The table is not built yet: the routines other units call answer as an
// empty table would.
#pragma once

#include <functional>

// Walks the diplomas (resources of kind 2) that follow the current
// curriculum, calling `routine` until it returns true; true when stopped.
// Empty table: false, no call.
bool ParcourirDiplomesDuCursus(const std::function<bool()>& routine);
