// Registry from class name to class descriptor, through which objects read
// from a stream are re-created. Only registered classes can be re-created by
// name. Names are compared byte for byte, case-sensitive ("TErreur" is not
// "terreur").
//
// Registration is done from explicit module-initialisation functions, in the
// fixed order of the program's start-up (a later registration of the same name
// replaces the earlier one). Main thread only; no locks.
#pragma once

#include "runtime/ClasseFinalisable.h"

#include <string_view>

class TGestionnaireNomsDeClasse : public TClasseFinalisable {
public:
    // Stores `classe` under its ClassName(); a name already present gets the
    // new class in place of the old. The first call registers this holder with
    // TClasseFinalisable.
    static void EnregistrerClasse(const TClasse* classe);
    template <class C>
    static void EnregistrerClasse() { EnregistrerClasse(C::Classe()); }

    // The class stored under `nom`, or nullptr when that name was never
    // registered (or nothing was).
    static const TClasse* ClasseDuNom(std::string_view nom);

    // Drops the registry (end-of-program pass).
    static void Finaliser();
};
