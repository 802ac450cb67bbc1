/*
 * Ties an object's temporary state to its entry in the collector, which is the only record of it.
 */
#include "runtime/ObjetTemporaire.h"

#include "runtime/RamasseMiettes.h"

QZ_DEFINIR_CLASSE(TObjetTemporaire, TObjetInterfacable)

TObjetTemporaire::TObjetTemporaire(bool temporaire)
{
    if (temporaire)
        RendreTemporaire();
}

TObjetTemporaire::~TObjetTemporaire()
{
    // Set before leaving the collector, so EnDestruction() is already true during that call.
    enDestruction_ = true;
    RendrePermanent();
}

void TObjetTemporaire::RendreTemporaire()
{
    TSingletonRamasseMiettes::Ajouter(this);
}

void TObjetTemporaire::RendrePermanent()
{
    TSingletonRamasseMiettes::Retirer(this);
}

bool TObjetTemporaire::EstTemporaire()
{
    return TSingletonRamasseMiettes::IndexDe(this) >= 0;
}
