/*
 * Finds a key's text through one process-wide pointer, read at the moment of the call.
 */
#include "dataclient/TraductionCles.h"

#include "localisation/Traduction.h"

#include <utility>

namespace {
TypeTraducteurCle gTraducteur = nullptr;
}

TypeTraducteurCle DefinirTraducteurCle(TypeTraducteurCle traducteur)
{
    return std::exchange(gTraducteur, traducteur);
}

std::string TexteCle(std::string_view cle, std::string_view texteParDefaut)
{
    std::string texte = gTraducteur ? gTraducteur(cle) : ::TraduireCle(cle, 0);
    // An empty translation counts as missing.
    if (texte.empty())
        texte = texteParDefaut.empty() ? std::string(cle) : std::string(texteParDefaut);
    return texte;
}
