#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "Platform/SingleInstance.h"
#include "Support/Log.h"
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

TEST_F(SingleInstanceTest, ALaterStartIsAnsweredWhileTheUIThreadIsBusyAndItsRequestsArriveInOrderOnceItIsFree)
{
    std::vector<std::string> received;
    auto running
        = Platform::SingleInstance::listen(socket, [&](const std::string& request) { received.push_back(request); });
    ASSERT_NE(running, nullptr);
    // The UI thread does not turn its event loop for longer than a start waits for its answer.
    auto first = std::async(std::launch::async, [&] { return Platform::SingleInstance::handOff(socket, { "reopen" }); });
    auto second = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return Platform::SingleInstance::handOff(socket, { "url voxlet://a", "url voxlet://b" });
    });
    EXPECT_EQ(first.get(), Platform::SingleInstance::HandOff::delivered);
    EXPECT_EQ(second.get(), Platform::SingleInstance::HandOff::delivered);
    EXPECT_TRUE(received.empty()) << "requests reach the UI thread only through its event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (std::vector<std::string> { "reopen", "url voxlet://a", "url voxlet://b" }));
}

TEST_F(SingleInstanceTest, RequestsReadButNotYetDeliveredGoWithTheListener)
{
    int received = 0;
    auto running = Platform::SingleInstance::listen(socket, [&](const std::string&) { ++received; });
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(Platform::SingleInstance::handOff(socket, { "reopen" }), Platform::SingleInstance::HandOff::delivered);
    running.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 0);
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

// The instance folder as it may be found where others can write (the /tmp of a start without
// XDG_RUNTIME_DIR), or in a folder of this user's alone: a private folder is taken, anything
// another user could have made or filled is refused with the reason, and no socket is made.
TEST_F(SingleInstanceTest, AFolderSomeoneElseCouldControlIsRefusedWithTheReason)
{
    enum class Parent { shared, own };
    enum class Found { nothing, privateFolder, openFolder, readableFolder, linkToPrivate, file, otherUsers };
    struct Case {
        Parent parent;
        Found found;
        // Empty: the folder is fit, and ends up private.
        std::string problem;
    };
    const Case cases[] = {
        { Parent::shared, Found::nothing, "" },
        { Parent::shared, Found::privateFolder, "" },
        { Parent::shared, Found::openFolder, "others may read or write it (mode 0777)" },
        { Parent::shared, Found::readableFolder, "others may read or write it (mode 0755)" },
        { Parent::shared, Found::linkToPrivate, "it is a symbolic link" },
        { Parent::shared, Found::file, "it is not a folder" },
        { Parent::shared, Found::otherUsers, "it belongs to another user" },
        // In a folder only this user can change, an open folder can only be our own doing.
        { Parent::own, Found::openFolder, "" },
        { Parent::own, Found::linkToPrivate, "it is a symbolic link" },
        { Parent::own, Found::otherUsers, "it belongs to another user" },
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto parent = folder / ("parent-" + std::to_string(index++));
        std::filesystem::create_directory(parent);
        ::chmod(parent.c_str(), c.parent == Parent::shared ? 01777 : 0700);
        const auto instanceFolder = parent / "corvelle";
        const auto caseSocket = instanceFolder / "instance.socket";
        const auto shown = instanceFolder.string() + " " + std::to_string(static_cast<int>(c.found));
        switch (c.found) {
        case Found::nothing:
            break;
        case Found::privateFolder:
        case Found::openFolder:
        case Found::readableFolder:
            std::filesystem::create_directory(instanceFolder);
            ::chmod(instanceFolder.c_str(),
                c.found == Found::privateFolder ? 0700 : (c.found == Found::openFolder ? 0777 : 0755));
            break;
        case Found::linkToPrivate:
            std::filesystem::create_directory(parent / "elsewhere");
            ::chmod((parent / "elsewhere").c_str(), 0700);
            std::filesystem::create_directory_symlink(parent / "elsewhere", instanceFolder);
            break;
        case Found::file:
            std::ofstream(instanceFolder.string()) << "";
            break;
        case Found::otherUsers:
            std::filesystem::create_directory(instanceFolder);
            ::chmod(instanceFolder.c_str(), 0700);
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(instanceFolder.c_str(), 65534, 65534), 0);
            }
            break;
        }
        if (c.found == Found::otherUsers && ::geteuid() != 0) {
            // Without the right to give a folder away, a folder of root's stands for another user's.
            EXPECT_EQ(
                Platform::SingleInstance::prepareFolder("/usr/instance.socket"), "it belongs to another user (uid 0)");
            continue;
        }

        const auto problem = Platform::SingleInstance::prepareFolder(caseSocket);
        Support::Log::Capture log;
        auto running = Platform::SingleInstance::listen(caseSocket, [](const std::string&) {});
        if (c.problem.empty()) {
            EXPECT_EQ(problem, std::nullopt) << shown;
            EXPECT_NE(running, nullptr) << shown;
            struct stat info { };
            ASSERT_EQ(::lstat(instanceFolder.c_str(), &info), 0) << shown;
            EXPECT_EQ(info.st_mode & 07777, 0700u) << shown;
            continue;
        }
        ASSERT_TRUE(problem.has_value()) << shown;
        EXPECT_TRUE(problem->starts_with(c.problem)) << *problem;
        EXPECT_EQ(running, nullptr) << shown;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(caseSocket))) << shown;
        EXPECT_TRUE(log.contains("not a private folder of this user — not starting: " + *problem)) << shown;
        EXPECT_TRUE(log.contains("path=" + instanceFolder.string())) << shown;
    }
}

} // namespace
