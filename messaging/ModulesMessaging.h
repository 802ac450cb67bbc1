// The network objects' and orders' module initialisations, in their fixed
// order. The program runs each layer's, lowest first
// (shell/ModulesProgramme.h).
#pragma once

void InitialiserModulesMessaging();
