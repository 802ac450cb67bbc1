// Base of the classes used only through static members and class-level state
// (singleton holders, registries, utility classes). The program never makes an
// instance of them.
#pragma once

#include "runtime/Objet.h"

class TClasseNonInstanciable : public TObject {
public:
    TClasseNonInstanciable() = delete;
};
