// Entry point of the program's windowed module (quarzel-svcw-fenetres.so):
// the program opens it only to run windowed (shell/main/main.cpp) and calls
// this function, which registers the windowed toolkit and the windows. The
// module's references to the rest of the program resolve to the program's
// own code.
#include "shell/fenetres/FenetresProgramme.h"

extern "C" __attribute__((visibility("default"))) void quarzel_svcw_installer_fenetres()
{
    InstallerFenetresProgramme();
}
