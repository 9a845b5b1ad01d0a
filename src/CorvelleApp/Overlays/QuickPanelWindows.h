#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include "CorvelleApp/Overlays/LiveCallWindows.h"
#include "CorvelleApp/Overlays/ZibboOverlayController.h"
#include "CorvelleUI/PanelWindowSystem.h"

class QQmlComponent;

namespace CorvelleUI {
class PanelViews;
} // namespace CorvelleUI

namespace CorvelleApp {

// The Qt Quick windows of the live-call panel, its chip and the assistant overlay, on the panels'
// QML engine (made on the first window), with the floating panels' traits of `system`. The views
// of the call and the assistant (`LiveCallPanelView`, `ZibboOverlayView`) are given as components
// by their own areas, ready or still compiling on the loader thread: a window whose view is still
// compiling shows once its view is made. Each window is made on first use. Main thread only.
struct QuickPanelWindows {
    std::shared_ptr<CorvelleUI::PanelViews> views;
    CorvelleUI::PanelWindowSystem system;
    std::function<QQmlComponent*()> liveCallView;
    std::function<QQmlComponent*()> overlayView;

    LiveCallWindowFactory liveCallWindows() const;
    std::function<std::shared_ptr<ZibboOverlayWindow>(const CharacterKit::Rect&)> overlayWindows() const;
};

// What the overlay's view calls.
class ZibboOverlayActions : public QObject {
    Q_OBJECT

public:
    explicit ZibboOverlayActions(ZibboOverlayContent content, QObject* parent = nullptr)
        : QObject(parent)
        , content_(std::move(content))
    {
    }
    Q_INVOKABLE void close()
    {
        if (content_.close) {
            content_.close();
        }
    }
    Q_INVOKABLE void openInHub()
    {
        if (content_.openInHub) {
            content_.openInHub();
        }
    }
    Q_INVOKABLE void typingChanged(bool typing)
    {
        if (content_.typingChanged) {
            content_.typingChanged(typing);
        }
    }

private:
    ZibboOverlayContent content_;
};

// Hands the chip view's signals on.
class ChipRelay : public QObject {
    Q_OBJECT

public:
    std::function<void()> onTapped;
    std::function<void()> onMoved;

public Q_SLOTS:
    void tapped()
    {
        if (onTapped) {
            onTapped();
        }
    }
    void moved()
    {
        if (onMoved) {
            onMoved();
        }
    }
};

} // namespace CorvelleApp
