#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "CharacterKit/Geometry.h"

class QWindow;

namespace CorvelleUI {

// One show of a panel: which view, what it is given, and what its controls do.
struct PanelContent {
    // The view's file under Panels/, without ".qml" ("GuardianBalloonView").
    QString view;
    // The view's properties, set when it is made (texts, names, flags).
    QVariantMap properties;
    // What the view's `actions.trigger(name)` runs, by name ("onTap", "onDismiss").
    std::map<QString, std::function<void()>> actions;
    // The view model, handed to the view as its `model` property when set; kept alive by the host
    // for as long as the view that shows it.
    std::shared_ptr<QObject> model;
};

// Where a panel goes, given its plate's size: the plate's origin in desktop coordinates (y up,
// CharacterKit's), of which the host converts the result once to the window system's.
using PanelPlacement = std::function<CharacterKit::Point(const CharacterKit::Size& plate)>;

// The window a panel controller shows its content in: one per controller, reused for every show.
// Each show replaces the content before, and a show's actions never run once it is replaced or
// closed. Main thread only; actions are called there, never from inside `show` or `close`.
class PanelHost {
public:
    virtual ~PanelHost() = default;
    // Makes the content, reads its fitting size, places the plate where `place` says and shows
    // the window in front without taking the focus.
    virtual void show(PanelContent content, const PanelPlacement& place) = 0;
    // Hides the window and lets the content go; nothing when nothing is shown.
    virtual void close() = 0;
    // Makes `view` ahead, once nothing else waits, for the next show of that view to take
    // instead of making it then; the show gives it its properties, model and actions. Nothing by
    // default.
    virtual void prepare(const QString& view) { (void)view; }
    virtual bool isShown() const = 0;
    // The plate's frame on screen now (desktop coordinates); none while nothing is shown.
    virtual std::optional<CharacterKit::Rect> frame() const = 0;
    // Runs the current show's placement again (what it places beside may have moved) and moves
    // the panel there, its content and size unchanged; nothing when nothing is shown.
    virtual void placeAgain() { }
    // The native window the content shows in: null before the first show and for a host without
    // one.
    virtual QWindow* panelWindow() const { return nullptr; }
};

// What a view calls: `actions.trigger("onTap")` for a control's action, and
// `actions.takeFocus()` when the user presses into one of its editors (a key panel then becomes
// the active window, so the editor gets the keyboard). Made by the host for each show.
class PanelActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's host")

public:
    using Run = std::function<void(const QString& name)>;
    PanelActions(Run run, std::function<void()> takeFocus, QObject* parent = nullptr);

    Q_INVOKABLE void trigger(const QString& name);
    Q_INVOKABLE void takeFocus();
    // After this, nothing runs: the show is over.
    void end();

private:
    Run run_;
    std::function<void()> takeFocus_;
};

} // namespace CorvelleUI
