#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CharacterKit/Geometry.h"
#include "Support/MainQueue.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"
#include "Support/Subscription.h"

namespace CharacterKit {

struct ResolvedSkinStyle;

// The screens and the main thread's timers are the whole application's; the ghost takes them as
// they are.
using Support::MainThreadTimers;
using Support::OneShotTimer;
using Support::Screen;
using Support::ScreenList;

// The desktop as the character controller sees it: small interfaces, each with a fake in
// FakeGhostDesktop.h. All geometry is in desktop coordinates (origin at the bottom left of the
// main screen, y upwards); the desktop host converts to its window system in one place. Every
// member is called on the main thread, and every callback handed in is called there.

// A right click (or a control-click) on the ghost, at the pointer's screen location.
struct RightClickEvent {
    Point location;
};

// The ghost's quick menu, built by the application's provider and shown by the panel; the
// controller only passes it on.
class QuickMenu {
public:
    virtual ~QuickMenu() = default;
};

// The four mouse callbacks of the view that hosts the ghost. Points are the pointer's screen
// location, not the event's window location; the click count is the system event's.
struct GhostMouseCallbacks {
    std::function<void(Point)> onMouseDown;
    std::function<void(Point)> onMouseDragged;
    std::function<void(Point, int clickCount)> onMouseUp;
    std::function<void(const RightClickEvent&)> onRightMouseDown;
};

// The ghost's borderless, non-activating window with the view that draws the ghost and takes
// its clicks (only inside the ghost's ellipse unless `claimsWholeBounds`).
class GhostPanel {
public:
    static constexpr int statusBarLevel = 25;
    static constexpr int belowFloatingLevel = 2;

    virtual ~GhostPanel() = default;
    virtual Rect frame() const = 0;
    // `display` asks the window to redraw at once.
    virtual void setFrame(const Rect& frame, bool display) = 0;
    virtual int level() const = 0;
    virtual void setLevel(int level) = 0;
    // The screen the window is mostly on; none when it is on no screen.
    virtual std::optional<Screen> screen() const = 0;
    // Shows the window in front without activating the application.
    virtual void orderFrontWithoutActivating() = 0;
    // Takes the window off screen and closes it; nothing of it is used afterwards.
    virtual void close() = 0;
    virtual bool claimsWholeBounds() const = 0;
    virtual void setClaimsWholeBounds(bool claims) = 0;
    virtual void setMouseCallbacks(GhostMouseCallbacks callbacks) = 0;
    // Replaces the ghost's view by one drawn in `skin`.
    virtual void setSkin(const ResolvedSkinStyle& skin) = 0;
    // Pops `menu` up as a context menu at the event's location.
    virtual void popUpContextMenu(const QuickMenu& menu, const RightClickEvent& event) = 0;
};

class GhostPanelFactory {
public:
    virtual ~GhostPanelFactory() = default;
    // A new panel with that content rect, showing the ghost in `skin`, not yet on screen.
    virtual std::shared_ptr<GhostPanel> makePanel(const Rect& contentRect, const ResolvedSkinStyle& skin) = 0;
};

// Frames a second, as a minimum, a maximum and the rate preferred.
struct FrameRateRange {
    double minimum = 0;
    double maximum = 0;
    double preferred = 0;
    bool operator==(const FrameRateRange&) const = default;
};

// Stands for the display link: once started, calls its callback once per display frame with
// the frame's time stamp (seconds of the media clock) until stopped.
class FrameTicker {
public:
    virtual ~FrameTicker() = default;
    // Replaces any earlier callback.
    virtual void start(std::function<void(double timestamp)> onTick) = 0;
    // No tick comes afterwards; the callback is released.
    virtual void stop() = 0;
    virtual void setPreferredFrameRateRange(const FrameRateRange& range) = 0;
    // Asked from inside a tick: the next tick comes `frames` display frames after this one rather
    // than at the next, or at the next display frame after the pointer moves or `wake` is called,
    // whichever is first. Returns whether the ticker rests so; one that cannot ticks on every frame.
    virtual bool rest(int frames)
    {
        (void)frames;
        return false;
    }
    // Ends a rest: the next tick comes at the next display frame. Returns the time stamp of now
    // on the ticks' clock.
    virtual double wake() = 0;
};

// The desktop's reduce-motion setting.
class ReducedMotionSetting {
public:
    virtual ~ReducedMotionSetting() = default;
    virtual bool reduceMotion() const = 0;
    // Calls `changed` after each change, on any thread; the token ends the observation.
    virtual Support::Subscription observeChanges(std::function<void()> changed) = 0;
};

// What the controller is given of the desktop.
struct GhostDesktop {
    std::shared_ptr<GhostPanelFactory> panels;
    std::shared_ptr<ScreenList> screens;
    std::shared_ptr<FrameTicker> ticker;
    std::shared_ptr<MainThreadTimers> timers;
    // For the reduced-motion source the controller makes when it is given none.
    std::shared_ptr<ReducedMotionSetting> reducedMotion;
    std::shared_ptr<Support::MainQueue> mainQueue;
};

} // namespace CharacterKit
