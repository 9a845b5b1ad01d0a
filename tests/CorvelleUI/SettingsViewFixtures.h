#pragma once

// What the settings page's view tests hand to QML: pages over a shell model whose flag store
// and defaults file live in memory and a scratch folder, whose writes the test can make fail,
// and whose saves run on a serial worker the test can wait for.
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include "CorvelleUI/Hub/AccountModel.h"
#include "CorvelleUI/Hub/HubShellModel.h"
#include "CorvelleUI/Settings/CallSettingsModels.h"
#include "CorvelleUI/Settings/GoogleConnectModel.h"
#include "CorvelleUI/Settings/HotkeySettingsModel.h"
#include "CorvelleUI/Settings/ShareVisibility.h"
#include "CorvelleUI/Settings/MicSettingsModel.h"
#include "CorvelleUI/Settings/SettingsPageModel.h"
#include "Store/MemoryModeStore.h"
#include "Support/SerialQueue.h"
#include "Support/UserDefaults.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "TestSupport/ScratchFolder.h"

#include "EventLoopQueue.h"

// Settings in memory, refusing every write while `failing`.
class RefusingSettings final : public Store::SettingsStore {
public:
    std::map<std::string, std::string> values;
    std::mutex mutex;
    std::atomic<bool> failing = false;

    std::optional<std::string> setting(const std::string& key) override
    {
        std::lock_guard lock(mutex);
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void setSetting(const std::string& value, const std::string& key) override
    {
        refuseIfAsked();
        std::lock_guard lock(mutex);
        values[key] = value;
    }
    void removeSetting(const std::string& key) override
    {
        refuseIfAsked();
        std::lock_guard lock(mutex);
        values.erase(key);
    }

private:
    void refuseIfAsked() const
    {
        if (failing) {
            throw std::runtime_error("database is locked");
        }
    }
};

// The memory store's flags, refusing every write while `failing`.
class RefusingFlags final : public Store::ModeStore {
public:
    Store::MemoryModeStore memory;
    std::atomic<bool> failing = false;

    void saveMode(const AppCore::Mode& mode) override { memory.saveMode(mode); }
    void deleteMode(const std::string& id) override { memory.deleteMode(id); }
    std::vector<AppCore::Mode> userModes() override { return memory.userModes(); }
    void setAppMapping(const std::string& bundleID, const std::string& modeID) override
    {
        memory.setAppMapping(bundleID, modeID);
    }
    void removeAppMapping(const std::string& bundleID) override { memory.removeAppMapping(bundleID); }
    std::map<std::string, std::string> appMappings() override { return memory.appMappings(); }
    bool isFlagSet(const std::string& key) override { return memory.isFlagSet(key); }
    void setFlag(const std::string& key) override { writeFlags({}, key); }
    void clearFlag(const std::string& key) override { writeFlags({ key }, std::nullopt); }
    void writeFlags(const std::vector<std::string>& clear, const std::optional<std::string>& set) override
    {
        if (failing) {
            throw std::runtime_error("database is locked");
        }
        memory.writeFlags(clear, set);
    }
    std::vector<std::string> setFlagKeys() override { return memory.setFlagKeys(); }
};

class SettingsFixtures : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool writesFail READ writesFail WRITE setWritesFail NOTIFY changed)
    Q_PROPERTY(QStringList flags READ flags NOTIFY changed)
    Q_PROPERTY(QString storedEmail READ storedEmail NOTIFY changed)
    Q_PROPERTY(int permissionReads MEMBER permissionReads_ NOTIFY changed)
    // The chord another client holds ("" for none), and what the page put into effect.
    Q_PROPERTY(QString takenChord MEMBER takenChord_ NOTIFY changed)
    Q_PROPERTY(QStringList applied MEMBER applied_ NOTIFY changed)
    // What the desktop grants, as the next page read asks it; the transport and storage of the
    // next page made.
    Q_PROPERTY(bool microphoneGranted MEMBER microphoneGranted_ NOTIFY changed)
    Q_PROPERTY(bool accessibilityGranted MEMBER accessibilityGranted_ NOTIFY changed)
    Q_PROPERTY(QString systemAudio MEMBER systemAudio_ NOTIFY changed)
    Q_PROPERTY(QString transport MEMBER transport_ NOTIFY changed)
    Q_PROPERTY(bool persistent MEMBER persistent_ NOTIFY changed)
    // The addresses the account page asked to open.
    Q_PROPERTY(QStringList opened MEMBER opened_ NOTIFY changed)
    // The stored microphone choice ("" for none).
    Q_PROPERTY(QString storedMicrophone READ storedMicrophone NOTIFY changed)
    // The account the next Google connect answers with ("" for a connect that does not
    // complete), and the connect and disconnect actions run so far.
    Q_PROPERTY(QString googleAnswer MEMBER googleAnswer_ NOTIFY changed)
    Q_PROPERTY(QStringList googleCalls MEMBER googleCalls_ NOTIFY changed)

