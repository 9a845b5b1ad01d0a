#include "Platform/QtGhostDesktop.h"

#include <QWindow>

#include "Platform/CompositorMonitor.h"
#include "Platform/DesktopCoordinates.h"
#include "Platform/GhostViewDrawing.h"
#include "Platform/PortalReducedMotionSetting.h"
#include "Platform/QtFrameTicker.h"
#include "Platform/QtGhostPanel.h"
#include "Platform/QtMainThreadTimers.h"
#include "Platform/QtScreenList.h"

namespace Platform {

struct QtGhostDesktop::Frames {
    Support::Observable<CharacterKit::CharacterFrame>* publisher = nullptr;
};

QtGhostDesktop::QtGhostDesktop()
    : frames_(std::make_shared<Frames>())
    , compositor_(std::make_shared<CompositorMonitor>())
    , timers_(std::make_shared<QtMainThreadTimers>())
    , reducedMotion_(std::make_shared<PortalReducedMotionSetting>())
{
    auto screens = std::make_shared<QtScreenList>();
    panels_ = std::make_shared<QtGhostPanelFactory>(
        [frames = frames_](const CharacterKit::ResolvedSkinStyle& skin) -> std::unique_ptr<GhostDrawing> {
            return std::make_unique<GhostViewDrawing>(skin, frames->publisher);
        },
        compositor_);
    std::weak_ptr<QtGhostPanelFactory> weakPanels = panels_;
    std::weak_ptr<QtScreenList> weakScreens = screens;
    ticker_ = std::make_shared<QtFrameTicker>(
        [weakPanels]() -> QScreen* {
            const auto panels = weakPanels.lock();
            return panels ? panels->currentScreen() : nullptr;
        },
        [weakScreens](std::function<void()> moved) -> Support::Subscription {
            const auto screens = weakScreens.lock();
            return screens ? screens->watchPointerMotion(std::move(moved)) : Support::Subscription();
        });
    screens_ = std::move(screens);
}

QtGhostDesktop::~QtGhostDesktop() = default;

CharacterKit::GhostDesktop QtGhostDesktop::desktop(std::shared_ptr<Support::MainQueue> mainQueue) const
{
    return CharacterKit::GhostDesktop {
        .panels = panels_,
        .screens = screens_,
        .ticker = ticker_,
        .timers = timers_,
        .reducedMotion = reducedMotion_,
        .mainQueue = std::move(mainQueue),
    };
}

void QtGhostDesktop::follow(Support::Observable<CharacterKit::CharacterFrame>& frames)
{
    frames_->publisher = &frames;
}

CharacterKit::Rect QtGhostDesktop::perchTargetFrame(const QWindow& window)
{
    return DesktopCoordinates::current().toDesktop(QRectF(window.geometry()));
}

} // namespace Platform
