#include "Platform/X11FrontmostApplicationSource.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "Platform/DesktopTestTools.h"

namespace PlatformTests {
namespace {

using DictationCore::FrontmostApplication;
using Platform::X11FrontmostApplicationSource;
using Toolkit = TestTextWindow::Toolkit;

TEST(X11FrontmostApplicationSource, NamesTheActiveWindowsApplicationAndReportsEachChangeOfApplication)
{
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    X11FrontmostApplicationSource source(mainQueue);
    std::vector<FrontmostApplication> activations;
    auto subscription = source.observeActivation(
        [&](const FrontmostApplication& application) { activations.push_back(application); });
    const auto drain = [&] { mainQueue->drain(); };

    // A GTK application is named by its application id.
    TestTextWindow gtk(Toolkit::gtk, "org.corvelle.FrontmostProbe");
    ASSERT_TRUE(gtk.waitUntilFocused());
    ASSERT_TRUE(waitUntil([&] {
        const auto now = source.frontmost();
        return now && now->processId == gtk.processId();
    }));
    EXPECT_EQ(source.frontmost()->identifier, "org.corvelle.FrontmostProbe");
    ASSERT_TRUE(waitUntil([&] { return !activations.empty() && activations.back().processId == gtk.processId(); },
        std::chrono::seconds(5), drain));

    // Without an application id or a desktop entry, by its WM_CLASS class.
    TestTextWindow qt(Toolkit::qt);
    ASSERT_TRUE(qt.waitUntilFocused());
    ASSERT_TRUE(waitUntil([&] { return !activations.empty() && activations.back().processId == qt.processId(); },
        std::chrono::seconds(5), drain));
    EXPECT_EQ(activations.back().identifier, "QtTextWindow");
    EXPECT_EQ(activations.back().name, "QtTextWindow");
    EXPECT_EQ(source.frontmost(), activations.back());
}

TEST(X11FrontmostApplicationSource, NamesTheNextActiveWindowWhenTheActiveOneCloses)
{
    X11FrontmostApplicationSource source(std::make_shared<Support::ManualMainQueue>());
    TestTextWindow gtk(Toolkit::gtk, "org.corvelle.FrontmostProbe");
    ASSERT_TRUE(gtk.waitUntilFocused());
    {
        TestTextWindow qt(Toolkit::qt);
        ASSERT_TRUE(qt.waitUntilFocused());
        ASSERT_TRUE(waitUntil([&] {
            const auto now = source.frontmost();
            return now && now->processId == qt.processId();
        }));
        EXPECT_EQ(source.frontmost()->identifier, "QtTextWindow");
    }
    // The window read last is gone and the window manager gives the focus back: the next window
    // is read afresh, never described as the old one.
    ASSERT_TRUE(waitUntil([&] {
        const auto now = source.frontmost();
        return now && now->processId == gtk.processId();
    }));
    EXPECT_EQ(source.frontmost()->identifier, "org.corvelle.FrontmostProbe");
}

// xterm gives no application id, and its desktop entry's file name is not its class: only the
// entry's StartupWMClass ties the window to "debian-xterm".
TEST(X11FrontmostApplicationSource, NamesXtermByTheDesktopEntryThatClaimsItsWindowClass)
{
    X11FrontmostApplicationSource source(std::make_shared<Support::ManualMainQueue>());
    char program[] = "/usr/bin/xterm";
    char* argv[] = { program, nullptr };
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
    const bool front = waitUntil([&] {
        const auto now = source.frontmost();
        return now && now->processId == pid;
    });
    const auto application = source.frontmost();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(front);
    EXPECT_EQ(application->identifier, "debian-xterm");
    EXPECT_EQ(application->name, "XTerm");
}

} // namespace
} // namespace PlatformTests
