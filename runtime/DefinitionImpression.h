// Base of the print definitions. The application picks its print-definition
// class (a descriptor whose factory runs the class's constructor) and calls
// Preparer right after creating the object. The hooks do nothing here.
#pragma once

#include "runtime/Objet.h"

#include <cstdint>

class TDefinitionImpression : public TObject {
    QZ_CLASSE(TDefinitionImpression)
    TDefinitionImpression() = default;

    virtual void Preparer() {}
    virtual intptr_t Valeur1() { return 0; }
    virtual intptr_t Valeur2() { return 0; }
    virtual intptr_t Valeur3(intptr_t, intptr_t, intptr_t) { return 0; }
};
