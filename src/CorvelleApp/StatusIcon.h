#pragma once

#include <functional>
#include <memory>
#include <string>

class QMenu;
class QSystemTrayIcon;

namespace CorvelleApp {

// The application's status icon on the desktop's tray: the icon, a status line in its tooltip and
// its menu (Quit). Notices appear beside the ghost, never here. UI thread only.
class StatusIcon {
public:
    explicit StatusIcon(std::function<void()> onQuit);
    ~StatusIcon();
    StatusIcon(const StatusIcon&) = delete;
    StatusIcon& operator=(const StatusIcon&) = delete;

    // A short state line in the icon's tooltip ("Listening…", "Ready").
    void setStatus(const std::string& text);

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace CorvelleApp
