// The duration texts of the course sheet, apart from model/placement/SupFicheCours.cpp
// because runtime/Times.h and model/settings/SupJoursOuvres.h both name an hour
// separator.
#include "model/placement/SupFicheCoursTextes.h"

#include "localisation/Traduction.h"
#include "runtime/Times.h"

std::string TexteDureeFiche(int64_t secondes, bool centiemes, bool masqueDiese, const std::string& separateur)
{
    const char* heures = masqueDiese ? "#0" : "0";
    if (centiemes)
        return TCustomTime::TexteDuree(2, ",", secondes, heures, "00");
    return TCustomTime::TexteDuree(1, separateur.empty() ? TraduireCleTexte("SupConstH") : separateur, secondes,
                                   heures, "00");
}
