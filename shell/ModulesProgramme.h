// The program's module initialisations: each layer's, in the layers' order
// (lowest first), and the matching finalisations in reverse order. main()
// runs the first before anything else and the second after the application
// object is gone. The tests start the same layers through one fixture
// (tests/support/Modules.h).
#pragma once

void InitialiserModulesProgramme();
void FinaliserModulesProgramme();
