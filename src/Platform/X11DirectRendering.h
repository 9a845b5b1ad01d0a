#pragma once

namespace Platform {

// What the X server and this computer offer for OpenGL on a graphics processor, read without
// loading any OpenGL driver: the server's direct-rendering extensions (DRI3, DRI2) or a vendor's
// own (NV-GLX), and whether a device node under /dev/dri can be opened for reading and writing.
// Opens a display connection of its own for a few round trips; without a display, nothing is
// offered. Any thread.
struct X11DirectRendering {
    bool serverOffersDirectRendering = false;
    bool serverOffersVendorOpenGL = false;
    bool deviceNodeUsable = false;

    static X11DirectRendering read();
};

} // namespace Platform
