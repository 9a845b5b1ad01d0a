#include "CharacterKit/FakeGhostDesktop.h"

#include <algorithm>

namespace CharacterKit {

std::optional<Screen> FakeScreens::mainScreen() const
{
    if (mainIndex < list.size())
        return list[mainIndex];
    return std::nullopt;
}

FakeGhostPanel::FakeGhostPanel(std::shared_ptr<const FakeScreens> screens, Rect frame)
    : screens_(std::move(screens))
    , frame_(frame)
{
}

void FakeGhostPanel::setFrame(const Rect& frame, bool display)
{
    frame_ = frame;
    lastDisplay = display;
    ++setFrameCount;
}

void FakeGhostPanel::setLevel(int level)
{
    level_ = level;
    ++setLevelCount;
}

std::optional<Screen> FakeGhostPanel::screen() const
{
    std::optional<Screen> best;
    double bestArea = 0;
    for (const auto& screen : screens_->list) {
        const double w = std::min(frame_.maxX(), screen.frame.maxX()) - std::max(frame_.minX(), screen.frame.minX());
        const double h = std::min(frame_.maxY(), screen.frame.maxY()) - std::max(frame_.minY(), screen.frame.minY());
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = screen;
        }
    }
    return best;
}

void FakeGhostPanel::popUpContextMenu(const QuickMenu& menu, const RightClickEvent& event)
{
    menusShown.push_back(&menu);
    menuLocations.push_back(event.location);
}

FakeGhostPanelFactory::FakeGhostPanelFactory(std::shared_ptr<const FakeScreens> screens)
    : screens_(std::move(screens))
{
}

std::shared_ptr<GhostPanel> FakeGhostPanelFactory::makePanel(const Rect& contentRect, const ResolvedSkinStyle&)
{
    auto panel = std::make_shared<FakeGhostPanel>(screens_, contentRect);
    made.push_back(panel);
    return panel;
}

void FakeFrameTicker::start(std::function<void(double timestamp)> onTick)
{
    onTick_ = std::make_shared<std::function<void(double)>>(std::move(onTick));
    ++startCount;
}

void FakeFrameTicker::stop()
{
    onTick_ = nullptr;
    resting.reset();
    ++stopCount;
}

bool FakeFrameTicker::rest(int frames)
{
    restsAsked.push_back(frames);
    if (!restsAllowed || !onTick_)
        return false;
    resting = frames;
    return true;
}

double FakeFrameTicker::wake()
{
    if (resting) {
        resting.reset();
        ++wakeCount;
    }
    return now;
}

bool FakeFrameTicker::tick(double timestamp)
{
    if (!onTick_)
        return false;
    resting.reset();
    const auto onTick = onTick_; // the tick may stop the ticker
    (*onTick)(timestamp);
    return true;
}

class FakeMainThreadTimers::Handle final : public OneShotTimer {
public:
    explicit Handle(std::weak_ptr<Entry> entry)
        : entry_(std::move(entry))
    {
    }
    ~Handle() override { invalidate(); }
    void invalidate() override
    {
        if (auto entry = entry_.lock())
            entry->action = nullptr;
    }

private:
    std::weak_ptr<Entry> entry_;
};

std::unique_ptr<OneShotTimer> FakeMainThreadTimers::schedule(double seconds, std::function<void()> action)
{
    auto entry = std::make_shared<Entry>(Entry { now + std::max(seconds, 0.0), std::move(action) });
    entries_.push_back(entry);
    return std::make_unique<Handle>(entry);
}

void FakeMainThreadTimers::advance(double seconds)
{
    const double until = now + seconds;
    for (;;) {
        auto due = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            if (static_cast<bool>(a->action) != static_cast<bool>(b->action))
                return static_cast<bool>(a->action);
            return a->due < b->due;
        });
        if (due == entries_.end() || !(*due)->action || (*due)->due > until)
            break;
        auto entry = *due;
        entries_.erase(due);
        now = std::max(now, entry->due);
        auto action = std::exchange(entry->action, nullptr);
        action();
    }
    now = until;
    std::erase_if(entries_, [](const auto& entry) { return !entry->action; });
}

std::size_t FakeMainThreadTimers::pendingCount() const
{
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const auto& entry) { return static_cast<bool>(entry->action); }));
}

Support::Subscription FakeReducedMotionSetting::observeChanges(std::function<void()> changed)
{
    return std::move(listeners_.add(std::move(changed)).subscription);
}

void FakeReducedMotionSetting::set(bool value)
{
    value_ = value;
    listeners_.invokeAll();
}

} // namespace CharacterKit
