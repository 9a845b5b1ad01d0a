#include "Platform/FloatingPanels.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace Platform::FloatingPanels {

namespace {

struct Shown {
    QWindow* window = nullptr;
    int level = 0;
    std::uint64_t order = 0; // later shows lie above earlier ones of the same level
};

std::vector<Shown>& shownPanels()
{
    static std::vector<Shown> panels;
    return panels;
}

std::uint64_t nextOrder()
{
    static std::uint64_t counter = 0;
    return ++counter;
}

void forget(QWindow* window)
{
    auto& panels = shownPanels();
    panels.erase(
        std::remove_if(panels.begin(), panels.end(), [&](const Shown& shown) { return shown.window == window; }),
        panels.end());
}

// With `throughWindowManager` none, the window manager is asked whether it restacks.
void restackAll(std::optional<bool> throughWindowManager = std::nullopt)
{
    _XDisplay* x = display();
    if (x == nullptr) {
        return;
    }
    auto panels = shownPanels();
    std::stable_sort(panels.begin(), panels.end(),
        [](const Shown& a, const Shown& b) { return a.level != b.level ? a.level < b.level : a.order < b.order; });
    std::vector<X11PanelTraits::Window> windows;
    for (const auto& panel : panels) {
        windows.push_back(static_cast<X11PanelTraits::Window>(panel.window->winId()));
    }
    if (!windows.empty()) {
        X11PanelTraits::restack(
            x, windows, throughWindowManager ? *throughWindowManager : X11PanelTraits::restackingSupported(x));
    }
}

} // namespace

_XDisplay* display()
{
    auto* application = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return application != nullptr ? application->display() : nullptr;
}

void prepare(QWindow& window)
{
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    // Qt's xcb window then maps with a user time of 0, which tells the window manager not to
    // give it the focus.
    window.setProperty("_q_showWithoutActivating", true);
}

void show(QWindow& window, int level)
{
    _XDisplay* x = display();
    const bool wasVisible = window.isVisible();
    // Asked before the window is mapped: once it is, the window manager holds the server while it
    // takes the window in, and a read waits for that.
    std::optional<bool> restacking;
    if (!wasVisible) {
        window.create();
        if (x != nullptr) {
            X11PanelTraits::applyBeforeMapping(x, static_cast<X11PanelTraits::Window>(window.winId()));
            restacking = X11PanelTraits::restackingSupported(x);
        }
        window.show();
        if (x != nullptr) {
            X11PanelTraits::askAfterMapping(x, static_cast<X11PanelTraits::Window>(window.winId()));
        }
    }
    auto& panels = shownPanels();
    const auto found
        = std::find_if(panels.begin(), panels.end(), [&](const Shown& shown) { return shown.window == &window; });
    if (found != panels.end()) {
        found->level = level;
        found->order = nextOrder();
    } else {
        panels.push_back({ &window, level, nextOrder() });
        if (!window.property("_corvelle_panelTracked").toBool()) {
            window.setProperty("_corvelle_panelTracked", true);
            QObject::connect(&window, &QObject::destroyed, [pointer = &window] { forget(pointer); });
        }
    }
    restackAll(restacking);
}

void setLevel(QWindow& window, int level)
{
    auto& panels = shownPanels();
    const auto found
        = std::find_if(panels.begin(), panels.end(), [&](const Shown& shown) { return shown.window == &window; });
    if (found == panels.end() || found->level == level) {
        return;
    }
    found->level = level;
    restackAll();
}

void hide(QWindow& window)
{
    forget(&window);
    window.hide();
}

void setInputRegion(QWindow& window, const std::optional<std::vector<X11PanelTraits::PixelRect>>& rects)
{
    if (_XDisplay* x = display()) {
        X11PanelTraits::setInputRegion(x, static_cast<X11PanelTraits::Window>(window.winId()), rects);
    }
}

void setBoundingRegion(QWindow& window, const std::optional<std::vector<X11PanelTraits::PixelRect>>& rects)
{
    if (_XDisplay* x = display()) {
        X11PanelTraits::setBoundingRegion(x, static_cast<X11PanelTraits::Window>(window.winId()), rects);
    }
}

} // namespace Platform::FloatingPanels
