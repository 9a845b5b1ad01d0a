#pragma once

#include <functional>

#include "CorvelleUI/KeyPanel.h"

namespace CorvelleUI {

// The assistant overlay's window: a key panel whose own key handling takes Escape before any
// item sees it, so the composer never gets it; it calls `onEscape`, and swallows the key also
// when that is unset. Every other key goes on to the focused item. Main thread only.
class ZibboOverlayPanel : public KeyPanel {
    Q_OBJECT

public:
    explicit ZibboOverlayPanel(PanelWindowSystem system = {});

    std::function<void()> onEscape;

protected:
    bool event(QEvent* event) override;
};

} // namespace CorvelleUI
