// The visibility byte of a course (its Visible field, model/tables/SupCours.h):
// whether the connected user sees the course in filtered lists.
//
// Main thread only.
#pragma once

#include "model/tables/AppelsVersPreferences.h"

// CalculerVisibiliteCours, which the course relations and the parent links
// call: in model/tables/AppelsVersPreferences.h.
