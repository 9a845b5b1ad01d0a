#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMetaObject>

#include "CharacterKit/GhostDesktop.h"
#include "CorvelleApp/Overlays/CollapsedChipPanel.h"
#include "CorvelleApp/Overlays/LiveCallWindows.h"

namespace CorvelleApp {

class ShareVisibilityModel;

// The floating live-call panel of a recorded call: placed beside the ghost's recording bar,
// grown out of it by a short animation, collapsed into the chip and expanded back, its notes
// saved a second after the last edit and at once when it closes, its size and the chip's
// position kept in the store's settings. One for the life of the process; windows are made on
// first use. Main thread only; held by a shared pointer, and every callback, timer and event it
// hands out holds it weakly.
class LiveTranscriptOverlay : public std::enable_shared_from_this<LiveTranscriptOverlay> {
public:
    static constexpr CharacterKit::Size defaultSize { 400, 560 };
    static constexpr double expandDuration = 0.2;
    static constexpr double expandStep = 1.0 / 60;
    static constexpr double notesDebounce = 1.0;

    struct Desktop {
        LiveCallWindowFactory windows;
        std::shared_ptr<CharacterKit::ScreenList> screens;
        std::shared_ptr<CharacterKit::MainThreadTimers> timers;
    };

    static std::shared_ptr<LiveTranscriptOverlay> create(Desktop desktop);
    ~LiveTranscriptOverlay();

    void show(std::shared_ptr<QObject> transcript, const QString& notes, std::shared_ptr<QObject> insights,
        std::shared_ptr<QObject> askViewModel);
    void expand();
    void collapse();
    void flushNotes();
    void notesChanged(const QString& text);
    // Closes the panel: the notes are saved, the size kept, the chip closed.
    void closePanel();
    // Each change of the model makes the view read the share visibility again; none detaches.
    void attachShareModel(ShareVisibilityModel* model);

    // The rules, pure.
    static CharacterKit::Size savedSize(const std::function<std::optional<std::string>(const std::string&)>& read);
    static CharacterKit::Rect targetFrame(const std::optional<CharacterKit::Rect>& bar, const CharacterKit::Size& size,
        const CharacterKit::Rect& visible);
    static CharacterKit::Point chipOrigin(
        const std::function<std::optional<std::string>(const std::string&)>& read, const CharacterKit::Rect& visible);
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
    std::function<QStringList()> lenses;
    std::function<void(std::optional<QString>)> onLensPicked;
    std::function<void(const QString&, std::function<void(std::optional<QString>)>)> onEnhanceNotes;
    std::function<void()> onNoteNow;
    std::function<bool()> shareVisible;
    std::function<void()> onToggleShareVisibility;
    std::function<void(std::optional<CharacterKit::Rect>)> onExpansionChanged;
    std::function<std::optional<CharacterKit::Rect>()> barFrame;
    std::function<std::optional<std::string>(const std::string&)> readSetting;
    std::function<void(const std::string&, const std::string&)> writeSetting;

private:
    explicit LiveTranscriptOverlay(Desktop desktop);
    CharacterKit::Rect visibleFrame() const;
    void buildContent(const QString& notes, std::shared_ptr<QObject> transcript, std::shared_ptr<QObject> insights,
        std::shared_ptr<QObject> askViewModel);
    void persistSize(const CharacterKit::Size& size);
    void persistSizeUnlessSuppressed();
    void animate(CharacterKit::Rect from, CharacterKit::Rect to, int step);
    void endAnimation();
    void windowWillClose();
    void reportFrame();

    Desktop desktop_;
    std::shared_ptr<LiveCallPanelWindow> panel_;
    QString notesText_;
    std::unique_ptr<CharacterKit::OneShotTimer> debounceTimer_;
    std::shared_ptr<CorvelleUI::LiveCallPanelSelection> selection_;
    bool isExpanded_ = false;
    std::shared_ptr<CollapsedChipPanel> chip_;
    std::weak_ptr<QObject> boundTranscript_;
    bool suppressSizePersist_ = false;
    std::unique_ptr<CharacterKit::OneShotTimer> animationTimer_;
    std::unique_ptr<CharacterKit::OneShotTimer> unsuppressTimer_;
    QMetaObject::Connection shareModelSub_;
};

} // namespace CorvelleApp
