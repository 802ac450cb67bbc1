// Classes holding class-level state that is released once, at the end of the
// program, by an explicit pass (never from a static destructor).
//
// A holder registers its finaliser when it first creates its state:
//
//   class TMonRegistre : public TClasseFinalisable {
//   public:
//       static void Finaliser();      // frees the state, sets it back to empty
//   };
//   ... on first creation: TClasseFinalisable::Enregistrer<TMonRegistre>();
//
// main() calls TClasseFinalisable::FinaliserClasses() after the application
// object is gone. Main thread only; no locks.
#pragma once

#include "runtime/ClasseNonInstanciable.h"

#include <cstdint>

class TClasseFinalisable : public TClasseNonInstanciable {
public:
    using Finaliseur = void (*)();

    // Registers a class by its finaliser (the identity of the class). Does
    // nothing when it is already registered (it keeps its place); otherwise
    // appends it. Creates the list on the first registration.
    static void Enregistrer(Finaliseur finaliseur);
    template <class C>
    static void Enregistrer() { Enregistrer(&C::Finaliser); }

    // The end-of-program pass: takes the classes from the front of the list
    // one by one, removes each and calls its finaliser, in the order of their
    // first registration. A finaliser that registers its class again sends it
    // to the back, to be finalised again after the others; the pass makes at
    // most N + 101 calls, N being the number registered when it starts. The
    // list is then dropped: a later registration starts a new list, which only
    // another call of this pass finalises. A finaliser that throws lets the
    // exception through after its class has left the list.
    static void FinaliserClasses();

    // Whether the list exists, and how many classes it holds (0 without list).
    static bool ListeExiste();
    static int32_t NombreEnregistrees();
    static bool EstEnregistree(Finaliseur finaliseur);
};
