#include "CorvelleUI/KeyPanel.h"

namespace CorvelleUI {

KeyPanel::KeyPanel(PanelWindowSystem system, int level)
    : system_(std::move(system))
    , level_(level)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setColor(Qt::transparent);
}

void KeyPanel::showPanel()
{
    if (!prepared_) {
        prepared_ = true;
        if (system_.prepare) {
            system_.prepare(*this);
        }
    }
    if (system_.show) {
        system_.show(*this, level_);
    } else {
        show();
    }
}

void KeyPanel::hidePanel()
{
    if (system_.hide) {
        system_.hide(*this);
    } else {
        hide();
    }
    setFlag(Qt::WindowDoesNotAcceptFocus, true);
}

void KeyPanel::takeFocus()
{
    if (!isVisible()) {
        return;
    }
    if (!acceptsFocus()) {
        setFlag(Qt::WindowDoesNotAcceptFocus, false);
    }
    requestActivate();
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_KeyPanel.cpp"
