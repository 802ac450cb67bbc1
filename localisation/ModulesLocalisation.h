// The texts' module initialisation and finalisation. The program runs each
// layer's, lowest first, and finalises them in reverse
// (shell/ModulesProgramme.h).
#pragma once

void InitialiserModulesLocalisation();
void FinaliserModulesLocalisation();
