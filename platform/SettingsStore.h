// A registry-like settings store: string and 32-bit integer values by name,
// in keys addressed by backslash-separated paths such as
// "Software\Ostral Logiciels\QUARZEL\ServiceWeb", in two scopes.
//
// Each scope is one INI file, "registre.ini", in its folder:
//   - User: $QZ_SETTINGS_USER_DIR, else $XDG_CONFIG_HOME/ostral, else
//     ~/.config/ostral;
//   - Machine: $QZ_SETTINGS_MACHINE_DIR, else /etc/xdg/ostral (often
//     read-only for the service's user: writes there then fail).
// setFolders() overrides both (tests). Keys are INI groups, one group per
// path step; key and value names are compared without regard to case, as
// the registry does, and keep the spelling they were first written with.
//
// Names and values are Windows-1252 bytes; the file holds UTF-8.
// No function here throws; every failure is reported by the result.
// Calls from several threads are safe (each call opens the file anew).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class SettingsScope { User, Machine };

enum class SettingsStatus {
    Ok,
    KeyNotFound,   // no key at that path
    ValueNotFound, // the key exists but holds no value of that name
    NotAnInteger,  // the value exists but is not a 32-bit integer text
    WriteFailed,   // the file cannot be written (read-only folder, ...)
};

class SettingsStore {
public:
    // The folder of a scope's file (UTF-8 path).
    static std::string folder(SettingsScope scope);
    static std::string fileName(SettingsScope scope);
    // Overrides the folders of both scopes until reset with empty texts.
    static void setFolders(const std::string& userFolder, const std::string& machineFolder);

    static bool keyExists(SettingsScope scope, std::string_view path);
    static SettingsStatus readString(SettingsScope scope, std::string_view path, std::string_view name,
                                     std::string& value);
    // Accepts decimal texts in the signed or unsigned 32-bit range (an
    // unsigned value is read back as its 32 bits).
    static SettingsStatus readInteger(SettingsScope scope, std::string_view path, std::string_view name,
                                      int32_t& value);
    // Creates the key (all its steps) when needed.
    [[nodiscard]] static SettingsStatus writeString(SettingsScope scope, std::string_view path, std::string_view name,
                                      std::string_view value);
    [[nodiscard]] static SettingsStatus writeInteger(SettingsScope scope, std::string_view path, std::string_view name,
                                       int32_t value);
    // Removes a value; Ok when it is gone (or was never there).
    [[nodiscard]] static SettingsStatus removeValue(SettingsScope scope, std::string_view path, std::string_view name);
};

} // namespace platform
