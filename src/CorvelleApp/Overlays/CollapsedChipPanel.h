#pragma once

#include <functional>
#include <memory>

#include "CorvelleApp/Overlays/LiveCallWindows.h"

namespace CorvelleApp {

// The chip that stands in for the collapsed live-call panel: made hidden by `show`, ordered in
// and out by the live-call overlay, gone after `hide`. A tap expands the panel; a drag moves the
// chip and reports its new origin. Main thread only; held by a shared pointer, and the chip's
// events hold it weakly.
class CollapsedChipPanel : public std::enable_shared_from_this<CollapsedChipPanel> {
public:
    explicit CollapsedChipPanel(std::function<std::shared_ptr<LiveCallChipWindow>(const CharacterKit::Rect&)> makeChip);

    // With a window already made only the observed selection changes; else a new, hidden window
    // at `origin`.
    void show(std::shared_ptr<CorvelleUI::LiveCallPanelSelection> selection, CharacterKit::Point origin);
    // Closes the window; ordering in or out does nothing until the next show.
    void hide();
    void orderFront();
    void orderOut();

    const std::shared_ptr<LiveCallChipWindow>& panel() const { return panel_; }

    std::function<void()> onTap;
    std::function<void(CharacterKit::Point)> onMoved;

private:
    std::function<std::shared_ptr<LiveCallChipWindow>(const CharacterKit::Rect&)> makeChip_;
    std::shared_ptr<LiveCallChipWindow> panel_;
};

} // namespace CorvelleApp
