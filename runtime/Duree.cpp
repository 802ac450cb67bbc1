#include "runtime/Duree.h"

#include <algorithm>
#include <cmath>

bool DureeEstInfinie(double duree)
{
    return std::isinf(duree);
}

bool DureeEstIndefinie(double duree)
{
    return std::isnan(duree);
}

int ComparerDureeValeur(double a, double b)
{
    // An undefined operand matches anything. Two infinities of one sign
    // differ by NaN, which counts as within the tolerance; +infinity against
    // -infinity gives an infinite tolerance, so they are equal too. An
    // infinity against a finite value keeps a finite tolerance and compares
    // by its sign.
    if (std::isnan(a) || std::isnan(b))
        return 0;
    const long double la = a;
    const long double lb = b;
    const long double tolerance = std::max(std::min(std::fabs(la), std::fabs(lb)) * 1e-12L, 1e-12L);
    const long double ecart = la > lb ? la - lb : lb - la;
    if (std::isnan(ecart) || ecart <= tolerance)
        return 0;
    return a < b ? -1 : 1;
}

int ComparerDurees(double a, double b)
{
    return ComparerDureeValeur(a, b);
}

bool DureeEgale(double duree, double valeur)
{
    return ComparerDureeValeur(duree, valeur) == 0;
}

bool DureeSuperieure(double duree, double valeur)
{
    return ComparerDureeValeur(duree, valeur) == 1;
}

double MultiplierDuree(double duree, int32_t n)
{
    return static_cast<double>(static_cast<long double>(duree) * n);
}

TypeDureeStockee ConvertirEnDureeStockee(double duree)
{
    return TypeDureeStockee{duree};
}

double ValeurDureeStockee(const TypeDureeStockee& stockee)
{
    return stockee.Duree;
}

void CopierValeurDureeStockee(const TypeDureeStockee& stockee, double& duree)
{
    duree = stockee.Duree;
}

void CopierDureeStockee(const TypeDureeStockee& source, TypeDureeStockee& destination)
{
    destination.Duree = source.Duree;
}

int ComparerDureeEtDureeStockee(double duree, const TypeDureeStockee& stockee)
{
    return ComparerDurees(duree, stockee.Duree);
}
