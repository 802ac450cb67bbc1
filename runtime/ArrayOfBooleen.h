// TArrayOfBooleen: arrays of Booleans, False before True.
// Stream form of an element: docs/formats/array-stream.md.
#pragma once

#include "runtime/ArrayTemplate.h"

// Gives the generic array its Boolean element operations as static functions, which the macros
// below bind into a plain, a fixed and a paged array class.
struct TMethodesBooleen {
    using Element = bool;
    static constexpr bool Possede = false;
    static constexpr const char* NomType = "Booleen";
    // Value of an empty slot: a hole reads as False, so only the occupancy bit tells it from a
    // stored False.
    static Element Zero() { return false; }
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
    static Element Copier(const Element& e, TCustomParametre*) { return e; }
    static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
    static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
    // The value's text in traces.
    static std::string TexteValeur(const Element& e);
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element&) {}
};

QZ_DECLARER_TABLEAU(TArrayOfBooleen, TMethodesBooleen)
QZ_DECLARER_TABLEAU_FIXE(TFixedArrayOfBooleen, TMethodesBooleen)
QZ_DECLARER_TABLEAU_PAGINE(TPagedArrayOfBooleen, TMethodesBooleen)
