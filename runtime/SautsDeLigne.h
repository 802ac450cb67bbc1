// The line breaks of the texts the program shows. The dictionary's texts,
// and the messages made of them, mark a line break with "\crlf\"; every
// text goes through AvecSautsDeLigne before it is shown.
#pragma once

#include <string>

// The marker of a line break in a text to show.
inline constexpr const char* MarqueSautDeLigne = "\\crlf\\";

// `texte` with each marker replaced by a line feed.
std::string AvecSautsDeLigne(std::string texte);
