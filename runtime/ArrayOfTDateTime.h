// TArrayOfTDateTime: arrays of dates (days since 1899-12-30), in exact order.
// Stream form of an element: docs/formats/array-stream.md.
#pragma once

#include "runtime/ArrayTemplate.h"
#include "runtime/SysUtils.h"

struct TMethodesTDateTime {
    using Element = TDateTime;
    static constexpr bool Possede = false;
    static constexpr const char* NomType = "TDateTime";
    static Element Zero() { return 0.0; }
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
    static Element Copier(const Element& e, TCustomParametre*) { return e; }
    static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
    static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
    // The value's text in traces.
    static std::string TexteValeur(const Element& e);
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element&) {}
};

QZ_DECLARER_TABLEAU(TArrayOfTDateTime, TMethodesTDateTime)
QZ_DECLARER_TABLEAU_FIXE(TFixedArrayOfTDateTime, TMethodesTDateTime)
QZ_DECLARER_TABLEAU_PAGINE(TPagedArrayOfTDateTime, TMethodesTDateTime)
