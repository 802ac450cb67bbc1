// The program's data folder: where files that the program writes for its
// users go in place of the folder of its executable (which a service
// cannot write to and which other users may read): $QZ_DATA_DIR, else
// $XDG_DATA_HOME/ostral, else ~/.local/share/ostral. Paths are UTF-8 and
// end with "/". The folder is not created here.
#pragma once

#include <string>

namespace platform {

std::string dataFolder();
// Overrides the folder (tests); an empty text restores the default.
void setDataFolder(const std::string& path);

} // namespace platform
