#pragma once

struct _XDisplay;

namespace Platform::X11ErrorTrap {

// Xlib's default error handler ends the process; a window that closes while we read its
// properties must not. Errors on a watched display are recorded instead (the last code per
// display); errors on any other display go to the handler that was installed before ours.
// Thread-safe. Included only by X11 sources (the display is Xlib's `Display`).
void watch(_XDisplay* display);
void unwatch(_XDisplay* display);

// The code of the last error recorded on `display` since the previous call (0 for none), after
// a round trip that makes the server report every error of the requests sent so far.
int syncAndTakeLastError(_XDisplay* display);
// The same without the round trip: only errors of requests already answered are in it.
int takeLastError(_XDisplay* display);

} // namespace Platform::X11ErrorTrap
