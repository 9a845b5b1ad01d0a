#pragma once

#include <functional>
#include <memory>

class QWindow;

namespace CorvelleApp {

// The main menu's key commands, in each window of this application that takes the focus (the
// desktop has no menu bar for them): Ctrl+Q quits by the application's quit path, Ctrl+W closes
// the window, Ctrl+M minimizes it. What closing means is the window's: the hub only hides, a
// notepad saves and closes. The editing keys (Ctrl+Z, Ctrl+Shift+Z, Ctrl+X, C, V and A) stay the
// text controls' own: no command here takes them, and a key a focused control handles itself
// never reaches a command. Built first in the launch; UI thread only.
class MainMenu : public std::enable_shared_from_this<MainMenu> {
public:
    static std::shared_ptr<MainMenu> create(std::function<void()> quit);
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // Gives `window` the commands for as long as it lives. `close` is what Ctrl+W does; none:
    // the window closes.
    void attach(QWindow& window, std::function<void()> close = nullptr);

private:
    explicit MainMenu(std::function<void()> quit);

    std::function<void()> quit_;
};

} // namespace CorvelleApp
