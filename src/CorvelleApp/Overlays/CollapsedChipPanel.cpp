#include "CorvelleApp/Overlays/CollapsedChipPanel.h"

#include <utility>

namespace CorvelleApp {

CollapsedChipPanel::CollapsedChipPanel(
    std::function<std::shared_ptr<LiveCallChipWindow>(const CharacterKit::Rect&)> makeChip)
    : makeChip_(std::move(makeChip))
{
}

void CollapsedChipPanel::show(std::shared_ptr<CorvelleUI::LiveCallPanelSelection> selection, CharacterKit::Point origin)
{
    if (panel_) {
        panel_->setSelection(std::move(selection));
        return;
    }
    auto panel = makeChip_(
        CharacterKit::Rect(origin, { CorvelleUI::CollapsedChipText::width, CorvelleUI::CollapsedChipText::height }));
    panel->setSelection(std::move(selection));
    std::weak_ptr<CollapsedChipPanel> weak = weak_from_this();
    panel->setEvents({ [weak] {
                          if (auto self = weak.lock(); self && self->onTap) {
                              self->onTap();
                          }
                      },
        [weak](CharacterKit::Point point) {
            if (auto self = weak.lock(); self && self->onMoved) {
                self->onMoved(point);
            }
        } });
    panel_ = std::move(panel);
}

void CollapsedChipPanel::hide()
{
    if (auto panel = std::exchange(panel_, nullptr)) {
        panel->close();
    }
}

void CollapsedChipPanel::orderFront()
{
    if (panel_) {
        panel_->orderFront();
    }
}

void CollapsedChipPanel::orderOut()
{
    if (panel_) {
        panel_->orderOut();
    }
}

} // namespace CorvelleApp
