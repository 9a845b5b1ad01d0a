#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "CorvelleUI/BalloonPlacement.h"
#include "CorvelleUI/PanelHost.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"

namespace CorvelleUI {

// The show procedure and the dismissal every panel controller beside the ghost shares, over the
// controller's host (its one window) and the main thread's one-shot timers. Controllers hold one
// each, and give it the view, its properties and the closures behind its actions. Every show has
// a generation: an action or a timer of an earlier show never acts on a later one. Main thread
// only.
class BalloonPanel : public std::enable_shared_from_this<BalloonPanel> {
public:
    struct Services {
        std::shared_ptr<PanelHost> host;
        std::shared_ptr<Support::MainThreadTimers> timers;
        std::shared_ptr<Support::ScreenList> screens;
        // The frames of the other panels open now, which a balloon beside the ghost keeps clear
        // of (BalloonPlacement::clearOf); none: nothing to keep clear of.
        std::function<std::vector<Support::Rect>(const PanelHost& self)> taken;
        // Where the ghost is now: a balloon placed again (PanelHost::placeAgain) after the ghost
        // moved sits beside its new frame; none: beside the frame of the show.
        std::function<std::optional<BalloonAnchor>()> anchorNow;
    };

    struct Show {
        QString view;
        QVariantMap properties;
        // By action name: what runs after the balloon is dismissed (none: the action only
        // dismisses). Every action of the view dismisses first, so that its callback may show a
        // new balloon, of this controller or another, that stays.
        std::map<QString, std::function<void()>> actions;
        // Actions that leave the balloon on screen (a copy request), run as they are.
        std::map<QString, std::function<void()>> inPlaceActions;
        std::shared_ptr<QObject> model;
        // Beside the ghost; none: centred on the main screen.
        std::optional<BalloonAnchor> anchor;
        // A balloon sits over the ghost's panel, clear of the others; a sheet opens beside the
        // ghost's frame as the other panels there do (BalloonPlacement::panelBesideGhost).
        enum class Placement { balloon, sheet };
        Placement placement = Placement::balloon;
        // The auto-dismiss delay in seconds (none: no timer), and what runs after a timeout's
        // dismissal.
        std::optional<double> timeout;
        std::function<void()> onTimeout;
    };

    static std::shared_ptr<BalloonPanel> create(Services services);

    // Dismisses what is shown, then shows `show` and arms its timer from the full delay.
    void show(Show show);
    // Stops the timer and closes the panel; nothing when nothing is shown.
    void dismiss();
    // Stops the auto-dismiss and leaves the panel on screen.
    void stopTimer();

    bool isShowing() const { return showing_; }
    bool timerArmed() const { return timer_ != nullptr; }
    // The current show's generation (0 before the first show); a closure that carries one acts
    // only while `isCurrent` says so.
    std::uint64_t generation() const { return generation_; }
    bool isCurrent(std::uint64_t generation) const { return showing_ && generation == generation_; }
    const std::shared_ptr<PanelHost>& host() const { return services_.host; }

private:
    explicit BalloonPanel(Services services);
    void act(std::uint64_t generation, const QString& name);
    void timedOut(std::uint64_t generation);

    Services services_;
    bool showing_ = false;
    std::uint64_t generation_ = 0;
    std::map<QString, std::function<void()>> actions_;
    std::map<QString, std::function<void()>> inPlaceActions_;
    std::function<void()> onTimeout_;
    std::unique_ptr<Support::OneShotTimer> timer_;
};

// What every notice beside the ghost shares: one balloon of its own, shown through the balloon
// procedure, asked whether it shows and dismissed the same way. A notice that forgets something
// of its own at dismissal hides `dismiss` with one that calls it.
class BalloonNotice {
public:
    bool isShowing() const { return balloon_->isShowing(); }
    const BalloonPanel& balloon() const { return *balloon_; }
    void dismiss() { balloon_->dismiss(); }

protected:
    explicit BalloonNotice(BalloonPanel::Services services)
        : balloon_(BalloonPanel::create(std::move(services)))
    {
    }
    ~BalloonNotice() = default;
    BalloonNotice(const BalloonNotice&) = delete;
    BalloonNotice& operator=(const BalloonNotice&) = delete;

    const std::shared_ptr<BalloonPanel> balloon_;
};

} // namespace CorvelleUI
