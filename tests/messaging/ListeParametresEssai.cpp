/*
 * Holds the single out-of-line class definition that TListeEssai needs; everything else about it
 * is in the header.
 */
#include "tests/messaging/ListeParametresEssai.h"

namespace qztest {
QZ_DEFINIR_CLASSE(TListeEssai, TCustomSerializable)
}
