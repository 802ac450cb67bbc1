// TArrayOfWideString: arrays of 16-bit strings, in the program's collation of their Windows-1252 form.
// Stream form of an element: docs/formats/array-stream.md.
#pragma once

#include "runtime/ArrayTemplate.h"

struct TMethodesWideString {
    using Element = std::u16string;
    static constexpr bool Possede = false;
    static constexpr const char* NomType = "WideString";
    static Element Zero() { return std::u16string(); }
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
    static Element Copier(const Element& e, TCustomParametre*) { return e; }
    static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
    static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
    // The value's text in traces.
    static std::string TexteValeur(const Element& e);
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element&) {}
};

QZ_DECLARER_TABLEAU(TArrayOfWideString, TMethodesWideString)
QZ_DECLARER_TABLEAU_FIXE(TFixedArrayOfWideString, TMethodesWideString)
QZ_DECLARER_TABLEAU_PAGINE(TPagedArrayOfWideString, TMethodesWideString)
