// Courses (".CRS"). The table is not built yet; the routines below answer
// as an empty table would.
#pragma once

// Deletes the current course as a whole. There is no course, so no current
// one: nothing is deleted and nothing is sent; false.
bool SupprimerCoursCourant();
