// Dictionary keys used by this layer ("netxiP", "SupTraitementCreation"...):
// the text dictionary's text (localisation/Traduction.h), or the look-up
// installed with DefinirTraducteurCle (tests). A key the dictionary does not
// know answers the built-in text given by the caller, or the key itself.
#pragma once

#include <string>
#include <string_view>

using TypeTraducteurCle = std::string (*)(std::string_view cle);
// Installs the look-up (nullptr removes it); returns the previous one.
TypeTraducteurCle DefinirTraducteurCle(TypeTraducteurCle traducteur);
std::string TexteCle(std::string_view cle, std::string_view texteParDefaut = {});
// The same look-up under the name the other layers use.
inline std::string TraduireCle(std::string_view cle, std::string_view texteParDefaut = {})
{
    return TexteCle(cle, texteParDefaut);
}
