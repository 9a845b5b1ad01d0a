#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvelleApp/ShowNotice.h"
#include "Support/Executor.h"
#include "Support/Url.h"

namespace Platform {
class DesktopHandlerLauncher;
}
namespace Store {
class ModeStore;
class SettingsStore;
} // namespace Store
namespace Support {
class MainQueue;
class Sleeper;
class UserDefaults;
} // namespace Support

namespace CorvelleUI {
class ShareVisibilityModel;
class UpdateAvailableModel;
} // namespace CorvelleUI

namespace CorvelleApp {

class AssistantActions;
class CalendarConsent;
class EmailComposing;
class EventKitCalendarWriter;
class NSSharingEmailComposer;
class SurfaceSwitch;
class UpdateActionRouter;
class UpdateChecker;
class VantorUpdateEngine;

// The desktop services of the application: the calendar and mail actions the assistant calls,
// the screen-share choice, the update check and, for a per-user install, the self-updater with
// the router every opened address goes through. Built and called on the UI thread.
class DesktopServicesArea {
public:
    struct Dependencies {
        std::filesystem::path dataHome;
        std::shared_ptr<Support::UserDefaults> defaults;
        std::shared_ptr<Store::SettingsStore> settings;
        std::shared_ptr<Store::ModeStore> flags;
        std::function<std::optional<std::string>(const std::string&)> variable;
        ShowNotice showNotice;
        // Quits through the quit path, then starts `binary` in place of this program.
        std::function<void(const std::filesystem::path& binary)> relaunch;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        std::shared_ptr<Support::Sleeper> sleeper;
        // Where calendar files go; ICSInvite::defaultFolder() when empty.
        std::filesystem::path calendarFolder;
    };

    explicit DesktopServicesArea(Dependencies dependencies);
    ~DesktopServicesArea();
    DesktopServicesArea(const DesktopServicesArea&) = delete;
    DesktopServicesArea& operator=(const DesktopServicesArea&) = delete;

    // The update check's surface, through its switch: started when the signed-in surfaces arm,
    // stopped when they disarm and at quit. Both return at once and take effect in call order;
    // a stop ends a request in flight at once, and a check it ends publishes, notices and writes
    // nothing. The handle of a stop ends once the loop has ended: the quit path waits on it.
    void startUpdateCheck();
    Support::TaskHandle stopUpdateCheck();
    // The application's URL opener: an update address installs, anything else opens in the browser.
    void openURL(const Support::Url& url);

    const std::shared_ptr<AssistantActions>& assistantActions() const { return assistantActions_; }
    // The mail client the follow-up e-mails of the channels open in.
    std::shared_ptr<EmailComposing> mail() const;
    const std::shared_ptr<CorvelleUI::UpdateAvailableModel>& updateAvailableModel() const { return updateAvailable_; }
    const std::shared_ptr<CorvelleUI::ShareVisibilityModel>& shareVisibility() const { return shareVisibility_; }
    bool hasUpdateEngine() const { return engine_ != nullptr; }

private:
    void openInBrowser(const Support::Url& url);

    Dependencies dependencies_;
    std::shared_ptr<Platform::DesktopHandlerLauncher> launcher_;
    std::shared_ptr<EventKitCalendarWriter> calendar_;
    std::shared_ptr<NSSharingEmailComposer> mail_;
    std::shared_ptr<CalendarConsent> consent_;
    std::shared_ptr<AssistantActions> assistantActions_;
    std::shared_ptr<CorvelleUI::ShareVisibilityModel> shareVisibility_;
    std::shared_ptr<CorvelleUI::UpdateAvailableModel> updateAvailable_;
    std::shared_ptr<UpdateChecker> checker_;
    std::unique_ptr<SurfaceSwitch> updateSwitch_;
    std::shared_ptr<VantorUpdateEngine> engine_;
    std::unique_ptr<UpdateActionRouter> router_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace CorvelleApp
