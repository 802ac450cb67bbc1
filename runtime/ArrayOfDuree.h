// TArrayOfDuree: arrays of stored durations, compared with the durations'
// tolerance (ComparerDurees) and written as the duration in days (a double).
#pragma once

#include "runtime/ArrayTemplate.h"
#include "runtime/Duree.h"

struct TMethodesDuree {
    using Element = TypeDureeStockee;
    static constexpr bool Possede = false;
    static constexpr const char* NomType = "TypeDureeStockee";
    static Element Zero() { return TypeDureeStockee{}; }
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
    static Element Copier(const Element& e, TCustomParametre*) { return e; }
    static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
    static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
    // The debugging text of the duration.
    static std::string TexteValeur(const Element& e);
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element&) {}
};

QZ_DECLARER_TABLEAU(TArrayOfDuree, TMethodesDuree)
QZ_DECLARER_TABLEAU_FIXE(TFixedArrayOfDuree, TMethodesDuree)
QZ_DECLARER_TABLEAU_PAGINE(TPagedArrayOfDuree, TMethodesDuree)
