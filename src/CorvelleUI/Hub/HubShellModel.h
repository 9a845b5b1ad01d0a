#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

#include "CorvelleUI/Hub/HubAppearanceStore.h"
#include "CorvelleUI/Kit/HubPalette.h"
#include "CorvelleUI/Hub/HubShell.h"
#include "CorvelleUI/Hub/SpokenLanguage.h"
#include "CorvelleUI/Kit/SettingsWriter.h"
#include "CorvelleUI/Settings/UserEmailStore.h"

namespace Support {
class SerialQueue;
}

namespace CorvelleUI {

// The sections the settings page opens on, in its order.
enum class SettingsSection { account, google, general, hotkeys, microphone, calls, privacy, about };
std::string_view toString(SettingsSection section);
std::optional<SettingsSection> settingsSectionFromString(std::string_view raw);

// The hub window's state, made once at launch and kept: the section on show, the open channel,
// the appearance and spoken language with their stores, the user's e-mail and the settings
// page's section. The stores are read once, here; the setters publish at once and hand the save
// to `saves`, one serial worker that writes in call order, so the UI thread never waits on the
// database. A choice whose save failed is published back to the last one saved, and its card's
// failure flag stays up until its next save commits; the e-mail keeps the text as typed (the
// field is not rewritten under the user's fingers) while the stored address stays the old one. `palette` is the night palette for the night choice, or for the automatic one while
// `systemIsDark` says so; the application calls `systemDarkChanged` when the desktop's setting
// changes. Direct writes of the properties publish without saving. Main thread only.
class HubShellModel : public QObject, public HubShell {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the hub's shell model")
    Q_PROPERTY(QString section READ sectionText WRITE setSectionText NOTIFY sectionChanged)
    Q_PROPERTY(CorvelleUI::HubPalette palette READ palette NOTIFY paletteChanged)
    Q_PROPERTY(QString appearance READ appearanceText WRITE setAppearanceText NOTIFY appearanceChanged)
    Q_PROPERTY(QString spokenLanguage READ spokenLanguageText NOTIFY spokenLanguageChanged)
    Q_PROPERTY(QString userEmail READ userEmail WRITE writeUserEmail NOTIFY userEmailChanged)
    Q_PROPERTY(QString settingsSection READ settingsSectionText NOTIFY settingsSectionChanged)
    // Empty while no channel is open.
    Q_PROPERTY(QString selectedChannelID READ selectedChannelText NOTIFY selectedChannelIDChanged)
    // The sidebar's rows (HubSidebarModel), made with the model.
    Q_PROPERTY(QObject* sidebar READ sidebar CONSTANT)
    // Whether the latest change of each general choice could not be saved (the card shows
    // `saveFailedLine` until its next successful change).
    Q_PROPERTY(bool appearanceSaveFailed READ appearanceSaveFailed NOTIFY saveFailuresChanged)
    Q_PROPERTY(bool spokenLanguageSaveFailed READ spokenLanguageSaveFailed NOTIFY saveFailuresChanged)
    Q_PROPERTY(bool userEmailSaveFailed READ userEmailSaveFailed NOTIFY saveFailuresChanged)
    Q_PROPERTY(QString saveFailedLine READ saveFailedLine CONSTANT)

public:
    struct Stores {
        std::optional<HubAppearanceStore> appearance;
        std::optional<SpokenLanguageStore> spokenLanguage;
        std::optional<UserEmailStore> email;
    };

    // `saves` runs every store write; without one (tests of the published values) nothing is saved.
    HubShellModel(HubSection section, Stores stores, std::function<bool()> systemIsDark,
        std::shared_ptr<Support::SerialQueue> saves, QObject* parent = nullptr);
    ~HubShellModel() override;

    // HubShell
    HubSection section() const override { return section_; }
    void navigate(HubSection section) override;
    HubAppearance appearance() const override { return appearance_; }
    Support::Subscription observeAppearance(std::function<void(HubAppearance)> changed) override;

    // Reads `systemIsDark` each time.
    HubPalette palette() const;
    SpokenLanguage spokenLanguage() const { return spokenLanguage_; }
    const std::optional<std::string>& selectedChannelID() const { return selectedChannelID_; }
    SettingsSection settingsSection() const { return settingsSection_; }

    void selectChannel(const std::string& id);
    Q_INVOKABLE void clearChannelSelection();
    void setAppearance(HubAppearance appearance);
    void setSpokenLanguage(SpokenLanguage language);
    // Every request is signalled (`settingsSectionRequested`), also of the section already held,
    // so the settings page shows it again after a section was chosen in its list.
    void showSettingsSection(SettingsSection section);
    // Publishes the text as typed; the store keeps it without surrounding spaces and tabs.
    Q_INVOKABLE void setUserEmail(const QString& address);
    // The desktop's dark setting changed: the palette is read again.
    void systemDarkChanged();

    // QML's forms of the operations, by raw value; an unknown value changes nothing.
    Q_INVOKABLE void navigate(const QString& section);
    Q_INVOKABLE void selectChannel(const QString& id);
    Q_INVOKABLE void setAppearance(const QString& appearance);
    Q_INVOKABLE void setSpokenLanguage(const QString& language);
    Q_INVOKABLE void showSettingsSection(const QString& section);

    QString sectionText() const;
    void setSectionText(const QString& section);
    QString appearanceText() const;
    void setAppearanceText(const QString& appearance);
    QString spokenLanguageText() const;
    QString userEmail() const { return userEmail_; }
    void writeUserEmail(const QString& address);
    QString settingsSectionText() const;
    QString selectedChannelText() const;
    QObject* sidebar() const { return sidebar_; }
    bool appearanceSaveFailed() const { return appearanceSaveFailed_; }
    bool spokenLanguageSaveFailed() const { return spokenLanguageSaveFailed_; }
    bool userEmailSaveFailed() const { return userEmailSaveFailed_; }
    QString saveFailedLine() const { return QString::fromUtf8(settingsSaveFailedLine); }

Q_SIGNALS:
    void sectionChanged();
    void paletteChanged();
    void appearanceChanged();
    void spokenLanguageChanged();
    void userEmailChanged();
    void settingsSectionChanged();
    void settingsSectionRequested();
    void saveFailuresChanged();
    void selectedChannelIDChanged();

private:
    void publishAppearance(HubAppearance appearance);
    void publishChannel(std::optional<std::string> id);
    // `write` on the serial worker; `done(committed)` back on the UI thread.
    void save(std::function<bool()> write, std::function<void(bool)> done);
    void setSaveFailed(bool HubShellModel::*flag, bool failed);

    Stores stores_;
    std::function<bool()> systemIsDark_;
    std::shared_ptr<Support::SerialQueue> saves_;
    SettingsWriter writer_;
    HubSection section_;
    HubAppearance appearance_ = HubAppearance::automatic;
    SpokenLanguage spokenLanguage_ = SpokenLanguage::automatic;
    QString userEmail_;
    SettingsSection settingsSection_ = SettingsSection::general;
    std::optional<std::string> selectedChannelID_;
    QObject* sidebar_ = nullptr;
    // The choices as last saved, and the count of each one's saves, so that only the failure
    // of the latest request publishes the saved choice back.
    HubAppearance savedAppearance_ = HubAppearance::automatic;
    SpokenLanguage savedSpokenLanguage_ = SpokenLanguage::automatic;
    std::uint64_t appearanceSaves_ = 0;
    std::uint64_t spokenLanguageSaves_ = 0;
    bool appearanceSaveFailed_ = false;
    bool spokenLanguageSaveFailed_ = false;
    bool userEmailSaveFailed_ = false;
};

} // namespace CorvelleUI
