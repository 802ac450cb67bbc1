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
    auto s = open(scope);
    int depth = 0;
    return enterPath(*s, path, false, depth);
}

SettingsStatus SettingsStore::readString(SettingsScope scope, std::string_view path, std::string_view name,
                                         std::string& value)
{
    auto s = open(scope);
    int depth = 0;
    if (!enterPath(*s, path, false, depth))
        return SettingsStatus::KeyNotFound;
    QString key = findNoCase(s->childKeys(), valueKey(name));
    if (key.isEmpty())
        return SettingsStatus::ValueNotFound;
    QVariant v = s->value(key);
    if (v.typeId() == QMetaType::QStringList)
        value = toAnsi(v.toStringList().join(QStringLiteral(", ")));
    else
        value = toAnsi(v.toString());
    return SettingsStatus::Ok;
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
SettingsStatus change(SettingsScope scope, const std::function<void(QSettings&)>& edit)
{
    const QString folder = QString::fromStdString(SettingsStore::folder(scope));
    if (!QDir().mkpath(folder))
        return SettingsStatus::WriteFailed;
    // The lock Qt's own saver takes: one change at a time, across processes.
    QLockFile lock(QString::fromStdString(SettingsStore::fileName(scope)) + QStringLiteral(".lock"));
    if (!lock.lock())
        return SettingsStatus::WriteFailed;
    QTemporaryDir scratchFolder(folder + QStringLiteral("/.registre-XXXXXX"));
    if (!scratchFolder.isValid())
        return SettingsStatus::WriteFailed;
    const QString scratch = scratchFolder.filePath(QStringLiteral("registre.ini"));
    QMap<QString, QVariant> meant;
    {
        auto current = open(scope);
        QSettings copy(scratch, QSettings::IniFormat);
        for (const QString& k : current->allKeys())
            copy.setValue(k, current->value(k));
        edit(copy);
        copy.sync();
        if (copy.status() != QSettings::NoError)
            return SettingsStatus::WriteFailed;
        for (const QString& k : copy.allKeys())
            meant.insert(k, copy.value(k));
    }
    QFile written(scratch);
    if (!meant.isEmpty() && !written.open(QIODevice::ReadOnly))
        return SettingsStatus::WriteFailed;
    const QByteArray bytes = meant.isEmpty() ? QByteArray() : written.readAll();
    {
        // Read back under another name: Qt would answer from its cache of
        // the copy instead of reading what reached the disk.
        const QString second = scratchFolder.filePath(QStringLiteral("relu.ini"));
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

SettingsStatus writeVariant(SettingsScope scope, std::string_view path, std::string_view name, const QVariant& v)
{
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
    auto s = open(scope);
    int depth = 0;
    if (!enterPath(*s, path, false, depth))
        return SettingsStatus::Ok;
    QString key = findNoCase(s->childKeys(), valueKey(name));
    if (key.isEmpty())
        return SettingsStatus::Ok;
    s.reset();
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

} // namespace platform
