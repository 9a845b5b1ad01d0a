#include "CorvelleUI/Assistant/ZibboOverlayPanel.h"

#include <QKeyEvent>

namespace CorvelleUI {

ZibboOverlayPanel::ZibboOverlayPanel(PanelWindowSystem system)
    : KeyPanel(std::move(system))
{
}

bool ZibboOverlayPanel::event(QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            if (type == QEvent::KeyPress && onEscape) {
                // Copied: closing may replace the handler.
                auto escape = onEscape;
                escape();
            }
            return true;
        }
    }
    return KeyPanel::event(event);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ZibboOverlayPanel.cpp"
