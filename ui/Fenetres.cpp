/*
 * Forwards the questions about open windows to replaceable procedures, and answers false while
 * none is installed.
 */
#include "ui/Fenetres.h"

TProcTestSaisieEnCours TestSaisieEnCours = nullptr;
TProcTerminerSaisie ProcTerminerSaisie = nullptr;
TProcFermerAutresFenetres ProcFermerAutresFenetres = nullptr;

bool SaisieEnCours() { return TestSaisieEnCours && TestSaisieEnCours(); }

bool TerminerSaisie(bool annuler)
{
    // The procedure is called only while an entry is open.
    if (!ProcTerminerSaisie || !SaisieEnCours())
        return false;
    return ProcTerminerSaisie(annuler);
}

bool FermerAutresFenetres(QWidget* aGarder) { return ProcFermerAutresFenetres && ProcFermerAutresFenetres(aGarder); }
