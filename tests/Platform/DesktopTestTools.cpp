#include "Platform/DesktopTestTools.h"

#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace PlatformTests {

namespace {

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

void fakeKey(const std::string& keysymName, bool down)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        throw std::runtime_error("no display for XTest");
    }
    const KeySym sym = XStringToKeysym(keysymName.c_str());
    const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(display, sym) : 0;
    if (code == 0) {
        XCloseDisplay(display);
        throw std::runtime_error("no key for " + keysymName);
    }
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace

bool waitUntil(
    const std::function<bool()>& condition, std::chrono::milliseconds timeout, const std::function<void()>& pump)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (pump) {
            pump();
        }
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TestTextWindow::TestTextWindow(Toolkit toolkit, std::string applicationId)
{
    report_ = (folder_ / "text").string();
    std::vector<std::string> arguments;
    if (toolkit == Toolkit::gtk) {
        arguments = { "/usr/bin/python3", CORVELLE_GTK_TEXT_WINDOW, report_, applicationId };
    } else {
        arguments = { CORVELLE_QT_TEXT_WINDOW, report_ };
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        throw std::runtime_error("could not start " + arguments.front());
    }
}

TestTextWindow::~TestTextWindow()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

bool TestTextWindow::waitUntilFocused()
{
    return waitUntil([this] { return readFile(report_ + ".ready").value_or("") == "focused"; });
}

std::string TestTextWindow::text() const
{
    return readFile(report_).value_or("");
}

std::string TestTextWindow::waitForText(const std::string& expected, const std::function<void()>& pump) const
{
    waitUntil([&] { return text() == expected; }, std::chrono::seconds(10), pump);
    return text();
}

void pressKey(const std::string& keysymName)
{
    fakeKey(keysymName, true);
}

void releaseKey(const std::string& keysymName)
{
    fakeKey(keysymName, false);
}

} // namespace PlatformTests
