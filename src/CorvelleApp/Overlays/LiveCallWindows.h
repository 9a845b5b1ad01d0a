#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "CharacterKit/Geometry.h"
#include "CorvelleUI/Calls/LiveCallPanelSelection.h"
#include "CorvelleUI/Calls/LiveCallPanelState.h"
#include "Support/MainThreadTimers.h"

namespace CorvelleApp {

// What the live-call view shows: the call's transcript, insights and ask model (owned by the
// call's road), the selection it shares with the chip, the notes it starts from, and its
// callbacks by name ("lensPicked", "notesChanged", "stop", "pauseToggled", "collapse",
// "toggleShareVisibility", "noteNow", "ribbonPicked", "adHocShare"), with the two readers and the
// asynchronous enhance beside them.
struct LiveCallPanelContent {
    std::shared_ptr<QObject> transcript;
    std::shared_ptr<QObject> insights;
    std::shared_ptr<QObject> askViewModel;
    std::shared_ptr<CorvelleUI::LiveCallPanelSelection> selection;
    QString notes;
    std::map<QString, std::function<void(const QString& first, const QString& second)>> actions;
    std::function<std::vector<CorvelleUI::LensChoice>()> lenses;
    std::function<bool()> shareVisible;
    // Rewrites the notes; `done` gets none when there is no result.
    std::function<void(const QString& notes, std::function<void(std::optional<QString>)> done)> enhance;
    // For the view's own timers (the Enhance failure's reset).
    std::shared_ptr<Support::MainThreadTimers> timers;
};

// The live-call panel's window: a key panel with the resize grip, moved by its background.
// Frames are in desktop coordinates (y up). Main thread only.
class LiveCallPanelWindow {
public:
    struct Events {
        // The user let go of the resize grip.
        std::function<void()> resizeEnded;
        // The frame changed (a move, a resize, or a frame we set).
        std::function<void()> frameChanged;
        // The window was closed from outside.
        std::function<void()> closed;
    };

    virtual ~LiveCallPanelWindow() = default;
    virtual CharacterKit::Rect frame() const = 0;
    virtual void setFrame(const CharacterKit::Rect& frame) = 0;
    // In front without taking the focus from the application in front.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isShown() const = 0;
    virtual void close() = 0;
    virtual void setContent(LiveCallPanelContent content) = 0;
    virtual void setEvents(Events events) = 0;
};

// The collapsed chip's window: floating, never focused, 122 × 34 points.
class LiveCallChipWindow {
public:
    struct Events {
        std::function<void()> tapped;
        // The user dragged the chip; its new origin in desktop coordinates.
        std::function<void(CharacterKit::Point)> moved;
    };

    virtual ~LiveCallChipWindow() = default;
    virtual CharacterKit::Rect frame() const = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isShown() const = 0;
    virtual void close() = 0;
    virtual void setSelection(std::shared_ptr<CorvelleUI::LiveCallPanelSelection> selection) = 0;
    virtual void setEvents(Events events) = 0;
};

struct LiveCallWindowFactory {
    // A panel of that frame and minimum size, not yet shown.
    std::function<std::shared_ptr<LiveCallPanelWindow>(
        const CharacterKit::Rect& frame, const CharacterKit::Size& minimum)>
        makePanel;
    std::function<std::shared_ptr<LiveCallChipWindow>(const CharacterKit::Rect& frame)> makeChip;
    // Starts what the first panel needs and cannot have at once (its view's compilation), so
    // that the panel is whole sooner once it is made. May be empty.
    std::function<void()> prepare;
};

} // namespace CorvelleApp
