// The array family: the one instantiation of the generic array for objects,
// classes and interfaces (their element operations are in
// runtime/ArrayInstances.cpp).
#include "runtime/ArrayTemplateImpl.h"

#include "runtime/ArrayOfClasses.h"
#include "runtime/ArrayOfInterface.h"
#include "runtime/ArrayOfObject.h"
#include "runtime/Trace.h"

template class TArrayTemplate<TMethodesTObject>;
template class TArrayTemplate<TMethodesTObjectNonPossede>;
template class TFixedArrayTemplate<TMethodesTObjectNonPossede>;
QZ_DEFINIR_CLASSE(TArrayOfTObject, TCustomArray)
QZ_DEFINIR_CLASSE(TFixedArrayOfTObject, TCustomArray)
template class TArrayTemplate<TMethodesClasses>;
QZ_DEFINIR_CLASSE(TArrayOfClasses, TCustomArray)
template class TArrayTemplate<TMethodesIInterface>;
QZ_DEFINIR_CLASSE(TArrayOfIInterface, TCustomArray)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfTObject, TMethodesTObjectNonPossede)
