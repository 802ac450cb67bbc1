// The array family: the one instantiation of the generic array for integers
// and booleans (their element operations are in runtime/ArrayInstances.cpp).
#include "runtime/ArrayTemplateImpl.h"

#include "runtime/ArrayOfBooleen.h"
#include "runtime/ArrayOfCardinal.h"
#include "runtime/ArrayOfInt64.h"
#include "runtime/ArrayOfInteger.h"
#include "runtime/Trace.h"

QZ_INSTANCIER_TABLEAUX(TArrayOfCardinal, TFixedArrayOfCardinal, TMethodesCardinal)
QZ_INSTANCIER_TABLEAUX(TArrayOfInteger, TFixedArrayOfInteger, TMethodesInteger)
QZ_INSTANCIER_TABLEAUX(TArrayOfBooleen, TFixedArrayOfBooleen, TMethodesBooleen)
QZ_INSTANCIER_TABLEAUX(TArrayOfInt64, TFixedArrayOfInt64, TMethodesInt64)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfBooleen, TMethodesBooleen)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfCardinal, TMethodesCardinal)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfInteger, TMethodesInteger)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfInt64, TMethodesInt64)
