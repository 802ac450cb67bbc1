#include "tests/support/TestSupport.h"

#include "platform/MessageLoop.h"
#include "platform/SocketTimer.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qztest {

std::filesystem::path sourceDir()
{
    const char* s = std::getenv("QZ_SOURCE_DIR");
    return s ? std::filesystem::path(s) : std::filesystem::path(QZ_SOURCE_DIR_DEFAUT);
}

std::filesystem::path binaryDir()
{
    const char* s = std::getenv("QZ_BINARY_DIR");
    return s ? std::filesystem::path(s) : std::filesystem::path(QZ_BINARY_DIR_DEFAUT);
}

TempDir::TempDir()
{
    std::random_device rd;
    for (;;) {
        auto p = std::filesystem::temp_directory_path() / ("qztest-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            break;
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

FileSizeLimit::FileSizeLimit(uint64_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

namespace {

bool writeProcFile(const char* name, const std::string& text)
{
    const int fd = ::open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// In the child: a mount namespace of its own, as root or through a user
// namespace that maps the caller to root.
bool privateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        writeProcFile("/proc/self/setgroups", "deny");
        if (!writeProcFile("/proc/self/uid_map", "0 " + uid + " 1") ||
            !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    // Nothing mounted here reaches the parent's namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

constexpr int Unavailable = 200;

} // namespace

int inTinyFilesystem(uint64_t bytes, const std::function<int(const std::filesystem::path&)>& work)
{
    TempDir folder;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const std::string options = "size=" + std::to_string(bytes);
        if (!privateMounts() || ::mount("tmpfs", folder.path().c_str(), "tmpfs", 0, options.c_str()) != 0)
            ::_exit(Unavailable);
        int code = Unavailable - 1;
        try {
            code = work(folder.path());
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == Unavailable)
        return WIFEXITED(status) ? -1 : 255;
    return WEXITSTATUS(status);
}

void ensureCoreApplication()
{
    // The program's own headless application object (exceptions out of event
    // handlers go to the loop's exception handler).
    platform::MessageLoop::createApplication({"tests"}, platform::ApplicationKind::Headless);
}

bool attendreQue(const std::function<bool()>& cond, int delaiMs)
{
    platform::SocketTimer tic;   // wakes the loop so that the deadline is seen
    tic.setInterval(10);
    tic.onTimeout = [] {};
    tic.setEnabled(true);
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= fin)
            return false;
        platform::pumpEventsOnce();
    }
    return true;
}

} // namespace qztest
