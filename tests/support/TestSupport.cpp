#include "tests/support/TestSupport.h"

#include "platform/MessageLoop.h"
#include "platform/SocketTimer.h"

#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>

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
