#include "CorvelleApp/Settings/SettingsArea.h"

#include <utility>

#include <QObject>
#include <QUrl>

#include "CaptureKit/AudioInputDeviceStore.h"
#include "CorvelleUI/Hub/HubPages.h"
#include "CorvelleUI/Hub/HubShellModel.h"

namespace CorvelleApp {

std::shared_ptr<SettingsArea> SettingsArea::create(Dependencies dependencies)
{
    auto area = std::shared_ptr<SettingsArea>(new SettingsArea(std::move(dependencies)));
    area->registerPage();
    return area;
}

SettingsArea::SettingsArea(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
    const CorvelleUI::SettingsWriter writer(dependencies_.saves);
    hotkey_ = std::make_unique<CorvelleUI::HotkeySettingsModel>(CorvelleUI::HotkeySettingsModel::Services {
        .flags = dependencies_.flags,
        .writer = writer,
        .onApplyTalk = dependencies_.applyTalkKey,
        .onApplyZibbo = dependencies_.applyZibboChord,
    });
    const auto devices = dependencies_.devices;
    microphone_ = std::make_unique<CorvelleUI::MicSettingsModel>(CorvelleUI::MicSettingsModel::Services {
        .listDevices =
            [devices] { return devices ? devices->devices() : std::vector<AppCore::AudioInputDevice> {}; },
        .defaultDeviceName = [devices] { return devices ? devices->defaultInputName() : std::nullopt; },
        .hasEverReadDevices = [devices] { return devices && devices->hasEverRead(); },
        .subscribe =
            [devices](std::function<void()> onChange) {
                if (devices) {
                    devices->onChange(std::move(onChange));
                }
            },
        .settings = dependencies_.settings,
        .writer = writer,
    });
    radar_ = std::make_unique<CorvelleUI::RadarSettingsModel>(dependencies_.flags, writer);
    liveCall_ = std::make_unique<CorvelleUI::LiveCallSettingsModel>(dependencies_.flags, writer);
}

void SettingsArea::chordRefused()
{
    hotkey_->chordRefused();
}

void SettingsArea::registerPage()
{
    if (!dependencies_.pages) {
        return;
    }
    std::weak_ptr<SettingsArea> weak = weak_from_this();
    const auto ask = [](const std::function<QObject*()>& model) { return model ? model() : nullptr; };
    dependencies_.pages->add(CorvelleUI::HubSection::settings,
        CorvelleUI::HubPages::Page {
            .view = QUrl(QStringLiteral("qrc:/CorvelleUI/Settings/SettingsPage.qml")),
            .makeModel = [weak, ask]() -> std::unique_ptr<QObject> {
                const auto self = weak.lock();
                if (!self) {
                    return nullptr;
                }
                const auto& d = self->dependencies_;
                auto model = std::make_unique<CorvelleUI::SettingsPageModel>(CorvelleUI::SettingsPageModel::Inputs {
                    .shell = d.shell,
                    .radar = self->radar_.get(),
                    .liveCall = self->liveCall_.get(),
                    .shareVisibility = ask(d.shareVisibility),
                    .hotkey = self->hotkey_.get(),
                    .micSettings = self->microphone_.get(),
                    .account = ask(d.account),
                    .google = ask(d.google),
                    .updateAvailable = ask(d.updateAvailable),
                    .transportStatus = d.transportStatus ? d.transportStatus() : std::string(),
                    .appVersion = d.appVersion,
                    .websiteHost = d.websiteHost,
                    .systemAudioPermission = d.systemAudioPermission,
                    .storageIsPersistent = d.storageIsPersistent,
                    .microphoneGranted = d.microphoneGranted,
                    .accessibilityGranted = d.accessibilityGranted,
                    .openURL = d.openURL,
                });
                self->pageModel_ = model.get();
                return model;
            },
            .onScreen =
                [weak] {
                    if (const auto self = weak.lock(); self && self->pageModel_) {
                        self->pageModel_->pageShown();
                    }
                },
        });
}

} // namespace CorvelleApp
