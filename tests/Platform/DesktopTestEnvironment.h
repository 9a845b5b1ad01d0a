#pragma once

#include <string>

#include <gtest/gtest.h>

namespace PlatformTests {

// A private X11 desktop for every test of the suites that need one (names beginning with
// "Atspi", "XTest", "X11", "QtPasteboard" or "Desktop"): Xvfb, a session bus, the accessibility
// bus with its registry, and openbox, started once before the first such test by
// `scripts/test-services start desktop` and stopped after the last. It sets DISPLAY,
// DBUS_SESSION_BUS_ADDRESS, QT_LINUX_ACCESSIBILITY_ALWAYS_ON and LANG for
// this process and the windows it starts. Not started when no such test is selected; a desktop
// that does not come up fails the run, it is never skipped.
class DesktopTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::string folder_;
};

} // namespace PlatformTests
