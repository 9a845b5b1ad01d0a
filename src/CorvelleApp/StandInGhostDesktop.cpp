#include "CorvelleApp/StandInGhostDesktop.h"

#include <QGuiApplication>
#include <QScreen>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/QtMainThreadTimers.h"

namespace CorvelleApp {

namespace {

std::shared_ptr<CharacterKit::FakeScreens> screensOfQt()
{
    auto screens = std::make_shared<CharacterKit::FakeScreens>();
    const QScreen* primary = QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    if (primary == nullptr) {
        return screens;
    }
    const double mainHeight = primary->geometry().height();
    const auto toDesktop = [mainHeight](const QRect& rect) {
        return CharacterKit::Rect(rect.x(), mainHeight - (rect.y() + rect.height()), rect.width(), rect.height());
    };
    const auto all = QGuiApplication::screens();
    for (qsizetype index = 0; index < all.size(); ++index) {
        screens->list.push_back({ toDesktop(all[index]->geometry()), toDesktop(all[index]->availableGeometry()) });
        if (all[index] == primary) {
            screens->mainIndex = static_cast<std::size_t>(index);
        }
    }
    const auto main = screens->list[screens->mainIndex].frame;
    screens->pointer = { main.midX(), main.midY() };
    return screens;
}

} // namespace

CharacterKit::GhostDesktop standInGhostDesktop(std::shared_ptr<Support::MainQueue> mainQueue)
{
    auto screens = screensOfQt();
    return CharacterKit::GhostDesktop {
        .panels = std::make_shared<CharacterKit::FakeGhostPanelFactory>(screens),
        .screens = screens,
        .ticker = std::make_shared<CharacterKit::FakeFrameTicker>(),
        .timers = std::make_shared<QtMainThreadTimers>(),
        .reducedMotion = std::make_shared<CharacterKit::FakeReducedMotionSetting>(false),
        .mainQueue = std::move(mainQueue),
    };
}

} // namespace CorvelleApp
