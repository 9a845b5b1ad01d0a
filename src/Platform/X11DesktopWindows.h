#pragma once

class QWindow;

namespace Platform::X11DesktopWindows {

// Whether the window is on the desktop the user looks at now, or on every desktop: its
// _NET_WM_DESKTOP is _NET_CURRENT_DESKTOP or 0xFFFFFFFF. A window manager without desktops (or a
// window it has not placed yet) counts as on the current one. Main thread only.
bool isOnCurrentDesktop(QWindow& window);

// Asks the window manager to add or remove the above state of a mapped window
// (_NET_WM_STATE_ABOVE), as a pager would.
void setAbove(QWindow& window, bool above);

} // namespace Platform::X11DesktopWindows
