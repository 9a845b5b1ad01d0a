#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QString;
class QSystemTrayIcon;
class QWidget;

namespace CorvelleApp {

// The application's status icon on the desktop's tray: the icon, a status line in its tooltip and
// its menu (About, Quit). Notices appear beside the ghost, never here. UI thread only.
class StatusIcon {
public:
    explicit StatusIcon(std::function<void()> onQuit);
    ~StatusIcon();
    StatusIcon(const StatusIcon&) = delete;
    StatusIcon& operator=(const StatusIcon&) = delete;

    // "About voxlet": the name and the version, in a box of its own ("voxlet\nVersion 0.1.0");
    // shows the box (one at a time) and returns it.
    static QString aboutText();
    static QWidget* showAbout();
    // The icon's menu: About, the account entries, Quit.
    QMenu& menu() const { return *menu_; }

    // A short state line in the icon's tooltip ("Listening…", "Ready").
    void setStatus(const std::string& text);
    // The tooltip for a state line: the product's name as the menus give it, then the line
    // as the rest of the sentence ("voxlet — hold right Super to dictate"); the name alone
    // for none.
    static QString toolTipFor(const std::string& status);
    QString toolTip() const;

    // The account entries above Quit. Signed out: "Sign in with Google…" and "Create
    // account…" (the first only with a Google sign-in, where Google is set up); signed in: the
    // e-mail (disabled) and "Sign out". Without actions (accounts off) the menu has none.
    struct AccountActions {
        std::function<void()> signInWithGoogle;
        std::function<void()> createAccount;
        std::function<void()> signOut;
    };
    void setAccountActions(AccountActions actions);
    void showAccount(const std::optional<std::string>& signedInEmail);

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    AccountActions accountActions_;
    // The account entries shown now, and the separator below them.
    std::unique_ptr<QMenu> accountEntries_;
    QAction* quit_ = nullptr;
};

} // namespace CorvelleApp
