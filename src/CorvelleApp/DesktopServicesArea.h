#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvelleApp/ShowNotice.h"
#include "Support/Url.h"

namespace Platform {
class DesktopHandlerLauncher;
}
namespace Store {
class ModeStore;
class SettingsStore;
} // namespace Store
namespace Support {
class Executor;
class MainQueue;
class Sleeper;
class UserDefaults;
} // namespace Support

namespace CorvelleApp {

class AssistantActions;
class CalendarConsent;
class EventKitCalendarWriter;
class NSSharingEmailComposer;
class ShareVisibilityModel;
class UpdateActionRouter;
class UpdateChecker;
class VantorUpdateEngine;
struct AvailableUpdate;

// The update pill's model: the offered version and its download address, set and cleared
// together. UI thread.
class UpdateAvailableModel {
public:
    const std::optional<std::string>& version() const { return version_; }
    const std::optional<Support::Url>& downloadURL() const { return downloadURL_; }
    void publish(const std::optional<AvailableUpdate>& update);
    // Called after each change (the settings page binds it when it exists).
    std::function<void()> changed;

private:
    std::optional<std::string> version_;
    std::optional<Support::Url> downloadURL_;
};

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
    };

    explicit DesktopServicesArea(Dependencies dependencies);
    ~DesktopServicesArea();
    DesktopServicesArea(const DesktopServicesArea&) = delete;
    DesktopServicesArea& operator=(const DesktopServicesArea&) = delete;

    // The update check's surface: started when the signed-in surfaces arm, stopped when they
    // disarm. Stopping waits for the loop's thread: off the UI thread it is handed.
    void startUpdateCheck();
    void stopUpdateCheck();
    // The application's URL opener: an update address installs, anything else opens in the browser.
    void openURL(const Support::Url& url);

    const std::shared_ptr<AssistantActions>& assistantActions() const { return assistantActions_; }
    const std::shared_ptr<UpdateAvailableModel>& updateAvailableModel() const { return updateAvailable_; }
    const std::shared_ptr<ShareVisibilityModel>& shareVisibility() const { return shareVisibility_; }
    bool hasUpdateEngine() const { return engine_ != nullptr; }

private:
    void openInBrowser(const Support::Url& url);

    Dependencies dependencies_;
    std::shared_ptr<Platform::DesktopHandlerLauncher> launcher_;
    std::shared_ptr<EventKitCalendarWriter> calendar_;
    std::shared_ptr<NSSharingEmailComposer> mail_;
    std::shared_ptr<CalendarConsent> consent_;
    std::shared_ptr<AssistantActions> assistantActions_;
    std::shared_ptr<ShareVisibilityModel> shareVisibility_;
    std::shared_ptr<UpdateAvailableModel> updateAvailable_;
    std::shared_ptr<UpdateChecker> checker_;
    std::shared_ptr<VantorUpdateEngine> engine_;
    std::unique_ptr<UpdateActionRouter> router_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace CorvelleApp
