/*
 * Resolves the paths used with systemd and runs systemctl as a child process. Each call works the
 * paths out again from the process-wide overrides, then the environment, then fixed defaults, so a
 * changed override takes effect on the next call. Running systemctl blocks the calling thread
 * until it ends or a time limit passes.
 */
#include "platform/Systemd.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::mutex& verrouSurchargeSystemd()
{
    static std::mutex m;
    return m;
}

SystemdPaths& surchargeSystemd()
{
    static SystemdPaths p;
    return p;
}

// A variable that is set but empty counts as unset: with no override and QZ_SYSTEMCTL="", the
// result is "systemctl".
std::string choisir(const std::string& surchargeSystemd, const char* variable, const char* defaut)
{
    if (!surchargeSystemd.empty())
        return surchargeSystemd;
    if (const char* v = std::getenv(variable); v && *v)
        return v;
    return defaut;
}

} // namespace

SystemdPaths systemdPaths()
{
    SystemdPaths s;
    {
        std::lock_guard<std::mutex> lock(verrouSurchargeSystemd());
        s = surchargeSystemd();
    }
    SystemdPaths r;
    r.unitFolder = choisir(s.unitFolder, "QZ_SYSTEMD_UNIT_DIR", "/etc/systemd/system");
    r.credentialFolder = choisir(s.credentialFolder, "QZ_SYSTEMD_CREDENTIAL_DIR", "/etc/ostral/credentials");
    r.systemctl = choisir(s.systemctl, "QZ_SYSTEMCTL", "systemctl");
    return r;
}

void setSystemdPaths(const SystemdPaths& paths)
{
    std::lock_guard<std::mutex> lock(verrouSurchargeSystemd());
    surchargeSystemd() = paths;
}

namespace {

// A text with a slash is taken as a path, unchecked; a bare name is searched in PATH and gives an
// empty text when not found.
QString programme(const std::string& systemctl)
{
    QString p = QString::fromStdString(systemctl);
    if (p.contains(QLatin1Char('/')))
        return p;
    return QStandardPaths::findExecutable(p);
}

} // namespace

bool systemdAvailable()
{
    SystemdPaths p = systemdPaths();
    QString exe = programme(p.systemctl);
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable())
        return false;
    return QFileInfo(QString::fromStdString(p.unitFolder)).isDir();
}

int runSystemctl(const std::vector<std::string>& arguments, std::string* output, int timeoutMs)
{
    QString exe = programme(systemdPaths().systemctl);
    if (exe.isEmpty())
        return -1;
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(exe, args); // an argument list: no shell involved
    if (!p.waitForStarted(timeoutMs))
        return -1;
    // Ends the child's standard input, so a command that reads it sees the end instead of waiting.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Collects the killed process before p is destroyed.
        p.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = p.readAllStandardOutput().toStdString();
    // After a crash the exit code means nothing; output has been filled by then all the same.
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

} // namespace platform
