#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <qqmlintegration.h>

#include "CorvelleUI/Kit/SettingsWriter.h"
#include "Store/ModeStore.h"

namespace CorvelleUI {

// Call detection and the call applications muted for its offer to record, over the radar's
// flags ("radar.disabled", "radar.mute." + a bundle id), which the radar reads at each check from
// the same in-memory flags. A change is one grouped flag write on the settings writer, published
// once it committed; one that could not be saved keeps the old state and raises `saveFailed`
// until the next change is saved. Main thread only.
class RadarSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the call settings")
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY changed)
    // The muted applications in the radar's catalogue order, each a map of `displayName` and
    // `bundleIDs`.
    Q_PROPERTY(QVariantList mutedApps READ mutedAppList NOTIFY changed)
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY changed)
    Q_PROPERTY(QString saveFailedLine READ saveFailedLine CONSTANT)

public:
    RadarSettingsModel(std::shared_ptr<Store::ModeStore> flags, SettingsWriter writer, QObject* parent = nullptr);

    bool isEnabled() const;
    // Turning detection on clears "radar.disabled", off sets it.
    Q_INVOKABLE void setEnabled(bool enabled);
    // Clears the mute flag of every bundle id given, in one write.
    Q_INVOKABLE void unmuteBundleIDs(const QStringList& bundleIDs);

    QVariantList mutedAppList() const;
    bool saveFailed() const { return saveFailed_; }
    QString saveFailedLine() const { return QString::fromUtf8(settingsSaveFailedLine); }

Q_SIGNALS:
    void changed();

private:
    void write(std::vector<std::string> clear, std::optional<std::string> set);

    std::shared_ptr<Store::ModeStore> flags_;
    SettingsWriter writer_;
    bool saveFailed_ = false;
};

// Whether a recorded call is transcribed while it runs: on unless "calls.live.disabled" is set,
// which each call's start reads. Observers hear `willChange` before the write, while the old
// value still reads; `changed` once it committed. A change that could not be saved keeps the old
// value and raises `saveFailed`. Main thread only.
class LiveCallSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the call settings")
    Q_PROPERTY(bool isLiveEnabled READ isLiveEnabled WRITE setLiveEnabled NOTIFY changed)
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY changed)
    Q_PROPERTY(QString saveFailedLine READ saveFailedLine CONSTANT)

public:
    static constexpr const char* disabledKey = "calls.live.disabled";

    LiveCallSettingsModel(std::shared_ptr<Store::ModeStore> flags, SettingsWriter writer, QObject* parent = nullptr);

    bool isLiveEnabled() const;
    // Writes even when the value is the current one.
    void setLiveEnabled(bool enabled);
    bool saveFailed() const { return saveFailed_; }
    QString saveFailedLine() const { return QString::fromUtf8(settingsSaveFailedLine); }

Q_SIGNALS:
    void willChange();
    void changed();

private:
    std::shared_ptr<Store::ModeStore> flags_;
    SettingsWriter writer_;
    bool saveFailed_ = false;
};

} // namespace CorvelleUI
