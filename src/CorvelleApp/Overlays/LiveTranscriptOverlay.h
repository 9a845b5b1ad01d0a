#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMetaObject>

#include "CorvelleApp/Overlays/CollapsedChipPanel.h"
#include "CorvelleApp/Overlays/LiveCallWindows.h"
#include "CorvelleUI/Calls/LiveCallPanelState.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"

namespace CorvelleUI {
class ShareVisibilityModel;
} // namespace CorvelleUI

namespace CorvelleApp {

// The floating live-call panel of a recorded call: placed beside the ghost's recording bar,
// grown out of it by a short animation, collapsed into the chip and expanded back, its notes
// saved a second after the last edit and at once when it closes, its size and the chip's
// position kept in the store's settings. One for the life of the process; windows are made on
// first use. Main thread only; held by a shared pointer, and every callback, timer and event it
// hands out holds it weakly.
class LiveTranscriptOverlay : public std::enable_shared_from_this<LiveTranscriptOverlay> {
public:
    static constexpr Support::Size defaultSize { 400, 560 };
    // The least it is made, or resized, to: beside a ghost on a small screen.
    static constexpr Support::Size smallestSize { 320, 400 };
    static constexpr double expandDuration = 0.2;
    static constexpr double expandStep = 1.0 / 60;
    static constexpr double notesDebounce = 1.0;

    struct Desktop {
        LiveCallWindowFactory windows;
        std::shared_ptr<Support::ScreenList> screens;
        std::shared_ptr<Support::MainThreadTimers> timers;
    };

    static std::shared_ptr<LiveTranscriptOverlay> create(Desktop desktop);
    ~LiveTranscriptOverlay();

    // A call may start soon (the radar's prompt): what the panel needs is made ready ahead.
    void prepare();
    void show(std::shared_ptr<QObject> transcript, const QString& notes, std::shared_ptr<QObject> insights,
        std::shared_ptr<QObject> askViewModel);
    void expand();
    void collapse();
    void flushNotes();
    void notesChanged(const QString& text);
    // Closes the panel: the notes are saved, the size kept, the chip closed.
    void closePanel();
    // Each change of the model makes the view read the share visibility again; none detaches.
    void attachShareModel(CorvelleUI::ShareVisibilityModel* model);

    // The rules, pure.
    static Support::Size savedSize(const std::function<std::optional<std::string>(const std::string&)>& read);
    // The expanded panel: beside the ghost's frame `bar` as every panel there opens
    // (BalloonPlacement::panelBesideGhost), its top at the ghost's top, kept 16 inside the
    // screen left and right, 40 below the top of its visible frame and above its bottom, made
    // smaller down to `smallestSize` where the screen has no room for it off the ghost; without a
    // ghost, 24 in from the right edge of the main screen's visible frame, centred in height.
    static Support::Rect targetFrame(
        const std::optional<Support::Rect>& bar, const Support::Size& size, const Support::ScreenList* screens);
    static Support::Point chipOrigin(
        const std::function<std::optional<std::string>(const std::string&)>& read, const Support::Rect& visible);
    // Whole-number text, halves away from zero.
    static std::string settingText(double value);

    const std::shared_ptr<LiveCallPanelWindow>& panel() const { return panel_; }
    const std::shared_ptr<CollapsedChipPanel>& chip() const { return chip_; }
    const std::shared_ptr<CorvelleUI::LiveCallPanelSelection>& selection() const { return selection_; }
    bool isExpanded() const { return isExpanded_; }
    const QString& notesText() const { return notesText_; }

    std::function<void(const QString&)> onNotesSave;
    std::function<void()> onStopRequested;
    std::function<void()> onPauseToggled;
    std::function<std::vector<CorvelleUI::LensChoice>()> lenses;
    std::function<void(std::optional<QString>)> onLensPicked;
    std::function<void(const QString&, std::function<void(std::optional<QString>)>)> onEnhanceNotes;
    std::function<void()> onNoteNow;
    // The ribbon's pick: a meeting's id, or empty for "Not this meeting?".
    std::function<void(const QString&)> onRibbonPicked;
    // The band's "Share to #channel": the channel's id and the meeting type's (empty: none).
    std::function<void(const QString& channelID, const QString& meetingTypeID)> onAdHocShare;
    std::function<bool()> shareVisible;
    std::function<void()> onToggleShareVisibility;
    std::function<void(std::optional<Support::Rect>)> onExpansionChanged;
    std::function<std::optional<Support::Rect>()> barFrame;
    std::function<std::optional<std::string>(const std::string&)> readSetting;
    std::function<void(const std::string&, const std::string&)> writeSetting;

private:
    explicit LiveTranscriptOverlay(Desktop desktop);
    Support::Rect visibleFrame() const;
    void buildContent(const QString& notes, std::shared_ptr<QObject> transcript, std::shared_ptr<QObject> insights,
        std::shared_ptr<QObject> askViewModel);
    void persistSize(const Support::Size& size);
    void persistSizeUnlessSuppressed();
    void animate(Support::Rect from, Support::Rect to, int step);
    void endAnimation();
    void windowWillClose();
    void reportFrame();

    Desktop desktop_;
    std::shared_ptr<LiveCallPanelWindow> panel_;
    QString notesText_;
    std::unique_ptr<Support::OneShotTimer> debounceTimer_;
    std::shared_ptr<CorvelleUI::LiveCallPanelSelection> selection_;
    bool isExpanded_ = false;
    std::shared_ptr<CollapsedChipPanel> chip_;
    std::weak_ptr<QObject> boundTranscript_;
    bool suppressSizePersist_ = false;
    std::unique_ptr<Support::OneShotTimer> animationTimer_;
    std::unique_ptr<Support::OneShotTimer> unsuppressTimer_;
    QMetaObject::Connection shareModelSub_;
};

} // namespace CorvelleApp
