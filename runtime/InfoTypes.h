// Run-time description of published properties, standing where the original
// read its platform's type information: each class that has published
// properties declares them once, from its module initialisation, and the
// published-property lists are built from these declarations.
#pragma once

#include "runtime/Objet.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Type kinds, with the ordinals that travel on the wire.
enum TTypeKind : uint8_t {
    tkUnknown = 0,
    tkInteger = 1,
    tkChar = 2,
    tkEnumeration = 3,
    tkFloat = 4,
    tkString = 5,
    tkSet = 6,
    tkClass = 7,
    tkMethod = 8,
    tkWChar = 9,
    tkLString = 10, // 8-bit string properties
    tkWString = 11,
    tkVariant = 12,
    tkArray = 13,
    tkRecord = 14,
    tkInterface = 15,
    tkInt64 = 16,
    tkDynArray = 17,
};

// "tkInteger", "tkLString"...; "tkUnknown" for an unknown ordinal.
std::string NomTypeKind(uint8_t type);

constexpr int32_t SansIndex = std::numeric_limits<int32_t>::min();

// One published property as declared.
struct TInfoPropriete {
    std::string Nom;                // exactly as declared ("LeMessage")
    std::string NomDuType;          // the type's name as declared ("string", "Integer", "TErreur")
    TTypeKind Type = tkUnknown;
    const TClasse* Classe = nullptr; // tkClass: the declared class
    int32_t Index = SansIndex;      // index specifier, SansIndex when none
    bool Stocke = true;
};

class TInfoTypes {
public:
    // Declares the properties that `classe` itself adds, in declaration
    // order. A second declaration of the same class replaces the first.
    static void DeclarerProprietes(const TClasse* classe, std::vector<TInfoPropriete> proprietes);
    // Every published property of the class: those of its ancestors first,
    // then each class's own, in declaration order.
    static std::vector<TInfoPropriete> ProprietesPubliees(const TClasse* classe);
};
