#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CorvelleUI/BalloonPanel.h"

namespace CorvelleUI {

// The call-audio notices the guardian chip carries.
namespace GuardianCopy {
inline constexpr const char* systemAudioSilent = "I can't hear the other side — check where your audio is playing?";
inline constexpr const char* microphoneSilent = "I can't hear you — check your microphone in Settings?";
} // namespace GuardianCopy

// The short notices beside the ghost, each a controller with one window, shown through the
// balloon procedure: every show replaces the one before and restarts the auto-dismiss; an action
// dismisses first and then runs its callback. Main thread only; closures hold the controller
// weakly.

// One line with a symbol (GuardianBalloonView); a tap closes it (and runs `onTap` when the
// show gave one). 8 s.
class AudioGuardianPanel : public BalloonNotice, public std::enable_shared_from_this<AudioGuardianPanel> {
public:
    static constexpr double autoDismissSeconds = 8;
    static std::shared_ptr<AudioGuardianPanel> create(BalloonPanel::Services services)
    {
        return std::shared_ptr<AudioGuardianPanel>(new AudioGuardianPanel(std::move(services)));
    }

    void show(const std::string& text, const std::string& symbol, const BalloonAnchor& anchor,
        std::function<void()> onTap = nullptr);

private:
    using BalloonNotice::BalloonNotice;
};

// "I couldn't hear anything — is your microphone working?" with Open Settings and Dismiss
// (DeafMicBalloonView). 12 s.
class DeafMicPanel : public BalloonNotice, public std::enable_shared_from_this<DeafMicPanel> {
public:
    static constexpr double autoDismissSeconds = 12;
    static std::shared_ptr<DeafMicPanel> create(BalloonPanel::Services services)
    {
        return std::shared_ptr<DeafMicPanel>(new DeafMicPanel(std::move(services)));
    }

    // Set before a show; none: the button only closes the balloon.
    std::function<void()> onOpenSettings;

    void show(const BalloonAnchor& anchor);

private:
    using BalloonNotice::BalloonNotice;
};

// "Couldn't catch that one." with the talk key to press again (EmptyTakeBalloonView). 8 s.
class EmptyTakePanel : public BalloonNotice, public std::enable_shared_from_this<EmptyTakePanel> {
public:
    static constexpr double autoDismissSeconds = 8;
    static std::shared_ptr<EmptyTakePanel> create(BalloonPanel::Services services)
    {
        return std::shared_ptr<EmptyTakePanel>(new EmptyTakePanel(std::move(services)));
    }

    // The talk key as the body names it, read at each show ("right Super", "right Alt").
    std::function<std::string()> talkKey = [] { return std::string("right Super"); };

    void show(const BalloonAnchor& anchor);

private:
    using BalloonNotice::BalloonNotice;
};

// "Session expired." with Open settings (SessionExpiredBalloonView). 30 s. The once-an-hour
// limit is the application's: a show always shows.
class SessionExpiredPanel : public BalloonNotice, public std::enable_shared_from_this<SessionExpiredPanel> {
public:
    static constexpr double autoDismissSeconds = 30;
    static std::shared_ptr<SessionExpiredPanel> create(BalloonPanel::Services services)
    {
        return std::shared_ptr<SessionExpiredPanel>(new SessionExpiredPanel(std::move(services)));
    }

    std::function<void()> onOpenSettings;

    void show(const BalloonAnchor& anchor);

private:
    using BalloonNotice::BalloonNotice;
};

} // namespace CorvelleUI
