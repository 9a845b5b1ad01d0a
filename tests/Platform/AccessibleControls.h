#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace PlatformTests {

// One accessible object of another process's windows, as assistive technology reads it.
struct AccessibleControl {
    std::string name;
    std::string role; // AT-SPI's role name: "push button", "text", "panel", …
    // On the screen, in X11 pixels.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

// Every showing accessible object of the applications with process id `pid`, depth first.
std::vector<AccessibleControl> accessibleControls(pid_t pid);
// The first showing object of `pid` with the name (and, when given, the role); none when there
// is none.
std::optional<AccessibleControl> findAccessibleControl(
    pid_t pid, const std::string& name, const std::optional<std::string>& role = std::nullopt);

} // namespace PlatformTests
