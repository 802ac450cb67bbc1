/*
 * Keeps thirteen 32-bit monthly values and can spread a weekly amount over them by calendar month.
 * GetValeur and SetValeur check the month and shift it by one to reach the element; the other
 * operations go through them. Masks use bit m for month m, so bit 0 has no effect.
 */
#include "runtime/ValeurMensuelle.h"

QZ_DEFINIR_CLASSE_FABRIQUE(TFixedArrayOfValeurMensuelle, TFixedArrayOfInteger, new TFixedArrayOfValeurMensuelle())

namespace {

void verifierMois(int32_t mois)
{
    if (mois < 1 || mois > NombreMoisValeur)
        throw ERangeError("Mois hors limites (" + IntToStr(mois) + ")");
}

// Adds as unsigned, so that an overflow wraps instead of being undefined behaviour.
int32_t ajouter(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

TFixedArrayOfValeurMensuelle::TFixedArrayOfValeurMensuelle() : TFixedArrayOfInteger(NombreMoisValeur)
{
    for (int32_t p = 0; p < NombreMoisValeur; ++p)
        SetElementPhysique(0, p);
}

int32_t TFixedArrayOfValeurMensuelle::GetValeur(int32_t mois) const
{
    verifierMois(mois);
    return GetElementPhysique(mois - 1);
}

void TFixedArrayOfValeurMensuelle::SetValeur(int32_t mois, int32_t valeur)
{
    verifierMois(mois);
    SetElementPhysique(valeur, mois - 1);
}

void TFixedArrayOfValeurMensuelle::RepartirSurMois(int32_t valeur, const TypeDomaineHebdomadaire& semaines,
                                                   int32_t decalage, TDateTime premiere)
{
    for (int32_t m = 1; m <= NombreMoisValeur; ++m)
        SetValeur(m, 0);
    if (decalage < 0)
        return;
    const TDateTime reference = premiere + decalage;
    int anR = 0, moisR = 0, jourR = 0;
    DecodeDate(reference, anR, moisR, jourR);
    for (int32_t i = 1; i <= 52; ++i) {
        if (!semaines.Contient(i))
            continue;
        int an = 0, mois = 0, jour = 0;
        DecodeDate(reference + 7.0 * (i - 1), an, mois, jour);
        // Months are counted from the reference date's, across the year change. With a reference
        // of 30 January 2023, week 2 falls on 6 February and gives 0 + 1 + 1 = 2; week 52 falls on
        // 22 January 2024 and gives 12 + 0 + 1 = 13.
        const int32_t b = 12 * (an - anR) + (mois - moisR) + 1;
        // 52 weeks never reach past month 13.
        if (b >= 1 && b <= NombreMoisValeur)
            SetValeur(b, ajouter(GetValeur(b), valeur));
    }
}

void TFixedArrayOfValeurMensuelle::AjouterMois(const TFixedArrayOfValeurMensuelle& autre, TypeEnsembleMois masque)
{
    // A mask of 0x0006 has bits 1 and 2 set and so takes months 1 and 2.
    for (int32_t m = 1; m <= NombreMoisValeur; ++m)
        if ((masque >> m) & 1)
            SetValeur(m, ajouter(GetValeur(m), autre.GetValeur(m)));
}

int32_t TFixedArrayOfValeurMensuelle::SommeMois(TypeEnsembleMois masque) const
{
    int32_t somme = 0;
    for (int32_t m = 1; m <= NombreMoisValeur; ++m)
        if ((masque >> m) & 1)
            somme = ajouter(somme, GetValeur(m));
    return somme;
}

void TFixedArrayOfValeurMensuelle::Assigner(const TFixedArrayOfValeurMensuelle& autre)
{
    Copier(autre, nullptr);
}
