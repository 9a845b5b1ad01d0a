#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>

#include "CorvelleUI/Settings/CallSettingsModels.h"
#include "CorvelleUI/Settings/HotkeySettingsModel.h"
#include "CorvelleUI/Settings/MicSettingsModel.h"
#include "CorvelleUI/Settings/SettingsPageModel.h"

class QObject;

namespace CorvelleUI {
class HubPages;
class HubShellModel;
} // namespace CorvelleUI
namespace CaptureKit {
class AudioInputDeviceStore;
}
namespace Store {
class ModeStore;
class SettingsStore;
} // namespace Store
namespace Support {
class SerialQueue;
}

namespace CorvelleApp {

// The settings as the application has them: the settings models, made at launch over the
// in-memory flags and the one serial writer, and the settings page registered among the hub's
// pages, its model made the first time the page shows with those models and the plain values
// the launch worked out. Each time the page comes on screen it goes back to the section the
// shell holds and reads the system-audio permission again. UI thread only.
class SettingsArea : public std::enable_shared_from_this<SettingsArea> {
public:
    struct Dependencies {
        // The hub's page registry and shell model (both outlive the area's page).
        CorvelleUI::HubPages* pages = nullptr;
        CorvelleUI::HubShellModel* shell = nullptr;
        // The models of the account and Google sections and the update row, asked when the page
        // is first made; each may answer null (no accounts, no Google client in this build).
        std::function<QObject*()> account;
        std::function<QObject*()> google;
        std::function<QObject*()> updateAvailable;
        // The screen-share choice (the ghost menu's too), asked when the page is first made.
        std::function<QObject*()> shareVisibility;
        // The transport chosen once the launch has chosen it.
        std::function<std::string()> transportStatus;
        std::string appVersion;
        std::string websiteHost;
        std::function<CorvelleUI::SystemAudioPermission()> systemAudioPermission;
        std::function<bool()> microphoneGranted;
        std::function<bool()> accessibilityGranted;
        bool storageIsPersistent = true;
        std::function<void(const std::string& address)> openURL;

        // The in-memory flags and the settings' one serial writer.
        std::shared_ptr<Store::ModeStore> flags;
        std::shared_ptr<Support::SerialQueue> saves;
        // Put a stored talk key or chord into effect (the chord: false when it is taken).
        std::function<void(DictationCore::HoldKey key)> applyTalkKey;
        std::function<bool(DictationCore::ZibboChord chord)> applyZibboChord;
        // The input devices, watched from launch (delivering on the UI thread), and where the
        // chosen one is stored.
        std::shared_ptr<CaptureKit::AudioInputDeviceStore> devices;
        std::shared_ptr<Store::SettingsStore> settings;
    };

    // Registers the settings page; call before the hub window is first made.
    static std::shared_ptr<SettingsArea> create(Dependencies dependencies);

    CorvelleUI::HotkeySettingsModel& hotkey() const { return *hotkey_; }
    CorvelleUI::MicSettingsModel& microphone() const { return *microphone_; }
    CorvelleUI::RadarSettingsModel& radar() const { return *radar_; }
    CorvelleUI::LiveCallSettingsModel& liveCall() const { return *liveCall_; }
    // The chosen chord was found taken when the hot keys were armed.
    void chordRefused();

    // The page's model once the page was made; null before.
    CorvelleUI::SettingsPageModel* pageModel() const { return pageModel_.data(); }

private:
    explicit SettingsArea(Dependencies dependencies);
    void registerPage();

    Dependencies dependencies_;
    std::unique_ptr<CorvelleUI::HotkeySettingsModel> hotkey_;
    std::unique_ptr<CorvelleUI::MicSettingsModel> microphone_;
    std::unique_ptr<CorvelleUI::RadarSettingsModel> radar_;
    std::unique_ptr<CorvelleUI::LiveCallSettingsModel> liveCall_;
    QPointer<CorvelleUI::SettingsPageModel> pageModel_;
};

} // namespace CorvelleApp
