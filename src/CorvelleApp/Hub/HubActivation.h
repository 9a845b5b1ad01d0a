#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CorvelleApp {

// One step of bringing the hub window forward.
enum class HubFocusStep {
    // X11 has no activation policy: the step stays in the plan and does nothing.
    flipPolicyRegular,
    // Asks the window manager to activate the window.
    activate,
    // Clears the window's minimized state.
    deminiaturize,
    // Shows and raises the window and asks for its activation.
    orderFront,
    // The same effect as orderFront, held back until the application has become active.
    deferredOrderFront,
};

// The hub window as the focus sequence sees it. Main thread only.
class HubWindow {
public:
    static constexpr int normalLevel = 0;
    static constexpr int floatingLevel = 3;
    // The managed window's collection behaviour, as the log line reports it.
    static constexpr int managedCollectionBehaviour = 4;

    virtual ~HubWindow() = default;
    virtual bool isVisible() const = 0;
    virtual bool isMinimized() const = 0;
    // On the desktop the user looks at, or on every desktop.
    virtual bool isOnCurrentDesktop() const = 0;
    // floatingLevel while the window is kept above other windows, else normalLevel.
    virtual int level() const = 0;
    virtual void setLevel(int level) = 0;
    virtual void center() = 0;
    virtual void requestActivate() = 0;
    virtual void deminiaturize() = 0;
    virtual void orderFront() = 0;
};

// What the focus sequence reads of the application and schedules on its main loop.
struct HubFocusEnvironment {
    std::function<bool()> isApplicationActive;
    // The frontmost application's identifier, ours included; none when none is frontmost.
    std::function<std::optional<std::string>()> frontIdentifier;
    // Runs `action` once on the main thread after `seconds`.
    std::function<void(double seconds, std::function<void()> action)> schedule;
};

// A one-shot guard: its action runs the first time the application becomes active, or after the
// fallback delay, whichever comes first, and never again.
class HubActivationGate {
public:
    using Remover = std::function<void()>;
    // Arms the gate: `action` runs when the application becomes active; the remover disarms it.
    std::function<Remover(std::function<void()> action)> install;
    std::function<void(double seconds, std::function<void()> action)> scheduleFallback;
    double fallbackDelay = 0.5;
    bool fired = false;
};

// The log lines of hub focus requests, byte for byte.
namespace HubFocusLog {
std::string flag(bool value);
std::string front(const std::optional<std::string>& identifier);
std::string settled(bool fresh, const HubWindow& window, bool appActive, const std::optional<std::string>& front);
} // namespace HubFocusLog

// Brings the hub window forward: the steps that may run at once run at once, and the order to
// the front waits, behind a gate, until the application has really become active. Main thread
// only; held by a shared pointer, and what it schedules holds it and the window weakly.
class ActivationJuggler : public std::enable_shared_from_this<ActivationJuggler> {
public:
    static constexpr double settleDelay = 0.4;

    // Without `makeGate`, gates wait for Qt's application state to turn active.
    static std::shared_ptr<ActivationJuggler> create(
        HubFocusEnvironment environment, std::function<std::shared_ptr<HubActivationGate>()> makeGate = {});

    static std::vector<HubFocusStep> plan(bool minimized, bool applicationActive);
    static void perform(HubFocusStep step, HubWindow& window);

    // The focus sequence for `window`; `fresh` says the window was just built (for the log).
    void focus(const std::shared_ptr<HubWindow>& window, bool fresh);

    bool flipped = false;
    std::function<std::shared_ptr<HubActivationGate>()> makeGate;

    // A gate armed on QGuiApplication's state turning active, falling back on a Qt timer.
    static std::shared_ptr<HubActivationGate> qtGate();

private:
    explicit ActivationJuggler(HubFocusEnvironment environment);
    HubFocusEnvironment environment_;
};

} // namespace CorvelleApp
