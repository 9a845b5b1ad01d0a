#include "Platform/X11DirectRendering.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include <X11/Xlib.h>

namespace Platform {

namespace {

bool hasExtension(Display* display, const char* name)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(display, name, &opcode, &event, &error) == True;
}

// A render node (DRI3) or a primary node (DRI2) this user may use: Mesa opens one of them to
// reach the graphics processor.
bool usableDeviceNode()
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
         entry.increment(error)) {
        const auto name = entry->path().filename().string();
        if ((name.starts_with("renderD") || name.starts_with("card")) && ::access(entry->path().c_str(), R_OK | W_OK) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

X11DirectRendering X11DirectRendering::read()
{
    X11DirectRendering found;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return found;
    }
    found.serverOffersDirectRendering = hasExtension(display, "DRI3") || hasExtension(display, "DRI2");
    found.serverOffersVendorOpenGL = hasExtension(display, "NV-GLX");
    XCloseDisplay(display);
    found.deviceNodeUsable = usableDeviceNode();
    return found;
}

} // namespace Platform
