// The data client's module initialisations, in their fixed order (the
// network base stands on the object database), and its finalisations. The
// program runs each layer's, lowest first, and finalises them in reverse
// (shell/ModulesProgramme.h).
#pragma once

void InitialiserModulesDataclient();
void FinaliserModulesDataclient();
