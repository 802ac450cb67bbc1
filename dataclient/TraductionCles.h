// Dictionary keys used by this layer ("netxiP", "SupTraitementCreation"...).
// The localisation layer installs its look-up with DefinirTraducteurCle;
// until then a key answers the built-in text given by the caller, or the key
// itself. An empty answer also falls back the same way.
#pragma once

#include <string>
#include <string_view>

using TypeTraducteurCle = std::string (*)(std::string_view cle);
// Installs the look-up (nullptr removes it); returns the previous one.
TypeTraducteurCle DefinirTraducteurCle(TypeTraducteurCle traducteur);
std::string TraduireCle(std::string_view cle, std::string_view texteParDefaut = {});
