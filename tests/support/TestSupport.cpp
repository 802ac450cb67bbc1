#include "tests/support/TestSupport.h"

#include "platform/MessageLoop.h"

#include <QCoreApplication>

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

void ensureCoreApplication()
{
    // The program's own headless application object (exceptions out of event
    // handlers go to the loop's exception handler).
    platform::MessageLoop::createApplication({"tests"}, platform::ApplicationKind::Headless);
}

} // namespace qztest
