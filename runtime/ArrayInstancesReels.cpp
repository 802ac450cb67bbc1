// The array family: the one instantiation of the generic array for floats,
// dates and durations (their element operations are in
// runtime/ArrayInstances.cpp).
#include "runtime/ArrayTemplateImpl.h"

#include "runtime/ArrayOfDouble.h"
#include "runtime/ArrayOfDuree.h"
#include "runtime/ArrayOfReal.h"
#include "runtime/ArrayOfSingle.h"
#include "runtime/ArrayOfTDateTime.h"
#include "runtime/Trace.h"

QZ_INSTANCIER_TABLEAUX(TArrayOfDouble, TFixedArrayOfDouble, TMethodesDouble)
QZ_INSTANCIER_TABLEAUX(TArrayOfReal, TFixedArrayOfReal, TMethodesReal)
QZ_INSTANCIER_TABLEAUX(TArrayOfSingle, TFixedArrayOfSingle, TMethodesSingle)
QZ_INSTANCIER_TABLEAUX(TArrayOfTDateTime, TFixedArrayOfTDateTime, TMethodesTDateTime)
QZ_INSTANCIER_TABLEAUX(TArrayOfDuree, TFixedArrayOfDuree, TMethodesDuree)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfDouble, TMethodesDouble)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfReal, TMethodesReal)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfSingle, TMethodesSingle)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfTDateTime, TMethodesTDateTime)
QZ_INSTANCIER_TABLEAU_PAGINE(TPagedArrayOfDuree, TMethodesDuree)
