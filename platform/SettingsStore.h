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
//
// Every change replaces the whole file (written beside it, flushed, renamed
// over it): a change that finds the values as they already are writes
// nothing. A SettingsBatch gathers the changes of one scope that its thread
// makes until its commit() into one such replacement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class SettingsScope { User, Machine };

struct SettingsBatchState;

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

// While a batch is open, the writes and removals its thread makes in its
// scope change a copy of the file instead of the file, and that thread's
// reads of the scope see them; commit() then replaces the file once, whole,
// as a single change does. A batch destroyed without a commit drops its
// changes: the file stays as it was, as it does when the commit fails.
//
// The first change of the batch takes the file's lock (held until the commit
// or the drop, so keep a batch short) and copies the file; a batch that
// changes nothing touches nothing. A change that cannot start (the folder
// cannot be made, the lock is refused) gives WriteFailed, and so does every
// later change and the commit. A batch opened while another is open in the
// same thread and scope joins it: its commit() leaves the writing to the
// outer batch, and dropping it makes the outer commit fail.
//
// One thread: open, use and commit a batch in the same thread.
class SettingsBatch {
public:
    explicit SettingsBatch(SettingsScope scope);
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

    // Writes the batch's changes (Ok and nothing written when there are
    // none). Later calls give the first one's result.
    [[nodiscard]] SettingsStatus commit();

private:
    SettingsScope scope_;
    SettingsBatchState* state_ = nullptr;
    bool done_ = false;
    bool outer_ = false;
    SettingsStatus result_ = SettingsStatus::Ok;
};

} // namespace platform
