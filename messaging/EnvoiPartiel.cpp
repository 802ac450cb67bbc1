/*
 * Stores the new flag value before calling Active or Desactive, so both hooks read the updated
 * state.
 */
#include "messaging/EnvoiPartiel.h"

QZ_DEFINIR_CLASSE(TNetEnvoiPartiel, TObjetInterfacable)

TNetEnvoiPartiel::~TNetEnvoiPartiel() { Terminer(); }

void TNetEnvoiPartiel::DefinirEnvoiPartiel(bool valeur)
{
    if (valeur == envoiPartiel_)
        return;
    envoiPartiel_ = valeur;
    if (valeur)
        Active();
    else
        Desactive();
}
