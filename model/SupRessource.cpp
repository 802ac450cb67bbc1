#include "model/SupRessource.h"

bool ParcourirDiplomesDuCursus(const std::function<bool()>&)
{
    return false;
}
