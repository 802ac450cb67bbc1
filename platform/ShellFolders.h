// Folders where desktop shortcuts (freedesktop .desktop files) go: the
// user's desktop (XDG_DESKTOP_DIR, else ~/Desktop) and the user's
// applications menu ($XDG_DATA_HOME/applications, else
// ~/.local/share/applications). Paths are UTF-8.
#pragma once

#include <string>

namespace platform {

enum class ShellFolder { Desktop, Applications };

// The folder, or an empty text when it cannot be determined.
std::string shellFolder(ShellFolder which);
// Overrides a folder (tests); an empty text restores the default.
void setShellFolder(ShellFolder which, const std::string& path);

} // namespace platform
