#include "CorvelleUI/Hub/HubShellModel.h"

#include <array>
#include <utility>

#include "CorvelleUI/Hub/HubSidebarModel.h"
#include "Support/SerialQueue.h"

namespace CorvelleUI {
namespace {

constexpr std::array<std::string_view, 8> settingsSections { "account", "google", "general", "hotkeys", "microphone",
    "calls", "privacy", "about" };

} // namespace

std::string_view toString(SettingsSection section)
{
    return settingsSections.at(static_cast<std::size_t>(section));
}

std::optional<SettingsSection> settingsSectionFromString(std::string_view raw)
{
    for (std::size_t index = 0; index < settingsSections.size(); ++index) {
        if (settingsSections.at(index) == raw) {
            return static_cast<SettingsSection>(index);
        }
    }
    return std::nullopt;
}

HubShellModel::HubShellModel(HubSection section, Stores stores, std::function<bool()> systemIsDark,
    std::shared_ptr<Support::SerialQueue> saves, QObject* parent)
    : QObject(parent)
    , stores_(std::move(stores))
    , systemIsDark_(std::move(systemIsDark))
    , saves_(std::move(saves))
    , writer_(saves_)
    , section_(section)
{
    if (stores_.appearance) {
        appearance_ = stores_.appearance->load();
    }
    if (stores_.spokenLanguage) {
        spokenLanguage_ = stores_.spokenLanguage->load();
    }
    savedAppearance_ = appearance_;
    savedSpokenLanguage_ = spokenLanguage_;
    if (stores_.email) {
        // As stored, untrimmed: the field shows what the user typed last.
        userEmail_ = QString::fromStdString(stores_.email->stored());
    }
    sidebar_ = new HubSidebarModel(*this, this);
}

HubShellModel::~HubShellModel() = default;

void HubShellModel::navigate(HubSection section)
{
    publishChannel(std::nullopt);
    if (section != section_) {
        section_ = section;
        Q_EMIT sectionChanged();
    }
}

Support::Subscription HubShellModel::observeAppearance(std::function<void(HubAppearance)> changed)
{
    changed(appearance_);
    auto connection = connect(this, &HubShellModel::appearanceChanged, this,
        [this, changed = std::move(changed)] { changed(appearance_); });
    return Support::Subscription([connection] { QObject::disconnect(connection); });
}

HubPalette HubShellModel::palette() const
{
    const bool dark = systemIsDark_ ? systemIsDark_() : false;
    const auto choice = appearance_ == HubAppearance::day ? HubPalette::Choice::day
        : appearance_ == HubAppearance::night             ? HubPalette::Choice::night
                                                          : HubPalette::Choice::automatic;
    return HubPalette::selected(choice, dark);
}

void HubShellModel::selectChannel(const std::string& id)
{
    publishChannel(id);
}

void HubShellModel::clearChannelSelection()
{
    publishChannel(std::nullopt);
}

void HubShellModel::setAppearance(HubAppearance appearance)
{
    publishAppearance(appearance);
    if (!stores_.appearance) {
        return;
    }
    const auto request = ++appearanceSaves_;
    save([store = *stores_.appearance, appearance] { return store.save(appearance); },
        [this, appearance, request](bool committed) {
            if (committed) {
                savedAppearance_ = appearance;
            } else if (request == appearanceSaves_) {
                publishAppearance(savedAppearance_);
            }
            setSaveFailed(&HubShellModel::appearanceSaveFailed_, !committed);
        });
}

void HubShellModel::setSpokenLanguage(SpokenLanguage language)
{
    auto publish = [this](SpokenLanguage value) {
        if (value != spokenLanguage_) {
            spokenLanguage_ = value;
            Q_EMIT spokenLanguageChanged();
        }
    };
    publish(language);
    if (!stores_.spokenLanguage) {
        return;
    }
    const auto request = ++spokenLanguageSaves_;
    save([store = *stores_.spokenLanguage, language] { return store.save(language); },
        [this, publish, language, request](bool committed) {
            if (committed) {
                savedSpokenLanguage_ = language;
            } else if (request == spokenLanguageSaves_) {
                publish(savedSpokenLanguage_);
            }
            setSaveFailed(&HubShellModel::spokenLanguageSaveFailed_, !committed);
        });
}

void HubShellModel::showSettingsSection(SettingsSection section)
{
    if (section != settingsSection_) {
        settingsSection_ = section;
        Q_EMIT settingsSectionChanged();
    }
    Q_EMIT settingsSectionRequested();
}

void HubShellModel::setUserEmail(const QString& address)
{
    writeUserEmail(address);
    if (stores_.email) {
        save([store = *stores_.email, text = address.toStdString()] { return store.write(text); },
            [this](bool committed) { setSaveFailed(&HubShellModel::userEmailSaveFailed_, !committed); });
    }
}

void HubShellModel::systemDarkChanged()
{
    if (appearance_ == HubAppearance::automatic) {
        Q_EMIT paletteChanged();
    }
}

void HubShellModel::navigate(const QString& section)
{
    if (const auto parsed = hubSectionFromString(section.toStdString())) {
        navigate(*parsed);
    }
}

void HubShellModel::selectChannel(const QString& id)
{
    selectChannel(id.toStdString());
}

void HubShellModel::setAppearance(const QString& appearance)
{
    if (const auto parsed = hubAppearanceFromString(appearance.toStdString())) {
        setAppearance(*parsed);
    }
}

void HubShellModel::setSpokenLanguage(const QString& language)
{
    if (const auto parsed = spokenLanguageFromString(language.toStdString())) {
        setSpokenLanguage(*parsed);
    }
}

void HubShellModel::showSettingsSection(const QString& section)
{
    if (const auto parsed = settingsSectionFromString(section.toStdString())) {
        showSettingsSection(*parsed);
    }
}

QString HubShellModel::sectionText() const
{
    return QString::fromUtf8(CorvelleUI::toString(section_).data());
}

void HubShellModel::setSectionText(const QString& section)
{
    const auto parsed = hubSectionFromString(section.toStdString());
    if (parsed && *parsed != section_) {
        section_ = *parsed;
        Q_EMIT sectionChanged();
    }
}

QString HubShellModel::appearanceText() const
{
    return QString::fromUtf8(CorvelleUI::toString(appearance_).data());
}

void HubShellModel::setAppearanceText(const QString& appearance)
{
    if (const auto parsed = hubAppearanceFromString(appearance.toStdString())) {
        publishAppearance(*parsed);
    }
}

QString HubShellModel::spokenLanguageText() const
{
    return QString::fromUtf8(CorvelleUI::toString(spokenLanguage_).data());
}

void HubShellModel::writeUserEmail(const QString& address)
{
    if (address != userEmail_) {
        userEmail_ = address;
        Q_EMIT userEmailChanged();
    }
}

QString HubShellModel::settingsSectionText() const
{
    return QString::fromUtf8(CorvelleUI::toString(settingsSection_).data());
}

QString HubShellModel::selectedChannelText() const
{
    return selectedChannelID_ ? QString::fromStdString(*selectedChannelID_) : QString();
}

void HubShellModel::publishAppearance(HubAppearance appearance)
{
    if (appearance == appearance_) {
        return;
    }
    appearance_ = appearance;
    Q_EMIT appearanceChanged();
    Q_EMIT paletteChanged();
}

void HubShellModel::publishChannel(std::optional<std::string> id)
{
    if (id == selectedChannelID_) {
        return;
    }
    selectedChannelID_ = std::move(id);
    Q_EMIT selectedChannelIDChanged();
}

void HubShellModel::save(std::function<bool()> write, std::function<void(bool)> done)
{
    writer_.write(this, std::move(write), std::move(done));
}

void HubShellModel::setSaveFailed(bool HubShellModel::*flag, bool failed)
{
    if (this->*flag != failed) {
        this->*flag = failed;
        Q_EMIT saveFailuresChanged();
    }
}

} // namespace CorvelleUI
