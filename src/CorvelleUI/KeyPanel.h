#pragma once

#include <QQuickWindow>

#include "CorvelleUI/PanelWindowSystem.h"

namespace CorvelleUI {

// The window of the larger floating panels whose editors take typing (the live-call panel, the
// notepads): a frameless tool window on top that shows without taking the focus, like every
// panel of ours, and becomes the active window only when the user presses into one of its
// editors: the editor calls `takeFocus()` (reachable from QML as `Window.window.takeFocus()`),
// which drops Qt::WindowDoesNotAcceptFocus and asks for activation. Hiding it gives the flag back,
// so the next show leaves the focus where it is. Main thread only.
class KeyPanel : public QQuickWindow {
    Q_OBJECT

public:
    static constexpr int floatingLevel = 3;

    explicit KeyPanel(PanelWindowSystem system = {}, int level = floatingLevel);

    // In front without activation, at its level among our panels.
    void showPanel();
    void hidePanel();
    // The user pressed into an editor: from now until hidden, the window takes the keyboard.
    Q_INVOKABLE void takeFocus();
    bool acceptsFocus() const { return !flags().testFlag(Qt::WindowDoesNotAcceptFocus); }

private:
    PanelWindowSystem system_;
    int level_;
    bool prepared_ = false;
};

} // namespace CorvelleUI
