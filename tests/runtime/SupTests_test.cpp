// Test values carried in the preferences block, and the exception-log switch
// that leaves unhandled exceptions to the loop's default display.
#include "runtime/Stream.h"
#include "runtime/SupDebug.h"
#include "runtime/SupTests.h"
#include "platform/MessageLoop.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Takes at most `place` bytes.
class FluxBorne : public MemoryStream {
public:
    explicit FluxBorne(int64_t place) : place_(place) {}
    // Writes what still fits and returns that count, as a full device would, without throwing.
    // With room for 12 and 8 bytes held, a write of 8 stores 4 and returns 4.
    int64_t Write(const void* buffer, int64_t count) override
    {
        const int64_t n = std::min(count, place_ - Size());
        return n > 0 ? MemoryStream::Write(buffer, n) : 0;
    }

private:
    int64_t place_;
};

std::string OctetsDuFlux(MemoryStream& m)
{
    return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}

TEST(SupTests, TwentyBytesLittleEndianAndBack)
{
    ValeurTest1 = 5;
    ValeurTest5 = 9;
    ReinitialiserValeursTest();
    EXPECT_EQ(ValeurTest5, 0);
    MemoryStream zeros;
    EcrireValeursTest(zeros);
    // The length is given because a plain literal would end at its first zero byte.
    EXPECT_EQ(OctetsDuFlux(zeros), std::string(20, '\0'));

    // Two values of eight bytes and two of two bytes make the twenty, lowest byte first. The
    // negative ones show that the sign survives.
    ValeurTest1 = 0x0102030405060708;
    ValeurTest2 = -2;
    ValeurTest3 = 0x1122;
    ValeurTest4 = -1;
    ValeurTest5 = 7; // not persisted
    MemoryStream m;
    EcrireValeursTest(m);
    EXPECT_EQ(OctetsDuFlux(m), std::string("\x08\x07\x06\x05\x04\x03\x02\x01"
                                     "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                                     "\x22\x11\xFF\xFF", 20));
    // Clears the values so that those checked below can only come from the stream.
    ReinitialiserValeursTest();
    m.SetPosition(0);
    LireValeursTest(m);
    EXPECT_EQ(ValeurTest1, 0x0102030405060708);
    EXPECT_EQ(ValeurTest2, -2);
    EXPECT_EQ(ValeurTest3, 0x1122);
    EXPECT_EQ(ValeurTest4, -1);
    EXPECT_EQ(ValeurTest5, 0);
    ReinitialiserValeursTest();
}

TEST(SupTests, ShortStreamsRaise)
{
    ValeurTest1 = 3;
    MemoryStream court;
    // Three bytes, too few even for the first value. The read must fail without storing part of
    // it.
    court.Write("\x01\x02\x03", 3);
    court.SetPosition(0);
    EXPECT_THROW(LireValeursTest(court), EReadError);
    EXPECT_EQ(ValeurTest1, 3); // left as it was

    // Room for 12 of the 20 bytes, so the shortfall must surface as an exception and not as a
    // truncated block.
    FluxBorne plein(12);
    EXPECT_THROW(EcrireValeursTest(plein), EWriteError);
    ReinitialiserValeursTest();
}

TEST(SupDebug, UnhandledExceptionsOnlyReachTheDefaultDisplay)
{
    qztest::ensureCoreApplication();
    // A quit left over from an earlier test would end the loop before it handled the calls queued
    // below.
    platform::MessageLoop::resetQuit();
    SupDebugInitialiserModule();
    const std::filesystem::path dossier = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
    // Log files next to the executable (other test programs may write
    // other files there meanwhile).
    auto fichiers = [&] {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dossier))
            if (e.path().extension() == ".log" || e.path().extension() == ".txt")
                ++n;
        return n;
    };
    // Counted beforehand and compared at the end, since the directory may already hold such files.
    const size_t avant = fichiers();
    // Queued, so that the exception is thrown from inside the loop and has no handler of its own.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { throw std::runtime_error("panne"); },
                              Qt::QueuedConnection);
    // Queued after the throwing call, so it is reached only if the loop survives the exception.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { platform::MessageLoop::quit(); },
                              Qt::QueuedConnection);
    ::testing::internal::CaptureStderr();
    platform::MessageLoop::run();
    const std::string sortie = ::testing::internal::GetCapturedStderr();
    // Leaves the loop usable for later tests in the same process.
    platform::MessageLoop::resetQuit();
    EXPECT_NE(sortie.find("Exception : panne"), std::string::npos);
    EXPECT_EQ(fichiers(), avant);
}

} // namespace
