// The hook to which module initialisations and finalisations announce
// themselves ("Initialisation du module Debug.", "Finalisation du module
// Debug."). It does nothing: it runs before and after every other service of
// the program exists.
#pragma once

#include <string_view>

inline void TracerModule(std::string_view) {}
