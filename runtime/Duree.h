// Durations: a double counting days (1.0 a day, 1/24 an hour), NaN for an
// undefined duration, +infinity and -infinity for unbounded ones.
// Durations compare with a relative tolerance (ComparerDurees).
#pragma once

#include <cstdint>

bool DureeEstInfinie(double duree);
bool DureeEstIndefinie(double duree);

// -1, 0 or 1. Equal when |a - b| <= max(min(|a|, |b|) * 1e-12, 1e-12); an
// undefined duration (NaN) equals anything; an infinity against a finite
// value compares by its sign, but two infinities are equal whatever their
// signs (+infinity against -infinity makes the tolerance infinite). Not a
// strict weak order because of the tolerance, NaN and the infinities: never
// give it to std::sort.
int ComparerDurees(double a, double b);
int ComparerDureeValeur(double duree, double valeur);
bool DureeEgale(double duree, double valeur);
bool DureeSuperieure(double duree, double valeur);
// n x duree, computed in extended precision and rounded once.
double MultiplierDuree(double duree, int32_t n);

// The element kept by duration arrays, columns and parameters.
struct TypeDureeStockee {
    double Duree = 0.0;
};

TypeDureeStockee ConvertirEnDureeStockee(double duree);
double ValeurDureeStockee(const TypeDureeStockee& stockee);
void CopierValeurDureeStockee(const TypeDureeStockee& stockee, double& duree);
void CopierDureeStockee(const TypeDureeStockee& source, TypeDureeStockee& destination);
int ComparerDureeEtDureeStockee(double duree, const TypeDureeStockee& stockee);
