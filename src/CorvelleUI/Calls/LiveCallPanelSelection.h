#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Calls/CallRibbonState.h"
#include "CorvelleUI/Channels/ChannelShareTarget.h"

namespace CorvelleUI {

// The live-call panel's tabs.
enum class LiveCallTab { notes, mynotes, ask };
std::string_view toString(LiveCallTab tab);
std::optional<LiveCallTab> liveCallTabFromString(std::string_view raw);

// The state of one running call that the application and the live-call views share: the
// recording clock, the pause, the tab, the lens, the channel meeting's ribbon or the channels to
// share into, and the two quality flags. Every write announces
// a change, also when the value stays the same, so that the views redraw. No logic of its own.
// Main thread only; a new one is made for each call's panel.
class LiveCallPanelSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the live-call panel's owner")
    Q_PROPERTY(QString tab READ tabText WRITE setTabText NOTIFY changed)
    Q_PROPERTY(int recordingSeconds READ recordingSecondsValue NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString lensID READ lensIDText NOTIFY changed)
    Q_PROPERTY(int shareRenderTick READ shareRenderTick NOTIFY changed)
    Q_PROPERTY(bool audioWatchdogFired READ audioWatchdogFired NOTIFY changed)
    Q_PROPERTY(bool liveCoverageBelowFloor READ liveCoverageBelowFloor NOTIFY changed)
    Q_PROPERTY(bool hasRibbon READ hasRibbon NOTIFY changed)
    // An empty ribbon while `hasRibbon` is false.
    Q_PROPERTY(CorvelleUI::CallRibbonState ribbon READ ribbonValue NOTIFY changed)
    // Each a map of `channelID`, `title` ("#<name>") and `types`, each type a map of `id`,
    // `typeID` (empty for none), `hasTypeID` and `title` (the emoji, a space and the name).
    Q_PROPERTY(QVariantList adHocShareTargets READ adHocShareTargetList NOTIFY changed)

public:
    explicit LiveCallPanelSelection(QObject* parent = nullptr);

    LiveCallTab tab() const { return tab_; }
    void setTab(LiveCallTab tab);
    long long recordingSeconds() const { return recordingSeconds_; }
    void setRecordingSeconds(long long seconds);
    bool paused() const { return paused_; }
    void setPaused(bool paused);
    const std::optional<std::string>& lensID() const { return lensID_; }
    Q_INVOKABLE void setLensID(const QString& id);
    void setLensID(std::optional<std::string> id);
    int shareRenderTick() const { return shareRenderTick_; }
    Q_INVOKABLE void bumpShareRenderTick();
    bool audioWatchdogFired() const { return audioWatchdogFired_; }
    void setAudioWatchdogFired(bool fired);
    bool liveCoverageBelowFloor() const { return liveCoverageBelowFloor_; }
    void setLiveCoverageBelowFloor(bool below);
    const std::optional<CallRibbonState>& ribbon() const { return ribbon_; }
    void setRibbon(std::optional<CallRibbonState> ribbon);
    const std::vector<ChannelShareTarget>& adHocShareTargets() const { return adHocShareTargets_; }
    void setAdHocShareTargets(std::vector<ChannelShareTarget> targets);
    bool hasRibbon() const { return ribbon_.has_value(); }

Q_SIGNALS:
    void changed();

private:
    QString tabText() const;
    void setTabText(const QString& raw);
    int recordingSecondsValue() const;
    QString lensIDText() const;
    CallRibbonState ribbonValue() const { return ribbon_.value_or(CallRibbonState {}); }
    QVariantList adHocShareTargetList() const;

    LiveCallTab tab_ = LiveCallTab::notes;
    long long recordingSeconds_ = 0;
    bool paused_ = false;
    std::optional<std::string> lensID_;
    int shareRenderTick_ = 0;
    bool audioWatchdogFired_ = false;
    bool liveCoverageBelowFloor_ = false;
    std::optional<CallRibbonState> ribbon_;
    std::vector<ChannelShareTarget> adHocShareTargets_;
};

// The collapsed chip's texts: "REC 1:05" or "PAUSED", and its spoken label.
class CollapsedChipText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal chipWidth READ chipWidth CONSTANT)
    Q_PROPERTY(qreal chipHeight READ chipHeight CONSTANT)

public:
    static constexpr double width = 122;
    static constexpr double height = 34;
    static qreal chipWidth() { return width; }
    static qreal chipHeight() { return height; }

    static std::string label(bool paused, long long seconds);
    static std::string accessibilityLabel(bool paused, long long seconds);
    Q_INVOKABLE QString labelText(bool paused, int seconds) const;
    Q_INVOKABLE QString accessibilityText(bool paused, int seconds) const;
    // The live-call panel's clock: "Recording, 1:02:05 elapsed" or "Recording paused at 12:00".
    static std::string panelAccessibilityLabel(bool paused, long long seconds);
    Q_INVOKABLE QString panelAccessibilityText(bool paused, int seconds) const;
};

} // namespace CorvelleUI
