/*
 * Finds the desktop and applications folders. A non-empty override kept for the process wins;
 * otherwise Qt's standard writable location is looked up again on each call. One mutex guards both
 * overrides.
 */
#include "platform/ShellFolders.h"

#include <QStandardPaths>

#include <mutex>

namespace platform {
namespace {

std::mutex& verrou()
{
    static std::mutex m;
    return m;
}

std::string& surcharge(ShellFolder which)
{
    static std::string desktop, applications;
    return which == ShellFolder::Desktop ? desktop : applications;
}

} // namespace

std::string shellFolder(ShellFolder which)
{
    {
        // Held until the override is copied into the return value, so setShellFolder cannot change
        // it meanwhile.
        std::lock_guard<std::mutex> lock(verrou());
        if (!surcharge(which).empty())
            return surcharge(which);
    }
    QString p = QStandardPaths::writableLocation(which == ShellFolder::Desktop ? QStandardPaths::DesktopLocation
                                                                                : QStandardPaths::ApplicationsLocation);
    return p.toStdString();
}

void setShellFolder(ShellFolder which, const std::string& path)
{
    std::lock_guard<std::mutex> lock(verrou());
    surcharge(which) = path;
}

} // namespace platform
