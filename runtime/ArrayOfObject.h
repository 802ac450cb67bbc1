// TArrayOfTObject: arrays of object references. Elements are compared with
// TCustomComparable::Comparer, copied as the same reference, and travel as
// framed objects. With LibererElements set, the plain array frees an object
// when it leaves the array and is stored in no other slot; the fixed array
// never frees.
#pragma once

#include "runtime/ArrayTemplate.h"

struct TMethodesTObject {
    using Element = TObject*;
    static constexpr bool Possede = true;
    static constexpr const char* NomType = "TObject";
    static Element Zero() { return nullptr; }
    // TCustomComparable::Comparer(a, b, p1).
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
    static Element Copier(const Element& e, TCustomParametre*) { return e; }
    // EcrireObjet / LireObjet with the format class.
    static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
    static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
    static std::string TexteValeur(const Element& e);
    // The "Element" tag, then the object's own trace one level deeper.
    static std::string TracerElement(const Element& e, bool option, TCustomTraceur& t);
    static void Liberer(Element& e);
    static void AbandonnerLu(Element& e) { Liberer(e); }
};

// The same elements, never freed by the array.
struct TMethodesTObjectNonPossede : TMethodesTObject {
    static constexpr bool Possede = false;
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element& e) { TMethodesTObject::Liberer(e); }
};

QZ_DECLARER_TABLEAU(TArrayOfTObject, TMethodesTObject)
QZ_DECLARER_TABLEAU_FIXE(TFixedArrayOfTObject, TMethodesTObjectNonPossede)
QZ_DECLARER_TABLEAU_PAGINE(TPagedArrayOfTObject, TMethodesTObjectNonPossede)
