/*
 * Rewrites the line breaks of a text in one left-to-right pass and gives the label of each kind.
 * Both functions check the kind before it indexes their tables.
 */
#include "runtime/RetourChariot.h"

#include "runtime/SysUtils.h"

namespace {

void verifierGenre(uint8_t genre)
{
    if (genre > RC_SlashN)
        throw ERangeError(Format("Genre de retour chariot %d inconnu", {static_cast<int>(genre)}));
}

} // namespace

std::string ConvertirRetoursChariot(std::string_view texte, uint8_t genre)
{
    verifierGenre(genre);
    static const char* const cibles[] = {"\r\n", "\n", "\r", "<BR/>", "\\n"};
    const std::string_view cible = cibles[genre];
    std::string out;
    out.reserve(texte.size());
    for (size_t i = 0; i < texte.size(); ++i) {
        char c = texte[i];
        if (c == '\r') {
            // The LF is skipped with its CR, so with RC_BR "a\r\nb" gives "a<BR/>b", while LF
            // followed by CR gives two breaks.
            if (i + 1 < texte.size() && texte[i + 1] == '\n')
                ++i;
            out += cible;
        } else if (c == '\n') {
            out += cible;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string LibelleRetourChariot(uint8_t genre)
{
    verifierGenre(genre);
    static const char* const libelles[] = {"\r\n", "LF", "CR", "BR", "\\n"};
    return libelles[genre];
}
