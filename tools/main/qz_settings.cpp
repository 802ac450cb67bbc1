// Writes one setting of the program's settings store, for scripts that
// prepare a run (scripts/run, integration tests):
//   qz-settings (--user|--machine) PATH NAME (--string VALUE | --int VALUE)
// The store's folders follow QZ_SETTINGS_USER_DIR / QZ_SETTINGS_MACHINE_DIR.
// Texts are taken as UTF-8 and stored in the program's 8-bit code page.
#include "platform/CodePage.h"
#include "platform/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::cerr << "usage: qz-settings (--user|--machine) PATH NAME (--string VALUE | --int VALUE)\n";
        return 2;
    }
    const std::string scope = argv[1], kind = argv[4];
    if ((scope != "--user" && scope != "--machine") || (kind != "--string" && kind != "--int")) {
        std::cerr << "qz-settings: bad scope or kind\n";
        return 2;
    }
    const auto s = scope == "--user" ? platform::SettingsScope::User : platform::SettingsScope::Machine;
    const std::string path = platform::utf8ToWindows1252(argv[2]), name = platform::utf8ToWindows1252(argv[3]);
    platform::SettingsStatus status;
    if (kind == "--int") {
        char* end = nullptr;
        const long v = std::strtol(argv[5], &end, 10);
        if (!*argv[5] || *end || v < INT32_MIN || v > INT32_MAX) {
            std::cerr << "qz-settings: not an integer: " << argv[5] << "\n";
            return 2;
        }
        status = platform::SettingsStore::writeInteger(s, path, name, static_cast<int32_t>(v));
    } else {
        status = platform::SettingsStore::writeString(s, path, name, platform::utf8ToWindows1252(argv[5]));
    }
    if (status != platform::SettingsStatus::Ok) {
        std::cerr << "qz-settings: cannot write " << platform::SettingsStore::fileName(s) << "\n";
        return 1;
    }
    return 0;
}