public:
    // A settings page over a new shell model on `shellSection`, the hub's palette following
    // the desktop's `dark`; its version "2.4.1".
    Q_INVOKABLE QObject* makePage(const QString& settingsSection, bool dark)
    {
        flags_ = std::make_shared<RefusingFlags>();
        defaults_ = std::make_shared<Support::UserDefaults>(folder_.path() / "settings.json");
        defaults_->remove("zibbo.user.email");
        CorvelleUI::HubShellModel::Stores stores {
            CorvelleUI::HubAppearanceStore { flags_ },
            CorvelleUI::SpokenLanguageStore { flags_ },
            CorvelleUI::UserEmailStore { defaults_ },
        };
        auto shell = std::make_unique<CorvelleUI::HubShellModel>(
            CorvelleUI::HubSection::settings, std::move(stores), [dark] { return dark; }, saves_);
        if (const auto section = CorvelleUI::settingsSectionFromString(settingsSection.toStdString())) {
            shell->showSettingsSection(*section);
        }
        applied_.clear();
        takenChord_.clear();
        auto hotkey = std::make_unique<CorvelleUI::HotkeySettingsModel>(CorvelleUI::HotkeySettingsModel::Services {
            .flags = flags_,
            .writer = CorvelleUI::SettingsWriter(saves_),
            .onApplyTalk =
                [this](DictationCore::HoldKey key) {
                    applied_.append(QString::fromUtf8(DictationCore::toString(key).data()));
                    Q_EMIT changed();
                },
            .onApplyZibbo =
                [this](DictationCore::ZibboChord chord) {
                    const auto name = QString::fromUtf8(DictationCore::toString(chord).data());
                    applied_.append(name);
                    Q_EMIT changed();
                    return name != takenChord_;
                },
        });
        micSettings_ = std::make_shared<RefusingSettings>();
        devices_.clear();
        defaultDevice_.reset();
        everRead_ = true;
        auto mic = std::make_unique<CorvelleUI::MicSettingsModel>(CorvelleUI::MicSettingsModel::Services {
            .listDevices = [this] { return devices_; },
            .defaultDeviceName = [this] { return defaultDevice_; },
            .hasEverReadDevices = [this] { return everRead_; },
            .subscribe = [this](std::function<void()> handler) { deviceHandlers_.push_back(std::move(handler)); },
            .settings = micSettings_,
            .writer = CorvelleUI::SettingsWriter(saves_),
        });
        auto radar = std::make_unique<CorvelleUI::RadarSettingsModel>(flags_, CorvelleUI::SettingsWriter(saves_));
        auto live = std::make_unique<CorvelleUI::LiveCallSettingsModel>(flags_, CorvelleUI::SettingsWriter(saves_));
        auto share = std::make_unique<CorvelleUI::ShareVisibilityModel>(
            [flags = flags_](const char* key) { return flags->isFlagSet(key); },
            [flags = flags_](const char* key, bool on) { on ? flags->setFlag(key) : flags->clearFlag(key); },
            [](bool) { });
        auto page = std::make_unique<CorvelleUI::SettingsPageModel>(CorvelleUI::SettingsPageModel::Inputs {
            .shell = shell.get(),
            .radar = radar.get(),
            .liveCall = live.get(),
            .shareVisibility = share.get(),
            .hotkey = hotkey.get(),
            .micSettings = mic.get(),
            .transportStatus = transport_.toStdString(),
            .appVersion = "2.4.1",
            .systemAudioPermission =
                [this] {
                    ++permissionReads_;
                    return systemAudio_ == QStringLiteral("granted") ? CorvelleUI::SystemAudioPermission::granted
                        : systemAudio_ == QStringLiteral("denied")   ? CorvelleUI::SystemAudioPermission::denied
                                                                     : CorvelleUI::SystemAudioPermission::notYetRequested;
                },
            .storageIsPersistent = persistent_,
            .microphoneGranted = [this] { return microphoneGranted_; },
            .accessibilityGranted = [this] { return accessibilityGranted_; },
        });
        QQmlEngine::setObjectOwnership(shell.get(), QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(page.get(), QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(hotkey.get(), QQmlEngine::CppOwnership);
        hotkeys_.push_back(std::move(hotkey));
        QQmlEngine::setObjectOwnership(mic.get(), QQmlEngine::CppOwnership);
        mics_.push_back(std::move(mic));
        for (QObject* model : { static_cast<QObject*>(radar.get()), static_cast<QObject*>(live.get()),
                 static_cast<QObject*>(share.get()) }) {
            QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        }
        callModels_.push_back(std::move(radar));
        callModels_.push_back(std::move(live));
        callModels_.push_back(std::move(share));
        permissionReads_ = 1;
        shells_.push_back(std::move(shell));
        pages_.push_back(std::move(page));
        Q_EMIT changed();
        return pages_.back().get();
    }
    // A page on the account section over an account model signed in as `email` (signed out when
    // empty) whose sign-in answers "Invalid login credentials", and whose sign-out succeeds.
    Q_INVOKABLE QObject* makeAccountPage(const QString& email)
    {
        auto* page = qobject_cast<CorvelleUI::SettingsPageModel*>(makePage(QStringLiteral("account"), false));
        account_ = CorvelleUI::AccountModel::create(email.isEmpty() ? std::nullopt : std::optional(email.toStdString()),
            CorvelleUI::AccountModel::Actions {
                .signIn = [](const std::string&, const std::string&) {
                    return CorvelleUI::AccountAuthOutcome::failed("Invalid login credentials");
                },
                .createAccount = [](const std::string&, const std::string&) {
                    return CorvelleUI::AccountAuthOutcome::failed("Invalid login credentials");
                },
                .signOut = [] { },
                .recover = [](const std::string&) { return std::optional<std::string>(); },
                .validate = [] { return std::optional<std::string>(); },
                .googleSignIn = [] { return CorvelleUI::AccountAuthOutcome::failed("Google sign-in didn't complete."); },
            },
            accountExecutor_, accountQueue_);
        QQmlEngine::setObjectOwnership(account_.get(), QQmlEngine::CppOwnership);
        auto inputs = CorvelleUI::SettingsPageModel::Inputs {
            .shell = qobject_cast<CorvelleUI::HubShellModel*>(page->shell()),
            .account = account_.get(),
            .appVersion = "2.4.1",
            .websiteHost = "site.example",
            .openURL = [this](const std::string& address) {
                opened_.append(QString::fromStdString(address));
                Q_EMIT changed();
            },
        };
        auto accountPage = std::make_unique<CorvelleUI::SettingsPageModel>(std::move(inputs));
        QQmlEngine::setObjectOwnership(accountPage.get(), QQmlEngine::CppOwnership);
        pages_.push_back(std::move(accountPage));
        return pages_.back().get();
    }

    // A page on the Google section over a Google model connected as `email` (not connected when
    // empty), with the hub's palette following `dark`. Its actions answer at once with
    // `googleAnswer`; the answers wait on a queue of their own until `finishGoogle`, so the
    // page shows the connect or disconnect while it runs.
    Q_INVOKABLE QObject* makeGooglePage(const QString& email, bool dark)
    {
        auto* page = qobject_cast<CorvelleUI::SettingsPageModel*>(makePage(QStringLiteral("google"), dark));
        googleCalls_.clear();
        googleAnswer_.clear();
        google_ = CorvelleUI::GoogleConnectModel::create(
            email.isEmpty() ? std::nullopt : std::optional(email.toStdString()),
            [this](std::stop_token) {
                googleCalls_.append(QStringLiteral("connect"));
                return googleAnswer_.isEmpty()
                    ? CorvelleUI::GoogleConnectOutcome::failed()
                    : CorvelleUI::GoogleConnectOutcome::connected(googleAnswer_.toStdString());
            },
            [this](std::stop_token) { googleCalls_.append(QStringLiteral("disconnect")); },
            std::make_shared<Support::InlineExecutor>(), googleQueue_);
        QQmlEngine::setObjectOwnership(google_.get(), QQmlEngine::CppOwnership);
        googles_.push_back(google_);
        auto googlePage = std::make_unique<CorvelleUI::SettingsPageModel>(CorvelleUI::SettingsPageModel::Inputs {
            .shell = qobject_cast<CorvelleUI::HubShellModel*>(page->shell()),
            .google = google_.get(),
            .appVersion = "2.4.1",
        });
        QQmlEngine::setObjectOwnership(googlePage.get(), QQmlEngine::CppOwnership);
        pages_.push_back(std::move(googlePage));
        Q_EMIT changed();
        return pages_.back().get();
    }
    // Delivers the answers of the Google actions run so far.
    Q_INVOKABLE void finishGoogle()
    {
        googleQueue_->drain();
        Q_EMIT changed();
    }

    // Waits for every save handed to the worker so far and delivers their answers.
    Q_INVOKABLE void settle()
    {
        // A refused chord writes the old one back from its answer: two rounds.
        for (int round = 0; round < 3; ++round) {
            saves_->sync([] { });
            QCoreApplication::processEvents();
        }
        Q_EMIT changed();
    }
    // A folder where the defaults file goes: its writes fail until `unblockDefaults`.
    Q_INVOKABLE void blockDefaults()
    {
        std::filesystem::remove_all(folder_.path() / "settings.json");
        std::filesystem::create_directories(folder_.path() / "settings.json" / "blocked");
    }
    Q_INVOKABLE void unblockDefaults() { std::filesystem::remove_all(folder_.path() / "settings.json"); }

    // Sets a flag behind the models' backs, before a page reads it.
    Q_INVOKABLE void putFlag(const QString& key) { flags_->memory.setFlag(key.toStdString()); }

    // The device store's cache as the latest page's microphone model reads it: devices as
    // [uid, name] pairs, the default input's name ("" for none), whether a read finished.
    Q_INVOKABLE void setDevices(const QVariantList& devices, const QString& defaultName, bool everRead)
    {
        devices_.clear();
        for (const auto& pair : devices) {
            const auto parts = pair.toStringList();
            devices_.push_back({ parts.value(0).toStdString(), parts.value(1).toStdString() });
        }
        defaultDevice_ = defaultName.isEmpty() ? std::nullopt : std::optional<std::string>(defaultName.toStdString());
        everRead_ = everRead;
        for (const auto& handler : deviceHandlers_) {
            handler();
        }
    }
    QString storedMicrophone() const
    {
        if (!micSettings_) {
            return {};
        }
        return QString::fromStdString(micSettings_->setting("mic.preferred.uid").value_or(""));
    }

    bool writesFail() const { return flags_ && flags_->failing; }
    void setWritesFail(bool failing)
    {
        if (flags_) {
            flags_->failing = failing;
        }
        if (micSettings_) {
            micSettings_->failing = failing;
        }
        Q_EMIT changed();
    }
    QStringList flags() const
    {
        QStringList keys;
        if (flags_) {
            for (const auto& key : flags_->memory.setFlagKeys()) {
                keys.append(QString::fromStdString(key));
            }
        }
        return keys;
    }
    QString storedEmail() const
    {
        return defaults_ ? QString::fromStdString(defaults_->stringValue("zibbo.user.email").value_or("")) : QString();
    }

Q_SIGNALS:
    void changed();

private:
    TestSupport::ScratchFolder folder_;
    std::shared_ptr<Support::SerialQueue> saves_ = std::make_shared<Support::SerialQueue>("test.settings.saves");
    std::shared_ptr<RefusingFlags> flags_;
    std::shared_ptr<Support::UserDefaults> defaults_;
    int permissionReads_ = 0;
    QStringList opened_;
    std::shared_ptr<Support::ThreadPoolExecutor> accountExecutor_ = std::make_shared<Support::ThreadPoolExecutor>();
    std::shared_ptr<EventLoopQueue> accountQueue_ = std::make_shared<EventLoopQueue>();
    std::shared_ptr<CorvelleUI::AccountModel> account_;
    std::shared_ptr<Support::ManualMainQueue> googleQueue_ = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<CorvelleUI::GoogleConnectModel> google_;
    std::vector<std::shared_ptr<CorvelleUI::GoogleConnectModel>> googles_;
    QString googleAnswer_;
    QStringList googleCalls_;
    bool microphoneGranted_ = false;
    bool accessibilityGranted_ = false;
    QString systemAudio_ = QStringLiteral("notYetRequested");
    QString transport_ = QStringLiteral("mock");
    bool persistent_ = true;
    QString takenChord_;
    QStringList applied_;
    std::vector<std::unique_ptr<CorvelleUI::HotkeySettingsModel>> hotkeys_;
    std::shared_ptr<RefusingSettings> micSettings_;
    std::vector<AppCore::AudioInputDevice> devices_;
    std::optional<std::string> defaultDevice_;
    bool everRead_ = true;
    std::vector<std::function<void()>> deviceHandlers_;
    std::vector<std::unique_ptr<CorvelleUI::MicSettingsModel>> mics_;
    std::vector<std::unique_ptr<QObject>> callModels_;
    std::vector<std::unique_ptr<CorvelleUI::HubShellModel>> shells_;
    std::vector<std::unique_ptr<CorvelleUI::SettingsPageModel>> pages_;
};
