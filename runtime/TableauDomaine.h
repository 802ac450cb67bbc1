// TTableauDomaine: a fixed number of week sets, by 0-based index.
#pragma once

#include "runtime/Domaine.h"

#include <cstdint>
#include <vector>

class TTableauDomaine {
public:
    // nombre empty sets.
    explicit TTableauDomaine(int32_t nombre);

    int32_t Nombre() const { return static_cast<int32_t>(domaines_.size()); }
    // Index 0..Nombre() - 1; ERangeError outside.
    void GetDomaine(int32_t indice, TypeDomaineHebdomadaire& domaine) const;
    void SetDomaine(int32_t indice, const TypeDomaineHebdomadaire& domaine);
    // The same set at every index.
    void Remplir(const TypeDomaineHebdomadaire& domaine);

private:
    void verifier(int32_t indice) const;

    std::vector<TypeDomaineHebdomadaire> domaines_;
};
