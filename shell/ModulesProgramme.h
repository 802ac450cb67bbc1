// The program's module initialisations, in their fixed order (lowest layer
// first), and the matching finalisations in reverse order. main() runs the
// first before anything else and the second after the application object
// is gone.
#pragma once

void InitialiserModulesProgramme();
void FinaliserModulesProgramme();
