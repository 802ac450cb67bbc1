// Resource strings through the dictionary.
//
// The program carries its resource-string map built in, so nothing has to be
// installed at start-up beyond the look-up that makes every resource string
// (LoadResString) come out in the current language: the dictionary's text
// under the string's identifier and the program's module, or the built-in
// French text when the dictionary has none. A resource string loaded while
// the dictionary is being built comes out with its built-in text.
#pragma once

#include <cstdint>

// How the program was prepared: 1, its resource-string map is built in.
constexpr std::uint8_t UNatureExecutable = 1;

// Installs the look-up (idempotent). Part of the program's module start-up.
void InitialiserModuleTraduction();
// Removes it and frees the dictionary (end of the program, tests).
void FinaliserModuleTraduction();
