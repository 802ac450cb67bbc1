/*
 * Refuses every deletion, so callers must expect the course to remain.
 */
#include "model/SupCours.h"

bool SupprimerCoursCourant()
{
    return false;
}
