// The array family: the one instantiation of the generic array for strings and
// week sets (their element operations are in runtime/ArrayInstances.cpp).
#include "runtime/ArrayTemplateImpl.h"

#include "runtime/ArrayOfDomaine.h"
#include "runtime/ArrayOfString.h"
#include "runtime/ArrayOfWideString.h"
#include "runtime/Trace.h"

QZ_INSTANCIER_TABLEAUX(TArrayOfString, TFixedArrayOfString, TMethodesString)
QZ_INSTANCIER_TABLEAUX(TArrayOfWideString, TFixedArrayOfWideString, TMethodesWideString)
QZ_INSTANCIER_TABLEAUX(TArrayOfDomaine, TFixedArrayOfTypeDomaine, TMethodesElementDomaine)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfString, TMethodesString)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfWideString, TMethodesWideString)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfTypeDomaine, TMethodesElementDomaine)
