// Generic comparison of two objects, the default element comparison of the
// arrays of objects.
#pragma once

#include "runtime/ObjetInterfacable.h"

#include <cstdint>

// Objects that know how to sort against another object. `parametre` is the
// comparison parameter that the arrays pass through unchanged (a mode or an
// object address). Result negative, zero or positive as this object sorts
// before, with or after `autre`.
class IComparable {
public:
    virtual int32_t ComparerAvec(TObject* autre, intptr_t parametre) = 0;

protected:
    ~IComparable() = default;
};

class TCustomComparable : public TObjetInterfacable, public IComparable {
    QZ_CLASSE(TCustomComparable)
    using TObjetInterfacable::TObjetInterfacable;

    // When both a and b support IComparable: a's ComparerAvec(b, parametre).
    // Otherwise -1, 0 or 1 by the objects' addresses: a stable, arbitrary order
    // in which only identical objects are equal (nullptr sorts first).
    static int32_t Comparer(TObject* a, TObject* b, intptr_t parametre);
};
