// TArrayOfInt64: arrays of signed 64-bit integers.
// Stream form of an element: docs/formats/array-stream.md.
#pragma once

#include "runtime/ArrayTemplate.h"

// Supplies the static operations through which the generic array copies, compares and streams
// signed 64-bit integers; the closing macros build the plain, fixed and paged classes on them.
struct TMethodesInt64 {
    using Element = int64_t;
    static constexpr bool Possede = false;
    static constexpr const char* NomType = "INT64";
    static Element Zero() { return 0; }
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
    // The parameter object is ignored, so the copy equals the source with or without one.
    static Element Copier(const Element& e, TCustomParametre*) { return e; }
    static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
    static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
    // The value's text in traces.
    static std::string TexteValeur(const Element& e);
    // Empty because an integer holds no resource to free.
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element&) {}
};

QZ_DECLARER_TABLEAU(TArrayOfInt64, TMethodesInt64)
QZ_DECLARER_TABLEAU_FIXE(TFixedArrayOfInt64, TMethodesInt64)
QZ_DECLARER_TABLEAU_PAGINE(TPagedArrayOfInt64, TMethodesInt64)
