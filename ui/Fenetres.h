// What the shell asks of the windows that may be open: an in-place entry in
// progress, other windows of the process. Each is a replaceable procedure;
// without a display nothing is ever open, so the defaults answer false.
#pragma once

class QWidget;

// True while an in-place entry field is open.
using TProcTestSaisieEnCours = bool (*)();
extern TProcTestSaisieEnCours TestSaisieEnCours;
bool SaisieEnCours();

// Ends an open in-place entry (annuler: without its value); answers whether
// an entry was open.
using TProcTerminerSaisie = bool (*)(bool annuler);
extern TProcTerminerSaisie ProcTerminerSaisie;
bool TerminerSaisie(bool annuler);

// Closes every other window of the process but aGarder; answers whether one
// was closed.
using TProcFermerAutresFenetres = bool (*)(QWidget* aGarder);
extern TProcFermerAutresFenetres ProcFermerAutresFenetres;
bool FermerAutresFenetres(QWidget* aGarder);
