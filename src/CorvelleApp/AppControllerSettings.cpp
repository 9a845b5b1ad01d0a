// The launch step of the settings page and the models behind it.

#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Accounts/AccountsPort.h"
#include "CorvelleApp/AppController.h"
#include "CorvelleApp/Assistant/AssistantPort.h"
#include "CorvelleApp/Assistant/AssistantArea.h"
#include "CorvelleApp/Dictation/DictationPort.h"
#include "CorvelleApp/Dictation/DictationRoad.h"
#include "CorvelleApp/Desktop/DesktopServicesArea.h"
#include "CorvelleApp/Desktop/DesktopServicesPort.h"
#include "CorvelleApp/Google/GoogleArea.h"
#include "CorvelleApp/Hub/HubArea.h"
#include "CorvelleApp/Hub/HubPort.h"
#include "AppCore/Permissions.h"
#include "CorvelleApp/Library/Library.h"
#include "CorvelleApp/Permissions/PermissionsArea.h"
#include "CorvelleApp/Speech/SpeechServices.h"
#include "CorvelleApp/Settings/SettingsArea.h"
#include "CaptureKit/AudioInputDeviceStore.h"
#include "CorvelleUI/Hub/AccountModel.h"
#include "CorvelleUI/Settings/GoogleConnectModel.h"
#include "CorvelleUI/Settings/ShareVisibility.h"
#include "CorvelleUI/Settings/UpdateAvailableModel.h"
#include "Platform/PulseAudioDeviceSystem.h"
#include "Support/AsyncFlow.h"
#include "Support/MainQueue.h"
#include "Support/Url.h"

#ifndef CORVELLE_VERSION
#error "CORVELLE_VERSION names the project's version"
#endif

namespace CorvelleApp {

bool AppController::permissionGranted(AppCore::Permissions::Kind kind) const
{
    return permissions_ && permissions_->permissions()
        && permissions_->permissions()->state(kind) == AppCore::Permissions::State::granted;
}

void AppController::makeSettings()
{
    if (!hub_) {
        return;
    }
    std::weak_ptr<AppController> weak = weak_from_this();
    // The input devices, read and watched from now on off the UI thread; their changes reach the
    // microphone settings on the UI thread.
    auto devices = CaptureKit::AudioInputDeviceStore::over(std::make_shared<Platform::PulseAudioDeviceSystem>(),
        Support::onMainQueue(mainQueue_, [](const std::function<void()>& work) { work(); }));
    devices->start();
    settings_ = SettingsArea::create(SettingsArea::Dependencies {
        .pages = &hub_->pages(),
        .shell = &hub_->shell(),
        .account = through(ports_.accounts, &AccountsPort::model),
        .google = [weak]() -> QObject* {
            const auto self = weak.lock();
            return self && self->google_ && self->google_->isAvailable() ? self->google_->connectModel().get()
                                                                          : nullptr;
        },
        .updateAvailable = through(ports_.desktopServices, &DesktopServicesPort::updateAvailableModel),
        .shareVisibility = through(ports_.desktopServices, &DesktopServicesPort::shareVisibilityModel),
        .transportStatus = [weak] {
            const auto self = weak.lock();
            return self && self->speech_ ? self->speech_->transportStatus() : std::string();
        },
        .appVersion = CORVELLE_VERSION,
        .websiteHost = CORVELLE_WEBSITE_HOST,
        // This desktop has no prompt for sound: system audio is there while the sound server
        // answers, as the microphone is.
        .systemAudioPermission =
            [weak] {
                const auto self = weak.lock();
                return self && self->permissionGranted(AppCore::Permissions::Kind::microphone)
                    ? CorvelleUI::SystemAudioPermission::granted
                    : CorvelleUI::SystemAudioPermission::denied;
            },
        .microphoneGranted =
            [weak] {
                const auto self = weak.lock();
                return self && self->permissionGranted(AppCore::Permissions::Kind::microphone);
            },
        .accessibilityGranted =
            [weak] {
                const auto self = weak.lock();
                return self && self->permissionGranted(AppCore::Permissions::Kind::accessibility);
            },
        .storageIsPersistent = library_->sqliteStore() != nullptr,
        .openURL = through(ports_.desktopServices, &DesktopServicesPort::openAddress),
        .flags = library_->flagStore(),
        .saves = hub_->saves(),
        .applyTalkKey =
            [dictation = ports_.dictation, hub = ports_.hub](DictationCore::HoldKey key) {
                if (dictation->applyTalkKey(key)) {
                    hub->talkKeyChanged();
                }
            },
        .applyZibboChord = through(ports_.assistant, &AssistantPort::applyZibboChord),
        .devices = devices,
        .settings = library_->settingsStore(),
    });
    keep("settings", settings_);
}

} // namespace CorvelleApp
