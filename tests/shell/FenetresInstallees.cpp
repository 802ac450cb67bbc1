// The windows of the program are linked into this test program: the
// windowed toolkit and the windows' factory are registered before any test
// runs, as the program's windowed module registers them when it is loaded.
#include "shell/fenetres/FenetresProgramme.h"

namespace {

const bool installees = (InstallerFenetresProgramme(), true);

} // namespace
