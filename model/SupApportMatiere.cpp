/*
 * Ignores its arguments: the walk never calls its routine, and both deletions report success.
 */
#include "model/SupApportMatiere.h"

bool SupprimerApportsDeMatiere(uint32_t)
{
    return true;
}

bool ParcourirApportsMatiereElement(uint8_t, uint32_t, const std::function<bool(const TApportMatiere&)>&)
{
    return false;
}

bool SupprimerApportsMatiereElement(uint32_t, uint8_t)
{
    return true;
}
