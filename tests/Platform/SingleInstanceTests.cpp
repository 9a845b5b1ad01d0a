#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "Platform/SingleInstance.h"
#include "TestSupport/ScratchFolder.h"

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "PlatformTests";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* instance
        = QCoreApplication::instance() != nullptr ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *instance;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        folder = scratch_.path();
        socket = folder / "corvelle" / "instance.socket";
    }

    // Hands off on another thread while this one runs the event loop, as two processes would.
    Platform::SingleInstance::HandOff handOffWhileServing(const std::vector<std::string>& requests)
    {
        auto result
            = std::async(std::launch::async, [&] { return Platform::SingleInstance::handOff(socket, requests); });
        QElapsedTimer timer;
        timer.start();
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QCoreApplication::processEvents();
        return result.get();
    }

    TestSupport::ScratchFolder scratch_ { "instance" };
    std::filesystem::path folder;
    std::filesystem::path socket;
};

TEST_F(SingleInstanceTest, TheFirstCopyListensAndLaterCopiesHandTheirRequestsToIt)
{
    EXPECT_EQ(Platform::SingleInstance::handOff(socket, { "reopen" }), Platform::SingleInstance::HandOff::noInstance);
    std::vector<std::string> received;
    auto running
        = Platform::SingleInstance::listen(socket, [&](const std::string& request) { received.push_back(request); });
    ASSERT_NE(running, nullptr);

    struct stat info { };
    ASSERT_EQ(::stat(socket.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    EXPECT_EQ(
        handOffWhileServing({ "url voxlet://signin?th=abc", "reopen" }), Platform::SingleInstance::HandOff::delivered);
    EXPECT_EQ(received, (std::vector<std::string> { "url voxlet://signin?th=abc", "reopen" }));
}

TEST_F(SingleInstanceTest, ASecondListenerIsRefusedWhileTheFirstHoldsTheLock)
{
    auto first = Platform::SingleInstance::listen(socket, [](const std::string&) {});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Platform::SingleInstance::listen(socket, [](const std::string&) {}), nullptr);
    first.reset();
    // The socket is gone with its owner, and a new copy may listen again.
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_NE(Platform::SingleInstance::listen(socket, [](const std::string&) {}), nullptr);
}

TEST_F(SingleInstanceTest, AStaleSocketFileOfAnEndedCopyDoesNotStopANewOne)
{
    {
        auto ended = Platform::SingleInstance::listen(socket, [](const std::string&) {});
        ASSERT_NE(ended, nullptr);
        // A crashed copy leaves its socket file behind; simulate by re-creating it.
    }
    std::filesystem::create_directories(socket.parent_path());
    std::ofstream(socket.string()) << "";
    EXPECT_EQ(Platform::SingleInstance::handOff(socket, { "reopen" }), Platform::SingleInstance::HandOff::noInstance);
    EXPECT_NE(Platform::SingleInstance::listen(socket, [](const std::string&) {}), nullptr);
}

TEST_F(SingleInstanceTest, OverlongRequestsAreDroppedAndTheRestDelivered)
{
    std::vector<std::string> received;
    auto running
        = Platform::SingleInstance::listen(socket, [&](const std::string& request) { received.push_back(request); });
    ASSERT_NE(running, nullptr);
    const std::string overlong(Platform::SingleInstance::maxRequestBytes + 1, 'x');
    EXPECT_EQ(handOffWhileServing({ overlong, "reopen" }), Platform::SingleInstance::HandOff::delivered);
    EXPECT_EQ(received, (std::vector<std::string> { "reopen" }));
}

TEST_F(SingleInstanceTest, AFolderOpenToOthersIsClosedBeforeListening)
{
    std::filesystem::create_directories(socket.parent_path());
    ::chmod(socket.parent_path().c_str(), 0777);
    auto running = Platform::SingleInstance::listen(socket, [](const std::string&) {});
    ASSERT_NE(running, nullptr);
    struct stat info { };
    ::stat(socket.parent_path().c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

} // namespace
