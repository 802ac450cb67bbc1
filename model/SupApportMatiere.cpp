#include "model/SupApportMatiere.h"

bool ParcourirApportsMatiereElement(uint8_t, uint32_t, const std::function<bool(const TApportMatiere&)>&)
{
    return false;
}

bool SupprimerApportsMatiereElement(uint32_t, uint8_t)
{
    return true;
}
