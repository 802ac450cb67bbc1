#include "platform/SettingsStore.h"

#include "platform/CodePage.h"
#include "platform/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex& overrideMutex()
{
    static std::mutex m;
    return m;
}
std::string& overrideFolder(SettingsScope scope)
{
    static std::string user, machine;
    return scope == SettingsScope::User ? user : machine;
}

QString fromAnsi(std::string_view s)
{
    return QString::fromStdString(windows1252ToUtf8(s));
}

std::string toAnsi(const QString& s)
{
    return utf8ToWindows1252(s.toStdString());
}

QStringList splitPath(std::string_view path)
{
    QStringList steps;
    for (const QString& part : fromAnsi(path).split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        steps << part;
    return steps;
}

QString valueKey(std::string_view name)
{
    // The registry's unnamed value.
    return name.empty() ? QStringLiteral("(default)") : fromAnsi(name);
}

QString findNoCase(const QStringList& names, const QString& wanted)
{
    for (const QString& n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

// Enters the groups of `path` in `s`, matching each step without regard to
// case. With `create`, missing steps are entered with the given spelling;
// otherwise a missing step gives false. Returns the number of groups entered
// through `depth` so that the caller can leave them.
bool enterPath(QSettings& s, std::string_view path, bool create, int& depth)
{
    depth = 0;
    for (const QString& step : splitPath(path)) {
        QString found = findNoCase(s.childGroups(), step);
        if (found.isEmpty()) {
            if (!create)
                return false;
            found = step;
        }
        s.beginGroup(found);
        ++depth;
    }
    return true;
}

std::unique_ptr<QSettings> open(SettingsScope scope)
{
    return std::make_unique<QSettings>(QString::fromStdString(SettingsStore::fileName(scope)),
                                       QSettings::IniFormat);
}

} // namespace

// A scope's file being changed: its lock, held until the change is written
// or dropped, and a copy of its values in a scratch folder beside it, which
// takes the edits. The copy goes before its folder (members are destroyed
// in reverse order).
struct SettingsChange {
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QTemporaryDir> scratchFolder;
    QString scratch;
    std::unique_ptr<QSettings> copy;
};

// The batch open in a thread for a scope.
struct SettingsBatchState {
    int depth = 1;        // the outer batch and the ones that joined it
    bool dropped = false; // a joined batch went without its commit
    bool started = false; // the first change took the lock and the copy
    SettingsStatus status = SettingsStatus::Ok; // WriteFailed: could not start
    SettingsChange change;
};

namespace {

thread_local std::array<std::unique_ptr<SettingsBatchState>, 2> openBatches;

std::unique_ptr<SettingsBatchState>& batchSlot(SettingsScope scope)
{
    return openBatches[scope == SettingsScope::User ? 0 : 1];
}

// Leaves the groups a look-up entered in a copy that outlives it.
struct LeaveGroups {
    QSettings& s;
    ~LeaveGroups()
    {
        while (!s.group().isEmpty())
            s.endGroup();
    }
};

// Runs `read` on the scope's values as this thread sees them: the copy of
// its open batch once that has changed something, else the file.
template <class Read>
auto withSettings(SettingsScope scope, Read&& read)
{
    if (const auto& batch = batchSlot(scope); batch && batch->started && batch->change.copy) {
        QSettings& copy = *batch->change.copy;
        LeaveGroups leave{copy};
        return read(copy);
    }
    auto s = open(scope);
    return read(*s);
}

bool parseInt32(const QString& text, int32_t& out)
{
    std::string s = text.trimmed().toStdString();
    if (s.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
    }
    if (i == s.size())
        return false;
    unsigned long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
        if (v > 0xFFFFFFFFull)
            return false;
    }
    if (negative) {
        if (v > 0x80000000ull)
            return false;
        out = static_cast<int32_t>(-static_cast<long long>(v));
    } else {
        out = static_cast<int32_t>(static_cast<uint32_t>(v));
    }
    return true;
}

} // namespace

std::string SettingsStore::folder(SettingsScope scope)
{
    {
        std::lock_guard<std::mutex> lock(overrideMutex());
        const std::string& o = overrideFolder(scope);
        if (!o.empty())
            return o;
    }
    if (scope == SettingsScope::User) {
        if (const char* d = std::getenv("QZ_SETTINGS_USER_DIR"); d && *d)
            return d;
        if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
            return std::string(x) + "/ostral";
        const char* home = std::getenv("HOME");
        return std::string(home && *home ? home : "/tmp") + "/.config/ostral";
    }
    if (const char* d = std::getenv("QZ_SETTINGS_MACHINE_DIR"); d && *d)
        return d;
    return "/etc/xdg/ostral";
}

std::string SettingsStore::fileName(SettingsScope scope)
{
    return folder(scope) + "/registre.ini";
}

void SettingsStore::setFolders(const std::string& userFolder, const std::string& machineFolder)
{
    std::lock_guard<std::mutex> lock(overrideMutex());
    overrideFolder(SettingsScope::User) = userFolder;
    overrideFolder(SettingsScope::Machine) = machineFolder;
}

bool SettingsStore::keyExists(SettingsScope scope, std::string_view path)
{
    return withSettings(scope, [&](QSettings& s) {
        int depth = 0;
        return enterPath(s, path, false, depth);
    });
}

SettingsStatus SettingsStore::readString(SettingsScope scope, std::string_view path, std::string_view name,
                                         std::string& value)
{
    return withSettings(scope, [&](QSettings& s) {
        int depth = 0;
        if (!enterPath(s, path, false, depth))
            return SettingsStatus::KeyNotFound;
        QString key = findNoCase(s.childKeys(), valueKey(name));
        if (key.isEmpty())
            return SettingsStatus::ValueNotFound;
        QVariant v = s.value(key);
        if (v.typeId() == QMetaType::QStringList)
            value = toAnsi(v.toStringList().join(QStringLiteral(", ")));
        else
            value = toAnsi(v.toString());
        return SettingsStatus::Ok;
    });
}

SettingsStatus SettingsStore::readInteger(SettingsScope scope, std::string_view path, std::string_view name,
                                          int32_t& value)
{
    std::string text;
    SettingsStatus st = readString(scope, path, name, text);
    if (st != SettingsStatus::Ok)
        return st;
    int32_t v = 0;
    if (!parseInt32(fromAnsi(text), v))
        return SettingsStatus::NotAnInteger;
    value = v;
    return SettingsStatus::Ok;
}

namespace {

// Every change goes through a scratch copy: Qt renders the whole file there
// (the INI layout stays Qt's), the copy is read back and compared with what
// was meant, since Qt's saver lets a write the disk cut short pass, and the
// file is then replaced through FileReplacement. A write refused on the way
// leaves the file as it was.
SettingsStatus beginChange(SettingsScope scope, SettingsChange& c)
{
    const QString folder = QString::fromStdString(SettingsStore::folder(scope));
    if (!QDir().mkpath(folder))
        return SettingsStatus::WriteFailed;
    // The lock Qt's own saver takes: one change at a time, across processes.
    c.lock = std::make_unique<QLockFile>(QString::fromStdString(SettingsStore::fileName(scope)) +
                                         QStringLiteral(".lock"));
    if (!c.lock->lock())
        return SettingsStatus::WriteFailed;
    c.scratchFolder = std::make_unique<QTemporaryDir>(folder + QStringLiteral("/.registre-XXXXXX"));
    if (!c.scratchFolder->isValid())
        return SettingsStatus::WriteFailed;
    c.scratch = c.scratchFolder->filePath(QStringLiteral("registre.ini"));
    auto current = open(scope);
    c.copy = std::make_unique<QSettings>(c.scratch, QSettings::IniFormat);
    for (const QString& k : current->allKeys())
        c.copy->setValue(k, current->value(k));
    return SettingsStatus::Ok;
}

SettingsStatus finishChange(SettingsScope scope, SettingsChange& c)
{
    QMap<QString, QVariant> meant;
    {
        QSettings& copy = *c.copy;
        copy.sync();
        if (copy.status() != QSettings::NoError)
            return SettingsStatus::WriteFailed;
        for (const QString& k : copy.allKeys())
            meant.insert(k, copy.value(k));
    }
    c.copy.reset();
    QFile written(c.scratch);
    if (!meant.isEmpty() && !written.open(QIODevice::ReadOnly))
        return SettingsStatus::WriteFailed;
    const QByteArray bytes = meant.isEmpty() ? QByteArray() : written.readAll();
    {
        // Read back under another name: Qt would answer from its cache of
        // the copy instead of reading what reached the disk.
        const QString second = c.scratchFolder->filePath(QStringLiteral("relu.ini"));
        QFile again(second);
        if (!again.open(QIODevice::WriteOnly) || again.write(bytes) != bytes.size() || !again.flush())
            return SettingsStatus::WriteFailed;
        again.close();
        QSettings check(second, QSettings::IniFormat);
        QMap<QString, QVariant> read;
        for (const QString& k : check.allKeys())
            read.insert(k, check.value(k));
        if (check.status() != QSettings::NoError || read != meant)
            return SettingsStatus::WriteFailed;
    }
    const std::string file = SettingsStore::fileName(scope);
    struct stat st {};
    const unsigned mode = ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    return replaceFile(file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), mode)
               ? SettingsStatus::Ok
               : SettingsStatus::WriteFailed;
}

// Applies `edit` to the scope: to the copy of this thread's open batch
// (started by its first change), else at once to the file.
SettingsStatus change(SettingsScope scope, const std::function<void(QSettings&)>& edit)
{
    if (const auto& batch = batchSlot(scope)) {
        if (!batch->started) {
            batch->started = true;
            batch->status = beginChange(scope, batch->change);
        }
        if (batch->status != SettingsStatus::Ok)
            return SettingsStatus::WriteFailed;
        edit(*batch->change.copy);
        return SettingsStatus::Ok;
    }
    SettingsChange c;
    const SettingsStatus begun = beginChange(scope, c);
    if (begun != SettingsStatus::Ok)
        return begun;
    edit(*c.copy);
    return finishChange(scope, c);
}

SettingsStatus writeVariant(SettingsScope scope, std::string_view path, std::string_view name, const QVariant& v)
{
    // A value that is already there as it would be written changes nothing:
    // the file is left alone (many settings are written back as they were
    // read).
    const bool unchanged = withSettings(scope, [&](QSettings& s) {
        int depth = 0;
        if (!enterPath(s, path, false, depth))
            return false;
        const QString key = findNoCase(s.childKeys(), valueKey(name));
        if (key.isEmpty())
            return false;
        const QVariant stored = s.value(key);
        return stored.typeId() == v.typeId() && stored == v;
    });
    if (unchanged)
        return SettingsStatus::Ok;
    return change(scope, [&](QSettings& s) {
        int depth = 0;
        enterPath(s, path, true, depth);
        QString key = findNoCase(s.childKeys(), valueKey(name));
        if (key.isEmpty())
            key = valueKey(name);
        s.setValue(key, v);
        while (depth-- > 0)
            s.endGroup();
    });
}

} // namespace

