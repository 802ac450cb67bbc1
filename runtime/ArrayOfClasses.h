// TArrayOfClasses: arrays of class references, compared by class name
// (ASCII case ignored) and written as the class name; a name that is not
// registered reads back as nullptr.
#pragma once

#include "runtime/ArrayTemplate.h"

struct TMethodesClasses {
    using Element = const TClasse*;
    static constexpr bool Possede = false;
    static constexpr const char* NomType = "TClass";
    static Element Zero() { return nullptr; }
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
    static Element Copier(const Element& e, TCustomParametre*) { return e; }
    static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
    static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
    static std::string TexteValeur(const Element& e);
    // The "Element" tag, then a "Classe" line with the class name.
    static std::string TracerElement(const Element& e, bool option, TCustomTraceur& t);
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element&) {}
};

QZ_DECLARER_TABLEAU(TArrayOfClasses, TMethodesClasses)
