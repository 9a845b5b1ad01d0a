#pragma once

#include <functional>
#include <memory>
#include <string>

class QMenu;
class QSystemTrayIcon;

namespace CorvelleApp {

// The application's status icon on the desktop's tray, with its menu (Quit), and the place where
// notices appear while the companion has no panel of its own. UI thread only. Where the desktop
// has no tray, notices go to the log only.
class StatusIcon {
public:
    explicit StatusIcon(std::function<void()> onQuit);
    ~StatusIcon();
    StatusIcon(const StatusIcon&) = delete;
    StatusIcon& operator=(const StatusIcon&) = delete;

    // Whether notices can be shown (a tray exists and the icon is on it).
    bool canShowNotices() const;
    // Shows a notice; `onClick`, when given, runs (on the UI thread) when the user clicks it, until
    // the next notice replaces it.
    void showNotice(const std::string& text, int milliseconds, std::function<void()> onClick = nullptr);
    // A short state line in the icon's tooltip ("Listening…", "Ready").
    void setStatus(const std::string& text);

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::function<void()> onNoticeClick_;
};

} // namespace CorvelleApp