SettingsStatus SettingsStore::writeString(SettingsScope scope, std::string_view path, std::string_view name,
                                          std::string_view value)
{
    return writeVariant(scope, path, name, QVariant(fromAnsi(value)));
}

SettingsStatus SettingsStore::writeInteger(SettingsScope scope, std::string_view path, std::string_view name,
                                           int32_t value)
{
    return writeVariant(scope, path, name, QVariant(QString::number(value)));
}

SettingsStatus SettingsStore::removeValue(SettingsScope scope, std::string_view path, std::string_view name)
{
    const bool present = withSettings(scope, [&](QSettings& s) {
        int depth = 0;
        return enterPath(s, path, false, depth) && !findNoCase(s.childKeys(), valueKey(name)).isEmpty();
    });
    if (!present)
        return SettingsStatus::Ok;
    return change(scope, [&](QSettings& copy) {
        int d = 0;
        const bool found = enterPath(copy, path, false, d);
        const QString k = findNoCase(copy.childKeys(), valueKey(name));
        // An empty name would remove the whole group.
        if (found && !k.isEmpty())
            copy.remove(k);
        while (d-- > 0)
            copy.endGroup();
    });
}

SettingsBatch::SettingsBatch(SettingsScope scope) : scope_(scope)
{
    auto& slot = batchSlot(scope);
    if (slot) {
        ++slot->depth;
    } else {
        slot = std::make_unique<SettingsBatchState>();
        outer_ = true;
    }
    state_ = slot.get();
}

SettingsBatch::~SettingsBatch()
{
    auto& slot = batchSlot(scope_);
    // Nothing left to do once the outer batch has ended.
    if (!state_ || slot.get() != state_)
        return;
    if (!done_)
        slot->dropped = true;
    if (--slot->depth == 0 || outer_)
        slot.reset(); // the copy, then the scratch folder, then the lock
}

SettingsStatus SettingsBatch::commit()
{
    if (done_)
        return result_;
    done_ = true;
    auto& slot = batchSlot(scope_);
    if (!state_ || slot.get() != state_)
        return result_ = SettingsStatus::WriteFailed;
    if (!outer_)
        return result_ = slot->status;
    if (slot->dropped || slot->status != SettingsStatus::Ok)
        result_ = SettingsStatus::WriteFailed;
    else if (slot->started)
        result_ = finishChange(scope_, slot->change);
    // The batch is over whatever the result: later changes go to the file.
    slot.reset();
    state_ = nullptr;
    return result_;
}

} // namespace platform
