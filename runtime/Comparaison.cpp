/*
 * Orders two objects by their own comparison when both offer one, and by address otherwise, even
 * if just one lacks it.
 */
#include "runtime/Comparaison.h"

#include <functional>

QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomComparable, TObjetInterfacable)

int32_t TCustomComparable::Comparer(TObject* a, TObject* b, intptr_t parametre)
{
    IComparable* ca = Supports<IComparable>(a);
    if (ca && Supports<IComparable>(b))
        return ca->ComparerAvec(b, parametre);
    // std::less gives a total order over unrelated addresses, which a plain < does not promise.
    std::less<const TObject*> avant;
    if (avant(a, b))
        return -1;
    if (avant(b, a))
        return 1;
    return 0;
}
