/*
 * Keeps a fixed-length row of week sets behind a range check, so a bad index throws before either
 * the stored set or the caller's variable is changed.
 */
#include "runtime/TableauDomaine.h"

TTableauDomaine::TTableauDomaine(int32_t nombre)
    : domaines_(static_cast<std::size_t>(nombre < 0 ? 0 : nombre))
{
    // A negative nombre was clamped to 0 above, leaving nothing to fill here.
    Remplir(TypeDomaineHebdomadaire{});
}

void TTableauDomaine::verifier(int32_t indice) const
{
    if (indice < 0 || indice >= Nombre())
        throw ERangeError("Indice de domaine hors limites (" + IntToStr(indice) + ")");
}

void TTableauDomaine::GetDomaine(int32_t indice, TypeDomaineHebdomadaire& domaine) const
{
    verifier(indice);
    domaine = domaines_[static_cast<std::size_t>(indice)];
}

void TTableauDomaine::SetDomaine(int32_t indice, const TypeDomaineHebdomadaire& domaine)
{
    verifier(indice);
    domaines_[static_cast<std::size_t>(indice)] = domaine;
}

void TTableauDomaine::Remplir(const TypeDomaineHebdomadaire& domaine)
{
    for (auto& d : domaines_)
        d = domaine;
}
