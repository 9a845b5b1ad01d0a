#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvelleApp/PreviewMove.h"
#include "CorvelleUI/Panels/DictationRecoveryViewModel.h"

class QAction;
class QMenu;

namespace DictationCore {
class FrontmostAppProviding;
}
namespace Store {
class ModeCatalog;
}

namespace CorvelleApp {

// The ghost's pop-up menu, built afresh at every request from MenuModel's list and the
// application's state: talk to the companion, the dictation mode for the next takes (or Auto,
// following the application in front), the hub and the modes window, call recording, the last
// dictation's copy, visibility in screen sharing, the debug preview moves, and Quit. Keeps no
// state of its own beyond what it was built with. An entry whose action was given no closure
// shows, disabled. UI thread only: the menu is built and acted on there.
class GhostMenu : public std::enable_shared_from_this<GhostMenu> {
public:
    // What the menu reads and calls; fixed at construction.
    struct Collaborators {
        std::shared_ptr<Store::ModeCatalog> catalog;
        // The application in front (none while a window of this application is active).
        std::shared_ptr<DictationCore::FrontmostAppProviding> frontmost;
        std::function<void()> openHub;
        std::function<void()> openModes;
        std::function<bool()> isRecordingCall;
        std::function<void()> onToggleCall;
        std::function<std::optional<std::string>()> callAppName;
        std::function<bool()> hasChannels;
        std::function<void()> onRecordForChannel;
        std::function<void()> onTalkToZibbo;
        std::function<std::string()> ghostName;
        std::function<bool()> previewMovesArmed;
        std::function<void(PreviewMove)> onPreviewMove;
        std::function<bool()> shareVisible;
        std::function<void()> onToggleShareVisibility;
        // Why this desktop cannot apply the screen-sharing choice (none: it can). Given, the entry
        // shows its check mark greyed, with the reason as its tool tip.
        std::optional<std::string> shareVisibilityUnavailable;
        std::function<std::optional<std::string>()> lastDictation;
        CorvelleUI::RecoveryPasteboard recoveryPasteboard;
        // Whether the copy went through, and the text.
        std::function<void(bool copied, const std::string& text)> onLastDictationCopied;
        // The application's quit path.
        std::function<void()> quit;
    };

    // Object names of the entries the menu looks up again.
    static constexpr const char* quitItemName = "ghost-menu-quit";
    // The greyed entry in the copy's place before the first take.
    static constexpr const char* nothingToCopyTitle = "Nothing to copy yet";

    static std::shared_ptr<GhostMenu> create(Collaborators collaborators);
    GhostMenu(const GhostMenu&) = delete;
    GhostMenu& operator=(const GhostMenu&) = delete;

    // A new menu reflecting this moment. Its entries hold the GhostMenu weakly: once it is gone
    // they do nothing.
    std::unique_ptr<QMenu> buildMenu();

    // The entries' actions. Those given an entry read its data, the entry's represented object:
    // a mode id, the text to copy, a preview move's name; anything else does nothing.
    void talkToZibbo();
    void pickAuto();
    void pickMode(const QAction& item);
    void toggleCall();
    void recordForChannel();
    void openHubHome();
    void openModesWindow();
    void copyLastDictation(const QAction& item);
    void toggleShareVisibility();
    void firePreviewMove(const QAction& item);
    void terminate();

private:
    explicit GhostMenu(Collaborators collaborators);

    void addExtraItems(QMenu& menu);

    Collaborators c_;
};

} // namespace CorvelleApp
