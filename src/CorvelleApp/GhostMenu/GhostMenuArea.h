#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvelleApp/GhostMenu/GhostMenu.h"
#include "CorvelleApp/ShowNotice.h"

namespace CharacterKit {
class CharacterController;
}

namespace CorvelleUI {
class ShareVisibilityModel;
} // namespace CorvelleUI

namespace CorvelleApp {

// The ghost's menu as the application builds it at launch: the one GhostMenu, wired to the
// areas before it, and the character's quick-menu provider, which hands the panel a fresh
// menu at each right click (an empty one once the area is gone). UI thread only.
class GhostMenuArea {
public:
    // What the companion says after "Copy last dictation".
    static constexpr const char* copiedNotice = "Copied your last dictation \u2014 paste it anywhere.";

    struct Dependencies {
        std::shared_ptr<CharacterKit::CharacterController> character;
        std::shared_ptr<Store::ModeCatalog> catalog;
        // The application in front, as the dictation road sees it. While a window of this
        // application is active, the menu sees no application in front.
        std::shared_ptr<DictationCore::FrontmostAppProviding> frontmost;
        // Open the hub on home and on the modes (none: the entries show, disabled).
        std::function<void()> openHub;
        std::function<void()> openModes;
        // The menu's "Talk to …" item.
        std::function<void()> talkToZibbo;
        // The call road: whether a call is being recorded, the record toggle, and the name of the
        // call application the radar sees (none: "Record call"). Without a toggle the entry shows,
        // disabled.
        std::function<bool()> isRecordingCall;
        std::function<void()> toggleCall;
        std::function<std::optional<std::string>()> callAppName;
        std::function<std::string()> ghostName;
        std::function<bool()> previewMovesArmed;
        std::function<void(PreviewMove)> onPreviewMove;
        // The screen-sharing choice, held weakly (none: hidden from the menu's reading).
        std::shared_ptr<CorvelleUI::ShareVisibilityModel> shareVisibility;
        // The user has channels, and "Record for #channel…" opens the record-for-channel sheet.
        std::function<bool()> hasChannels;
        std::function<void()> recordForChannel;
        // The dictation coordinator's last text.
        std::function<std::optional<std::string>()> lastDictation;
        // The recovery panel's clipboard, and its panel for a copy that failed.
        CorvelleUI::RecoveryPasteboard recoveryPasteboard;
        std::function<void(const std::string& text)> showRecovery;
        // The companion's notice that says a copy went through.
        ShowNotice showNotice;
        std::function<void()> quit;
    };

    explicit GhostMenuArea(Dependencies dependencies);
    ~GhostMenuArea();
    GhostMenuArea(const GhostMenuArea&) = delete;
    GhostMenuArea& operator=(const GhostMenuArea&) = delete;

    const std::shared_ptr<GhostMenu>& menu() const { return menu_; }

private:
    std::shared_ptr<CharacterKit::CharacterController> character_;
    std::shared_ptr<GhostMenu> menu_;
};

} // namespace CorvelleApp
