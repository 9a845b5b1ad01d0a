#pragma once

#include <memory>

namespace Platform {

// Whether a compositing manager runs on the default screen: the _NET_WM_CM_S<screen> selection
// has an owner. A connection of its own follows the owner's coming and going through XFixes
// selection events; the caller watches `fileDescriptor` for reading and calls `update`, which
// reads what arrived and answers whether the state changed. Without a display or without XFixes
// there is never a compositor. Single-threaded.
class X11CompositorWatch {
public:
    X11CompositorWatch();
    ~X11CompositorWatch();
    X11CompositorWatch(const X11CompositorWatch&) = delete;
    X11CompositorWatch& operator=(const X11CompositorWatch&) = delete;

    bool composited() const { return composited_; }
    // -1 without a display.
    int fileDescriptor() const;
    bool update();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    bool composited_ = false;
};

} // namespace Platform
