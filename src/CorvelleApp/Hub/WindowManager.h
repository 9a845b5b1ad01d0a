#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QRect>

#include "CorvelleApp/Hub/HubActivation.h"
#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Hub/AppInfoResolving.h"
#include "CorvelleUI/Hub/HubShell.h"
#include "CorvelleUI/Library/LibraryViewModel.h"
#include "CorvelleUI/Library/NotepadViewModel.h"
#include "Store/RecordingStore.h"
#include "Support/Subscription.h"

namespace CorvelleApp {

// The hub's own window as its manager builds and presents it: the focus sequence's view of it
// plus its appearance, the floating presentation's focus-out and its closing.
class HubPresentedWindow : public HubWindow {
public:
    virtual void setAppearance(CorvelleUI::HubAppearance appearance) = 0;
    // `lost` runs each time the window loses the focus, until the token ends.
    virtual Support::Subscription observeFocusLost(std::function<void()> lost) = 0;
    // `closing` runs when the user closes the window (it is hidden, not destroyed).
    virtual void setOnClose(std::function<void()> closing) = 0;
    // `closedLongEnough` runs when the window, closed, may go with its pages: from then on
    // nothing shown in it needs to be kept. It may run from inside the window's own event.
    virtual void setOnClosedLongEnough(std::function<void()> closedLongEnough) = 0;
    // Where the window is and its size, to build the next one in its place.
    virtual QRect geometry() const = 0;
    virtual void setGeometry(const QRect& geometry) = 0;
};

// The notepad page's folder operations, over the store; each swallows the store's errors.
struct NoteFolderOperations {
    std::function<std::vector<Store::NoteFolder>()> loadNoteFolders;
    std::function<void(const std::string& id, const std::string& name)> createNoteFolderRow;
    std::function<void(const std::string& id, const std::string& name)> renameNoteFolderRow;
    std::function<void(const std::string& id)> deleteNoteFolderRow;
    std::function<void(const std::string& recordingID, const std::optional<std::string>& folderID)> assignNoteFolderRow;

    static NoteFolderOperations over(std::shared_ptr<Store::RecordingStore> store, std::function<Support::Date()> now);
};

// Owns the hub window: builds it on the first request, opens it on a section and brings it
// forward, floating above other windows for a sign-in until it first loses the focus. Closing
// the window hides it; once closed long enough, the window and its pages go, and the next
// request builds them again on the shell's section (the models, the section and the drafts they
// hold stay). Every request and its outcome go to the log as "open" and "settled" lines. Main thread only; held by a shared pointer, and what it schedules or
// observes holds it weakly.
class WindowManager : public std::enable_shared_from_this<WindowManager> {
public:
    struct Services {
        std::shared_ptr<Store::RecordingStore> store;
        std::shared_ptr<CorvelleUI::HubShell> shell;
        // Builds the window with the hub's content, not yet shown.
        std::function<std::shared_ptr<HubPresentedWindow>()> makeWindow;
        HubFocusEnvironment environment;
        std::function<Support::Date()> now;
        // Gates for the focus sequence; Qt's application state when unset.
        std::function<std::shared_ptr<HubActivationGate>()> makeGate;
        // The room's: the hub opened on it while hidden, and the room visit ended.
        std::function<void()> roomHubOpened;
        std::function<void()> roomVisitEnded;
        // The home statistics and the applications' names and icons, for the pages.
        std::shared_ptr<CorvelleUI::HomeViewModel> home;
        std::shared_ptr<CorvelleUI::AppInfoResolving> appInfo;
        // The library page's model: every dictation and call, page by page.
        std::shared_ptr<CorvelleUI::LibraryViewModel> library;
        // The notes page's model; the manager gives it the folder operations over the store.
        std::shared_ptr<CorvelleUI::NotepadViewModel> notepad;
        // After the closed window was let go: the builder's own hold on it and what it made
        // beside it go too; may be empty.
        std::function<void()> windowLetGo;
    };

    static std::shared_ptr<WindowManager> create(Services services);

    void showHub(CorvelleUI::HubSection section, bool floating);

    const std::shared_ptr<ActivationJuggler>& juggler() const { return juggler_; }
    // The window while built; none before the first request and after it was let go.
    std::shared_ptr<HubPresentedWindow> window() const { return window_; }
    // How many times a closed window was let go, for the developer's log line and tests.
    int windowsLetGo() const { return windowsLetGo_; }
    const NoteFolderOperations& noteFolders() const { return noteFolders_; }
    const std::shared_ptr<CorvelleUI::HomeViewModel>& home() const { return services_.home; }
    const std::shared_ptr<CorvelleUI::AppInfoResolving>& appInfo() const { return services_.appInfo; }
    const std::shared_ptr<CorvelleUI::LibraryViewModel>& library() const { return services_.library; }
    const std::shared_ptr<CorvelleUI::NotepadViewModel>& notepad() const { return services_.notepad; }

    // Set and called by the application when the room is visited; the manager only keeps it.
    std::function<void()> onRoomOpened;

private:
    explicit WindowManager(Services services);
    void build();
    void windowWillClose();
    void letWindowGo();

    Services services_;
    std::shared_ptr<ActivationJuggler> juggler_;
    NoteFolderOperations noteFolders_;
    std::shared_ptr<HubPresentedWindow> window_;
    Support::Subscription appearanceSink_;
    Support::Subscription gateFocusLostObserver_;
    int windowsLetGo_ = 0;
    // The last window's place, taken by the next one.
    std::optional<QRect> keptGeometry_;
};

} // namespace CorvelleApp
