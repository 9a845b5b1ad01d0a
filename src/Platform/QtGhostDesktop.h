#pragma once

#include <memory>

#include "CharacterKit/CharacterFrame.h"
#include "CharacterKit/GhostDesktop.h"
#include "Support/Observable.h"

class QWindow;

namespace Platform {

class CompositorMonitor;
class PortalReducedMotionSetting;
class QtGhostPanelFactory;

// The ghost's desktop on X11: its raster window (QtGhostPanel) drawing the character's view
// (GhostViewDrawing), the screens as Qt lists them, a frame ticker on the screen the window is on,
// one-shot timers on the event loop, and the desktop portal's reduce-motion setting. One
// compositor monitor serves every panel it makes, so each follows the compositor's coming and
// going. Made on the main thread once the QGuiApplication exists, and used there only.
class QtGhostDesktop {
public:
    QtGhostDesktop();
    ~QtGhostDesktop();
    QtGhostDesktop(const QtGhostDesktop&) = delete;
    QtGhostDesktop& operator=(const QtGhostDesktop&) = delete;

    // The desktop handed to the character controller; every call shares the same parts.
    CharacterKit::GhostDesktop desktop(std::shared_ptr<Support::MainQueue> mainQueue) const;

    // The frames the panels made from now on draw: the controller's `framePublisher()`, given
    // before its first show. Without it a panel shows the resting frame.
    void follow(Support::Observable<CharacterKit::CharacterFrame>& frames);

    const std::shared_ptr<CompositorMonitor>& compositor() const { return compositor_; }
    const std::shared_ptr<QtGhostPanelFactory>& panels() const { return panels_; }

    // A window of ours as the ghost's perch target: its frame from Qt's window geometry, in
    // desktop coordinates.
    static CharacterKit::Rect perchTargetFrame(const QWindow& window);

private:
    struct Frames;

    std::shared_ptr<Frames> frames_;
    std::shared_ptr<CompositorMonitor> compositor_;
    std::shared_ptr<QtGhostPanelFactory> panels_;
    std::shared_ptr<Support::ScreenList> screens_;
    std::shared_ptr<CharacterKit::FrameTicker> ticker_;
    std::shared_ptr<Support::MainThreadTimers> timers_;
    std::shared_ptr<PortalReducedMotionSetting> reducedMotion_;
};

} // namespace Platform
