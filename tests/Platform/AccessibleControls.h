#pragma once

#include <chrono>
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

// Every showing accessible object of the applications with process id `pid`, depth first; only
// those whose names `keep` keeps when it is given (the others' states and places are not read).
std::vector<AccessibleControl> accessibleControls(pid_t pid, const std::function<bool(const std::string&)>& keep = {});
// The first showing object of `pid` with the name (and, when given, the role); none when there
// is none.
std::optional<AccessibleControl> findAccessibleControl(
    pid_t pid, const std::string& name, const std::optional<std::string>& role = std::nullopt);

// `findAccessibleControl`'s object once it has stood in one place for a fifth of a second: a
// window being placed, or a panel growing into place, carries its controls with it, and a click
// at a place read on the way lands beside the control. When `timeout` passes first, the last
// place read; none when it never showed.
std::optional<AccessibleControl> waitForSteadyControl(pid_t pid, const std::string& name,
    const std::optional<std::string>& role, std::chrono::milliseconds timeout);

// Which applications of the desktop a reading walks: those whose accessible name holds `name`,
// and of those only the one of process `pid` when it is given. A program of the same name may
// share the bus (one on its way out, or a second start handing over to the first), and its tree
// would answer beside the program's own.
struct Applications {
    std::string name;
    pid_t pid = 0;
};

// The showing accessibles of the applications, read in one walk of their trees, so that one
// reading answers several questions. Only objects that take room on the screen are kept, and of
// those only the ones whose names `keep` keeps when it is given (their states and places are read
// only for them: a busy program answers each reading slowly).
class AccessibleTree {
public:
    explicit AccessibleTree(
        const Applications& applications, const std::function<bool(const std::string&)>& keep = {});
    // The controls of a reading made elsewhere (a reader on another accessibility bus).
    explicit AccessibleTree(std::vector<AccessibleControl> controls)
        : controls_(std::move(controls))
    {
    }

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

// The first showing object named `name` that takes room on the screen, in the applications; the
// walk ends there. None while there is none.
std::optional<AccessibleControl> firstShownControl(const Applications& applications, const std::string& name);

// The text of the first showing object named `name` that has text to read, in the applications;
// none while there is none.
std::optional<std::string> accessibleText(const Applications& applications, const std::string& name);

// One accessible object of another process, found once by name and then read alone: a reading
// is one call to that object, where a walk of a busy program's tree can take seconds.
class WatchedAccessible {
public:
    // The first showing object of `pid` named `name` (or, by `Match::prefix`, whose name starts
    // with it) that takes room on the screen.
    enum class Match { exact, prefix };
    WatchedAccessible(pid_t pid, const std::string& name, Match match = Match::exact);
    ~WatchedAccessible();
    WatchedAccessible(const WatchedAccessible&) = delete;
    WatchedAccessible& operator=(const WatchedAccessible&) = delete;

    bool found() const { return accessible_ != nullptr; }
    // Whether it is still there and showing; false once its program has let go of it.
    bool showing() const;
    // Its name now, asked of its program rather than a cached one; empty once it is gone.
    std::string name() const;

private:
    void* accessible_ = nullptr;
};

} // namespace PlatformTests
