#include "PointerButton.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdexcept>

namespace PlatformTests {

namespace {

void sendButton(bool down)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        throw std::runtime_error("no X display");
    }
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace

void pressLeftButton()
{
    sendButton(true);
}

void releaseLeftButton()
{
    sendButton(false);
}

} // namespace PlatformTests
