#include "XTestPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace GhostWindowBench {

XTestPointer::XTestPointer()
    : display_(XOpenDisplay(nullptr))
{
}

XTestPointer::~XTestPointer()
{
    if (display_ != nullptr) {
        XCloseDisplay(static_cast<Display*>(display_));
    }
}

void XTestPointer::moveTo(int x, int y)
{
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) {
        return;
    }
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

} // namespace GhostWindowBench
