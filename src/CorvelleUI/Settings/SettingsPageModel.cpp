#include "CorvelleUI/Settings/SettingsPageModel.h"

#include <array>
#include <utility>

#include <QVariantMap>

namespace CorvelleUI {
namespace {

struct SettingsPageEntry {
    SettingsSection section;
    const char* title;
    const char* symbol;
};

constexpr std::array<SettingsPageEntry, 8> settingsPageEntries { {
    { SettingsSection::account, "Account", "person.crop.circle" },
    { SettingsSection::google, "Google", "globe" },
    { SettingsSection::general, "General", "slider.horizontal.3" },
    { SettingsSection::hotkeys, "Hotkeys", "command" },
    { SettingsSection::microphone, "Microphone", "mic" },
    { SettingsSection::calls, "Calls", "phone" },
    { SettingsSection::privacy, "Privacy", "hand.raised" },
    { SettingsSection::about, "About", "info.circle" },
} };

QString settingsPageText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::string_view toString(SystemAudioPermission permission)
{
    switch (permission) {
    case SystemAudioPermission::granted:
        return "granted";
    case SystemAudioPermission::denied:
        return "denied";
    case SystemAudioPermission::notYetRequested:
        break;
    }
    return "notYetRequested";
}

SettingsPageModel::SettingsPageModel(Inputs inputs, QObject* parent)
    : QObject(parent)
    , inputs_(std::move(inputs))
    , shell_(inputs_.shell)
{
    if (shell_) {
        section_ = shell_->settingsSection();
        // A change of the shell's section, and every request for one (also of the section it
        // already holds), shows that section.
        connect(shell_, &HubShellModel::settingsSectionChanged, this, &SettingsPageModel::followShell);
        connect(shell_, &HubShellModel::settingsSectionRequested, this, &SettingsPageModel::followShell);
    }
    readSystemAudioPermission();
}

void SettingsPageModel::pageShown()
{
    followShell();
    readSystemAudioPermission();
}

void SettingsPageModel::chooseSection(const QString& section)
{
    if (const auto parsed = settingsSectionFromString(section.toStdString())) {
        show(*parsed);
        readSystemAudioPermission();
    }
}

void SettingsPageModel::openURL(const QString& address) const
{
    if (inputs_.openURL) {
        inputs_.openURL(address.toStdString());
    }
}

QString SettingsPageModel::systemAudioPermissionText() const
{
    return settingsPageText(toString(systemAudioPermission_));
}

QString SettingsPageModel::sectionText() const
{
    return settingsPageText(toString(section_));
}

QVariantList SettingsPageModel::sections()
{
    QVariantList entries;
    for (const auto& entry : settingsPageEntries) {
        entries.append(QVariantMap {
            { QStringLiteral("section"), settingsPageText(toString(entry.section)) },
            { QStringLiteral("title"), QString::fromUtf8(entry.title) },
            { QStringLiteral("symbol"), QString::fromUtf8(entry.symbol) },
        });
    }
    return entries;
}

QVariantList SettingsPageModel::spokenLanguages()
{
    QVariantList options;
    for (const SpokenLanguage language : allSpokenLanguages) {
        options.append(QVariantMap {
            { QStringLiteral("value"), settingsPageText(toString(language)) },
            { QStringLiteral("label"), settingsPageText(displayName(language)) },
        });
    }
    return options;
}

QVariantList SettingsPageModel::appearances()
{
    QVariantList options;
    const std::array<std::pair<HubAppearance, const char*>, 3> choices { {
        { HubAppearance::automatic, "Auto" },
        { HubAppearance::day, "Day" },
        { HubAppearance::night, "Night" },
    } };
    for (const auto& [appearance, label] : choices) {
        options.append(QVariantMap {
            { QStringLiteral("value"), settingsPageText(toString(appearance)) },
            { QStringLiteral("label"), QString::fromUtf8(label) },
        });
    }
    return options;
}

void SettingsPageModel::show(SettingsSection section)
{
    if (section != section_) {
        section_ = section;
        Q_EMIT sectionChanged();
    }
}

void SettingsPageModel::readSystemAudioPermission()
{
    const auto permission
        = inputs_.systemAudioPermission ? inputs_.systemAudioPermission() : SystemAudioPermission::notYetRequested;
    const bool microphone = inputs_.microphoneGranted && inputs_.microphoneGranted();
    const bool accessibility = inputs_.accessibilityGranted && inputs_.accessibilityGranted();
    if (permission != systemAudioPermission_ || microphone != microphoneGranted_
        || accessibility != accessibilityGranted_) {
        systemAudioPermission_ = permission;
        microphoneGranted_ = microphone;
        accessibilityGranted_ = accessibility;
        Q_EMIT systemAudioPermissionChanged();
    }
}

void SettingsPageModel::followShell()
{
    if (shell_) {
        show(shell_->settingsSection());
    }
}

} // namespace CorvelleUI
