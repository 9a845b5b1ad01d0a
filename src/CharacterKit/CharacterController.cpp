#include "CharacterKit/CharacterController.h"

#include <cmath>
#include <stdexcept>

#include "CharacterKit/PerchLayout.h"
#include "Support/Log.h"

namespace CharacterKit {

using AppCore::Activity;
using AppCore::DailyMood;

namespace {

FrameRateRange frameRatesFor(Activity activity)
{
    const bool asleep = activity == Activity::sleeping || activity == Activity::napping;
    return asleep ? CharacterController::asleepFrameRates : CharacterController::awakeFrameRates;
}

bool overlaps(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

std::optional<OneShotKind> PokeGate::react(DailyMood mood, double now)
{
    if (lastPokeClock && now - *lastPokeClock < cooldown)
        return std::nullopt;
    lastPokeClock = now;
    static constexpr OneShotKind proud[] = { OneShotKind::wave, OneShotKind::shy };
    static constexpr OneShotKind energetic[] = { OneShotKind::perkUp, OneShotKind::wave };
    static constexpr OneShotKind cozy[] = { OneShotKind::shy, OneShotKind::perkUp };
    static constexpr OneShotKind sleepy[] = { OneShotKind::yawn };
    static constexpr OneShotKind calm[] = { OneShotKind::shy, OneShotKind::perkUp };
    auto pick = [this](const auto& list) {
        const auto length = static_cast<std::int64_t>(std::size(list));
        // A counter past the largest integer would wrap negative; keep the index in the list.
        const auto index = ((counter % length) + length) % length;
        ++counter;
        return list[index];
    };
    switch (mood) {
    case DailyMood::proud:
        return pick(proud);
    case DailyMood::energetic:
        return pick(energetic);
    case DailyMood::cozy:
        return pick(cozy);
    case DailyMood::sleepy:
        return pick(sleepy);
    case DailyMood::calm:
        break;
    }
    return pick(calm);
}

std::shared_ptr<CharacterController> CharacterController::create(
    GhostDesktop desktop, WallClock wallClock, std::shared_ptr<ReducedMotionSource> reducedMotionSource)
{
    if (!desktop.panels || !desktop.screens || !desktop.ticker || !desktop.timers || !wallClock)
        throw std::invalid_argument("CharacterController: the desktop and the clock are required");
    if (!reducedMotionSource)
        reducedMotionSource = ReducedMotionSource::create(desktop.reducedMotion, desktop.mainQueue);
    return std::shared_ptr<CharacterController>(
        new CharacterController(std::move(desktop), std::move(wallClock), std::move(reducedMotionSource)));
}

CharacterController::CharacterController(
    GhostDesktop desktop, WallClock wallClock, std::shared_ptr<ReducedMotionSource> source)
    : desktop_(std::move(desktop))
    , wallClock_(std::move(wallClock))
    , reducedMotionSource_(std::move(source))
{
}

CharacterController::~CharacterController()
{
    if (panel_)
        hide();
}

bool CharacterController::show(Size size)
{
    // Never two ghost windows: a panel still shown is put away first.
    if (panel_)
        hide();
    reducedMotionSource_->start();
    size_ = size;
    const auto screen = pointerScreen();
    if (!screen)
        return false;

    const double y = screen->visibleFrame.midY() - size.height / 2;
    const double x = edge_ == ScreenEdge::right ? screen->frame.maxX() - 0.66 * size.width
                                                : screen->frame.minX() - (1 - 0.66) * size.width;
    auto panel = desktop_.panels->makePanel(Rect(x, y, size.width, size.height), skin_);
    std::weak_ptr<CharacterController> weak = weak_from_this();
    GhostMouseCallbacks callbacks;
    callbacks.onMouseDown = [weak](Point p) {
        if (auto self = weak.lock())
            self->mouseDown(p);
    };
    callbacks.onMouseDragged = [weak](Point p) {
        if (auto self = weak.lock())
            self->mouseDragged(p);
    };
    callbacks.onMouseUp = [weak](Point p, int clickCount) {
        if (auto self = weak.lock())
            self->mouseUp(p, clickCount);
    };
    callbacks.onRightMouseDown = [weak](const RightClickEvent& event) {
        if (auto self = weak.lock())
            self->rightMouseDown(event);
    };
    panel->setMouseCallbacks(std::move(callbacks));
    panel->orderFrontWithoutActivating();
    panel_ = std::move(panel);
    lastPanelX_ = x;

    desktop_.ticker->setPreferredFrameRateRange(frameRatesFor(s_.activity));
    desktop_.ticker->start([weak](double timestamp) {
        if (auto self = weak.lock())
            self->step(timestamp);
    });
    linkActive_ = true;
    return true;
}

void CharacterController::hide()
{
    endRest();
    if (linkActive_) {
        desktop_.ticker->stop();
        linkActive_ = false;
    }
    cancelPendingDouble();
    if (panel_) {
        panel_->close();
        panel_.reset();
    }
    lastFiredPanelOrigin_.reset();
    reducedMotionSource_->stop();
}

void CharacterController::render(const AppCore::CharacterState& state)
{
    endRest();
    AppCore::CharacterState next = state;
    if (callRecordingActive_ && next.activity == Activity::recording)
        next.activity = Activity::peeking;
    const Activity oldActivity = s_.activity;
    const AppCore::Mood oldMood = s_.mood;
    s_ = next;
    if (next.activity != oldActivity || next.mood != oldMood)
        engine_.bumpMood(state.moodIntensity);
    if (next.activity != oldActivity) {
        Support::Log::debug("Corvelle ghost activity: {}", AppCore::toString(next.activity));
        if (linkActive_)
            desktop_.ticker->setPreferredFrameRateRange(frameRatesFor(next.activity));
    }
}

void CharacterController::fire(const AppCore::CharacterTrigger& trigger)
{
    endRest();
    switch (trigger.kind()) {
    case AppCore::CharacterTrigger::Kind::poke:
        poke();
        return;
    case AppCore::CharacterTrigger::Kind::take:
        if (auto kind = oneShotKindFromString(trigger.name()))
            start(*kind);
        return;
    case AppCore::CharacterTrigger::Kind::deliverPulse:
        start(OneShotKind::deliver);
        return;
    }
}

void CharacterController::poke()
{
    endRest();
    if (auto kind = pokeGate_.react(dailyMood, wallClock_()))
        start(*kind);
}

void CharacterController::setSkin(const ResolvedSkinStyle& skin)
{
    endRest();
    skin_ = skin;
    if (panel_)
        panel_->setSkin(skin_);
}

void CharacterController::beginPerch(const Rect& chatPanel)
{
    endRest();
    if (!prePerchFrame_)
        prePerchFrame_ = panelFrame();
    perchChatPanel_ = chatPanel;
    perchActive_ = true;
}

void CharacterController::perchTargetMoved(const Rect& chatPanel)
{
    endRest();
    if (perchActive_ && isUsablePerchRect(chatPanel))
        perchChatPanel_ = chatPanel;
}

bool CharacterController::isUsablePerchRect(const Rect& rect) const
{
    if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()))
        return false;
    if (!(rect.width() > 1) || !(rect.height() > 1))
        return false;
    for (const auto& screen : desktop_.screens->screens()) {
        if (overlaps(rect, screen.frame))
            return true;
    }
    return false;
}

std::optional<Rect> CharacterController::panelFrame() const
{
    if (!panel_)
        return std::nullopt;
    return panel_->frame();
}

std::optional<Screen> CharacterController::pointerScreen() const
{
    const auto& screens = desktop_.screens->screens();
    const Point m = desktop_.screens->pointerLocation();
    for (const auto& screen : screens) {
        // The window system's mouse-in-rect test for unflipped rects: the left and top edges
        // belong to the rect, the right and bottom edges do not.
        const Rect& f = screen.frame;
        if (m.x >= f.minX() && m.x < f.maxX() && m.y > f.minY() && m.y <= f.maxY())
            return screen;
    }
    if (auto main = desktop_.screens->mainScreen())
        return main;
    if (!screens.empty())
        return screens.front();
    return std::nullopt;
}

Rect CharacterController::clampToScreen(const Rect& rect, const Screen& screen)
{
    const Rect& a = screen.frame;
    const Rect& v = screen.visibleFrame;
    const double x = std::min(std::max(rect.minX(), a.minX() + 8), a.maxX() - 8 - rect.width());
    const double y = std::min(std::max(rect.minY(), v.minY() + 8), v.maxY() - 8 - rect.height());
    return Rect({ x, y }, rect.size);
}

std::optional<Rect> CharacterController::perchTargetFrame() const
{
    if (!perchChatPanel_)
        return std::nullopt;
    const Rect target = PerchLayout::perchFrame(*perchChatPanel_, size_);
    for (const auto& screen : desktop_.screens->screens()) {
        if (overlaps(*perchChatPanel_, screen.frame))
            return clampToScreen(target, screen);
    }
    if (auto main = desktop_.screens->mainScreen())
        return clampToScreen(target, *main);
    return target;
}

bool CharacterController::isAsleep() const
{
    return s_.activity == Activity::sleeping || s_.activity == Activity::napping;
}

void CharacterController::cancelPendingDouble()
{
    if (pendingDouble_) {
        pendingDouble_->invalidate();
        pendingDouble_.reset();
    }
}

} // namespace CharacterKit
