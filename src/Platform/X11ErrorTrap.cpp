#include "Platform/X11ErrorTrap.h"

#include <map>
#include <mutex>

#include <X11/Xlib.h>

namespace Platform::X11ErrorTrap {

namespace {

std::mutex mutex;
std::map<Display*, int> lastErrors; // watched displays
XErrorHandler previousHandler = nullptr;

int handleError(Display* display, XErrorEvent* error)
{
    XErrorHandler forward = nullptr;
    {
        std::lock_guard lock(mutex);
        if (const auto found = lastErrors.find(display); found != lastErrors.end()) {
            found->second = error->error_code;
            return 0;
        }
        forward = previousHandler;
    }
    return forward != nullptr ? forward(display, error) : 0;
}

// Others (Qt's xcb platform among them) install handlers of their own after ours: ours is put
// back in front each time it is needed, forwarding to whichever came before. Called locked.
void ensureInstalled()
{
    const XErrorHandler current = XSetErrorHandler(handleError);
    if (current != handleError) {
        previousHandler = current;
    }
}

} // namespace

void watch(Display* display)
{
    std::lock_guard lock(mutex);
    ensureInstalled();
    lastErrors[display] = 0;
}

void unwatch(Display* display)
{
    std::lock_guard lock(mutex);
    lastErrors.erase(display);
}

int syncAndTakeLastError(Display* display)
{
    {
        std::lock_guard lock(mutex);
        ensureInstalled();
    }
    XSync(display, False);
    return takeLastError(display);
}

int takeLastError(Display* display)
{
    std::lock_guard lock(mutex);
    ensureInstalled();
    const auto found = lastErrors.find(display);
    if (found == lastErrors.end()) {
        return 0;
    }
    const int code = found->second;
    found->second = 0;
    return code;
}

} // namespace Platform::X11ErrorTrap
