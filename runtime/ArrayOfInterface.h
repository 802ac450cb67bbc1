// TArrayOfIInterface: arrays of interface holders (objects, not owned),
// compared by address. Elements are not written: a stream keeps the slot
// layout and every element reads back as nullptr. Not created by name.
#pragma once

#include "runtime/ArrayTemplate.h"

struct TMethodesIInterface {
    using Element = TObject*;
    static constexpr bool Possede = false;
    static constexpr const char* NomType = "IInterface";
    static Element Zero() { return nullptr; }
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
    static Element Copier(const Element& e, TCustomParametre*) { return e; }
    static void Ecrire(const Element&, IFormatter&, const TCustomFormatSerialisation*) {}
    static Element Lire(IFormatter&, const TCustomFormatSerialisation*) { return nullptr; }
    static std::string TexteValeur(const Element&) { return {}; }
    // The "Element" tag pair alone.
    static std::string TracerElement(const Element& e, bool option, TCustomTraceur& t);
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element&) {}
};

QZ_DECLARER_TABLEAU(TArrayOfIInterface, TMethodesIInterface)
