// The model's module initialisations. The program runs each layer's,
// lowest first (shell/ModulesProgramme.h).
#pragma once

void InitialiserModulesModel();
// The model modules' finalisations, in the reverse order.
void FinaliserModulesModel();
