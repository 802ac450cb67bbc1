// TypeIdent: the identifier of network articles (unsigned 32-bit, 0 empty),
// with its growable array, its typed parameter and its column ("TypeIdent").
// Order: unsigned; text: unsigned decimal; stream form: one Cardinal.
#pragma once

#include "datastore/Champs.h"
#include "runtime/ArrayTemplate.h"
#include "runtime/CustomParametre.h"

#include <cstdint>
#include <string>

using TypeIdent = uint32_t;

struct TMethodesIdent {
    using Element = TypeIdent;
    static constexpr bool Possede = false;
    static constexpr const char* NomType = "Ident";
    static Element Zero() { return 0; }
    static int Comparer(const Element& a, const Element& b, intptr_t, intptr_t) { return a < b ? -1 : a > b ? 1 : 0; }
    static Element Copier(const Element& e, TCustomParametre*) { return e; }
    static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
    static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
    static std::string TexteValeur(const Element& e) { return std::to_string(e); }
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element&) {}
};

QZ_DECLARER_TABLEAU(TArrayOfIdent, TMethodesIdent)

QZ_METHODES_PARAMETRE(TMethodesParametreIdent, TypeIdent, 0)
QZ_DECLARER_PARAMETRE(TParametreIdent, TMethodesParametreIdent)

// The column of TypeIdent values (one value per article number).
QZ_TRAITS_CHAMP(TTraitsChampIdent, TMethodesIdent, TParametreIdent)
QZ_DECLARER_CHAMP(TChampIdent, TTraitsChampIdent)

// Module initialisation: TParametreIdent for the type name "TypeIdent", the
// column class of that type, and the classes by name.
void InitialiserIdent();
