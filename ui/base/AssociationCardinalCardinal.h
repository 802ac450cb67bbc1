// Association of 32-bit unsigned keys to 32-bit unsigned values: unique
// keys, null value 0. Setting a key to 0 removes it, so a value of 0 is
// never stored; keys are walked in ascending order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class TAssociationCardinalCardinal {
public:
    using Conteneur = std::map<std::uint32_t, std::uint32_t>;

    bool Existe(std::uint32_t cle) const { return valeurs_.count(cle) != 0; }
    // The value of the key, 0 when the key is absent.
    std::uint32_t Valeur(std::uint32_t cle) const
    {
        const auto it = valeurs_.find(cle);
        return it == valeurs_.end() ? 0 : it->second;
    }
    void DefinirValeur(std::uint32_t cle, std::uint32_t valeur)
    {
        if (valeur == 0)
            valeurs_.erase(cle);
        else
            valeurs_[cle] = valeur;
    }
    std::size_t Nombre() const { return valeurs_.size(); }

    // The pairs in ascending order of the keys.
    Conteneur::const_iterator begin() const { return valeurs_.begin(); }
    Conteneur::const_iterator end() const { return valeurs_.end(); }

private:
    Conteneur valeurs_;
};
