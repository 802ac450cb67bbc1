/*
 * Turns the line-break markers of a text into line feeds.
 */
#include "runtime/SautsDeLigne.h"

#include "runtime/SysUtils.h"

std::string AvecSautsDeLigne(std::string texte)
{
    return StringReplaceAll(texte, MarqueSautDeLigne, "\n");
}
