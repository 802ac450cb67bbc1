#include "model/SupApportMatiere.h"

bool SupprimerApportsDeMatiere(uint32_t)
{
    return true;
}
