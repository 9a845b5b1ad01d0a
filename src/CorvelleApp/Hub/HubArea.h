#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QVariant>

#include "Store/ModeStore.h"
#include "Support/Signal.h"
#include "Support/UserDefaults.h"

#include "CorvelleApp/Hub/QtHubWindow.h"
#include "CorvelleApp/Hub/WindowManager.h"
#include "CorvelleUI/Hub/HubLinks.h"
#include "CorvelleUI/Calls/CallsViewModel.h"
#include "CorvelleUI/Hub/HubPages.h"
#include "CorvelleUI/Hub/HubShellModel.h"

class QWindow;

namespace CorvelleUI {
class RoomViewModel;
}

namespace CorvelleApp {

// The sections the accounts ask for (AccountsArea.h).
enum class HubSection;

// The hub window as the application has it: the window manager, made at launch with nothing
// built, and the window with its QML engine made at the first request to show the hub. Once the
// closed window is let go (WindowManager), its engine goes too, malloc hands the freed memory
// back to the system and so do the resident pages of the Qt Quick half's files
// (isQuickHalfFile); the next request makes both again over the same models. The
// window gets the main menu's keys (Ctrl+W hides it, Ctrl+M minimizes it, Ctrl+Q quits). Its
// content is the hub's root view over the account model, with the shell model (made here, on
// the section home, its choices read from the flag store and the user defaults) and the page
// registry. UI thread only; every closure handed out holds the area weakly.
class HubArea : public std::enable_shared_from_this<HubArea> {
public:
    struct Dependencies {
        std::shared_ptr<Store::RecordingStore> store;
        // The account model the root view reads `isSignedIn` from; none without accounts.
        std::function<QObject*()> account;
        // The frontmost application's identifier for the log lines, ours included.
        std::function<std::optional<std::string>()> frontIdentifier;
        // Gives the window the main menu's keys, with what Ctrl+W does there; once, when made.
        std::function<void(QWindow& window, std::function<void()> close)> attachKeys;
        QtHubWindow::Desktop desktop;
        // The root view; the application's own when empty.
        QUrl rootView;
        // Where the appearance and spoken language are kept, and the user's e-mail; none keeps
        // them for the run only.
        std::shared_ptr<Store::ModeStore> flags;
        std::shared_ptr<Support::UserDefaults> defaults;
        // The desktop's dark setting now; light when empty.
        std::function<bool()> systemIsDark;
        // The desktop's reduce-motion setting now; none when empty.
        std::function<bool()> systemReduceMotion;
        // The companion's given name now.
        std::function<std::string()> ghostName;
        // The update offer (UpdateAvailableModel); none hides the pill.
        std::function<QObject*()> updateAvailable;
        // The product site's host, the URL opener and the account creation on the site.
        CorvelleUI::HubLinks::Actions links;
        // False on the in-memory fallback store.
        bool storageIsPersistent = true;
        // Where the home statistics are computed and handed back.
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // The channel list model the sidebar shows; none without accounts.
        std::function<QObject*()> channels;
        // Each request to show the hub, before it shows (the channels load at the first one).
        std::function<void()> willShow;
        // The companion's room, shown on home; none keeps the placeholder there.
        std::function<std::shared_ptr<CorvelleUI::RoomViewModel>()> room;
        // Puts a text on the clipboard (the pages' Copy buttons); none copies nothing.
        std::function<void(const std::string&)> copyText;
        // Told after each write of a note on the notes page (the notepad's `written`).
        std::function<void(const std::string& id, const std::string& text, bool saved)> noteWritten;
        // The user's talk key as the pages name it ("right Super"); the default key's when empty.
        std::function<std::string()> talkKeyName;
        // The first-run tour's presenter, which the root view lays over the hub; none shows none.
        std::function<QObject*()> onboarding;
    };

    static std::shared_ptr<HubArea> create(Dependencies dependencies);
    ~HubArea();
    HubArea(const HubArea&) = delete;
    HubArea& operator=(const HubArea&) = delete;

    void showHub(CorvelleUI::HubSection section, bool floating);
    // The accounts' request: home, the section shown last, or the account's settings.
    void showForAccount(HubSection section, bool floating);
    // A closure that shows the hub on `section` (not floating), holding the area weakly.
    std::function<void()> opener(CorvelleUI::HubSection section);

    const std::shared_ptr<WindowManager>& manager() const { return manager_; }
    // The window once made; none before the first request.
    std::shared_ptr<QtHubWindow> window() const { return window_; }
    CorvelleUI::HubShellModel& shell() const { return *shell_; }
    // The one serial worker of the settings' writes (the shell's choices among them).
    const std::shared_ptr<Support::SerialQueue>& saves() const { return saves_; }
    // The hub's pages; the application registers them before the window is first made.
    CorvelleUI::HubPages& pages() const { return *pages_; }
    // The calls section's page over the application's one calls model; `onScreen` runs each
    // time the section comes on screen.
    void addCallsPage(std::shared_ptr<CorvelleUI::CallsViewModel> calls, std::function<void()> onScreen);
    // The desktop's dark setting changed: the shell model reads its palette again.
    void systemDarkChanged();
    // The user's talk key changed (already in effect): the pages that name it read it again.
    void talkKeyChanged();
    // The companion was renamed: the window's texts read `ghostName` again (none before the
    // window is made, which reads it then).
    void ghostNameChanged();

    // Makes the window and its QML engine; the manager asks for it through the program's Qt
    // Quick half (QuickViews::makeHubWindow), where this is compiled.
    std::shared_ptr<HubPresentedWindow> makeWindow();

    // The developer's probes of the hub ("hub-open-<section>" opens it on that section, as the
    // ghost menu's "Open voxlet" does on home); false for any other probe.
    bool runDebugProbe(const std::string& probe);

private:
    explicit HubArea(Dependencies dependencies);
    std::shared_ptr<CorvelleUI::LibraryViewModel> makeLibrary(std::shared_ptr<CorvelleUI::AppInfoResolving> appInfo);
    void registerLibraryPage();
    void registerNotepadPage();
    void windowLetGo();

    Dependencies dependencies_;
    // The appearance and e-mail saves, in call order, off the UI thread.
    std::shared_ptr<Support::SerialQueue> saves_;
    std::shared_ptr<CorvelleUI::HubShellModel> shell_;
    std::shared_ptr<CorvelleUI::HubPages> pages_;
    std::shared_ptr<CorvelleUI::HubLinks> links_;
    // The window's QML engine, held as a plain object: it is made and used only in
    // HubAreaWindow.cpp, the Qt Quick half.
    std::unique_ptr<QObject> engine_;
    std::shared_ptr<QtHubWindow> window_;
    // Hands a new name to the window's root view; set with the window, in its Qt Quick half.
    std::function<void(const std::string&)> showGhostName_;
    std::shared_ptr<WindowManager> manager_;
    // Shared with the pages' subscriptions, which may end after the area.
    std::shared_ptr<Support::Signal<>> talkKeyChanges_ = std::make_shared<Support::Signal<>>();
};

} // namespace CorvelleApp
