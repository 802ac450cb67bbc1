// The run time's module initialisations, in their fixed order (event ids
// and class registrations depend on it), and its finalisations. The program
// runs each layer's, lowest first (shell/ModulesProgramme.h).
#pragma once

void InitialiserModulesRuntime();
void FinaliserModulesRuntime();
