// TArrayOfDomaine: arrays of week sets (runtime/Domaine.h), ordered by
// TMethodesDomaine::Comparer (a set holding a later week sorts first).
// Stream form of an element: the number of weeks, then each week 1..55 held,
// ascending, all as 4-byte integers ({2, 5}: 02 00 00 00 02 00 00 00 05 00 00 00).
#pragma once

#include "runtime/ArrayTemplate.h"
#include "runtime/Domaine.h"

struct TMethodesElementDomaine {
    using Element = TypeDomaineHebdomadaire;
    static constexpr bool Possede = false;
    static constexpr const char* NomType = "TypeDomaineHebdomadaire";
    static Element Zero() { return TypeDomaineHebdomadaire{}; }
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
    // With a parameter object, which must be a TParametreEnsemble (EInvalidCast
    // otherwise), the intersection of the set with the parameter's set.
    static Element Copier(const Element& e, TCustomParametre* parametre);
    static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
    // Weeks outside 0..55 are ignored; a count beyond the stream raises EReadError.
    static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
    static std::string TexteValeur(const Element& e);
    // One plain line: the set's text over weeks 1..52.
    static std::string TracerElement(const Element& e, bool option, TCustomTraceur& t);
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element&) {}
};

QZ_DECLARER_TABLEAU(TArrayOfDomaine, TMethodesElementDomaine)
QZ_DECLARER_TABLEAU_FIXE(TFixedArrayOfTypeDomaine, TMethodesElementDomaine)
QZ_DECLARER_TABLEAU_PAGINE(TPagedArrayOfTypeDomaine, TMethodesElementDomaine)
