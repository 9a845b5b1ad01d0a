#include "CorvelleUI/BalloonPanel.h"

namespace CorvelleUI {

std::shared_ptr<BalloonPanel> BalloonPanel::create(Services services)
{
    return std::shared_ptr<BalloonPanel>(new BalloonPanel(std::move(services)));
}

BalloonPanel::BalloonPanel(Services services)
    : services_(std::move(services))
{
}

void BalloonPanel::show(Show show)
{
    dismiss();
    const auto generation = ++generation_;
    actions_ = std::move(show.actions);
    inPlaceActions_ = std::move(show.inPlaceActions);
    onTimeout_ = std::move(show.onTimeout);

    const std::weak_ptr<BalloonPanel> weak = weak_from_this();
    PanelContent content;
    content.view = std::move(show.view);
    content.properties = std::move(show.properties);
    content.model = std::move(show.model);
    for (const auto& [name, action] : actions_) {
        content.actions[name] = [weak, generation, name = name] {
            if (const auto self = weak.lock()) {
                self->act(generation, name);
            }
        };
    }
    for (const auto& [name, action] : inPlaceActions_) {
        content.actions[name] = [weak, generation, name = name] {
            const auto self = weak.lock();
            if (!self || !self->isCurrent(generation)) {
                return;
            }
            if (const auto found = self->inPlaceActions_.find(name); found != self->inPlaceActions_.end()) {
                const auto action = found->second;
                if (action) {
                    action();
                }
            }
        };
    }

    const auto screens = services_.screens;
    const PanelPlacement place
        = [screens, shown = show.anchor, anchorNow = services_.anchorNow, taken = services_.taken,
              host = services_.host.get(), placement = show.placement](const CharacterKit::Size& size) {
              const auto anchor = shown && anchorNow ? anchorNow().value_or(*shown) : shown;
              if (placement == Show::Placement::sheet) {
                  const auto frame
                      = BalloonPlacement::panelBesideGhost(size, anchor ? std::optional(anchor->frame) : std::nullopt,
                          screens.get(), BalloonPlacement::CentreIn::visibleFrame);
                  return CharacterKit::Point { frame.minX(), frame.minY() };
              }
              std::vector<Support::Screen> list;
              std::optional<Support::Screen> main;
              if (screens) {
                  list = screens->screens();
                  main = screens->mainScreen();
              }
              if (!anchor) {
                  return BalloonPlacement::centred(size, main);
              }
              const auto origin = BalloonPlacement::beside(size, *anchor, list, main);
              if (!taken || host == nullptr) {
                  return origin;
              }
              const auto screen = BalloonPlacement::screenOf(*anchor, list, main);
              return BalloonPlacement::clearOf(
                  origin, size, taken(*host), screen ? std::optional(screen->visibleFrame) : std::nullopt);
          };
    showing_ = true;
    services_.host->show(std::move(content), place);

    if (show.timeout && services_.timers) {
        timer_ = services_.timers->schedule(*show.timeout, [weak, generation] {
            if (const auto self = weak.lock()) {
                self->timedOut(generation);
            }
        });
    }
}

void BalloonPanel::dismiss()
{
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (showing_) {
        showing_ = false;
        actions_.clear();
        inPlaceActions_.clear();
        onTimeout_ = nullptr;
        services_.host->close();
    }
}

void BalloonPanel::stopTimer()
{
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void BalloonPanel::act(std::uint64_t generation, const QString& name)
{
    if (!isCurrent(generation)) {
        return;
    }
    std::function<void()> callback;
    if (const auto found = actions_.find(name); found != actions_.end()) {
        callback = found->second;
    }
    // Keep this panel alive through its callback, which may drop the controller that holds it.
    const auto self = shared_from_this();
    dismiss();
    if (callback) {
        callback();
    }
}

void BalloonPanel::timedOut(std::uint64_t generation)
{
    if (!isCurrent(generation)) {
        return;
    }
    timer_.reset();
    const auto callback = onTimeout_;
    const auto self = shared_from_this();
    dismiss();
    if (callback) {
        callback();
    }
}

} // namespace CorvelleUI
