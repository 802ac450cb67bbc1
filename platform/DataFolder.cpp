/*
 * Works the folder out anew on each call, so a changed override or environment variable takes
 * effect at once; only the override text is kept.
 */
#include "platform/DataFolder.h"

#include <cstdlib>

namespace platform {

namespace {

std::string& overridden()
{
    static std::string folder;
    return folder;
}

std::string withSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// A variable set to an empty text counts as unset, so the next choice applies.
std::string environment(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

} // namespace

std::string dataFolder()
{
    if (!overridden().empty())
        return withSlash(overridden());
    if (std::string d = environment("QZ_DATA_DIR"); !d.empty())
        return withSlash(d);
    if (std::string d = environment("XDG_DATA_HOME"); !d.empty())
        return withSlash(d) + "ostral/";
    return withSlash(environment("HOME")) + ".local/share/ostral/";
}

void setDataFolder(const std::string& path)
{
    overridden() = path;
}

} // namespace platform
