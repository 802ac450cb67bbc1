// TArrayOfCardinal: arrays of unsigned 32-bit integers, in unsigned order.
// Stream form of an element: docs/formats/array-stream.md.
#pragma once

#include "runtime/ArrayTemplate.h"

struct TMethodesCardinal {
    using Element = uint32_t;
    static constexpr bool Possede = false;
    static constexpr const char* NomType = "CARDINAL";
    static Element Zero() { return 0; }
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
    static Element Copier(const Element& e, TCustomParametre*) { return e; }
    static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
    static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
    // The value's text in traces.
    static std::string TexteValeur(const Element& e);
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element&) {}
};

QZ_DECLARER_TABLEAU(TArrayOfCardinal, TMethodesCardinal)
QZ_DECLARER_TABLEAU_FIXE(TFixedArrayOfCardinal, TMethodesCardinal)
QZ_DECLARER_TABLEAU_PAGINE(TPagedArrayOfCardinal, TMethodesCardinal)
