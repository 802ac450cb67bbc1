// TAppelRoutine lets a plain routine be passed where an object method is
// expected: an iteration that takes a method and a data pointer is given
// CommeMethode() of a TAppelRoutine wrapping the routine.
#pragma once

#include "runtime/Objet.h"

#include <cstdint>
#include <functional>

// A plain routine with one untyped argument and a 32-bit result.
using TypeRoutineAppel = int32_t (*)(void* argument);
// An object method with one untyped argument returning a Boolean; an empty
// method counts as "none".
using TypeMethodeAppel = std::function<bool(void* argument)>;

class TAppelRoutine : public TObject {
public:
    explicit TAppelRoutine(TypeRoutineAppel routine) : routine_(routine) {}

    // Calls the routine with the argument and returns its result unchanged.
    int32_t Appeler(void* argument) const { return routine_(argument); }

    // A method calling Appeler on this object; a non-zero result reads as
    // True. The method refers to this object, which must outlive its use.
    void CommeMethode(TypeMethodeAppel& methode) const
    {
        methode = [this](void* argument) { return Appeler(argument) != 0; };
    }

private:
    TypeRoutineAppel routine_;
};
