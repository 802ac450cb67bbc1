// Start-up of the runtime pieces that network objects and orders need, for
// the messaging tests; undone by FinirObjetsEssai.
#pragma once

#include "messaging/ClientServeur.h"
#include "messaging/ObjetReseau.h"
#include "messaging/OrdreReseau.h"
#include "messaging/ParametresReseau.h"
#include "runtime/ArrayInstances.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/CustomParametre.h"
#include "runtime/Erreur.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/InfoTypes.h"
#include "runtime/ListeParametresPublies.h"
#include "runtime/RamasseMiettes.h"

namespace qztest {

inline void InitialiserObjetsEssai()
{
    // Finalising before the initialisers drops what a previous test registered, so each start-up
    // begins from the same state.
    TClasseFinalisable::FinaliserClasses();
    InitialiserSerialisation();
    // Serialisation is set up before the steps that follow, and the general parameter pieces
    // before the network ones; keep this order when adding a step.
    EnregistrerClassesTableaux();
    InitialiserParametres();
    InitialiserProprietesPubliees();
    InitialiserParametresPublies();
    InitialiserResultat();
    InitialiserErreur();
    InitialiserObjetReseau();
    InitialiserOrdreReseau();
    InitialiserParametresReseau();
    InitialiserClientServeur();
}

inline void FinirObjetsEssai()
{
    TClasseFinalisable::FinaliserClasses();
    // Both factories are settings shared by the whole program, so they are cleared after the final
    // pass; otherwise the next test would inherit them.
    InstallerFabriqueParametresPublies(nullptr);
    InstallerFabriqueParametresReseau(nullptr);
}

} // namespace qztest
