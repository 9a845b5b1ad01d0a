#include "CorvelleApp/PanelWindows.h"

#include <QWindow>

#include "Platform/CompositorMonitor.h"
#include "Platform/DesktopCoordinates.h"
#include "Platform/FloatingPanels.h"

namespace CorvelleApp {

namespace {

std::optional<std::vector<Platform::X11PanelTraits::PixelRect>> pixelRects(
    const std::optional<std::vector<QRect>>& rects)
{
    if (!rects) {
        return std::nullopt;
    }
    std::vector<Platform::X11PanelTraits::PixelRect> result;
    result.reserve(rects->size());
    for (const auto& rect : *rects) {
        result.push_back({ rect.x(), rect.y(), rect.width(), rect.height() });
    }
    return result;
}

} // namespace

CorvelleUI::PanelWindowSystem x11PanelWindowSystem(std::shared_ptr<Platform::CompositorMonitor> compositor)
{
    CorvelleUI::PanelWindowSystem system;
    system.prepare = [](QWindow& window) { Platform::FloatingPanels::prepare(window); };
    system.show = [](QWindow& window, int level) { Platform::FloatingPanels::show(window, level); };
    system.hide = [](QWindow& window) { Platform::FloatingPanels::hide(window); };
    system.setBoundingRegion = [](QWindow& window, const std::optional<std::vector<QRect>>& rects) {
        Platform::FloatingPanels::setBoundingRegion(window, pixelRects(rects));
    };
    system.setInputRegion = [](QWindow& window, const std::optional<std::vector<QRect>>& rects) {
        Platform::FloatingPanels::setInputRegion(window, pixelRects(rects));
    };
    // Read at each show: the primary screen may have changed since the last.
    system.toScreen
        = [](const CharacterKit::Rect& rect) { return Platform::DesktopCoordinates::current().toScreen(rect); };
    system.composited = [compositor] { return compositor && compositor->composited(); };
    return system;
}

} // namespace CorvelleApp
