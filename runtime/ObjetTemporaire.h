// Objects that can be handed to the collector of temporary objects
// (runtime/RamasseMiettes.h): a temporary object is freed at the next idle
// pass of the thread that made it temporary, unless its owner frees it first
// (it then leaves the collector) or makes it permanent again.
#pragma once

#include "runtime/ObjetInterfacable.h"

class TObjetTemporaire : public TObjetInterfacable {
    QZ_CLASSE(TObjetTemporaire)
    explicit TObjetTemporaire(bool temporaire = false);
    explicit TObjetTemporaire(TVierge v) : TObjetInterfacable(v) {}
    ~TObjetTemporaire() override;

    void RendreTemporaire();   // a second call keeps one entry
    void RendrePermanent();
    bool EstTemporaire();
    // Set when the destruction of this object has begun (in its base part).
    bool EnDestruction() const { return enDestruction_; }

private:
    bool enDestruction_ = false;
};
