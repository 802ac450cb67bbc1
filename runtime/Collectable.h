// Collectable objects: objects that take part in clean-up passes
// ("collections") run over them with a set of options; each object whose
// collection is on and whose own options meet the pass's options cleans up
// and passes the pass on to its children, gathering their errors.
#pragma once

#include "runtime/ObjetInterfacable.h"
#include "runtime/Trace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TResultat;

enum TypeOptionCollecte : uint8_t {
    OC_Globale = 0,
    OC_AvecDestruction = 1,
    OC_AvecTrace = 2,
    OC_AvecMessage = 3,
};

// A set of collection options: one byte, bit n for option n.
struct TypeOptionsCollecte {
    uint8_t Bits = 0;

    constexpr TypeOptionsCollecte() = default;
    constexpr explicit TypeOptionsCollecte(uint8_t bits) : Bits(bits) {}
    constexpr TypeOptionsCollecte(std::initializer_list<TypeOptionCollecte> options)
    {
        for (auto o : options)
            Bits = static_cast<uint8_t>(Bits | (1u << o));
    }
    constexpr bool Contient(TypeOptionCollecte o) const { return (Bits >> o) & 1u; }
    constexpr bool Vide() const { return Bits == 0; }
    constexpr TypeOptionsCollecte operator+(TypeOptionsCollecte o) const { return TypeOptionsCollecte(uint8_t(Bits | o.Bits)); }
    constexpr TypeOptionsCollecte operator-(TypeOptionsCollecte o) const { return TypeOptionsCollecte(uint8_t(Bits & ~o.Bits)); }
    constexpr TypeOptionsCollecte operator*(TypeOptionsCollecte o) const { return TypeOptionsCollecte(uint8_t(Bits & o.Bits)); }
    constexpr bool operator==(const TypeOptionsCollecte&) const = default;
};

// Text of a set of small ordinals in brackets, a run of consecutive
// members written "first..last": "[A..C,E]".
std::string TexteEnsembleParIntervalles(int nombre, const std::function<bool(int)>& contient,
                                        const std::function<std::string(int)>& nom);

class TChaineCollectable {
public:
    // "OC_Globale" ... "OC_AvecMessage"; "Inconnu" for any other value.
    static std::string NomOption(int32_t option);
    // "[OC_Globale,OC_AvecTrace..OC_AvecMessage]": runs of two or more
    // consecutive options as "first..last", parts separated by ",".
    static std::string TexteOptions(TypeOptionsCollecte options);
};

class ICollectable {
public:
    virtual TypeOptionsCollecte GetOptions() = 0;
    virtual void SetOptions(TypeOptionsCollecte options) = 0;
    virtual bool GetCollecteActive() = 0;
    virtual void SetCollecteActive(bool active) = 0;
    virtual void AjouterOptions(TypeOptionsCollecte options) = 0;
    virtual void RetirerOptions(TypeOptionsCollecte options) = 0;
    // Runs a collection pass with `options`; errors are attached to
    // `resultat` (created when it was nullptr; owned by the caller).
    virtual void Collecter(TypeOptionsCollecte options, TResultat*& resultat) = 0;

protected:
    ~ICollectable() = default;
};
