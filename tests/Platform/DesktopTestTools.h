#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

#include "TestSupport/ScratchFolder.h"

namespace PlatformTests {

// Waits until `condition` holds, calling `pump` (e.g. draining a main queue) between checks;
// false when `timeout` passed first. Bounded, for effects that other processes produce.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10),
    const std::function<void()>& pump = {});

// A text window of another process (the GTK 3 or the Qt fixture) that reports its text through a
// file. Started by the constructor; killed and reaped by the destructor.
class TestTextWindow {
public:
    enum class Toolkit { gtk, qt };
    TestTextWindow(Toolkit toolkit, std::string applicationId = "org.corvelle.GtkTextWindow");
    ~TestTextWindow();
    TestTextWindow(const TestTextWindow&) = delete;
    TestTextWindow& operator=(const TestTextWindow&) = delete;

    // Waits (bounded) until the window's text field has the keyboard focus.
    bool waitUntilFocused();
    // The text field's content as the window last reported it.
    std::string text() const;
    // Waits (bounded) until the window reports exactly `expected`; the last report otherwise.
    std::string waitForText(const std::string& expected, const std::function<void()>& pump = {}) const;
    pid_t processId() const { return pid_; }
    // The file the window writes its text to (what `text` reads), for a reader in another process.
    const std::string& reportFile() const { return report_; }

private:
    TestSupport::ScratchFolder folder_ { "window", "/tmp" };
    std::string report_;
    pid_t pid_ = -1;
};

// Synthetic key presses through XTest from a display connection of the test's own, by keysym
// name ("Super_R", "space"), as a user's keyboard would give them.
void pressKey(const std::string& keysymName);
void releaseKey(const std::string& keysymName);

} // namespace PlatformTests
