#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <qqmlintegration.h>

#include "CorvelleUI/Hub/HubShellModel.h"

namespace CorvelleUI {

// The state of the system-audio permission the privacy section shows.
enum class SystemAudioPermission { granted, denied, notYetRequested };
std::string_view toString(SystemAudioPermission permission);

// The settings page's inputs and its one piece of state, the section on show. The page is kept
// while the hub window lives; so that it behaves as one built anew at each show, its section
// returns to the shell's `settingsSection` each time it comes on screen (`pageShown`) and at
// every request for a section (also of the one the shell already holds), and the system-audio
// permission is asked again each time it comes on screen. Choosing an entry of the section list
// (`chooseSection`) sets only the page's section. The models are the application's, owned
// elsewhere and kept alive while the page lives; a model the program has none of is null, and
// its section shows what the program offers without it. Main thread only.
class SettingsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the settings page's model")
    Q_PROPERTY(QObject* shell READ shell CONSTANT)
    Q_PROPERTY(QObject* radar READ radar CONSTANT)
    Q_PROPERTY(QObject* liveCall READ liveCall CONSTANT)
    Q_PROPERTY(QObject* shareVisibility READ shareVisibility CONSTANT)
    Q_PROPERTY(QObject* hotkey READ hotkey CONSTANT)
    Q_PROPERTY(QObject* micSettings READ micSettings CONSTANT)
    Q_PROPERTY(QObject* account READ account CONSTANT)
    Q_PROPERTY(QObject* google READ google CONSTANT)
    Q_PROPERTY(QObject* updateAvailable READ updateAvailable CONSTANT)
    Q_PROPERTY(QString transportStatus READ transportStatus CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    // The product site's host ("Opens " + it, and its account page).
    Q_PROPERTY(QString websiteHost READ websiteHost CONSTANT)
    // "granted", "denied" or "notYetRequested", read again each time the page comes on screen.
    Q_PROPERTY(QString systemAudioPermission READ systemAudioPermissionText NOTIFY systemAudioPermissionChanged)
    Q_PROPERTY(bool storageIsPersistent READ storageIsPersistent CONSTANT)
    // The desktop's answers, asked again each time the page comes on screen or a section is
    // chosen in its list.
    Q_PROPERTY(bool microphoneGranted READ microphoneGranted NOTIFY systemAudioPermissionChanged)
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY systemAudioPermissionChanged)
    // The section on show, by raw value ("general", "microphone", …).
    Q_PROPERTY(QString section READ sectionText NOTIFY sectionChanged)
    // The section list's entries in order, each a map of `section`, `title` and `symbol`.
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    // The spoken-language menu's options in order, each a map of `value` and `label`.
    Q_PROPERTY(QVariantList spokenLanguages READ spokenLanguages CONSTANT)
    // The appearance choice's options in order, each a map of `value` and `label`.
    Q_PROPERTY(QVariantList appearances READ appearances CONSTANT)

public:
    struct Inputs {
        HubShellModel* shell = nullptr;
        QObject* radar = nullptr;
        QObject* liveCall = nullptr;
        QObject* shareVisibility = nullptr;
        QObject* hotkey = nullptr;
        QObject* micSettings = nullptr;
        QObject* account = nullptr;
        QObject* google = nullptr;
        QObject* updateAvailable = nullptr;
        std::string transportStatus;
        std::string appVersion;
        std::string websiteHost;
        // Asked each time the page comes on screen; none reads as not yet requested.
        std::function<SystemAudioPermission()> systemAudioPermission;
        bool storageIsPersistent = true;
        // Never block: they read what the permissions measured last. None reads as not granted.
        std::function<bool()> microphoneGranted;
        std::function<bool()> accessibilityGranted;
        // Opens a web address (the account section's links).
        std::function<void(const std::string& address)> openURL;
    };

    // Starts on the shell's `settingsSection` with the permission read once.
    explicit SettingsPageModel(Inputs inputs, QObject* parent = nullptr);

    SettingsSection section() const { return section_; }
    SystemAudioPermission systemAudioPermission() const { return systemAudioPermission_; }

    // The page came on screen: back to the shell's section, the permission read again.
    Q_INVOKABLE void pageShown();
    // An entry of the section list was chosen; an unknown raw value changes nothing.
    Q_INVOKABLE void chooseSection(const QString& section);
    Q_INVOKABLE void openURL(const QString& address) const;

    QObject* shell() const { return shell_; }
    QObject* radar() const { return inputs_.radar; }
    QObject* liveCall() const { return inputs_.liveCall; }
    QObject* shareVisibility() const { return inputs_.shareVisibility; }
    QObject* hotkey() const { return inputs_.hotkey; }
    QObject* micSettings() const { return inputs_.micSettings; }
    QObject* account() const { return inputs_.account; }
    QObject* google() const { return inputs_.google; }
    QObject* updateAvailable() const { return inputs_.updateAvailable; }
    QString transportStatus() const { return QString::fromStdString(inputs_.transportStatus); }
    QString appVersion() const { return QString::fromStdString(inputs_.appVersion); }
    QString websiteHost() const { return QString::fromStdString(inputs_.websiteHost); }
    QString systemAudioPermissionText() const;
    bool storageIsPersistent() const { return inputs_.storageIsPersistent; }
    bool microphoneGranted() const { return microphoneGranted_; }
    bool accessibilityGranted() const { return accessibilityGranted_; }
    QString sectionText() const;
    static QVariantList sections();
    static QVariantList spokenLanguages();
    static QVariantList appearances();

Q_SIGNALS:
    void sectionChanged();
    void systemAudioPermissionChanged();

private:
    void show(SettingsSection section);
    void readSystemAudioPermission();
    // Back to the section the shell holds.
    void followShell();

    Inputs inputs_;
    QPointer<HubShellModel> shell_;
    SettingsSection section_ = SettingsSection::general;
    SystemAudioPermission systemAudioPermission_ = SystemAudioPermission::notYetRequested;
    bool microphoneGranted_ = false;
    bool accessibilityGranted_ = false;
};

} // namespace CorvelleUI
