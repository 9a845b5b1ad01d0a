#pragma once

#include <functional>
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
    // Its states, as assistive technology reads them.
    bool selected = false;
    bool enabled = false;
    bool editable = false;
    bool checked = false;
    bool focused = false;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
    // Whether it takes room on the screen (what a pointer could reach).
    bool laidOut() const { return width > 0 && height > 0; }
};

// Every showing accessible object of the applications with process id `pid`, depth first.
std::vector<AccessibleControl> accessibleControls(pid_t pid);
// The first showing object of `pid` with the name (and, when given, the role); none when there
// is none.
std::optional<AccessibleControl> findAccessibleControl(
    pid_t pid, const std::string& name, const std::optional<std::string>& role = std::nullopt);

// The showing accessibles of the applications whose accessible name holds `applicationName`,
// read in one walk of their trees, so that one reading answers several questions. Only objects
// that take room on the screen are kept, and of those only the ones whose names `keep` keeps when
// it is given (their states and places are read only for them: a busy program answers each
// reading slowly).
class AccessibleTree {
public:
    explicit AccessibleTree(
        const std::string& applicationName, const std::function<bool(const std::string&)>& keep = {});

    // In the trees' order, depth first.
    const std::vector<AccessibleControl>& controls() const { return controls_; }
    // Those named exactly `name`, in the trees' order.
    std::vector<AccessibleControl> named(const std::string& name) const;
    // The first of those; none when there is none.
    std::optional<AccessibleControl> first(const std::string& name) const;
    // The names starting with `prefix`, or holding `part`, top to bottom (then left to right),
    // line breaks read as spaces.
    std::vector<std::string> namesStartingWith(const std::string& prefix) const;
    std::vector<std::string> namesHolding(const std::string& part) const;

private:
    std::vector<AccessibleControl> controls_;
};

// The first showing object named `name` that takes room on the screen, in the applications whose
// accessible name holds `applicationName`; the walk ends there. None while there is none.
std::optional<AccessibleControl> firstShownControl(const std::string& applicationName, const std::string& name);

// The text of the first showing object named `name` that has text to read, in the applications
// whose accessible name holds `applicationName`; none while there is none.
std::optional<std::string> accessibleText(const std::string& applicationName, const std::string& name);

} // namespace PlatformTests
