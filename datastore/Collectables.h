// The collectables service: an idle-time service (kind 0, priority 2, after
// the collector of temporary objects) that runs Collecter on every
// registered ICollectable with the service's own options. The article
// factories and the transient tables register here, so that every article
// object handed out is freed at the next pass.
#pragma once

#include "runtime/Collectable.h"

#include <vector>

class TObject;
class TResultat;

class TSingletonCollectables {
public:
    // Creates and registers the service on first use.
    static void Initialiser();
    // `o` must implement ICollectable (false otherwise, or when present).
    static bool Ajouter(TObject* o);
    static bool Retirer(TObject* o);
    // One pass now: errors under "TServiceCollectables.Collecter" (nullptr
    // when none; temporary).
    static TResultat* Collecter();
    static TypeOptionsCollecte Options();
    static void SetOptions(TypeOptionsCollecte o);
    static void Finaliser();
};
