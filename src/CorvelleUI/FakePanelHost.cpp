#include "CorvelleUI/FakePanelHost.h"

namespace CorvelleUI {

void FakePanelHost::show(PanelContent content, const PanelPlacement& place)
{
    const auto origin = place(fittingSize);
    current = Shown { std::move(content), CharacterKit::Rect(origin, fittingSize) };
    placement = place;
    ++showCount;
}

void FakePanelHost::placeAgain()
{
    if (!current || !placement) {
        return;
    }
    const CharacterKit::Size size { current->frame.width(), current->frame.height() };
    current->frame = CharacterKit::Rect(placement(size), size);
    ++placedAgainCount;
}

void FakePanelHost::close()
{
    if (current) {
        current.reset();
        ++closeCount;
    }
}

std::optional<CharacterKit::Rect> FakePanelHost::frame() const
{
    if (!current) {
        return std::nullopt;
    }
    return current->frame;
}

bool FakePanelHost::trigger(const QString& name)
{
    if (!current) {
        return false;
    }
    const auto found = current->content.actions.find(name);
    if (found == current->content.actions.end()) {
        return false;
    }
    // A copy: the action may replace or close the show that holds it.
    const auto action = found->second;
    action();
    return true;
}

QVariant FakePanelHost::property(const QString& name) const
{
    return current ? current->content.properties.value(name) : QVariant();
}

} // namespace CorvelleUI
