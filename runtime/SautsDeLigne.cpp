#include "runtime/SautsDeLigne.h"

std::string AvecSautsDeLigne(std::string texte)
{
    const std::string marque = MarqueSautDeLigne;
    for (std::size_t p = texte.find(marque); p != std::string::npos; p = texte.find(marque, p + 1))
        texte.replace(p, marque.size(), "\n");
    return texte;
}
