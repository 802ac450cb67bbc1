// The windowed part of the program: the main window, the identification
// form and their skins (IFenetresServiceWeb, shell/ApplicationServiceWeb.h),
// and the windowed toolkit of the message loop. It is built into the
// program's windowed module, which the program loads only to run windowed
// (shell/main/main.cpp), and linked directly by the test programs of the
// windows.
#pragma once

#include "shell/ApplicationServiceWeb.h"

#include <memory>

// Registers the windowed toolkit (platform/windowed/WindowedToolkit.h) and
// the factory of the windows (DefinirFabriqueFenetres).
void InstallerFenetresProgramme();

std::unique_ptr<IFenetresServiceWeb> CreerFenetresProgramme();
