#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <qqmlintegration.h>

#include "AppCore/AudioInputDevice.h"
#include "CorvelleUI/Kit/SettingsWriter.h"
#include "Store/SettingsStore.h"

namespace CorvelleUI {

// The microphone dictation and calls listen to: a device of the audio-device store's list, or
// the system default, stored as the setting "mic.preferred.uid" (removed for the system default,
// never stored as "system-default"). Both captures read that setting at each start, so the next
// take binds the choice. The device list, the default input's name and whether the devices were
// read once come from the device store's cache; its change handler calls `refresh`. The saved
// choice is read once, at launch, and kept here; a change is written on the settings writer and
// shown once it committed; one that could not be saved keeps the old choice and raises
// `saveFailed` until the next choice is saved. Main thread only.
class MicSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the microphone settings")
    // The picker's entries, each a map of `tag`, `title` and `isConnected`.
    Q_PROPERTY(QVariantList micRows READ micRowList NOTIFY changed)
    Q_PROPERTY(QString selectedTag READ selectedTagText NOTIFY changed)
    // Empty while there is none.
    Q_PROPERTY(QString statusLine READ statusLineText NOTIFY changed)
    Q_PROPERTY(bool showsNoMicrophoneWarning READ showsNoMicrophoneWarning NOTIFY changed)
    Q_PROPERTY(QString warningText READ warningText CONSTANT)
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY changed)
    Q_PROPERTY(QString saveFailedLine READ saveFailedLine CONSTANT)

public:
    static constexpr const char* preferenceKey = "mic.preferred.uid";
    static constexpr const char* systemDefaultTag = "system-default";
    static constexpr const char* systemDefaultTitle = "System default";
    static constexpr const char* disconnectedTitle = "Saved microphone (disconnected)";
    static constexpr const char* warning = "No microphone connected — dictation and calls can't hear you.";

    struct Row {
        std::string tag;
        std::string title;
        bool isConnected = true;
        bool operator==(const Row&) const = default;
    };

    struct Services {
        std::function<std::vector<AppCore::AudioInputDevice>()> listDevices;
        std::function<std::optional<std::string>()> defaultDeviceName;
        std::function<bool()> hasEverReadDevices;
        // Adds a handler the device store calls on the UI thread after each change.
        std::function<void(std::function<void()> onChange)> subscribe;
        // Where the choice is stored; written only through `writer`.
        std::shared_ptr<Store::SettingsStore> settings;
        SettingsWriter writer;
    };

    // Reads the saved choice once on the writer's worker (a failed read is no choice; "System
    // default" until it is read) and subscribes to the devices.
    explicit MicSettingsModel(Services services, QObject* parent = nullptr);

    // The entries for `devices` and the saved identifier: "System default", each device, and the
    // saved one while no listed device has it.
    static std::vector<Row> micRows(
        const std::vector<AppCore::AudioInputDevice>& devices, const std::optional<std::string>& preferred);

    const std::optional<std::string>& preferredUID() const { return preferred_; }
    std::string selectedTag() const;
    std::optional<std::string> statusLine() const;
    bool showsNoMicrophoneWarning() const;

    // Stores the entry's tag ("system-default" removes the setting).
    Q_INVOKABLE void setSelectedTag(const QString& tag);
    // The devices changed: every value is read again.
    Q_INVOKABLE void refresh();

    QVariantList micRowList() const;
    QString selectedTagText() const { return QString::fromStdString(selectedTag()); }
    QString statusLineText() const;
    QString warningText() const { return QString::fromUtf8(warning); }
    bool saveFailed() const { return saveFailed_; }
    QString saveFailedLine() const { return QString::fromUtf8(settingsSaveFailedLine); }

Q_SIGNALS:
    void changed();

private:
    std::vector<AppCore::AudioInputDevice> devices() const;

    Services services_;
    std::optional<std::string> preferred_;
    bool saveFailed_ = false;
};

} // namespace CorvelleUI
