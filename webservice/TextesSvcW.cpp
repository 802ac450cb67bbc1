/*
 * Wraps TraduireCleTexte, treating an empty translation like a missing one.
 */
#include "webservice/TextesSvcW.h"

#include "localisation/Traduction.h"

std::string TexteCleSvcW(std::string_view cle)
{
    std::string texte = TraduireCleTexte(cle);
    return texte.empty() ? std::string(cle) : texte;
}
